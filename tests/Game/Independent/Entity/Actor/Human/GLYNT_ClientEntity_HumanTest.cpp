// The client human on the real animation system: what each action state plays, deaths, secondaries, the weapon in
// the hand, footsteps, pain sounds, and the human messages with their checks.

#include "HumanTestSupport.h"

#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

#include <set>

using namespace HumanTestSupport;

namespace
{
// A human whose motion the test sets.
class TestHuman : public GLYNT_ClientEntity_Human
{
public:
    // The override below returns this unchanged, so a test can set a new speed between frames.
    // Only the gait and surface-sound tests set it; the others leave the default.
    Tevra_Vector_3 m_xVelocity;

protected:
    Tevra_Vector_3 GetMovementVelocity() override { return m_xVelocity; }
};

constexpr f32 STEP = 1.0f / 30.0f;

// Adds to the base fixture one table cell that has no animation, a maker for humans in a chosen
// starting state, and a frame loop. The loop drives UpdateAnimation alone; a test that depends on
// Tick calls it itself.
class GLYNT_ClientEntity_HumanTest : public ClientHumanTest
{
protected:
    u32 TableEntry(u32 uPage, u32 uPrimary, u32 uSecondary) override
    {
        // The one cell that differs from the base table: on page 2 the shock secondary has no
        // animation. The weapon change test relies on it, since its lowered rifle selects that
        // row.
        if (uPage == 2 && uSecondary == GLYNT_ClientEntity_Human::SECONDARY_SHOCK)
            return GLYNT_HumanAnimRules::ANIMATION_NOT_APPLICABLE;
        return ClientHumanTest::TableEntry(uPage, uPrimary, uSecondary);
    }

    // A living human of the skin (its health from an update at time 1).
    TestHuman* MakeHuman(Tevra_Guid uGuid, s32 iSkin = MILITIA_SKIN, u32 uDeathAnimation = 0, u32 uAction = 0,
                         s32 iPosture = 0)
    {
        // The GUID is pending only while the constructor runs and is put back to unregistered
        // straight after, so a client entity made later does not pick up the same one.
        Tevra_Entity_System::SetPendingClientGuid(uGuid);
        TestHuman* pxHuman = new TestHuman();
        Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
        GLYNT_HumanCreateRecord xCreate;
        xCreate.m_iSkin = iSkin;
        xCreate.m_iHelmetType = 3;
        xCreate.m_uDeathAnimation = uDeathAnimation;
        pxHuman->ApplyCreateRecord(xCreate);
        GLYNT_HumanUpdateRecord xUpdate;
        xUpdate.m_uActorBits = 0;
        // A death animation and zero health go together here: the create record names the
        // animation and the update makes the human dead. With no death animation the human starts
        // at full health.
        xUpdate.m_fHealthFraction = uDeathAnimation ? 0.0f : 1.0f;
        xUpdate.m_uActionState = uAction;
        xUpdate.m_uPosture = static_cast<u32>(iPosture);
        // The update carries time 1, so updates and messages that tests send afterwards use 2 or
        // more to count as newer.
        pxHuman->ApplyHumanUpdate(xUpdate, 1.0f);
        return pxHuman;
    }

    static void Animate(GLYNT_ClientEntity_Human& rxHuman, u32 uFrames = 1)
    {
        for (u32 u = 0; u < uFrames; ++u)
        {
            // The global frame time moves on before each update, so that every pass is a new frame
            // and not a repeat of the last one.
            Tevra_Timers::UpdateFrameTime();
            rxHuman.UpdateAnimation(nullptr, nullptr, 0, STEP);
        }
    }

    // Dereferences the primary status without a check, so the human must have a body that is
    // playing a primary. Callers ask again after each Animate instead of keeping the reference,
    // since a state change can start another animation.
    static const Tevra_AnimStatus& Primary(const GLYNT_ClientEntity_Human& rxHuman)
    {
        return *rxHuman.GetBody()->GetPrimaryStatus();
    }

    // Walks the body's own list of statuses rather than the human's tracked handles, so a
    // secondary that plays without being tracked would still be counted.
    static u32 CountSecondaryStatuses(const GLYNT_ClientEntity_Human& rxHuman)
    {
        u32 uCount = 0;
        for (const Tevra_AnimStatus* pxStatus = rxHuman.GetBody()->GetFirstStatus(); pxStatus;
             pxStatus = pxStatus->m_pxNextAnimStatus)
            uCount += pxStatus->m_bPrimary ? 0 : 1;
        return uCount;
    }
};
} // namespace

TEST_F(GLYNT_ClientEntity_HumanTest, TheHumanTableAndMarkersAreFoundByTheirHashes)
{
    // The constants are stored as numbers. Hashing the names here ties each number to its text, so
    // changing one without the other fails.
    EXPECT_EQ(Tevra_HashName("human"), GLYNT_HumanAnimRules::HUMAN_TABLE_HASH);
    EXPECT_EQ(Tevra_HashName("gun"), GLYNT_ClientEntity_Human::HAND_MARKER_HASH);
    EXPECT_EQ(Tevra_HashName("eye_l"), GLYNT_ClientEntity_Human::LEFT_EYE_MARKER_HASH);
    EXPECT_EQ(Tevra_HashName("eye_r"), GLYNT_ClientEntity_Human::RIGHT_EYE_MARKER_HASH);
    EXPECT_EQ(Tevra_HashName("NA"), GLYNT_HumanAnimRules::ANIMATION_NOT_APPLICABLE);

    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    ASSERT_NE(pxHuman->GetBody(), nullptr);
    EXPECT_EQ(GLYNT_ClientEntity_Human::FindClientHuman(200000), pxHuman.get());
    // Type 0 is already playing before any Animate call, which is why the body has a primary from
    // the start.
    EXPECT_EQ(pxHuman->GetBody()->GetPrimaryAnimationId(), Tevra_HashName("p0"));
}

// A human made dead shows the last frame of its death at once; one that dies later blends into it.
TEST_F(GLYNT_ClientEntity_HumanTest, ADeathStartsAtItsLastFrameOnlyForAHumanCreatedDead)
{
    const u32 uDeath = Tevra_HashName("death_fall");
    std::unique_ptr<TestHuman> pxDead(MakeHuman(200000, MILITIA_SKIN, uDeath));
    EXPECT_EQ(pxDead->GetActionState(), GLYNT_HUMAN_DEAD_ACTION_STATE);
    Animate(*pxDead);
    EXPECT_EQ(pxDead->GetPrimaryAnimType(), GLYNT_HumanAnimRules::PRIMARY_DEAD);
    EXPECT_EQ(pxDead->GetBody()->GetPrimaryAnimationId(), uDeath);
    // Time runs from 0 to 1 over the animation, so 1 is its last frame. Reaching it after a single
    // step of 1/30 s shows that it started there.
    EXPECT_FLOAT_EQ(Primary(*pxDead).m_fTime, 1.0f);
    EXPECT_FALSE(Primary(*pxDead).IsTweening());

    std::unique_ptr<TestHuman> pxAlive(MakeHuman(200010));
    Animate(*pxAlive);
    // The payload is the four-byte hash of the animation. This human has already been animated
    // once, so the death counts as a change and not as its first pose.
    Tevra_Message* pxMessage = MakeMessage(GLYNT_MSG_HUMAN_DEATH_ANIMATION, 200010, Word(uDeath), 2.0f);
    EXPECT_TRUE(pxAlive->HandleMessage(pxMessage));
    // The message was handed over directly and not through the network's update, so the test frees
    // it itself.
    Tevra_Network::FreeMessage(pxMessage);
    Animate(*pxAlive);
    EXPECT_EQ(pxAlive->GetBody()->GetPrimaryAnimationId(), uDeath);
    EXPECT_LT(Primary(*pxAlive).m_fTime, 0.5f);
    EXPECT_TRUE(Primary(*pxAlive).IsTweening());
}

TEST_F(GLYNT_ClientEntity_HumanTest, ActionStateChangesPlayTheirSoundAndDeathIsFinal)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    pxHuman->SetActionState(38);
    pxHuman->SetActionState(40);
    pxHuman->SetActionState(40);
    // Three calls leave one sound in the list: setting 40 a second time is no change of state and
    // adds nothing.
    ASSERT_EQ(g_xSounds.size(), 1u);
    EXPECT_EQ(g_xSounds[0].iSound, 1748);
    EXPECT_TRUE(g_xSounds[0].bPositioned);

    pxHuman->SetActionState(GLYNT_HUMAN_DEAD_ACTION_STATE);
    // Standing, the state that sounded above and another ordinary state are all refused once the
    // human is dead.
    for (u32 uState : {0u, 38u, 5u})
    {
        pxHuman->SetActionState(uState);
        EXPECT_EQ(pxHuman->GetActionState(), GLYNT_HUMAN_DEAD_ACTION_STATE);
    }
}

// One human per case (GUID % 10 = 0: no per-GUID variations); the primary after the first animation update.
TEST_F(GLYNT_ClientEntity_HumanTest, EachActionStatePicksItsPrimaryByPosture)
{
    struct Case
    {
        u32 uState;
        s32 iPosture;
        // Several states choose among variants, such as 32, 33 or 34 for state 8 standing. The set
        // holds every type that is allowed, and the test accepts whichever was picked.
        std::set<u32> xTypes;
    };
    const Case axCases[] = {
        {0, 0, {0}},          {1, 0, {21}},          {3, 0, {25}},        {4, 0, {0}},        {4, 1, {7}},
        {5, 0, {26, 27}},     {5, 1, {37}},          {8, 0, {32, 33, 34}}, {8, 1, {40, 41}},  {9, 2, {43, 44}},
        {10, 0, {45}},        {11, 1, {129}},        {12, 0, {136}},      {13, 1, {60}},      {19, 0, {52, 53, 54}},
        {22, 1, {69}},        {23, 0, {70}},         {24, 0, {121}},      {25, 1, {132}},     {26, 0, {131}},
        {27, 0, {135}},       {29, 0, {71}},         {30, 0, {72}},       {31, 0, {74}},      {33, 1, {87}},
        {34, 0, {73}},        {36, 1, {80}},         {38, 0, {92}},       {39, 0, {104}},     {41, 0, {102}},
        {42, 1, {124}},       {43, 0, {123}},        {44, 0, {125}},      {47, 1, {128}},
    };
    Tevra_Guid uGuid = 200000;
    for (const Case& rxCase : axCases)
    {
        std::unique_ptr<TestHuman> pxHuman(MakeHuman(uGuid, MILITIA_SKIN, 0, rxCase.uState, rxCase.iPosture));
        // Steps of ten keep the last digit at 0 while giving each human its own GUID: 200000,
        // 200010, 200020 and so on.
        uGuid += 10;
        Animate(*pxHuman);
        EXPECT_TRUE(rxCase.xTypes.count(pxHuman->GetPrimaryAnimType()))
            << "state " << rxCase.uState << " posture " << rxCase.iPosture << " played "
            << pxHuman->GetPrimaryAnimType();
        // The type alone would not prove that the body follows it. The animation really playing
        // must be the one the table names for the type that was picked, whichever variant that is.
        EXPECT_EQ(pxHuman->GetBody()->GetPrimaryAnimationId(),
                  Tevra_HashName(PrimaryName(pxHuman->GetPrimaryAnimType()).c_str()))
            << "state " << rxCase.uState;
    }
}

// The deaths and the final poses of states 10..12 start at their end only in the first update.
TEST_F(GLYNT_ClientEntity_HumanTest, AHumanMadeInAFinalPoseShowsItsEnd)
{
    // State 12 arrives with the first update, before any animation frame, so the first Animate
    // finds the human already in it.
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000, MILITIA_SKIN, 0, 12));
    Animate(*pxHuman);
    EXPECT_FLOAT_EQ(Primary(*pxHuman).m_fTime, 1.0f);
    std::unique_ptr<TestHuman> pxLater(MakeHuman(200010));
    Animate(*pxLater);
    // The same state and the same type 136, but entered after a first frame. The animation
    // therefore plays from its start and is still in its first half one step later.
    pxLater->SetActionState(12);
    Animate(*pxLater);
    EXPECT_EQ(pxLater->GetPrimaryAnimType(), 136u);
    EXPECT_LT(Primary(*pxLater).m_fTime, 0.5f);
}

// States 44..47 go back to standing by themselves once their animation has played.
TEST_F(GLYNT_ClientEntity_HumanTest, MountingStatesReturnToStandingWhenTheirAnimationEnds)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000, MILITIA_SKIN, 0, 45));
    Animate(*pxHuman);
    EXPECT_EQ(pxHuman->GetPrimaryAnimType(), 126u);
    // 45 more frames are 1.5 s, long enough for the animation to run out. Nothing sets the state
    // from outside, so the return to 0 is the human's own doing.
    Animate(*pxHuman, 45);
    EXPECT_EQ(pxHuman->GetActionState(), 0u);
}

// The run reports count the dives a client half plays: once each, however many frames it plays, and again for the
// next one.
TEST_F(GLYNT_ClientEntity_HumanTest, EachDiveIsCountedOnceAsItStarts)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    Animate(*pxHuman);
    EXPECT_EQ(pxHuman->GetDivesShown(), 0u);
    pxHuman->SetActionState(GLYNT_HUMAN_ACTION_ONE_SHOT_2);
    // Five frames of the same dive must leave the count at 1, so the count is tied to the start
    // and not to the frames played.
    Animate(*pxHuman, 5);
    EXPECT_EQ(pxHuman->GetPrimaryAnimType(), 127u);
    EXPECT_EQ(pxHuman->GetDivesShown(), 1u);
    Animate(*pxHuman, 45);
    // An assertion that stops the test, because the second dive only proves something if the first
    // has ended and the human stands again.
    ASSERT_EQ(pxHuman->GetActionState(), 0u);
    EXPECT_EQ(pxHuman->GetDivesShown(), 1u);
    // The other dive state, with type 126 in place of 127, adds to the same counter.
    pxHuman->SetActionState(GLYNT_HUMAN_ACTION_ONE_SHOT_1);
    Animate(*pxHuman);
    EXPECT_EQ(pxHuman->GetPrimaryAnimType(), 126u);
    EXPECT_EQ(pxHuman->GetDivesShown(), 2u);
}

// Walking speeds up through the jog into the run and slows back with the hysteresis of the gaits.
TEST_F(GLYNT_ClientEntity_HumanTest, LocomotionFollowsTheSmoothedSpeed)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    struct Step
    {
        f32 fSpeed;
        u32 uType;
    };
    // The order matters, because the expected gait depends on the one before. Coming down from
    // 5.0, a speed of 4.0 still plays type 5 and 3.6 drops to 3; likewise 1.8 keeps type 3 and 1.5
    // drops to 1.
    for (const Step& rxStep : {Step{1.0f, 1}, Step{3.0f, 3}, Step{5.0f, 5}, Step{4.0f, 5}, Step{3.6f, 3},
                               Step{1.8f, 3}, Step{1.5f, 1}})
    {
        pxHuman->m_xVelocity = Tevra_Vector_3(0.0f, 0.0f, rxStep.fSpeed);
        // A full second at each speed gives the smoothed speed time to settle, so the check sees
        // the gait of the new speed and not of the change towards it.
        Animate(*pxHuman, 30);
        EXPECT_EQ(pxHuman->GetPrimaryAnimType(), rxStep.uType) << rxStep.fSpeed;
    }
    // The walk plays at the speed it moves: one pass takes natural length / speed.
    EXPECT_NEAR(Primary(*pxHuman).m_fDuration, 1.0f / 1.5f, 0.01f);
}

// Six secondaries are tracked; a seventh is not started, since nothing could stop it again.
TEST_F(GLYNT_ClientEntity_HumanTest, ASeventhSecondaryIsRefusedInsteadOfPlayingUntracked)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    Animate(*pxHuman);
    // Empties the slots first. A secondary started by the frame above would take one of the six,
    // and the loop below needs them all.
    pxHuman->RemoveAllSecondaries();
    for (u32 uType : {2u, 3u, 6u, 7u, 9u, 11u})
        EXPECT_GE(pxHuman->PlaySecondary(uType, 1.0f, true, true, true, 0), 0) << uType;
    // Asking for a type that already plays takes no further slot, so this succeeds even though all
    // six are in use.
    EXPECT_EQ(pxHuman->PlaySecondary(2, 1.0f, true, true, true, 0), pxHuman->GetSecondaryHandle(2))
        << "a type that plays answers its handle";
    {
        // The refusal raises an assertion. The capture lives only in this block, so an assertion
        // raised later is not collected by it.
        AssertCapture xAsserts;
        EXPECT_EQ(pxHuman->PlaySecondary(12, 1.0f, true, true, true, 0), -1);
        EXPECT_TRUE(xAsserts.HasMessage("Not enough secondary anim storage space"));
    }
    // Still six on the body itself: the repeated type 2 did not start twice and the refused type
    // 12 did not start at all.
    EXPECT_EQ(CountSecondaryStatuses(*pxHuman), 6u);
    for (u32 uType : {2u, 3u, 6u, 7u, 9u, 11u})
        EXPECT_TRUE(pxHuman->StopSecondary(uType, false));
    // No Animate runs in between, so with false as the second argument the statuses are gone as
    // soon as StopSecondary returns.
    EXPECT_EQ(CountSecondaryStatuses(*pxHuman), 0u);
    EXPECT_FALSE(pxHuman->StopSecondary(12, false));
}

// A weapon-state change looks every tracked secondary up again: "NA" in the new row ends it at once.
TEST_F(GLYNT_ClientEntity_HumanTest, AWeaponChangeDropsSecondariesNotApplicableInTheNewRow)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    pxHuman->SetShock(true);
    // SetShock only sets the condition; the secondary starts in Tick.
    pxHuman->Tick(STEP);
    EXPECT_TRUE(pxHuman->IsSecondaryPlaying(GLYNT_ClientEntity_Human::SECONDARY_SHOCK));
    GLYNT_HumanUpdateRecord xUpdate;
    xUpdate.m_uWeaponType = 1; // a lowered rifle: row 2
    pxHuman->ApplyHumanUpdate(xUpdate, 2.0f);
    Animate(*pxHuman);
    EXPECT_EQ(pxHuman->GetWeaponState(), 2);
    EXPECT_FALSE(pxHuman->IsSecondaryPlaying(GLYNT_ClientEntity_Human::SECONDARY_SHOCK));
    // The test never takes the shock back, so this Tick has the same reason to start the secondary
    // as the first one had. It must stay off because the row has no animation for it.
    pxHuman->Tick(STEP);
    EXPECT_FALSE(pxHuman->IsSecondaryPlaying(GLYNT_ClientEntity_Human::SECONDARY_SHOCK));
}

TEST_F(GLYNT_ClientEntity_HumanTest, TheHandShowsTheWeaponModelAndOnlyNonPlayersDropIt)
{
    // The two GUIDs lie on either side of 100000, the bound used in the check below: 200000 drops
    // the weapon and 1000, a player's, keeps it.
    for (Tevra_Guid uGuid : {200000u, 1000u})
    {
        std::unique_ptr<TestHuman> pxHuman(MakeHuman(uGuid));
        GLYNT_HumanUpdateRecord xUpdate;
        xUpdate.m_uWeaponType = 1;
        pxHuman->ApplyHumanUpdate(xUpdate, 2.0f);
        // Twelve frames are 0.4 s. A single frame would be too early to look for the model.
        Animate(*pxHuman, 12); // the change shows the new weapon once its draw has begun
        ASSERT_NE(pxHuman->GetWeaponModel(), nullptr) << uGuid;
        EXPECT_EQ(pxHuman->GetWeaponModelType(), 1);
        pxHuman->HandleTriggers(0x4, true, STEP);
        EXPECT_EQ(pxHuman->IsWeaponDetached(), uGuid >= 100000) << uGuid;
        // For the player the weapon never came off, so here the trigger must simply leave it in
        // the hand.
        pxHuman->HandleTriggers(0x8, false, STEP);
        EXPECT_FALSE(pxHuman->IsWeaponDetached()) << "the re-attach trigger";
    }
}

// The footstep message goes to the human's own server half.
TEST_F(GLYNT_ClientEntity_HumanTest, FootstepsReportOnlyAChangeOfMaterialAndCountDownAfterMaterialOne)
{
    // Has the same GUID as the client human, so a message addressed to that GUID arrives here. It
    // records only footstep messages of exactly one byte and accepts all others without a trace.
    struct ServerHalf : Tevra_Entity_Server
    {
        ServerHalf() : Tevra_Entity_Server(200000, 0x8000) {}
        bool HandleMessage(Tevra_Message* pxMessage) override
        {
            if (pxMessage->GetMessageId() == GLYNT_MSG_HUMAN_FOOTSTEP && pxMessage->GetDataSize() == 1)
                m_xMaterials.push_back(static_cast<const u8*>(pxMessage->GetConstData())[0]);
            return true;
        }
        std::vector<u8> m_xMaterials;
    };
    ServerHalf* pxServer = TEVRA_NEW ServerHalf();
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    // Static because the hook is a plain function pointer and its lambda can capture nothing. It
    // is emptied on each run, since it outlives the test.
    static std::vector<u32> s_xCountdowns;
    s_xCountdowns.clear();
    // Starts from the hooks in force and replaces one entry, so the fixture's other recorders go
    // on working.
    GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
    xHooks.pfnFootstep = [](const Tevra_Vector_3& xFoot, bool bLeft, f32 fHeading, u32 uCountdown, bool bBackwards,
                            bool bReport) {
        s_xCountdowns.push_back(uCountdown);
        // Passes the call on to the fixture's function, which supplies the next material of the
        // list below; the wrapper only notes the countdown.
        return NextMaterial(xFoot, bLeft, fHeading, uCountdown, bBackwards, bReport);
    };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    g_xFootstepMaterials = {1, 1, 2, 2, 2, 3};
    for (u32 u = 0; u < g_xFootstepMaterials.size(); ++u)
    {
        pxHuman->UpdateFootstep(u % 2 == 0, false, true);
        // Delivers what the step has queued, so each report reaches the server half before the
        // next step.
        Tevra_Network::Update();
    }
    // Six steps make three reports: the first material, then the changes to 2 and to 3. A repeated
    // material sends nothing.
    EXPECT_EQ(pxServer->m_xMaterials, (std::vector<u8>{1, 2, 3}));
    // The hook receives the countdown before it answers with the material. The third step is the
    // one that leaves material 1, so it still passes 0; the steps after it pass 9, 8 and 7.
    EXPECT_EQ(s_xCountdowns, (std::vector<u32>{0, 0, 0, 9, 8, 7})) << "10 on leaving material 1, one less a step";
    pxServer->Destroy();
}

namespace
{
struct SurfaceSound
{
    s32 iSound;
    f32 fVolume;
    // Tells which of the two hooks recorded the sound: true for the one without a position.
    bool b2D;
};
std::vector<SurfaceSound> g_xSurfaceSounds;
// File-level state, as the level test is a plain function and has no other way to learn the
// material.
u16 g_uFloorMaterial = 0;

// The level is a floor whose top is at y = 0, of the test's material.
bool FloorOfMaterial(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    // Height is negative y, so a ray must point towards positive y to come down. Level and rising
    // rays miss, which also keeps the division below from dividing by zero, and a start under the
    // floor misses too.
    if (pxQuery->m_xDirection.y <= 0.0f || pxQuery->m_xStart.y > 0.0f)
        return false;
    // A ray from y = -1.7 with a direction y of 1 meets the floor at distance 1.7; with 0.5 it
    // takes 3.4.
    const f32 fDistance = -pxQuery->m_xStart.y / pxQuery->m_xDirection.y;
    // Leaves the result alone unless this hit is nearer than the one it already holds, so the
    // caller must have set a starting distance.
    if (fDistance >= pxResult->m_fDistance || fDistance > pxQuery->m_fMaxDistance)
        return false;
    pxResult->m_fDistance = fDistance;
    pxResult->m_bLevelHit = true;
    pxResult->m_uMaterial = g_uFloorMaterial;
    return true;
}
} // namespace

// The game's own links: a human's footsteps and falls sound the surface under them. The camera stands 25 m away,
// near enough to hear and too far for the dust.
TEST_F(GLYNT_ClientEntity_HumanTest, TheGamesFootstepsAndBodyFallsSoundTheSurfaceUnderThem)
{
    Tevra_Material_System::Initialise();
    const s32 iPlaster = Tevra_Material_System::CreateMaterial();
    Tevra_Material_System::GetMaterial(iPlaster)->m_uSurfaceType = 2;
    // The level test reports the material's index, and the surface type set on that material
    // decides which sounds are chosen.
    g_uFloorMaterial = static_cast<u16>(iPlaster);
    Tevra_LOS::SetLevelTest(&FloorOfMaterial);
    Tevra_Camera::SetNumberOfCameras(1);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, -1.7f, 25.0f));
    Tevra_Camera::SetActive(true);
    GLYNT_GameLinks::Install();
    GLYNT_Material_System::Hooks xSounds;
    xSounds.pfnPlaySound3D = [](s32 iSound, const Tevra_Vector_3&, f32, f32, f32 fVolume, f32) {
        g_xSurfaceSounds.push_back({iSound, fVolume, false});
        return true;
    };
    xSounds.pfnPlaySound2D = [](s32 iSound, f32 fVolume) {
        g_xSurfaceSounds.push_back({iSound, fVolume, true});
        return true;
    };
    GLYNT_Material_System::SetHooks(xSounds);
    g_xSurfaceSounds.clear();
    EXPECT_EQ(GLYNT_ClientHuman_Hooks::Get().pfnPlaySound, &RecordSound) << "the links keep the other entries";

    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    // A step forward, one backwards (quiet), and the step a player's own weapon view reports (heard in 2D).
    pxHuman->m_xVelocity = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    // Bit 0x1 is one foot and 0x2 the other. The velocity set just before decides whether the step
    // counts as forward or backwards.
    pxHuman->HandleTriggers(0x1, false, STEP);
    pxHuman->m_xVelocity = Tevra_Vector_3(0.0f, 0.0f, -1.0f);
    pxHuman->HandleTriggers(0x2, false, STEP);
    pxHuman->UpdateFootstep(true, false, true);
    ASSERT_EQ(g_xSurfaceSounds.size(), 3u);
    for (const SurfaceSound& rxSound : g_xSurfaceSounds)
    {
        EXPECT_GE(rxSound.iSound, 1706) << "plaster's footsteps";
        EXPECT_LE(rxSound.iSound, 1710);
    }
    // The records are in the order of the three calls: full volume forwards, 0.7 backwards, and
    // the reported step without a position.
    EXPECT_EQ(g_xSurfaceSounds[0].fVolume, 1.0f);
    EXPECT_FALSE(g_xSurfaceSounds[0].b2D);
    EXPECT_EQ(g_xSurfaceSounds[1].fVolume, 0.7f);
    EXPECT_TRUE(g_xSurfaceSounds[2].b2D);

    // The body-fall trigger: one of the fall sounds, and no dust at this distance.
    g_xSurfaceSounds.clear();
    pxHuman->HandleTriggers(0x200, false, STEP);
    ASSERT_EQ(g_xSurfaceSounds.size(), 1u);
    EXPECT_GE(g_xSurfaceSounds[0].iSound, 1746);
    EXPECT_LE(g_xSurfaceSounds[0].iSound, 1749);

    // Without the links the human is silent again.
    GLYNT_GameLinks::Remove();
    g_xSurfaceSounds.clear();
    // The recorders are set again after the links are removed. An empty list then means that no
    // sound was asked for, not that nothing was listening.
    GLYNT_Material_System::SetHooks(xSounds);
    pxHuman->HandleTriggers(0x1 | 0x200, false, STEP);
    EXPECT_TRUE(g_xSurfaceSounds.empty());
    // The human goes first, while the hooks, the level test and the materials it may use are still
    // there.
    pxHuman.reset();
    GLYNT_Material_System::SetHooks({});
    Tevra_LOS::SetLevelTest(nullptr);
    Tevra_Material_System::Shutdown();
}

// Another human's shot throws a case from his gun's ejection port while a camera is within 15 m: a case of the
// weapon's own kind (none for a weapon without cases).
TEST_F(GLYNT_ClientEntity_HumanTest, ACaseIsThrownFromTheEjectionPortOnlyWithinSightOfACamera)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    Animate(*pxHuman);
    Tevra_Camera::SetNumberOfCameras(1);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetActive(true);
    struct Case
    {
        const char* pcWhat;
        f32 fCameraDistance;
        s32 iWeapon;
        u32 uCases;
    };
    // The limit is 15 m, so 10 lies inside it and 16 outside. The knife at 10 shows that distance
    // alone does not produce a case.
    for (const Case& rxCase : {Case{"a rifle near", 10.0f, GLYNT_WEAPON_M16, 1},
                               Case{"a rifle far", 16.0f, GLYNT_WEAPON_M16, 0},
                               Case{"a knife near", 10.0f, GLYNT_WEAPON_KNIFE, 0}})
    {
        Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, 0.0f, rxCase.fCameraDistance));
        // A thrown case is a client entity of its own, so the change in their number counts the
        // cases. Taking the number anew each time leaves out those of earlier rounds.
        const u32 uBefore = Tevra_Entity_System::GetNumberOfClientEntities();
        pxHuman->EjectShellCase(rxCase.iWeapon);
        EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities() - uBefore, rxCase.uCases) << rxCase.pcWhat;
    }
}

TEST_F(GLYNT_ClientEntity_HumanTest, PainSoundsWaitTwoSecondsUnlessLoud)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    pxHuman->PlayPainSound(false);
    // Comes at once after the first with no Tick between, so it falls within the wait and makes no
    // sound.
    pxHuman->PlayPainSound(false);
    ASSERT_EQ(g_xSounds.size(), 1u);
    EXPECT_GE(g_xSounds[0].iSound, 2031) << "a militia man's";
    EXPECT_LT(g_xSounds[0].iSound, 2039);
    pxHuman->PlayPainSound(true);
    ASSERT_EQ(g_xSounds.size(), 2u);
    // The loud cries have their own range, 2019 to 2026, apart from the quiet ones at 2031 to
    // 2038.
    EXPECT_GE(g_xSounds[1].iSound, 2019);
    EXPECT_LT(g_xSounds[1].iSound, 2027);
    // 21 ticks of 0.1 s are 2.1 s, a little over the two-second wait, so rounding in the sum
    // cannot leave it short.
    for (u32 u = 0; u < 21; ++u)
        pxHuman->Tick(0.1f);
    pxHuman->PlayPainSound(false);
    EXPECT_EQ(g_xSounds.size(), 3u);
}

// Every human message is checked whole before anything changes.
TEST_F(GLYNT_ClientEntity_HumanTest, HumanMessagesOfTheWrongSizeOrOutOfRangeAreRefused)
{
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    GLYNT_ShoveRecord xShove;
    xShove.m_iSeverity = 2;
    // One beyond the last node, 33. The record has the right size, so only the range check can
    // refuse it.
    xShove.m_iHitLocation = 34;
    xShove.m_xDirection = Tevra_Vector_3(1.0f, 0.0f, 0.0f);
    GLYNT_SignalRecord xSignal;
    xSignal.m_uKind = 9;
    struct Case
    {
        u16 uMessageId;
        std::vector<u8> xData;
    };
    std::vector<u8> xCompressedBone(4);
    // 34 shifted left by two is 136, which puts the number in the top six bits of the first byte.
    // It tries the same bad node in the short, four-byte form.
    xCompressedBone[0] = 34u << 2; // six bits of hit location first
    // Two kinds of fault: values out of range (node 34, signal kind 9, levels 7 and 0) and wrong
    // sizes (7, 3 and 12 bytes, and a word for the shell shock, which carries no data).
    const Case axCases[] = {
        {GLYNT_MSG_HUMAN_HIT_REACTION, Bytes(xShove, GLYNT_ShoveRecord::SIZE)},
        {GLYNT_MSG_HUMAN_HIT_REACTION, xCompressedBone},
        {GLYNT_MSG_HUMAN_HIT_REACTION, std::vector<u8>(7)},
        {GLYNT_MSG_HUMAN_DEATH_ANIMATION, std::vector<u8>(3)},
        {GLYNT_MSG_HUMAN_SIGNAL, Bytes(xSignal, GLYNT_SignalRecord::SIZE)},
        {GLYNT_MSG_HUMAN_SIGNAL, std::vector<u8>(12)},
        {GLYNT_MSG_HUMAN_REACTION_LEVEL, Word(7)},
        {GLYNT_MSG_HUMAN_REACTION_LEVEL, Word(0)},
        {GLYNT_MSG_HUMAN_SHELLSHOCK, Word(1)},
    };
    f32 fTime = 2.0f;
    for (const Case& rxCase : axCases)
    {
        AssertCapture xAsserts;
        // The time goes up by one before each use, 3, 4, 5 and so on, so no message can be turned
        // away for being old.
        Tevra_Message* pxMessage = MakeMessage(rxCase.uMessageId, 200000, rxCase.xData, fTime += 1.0f);
        EXPECT_FALSE(pxHuman->HandleMessage(pxMessage)) << std::hex << rxCase.uMessageId;
        Tevra_Network::FreeMessage(pxMessage);
        EXPECT_EQ(xAsserts.Count(), 1u) << std::hex << rxCase.uMessageId;
    }
    EXPECT_EQ(pxHuman->GetActionState(), 0u);
    EXPECT_EQ(pxHuman->GetExpression(), 0);
    EXPECT_EQ(pxHuman->GetSpeechRequest().m_uKind, GLYNT_SignalRecord::KIND_NONE);
    // An accepted shell shock sets this time to 0, as shown below. A value above 8 means that the
    // refused one did not touch it.
    EXPECT_GT(pxHuman->GetShockTime(), 8.0f);

    // The good forms: an expression, the shell shock, a speech request.
    Tevra_Message* pxLevel = MakeMessage(GLYNT_MSG_HUMAN_REACTION_LEVEL, 200000, Word(6), fTime += 1.0f);
    EXPECT_TRUE(pxHuman->HandleMessage(pxLevel));
    Tevra_Network::FreeMessage(pxLevel);
    EXPECT_EQ(pxHuman->GetExpression(), 6);
    EXPECT_FALSE(g_xSounds.empty()) << "expression 6 cries out";
    Tevra_Message* pxShock = MakeMessage(GLYNT_MSG_HUMAN_SHELLSHOCK, 200000, {}, fTime += 1.0f);
    EXPECT_TRUE(pxHuman->HandleMessage(pxShock));
    Tevra_Network::FreeMessage(pxShock);
    EXPECT_EQ(pxHuman->GetShockTime(), 0.0f);
    // Without an external network nothing overtakes anything: an older message of an ID is taken too (the order
    // filter itself is the entity system's, tested there).
    Tevra_Message* pxOld = MakeMessage(GLYNT_MSG_HUMAN_SHELLSHOCK, 200000, {}, 1.0f);
    EXPECT_TRUE(pxHuman->HandleMessage(pxOld));
    Tevra_Network::FreeMessage(pxOld);
}

// The shove of a hit reaction names a skeleton node 0..33; with no ragdoll body the death keeps its animation.
TEST_F(GLYNT_ClientEntity_HumanTest, AShoveReachesTheRagdollOnlyWithABoneOfTheSkeleton)
{
    // Neither a node nor -1, so a hook that never ran cannot be taken for one that was called.
    static s32 s_iBone = -100;
    GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
    xHooks.pfnCreateRagdoll = [](Tevra_Guid, const Tevra_Vector_3&, const Tevra_Matrix&, const Tevra_Vector_3&,
                                 const Tevra_Vector_3&, s32 iBone) {
        s_iBone = iBone;
        return 1;
    };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    GLYNT_ShoveRecord xShove;
    xShove.m_iSeverity = 2;
    xShove.m_iHitLocation = 33;
    xShove.m_bForce = true;
    xShove.m_xDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    Tevra_Message* pxMessage = MakeMessage(GLYNT_MSG_HUMAN_HIT_REACTION, 200000, Bytes(xShove, GLYNT_ShoveRecord::SIZE), 2.0f);
    EXPECT_TRUE(pxHuman->HandleMessage(pxMessage));
    Tevra_Network::FreeMessage(pxMessage);
    // 33 is the highest node allowed. The hook returns 1, and the human then hides its own body
    // and has no health left.
    EXPECT_EQ(s_iBone, 33);
    EXPECT_TRUE(pxHuman->IsRagdolled());
    EXPECT_TRUE(pxHuman->IsHidden());
    EXPECT_EQ(pxHuman->GetHealth(), 0.0f);
}

// Without a dialogue system a scripted line cannot start: its partner is told at once (status 0), and only once.
TEST_F(GLYNT_ClientEntity_HumanTest, AScriptedLineThatCannotStartReportsStatusZeroToItsPartner)
{
    // Stands for the one who asked for the line. It keeps each status it is sent, so a second
    // report would show up as a second entry.
    struct Partner : Tevra_Entity_Server
    {
        Partner() : Tevra_Entity_Server(200050, 0x8018) {}
        bool HandleMessage(Tevra_Message* pxMessage) override
        {
            if (pxMessage->GetMessageId() == GLYNT_MSG_HUMAN_SIGNAL_ENDED && pxMessage->GetDataSize() == 8)
            {
                Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), 8);
                // The message is eight bytes long; only the first word, the status, is read.
                m_xStatuses.push_back(xReader.ReadU32());
                m_uFrom = pxMessage->GetFrom();
            }
            return true;
        }
        std::vector<u32> m_xStatuses;
        Tevra_Guid m_uFrom = 0;
    };
    Partner* pxPartner = TEVRA_NEW Partner();
    std::unique_ptr<TestHuman> pxHuman(MakeHuman(200000));
    GLYNT_SignalRecord xSignal;
    xSignal.m_uDialogueID = 42;
    xSignal.m_uKind = 6;
    xSignal.m_uRequester = 200050;
    Tevra_Message* pxMessage =
        MakeMessage(GLYNT_MSG_HUMAN_SIGNAL, 200000, Bytes(xSignal, GLYNT_SignalRecord::SIZE), 2.0f);
    EXPECT_TRUE(pxHuman->HandleMessage(pxMessage));
    Tevra_Network::FreeMessage(pxMessage);
    // The request is accepted and stored first. That the line cannot start comes out only in Tick,
    // so handling the message still succeeds.
    EXPECT_EQ(pxHuman->GetSpeechRequest().m_uKind, 6u);
    // The first round sends the report; the further ones would expose a repeat. The cleared
    // request below leaves nothing to report again.
    for (u32 u = 0; u < 3; ++u)
    {
        pxHuman->Tick(STEP);
        Tevra_Network::Update();
    }
    EXPECT_EQ(pxPartner->m_xStatuses, std::vector<u32>{0});
    EXPECT_EQ(pxPartner->m_uFrom, 200000u);
    EXPECT_EQ(pxHuman->GetSpeechRequest().m_uKind, GLYNT_SignalRecord::KIND_NONE);
    pxPartner->Destroy();
}
