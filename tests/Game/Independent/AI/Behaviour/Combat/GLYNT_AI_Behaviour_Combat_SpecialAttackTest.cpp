#include "CombatTestWorld.h"

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Fire.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Look.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Special_Attack.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_Timers.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace CombatTest;

namespace
{
using SpecialAttack = GLYNT_AI_Behaviour_Combat_Special_Attack;

std::vector<u8> SaveOf(const GLYNT_AI_Behaviour& xBehaviour)
{
    std::vector<u8> xBytes(xBehaviour.GetSaveSize() + 16, 0xEE);
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), xBytes.data());
    xBehaviour.Save(xStream);
    EXPECT_FALSE(xStream.HasFailed());
    EXPECT_EQ(static_cast<u32>(xStream.Tell()), xBehaviour.GetSaveSize());
    xBytes.resize(xBehaviour.GetSaveSize());
    return xBytes;
}

bool LoadInto(GLYNT_AI_Behaviour& rxBehaviour, const std::vector<u8>& xBytes)
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    return rxBehaviour.Load(xStream);
}

std::vector<u8> Words(std::initializer_list<u32> xWords)
{
    std::vector<u8> xBytes;
    for (u32 uWord : xWords)
        for (u32 uByte = 0; uByte < 4; ++uByte)
            xBytes.push_back(static_cast<u8>(uWord >> (8 * uByte)));
    return xBytes;
}

u32 Bits(f32 fValue)
{
    return std::bit_cast<u32>(fValue);
}
} // namespace

// The timings by type: it asks for the attack once aimed, winds up once the weapon is in its special-attack state,
// releases the item once after the wind-up, and is finished after the follow-through.
TEST_F(CombatBehaviourTest, SpecialAttackRunsItsWindUpReleaseAndFollowThroughByType)
{
    const f32 fFrame = Tevra_Timers::GetGameFrameTime();
    for (u32 uType : {2u, 4u, 8u})
    {
        SCOPED_TRACE(uType);
        m_xWorld.uReleases = 0;
        m_xWorld.bAimed = false;
        m_xWorld.iWeaponState = GLYNT_WEAPONSTATE_IDLE;
        auto& rxAttack = Choose<SpecialAttack>(GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
        rxAttack.SetSpecialAttack(uType, {1.0f, 2.0f, 3.0f}, ENEMY);

        Frame(rxAttack);
        EXPECT_EQ(m_xWorld.xControls.GetSpecialAttack(), 0);
        // It follows the living target.
        EXPECT_FLOAT_EQ(rxAttack.GetAimPosition().z, 10.0f);

        m_xWorld.bAimed = true;
        Frame(rxAttack);
        EXPECT_EQ(m_xWorld.xControls.GetSpecialAttack(), static_cast<s32>(uType));
        EXPECT_EQ(rxAttack.GetState(), SpecialAttack::STATE_AIMING);

        m_xWorld.iWeaponState = GLYNT_WEAPONSTATE_SPECIAL_ATTACK;
        Frame(rxAttack);
        ASSERT_EQ(rxAttack.GetState(), SpecialAttack::STATE_WIND_UP);

        u32 uWindUpFrames = 0;
        while (rxAttack.GetState() == SpecialAttack::STATE_WIND_UP && uWindUpFrames < 1000)
        {
            Frame(rxAttack);
            ++uWindUpFrames;
        }
        EXPECT_NEAR(uWindUpFrames * fFrame, SpecialAttack::GetWindUpTime(uType), 2.5f * fFrame);
        EXPECT_EQ(m_xWorld.uReleases, 1u);

        u32 uFollowFrames = 0;
        while (!rxAttack.IsFinished() && uFollowFrames < 1000)
        {
            Frame(rxAttack);
            ++uFollowFrames;
        }
        EXPECT_NEAR(uFollowFrames * fFrame, SpecialAttack::GetFollowThroughTime(uType), 3.5f * fFrame);
        EXPECT_EQ(m_xWorld.uReleases, 1u);
        EXPECT_FALSE(rxAttack.IsActionPermitted(31));
    }
    EXPECT_FLOAT_EQ(SpecialAttack::GetWindUpTime(4), 1.5f);
    EXPECT_FLOAT_EQ(SpecialAttack::GetFollowThroughTime(9), 1.25f);
}

// Saved during the follow-through (past the release) it is restored finished, with state word 3, and never
// releases again; saved while aiming or winding up it is restored aiming (state word 0).
TEST_F(CombatBehaviourTest, SpecialAttackSavedInItsFollowThroughIsRestoredFinished)
{
    auto& rxAttack = Choose<SpecialAttack>(GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
    rxAttack.SetSpecialAttack(8, {1.0f, 2.0f, 3.0f}, 4242);
    m_xWorld.bAimed = true;
    Frame(rxAttack);
    EXPECT_EQ(SaveOf(rxAttack), Words({8, Bits(1.0f), Bits(2.0f), Bits(3.0f), 0, 4242, 0}));

    m_xWorld.iWeaponState = GLYNT_WEAPONSTATE_SPECIAL_ATTACK;
    Frame(rxAttack);
    ASSERT_EQ(rxAttack.GetState(), SpecialAttack::STATE_WIND_UP);
    EXPECT_EQ(SaveOf(rxAttack)[16], 0u);
    while (rxAttack.GetState() != SpecialAttack::STATE_FOLLOW_THROUGH)
        Frame(rxAttack);
    const std::vector<u8> xSaved = SaveOf(rxAttack);
    ASSERT_EQ(xSaved.size(), SpecialAttack::SAVE_SIZE);
    EXPECT_EQ(xSaved, Words({8, Bits(1.0f), Bits(2.0f), Bits(3.0f), 3, 4242, 0}));

    m_xWorld.uReleases = 0;
    auto& rxRestored = Choose<SpecialAttack>(GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
    ASSERT_TRUE(LoadInto(rxRestored, xSaved));
    EXPECT_TRUE(rxRestored.IsFinished());
    EXPECT_EQ(rxRestored.GetSpecialAttack(), 8u);
    EXPECT_EQ(rxRestored.GetTarget(), 4242u);
    for (u32 uFrame = 0; uFrame < 200; ++uFrame)
        Frame(rxRestored);
    EXPECT_EQ(m_xWorld.uReleases, 0u);
    EXPECT_TRUE(rxRestored.IsFinished());
    // Saved again it writes the same words.
    EXPECT_EQ(SaveOf(rxRestored), Words({8, Bits(1.0f), Bits(2.0f), Bits(3.0f), 3, 4242, 1}));
}

// A saved game is outside input: a type outside 0-9, an aim point that is not a number, a state word other than 0
// and 3, or a short record is refused.
TEST_F(CombatBehaviourTest, SpecialAttackRefusesBadSavedWords)
{
    const u32 uNaN = Bits(std::numeric_limits<f32>::quiet_NaN());
    const u32 uInf = Bits(std::numeric_limits<f32>::infinity());
    struct Case
    {
        const char* pszName;
        std::vector<u8> xBytes;
        bool bAccepted;
    };
    std::vector<u8> xShort = Words({8, Bits(1.0f), Bits(2.0f), Bits(3.0f), 3, 4242, 0});
    xShort.resize(xShort.size() - 1);
    const Case axCases[] = {
        {"good", Words({9, Bits(1.0f), Bits(2.0f), Bits(3.0f), 0, 4242, 0}), true},
        {"type 10", Words({10, Bits(1.0f), Bits(2.0f), Bits(3.0f), 0, 4242, 0}), false},
        {"type huge", Words({0xFFFFFFFFu, Bits(1.0f), Bits(2.0f), Bits(3.0f), 0, 4242, 0}), false},
        {"aim NaN", Words({8, uNaN, Bits(2.0f), Bits(3.0f), 0, 4242, 0}), false},
        {"aim infinite", Words({8, Bits(1.0f), Bits(2.0f), uInf, 0, 4242, 0}), false},
        {"state 1", Words({8, Bits(1.0f), Bits(2.0f), Bits(3.0f), 1, 4242, 0}), false},
        {"state 2", Words({8, Bits(1.0f), Bits(2.0f), Bits(3.0f), 2, 4242, 0}), false},
        {"short", xShort, false},
    };
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.pszName);
        auto& rxAttack = Choose<SpecialAttack>(GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
        EXPECT_EQ(LoadInto(rxAttack, xCase.xBytes), xCase.bAccepted);
    }
    // A type of none (saved before its attack was named) loads as finished and reports nothing.
    auto& rxNone = Choose<SpecialAttack>(GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
    ASSERT_TRUE(LoadInto(rxNone, Words({0, 0, 0, 0, 0, 999, 0})));
    EXPECT_TRUE(rxNone.IsFinished());
    Frame(rxNone);
}

// The target behaviours save the target guid then the root's flags word, byte for byte; a restored reload is
// finished (the reload it waited for was not saved).
TEST_F(CombatBehaviourTest, TargetBehavioursSaveTheirTargetAndTheFlagsWord)
{
    struct Case
    {
        u32 uID;
        bool bFinishedAfterLoad;
    };
    const Case axCases[] = {
        {GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD, true},
        {GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET, false},
        {GLYNT_AI_BEHAVIOUR_COMBAT_LOOK_AT, false},
    };
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.uID);
        auto& rxBehaviour = Choose<GLYNT_AI_Behaviour_Combat>(xCase.uID);
        rxBehaviour.SetTarget(ENEMY);
        EXPECT_EQ(rxBehaviour.GetSaveSize(), 8u);
        EXPECT_EQ(SaveOf(rxBehaviour), Words({ENEMY, 0}));

        auto& rxRestored = Choose<GLYNT_AI_Behaviour_Combat>(xCase.uID);
        ASSERT_TRUE(LoadInto(rxRestored, Words({OTHER_ENEMY, 0})));
        EXPECT_EQ(rxRestored.IsFinished(), xCase.bFinishedAfterLoad);
        EXPECT_EQ(SaveOf(rxRestored), Words({OTHER_ENEMY, xCase.bFinishedAfterLoad ? 1u : 0u}));

        std::vector<u8> xShort = Words({OTHER_ENEMY, 0});
        xShort.resize(6);
        auto& rxRefused = Choose<GLYNT_AI_Behaviour_Combat>(xCase.uID);
        EXPECT_FALSE(LoadInto(rxRefused, xShort));
    }
}

// Every combat ID builds its class in the strategy's combat block; the behaviours without saved words of their own
// save only the flags word.
TEST_F(CombatBehaviourTest, TheFactoryBuildsEachCombatBehaviourInTheCombatBlock)
{
    const void* pBlock = nullptr;
    for (u32 uID = GLYNT_AI_BEHAVIOUR_COMBAT_IDLE; uID <= GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE; ++uID)
    {
        SCOPED_TRACE(uID);
        auto& rxBehaviour = Choose<GLYNT_AI_Behaviour_Combat>(uID);
        if (!pBlock)
            pBlock = m_xStrategy.GetAllocator()->GetBlock(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
        EXPECT_EQ(static_cast<const void*>(&rxBehaviour), pBlock);
        EXPECT_EQ(rxBehaviour.GetControls(), &m_xWorld.xControls);
    }
    EXPECT_NE(dynamic_cast<GLYNT_AI_Behaviour_Combat_Human_Scan*>(
                  &Choose<GLYNT_AI_Behaviour_Combat>(GLYNT_AI_BEHAVIOUR_COMBAT_HUMAN_SCAN)),
              nullptr);
    EXPECT_EQ(Choose<GLYNT_AI_Behaviour_Combat>(GLYNT_AI_BEHAVIOUR_COMBAT_TURRET_SCAN).GetSaveSize(), 4u);
}
