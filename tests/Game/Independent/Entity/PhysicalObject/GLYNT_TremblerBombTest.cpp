// Trembler bombs: who sets one off (speed, distance, sight), how it settles and freezes, a shot's delayed
// explosion, that a bomb at 0 health goes off exactly once, its records, its client half and the host's check of
// what other machines send it. The blasts are caught at the hooks the game's start-up fills.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ClientEntity_TremblerBomb.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ServerEntity_TremblerBomb.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_TremblerBombRecords.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "Support/AssertCapture.h"
#include "Support/FakeServerPlayer.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bomb = GLYNT_ServerEntity_TremblerBomb;
using ClientBomb = GLYNT_ClientEntity_TremblerBomb;
// Level bombs take this guid unless a test passes another. A second one alive beside it must use a
// different guid, such as BOMB + 1.
constexpr Tevra_Guid BOMB = 100900;
// The stander in the sight test takes RUNNER + 1, so a blast owned by RUNNER can be told from one
// credited to the body in between.
constexpr Tevra_Guid RUNNER = 20;
// The bomb lies 0.2 m up (on a step, say), so the line to a runner's feet comes down into his body.
const Tevra_Vector_3 BOMB_AT(0.0f, -0.2f, 0.0f);

// The arguments of one call to the explode hook, kept in the hook's own order because the lambda
// in SetUp fills it by position.
struct TremblerBlast
{
    Tevra_Vector_3 xPosition;
    Tevra_Guid uOwner;
    u32 uType;
    u32 uWeapon;
};
// The arguments of one call to the explosion message hook: what the clients would be told to show,
// kept apart from the blast that does the damage.
struct TremblerEffect
{
    Tevra_Vector_3 xPosition;
    Tevra_Vector_3 xDirection;
    u32 uType;
};
// These live at file scope because the hooks are lambdas without captures and can't reach the
// fixture. SetUp clears them, and a test that loops over cases must clear them again before it
// counts.
std::vector<TremblerBlast> s_xTremblerBlasts;
std::vector<TremblerEffect> s_xTremblerEffects;
// When set, each blast also reaches this bomb, as the explosion system's blast would reach it.
Bomb* s_pxBlastReaches = nullptr;
// A wall across the yard at this x blocks every line that crosses it (none when not finite).
f32 s_fWallAt = std::numeric_limits<f32>::infinity();

// Stands in for the level's geometry with a plane at x = s_fWallAt. With the wall at 3, a line
// from x = 0 along +x meets it at (3 - 0) / 1 = 3, and one from x = 4 along -x at (3 - 4) / -1 =
// 1, so it blocks from either end.
bool TremblerWallTest(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    // A line with no x component runs parallel to the wall and would divide by zero below.
    if (!std::isfinite(s_fWallAt) || pxQuery->m_xDirection.x == 0.0f)
        return false;
    const f32 fDistance = (s_fWallAt - pxQuery->m_xStart.x) / pxQuery->m_xDirection.x;
    // A negative distance lies behind the start. The result must come in holding the nearest hit
    // so far (or the full reach), since a wall at or past that distance leaves it unchanged.
    if (fDistance < 0.0f || fDistance >= pxResult->m_fDistance || fDistance > pxQuery->m_fMaxDistance)
        return false;
    pxResult->m_fDistance = fDistance;
    pxResult->m_bLevelHit = true;
    return true;
}

// A human the bomb may see: a player (or NPC) standing at the point, moving at the speed along z.
class Runner : public FakeServerActor
{
public:
    // Tevra_Entity_Server is a virtual base, so this most derived class has to construct it
    // itself; the guid and classification given there must match those handed to FakeServerActor.
    Runner(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, f32 fSpeed, u16 uClassification = GLYNTEntityClass_Player)
        : Tevra_Entity_Server(uGuid, uClassification), FakeServerActor(uGuid, 1, uClassification, xPosition)
    {
        StopClientUpdates();
        // A body of its own, as every human on the host has: it gives the movement and meets the lines.
        if (AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC))
        {
            // The shape goes in first, because the world box is worked out from it.
            GetDynamicsBlock()->SetCollisionObject(GLYNT_BoundingBox_System::GetBoundingBox(0));
            GetDynamicsBlock()->RecomputeWorldBox();
        }
        // Along z, while the tests place the runner along x from the bomb. He moves across the
        // bomb's view rather than towards it, so it is his speed that counts and not how fast he
        // closes in.
        SetMoveVector(Tevra_Vector_3(0.0f, 0.0f, fSpeed));
    }
};

// Puts recorders in the explosion hooks and the adjustable wall in the line tests, then makes
// bombs from level records as a level load would. A test drives time itself through Frames; a bomb
// does nothing between those calls unless it is hit or sent a message.
class TremblerBombTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        // File-scope state outlives a fixture object, so what an earlier test left behind is wiped
        // before the hooks go in.
        s_xTremblerBlasts.clear();
        s_xTremblerEffects.clear();
        s_pxBlastReaches = nullptr;
        s_fWallAt = std::numeric_limits<f32>::infinity();
        // TremblersFired reads this running tally, and the first test expects an exact count from
        // it.
        GLYNT_Hazard::ClearFired();
        GLYNT_Hazard::Hooks xHooks;
        xHooks.pfnExplode = [](const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uType, u32 uWeapon) {
            // Recorded before the blast is passed on. The bomb is then hit from inside its own
            // explosion, and if that set it off again a second entry would appear and fail the
            // count of one.
            s_xTremblerBlasts.push_back({xPosition, uOwner, uType, uWeapon});
            if (s_pxBlastReaches)
                s_pxBlastReaches->ApplyDamage(Shot(500.0f, uOwner));
        };
        xHooks.pfnSendExplosionMessage = [](const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                            u32 uType) { s_xTremblerEffects.push_back({xPosition, xDirection, uType}); };
        GLYNT_Hazard::SetHooks(xHooks);
        Tevra_LOS::SetLevelTest(TremblerWallTest);
    }
    void TearDown() override
    {
        // The hooks and the level test point at functions and lists of these tests, so they are
        // taken out before the base fixture winds down and can't be called by a later test.
        Tevra_LOS::SetLevelTest(nullptr);
        GLYNT_Hazard::SetHooks({});
        GLYNT_Hazard::ClearFired();
        LevelObjectTest::TearDown();
    }

    // A damageable static object as the level file stores it. It names a crate as its shape, while
    // the record test expects the hash of Bomb::MODEL, whatever the record says.
    static GLYNT_LevelObjectRecords::StaticObject Record(const Tevra_Vector_3& xAt, f32 fHealth = 10.0f)
    {
        GLYNT_LevelObjectRecords::StaticObject xRecord;
        xRecord.xPhysical.xEngine.m_xPosition = xAt;
        xRecord.xPhysical.xEngine.m_fHealth = fHealth;
        xRecord.xPhysical.xEngine.m_bDamageable = true;
        xRecord.xPhysical.xEngine.m_uShapeID = Tevra_HashName("depot_crate");
        return xRecord;
    }
    // Goes through the written bytes and CreateFromChunk, so loading is exercised too. Gives
    // nullptr when the record is refused or makes another class, which is why callers assert on it
    // first.
    Bomb* LevelBomb(const Tevra_Vector_3& xAt = BOMB_AT, f32 fHealth = 10.0f, Tevra_Guid uGuid = BOMB)
    {
        return dynamic_cast<Bomb*>(Make(Bomb::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(Record(xAt, fHealth))));
    }
    // Static, so that the captureless explode hook can call it as well as the tests.
    static GLYNT_DamageRecord Shot(f32 fAmount, Tevra_Guid uShooter)
    {
        GLYNT_DamageRecord xRecord;
        xRecord.m_fAmount = fAmount;
        xRecord.m_uAttacker = uShooter;
        xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
        xRecord.m_iHitLocation = GLYNT_HIT_LOCATION_NONE;
        return xRecord;
    }
    // Frames of the given length; the bomb updates once in each while it is there.
    void Frames(Bomb& rxBomb, u32 uFrames, u32 uMilliseconds = 50)
    {
        // Stops as soon as the bomb is waiting to be destroyed, so a test may ask for more frames
        // than the bomb lasts without updating it after its end.
        for (u32 u = 0; u < uFrames && !rxBomb.IsDestroyPending(); ++u)
        {
            // The clock moves before the bomb looks at it: its first update already sees 50 ms
            // gone, and 20 default frames make exactly one second.
            Tick(uMilliseconds);
            rxBomb.Update();
        }
    }
    // A host with no player of its own, whose line tests meet the bodies of the host's objects (a machine with a
    // player tests the client halves it shows).
    void HostWithoutLocalPlayer()
    {
        // The base fixture's session has to end before one with other settings can start. Tests
        // call this before they make their bombs.
        Tevra_Network::Stop();
        // A failed ASSERT here leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(Tevra_Network::Start(false, true, AcceptAll, AcceptAll, 0, 8, 1, nullptr));
        // Set after Start, so that messages sent in the new session still reach RecordMessage.
        Tevra_Network_ProjectHooks xNetworkHooks;
        xNetworkHooks.pfnAcceptMessage = RecordMessage;
        Tevra_Network::SetProjectHooks(xNetworkHooks);
    }
    // Sets the ground contact by hand, where the physics would report it. This lets a test decide
    // on which frame the bomb comes to rest.
    static void SetSupported(Bomb& rxBomb, bool bSupported)
    {
        rxBomb.GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND, bSupported);
    }
    // Looks the kind up by its text in the hazard tally; a kind that has no entry counts as 0
    // instead of failing.
    static u32 TremblersFired()
    {
        u32 uCount = 0;
        const GLYNT_Hazard::Fired* pxFired = GLYNT_Hazard::GetFired(uCount);
        for (u32 u = 0; u < uCount; ++u)
            if (std::string(pxFired[u].pcKind) == "trembler")
                return pxFired[u].uCount;
        return 0;
    }
};
} // namespace

// ---- Setting off ----------------------------------------------------------------------------------------------

TEST_F(TremblerBombTest, AQuickHumanStrictlyWithin5MetresInItsSightSetsItOffFallingOrFrozen)
{
    // The limits are tried from both sides: 3.0 m/s counts and 2.9 does not, 4.9 m counts and 5.0
    // does not. The bomb's 0.2 m of height adds little: 4.9 along x gives 24.01 + 0.04 = 24.05
    // squared, still under 25. The three cases that go off also make up the tally checked at the
    // end, so adding such a case means raising that number.
    const struct
    {
        const char* pcCase;
        f32 fDistance;       // along x from the bomb
        f32 fSpeed;          // his own movement
        u16 uClassification; // player or NPC
        bool bWall;          // a wall 1 m short of him
        bool bBody;          // someone standing still 1 m short of him
        bool bFrozen;        // the bomb frozen first
        bool bGoesOff;
    } axCases[] = {
        {"at 3 m/s within 5 m", 4.9f, 3.0f, GLYNTEntityClass_Player, false, false, false, true},
        {"an NPC running", 2.0f, 6.0f, GLYNTEntityClass_NPC, false, false, false, true},
        {"after it is frozen", 4.0f, 4.5f, GLYNTEntityClass_Player, false, false, true, true},
        {"exactly 5 m away", 5.0f, 6.0f, GLYNTEntityClass_Player, false, false, false, false},
        {"under 3 m/s", 2.0f, 2.9f, GLYNTEntityClass_Player, false, false, false, false},
        {"standing still beside it", 1.0f, 0.0f, GLYNTEntityClass_Player, false, false, false, false},
        {"behind a wall", 4.0f, 6.0f, GLYNTEntityClass_Player, true, false, false, false},
        {"behind another body", 4.0f, 6.0f, GLYNTEntityClass_Player, false, true, false, false},
    };
    HostWithoutLocalPlayer();
    for (const auto& rxCase : axCases)
    {
        s_xTremblerBlasts.clear();
        s_xTremblerEffects.clear();
        Bomb* pxBomb = LevelBomb();
        ASSERT_NE(pxBomb, nullptr) << rxCase.pcCase;
        if (rxCase.bFrozen)
        {
            // 25 frames are 1.25 s, past the second the bomb waits before it freezes. The runner
            // is made afterwards, or he would set it off while it settles.
            SetSupported(*pxBomb, true);
            Frames(*pxBomb, 25);
            ASSERT_TRUE(pxBomb->IsFrozen()) << rxCase.pcCase;
        }
        const Tevra_Vector_3 xAt(rxCase.fDistance, 0.0f, 0.0f);
        // For a runner at 4 m the wall stands at 3 m. The other cases put it back to infinity, or
        // the last wall would block them too.
        s_fWallAt = rxCase.bWall ? rxCase.fDistance - 1.0f : std::numeric_limits<f32>::infinity();
        auto* pxRunner = TEVRA_NEW Runner(RUNNER, xAt, rxCase.fSpeed, rxCase.uClassification);
        // He stands still on purpose: at 3 m and moving he would set the bomb off himself. With
        // speed 0 the one thing he can do is block the line to the runner behind him.
        Runner* pxStander =
            rxCase.bBody ? TEVRA_NEW Runner(RUNNER + 1, Tevra_Vector_3(rxCase.fDistance - 1.0f, 0.0f, 0.0f), 0.0f)
                         : nullptr;
        // A single frame is enough, since the bomb looks for humans in its update and goes off at
        // once, without the delay a shot has.
        Frames(*pxBomb, 1);
        EXPECT_EQ(pxBomb->HasExploded(), rxCase.bGoesOff) << rxCase.pcCase;
        EXPECT_EQ(pxBomb->IsDestroyPending(), rxCase.bGoesOff) << rxCase.pcCase;
        if (rxCase.bGoesOff)
        {
            ASSERT_EQ(s_xTremblerBlasts.size(), 1u) << rxCase.pcCase;
            // The blast belongs to whoever set it off, so any harm it does is credited to the
            // runner.
            EXPECT_EQ(s_xTremblerBlasts[0].uOwner, RUNNER) << rxCase.pcCase;
            EXPECT_EQ(s_xTremblerBlasts[0].uType, Bomb::EXPLOSION_TYPE) << rxCase.pcCase;
            EXPECT_EQ(s_xTremblerBlasts[0].uWeapon, Bomb::WEAPON_TYPE) << rxCase.pcCase;
            EXPECT_FLOAT_EQ(s_xTremblerBlasts[0].xPosition.y, BOMB_AT.y) << rxCase.pcCase;
            ASSERT_EQ(s_xTremblerEffects.size(), 1u) << rxCase.pcCase;
            // The y axis points down, as the bomb's -0.2 for 0.2 m up shows, so -1 sends the
            // effect upwards.
            EXPECT_FLOAT_EQ(s_xTremblerEffects[0].xDirection.y, -1.0f) << rxCase.pcCase;
            EXPECT_EQ(s_xTremblerEffects[0].uType, Bomb::EXPLOSION_TYPE) << rxCase.pcCase;
        }
        else
        {
            EXPECT_TRUE(s_xTremblerBlasts.empty()) << rxCase.pcCase;
        }
        TEVRA_DELETE(pxStander);
        TEVRA_DELETE(pxRunner);
        TEVRA_DELETE(pxBomb);
        // Lets the entity system finish the removals before the next case makes BOMB and RUNNER
        // again under the same guids.
        Tevra_Entity_System::Update();
    }
    // The run reports hear of each that went off.
    EXPECT_EQ(TremblersFired(), 3u);
}

TEST_F(TremblerBombTest, ItFreezesOnTheFirstSupportedFrameOnceItsSecondIsUpAndTellsTheClientsWhere)
{
    // Resting from the start: it waits out its second.
    Bomb* pxResting = LevelBomb();
    ASSERT_NE(pxResting, nullptr);
    SetSupported(*pxResting, true);
    // 19 frames of 50 ms are 0.95 s, one frame short of the second.
    Frames(*pxResting, 19);
    EXPECT_FALSE(pxResting->IsFrozen());
    // Until it freezes the bomb passes through other dynamic objects. Comparing with the whole
    // mask means every bit of the flag has to be set.
    EXPECT_EQ(pxResting->GetDynamicsBlock()->GetFlags() & Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC,
              Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC);
    // Emptied just before the twentieth frame, so that what is counted below was sent by the
    // freeze itself.
    s_xSent.clear();
    Frames(*pxResting, 1);
    EXPECT_TRUE(pxResting->IsFrozen());
    // One guaranteed position, at once.
    u32 uGuaranteed = 0;
    for (const SentMessage& rxSent : s_xSent)
    {
        // Ordinary unguaranteed updates may be sent too and are passed over; what counts is the
        // one that can't get lost, as a frozen bomb's place must reach the clients.
        if (rxSent.uId != TEVRA_MSG_CLIENTUPDATE || rxSent.uFrom != BOMB || !rxSent.bGuaranteed)
            continue;
        ++uGuaranteed;
        GLYNT_TremblerBomb_UpdateData xData;
        Tevra_RecordReader xReader(rxSent.xData.data(), static_cast<u32>(rxSent.xData.size()));
        ASSERT_TRUE(xData.Read(xReader));
        EXPECT_FLOAT_EQ(xData.m_xPosition.y, BOMB_AT.y);
    }
    EXPECT_EQ(uGuaranteed, 1u);

    // Still bouncing after its second: frozen on the first frame it rests, not before.
    Bomb* pxBouncing = LevelBomb(Tevra_Vector_3(30.0f, -2.0f, 0.0f), 10.0f, BOMB + 1);
    ASSERT_NE(pxBouncing, nullptr);
    SetSupported(*pxBouncing, false);
    // 1.5 s have passed, so time alone does not freeze it; it must also be resting on something.
    Frames(*pxBouncing, 30);
    EXPECT_FALSE(pxBouncing->IsFrozen());
    SetSupported(*pxBouncing, true);
    Frames(*pxBouncing, 1);
    EXPECT_TRUE(pxBouncing->IsFrozen());
    TEVRA_DELETE(pxResting);
    TEVRA_DELETE(pxBouncing);
}

// ---- Shots and health -----------------------------------------------------------------------------------------

TEST_F(TremblerBombTest, AHitCountsOnceAndTheFirstKillingShotGoesOff02SecondsLaterForItsShooter)
{
    Bomb* pxBomb = LevelBomb();
    ASSERT_NE(pxBomb, nullptr);
    SetSupported(*pxBomb, true);
    // 10 - 6 leaves 4 health, and a pending time of 0 or less means that no explosion is due.
    pxBomb->ApplyDamage(Shot(6.0f, 30));
    EXPECT_FLOAT_EQ(pxBomb->GetHealth(), 4.0f);
    EXPECT_LE(pxBomb->GetPendingExplosionTime(), 0.0f);

    // The pending time is a moment on the game clock, not a countdown, so the clock is read right
    // before the killing shot.
    const f32 fShotAt = Tevra_Timers::GetGameTime();
    // Takes exactly the 4 that were left: reaching 0 is enough, health need not be exceeded.
    pxBomb->ApplyDamage(Shot(4.0f, 31));
    EXPECT_NEAR(pxBomb->GetPendingExplosionTime(), fShotAt + Bomb::SHOT_DELAY, 1e-5f);
    EXPECT_EQ(pxBomb->GetPendingAttacker(), 31u);
    // Sustained fire from someone else neither holds it back nor takes the credit.
    for (u32 u = 0; u < 3; ++u)
    {
        // These hits land 0.05, 0.10 and 0.15 s after the killing shot. If any of them restarted
        // the delay or replaced the attacker, the checks below would see a later time or shooter
        // 32.
        Frames(*pxBomb, 1);
        pxBomb->ApplyDamage(Shot(50.0f, 32));
    }
    EXPECT_NEAR(pxBomb->GetPendingExplosionTime(), fShotAt + Bomb::SHOT_DELAY, 1e-5f);
    EXPECT_EQ(pxBomb->GetPendingAttacker(), 31u);
    EXPECT_FALSE(pxBomb->HasExploded());
    // The first of these frames falls right at 0.2 s, where float rounding could decide either
    // way; the second is clearly past it.
    Frames(*pxBomb, 2); // 0.25 s after the shot
    ASSERT_TRUE(pxBomb->HasExploded());
    ASSERT_EQ(s_xTremblerBlasts.size(), 1u);
    EXPECT_EQ(s_xTremblerBlasts[0].uOwner, 31u);
    TEVRA_DELETE(pxBomb);
}

TEST_F(TremblerBombTest, ABombAtZeroHealthAlwaysGoesOffOnceAndIsNeverRemovedQuietly)
{
    // Two ways to reach 0 health, plus a blast that hits its own bomb. Damage from the level has
    // no shooter, so the explosion must carry NO_OWNER.
    const struct
    {
        const char* pcCase;
        bool bLevelMessage; // the level's damage message, else a shot
        bool bBlastReachesIt;
        Tevra_Guid uOwner;
    } axCases[] = {
        {"a shot", false, false, 40},
        {"a shot, its own blast reaching it", false, true, 40},
        {"the level's damage message", true, false, GLYNT_Hazard::NO_OWNER},
    };
    for (const auto& rxCase : axCases)
    {
        s_xTremblerBlasts.clear();
        s_xSent.clear();
        Bomb* pxBomb = LevelBomb();
        ASSERT_NE(pxBomb, nullptr) << rxCase.pcCase;
        // Set before the damage, so that it is in place whenever the explosion comes.
        s_pxBlastReaches = rxCase.bBlastReachesIt ? pxBomb : nullptr;
        if (rxCase.bLevelMessage)
        {
            const u32 uAmount = 0x42C80000u; // 100.0f
            std::vector<u8> xAmount(4);
            // The message carries the float's raw four bytes. 100 against 10 health also shows
            // that health stops at 0 instead of going negative.
            std::memcpy(xAmount.data(), &uAmount, 4);
            Deliver(*pxBomb, GLYNT_MSG_DAMAGE, xAmount);
        }
        else
        {
            pxBomb->ApplyDamage(Shot(10.0f, rxCase.uOwner));
        }
        EXPECT_FLOAT_EQ(pxBomb->GetHealth(), 0.0f) << rxCase.pcCase;
        // At 0 health the bomb is still there: it has to last until a later update sets it off.
        EXPECT_FALSE(pxBomb->IsDestroyPending()) << rxCase.pcCase;
        // Up to one second, well past the 0.2 s delay; Frames ends early once the bomb has gone
        // off.
        Frames(*pxBomb, 20);
        ASSERT_EQ(s_xTremblerBlasts.size(), 1u) << rxCase.pcCase;
        EXPECT_EQ(s_xTremblerBlasts[0].uOwner, rxCase.uOwner) << rxCase.pcCase;
        EXPECT_TRUE(pxBomb->IsDestroyPending()) << rxCase.pcCase;
        // A static object's destroy or replace message would mean that the bomb went the ordinary
        // way; its explosion has to be the one thing that removes it.
        EXPECT_EQ(CountSent(GLYNT_MSG_DESTROY_STATICOBJECT, BOMB), 0u) << rxCase.pcCase;
        EXPECT_EQ(CountSent(GLYNT_MSG_REPLACE_STATICOBJECT, BOMB), 0u) << rxCase.pcCase;
        // Cleared before the delete, or the explode hook would be left with a pointer to a bomb
        // that is gone.
        s_pxBlastReaches = nullptr;
        TEVRA_DELETE(pxBomb);
        Tevra_Entity_System::Update();
    }
}

TEST_F(TremblerBombTest, TheAIsSensesFindOnlyBombsThatHaveNotGoneOffStrictlyWithinTheirReach)
{
    Bomb* pxBomb = LevelBomb(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(pxBomb, nullptr);
    // The reach is passed squared: 4.9 m gives 24.01, under 25, while 5 m gives exactly 25 and is
    // left out.
    EXPECT_TRUE(Bomb::IsArmedBombWithin(Tevra_Vector_3(4.9f, 0.0f, 0.0f), 25.0f));
    EXPECT_FALSE(Bomb::IsArmedBombWithin(Tevra_Vector_3(5.0f, 0.0f, 0.0f), 25.0f));
    // The bomb object still exists after this until it is deleted, so the next check shows that
    // having gone off is what hides it, not its removal.
    pxBomb->Explode(GLYNT_Hazard::NO_OWNER);
    EXPECT_FALSE(Bomb::IsArmedBombWithin(Tevra_Vector_3(1.0f, 0.0f, 0.0f), 25.0f));
    TEVRA_DELETE(pxBomb);
}

// ---- The record -----------------------------------------------------------------------------------------------

TEST_F(TremblerBombTest, RecordsOfEveryStaticVersionLoadWithTheBombsOwnModelAndBadOnesAreRefused)
{
    // Version 0 has no explosion type to give, so the 7 set below is expected back from version 1
    // on and 0 before that.
    for (s32 iVersion = 0; iVersion <= GLYNT_ServerEntity_StaticObject::CURRENT_VERSION; ++iVersion)
    {
        GLYNT_LevelObjectRecords::StaticObject xRecord = Record(Tevra_Vector_3(1.0f, -0.5f, 2.0f), 25.0f);
        xRecord.iVersion = iVersion;
        xRecord.uExplosionType = 7;
        auto* pxBomb = dynamic_cast<Bomb*>(Make(Bomb::CreateFromChunk, BOMB, GLYNT_LevelObjectRecords::Write(xRecord)));
        ASSERT_NE(pxBomb, nullptr) << iVersion;
        EXPECT_FLOAT_EQ(pxBomb->GetPosition().z, 2.0f) << iVersion;
        EXPECT_FLOAT_EQ(pxBomb->GetHealth(), 25.0f) << iVersion;
        EXPECT_EQ(pxBomb->GetExplosionType(), iVersion >= 1 ? 7u : 0u) << iVersion;
        EXPECT_EQ(pxBomb->GetShapeID(), Tevra_HashName(Bomb::MODEL)) << iVersion;
        EXPECT_FALSE(pxBomb->IsFrozen()) << iVersion;
        // Its saved state is the static object's record, and reads back to the same bytes.
        const std::vector<u8> xSaved = Save(*pxBomb);
        // The first bomb has to be gone before the saved bytes are loaded, as the second one takes
        // the same guid.
        TEVRA_DELETE(pxBomb);
        Tevra_Entity_System::Update();
        auto* pxAgain = dynamic_cast<Bomb*>(Make(Bomb::CreateFromChunk, BOMB, xSaved));
        ASSERT_NE(pxAgain, nullptr) << iVersion;
        // Compared with the first save rather than with the level record, which may be in an older
        // version.
        EXPECT_EQ(Save(*pxAgain), xSaved) << iVersion;
        TEVRA_DELETE(pxAgain);
        Tevra_Entity_System::Update();
    }
    GLYNT_LevelObjectRecords::StaticObject xBad = Record(Tevra_Vector_3());
    // Version 3 counts as unknown here. If CURRENT_VERSION is ever raised to 3, the loop above
    // will expect it to load and this value has to move up.
    xBad.iVersion = 3;
    std::vector<u8> xShort = GLYNT_LevelObjectRecords::Write(Record(Tevra_Vector_3()));
    // Cuts off the last four bytes, so the record ends before its final data can be read.
    xShort.resize(xShort.size() - 4);
    for (const std::vector<u8>& rxRecord : {GLYNT_LevelObjectRecords::Write(xBad), xShort})
    {
        InputRefusalCapture xRefusals;
        EXPECT_EQ(Make(Bomb::CreateFromChunk, BOMB, rxRecord), nullptr);
        EXPECT_GE(xRefusals.Count(), 1u);
        Tevra_Entity_System::Update();
        // A refused record must not leave a half-made bomb behind that can still be found by its
        // guid.
        EXPECT_EQ(Bomb::FindEntity(BOMB), nullptr);
    }
}

// ---- The client half ------------------------------------------------------------------------------------------

TEST_F(TremblerBombTest, TheClientHalfShowsTheBombWhereTheHostSaysAndRefusesWhatItCannotTake)
{
    Bomb* pxBomb = LevelBomb();
    ASSERT_NE(pxBomb, nullptr);
    // Made by its create message (80 bytes), with the bomb's model.
    pxBomb->WriteCreateMessage(1000);
    // The client half is found under the same guid as the host's bomb, through its own class's
    // lookup.
    ClientBomb* pxClient = ClientBomb::FindEntity(BOMB);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetShapeID(), Tevra_HashName(Bomb::MODEL));
    EXPECT_NE(pxClient->GetRenderFlags() & ClientBomb::STATE_FLAG, 0u);
    // Its position from the host, in the 12-byte layout the update packages know.
    s_xSent.clear();
    pxBomb->SetPosition(Tevra_Vector_3(3.0f, -0.1f, 4.0f));
    pxBomb->SendClientUpdate();
    const SentMessage* pxUpdate = nullptr;
    for (const SentMessage& rxSent : s_xSent)
        if (rxSent.uId == TEVRA_MSG_CLIENTUPDATE && rxSent.uFrom == BOMB)
            pxUpdate = &rxSent;
    // The search keeps the last match. It points into s_xSent, so it holds only while nothing more
    // is added to that list.
    ASSERT_NE(pxUpdate, nullptr);
    EXPECT_EQ(pxUpdate->xData.size(), GLYNT_TremblerBomb_UpdateData::SIZE);
    Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, pxUpdate->xData, 1.0f);
    EXPECT_FLOAT_EQ(pxClient->GetLastReportedPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(pxClient->GetLastReportedPosition().z, 4.0f);
    // Registered here if no earlier step did so; the layouts are dropped again below, to leave
    // none behind for later tests.
    if (!Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_TremblerBomb))
        EXPECT_TRUE(GLYNT_Entity_System::RegisterUpdateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_TremblerBomb));
    const Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_TremblerBomb);
    ASSERT_NE(pxLayout, nullptr);
    EXPECT_EQ(pxLayout->GetClassification(), GLYNTEntityClass_TremblerBomb);
    EXPECT_EQ(pxLayout->GetDataSize(), GLYNT_TremblerBomb_UpdateData::SIZE);
    EXPECT_EQ(pxLayout->GetNumFields(), 1u);
    Tevra_NetMsg::DestroyAll();

    // An update of another size, or not a point, changes nothing.
    const f32 fNaN = std::numeric_limits<f32>::quiet_NaN();
    // Has the right size and starts as zeros, with NaN put into x alone. It therefore passes the
    // size check and must be caught by the check on the point itself.
    std::vector<u8> xNaN(GLYNT_TremblerBomb_UpdateData::SIZE);
    std::memcpy(xNaN.data(), &fNaN, 4);
    const struct
    {
        std::vector<u8> xData;
        const char* pcReport;
    } axBad[] = {
        {std::vector<u8>(8), "trembler bomb update of the wrong size"},
        {xNaN, "trembler bomb position that is not a point"},
    };
    f32 fTime = 10.0f;
    for (const auto& rxBad : axBad)
    {
        AssertCapture xCapture;
        // Delivered at 11 and 12, later than the good update at 1, so that being out of date can't
        // be the reason for the refusal.
        Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, rxBad.xData, fTime += 1.0f);
        EXPECT_TRUE(xCapture.HasMessage(rxBad.pcReport)) << rxBad.pcReport;
        EXPECT_FLOAT_EQ(pxClient->GetLastReportedPosition().x, 3.0f);
    }
    // A create message of another size makes nothing.
    {
        AssertCapture xCapture;
        // 76 bytes, four short of the full create data.
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, 76, GLYNTEntityClass_TremblerBomb);
        ASSERT_NE(pxMessage, nullptr);
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        pxMessage->SetFrom(BOMB + 5);
        EXPECT_EQ(ClientBomb::CreateFromMessage(pxMessage), nullptr);
        // CreateFromMessage does not take the message over, so the test that created it gives it
        // back.
        Tevra_Network::FreeMessage(pxMessage);
        EXPECT_TRUE(xCapture.HasMessage("trembler bomb create data of the wrong size"));
    }
    // Gone off, it leaves this machine too.
    pxBomb->Explode(RUNNER);
    Tevra_Entity_System::Update();
    EXPECT_EQ(ClientBomb::FindEntity(BOMB), nullptr);
}

// ---- Other machines -------------------------------------------------------------------------------------------

TEST_F(TremblerBombTest, AnotherMachinesStateTriggersAndDamageAreRefusedWithAReport)
{
    // Starts at 10 health, so the damage of 100 among the messages below would set it off if it
    // were taken.
    Bomb* pxBomb = LevelBomb();
    ASSERT_NE(pxBomb, nullptr);
    const Tevra_Vector_3 xBefore = pxBomb->GetPosition();
    const f32 afMoved[3] = {9.0f, 9.0f, 9.0f};
    const u32 uAmount = 0x42C80000u; // 100.0f
    const struct
    {
        u16 uMessageId;
        const void* pData;
        u32 uSize;
    } axCases[] = {
        {TEVRA_MSG_CLIENTUPDATE, afMoved, 12},   {GLYNT_MSG_CLIENTCREATE, nullptr, 0}, {GLYNT_MSG_DAMAGE, &uAmount, 4},
        {TEVRA_MSG_TRIGGER, nullptr, 0},          {TEVRA_MSG_ACTIVATE, nullptr, 0},
    };
    for (const auto& rxCase : axCases)
    {
        AssertCapture xAsserts;
        RemoteReportCapture xReports;
        Tevra_Message xMessage;
        xMessage.Describe(rxCase.uMessageId, GLYNTEntityClass_TremblerBomb, BOMB, 1000, 0.0f, rxCase.pData,
                          rxCase.uSize, true);
        // This is what makes the message foreign. The zero-health test delivers the same damage
        // without a foreign source, and there the bomb accepts it.
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 1);
        pxBomb->HandleMessage(&xMessage);
        EXPECT_GE(xReports.Count(), 1u) << rxCase.uMessageId;
        // Bad input from another machine is expected on a host: it is reported and must not trip
        // an assert.
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.uMessageId;
    }
    // Half a second, longer than the 0.2 s shot delay, so damage that had slipped through would
    // have led to a blast by now.
    Frames(*pxBomb, 10);
    EXPECT_FLOAT_EQ(pxBomb->GetHealth(), 10.0f);
    EXPECT_FLOAT_EQ(pxBomb->GetPosition().x, xBefore.x);
    EXPECT_FALSE(pxBomb->HasExploded());
    EXPECT_TRUE(s_xTremblerBlasts.empty());
    TEVRA_DELETE(pxBomb);
}
