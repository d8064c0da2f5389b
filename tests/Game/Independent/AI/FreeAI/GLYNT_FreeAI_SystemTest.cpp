// The free-AI system of soldiers whose AI system runs free AI: the threat taken from the squad's knowledge, the
// reaction pause, dangerous projectiles by team, and the attractor messages.

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"
#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Support/InputRefusalCapture.h"

#include <bit>
#include <map>

using namespace FreeAITestSupport;

namespace
{
constexpr Tevra_Guid SQUAD_GUID = 100900;
constexpr Tevra_Guid ATTRACTOR_GUID = 100950;

// A squad manager whose knowledge holds one best target for everyone (none until a test gives it one).
class TestSquad : public GLYNT_AI_SquadManagerLink, public GLYNT_AI_SenseKnowledge
{
public:
    TestSquad() { s_pxLiving = this; }
    ~TestSquad() override { s_pxLiving = nullptr; }
    Tevra_Guid GetGuid() const override { return SQUAD_GUID; }
    Tevra_Vector_3 GetPosition() const override { return Tevra_Vector_3(); }
    void UpdateSeen(Tevra_Guid, Tevra_Guid, u32, f32) override {}
    void UpdateHeard(Tevra_Guid, const GLYNT_AI_SoundRecord&) override {}
    void SetSenseLinkBit(Tevra_Guid, Tevra_Guid, u32, bool) override {}
    const GLYNT_AI_SenseLink* FindLink(Tevra_Guid, Tevra_Guid) const override { return nullptr; }
    const GLYNT_AI_SenseLink* FindBestTarget(const Tevra_Vector_3&, Tevra_Guid, bool& rbConfirmed) const override
    {
        rbConfirmed = m_bHasBest && m_xBest.GetType() == GLYNT_VISIBILITY_SEEN;
        return m_bHasBest ? &m_xBest : nullptr;
    }
    static GLYNT_AI_SquadManagerLink* Find(Tevra_Guid uGuid)
    {
        return uGuid == SQUAD_GUID ? s_pxLiving : nullptr;
    }

    GLYNT_AI_SenseLink m_xBest;
    bool m_bHasBest = false;

private:
    static inline TestSquad* s_pxLiving = nullptr;
};
} // namespace

class GLYNT_FreeAI_SystemTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        m_xPreviousHooks = GLYNT_Actor_Hooks::Get();
        GLYNT_ActorHooks xHooks = m_xPreviousHooks;
        xHooks.pfnCreateAI = &GLYNT_AI_System::Create;
        GLYNT_Actor_Hooks::SetHooks(xHooks);
        GLYNT_AI_SquadManagerLink::SetFinder(&TestSquad::Find);
        GLYNT_AI_SensesWorld_Game::InstallGameWorld();
        GLYNT_FreeAI_LOSManager::Reset();
        BuildCorridor(10, 4.0f, 2.5f);
    }
    void TearDown() override
    {
        m_xNPCs.clear();
        GLYNT_AI_SensesWorld_Game::RemoveGameWorld();
        GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
        GLYNT_Actor_Hooks::SetHooks(m_xPreviousHooks);
        FreeAIMovementTest::TearDown();
    }
    // A soldier of the squad whose AI runs free AI, facing +z.
    TestNPC& AddFreeSoldier(const Tevra_Vector_3& xPosition, u32 uSkin = SKIN_MILITIA)
    {
        TestNPC& rxNPC = AddNPC(xPosition, uSkin);
        rxNPC.SetAI(new GLYNT_AI_System(rxNPC.GetGuid(), SQUAD_GUID, TEVRA_GUID_UNREGISTERED));
        GLYNT_AI_System& rxAI = *GLYNT_AI_System::Of(rxNPC);
        rxAI.Initialise();
        rxAI.ChangeState(GLYNT_AI_TOPLEVEL_STATE_FREEAI);
        EXPECT_TRUE(rxAI.IsDoingFreeAI());
        return rxNPC;
    }
    static GLYNT_AI_System& AI(TestNPC& rxNPC) { return *GLYNT_AI_System::Of(rxNPC); }
    static void SendPulse(TestNPC& rxNPC, Tevra_Guid uAttractor, const Tevra_Vector_3& xPosition, u32 uKind)
    {
        GLYNT_AI_Message xPulse(GLYNT_AI_MESSAGE_ATTRACTOR_NODE_PULSE, uAttractor, std::bit_cast<u32>(xPosition.x),
                                std::bit_cast<u32>(xPosition.y), std::bit_cast<u32>(xPosition.z), uKind);
        AI(rxNPC).HandleMessage(xPulse);
    }
    // A walk along the corridor that the NPC has under way.
    static void StartWalk(TestNPC& rxNPC, const Tevra_Vector_3& xTo, u32 uExtraFlags = 0)
    {
        GLYNT_FreeAI_GoToData xRequest;
        xRequest.Initialise(xTo, 2, nullptr, nullptr);
        xRequest.SetFlags(uExtraFlags);
        ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
        ASSERT_TRUE(rxNPC.FreeAI().IsGoToUnderWay());
    }

    GLYNT_ActorHooks m_xPreviousHooks;
    TestSquad m_xSquad;
};

// The threat is the squad's best target, read anew each frame: a seen link is type 8 and seen, a confirmed one 6,
// others 7, a blocked line flagged; with none the record is cleared. Last frame's record is kept beside it.
TEST_F(GLYNT_FreeAI_SystemTest, TheThreatIsTheSquadsBestTargetEachFrame)
{
    struct Case
    {
        const char* pcName;
        u32 uType;
        bool bConfirmed;
        s32 iThreatType;
        u32 uFlags;
    };
    const Case axCases[] = {
        {"seen", GLYNT_VISIBILITY_SEEN, true, GLYNT_FreeAI_Threat::TYPE_SEEN,
         GLYNT_FreeAI_Threat::FLAG_VALID | GLYNT_FreeAI_Threat::FLAG_SEEN},
        {"blocked, confirmed", GLYNT_VISIBILITY_BLOCKED, true, GLYNT_FreeAI_Threat::TYPE_CONFIRMED,
         GLYNT_FreeAI_Threat::FLAG_VALID | GLYNT_FreeAI_Threat::FLAG_LOS_BLOCKED},
        {"behind, heard", GLYNT_VISIBILITY_BEHIND, false, GLYNT_FreeAI_Threat::TYPE_HEARD,
         GLYNT_FreeAI_Threat::FLAG_VALID},
    };
    TestNPC& rxNPC = AddFreeSoldier(Tevra_Vector_3(4.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_System& rxFreeAI = rxNPC.FreeAI();
    Tevra_Guid uGuid = 200;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        m_xSquad.m_bHasBest = true;
        m_xSquad.m_xBest.m_uGuid = ++uGuid;
        m_xSquad.m_xBest.m_xPosition = Tevra_Vector_3(4.0f, 0.0f, static_cast<f32>(uGuid));
        m_xSquad.m_xBest.SetType(rxCase.uType);
        m_xSquad.m_xBest.SetConfirmed(rxCase.bConfirmed);
        const GLYNT_FreeAI_Threat xBefore = rxFreeAI.GetThreat();
        Frame();
        const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
        EXPECT_EQ(rxThreat.m_uGuid, uGuid);
        EXPECT_EQ(rxThreat.m_xPosition, m_xSquad.m_xBest.m_xPosition);
        EXPECT_EQ(rxThreat.m_iType, rxCase.iThreatType);
        EXPECT_EQ(rxThreat.m_uFlags, rxCase.uFlags);
        EXPECT_EQ(rxFreeAI.GetPreviousThreat().m_uGuid, xBefore.m_uGuid);
    }
    m_xSquad.m_bHasBest = false;
    Frame();
    EXPECT_EQ(rxFreeAI.GetThreat().m_uGuid, TEVRA_GUID_UNREGISTERED);
    EXPECT_FALSE(rxFreeAI.GetThreat().IsValid());
    EXPECT_EQ(rxFreeAI.GetThreat().m_iType, GLYNT_FreeAI_Threat::TYPE_NONE);
    EXPECT_EQ(rxFreeAI.GetPreviousThreat().m_uGuid, uGuid);
}

// A reaction stops a running go-to once and holds the NPC still until it ends; a go-to to an attractor survives it.
TEST_F(GLYNT_FreeAI_SystemTest, AReactionPausesTheNPCAndStopsAnOrdinaryGoTo)
{
    for (const bool bAttractor : {false, true})
    {
        SCOPED_TRACE(bAttractor ? "to an attractor" : "an ordinary walk");
        TestNPC& rxNPC = AddFreeSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        rxNPC.MakeWalkingBody();
        StartWalk(rxNPC, Tevra_Vector_3(32.0f, 0.0f, 0.0f),
                  bAttractor ? GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR : 0u);
        Frame();
        rxNPC.SetOneShotState(GLYNT_ServerEntity_NPC::STATE_STARTLED);
        Frame();
        GLYNT_FreeAI_System& rxFreeAI = rxNPC.FreeAI();
        EXPECT_TRUE(rxFreeAI.HasFlags(GLYNT_FreeAI_System::FLAG_REACTION_PAUSE));
        EXPECT_EQ(rxFreeAI.IsGoToUnderWay(), bAttractor);
        const Tevra_Vector_3 xHeld = rxNPC.Position();
        for (u32 u = 0; u < 10; ++u)
            Frame();
        EXPECT_LT((rxNPC.Position() - xHeld).Magnitude(), 0.05f);
        // At its end the NPC is alerted; what it does then may raise its alert level, a message its client half
        // (not built here) would take.
        AssertCapture xNoClientHalf;
        const f32 fEnd = RunUntil([&] { return !rxFreeAI.HasFlags(GLYNT_FreeAI_System::FLAG_REACTION_PAUSE); }, 5.0f);
        EXPECT_GT(fEnd, 0.0f);
        // The walk it was on is not taken up again (the alerted NPC may start a move of its own); the attractor's is.
        const bool bOnFirstWalk = rxFreeAI.IsGoToUnderWay() && rxNPC.GoTo().m_xDestination.x == 32.0f;
        EXPECT_EQ(bOnFirstWalk, bAttractor);
        m_xNPCs.clear();
    }
}

// A hand grenade 13 m from the head that has lain more than 1 s is dangerous to an NPC of team 2, not to one of
// team 1 (which minds only shells and launched grenades beyond 12 m). Confirming it takes the NPC's line-of-sight
// turn: asked outside its turn the search ends, and the turn comes on a later frame.
TEST_F(GLYNT_FreeAI_SystemTest, AHandGrenadeAt13mIsDangerousToTeam2ButNotTeam1)
{
    TestNPC& rxMilitia = AddFreeSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f), SKIN_MILITIA);
    TestNPC& rxSoldier = AddFreeSoldier(Tevra_Vector_3(8.0f, 0.0f, 0.0f), SKIN_USARMY);
    // 13 m from a head 1.7 m up, lying on the floor ahead of both.
    const f32 fAhead = std::sqrt(13.0f * 13.0f - 1.7f * 1.7f) - 0.05f;
    GLYNT_ServerEntity_Projectile* pxGrenade = nullptr;
    Tevra_Guid uGrenade = TEVRA_GUID_UNREGISTERED;
    {
        // The grenade's client half is not built here: its create message goes unanswered.
        AssertCapture xNoClientHalf;
        uGrenade = GLYNT_ServerEntity_Projectile::Create(GLYNTEntityClass_Grenade, Tevra_Vector_3(0.0f, -0.05f, fAhead),
                                                         Tevra_Matrix(), 0.0f, TEVRA_GUID_UNREGISTERED,
                                                         TEVRA_GUID_UNREGISTERED, 25);
        pxGrenade = GLYNT_ServerEntity_Projectile::FindProjectile(uGrenade);
        ASSERT_NE(pxGrenade, nullptr);
        while (pxGrenade->GetAge() < 1.1f)
        {
            m_xClock.AdvanceMs(50);
            Tevra_Timers::UpdateFrameTime();
            pxGrenade->Update();
        }
    }
    pxGrenade->SetPosition(Tevra_Vector_3(0.0f, -0.05f, fAhead));

    for (TestNPC* pxNPC : {&rxMilitia, &rxSoldier})
    {
        GLYNT_FreeAI_LOSManager::FrameStart();
        EXPECT_FALSE(pxNPC->FreeAI().DetectDangerousProjectile());
    }
    bool bMilitiaFound = false;
    for (u32 uFrame = 0; uFrame < 4 && !bMilitiaFound; ++uFrame)
    {
        GLYNT_FreeAI_LOSManager::FrameStart();
        bMilitiaFound = rxMilitia.FreeAI().DetectDangerousProjectile();
        EXPECT_FALSE(rxSoldier.FreeAI().DetectDangerousProjectile());
    }
    EXPECT_TRUE(bMilitiaFound);
    EXPECT_EQ(rxMilitia.FreeAI().GetDangerousProjectile(), uGrenade);
    EXPECT_EQ(rxSoldier.FreeAI().GetDangerousProjectile(), TEVRA_GUID_UNREGISTERED);
    // Known, it is not found anew.
    GLYNT_FreeAI_LOSManager::FrameStart();
    EXPECT_FALSE(rxMilitia.FreeAI().DetectDangerousProjectile());

    // The next frame the militia NPC runs from it, 20 to 25 m, at urgency 4; the soldier stays. (Running from a
    // grenade raises the NPC's alert for its client half, which is not built here.)
    {
        AssertCapture xNoClientHalf;
        Frame();
    }
    ASSERT_TRUE(rxMilitia.FreeAI().IsGoToUnderWay());
    const GLYNT_FreeAI_GoToData& rxFlight = rxMilitia.GoTo();
    EXPECT_TRUE(rxFlight.HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE));
    EXPECT_EQ(rxFlight.m_eRouteKind, GLYNT_FREEAI_ROUTE_AWAY);
    EXPECT_EQ(rxFlight.m_eUrgency, GLYNT_FreeAI_System::FLEE_URGENCY);
    EXPECT_GE(rxFlight.m_fFleeDistance, GLYNT_FreeAI_System::FLEE_DISTANCE);
    EXPECT_LT(rxFlight.m_fFleeDistance, GLYNT_FreeAI_System::FLEE_DISTANCE + GLYNT_FreeAI_System::FLEE_DISTANCE_RANDOM);
    const Tevra_Vector_3 xGrenade = pxGrenade->Tevra_ServerEntity_PhysicalObject::GetPosition();
    EXPECT_GE((rxFlight.m_xDestination - xGrenade).Magnitude(), rxFlight.m_fFleeDistance);
    EXPECT_FALSE(rxSoldier.FreeAI().IsGoToUnderWay());
}

// An attractor pulse naming no attractor is refused with a report and leaves the NPC's walk alone. One naming an
// attractor sends the NPC there: the attractor holds it, the AI heads for it, and the cancel lets it go.
TEST_F(GLYNT_FreeAI_SystemTest, AttractorPulsesNeedTheirAttractorAndTheCancelLetsGo)
{
    TestNPC& rxNPC = AddFreeSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    rxNPC.MakeWalkingBody();
    StartWalk(rxNPC, Tevra_Vector_3(12.0f, 0.0f, 0.0f));
    {
        InputRefusalCapture xReports;
        SendPulse(rxNPC, 4242, Tevra_Vector_3(32.0f, 0.0f, 0.0f), 0);
        EXPECT_TRUE(xReports.HasMessage("names no attractor"));
    }
    EXPECT_TRUE(rxNPC.FreeAI().IsGoToUnderWay());
    EXPECT_EQ(rxNPC.GoTo().m_xDestination, Tevra_Vector_3(12.0f, 0.0f, 0.0f));
    EXPECT_EQ(AI(rxNPC).GetAttractorNode(), TEVRA_GUID_UNREGISTERED);

    GLYNT_Gamescene_Attractor xAttractor(ATTRACTOR_GUID);
    // A pulse of kind 2 leaves a threatened NPC alone, and one whose squad knows of a threat that his free AI has
    // not read yet (a soldier pulsed on the frame he is released to fight); another kind still pulls him.
    m_xSquad.m_bHasBest = true;
    SendPulse(rxNPC, ATTRACTOR_GUID, Tevra_Vector_3(32.0f, 0.0f, 0.0f), 2);
    EXPECT_EQ(AI(rxNPC).GetAttractorNode(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(rxNPC.GoTo().m_xDestination, Tevra_Vector_3(12.0f, 0.0f, 0.0f));
    m_xSquad.m_bHasBest = false;
    rxNPC.FreeAI().GetThreat().m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID;
    SendPulse(rxNPC, ATTRACTOR_GUID, Tevra_Vector_3(32.0f, 0.0f, 0.0f), 2);
    EXPECT_EQ(AI(rxNPC).GetAttractorNode(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(rxNPC.GoTo().m_xDestination, Tevra_Vector_3(12.0f, 0.0f, 0.0f));
    SendPulse(rxNPC, ATTRACTOR_GUID, Tevra_Vector_3(32.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(AI(rxNPC).GetAttractorNode(), ATTRACTOR_GUID);
    EXPECT_EQ(xAttractor.GetAttractedNpc(), rxNPC.GetGuid());
    EXPECT_TRUE(rxNPC.FreeAI().IsGoToUnderWay());
    EXPECT_EQ(rxNPC.GoTo().m_xDestination, Tevra_Vector_3(32.0f, 0.0f, 0.0f));
    EXPECT_TRUE(rxNPC.GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR));
    // Heading for one attractor, the NPC ignores the next pulse.
    SendPulse(rxNPC, ATTRACTOR_GUID, Tevra_Vector_3(20.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(rxNPC.GoTo().m_xDestination, Tevra_Vector_3(32.0f, 0.0f, 0.0f));

    GLYNT_AI_Message xCancel(GLYNT_AI_MESSAGE_ATTRACTOR_NODE_CANCEL, ATTRACTOR_GUID);
    AI(rxNPC).HandleMessage(xCancel);
    EXPECT_FALSE(rxNPC.FreeAI().IsGoToUnderWay());
    EXPECT_EQ(AI(rxNPC).GetAttractorNode(), TEVRA_GUID_UNREGISTERED);
}

// Damage starts the time since the NPC was hurt and keeps where the attacker stood (the damage's origin when the
// attacker is gone); the time then grows with the frames.
TEST_F(GLYNT_FreeAI_SystemTest, DamageKeepsItsTimeAndTheAttackersPlace)
{
    TestNPC& rxNPC = AddFreeSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    TestNPC& rxAttacker = AddFreeSoldier(Tevra_Vector_3(8.0f, 0.0f, 6.0f), SKIN_USARMY);
    GLYNT_FreeAI_System& rxFreeAI = rxNPC.FreeAI();
    EXPECT_EQ(rxFreeAI.GetTimeSinceDamaged(), GLYNT_FreeAI_System::NEVER);
    GLYNT_DamageRecord xDamage;
    xDamage.m_fAmount = 1.0f;
    xDamage.m_uAttacker = rxAttacker.GetGuid();
    xDamage.m_xOrigin = Tevra_Vector_3(1.0f, -1.0f, 1.0f);
    xDamage.m_uDamageType = GLYNT_DAMAGE_TYPE_ENVIRONMENT;
    // The NPC's client half, which hears of the damage, is not built here.
    AssertCapture xNoClientHalf;
    rxNPC.ApplyDamage(xDamage);
    EXPECT_EQ(rxFreeAI.GetTimeSinceDamaged(), 0.0f);
    EXPECT_EQ(rxFreeAI.GetAttackerPosition(), rxAttacker.Position());
    for (u32 u = 0; u < 3; ++u)
        Frame(100);
    EXPECT_NEAR(rxFreeAI.GetTimeSinceDamaged(), 0.3f, 1e-3f);

    xDamage.m_uAttacker = 4242;
    rxNPC.ApplyDamage(xDamage);
    EXPECT_EQ(rxFreeAI.GetAttackerPosition(), xDamage.m_xOrigin);
}

// Reaching a pulsing attractor sends the NPC back to its scene within the frame: its free-AI states are over and are
// not run again (which would find no state to run).
TEST_F(GLYNT_FreeAI_SystemTest, ReachingAPulsingAttractorEndsFreeAIWithinTheFrame)
{
    TestNPC& rxNPC = AddFreeSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    rxNPC.MakeWalkingBody();
    GLYNT_Gamescene_Attractor xAttractor(ATTRACTOR_GUID);
    SendPulse(rxNPC, ATTRACTOR_GUID, Tevra_Vector_3(6.0f, 0.0f, 0.0f), 1);
    ASSERT_TRUE(rxNPC.GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR));
    EXPECT_GT(RunUntil([&] { return !AI(rxNPC).IsDoingFreeAI(); }, 10.0f), 0.0f);
    EXPECT_EQ(AI(rxNPC).GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE);
    EXPECT_EQ(rxNPC.FreeAI().GetStateMachine()->GetState(), GLYNT_FREEAI_STATE_NONE);
}

// In free AI the movement object still runs each frame: a look at a point (the weapon manager's, as it fires)
// turns the standing soldier's body from where free AI left it towards the point, at most half a turn a second, and
// the time he has stood still keeps counting.
TEST_F(GLYNT_FreeAI_SystemTest, TheMovementObjectTurnsAFreeSoldierToWhatHeLooksAt)
{
    TestNPC& rxNPC = AddFreeSoldier(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    rxNPC.MakeWalkingBody();
    GLYNT_AI_Movement* pxMovement = AI(rxNPC).GetMovement();
    ASSERT_TRUE(pxMovement);
    const auto Forward = [&rxNPC] {
        const Tevra_Matrix& rxOrientation = rxNPC.GetDynamicsBlock()->GetOrientation();
        return Tevra_Vector_3(rxOrientation.Get(0, 2), 0.0f, rxOrientation.Get(2, 2));
    };
    ASSERT_GT(Forward().z, 0.99f);
    // A look at a point 5 m to the side (+x): a quarter turn, which takes half a second.
    pxMovement->LookAt(Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_GT(Forward().x, 0.05f);
    EXPECT_GT(Forward().z, 0.9f);
    for (u32 u = 0; u < 20; ++u)
    {
        pxMovement->LookAt(Tevra_Vector_3(5.0f, 0.0f, 0.0f));
        Frame();
    }
    EXPECT_GT(Forward().x, 0.99f);
    EXPECT_TRUE(pxMovement->IsAimed());
    EXPECT_GT(pxMovement->GetTimeStill(), 0.5f);
}
