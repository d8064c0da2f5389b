// The projectile kinds: fuses and what ends them (hand grenades, launched grenades, shells, claymores, satchel
// charges), bounces, the shell's speed ramp, the claymore's trigger zone, ammo-pack and medipack delivery, and the
// client's impact sounds and distance scale.

#include "ProjectileTestSupport.h"

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_AmmoPack.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_BazookaShell.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Claymore.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_M203Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Medipack.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_SatchelCharge.h"

#include <cmath>

namespace
{
// The ids are spaced so that a test can number a row of NPCs upward from this base: the warning
// test uses 1500 to 1519, which stays clear of both players.
constexpr Tevra_Guid PLAYER_A = 1000;
constexpr Tevra_Guid PLAYER_B = 1001;
constexpr Tevra_Guid NPC = 1500;
// Most fake actors stand near the origin or at z = 100, so a projectile thrown from here can
// explode without reaching them.
const Tevra_Vector_3 FAR_AWAY(0.0f, -0.5f, 500.0f);

// Players handed to the ammo hook, in order of delivery. It sits at file level because the hook is
// a plain function with no context of its own, so a test has to empty it before counting.
std::vector<Tevra_Guid> s_xCollected;
void RecordAmmo(Tevra_Guid uPlayer)
{
    s_xCollected.push_back(uPlayer);
}
// An NPC's AI that supplies player A.
class SupplierAI : public GLYNT_ActorAI
{
public:
    void PostMessage(u32, u32) override {}
    // This is how a pack thrown by the NPC finds its addressee: the pack names the NPC as firer,
    // and the NPC's AI names player A.
    Tevra_Guid GetServedPlayer() const override { return PLAYER_A; }
};
} // namespace

// Steps each grenade in 10 ms frames, reports at most one contact at the given age, and compares
// the time at which the fuse ends with the table.
TEST_F(ProjectileTest, AHandGrenadesFuseByTypeAndFirstContact)
{
    // Type 25 starts with 5 s. A contact at 0.1 s cuts what is left to 3.5 s, so it ends at 3.6; a
    // contact at 1.0 s cuts it to 2.0 s, so it ends at 3.0. At 4.0 s only 1.0 s is left, which is
    // already below the cut, so the end stays at 5.0.
    const struct
    {
        s32 iType;
        f32 fContactAge; // < 0: never touches
        f32 fExpected;   // seconds from the throw to the fuse's end
    } axCases[] = {
        {25, 0.1f, 0.1f + 3.5f}, // hit a wall right after the throw
        {25, 1.0f, 1.0f + 2.0f}, // landed after a second
        {25, 4.0f, 5.0f},        // a fuse already shorter is not lengthened
        {25, -1.0f, 5.0f},
        {49, 0.5f, 5.0f}, // keeps its whole fuse
        {27, 0.5f, 1.5f},  // smoke: 1 s after the contact
        {27, -1.0f, 3.5f},
    };
    for (const auto& rxCase : axCases)
    {
        const Tevra_Guid uGuid = Throw(GLYNTEntityClass_Grenade, Tevra_Vector_3(), 0.0f, TEVRA_GUID_UNREGISTERED, rxCase.iType);
        auto* pxGrenade = Find<GLYNT_ServerEntity_Grenade>(uGuid);
        ASSERT_NE(pxGrenade, nullptr);
        // Starts from the age the grenade already has, so that the contact ages and expected times
        // in the table are measured from the throw and not from the first loop pass.
        f32 fTime = pxGrenade->GetAge();
        bool bTouched = false;
        // A smoke grenade is not destroyed when its fuse ends, it only gains the smoke flag, so
        // both signs have to stop the loop. The 10 s bound turns a fuse that never ends into a
        // failed comparison instead of an endless loop.
        while (fTime < 10.0f && !pxGrenade->IsDestroyPending() &&
               !(pxGrenade->GetProjectileFlags() & GLYNT_ServerEntity_Projectile::FLAG_SMOKE))
        {
            // The small margin absorbs the rounding of repeated 0.01 steps, which could otherwise
            // delay the contact by a frame. The flag keeps it to one contact, since the table
            // describes the first one only.
            if (!bTouched && rxCase.fContactAge >= 0.0f && fTime >= rxCase.fContactAge - 1e-4f)
            {
                pxGrenade->OnContact();
                bTouched = true;
            }
            Tick(10);
            pxGrenade->Update();
            fTime += 0.01f;
        }
        EXPECT_NEAR(fTime, rxCase.fExpected, 0.03f) << rxCase.iType << " " << rxCase.fContactAge;
        pxGrenade->DestroyAndNotifyClients();
    }
}

// Lets the exploding types run past their 5 s fuse and checks the explosions sent, then follows a
// smoke grenade from its fuse through to its removal.
TEST_F(ProjectileTest, GrenadesExplodeByTypeAndSmokeStaysUntilFortySeconds)
{
    const s32 aiTypes[] = {25, 26, 49};
    for (const s32 iType : aiTypes)
    {
        auto* pxGrenade = Find<GLYNT_ServerEntity_Grenade>(Throw(GLYNTEntityClass_Grenade, FAR_AWAY, 0.0f,
                                                                 TEVRA_GUID_UNREGISTERED, iType));
        ASSERT_NE(pxGrenade, nullptr);
        // Type 49 also differs here: it does not count as a threat, in keeping with having no
        // explosion to send.
        EXPECT_EQ(pxGrenade->IsThreat(), iType != 49);
        Run(*pxGrenade, 6.0f);
        EXPECT_TRUE(pxGrenade->IsDestroyPending());
    }
    // Type 49's explosion is type 0: nothing is sent for it.
    EXPECT_EQ(Explosions(), (std::vector<s32>{1, 6}));

    auto* pxSmoke = Find<GLYNT_ServerEntity_Grenade>(Throw(GLYNTEntityClass_Grenade, FAR_AWAY, 0.0f,
                                                           TEVRA_GUID_UNREGISTERED, 27));
    ASSERT_NE(pxSmoke, nullptr);
    // An untouched smoke grenade has a fuse of 3.5 s, so 3.6 s ends just after the smoke has
    // started.
    Run(*pxSmoke, 3.6f);
    EXPECT_TRUE(pxSmoke->GetProjectileFlags() & GLYNT_ServerEntity_Projectile::FLAG_SMOKE);
    // The client half starts its cloud on the update that says so.
    pxSmoke->SendClientUpdate();
    auto* pxClient = dynamic_cast<GLYNT_ClientEntity_Grenade*>(GLYNT_ClientEntity_Projectile::FindProjectile(pxSmoke->GetGuid()));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_TRUE(pxClient->IsSmokeBurning());
    // The forty seconds count from the throw, not from the start of the smoke. With 3.6 s already
    // spent, the second run should stop after about 36.4 s, well before its own limit of 40.
    const f32 fLasted = 3.6f + Run(*pxSmoke, 40.0f);
    EXPECT_NEAR(fLasted, 40.0f, 0.15f);
    EXPECT_TRUE(pxSmoke->IsDestroyPending());
    // Still the two from the first part: neither the start of the smoke nor its end sends an
    // explosion.
    EXPECT_EQ(Explosions().size(), 2u);
}

TEST_F(ProjectileTest, ABounceKeepsAtMostThirtyFivePerCentAndNeverMoreThanSix)
{
    // Positive y points down. A fall at 10 may come back at 10 * 0.35 = 3.5 at most; a fall at 20
    // would allow 7, so the limit of 6 applies. In the last row the grenade is still falling at 9,
    // which is no bounce, and the speed is left alone.
    const struct
    {
        f32 fFalling, fReflected, fExpected;
    } axCases[] = {{10.0f, -8.0f, -3.5f}, {20.0f, -16.0f, -6.0f}, {10.0f, 9.0f, 9.0f}};
    for (const auto& rxCase : axCases)
    {
        auto* pxGrenade = Find<GLYNT_ServerEntity_Grenade>(Throw(GLYNTEntityClass_Grenade, Tevra_Vector_3(), 0.0f));
        ASSERT_NE(pxGrenade, nullptr);
        // The rule compares the velocity with the one from the update before, so the fall needs an
        // update of its own before the reflected velocity is set. Setting only the reflected value
        // would give the grenade no fall to measure the bounce against.
        pxGrenade->SetVelocity(Tevra_Vector_3(0.0f, rxCase.fFalling, 0.0f));
        Tick(10);
        pxGrenade->Update();
        pxGrenade->SetVelocity(Tevra_Vector_3(0.0f, rxCase.fReflected, 0.0f));
        Tick(10);
        pxGrenade->Update();
        EXPECT_NEAR(pxGrenade->GetDynamicsBlock()->GetVelocity().y, rxCase.fExpected, 1e-4f) << rxCase.fFalling;
        pxGrenade->DestroyAndNotifyClients();
    }
}

// The two moments are 1 s and half a second before the end of the fuse, not a single one at 1.5 s.
// The hook notes the time left on the fuse at each warning, and the test sorts the warnings by it.
TEST_F(ProjectileTest, FragGrenadesWarnNPCsAtOneAndAHalfSecondsLeft)
{
    // The hook below is a lambda without captures, so it can reach only statics. They outlive the
    // test body, which is why the list is cleared first.
    static std::vector<f32> s_xWarnings;
    static GLYNT_ServerEntity_Grenade* s_pxGrenade = nullptr;
    s_xWarnings.clear();
    GLYNT_AI_SoundLists::Hooks xHooks;
    xHooks.pfnWarnOfGrenade = [](const GLYNT_AI_GrenadeWarning&) { s_xWarnings.push_back(s_pxGrenade->GetTimer()); };
    GLYNT_AI_SoundLists::SetHooks(xHooks);
    // Twenty NPCs at a chance of 0.6 give about 12 warnings at each moment, which leaves wide room
    // on both sides for the limits of 4 and 20 checked below.
    for (u32 u = 0; u < 20; ++u)
        TEVRA_NEW FakeServerActor(NPC + u, 2, GLYNTEntityClass_NPC, Tevra_Vector_3(0.0f, 0.0f, 100.0f));
    s_pxGrenade = Find<GLYNT_ServerEntity_Grenade>(Throw(GLYNTEntityClass_Grenade, FAR_AWAY, 0.0f));
    ASSERT_NE(s_pxGrenade, nullptr);
    // With a fuse of 5 s the warnings fall at 4.0 s and 4.5 s. Stopping at 4.8 s covers both and
    // leaves the grenade alive, as the hook reads its timer through the static pointer.
    Run(*s_pxGrenade, 4.8f);
    ASSERT_FALSE(s_xWarnings.empty());
    u32 uAtOne = 0, uAtHalf = 0;
    for (const f32 fFuse : s_xWarnings)
    {
        uAtOne += fFuse <= 1.0f && fFuse > 0.9f ? 1u : 0u;
        uAtHalf += fFuse <= 0.5f && fFuse > 0.4f ? 1u : 0u;
    }
    // The two windows are each a tenth of a second wide, so this also proves that no warning came
    // at any other time.
    EXPECT_EQ(uAtOne + uAtHalf, s_xWarnings.size());
    // Each NPC is warned at each moment with a chance of 0.6.
    EXPECT_GT(uAtOne, 4u);
    // Fewer than twenty shows that the warning really is left to chance. All twenty being warned
    // at 0.6 each has a probability of about 0.00004.
    EXPECT_LT(uAtOne, 20u);
    EXPECT_GT(uAtHalf, 4u);
    EXPECT_LT(uAtHalf, 20u);
    // Puts empty hooks back, because the installed one uses a pointer to a grenade that does not
    // outlive this test.
    GLYNT_AI_SoundLists::SetHooks(GLYNT_AI_SoundLists::Hooks());
}

TEST_F(ProjectileTest, ALaunchedGrenadeExplodesJustAfterContactByTheGameType)
{
    // The contact comes before the first update, so the grenade goes off in that update, after
    // 0.01 s. Without a contact it lasts 10 s. The game type changes only which explosion is sent:
    // 5 in single player, 18 in deathmatch.
    const struct
    {
        s32 iGameType;
        bool bTouch;
        f32 fExpected;
        s32 iExplosion;
    } axCases[] = {{GLYNT_GAME_TYPE_SINGLEPLAYER, true, 0.01f, 5},
                   {GLYNT_GAME_TYPE_DM, true, 0.01f, 18},
                   {GLYNT_GAME_TYPE_SINGLEPLAYER, false, 10.0f, 5}};
    for (const auto& rxCase : axCases)
    {
        // The explosions are read back from the recorded messages, so the previous case's must go
        // for the list below to hold exactly one.
        s_xSent.clear();
        GLYNT_Core::SetGameTypeID(rxCase.iGameType);
        auto* pxGrenade = Find<GLYNT_ServerEntity_M203Grenade>(Throw(GLYNTEntityClass_M203Grenade, FAR_AWAY, 30.0f,
                                                                     TEVRA_GUID_UNREGISTERED, 2));
        ASSERT_NE(pxGrenade, nullptr);
        if (rxCase.bTouch)
            pxGrenade->OnContact();
        f32 fTime = 0.0f;
        // 1100 steps of 10 ms are 11 s, one second beyond the longest expected life, so a grenade
        // that never explodes fails the time check.
        for (u32 u = 0; u < 1100 && !pxGrenade->IsDestroyPending(); ++u)
        {
            Tick(10);
            pxGrenade->Update();
            fTime += 0.01f;
        }
        EXPECT_NEAR(fTime, rxCase.fExpected, 0.015f);
        EXPECT_EQ(Explosions(), (std::vector<s32>{rxCase.iExplosion}));
    }
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
}

TEST_F(ProjectileTest, AShellsSpeedRampsToItsWeaponsMaximumInTwoSeconds)
{
    const struct
    {
        s32 iWeapon;
        f32 fStart, fEnd;
    } axCases[] = {{22, 40.0f, 80.0f}, {31, 20.0f, 50.0f}, {34, 20.0f, 50.0f}};
    for (const auto& rxCase : axCases)
    {
        auto* pxShell = Find<GLYNT_ServerEntity_BazookaShell>(Throw(GLYNTEntityClass_BazookaShell, FAR_AWAY, 30.0f,
                                                                    TEVRA_GUID_UNREGISTERED, rxCase.iWeapon));
        ASSERT_NE(pxShell, nullptr);
        EXPECT_EQ(pxShell->GetHomingBehaviour(), GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE);
        EXPECT_FALSE(pxShell->GetDynamicsBlock()->HasFlag(Tevra_Dynamic_Object::FLAG_GRAVITY));
        // The start is compared loosely because the speed is already climbing, while the end is
        // held to 0.001 because at 2.5 s the ramp has been over for half a second.
        EXPECT_NEAR(pxShell->GetDynamicsBlock()->GetDriveVelocity().Magnitude(), rxCase.fStart, 1.0f);
        Run(*pxShell, 2.5f);
        EXPECT_NEAR(pxShell->GetDynamicsBlock()->GetDriveVelocity().Magnitude(), rxCase.fEnd, 1e-3f);
        pxShell->DestroyAndNotifyClients();
    }
    // A shell homing for a hit is faster: 112 is 1.4 times the 80 that the same weapon reaches
    // without homing.
    EXPECT_FLOAT_EQ(GLYNT_ServerEntity_BazookaShell::GetSpeed(22, 2.0f, GLYNT_PROJECTILE_HOMING_BEHAVIOUR_HIT), 112.0f);
}

// Turns the shell through ten short and ten long frames to show that the drift is applied once per
// update, then reports a contact and expects one explosion.
TEST_F(ProjectileTest, APlayersShellDriftsTheSameInEveryUpdateAndExplodesOnContact)
{
    auto* pxShell = Find<GLYNT_ServerEntity_BazookaShell>(Throw(GLYNTEntityClass_BazookaShell, FAR_AWAY, 30.0f));
    ASSERT_NE(pxShell, nullptr);
    // Twice the updates turn it twice as far, whatever the frame time.
    const auto Yaw = [&]() {
        const Tevra_Vector_3 xForward = pxShell->GetDynamicsBlock()->GetOrientation().Transform(Tevra_Vector_3(0, 0, 1));
        return std::atan2(xForward.x, xForward.z);
    };
    const f32 fStart = Yaw();
    for (u32 u = 0; u < 10; ++u)
    {
        Tick(10);
        pxShell->Update();
    }
    const f32 fTen = Yaw() - fStart;
    for (u32 u = 0; u < 10; ++u)
    {
        // These frames are ten times as long as the first ten. A drift scaled by frame time would
        // bring the total to eleven times the first turn instead of twice.
        Tick(100);
        pxShell->Update();
    }
    EXPECT_NEAR(Yaw() - fStart, 2.0f * fTen, 1e-4f);
    EXPECT_NEAR(fTen, 10.0f * pxShell->GetDrift().y, 1e-4f);

    pxShell->OnContact();
    Tick(10);
    pxShell->Update();
    Tick(10);
    pxShell->Update();
    EXPECT_TRUE(pxShell->IsDestroyPending());
    EXPECT_EQ(Explosions(), (std::vector<s32>{2}));
}

// Checks the shape of the trigger zone on its own first, then the arming delay with two actors
// already standing inside the zone.
TEST_F(ProjectileTest, AClaymoreArmsAfterFiveSecondsAndWatchesInFront)
{
    auto* pxClaymore = Find<GLYNT_ServerEntity_Claymore>(Throw(GLYNTEntityClass_Claymore, Tevra_Vector_3(), 0.0f));
    ASSERT_NE(pxClaymore, nullptr);
    // Facing +z.
    const struct
    {
        Tevra_Vector_3 xOffset;
        bool bTriggers;
    } axCases[] = {{{0.0f, 0.0f, 3.0f}, true},  {{0.0f, 0.0f, 3.9f}, true},  {{0.0f, 0.0f, -3.0f}, false},
                   {{0.0f, 2.5f, 3.0f}, false}, {{0.0f, -2.0f, 3.0f}, true}, {{0.0f, 0.0f, 4.1f}, false},
                   {{3.0f, 0.0f, 0.0f}, false}};
    for (const auto& rxCase : axCases)
        EXPECT_EQ(pxClaymore->IsInTriggerZone(rxCase.xOffset), rxCase.bTriggers)
            << rxCase.xOffset.x << " " << rxCase.xOffset.y << " " << rxCase.xOffset.z;

    TEVRA_NEW FakeServerActor(PLAYER_A, 1, GLYNTEntityClass_Player, Tevra_Vector_3(0.0f, 0.0f, 3.0f));
    TEVRA_NEW FakeServerActor(NPC, 2, GLYNTEntityClass_NPC, Tevra_Vector_3(0.5f, 0.0f, 3.0f));
    // Both actors are in the zone from the start, so only the delay holds the claymore back. The
    // two runs stop at 4.9 s and 5.1 s, one on each side of the five seconds.
    Run(*pxClaymore, 4.9f);
    EXPECT_FALSE(pxClaymore->IsDestroyPending());
    Run(*pxClaymore, 0.2f);
    EXPECT_TRUE(pxClaymore->IsDestroyPending());
    // Two intruders, one explosion.
    EXPECT_EQ(Explosions(), (std::vector<s32>{9}));
}

// Runs the same three objects under both rules. Without the hook nothing can be shot off and
// nothing expires; with it the claymore explodes when damaged, and the charge and the medipack get
// an expiry time.
TEST_F(ProjectileTest, ClaymoresAndChargesAreShotOffAndExpireOnlyWhereTheRulesSaySo)
{
    for (const bool bDestructible : {false, true})
    {
        GLYNT_ServerEntity_Projectile::Hooks xHooks;
        if (bDestructible)
            xHooks.pfnAreExplosivesDestructible = []() { return true; };
        GLYNT_ServerEntity_Projectile::SetHooks(xHooks);
        s_xSent.clear();
        // Far enough apart that one's explosion does not reach the others.
        auto* pxClaymore = Find<GLYNT_ServerEntity_Claymore>(Throw(GLYNTEntityClass_Claymore, FAR_AWAY, 0.0f));
        auto* pxCharge = Find<GLYNT_ServerEntity_SatchelCharge>(
            Throw(GLYNTEntityClass_SatchelCharge, Tevra_Vector_3(100.0f, 0.0f, 0.0f), 0.0f));
        auto* pxKit = Find<GLYNT_ServerEntity_Medipack>(Throw(GLYNTEntityClass_Medipack, Tevra_Vector_3(-100, 0, 0), 0.0f));
        ASSERT_TRUE(pxClaymore && pxCharge && pxKit);
        // Naming the class calls its own version of the function directly, without going through
        // an override.
        pxClaymore->GLYNT_ServerEntity_PhysicalObject::ApplyDamage(200.0f);
        EXPECT_EQ(pxClaymore->IsDestroyPending(), bDestructible);
        EXPECT_EQ(Explosions(), bDestructible ? std::vector<s32>{9} : std::vector<s32>{});
        // A timer of zero means no expiry. Where the rule is on, a charge gets 1200 s and a
        // medipack 120 s.
        EXPECT_NEAR(pxCharge->GetTimer(), bDestructible ? 1200.0f : 0.0f, 0.2f);
        EXPECT_NEAR(pxKit->GetTimer(), bDestructible ? 120.0f : 0.0f, 0.2f);
        EXPECT_EQ(pxCharge->IsDamageable(), bDestructible);
        EXPECT_FALSE(pxKit->IsDamageable()) << "a medipack is never shot off";
        if (bDestructible)
        {
            // Brings the expiry close instead of running for twenty minutes; the 0.1 s runs below
            // then pass it.
            pxCharge->SetTimer(0.05f);
            pxKit->SetTimer(0.05f);
        }
        Run(*pxCharge, 0.1f);
        Run(*pxKit, 0.1f);
        EXPECT_EQ(pxCharge->IsDestroyPending(), bDestructible);
        EXPECT_EQ(pxKit->IsDestroyPending(), bDestructible);
        // Expiry is silent.
        EXPECT_EQ(Explosions().size(), bDestructible ? 1u : 0u);
        // In the first pass all three survive, and they have to go before the second pass throws
        // its own. The casts give the list a single element type.
        for (GLYNT_ServerEntity_Projectile* pxLeft : {static_cast<GLYNT_ServerEntity_Projectile*>(pxClaymore),
                                                      static_cast<GLYNT_ServerEntity_Projectile*>(pxCharge),
                                                      static_cast<GLYNT_ServerEntity_Projectile*>(pxKit)})
            if (!pxLeft->IsDestroyPending())
                pxLeft->DestroyAndNotifyClients();
    }
}

// Detonating starts a countdown of at least 0.6 s and less than 1.6 s. Each charge is run for up
// to 2 s, which covers the longest one, and must last about as long as its countdown said.
TEST_F(ProjectileTest, ADetonatedChargeGoesBetweenPointSixAndOnePointSixSeconds)
{
    std::vector<f32> xTimes;
    for (u32 u = 0; u < 6; ++u)
    {
        auto* pxCharge = Find<GLYNT_ServerEntity_SatchelCharge>(Throw(GLYNTEntityClass_SatchelCharge, FAR_AWAY, 0.0f));
        ASSERT_NE(pxCharge, nullptr);
        pxCharge->Detonate();
        const f32 fCountdown = pxCharge->GetCountdown();
        EXPECT_GE(fCountdown, 0.6f);
        EXPECT_LT(fCountdown, 1.6f);
        xTimes.push_back(fCountdown);
        const f32 fLasted = Run(*pxCharge, 2.0f);
        EXPECT_NEAR(fLasted, fCountdown, 0.1f);
        EXPECT_TRUE(pxCharge->IsDestroyPending());
    }
    // The delay is drawn anew for each charge, so charges set off together do not all go at the
    // same instant.
    EXPECT_NE(xTimes[0], xTimes[1]);
    EXPECT_EQ(Explosions(), std::vector<s32>(6, 8));
}

TEST_F(ProjectileTest, AnAmmoPackIsDeliveredByTheDistanceRule)
{
    // A y offset of 1.5 is ignored, leaving 0.09 + 0.09 = 0.18. At -1.5 it counts in full, 0.18 +
    // 2.25 = 2.43, and so does a y of 2.0, giving 4.0.
    const struct
    {
        Tevra_Vector_3 xOffset;
        f32 fExpected;
    } axCases[] = {{{0.3f, 1.5f, 0.3f}, 0.18f}, {{0.3f, -1.5f, 0.3f}, 2.43f}, {{0.0f, 2.0f, 0.0f}, 4.0f}};
    for (const auto& rxCase : axCases)
        EXPECT_NEAR(GLYNT_ServerEntity_AmmoPack::DeliveryDistanceSquared(rxCase.xOffset), rxCase.fExpected, 1e-5f);

    s_xCollected.clear();
    GLYNT_ServerEntity_Projectile::Hooks xHooks;
    xHooks.pfnCollectAmmoPack = &RecordAmmo;
    GLYNT_ServerEntity_Projectile::SetHooks(xHooks);
    FakeServerActor* pxPlayer = TEVRA_NEW FakeServerActor(PLAYER_A, 1, GLYNTEntityClass_Player, Tevra_Vector_3(0, 0, 10));
    FakeServerActor* pxSupplier = TEVRA_NEW FakeServerActor(NPC, 1, GLYNTEntityClass_NPC, Tevra_Vector_3());
    pxSupplier->SetAI(new SupplierAI());

    // Thrown to the player and flying past him: delivered in the first update that it moves away.
    auto* pxPack = Find<GLYNT_ServerEntity_AmmoPack>(Throw(GLYNTEntityClass_AmmoPack, Tevra_Vector_3(), 0.0f, NPC));
    ASSERT_NE(pxPack, nullptr);
    // The player stands at z = 10, so the distances are 8, 5, 1 and then 1.5. The last is the
    // first to grow, and that triggers the delivery. The check at the top of each pass shows that
    // the positions before it delivered nothing.
    for (f32 fZ : {2.0f, 5.0f, 9.0f, 11.5f})
    {
        EXPECT_TRUE(s_xCollected.empty()) << fZ;
        pxPack->SetPosition(Tevra_Vector_3(0.0f, 0.0f, fZ));
        Tick(10);
        pxPack->Update();
    }
    EXPECT_EQ(s_xCollected, (std::vector<Tevra_Guid>{PLAYER_A}));
    EXPECT_TRUE(pxPack->IsDestroyPending());

    // A level restart before delivery still gives the ammunition.
    auto* pxRestarted = Find<GLYNT_ServerEntity_AmmoPack>(Throw(GLYNTEntityClass_AmmoPack, Tevra_Vector_3(), 0.0f, NPC));
    ASSERT_NE(pxRestarted, nullptr);
    // The restart alone is not the whole story: the entity system's next update has to run before
    // the ammunition is checked, and it raises the assert captured here.
    pxRestarted->OnLevelRestart();
    {
        AssertCapture xAsserts;
        Tevra_Entity_System::Update();
        EXPECT_TRUE(xAsserts.HasMessage("failed to pick up"));
    }
    EXPECT_EQ(s_xCollected, (std::vector<Tevra_Guid>{PLAYER_A, PLAYER_A}));

    // Without a served player, a pack that lands goes to the first living player wherever he is.
    pxPlayer->SetHealth(0.0f);
    TEVRA_NEW FakeServerActor(PLAYER_B, 1, GLYNTEntityClass_Player, Tevra_Vector_3(0, 0, 50));
    auto* pxLanded = Find<GLYNT_ServerEntity_AmmoPack>(Throw(GLYNTEntityClass_AmmoPack, Tevra_Vector_3(), 0.0f));
    ASSERT_NE(pxLanded, nullptr);
    Tick(10);
    pxLanded->Update();
    EXPECT_EQ(s_xCollected.size(), 2u);
    // The update in the air gave nothing. The ground flag is set by hand, as no floor exists here,
    // and the next update delivers.
    pxLanded->GetDynamicsBlock()->SetOnGround(true);
    pxLanded->Update();
    EXPECT_EQ(s_xCollected, (std::vector<Tevra_Guid>{PLAYER_A, PLAYER_A, PLAYER_B}));
}

TEST_F(ProjectileTest, AMedipackWaitsForItsThrowerAndPassesARefusalOn)
{
    // The reach narrows with height: at a y offset of 1.6 the sideways limit lies between 0.2 and
    // 0.25, while on the level it lies between 0.8 and 0.85.
    const struct
    {
        Tevra_Vector_3 xOffset;
        bool bReach;
    } axCases[] = {{{0.2f, 1.6f, 0.0f}, true}, {{0.25f, 1.6f, 0.0f}, false}, {{0.8f, 0.0f, 0.0f}, true},
                   {{0.85f, 0.0f, 0.0f}, false}};
    for (const auto& rxCase : axCases)
        EXPECT_EQ(GLYNT_ServerEntity_Medipack::IsWithinReach(rxCase.xOffset), rxCase.bReach) << rxCase.xOffset.x;

    FakeServerActor* pxThrower = TEVRA_NEW FakeServerActor(PLAYER_A, 1, GLYNTEntityClass_Player, Tevra_Vector_3());
    pxThrower->SetHealth(50.0f);
    auto* pxKit = Find<GLYNT_ServerEntity_Medipack>(Throw(GLYNTEntityClass_Medipack, Tevra_Vector_3(), 0.0f, PLAYER_A));
    ASSERT_NE(pxKit, nullptr);
    // The thrower stands on his own medipack throughout, so distance cannot explain the wait: he
    // does not have it after 1.3 s but does by 1.7 s.
    Run(*pxKit, 1.3f);
    EXPECT_FALSE(pxKit->IsDestroyPending());
    Run(*pxKit, 0.4f);
    EXPECT_TRUE(pxKit->IsDestroyPending());
    EXPECT_FLOAT_EQ(pxThrower->GetHealth(), 100.0f);

    // Another player takes it at once; one who refuses leaves it for the next.
    static Tevra_Guid s_uRefuser = PLAYER_B;
    GLYNT_ServerEntity_Projectile::Hooks xHooks;
    xHooks.pfnCanCollectMedipack = [](Tevra_Guid) { return true; };
    xHooks.pfnUseMedipack = [](Tevra_Guid uPlayer, Tevra_Guid) { return uPlayer != s_uRefuser; };
    GLYNT_ServerEntity_Projectile::SetHooks(xHooks);
    TEVRA_NEW FakeServerActor(PLAYER_B, 1, GLYNTEntityClass_Player, Tevra_Vector_3(0.0f, 0.0f, 5.0f));
    // Lands where player B stands, 5 away from its thrower. The runs of 0.1 s are far shorter than
    // the thrower's wait, so anything that happens to this kit is B's doing.
    auto* pxSecond = Find<GLYNT_ServerEntity_Medipack>(Throw(GLYNTEntityClass_Medipack, Tevra_Vector_3(0, 0, 5), 0.0f, PLAYER_A));
    ASSERT_NE(pxSecond, nullptr);
    Run(*pxSecond, 0.1f);
    EXPECT_FALSE(pxSecond->IsDestroyPending());
    // No player has this id, so B now accepts. That the kit is taken shows that his refusal
    // neither used it up nor shut him out.
    s_uRefuser = TEVRA_GUID_UNREGISTERED;
    Run(*pxSecond, 0.1f);
    EXPECT_TRUE(pxSecond->IsDestroyPending());
}

TEST(ProjectileClientTest, ImpactSoundsAndTheDistanceScale)
{
    // An impact needs enough speed and a change of direction. The first row is too slow, and the
    // last only loses 0.1 without turning. A right-angled turn may reach a volume of 0.75, a full
    // stop or reversal 1.0.
    const struct
    {
        Tevra_Vector_3 xNow, xBefore;
        bool bImpact;
        f32 fMinVolume, fMaxVolume;
    } axCases[] = {
        {{0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.9f}, false, 0, 0},  // tumbling slowly: never
        {{0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, true, 0.5f, 1.0f}, // hit the floor at 5
        {{0.0f, -3.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, true, 0.5f, 1.0f}, // bounced up off it
        {{3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, true, 0.5f, 0.75f}, // turned by a wall
        {{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 3.1f}, false, 0, 0},
    };
    for (const auto& rxCase : axCases)
    {
        f32 fCosine = 0.0f;
        EXPECT_EQ(GLYNT_ClientEntity_Projectile::IsImpact(rxCase.xNow, rxCase.xBefore, fCosine), rxCase.bImpact);
        if (!rxCase.bImpact)
            continue;
        const f32 fVolume = GLYNT_ClientEntity_Projectile::GetImpactVolume(fCosine, rxCase.xBefore);
        EXPECT_GE(fVolume, rxCase.fMinVolume);
        EXPECT_LE(fVolume, rxCase.fMaxVolume);
    }
    // With one camera the scale grows with distance, from 1.0 at 3 to 2.5 at 40. With two it is
    // 1.5 both near and far.
    const struct
    {
        u32 uCameras;
        f32 fDistance, fScale;
    } axScales[] = {{1, 3.0f, 1.0f}, {1, 12.0f, 1.5f}, {1, 40.0f, 2.5f}, {2, 40.0f, 1.5f}, {2, 1.0f, 1.5f}};
    for (const auto& rxScale : axScales)
        EXPECT_FLOAT_EQ(GLYNT_ClientEntity_Projectile::GetDistanceScale(rxScale.uCameras, rxScale.fDistance),
                        rxScale.fScale);
}

TEST_F(ProjectileTest, AClientRefusesACreateOrUpdateOfTheWrongSize)
{
    const Tevra_Guid uGuid = Throw(GLYNTEntityClass_AmmoPack, FAR_AWAY, 0.0f);
    GLYNT_ClientEntity_Projectile* pxClient = GLYNT_ClientEntity_Projectile::FindProjectile(uGuid);
    ASSERT_NE(pxClient, nullptr);
    const Tevra_Vector_3 xBefore = pxClient->GetLastReportedPosition();
    AssertCapture xAsserts;
    // The body is all zeros and the pack was thrown from z = 500, so if the update were applied
    // the reported z would drop and the comparison below would show it.
    Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, std::vector<u8>(68, 0), 1.0f, GLYNTEntityClass_AmmoPack);
    EXPECT_EQ(pxClient->GetLastReportedPosition().z, xBefore.z);

    // One byte short of the 84 that a grenade's create data takes.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, 83, GLYNTEntityClass_Grenade);
    ASSERT_NE(pxMessage, nullptr);
    // An id other than the ammo pack's, so that the refusal is not down to a client half that
    // already exists.
    pxMessage->SetFrom(uGuid + 1);
    EXPECT_EQ(GLYNT_ClientEntity_Projectile::CreateFromMessage(pxMessage), nullptr);
    Tevra_Network::FreeMessage(pxMessage);
}
