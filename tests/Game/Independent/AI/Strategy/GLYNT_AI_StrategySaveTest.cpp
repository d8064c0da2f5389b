// A strategy's saved words: each kind reads back what it wrote byte for byte (its own words, the base's four, then
// each behaviour's), and a record with a value outside its table, or one that ends early, is refused without an
// assertion (a saved game is outside input).

#include "Game/Independent/AI/Behaviour/AIBehaviourTestSupport.h"

#include "Support/AssertCapture.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace AIBehaviourTestSupport;

namespace
{
// Strategies are released through TEVRA_DELETE, which the default deleter's plain delete would
// bypass.
struct SavedStrategyDeleter
{
    void operator()(GLYNT_AI_Strategy* pxStrategy) const { TEVRA_DELETE(pxStrategy); }
};
using SavedStrategyPtr = std::unique_ptr<GLYNT_AI_Strategy, SavedStrategyDeleter>;

class StrategySaveTest : public ::testing::Test
{
protected:
    FakeWorld m_xWorld;
    // Holds the address of m_xWorld, so the world is declared first and outlives it. Assigning a
    // new FakeWorld resets the contents and leaves this pointer valid.
    BehaviourKit m_xKit{&m_xWorld};

    static SavedStrategyPtr Make(u32 uType)
    {
        return SavedStrategyPtr(GLYNT_AI_Strategy::CreateStrategy(uType, nullptr));
    }

    // A strategy of the type in a state worth saving.
    SavedStrategyPtr MakeBusy(u32 uType)
    {
        SavedStrategyPtr pxStrategy = Make(uType);
        switch (uType)
        {
        case GLYNT_AI_STRATEGY_GAMESCENE:
        {
            m_xWorld.See(7);
            pxStrategy->Think();
            // Sent after the think on purpose: a think would hand the request over and clear it,
            // and the save would then hold no pending attack.
            GLYNT_AI_Message xMessage(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, 3);
            xMessage.SetFloat(2, 1.5f);
            xMessage.SetFloat(3, -2.0f);
            xMessage.SetFloat(4, 3.25f);
            xMessage.SetWord(5, 100077);
            pxStrategy->HandleMessage(xMessage);
            pxStrategy->SetStrategyFlags(GLYNT_AI_Strategy::FLAG_FREE_AI_REQUEST);
            break;
        }
        case GLYNT_AI_STRATEGY_GUNTURRET:
            // Two thinks are needed to reach the target: the first goes from idle to scanning, the
            // second from scanning to the attack.
            m_xWorld.See(9);
            pxStrategy->Think();
            pxStrategy->Think();
            break;
        case GLYNT_AI_STRATEGY_CIVILIAN:
            // The first think scans and draws a wait, the second counts it down by one, so the
            // saved wait is partway through.
            pxStrategy->Think();
            pxStrategy->Think();
            break;
        case GLYNT_AI_STRATEGY_LITTLEBIRD:
            pxStrategy->HandleMessage(GLYNT_AI_Message(GLYNT_AI_MESSAGE_HELICOPTER_SWITCH, 1));
            pxStrategy->Think();
            // Marks the behaviour as finished, which later tells a restored behaviour from a newly
            // built one.
            AsTest(pxStrategy->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT))->Finish();
            break;
        default:
            break;
        }
        pxStrategy->Update(0.03f); // a think timer that is not the first draw
        return pxStrategy;
    }

    static std::vector<u8> Save(const GLYNT_AI_Strategy& rxStrategy)
    {
        // The 8 spare bytes catch a strategy that writes slightly more than it declared: the
        // excess stays inside the buffer and shows as a wrong Tell instead of overrunning memory.
        std::vector<u8> xBytes(rxStrategy.GetSaveSize() + 8, 0xEE);
        Tevra_Chunk_MemoryStream xWriter(static_cast<u32>(xBytes.size()), xBytes.data());
        rxStrategy.Save(xWriter);
        EXPECT_EQ(static_cast<u32>(xWriter.Tell()), rxStrategy.GetSaveSize());
        xBytes.resize(rxStrategy.GetSaveSize());
        return xBytes;
    }

    // Loads into a new strategy of the type: the strategy, or none when the record was refused.
    static SavedStrategyPtr Load(u32 uType, const std::vector<u8>& rxBytes, u32* puConsumed = nullptr)
    {
        SavedStrategyPtr pxStrategy = Make(uType);
        Tevra_Chunk_MemoryStream xReader(static_cast<u32>(rxBytes.size()), static_cast<const void*>(rxBytes.data()));
        // A refused strategy is destroyed here together with whatever it had already read, and
        // puConsumed is left untouched.
        if (!pxStrategy->Load(xReader))
            return nullptr;
        if (puConsumed)
            *puConsumed = static_cast<u32>(xReader.Tell());
        return pxStrategy;
    }

    // The index counts 4-byte words from the start of the record. There is no range check, so the
    // caller keeps it within the saved size; memcpy avoids any demand on alignment.
    static u32 Word(const std::vector<u8>& rxBytes, u32 uIndex)
    {
        u32 uWord = 0;
        std::memcpy(&uWord, rxBytes.data() + uIndex * 4, 4);
        return uWord;
    }
    static void SetWord(std::vector<u8>& rxBytes, u32 uIndex, u32 uWord)
    {
        std::memcpy(rxBytes.data() + uIndex * 4, &uWord, 4);
    }
};
} // namespace

TEST_F(StrategySaveTest, EachKindReadsBackWhatItWroteByteForByte)
{
    // Indexed by strategy type. The 28 is the gamescene's seven words, which with 16 + 4 + 8 makes
    // a record of 56 bytes.
    const u32 auOwnBytes[GLYNT_AI_NUM_STRATEGY_TYPES] = {28, 0, 8, 12, 4};
    for (u32 uType = 0; uType < GLYNT_AI_NUM_STRATEGY_TYPES; ++uType)
    {
        SCOPED_TRACE(uType);
        SavedStrategyPtr pxSaved = MakeBusy(uType);
        const std::vector<u8> xBytes = Save(*pxSaved);
        // Own words, the base's 16 bytes, the movement's flags word, the combat behaviour's data.
        const u32 uCombatBytes = pxSaved->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT)->GetSaveSize();
        EXPECT_EQ(xBytes.size(), auOwnBytes[uType] + 16u + 4u + uCombatBytes);

        u32 uConsumed = 0;
        AssertCapture xAsserts;
        SavedStrategyPtr pxLoaded = Load(uType, xBytes, &uConsumed);
        ASSERT_NE(pxLoaded, nullptr);
        // A loader that read too little or too much would leave the stream in the wrong place for
        // whatever follows it.
        EXPECT_EQ(uConsumed, xBytes.size());
        // Saving again compares the fields that have no getter here, such as the waits and pending
        // requests.
        EXPECT_EQ(Save(*pxLoaded), xBytes);
        EXPECT_EQ(xAsserts.Count(), 0u);
        EXPECT_EQ(pxLoaded->GetTargetGuid(), pxSaved->GetTargetGuid());
        EXPECT_EQ(pxLoaded->GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT),
                  pxSaved->GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT));
        EXPECT_EQ(pxLoaded->GetThinkTimer(), pxSaved->GetThinkTimer());
        // The little bird's record does not carry its state: it loads as 0 and is brought back by
        // the next think.
        if (uType != GLYNT_AI_STRATEGY_LITTLEBIRD)
            EXPECT_EQ(pxLoaded->GetState(), pxSaved->GetState());
    }
}

TEST_F(StrategySaveTest, GamesceneWordsLieInTheirPlaces)
{
    SavedStrategyPtr pxSaved = MakeBusy(GLYNT_AI_STRATEGY_GAMESCENE);
    const std::vector<u8> xBytes = Save(*pxSaved);
    // 56 bytes are words 0 to 13: the strategy's own in 0 to 6, the base's in 7 to 10, the
    // movement behaviour's in 11 and the attack's in 12 and 13.
    ASSERT_EQ(xBytes.size(), 28u + 16u + 4u + 8u);
    EXPECT_EQ(Word(xBytes, 0), 7u);                                   // target
    EXPECT_EQ(Word(xBytes, 1), 3u);                                   // state: attack
    EXPECT_EQ(Word(xBytes, 2), 3u);                                   // pending special-attack type
    EXPECT_EQ(std::bit_cast<f32>(Word(xBytes, 3)), 1.5f);             // pending position
    EXPECT_EQ(std::bit_cast<f32>(Word(xBytes, 4)), -2.0f);
    EXPECT_EQ(std::bit_cast<f32>(Word(xBytes, 5)), 3.25f);
    EXPECT_EQ(Word(xBytes, 6), 100077u);                              // pending guid
    EXPECT_EQ(Word(xBytes, 7), 0u);                                   // movement behaviour ID
    EXPECT_EQ(Word(xBytes, 8), 3u);                                   // combat behaviour ID
    // The timer starts from a random draw, so it is compared with the live strategy and not with a
    // constant.
    EXPECT_EQ(std::bit_cast<f32>(Word(xBytes, 9)), pxSaved->GetThinkTimer());
    EXPECT_EQ(Word(xBytes, 10), 1u);                                  // strategy flags
    EXPECT_EQ(Word(xBytes, 11), 0u);                                  // movement behaviour's flags
    EXPECT_EQ(Word(xBytes, 12), 7u);                                  // the attack's own word, then its flags
    EXPECT_EQ(Word(xBytes, 13), 0u);
}

TEST_F(StrategySaveTest, ALittleBirdLoadedWhileFiringKeepsItsRestoredBehaviourAtItsNextThink)
{
    SavedStrategyPtr pxSaved = MakeBusy(GLYNT_AI_STRATEGY_LITTLEBIRD);
    ASSERT_EQ(pxSaved->GetState(), 1u);
    SavedStrategyPtr pxLoaded = Load(GLYNT_AI_STRATEGY_LITTLEBIRD, Save(*pxSaved));
    ASSERT_NE(pxLoaded, nullptr);
    EXPECT_EQ(pxLoaded->GetState(), 0u);
    ASSERT_EQ(pxLoaded->GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT), GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE);
    GLYNT_AI_Behaviour* pxFiring = pxLoaded->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
    // The mark set by MakeBusy has come through the record.
    EXPECT_TRUE(pxFiring->IsFinished());

    AssertCapture xAsserts;
    // Read after the load, which builds behaviours of its own; from here on the count must stand
    // still.
    const u32 uConstructed = GetJournal().m_uConstructed;
    pxLoaded->Think();
    EXPECT_EQ(pxLoaded->GetState(), 1u);
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_EQ(GetJournal().m_uConstructed, uConstructed);
    // Still finished means still the same object. Choosing the behaviour again would have raised
    // an assertion and put an unfinished one in its place.
    EXPECT_TRUE(pxLoaded->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT)->IsFinished());
}

TEST_F(StrategySaveTest, AValueOutsideItsTableOrAShortRecordIsRefusedWithoutAnAssertion)
{
    // NaN compares false with both ends of a range, so a check that merely rejects values below or
    // above it would let NaN through.
    const u32 uNaN = std::bit_cast<u32>(std::numeric_limits<f32>::quiet_NaN());
    // uWord is an index into the whole record, own words first, and uValue is the raw bit pattern
    // written there.
    struct Case
    {
        const char* pcName;
        u32 uType;
        u32 uWord;
        u32 uValue;
    };
    // Many values lie just past an edge: gamescene states end at 6, so 7 is tried, and a
    // civilian's wait ends at 300, so 301 is. Strategy flags 3 keep the valid bit 0 and add the
    // unknown bit 1.
    const Case axCases[] = {
        {"gamescene state 7", GLYNT_AI_STRATEGY_GAMESCENE, 1, 7},
        {"special-attack type 10", GLYNT_AI_STRATEGY_GAMESCENE, 2, 10},
        {"pending position NaN", GLYNT_AI_STRATEGY_GAMESCENE, 4, uNaN},
        {"movement slot holds a combat ID", GLYNT_AI_STRATEGY_GAMESCENE, 7, 1},
        {"movement slot empty", GLYNT_AI_STRATEGY_GAMESCENE, 7, 10},
        {"combat slot holds the movement ID", GLYNT_AI_STRATEGY_GAMESCENE, 8, 0},
        {"combat ID 11", GLYNT_AI_STRATEGY_GAMESCENE, 8, 11},
        {"think timer 0.2 s", GLYNT_AI_STRATEGY_GAMESCENE, 9, std::bit_cast<u32>(0.2f)},
        {"think timer negative", GLYNT_AI_STRATEGY_GAMESCENE, 9, std::bit_cast<u32>(-0.01f)},
        {"think timer NaN", GLYNT_AI_STRATEGY_GAMESCENE, 9, uNaN},
        {"strategy flag bit 1", GLYNT_AI_STRATEGY_GAMESCENE, 10, 3},
        {"civilian wait negative", GLYNT_AI_STRATEGY_CIVILIAN, 0, 0xFFFFFFFFu},
        {"civilian wait 301 thinks", GLYNT_AI_STRATEGY_CIVILIAN, 0, 301},
        {"civilian state 2", GLYNT_AI_STRATEGY_CIVILIAN, 1, 2},
        {"gun-turret state 4", GLYNT_AI_STRATEGY_GUNTURRET, 0, 4},
        {"little-bird flag bit 1", GLYNT_AI_STRATEGY_LITTLEBIRD, 0, 2},
        {"vehicle's combat ID 12", GLYNT_AI_STRATEGY_VEHICLE, 1, 12},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        // Each case starts from a fresh record, so exactly one word differs from a record that
        // loads.
        std::vector<u8> xBytes = Save(*MakeBusy(rxCase.uType));
        ASSERT_NE(Load(rxCase.uType, xBytes), nullptr); // the untouched record loads
        SetWord(xBytes, rxCase.uWord, rxCase.uValue);
        AssertCapture xAsserts;
        EXPECT_EQ(Load(rxCase.uType, xBytes), nullptr);
        EXPECT_EQ(xAsserts.Count(), 0u);
        // Clears what MakeBusy made the squad see, so that one case does not shape the next one's
        // record.
        m_xWorld = FakeWorld();
    }

    for (u32 uType = 0; uType < GLYNT_AI_NUM_STRATEGY_TYPES; ++uType)
    {
        SCOPED_TRACE(uType);
        const std::vector<u8> xBytes = Save(*MakeBusy(uType));
        AssertCapture xAsserts;
        // One byte less leaves the last word incomplete, four bytes less drop it whole, and the
        // full size leaves an empty record. For the gamescene's 56 bytes that is 55, 52 and 0.
        for (u32 uCut : {1u, 4u, static_cast<u32>(xBytes.size())})
        {
            const std::vector<u8> xShort(xBytes.begin(), xBytes.end() - uCut);
            EXPECT_EQ(Load(uType, xShort), nullptr) << uCut;
        }
        EXPECT_EQ(xAsserts.Count(), 0u);
    }
}
