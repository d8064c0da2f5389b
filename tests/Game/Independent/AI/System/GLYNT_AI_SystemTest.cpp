// The per-actor AI system on the real dynamics world and entity system: its top-level states, the way into free AI
// (wait to stand, the home area), messages to its strategy, and its words in an NPC's saved record.

#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Support/RemoteReportCapture.h"

#include <algorithm>
#include <map>

using namespace FreeAITestSupport;

namespace
{
// A squad manager as the AI sees one, found by its guid while it lives.
class TestSquadManager : public GLYNT_AI_SquadManagerLink
{
public:
    TestSquadManager(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, f32 fHomeRadius)
        : m_uGuid(uGuid), m_xPosition(xPosition), m_fHomeRadius(fHomeRadius)
    {
        s_xLiving[uGuid] = this;
    }
    ~TestSquadManager() override { s_xLiving.erase(m_uGuid); }
    Tevra_Guid GetGuid() const override { return m_uGuid; }
    Tevra_Vector_3 GetPosition() const override { return m_xPosition; }
    f32 GetHomeRadius() const override { return m_fHomeRadius; }

    static GLYNT_AI_SquadManagerLink* Find(Tevra_Guid uGuid)
    {
        const auto xAt = s_xLiving.find(uGuid);
        return xAt == s_xLiving.end() ? nullptr : xAt->second;
    }

private:
    static inline std::map<Tevra_Guid, TestSquadManager*> s_xLiving;
    Tevra_Guid m_uGuid;
    Tevra_Vector_3 m_xPosition;
    f32 m_fHomeRadius;
};

// An AI inventory holding a rifle: an NPC with it is a soldier, not a civilian.
class RifleInventory : public GLYNT_ActorInventory
{
public:
    bool HandleMessage(Tevra_Message*) override { return false; }
    s32 GetHeldWeaponType() const override { return GLYNT_WEAPON_M16; }
};

GLYNT_ActorInventory* MakeRifleInventory(Tevra_Guid, GLYNT_Inventory_Owner*)
{
    return new RifleInventory();
}

// An actor of a kind no strategy serves.
class OddActor : public GLYNT_ServerEntity_Actor
{
public:
    explicit OddActor(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, 0x8030), GLYNT_ServerEntity_Actor(uGuid, 0x8030)
    {
        SetHealth(100.0f);
    }
    s32 GetTeam() const override { return 2; }
};

std::vector<u8> SaveWords(const GLYNT_AI_System& rxAI)
{
    std::vector<u8> xBytes(rxAI.GetSaveSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    rxAI.Save(xOut);
    EXPECT_EQ(static_cast<u32>(xOut.Tell()), xBytes.size());
    return xBytes;
}

void SetWord(std::vector<u8>& rxBytes, std::size_t uOffset, u32 uValue)
{
    for (u32 u = 0; u < 4; ++u)
        rxBytes[uOffset + u] = static_cast<u8>(uValue >> (8 * u));
}
} // namespace

class GLYNT_AI_SystemTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        m_xPreviousHooks = GLYNT_Actor_Hooks::Get();
        GLYNT_ActorHooks xHooks = m_xPreviousHooks;
        xHooks.pfnCreateAI = &GLYNT_AI_System::Create;
        GLYNT_Actor_Hooks::SetHooks(xHooks);
        GLYNT_AI_SquadManagerLink::SetFinder(&TestSquadManager::Find);
        GLYNT_AI_SensesWorld_Game::InstallGameWorld();
        GLYNT_AI_StrategyWorld::SetWorld(&GLYNT_AI_StrategyWorld_Game::Instance());
    }
    void TearDown() override
    {
        m_xActors.clear();
        m_xNPCs.clear();
        GLYNT_AI_StrategyWorld::SetWorld(nullptr);
        GLYNT_AI_SensesWorld_Game::RemoveGameWorld();
        GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
        GLYNT_Actor_Hooks::SetHooks(m_xPreviousHooks);
        FreeAIMovementTest::TearDown();
    }

    static GLYNT_AI_System& AI(GLYNT_ServerEntity_Actor& rxActor)
    {
        GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(rxActor);
        EXPECT_NE(pxAI, nullptr);
        return *pxAI;
    }
    // An armed NPC (a soldier) at the position, its AI belonging to the squad manager.
    TestNPC& AddSoldier(const Tevra_Vector_3& xPosition, Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED)
    {
        TestNPC& rxNPC = AddNPC(xPosition);
        rxNPC.SetAIInventory(new RifleInventory());
        if (uSquadManager != TEVRA_GUID_UNREGISTERED)
            rxNPC.SetAI(new GLYNT_AI_System(rxNPC.GetGuid(), uSquadManager, TEVRA_GUID_UNREGISTERED));
        return rxNPC;
    }
    // Frames until the AI reaches the state; the frames it took, or -1.
    s32 FramesUntilState(GLYNT_AI_System& rxAI, GLYNT_AI_TopLevelState eState, u32 uMaxFrames)
    {
        for (u32 u = 1; u <= uMaxFrames; ++u)
        {
            Frame();
            if (rxAI.GetCurrentState() == eState)
                return static_cast<s32>(u);
        }
        return -1;
    }
    // The words of a soldier taken into the wait-to-stand state (its free AI starts afresh once loaded).
    std::vector<u8> WaitToStandWords()
    {
        TestNPC& rxSource = AddSoldier(Tevra_Vector_3(-10.0f, 0.0f, 0.0f));
        GLYNT_AI_System& rxAI = AI(rxSource);
        rxAI.Initialise();
        rxAI.ChangeState(GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
        EXPECT_EQ(rxAI.GetStrategy(), nullptr);
        return SaveWords(rxAI);
    }

    GLYNT_ActorHooks m_xPreviousHooks;
    std::vector<std::unique_ptr<GLYNT_ServerEntity_Actor>> m_xActors;
};

// Only actors of guid 100000 and up get an AI; players never do. The AI runs while "AIUpdate" is on, and its first
// frame initialises it into the gamescene state with senses, strategy and movement.
TEST_F(GLYNT_AI_SystemTest, ActorsFromGuid100000GetAnAIThatStartsInTheGamesceneStateUnderAIUpdate)
{
    EXPECT_EQ(GLYNT_AI_System::Create(99999, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED), nullptr);
    TestNPC& rxNPC = AddSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_AI_System& rxAI = AI(rxNPC);
    EXPECT_EQ(rxAI.GetOwner(), &rxNPC);
    EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_NONE);

    GLYNT_ServerEntity_Actor::SetAIUpdate(false);
    Frame();
    EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_NONE);
    GLYNT_ServerEntity_Actor::SetAIUpdate(true);
    Frame();
    EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_GAMESCENE);
    ASSERT_NE(rxAI.GetStrategy(), nullptr);
    EXPECT_EQ(rxAI.GetStrategy()->GetStrategyType(), GLYNT_AI_STRATEGY_GAMESCENE);
    EXPECT_NE(rxAI.GetSenses(), nullptr);
    EXPECT_NE(dynamic_cast<GLYNT_AI_Movement_Human*>(rxAI.GetMovement()), nullptr);
    EXPECT_FALSE(rxAI.IsFreeAI());
}

// A saved free-AI state (3, or 5 caught on its way in) comes back waiting to stand; a body that does not fit rises
// 0.05 a frame until it does, then free AI starts with a fresh home area round the NPC.
class GLYNT_AI_SystemLowStepTest : public GLYNT_AI_SystemTest
{
protected:
    GLYNT_AI_SystemLowStepTest() { m_xBlocks = {Tevra_BoundingBox(3.0f, 6.0f, -0.2f, 0.0f, -1.5f, 1.5f)}; }
};

TEST_F(GLYNT_AI_SystemLowStepTest, ASavedFreeAIStateResumesWaitingToStandThenEntersFreeAIOnceTheBodyFits)
{
    for (const u32 uSavedState : {GLYNT_AI_TOPLEVEL_STATE_FREEAI, GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND})
    {
        SCOPED_TRACE(uSavedState);
        std::vector<u8> xWords = WaitToStandWords();
        SetWord(xWords, 0, uSavedState);

        TestNPC& rxNPC = AddSoldier(Tevra_Vector_3(4.5f, 0.0f, 0.0f));
        GLYNT_AI_System& rxAI = AI(rxNPC);
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xWords.size()), static_cast<void*>(xWords.data()));
        ASSERT_TRUE(rxAI.Load(xIn));
        EXPECT_EQ(static_cast<u32>(xIn.Tell()), xWords.size());
        EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
        EXPECT_EQ(rxAI.GetStrategy(), nullptr);
        EXPECT_EQ(SaveWords(rxAI).size(), GLYNT_AI_System::SAVE_SIZE + rxAI.GetMovement()->GetSaveSize());

        const f32 fStartY = rxNPC.Position().y;
        u32 uRises = 0;
        for (u32 u = 0; u < 30 && rxAI.GetCurrentState() == GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND; ++u)
        {
            Frame();
            uRises = std::max(uRises, rxAI.GetStandRiseSteps());
        }
        ASSERT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_FREEAI);
        EXPECT_TRUE(rxAI.IsFreeAI());
        EXPECT_GE(uRises, 4u); // 0.2 to climb at 0.05 a frame
        EXPECT_LE(uRises, 6u);
        EXPECT_LT(rxNPC.Position().y, fStartY - 0.15f);
        EXPECT_FLOAT_EQ(rxNPC.FreeAI().GetHomeRadiusSquared(), GLYNT_AI_System::DEFAULT_HOME_RADIUS_SQUARED);
        EXPECT_NEAR(rxNPC.FreeAI().GetHomePosition().x, 4.5f, 1e-3f);
        m_xNPCs.clear();
    }
}

// A body that never fits stops rising after 2 m and waits there; that is said once, however long it waits.
// A thin wall through the NPC, far taller than the rise.
class GLYNT_AI_SystemWallTest : public GLYNT_AI_SystemTest
{
protected:
    GLYNT_AI_SystemWallTest() { m_xBlocks = {Tevra_BoundingBox(4.45f, 4.55f, -6.0f, 0.0f, -1.5f, 1.5f)}; }
};

TEST_F(GLYNT_AI_SystemWallTest, ABodyThatNeverFitsRisesABoundedHeightAndIsReportedOnce)
{
    std::vector<u8> xWords = WaitToStandWords();
    TestNPC& rxNPC = AddSoldier(Tevra_Vector_3(4.5f, 0.0f, 0.0f));
    GLYNT_AI_System& rxAI = AI(rxNPC);
    Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xWords.size()), static_cast<void*>(xWords.data()));
    ASSERT_TRUE(rxAI.Load(xIn));

    const RemoteReportCapture xReports;
    for (u32 u = 0; u < GLYNT_AI_System::MAX_STAND_RISE_STEPS + 30; ++u)
        rxAI.Process();
    EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
    EXPECT_EQ(rxAI.GetStandRiseSteps(), GLYNT_AI_System::MAX_STAND_RISE_STEPS);
    EXPECT_NEAR(rxNPC.GetDynamicsBlock()->GetPosition().y,
                -GLYNT_AI_System::STAND_RISE_STEP * GLYNT_AI_System::MAX_STAND_RISE_STEPS, 1e-3f);
    EXPECT_EQ(xReports.Count(), 1u);
}

// Entering free AI: the home area is the squad manager's (its radius squared), grown to take in an NPC that stands
// outside it (distance squared plus 4); without a squad manager it is 50 m round the NPC. It stays put afterwards.
TEST_F(GLYNT_AI_SystemTest, EnteringFreeAIPlacesTheHomeAreaFromTheSquadManager)
{
    const TestSquadManager xFar(300001, Tevra_Vector_3(80.0f, 0.0f, 0.0f), 10.0f);
    const TestSquadManager xNear(300002, Tevra_Vector_3(6.0f, 0.0f, 0.0f), 10.0f);
    const TestSquadManager xWide(300003, Tevra_Vector_3(80.0f, 0.0f, 0.0f), 100.0f);
    struct Case
    {
        const char* pcName;
        Tevra_Guid uSquadManager;
        Tevra_Vector_3 xHome;
        f32 fRadiusSquared;
    };
    const Case axCases[] = {
        {"80 m from a radius of 10", 300001, Tevra_Vector_3(80.0f, 0.0f, 0.0f), 6404.0f},
        {"inside a radius of 10", 300002, Tevra_Vector_3(6.0f, 0.0f, 0.0f), 100.0f},
        {"inside a radius of 100", 300003, Tevra_Vector_3(80.0f, 0.0f, 0.0f), 10000.0f},
        {"no squad manager", TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(0.0f, 0.0f, 0.0f), 2500.0f},
        {"a squad manager that is not there", 300009, Tevra_Vector_3(0.0f, 0.0f, 0.0f), 2500.0f},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        TestNPC& rxNPC = AddSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f), rxCase.uSquadManager);
        GLYNT_AI_System& rxAI = AI(rxNPC);
        rxAI.Initialise();
        rxAI.ChangeState(GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
        ASSERT_GT(FramesUntilState(rxAI, GLYNT_AI_TOPLEVEL_STATE_FREEAI, 5), 0);
        Frame();
        Frame();
        EXPECT_NEAR(rxNPC.FreeAI().GetHomePosition().x, rxCase.xHome.x, 1e-3f);
        EXPECT_FLOAT_EQ(rxNPC.FreeAI().GetHomeRadiusSquared(), rxCase.fRadiusSquared);
        m_xNPCs.clear();
    }
}

// A strategy's call for free AI is answered within the same update: the strategy goes, the AI waits to stand.
TEST_F(GLYNT_AI_SystemTest, AStrategysFreeAIRequestSwitchesWithinTheSameUpdate)
{
    TestNPC& rxNPC = AddSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_AI_System& rxAI = AI(rxNPC);
    rxAI.Initialise();
    ASSERT_NE(rxAI.GetStrategy(), nullptr);
    rxAI.GetStrategy()->SetStrategyFlags(GLYNT_AI_Strategy::FLAG_FREE_AI_REQUEST);
    rxAI.Update();
    EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
    EXPECT_EQ(rxAI.GetStrategy(), nullptr);
    EXPECT_EQ(rxNPC.GetDynamicsBlock()->GetType(), TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    EXPECT_GT(FramesUntilState(rxAI, GLYNT_AI_TOPLEVEL_STATE_FREEAI, 5), 0);

    // Free AI sends the NPC back: one update returns it to its scene with a fresh strategy and a gamescene body.
    rxAI.ChangeState(GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE);
    EXPECT_NE(rxAI.GetStrategy(), nullptr);
    rxAI.Update();
    EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_GAMESCENE);
    EXPECT_NE(rxAI.GetStrategy(), nullptr);
    EXPECT_EQ(rxNPC.GetDynamicsBlock()->GetType(), TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
}

// Two special-attack messages before the strategy thinks: the second replaces the first (the first is reported).
TEST_F(GLYNT_AI_SystemTest, TheSecondSpecialAttackMessageBeforeAThinkReplacesTheFirst)
{
    TestNPC& rxNPC = AddSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_AI_System& rxAI = AI(rxNPC);
    rxAI.Initialise();
    const auto* pxStrategy = dynamic_cast<const GLYNT_AI_Strategy_Gamescene*>(rxAI.GetStrategy());
    ASSERT_NE(pxStrategy, nullptr);

    GLYNT_AI_Message xFirst(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, 1, 0, 0, 0, 100050);
    xFirst.SetFloat(2, 1.0f);
    GLYNT_AI_Message xSecond(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, 2, 0, 0, 0, 100060);
    xSecond.SetFloat(2, 4.0f);
    xSecond.SetFloat(3, -5.0f);
    xSecond.SetFloat(4, 6.0f);
    rxAI.HandleMessage(xFirst);
    EXPECT_EQ(pxStrategy->GetPendingSpecialAttack(), 1u);
    {
        AssertCapture xCapture;
        rxAI.HandleMessage(xSecond);
        EXPECT_TRUE(xCapture.HasMessage("Multiple special attacks queued"));
    }
    EXPECT_EQ(pxStrategy->GetPendingSpecialAttack(), 2u);
    EXPECT_EQ(pxStrategy->GetPendingGuid(), 100060u);
    EXPECT_FLOAT_EQ(pxStrategy->GetPendingPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(pxStrategy->GetPendingPosition().y, -5.0f);
    EXPECT_FLOAT_EQ(pxStrategy->GetPendingPosition().z, 6.0f);

    // A message ID outside 0..8 reaches nobody.
    AssertCapture xCapture;
    rxAI.PostMessage(9, 100070);
    EXPECT_TRUE(xCapture.HasMessage("Unknown AI message"));
    EXPECT_EQ(pxStrategy->GetPendingGuid(), 100060u);
}

// An actor no strategy serves: its AI is switched off after one report, not run without a strategy every frame.
TEST_F(GLYNT_AI_SystemTest, AnActorWithoutAStrategyIsSwitchedOffWithOneReport)
{
    AssertCapture xCapture;
    m_xActors.push_back(std::make_unique<OddActor>(100500));
    GLYNT_AI_System& rxAI = AI(*m_xActors.back());
    rxAI.Initialise();
    EXPECT_TRUE(xCapture.HasMessage("Dont know how to create strategy for this entity type"));
    xCapture.Clear();
    for (u32 u = 0; u < 10; ++u)
        rxAI.Process();
    EXPECT_EQ(rxAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_OFF);
    EXPECT_EQ(xCapture.Count(), 1u);
    EXPECT_TRUE(xCapture.HasMessage("Need a strategy in this state"));
}

// The AI's words ride in the NPC's record and come back byte for byte; a record whose AI words hold a value outside
// their table is refused with a report, and the records after it still load.
TEST_F(GLYNT_AI_SystemTest, AnNPCsAIWordsRoundTripAndBadWordsRefuseOnlyTheirRecord)
{
    TestNPC& rxSource = AddSoldier(Tevra_Vector_3(1.0f, 0.0f, 2.0f));
    GLYNT_AI_System& rxSourceAI = AI(rxSource);
    rxSourceAI.Initialise();
    rxSourceAI.SetAttractorNode(100900);
    rxSourceAI.SetCommandingPlayerGuid(1001);
    const std::vector<u8> xAIWords = SaveWords(rxSourceAI);

    std::vector<u8> xRecord(rxSource.GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xRecord.size()), static_cast<void*>(xRecord.data()));
    rxSource.WriteChunkBuffer(xOut);
    ASSERT_EQ(static_cast<u32>(xOut.Tell()), xRecord.size());
    const auto xAt = std::search(xRecord.begin(), xRecord.end(), xAIWords.begin(), xAIWords.end());
    ASSERT_NE(xAt, xRecord.end());
    const std::size_t uAIOffset = static_cast<std::size_t>(xAt - xRecord.begin());

    // Restored soldiers are armed as the saved one was (the AI picks its strategy by the weapon held).
    GLYNT_ActorHooks xHooks = GLYNT_Actor_Hooks::Get();
    xHooks.pfnCreateAIInventory = &MakeRifleInventory;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    const auto Restore = [](Tevra_Guid uGuid, std::vector<u8> xBytes)
    {
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
        return GLYNT_ServerEntity_NPC::CreateFromChunk(uGuid, xIn);
    };
    Tevra_Entity_Server* pxBack = Restore(100101, xRecord);
    ASSERT_NE(pxBack, nullptr);
    GLYNT_AI_System& rxBackAI = AI(*dynamic_cast<GLYNT_ServerEntity_NPC*>(pxBack));
    EXPECT_EQ(rxBackAI.GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_GAMESCENE);
    EXPECT_EQ(rxBackAI.GetAttractorNode(), 100900u);
    EXPECT_EQ(rxBackAI.GetCommandingPlayerGuid(), 1001u);
    EXPECT_EQ(SaveWords(rxBackAI), xAIWords);

    const std::pair<const char*, u32> axBad[] = {{"state 7", 7u}, {"state far out", 0x80000002u}};
    Tevra_Guid uGuid = 100102;
    for (const auto& [pcName, uState] : axBad)
    {
        SCOPED_TRACE(pcName);
        std::vector<u8> xBad = xRecord;
        SetWord(xBad, uAIOffset, uState);
        const RemoteReportCapture xReports;
        AssertCapture xCapture;
        EXPECT_EQ(Restore(uGuid++, xBad), nullptr);
        EXPECT_TRUE(xReports.LastStartsWith("Saved AI of actor"));
        Tevra_Entity_Server* pxNext = Restore(uGuid++, xRecord);
        ASSERT_NE(pxNext, nullptr);
        EXPECT_EQ(AI(*dynamic_cast<GLYNT_ServerEntity_NPC*>(pxNext)).GetCurrentState(),
                  GLYNT_AI_TOPLEVEL_STATE_GAMESCENE);
    }
    // A record cut inside the AI's words.
    std::vector<u8> xShort(xRecord.begin(), xRecord.begin() + static_cast<std::ptrdiff_t>(uAIOffset + 12));
    AssertCapture xCapture;
    EXPECT_EQ(Restore(uGuid++, xShort), nullptr);
}
