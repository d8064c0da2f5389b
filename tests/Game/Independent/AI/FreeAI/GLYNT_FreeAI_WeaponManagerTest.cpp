// The free-AI weapon manager on NPCs of the real entity system: the rhythm of spells of fire and pauses, the reload
// of an empty magazine, and the friend-in-the-line test.

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"

#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

using namespace FreeAITestSupport;

namespace
{
constexpr u32 FIRE_BITS = GLYNT_WeaponControlData::PRIMARY_HELD | GLYNT_WeaponControlData::PRIMARY_PRESSED;
constexpr u32 FRAME_MS = 20;
} // namespace

class GLYNT_FreeAI_WeaponManagerTest : public FreeAIMovementTest
{
protected:
    // A soldier whose AI inventory holds a loaded M16, threatened by a player-side NPC 20 m ahead.
    TestNPC& AddArmedSoldier(const Tevra_Vector_3& xPosition)
    {
        TestNPC& rxNPC = AddNPC(xPosition, SKIN_MILITIA);
        auto* pxInventory = new GLYNT_AIInventory_System(rxNPC.GetGuid(), nullptr);
        {
            // The inventory tells its owner of the weapon change, which this bare NPC does not take.
            AssertCapture xUnhandled;
            pxInventory->AddWeapon(GLYNT_WEAPON_M16, -1, false);
        }
        EXPECT_NE(pxInventory->GetCurrentWeapon(), nullptr);
        rxNPC.SetAIInventory(pxInventory);
        rxNPC.SetControlRecord(new GLYNT_WeaponControlData());
        return rxNPC;
    }
    static GLYNT_Weapon& Weapon(TestNPC& rxNPC)
    {
        return *dynamic_cast<GLYNT_AIInventory_System*>(rxNPC.GetAIInventory())->GetCurrentWeapon();
    }
    static GLYNT_FreeAI_WeaponManager& Weapons(TestNPC& rxNPC) { return *rxNPC.FreeAI().GetWeaponManager(); }
    // One frame of the rhythm: the control record starts afresh (as the NPC's update makes it), the clock moves on
    // and the manager takes its step; the record's flags.
    u32 FiringFrame(TestNPC& rxNPC)
    {
        if (GLYNT_WeaponControlData* pxControls = rxNPC.GetControlRecord())
            *pxControls = GLYNT_WeaponControlData();
        m_xClock.AdvanceMs(FRAME_MS);
        Tevra_Timers::UpdateFrameTime();
        Weapons(rxNPC).UpdateFiring();
        return rxNPC.GetControlRecord()->m_uFlags;
    }
};

// A full magazine fires for 0.5 to 0.75 s, pauses 1.25 to 2 s and fires again on the frame the pause ends, at the
// threat's guid; then the same rhythm again.
TEST_F(GLYNT_FreeAI_WeaponManagerTest, AFullMagazineFiresInSpellsSeparatedByPauses)
{
    TestNPC& rxNPC = AddArmedSoldier(Tevra_Vector_3());
    TestNPC& rxEnemy = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 20.0f), SKIN_USARMY);
    GLYNT_FreeAI_Threat& rxThreat = rxNPC.FreeAI().GetThreat();
    rxThreat.m_uGuid = rxEnemy.GetGuid();
    rxThreat.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID | GLYNT_FreeAI_Threat::FLAG_SEEN;
    ASSERT_TRUE(Weapons(rxNPC).IsFullyLoaded());
    ASSERT_FALSE(Weapons(rxNPC).IsMagazineEmpty());

    // Runs of frames with and without fire, in seconds (the frame's firing decided after its time was added).
    std::vector<std::pair<bool, f32>> xRuns;
    for (u32 uFrame = 0; uFrame < 400; ++uFrame)
    {
        // Rounds stay in the magazine: the inventory does not act on the record here.
        const u32 uFlags = FiringFrame(rxNPC);
        const bool bFiring = (uFlags & FIRE_BITS) != 0;
        if (bFiring)
        {
            EXPECT_EQ(rxNPC.GetControlRecord()->m_uTarget, rxEnemy.GetGuid());
            EXPECT_EQ(uFlags & GLYNT_WeaponControlData::RELOAD, 0u);
        }
        if (xRuns.empty() || xRuns.back().first != bFiring)
            xRuns.push_back({bFiring, 0.0f});
        xRuns.back().second += FRAME_MS / 1000.0f;
    }
    ASSERT_GE(xRuns.size(), 4u);
    ASSERT_TRUE(xRuns[0].first);
    const f32 fFrame = FRAME_MS / 1000.0f;
    for (std::size_t u = 0; u + 1 < xRuns.size(); ++u)
    {
        SCOPED_TRACE(u);
        if (xRuns[u].first)
        {
            // Counted in whole frames; later spells include the frame that ended the pause.
            EXPECT_GE(xRuns[u].second, GLYNT_FreeAI_WeaponManager::MIN_FIRE_SECONDS - fFrame - 1e-3f);
            EXPECT_LE(xRuns[u].second, GLYNT_FreeAI_WeaponManager::MAX_FIRE_SECONDS + fFrame + 1e-3f);
        }
        else
        {
            EXPECT_GE(xRuns[u].second, GLYNT_FreeAI_WeaponManager::MIN_PAUSE_SECONDS - fFrame - 1e-3f);
            EXPECT_LE(xRuns[u].second, GLYNT_FreeAI_WeaponManager::MAX_PAUSE_SECONDS + 1e-3f);
        }
    }
}

// The first frame of a pause is marked, and the frame on which the pause passes its length fires at once with fresh
// timers.
TEST_F(GLYNT_FreeAI_WeaponManagerTest, TheFrameThatEndsAPauseFiresWithFreshTimers)
{
    TestNPC& rxNPC = AddArmedSoldier(Tevra_Vector_3());
    GLYNT_FreeAI_WeaponManager& rxWeapons = Weapons(rxNPC);
    rxWeapons.ForceFireReady(0.09f);
    EXPECT_EQ(FiringFrame(rxNPC) & FIRE_BITS, 0u);
    EXPECT_TRUE(rxWeapons.IsFirstPauseFrame());
    EXPECT_EQ(FiringFrame(rxNPC) & FIRE_BITS, 0u);
    EXPECT_FALSE(rxWeapons.IsFirstPauseFrame());
    for (u32 u = 0; u < 2; ++u)
        EXPECT_EQ(FiringFrame(rxNPC) & FIRE_BITS, 0u);
    // The 0.09 s of pause passed within this frame.
    const u32 uFlags = FiringFrame(rxNPC);
    EXPECT_NE(uFlags & FIRE_BITS, 0u);
    EXPECT_EQ(rxWeapons.GetFireTime(), 0.0f);
    EXPECT_EQ(rxWeapons.GetPauseTime(), 0.0f);
    EXPECT_GE(rxWeapons.GetFireDuration(), GLYNT_FreeAI_WeaponManager::MIN_FIRE_SECONDS);
    EXPECT_LE(rxWeapons.GetFireDuration(), GLYNT_FreeAI_WeaponManager::MAX_FIRE_SECONDS);
    EXPECT_GE(rxWeapons.GetPauseDuration(), GLYNT_FreeAI_WeaponManager::MIN_PAUSE_SECONDS);
    EXPECT_LE(rxWeapons.GetPauseDuration(), GLYNT_FreeAI_WeaponManager::MAX_PAUSE_SECONDS);
}

// An empty magazine stops the fire on the frame it empties and asks for a reload every frame until the weapon has
// rounds again; a reload step on a full weapon restarts the rhythm and reports it loaded.
TEST_F(GLYNT_FreeAI_WeaponManagerTest, AnEmptyMagazineStopsAtOnceAndAsksForAReloadEachFrame)
{
    TestNPC& rxNPC = AddArmedSoldier(Tevra_Vector_3());
    GLYNT_FreeAI_WeaponManager& rxWeapons = Weapons(rxNPC);
    EXPECT_NE(FiringFrame(rxNPC) & FIRE_BITS, 0u);
    const u32 uFull = Weapon(rxNPC).GetLoadedAmmo();
    Weapon(rxNPC).SetLoadedAmmo(0);
    EXPECT_TRUE(rxWeapons.IsMagazineEmpty());
    EXPECT_TRUE(rxWeapons.WantsReload());
    for (u32 u = 0; u < 10; ++u)
    {
        const u32 uFlags = FiringFrame(rxNPC);
        EXPECT_EQ(uFlags & FIRE_BITS, 0u);
        EXPECT_NE(uFlags & GLYNT_WeaponControlData::RELOAD, 0u);
        EXPECT_EQ(rxWeapons.GetFireTime(), rxWeapons.GetFireDuration());
    }
    // Part-loaded: the reload step still asks, unless the NPC is busy with an action.
    Weapon(rxNPC).SetLoadedAmmo(uFull / 2);
    EXPECT_FALSE(rxWeapons.IsMagazineEmpty());
    EXPECT_FALSE(rxWeapons.IsFullyLoaded());
    *rxNPC.GetControlRecord() = GLYNT_WeaponControlData();
    EXPECT_FALSE(rxWeapons.UpdateReload());
    EXPECT_NE(rxNPC.GetControlRecord()->m_uFlags & GLYNT_WeaponControlData::RELOAD, 0u);
    rxNPC.SetOneShotState(GLYNT_ServerEntity_NPC::STATE_STARTLED);
    ASSERT_TRUE(rxWeapons.IsBusy());
    *rxNPC.GetControlRecord() = GLYNT_WeaponControlData();
    EXPECT_FALSE(rxWeapons.UpdateReload());
    EXPECT_EQ(rxNPC.GetControlRecord()->m_uFlags & GLYNT_WeaponControlData::RELOAD, 0u);
    // Full again: the fire starts afresh.
    Weapon(rxNPC).SetLoadedAmmo(uFull);
    EXPECT_TRUE(rxWeapons.UpdateReload());
    EXPECT_EQ(rxWeapons.GetFireTime(), 0.0f);
    EXPECT_NE(FiringFrame(rxNPC) & FIRE_BITS, 0u);
}

// With the target 20 m straight ahead, a friend 5 m ahead blocks the shot 0.5 m off the line (about 4.8 degrees)
// but not 2 m off it (18.4 degrees); a friend behind the target, an enemy, a dead friend or one far above never do.
TEST_F(GLYNT_FreeAI_WeaponManagerTest, AFriendBlocksTheLineOfFireOnlyCloseToItAndInFront)
{
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xFriend;
        u32 uSkin;
        bool bDead;
        bool bBlocks;
    };
    const Case axCases[] = {
        {"0.5 m off at 5 m", {0.5f, 0.0f, 5.0f}, SKIN_MILITIA, false, true},
        {"on the line at 10 m", {0.0f, 0.0f, 10.0f}, SKIN_MILITIA, false, true},
        {"2 m off at 5 m", {2.0f, 0.0f, 5.0f}, SKIN_MILITIA, false, false},
        {"0.5 m off, other side", {-0.5f, 0.0f, 5.0f}, SKIN_MILITIA, false, true},
        {"behind the target", {0.0f, 0.0f, 25.0f}, SKIN_MILITIA, false, false},
        {"behind the shooter", {0.0f, 0.0f, -5.0f}, SKIN_MILITIA, false, false},
        {"an enemy", {0.5f, 0.0f, 5.0f}, SKIN_USARMY, false, false},
        {"a dead friend", {0.5f, 0.0f, 5.0f}, SKIN_MILITIA, true, false},
        {"3 m above the target", {0.5f, -3.0f, 5.0f}, SKIN_MILITIA, false, false},
    };
    TestNPC& rxNPC = AddArmedSoldier(Tevra_Vector_3());
    TestNPC& rxTarget = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 20.0f), SKIN_USARMY);
    EXPECT_FALSE(Weapons(rxNPC).IsFriendInLineOfFire(rxTarget.GetGuid()));
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        TestNPC& rxOther = AddNPC(rxCase.xFriend, rxCase.uSkin);
        if (rxCase.bDead)
            rxOther.SetHealth(0.0f);
        EXPECT_EQ(Weapons(rxNPC).IsFriendInLineOfFire(rxTarget.GetGuid()), rxCase.bBlocks);
        m_xNPCs.pop_back();
    }
    // A target that is gone has no line of fire.
    EXPECT_FALSE(Weapons(rxNPC).IsFriendInLineOfFire(999));
}

// The rounds leave along the record's aim, which the NPC's update fills from a movement object that the free AI
// does not turn: a firing frame aims the record from its eye at the middle of the threat's body, wherever the
// soldier last looked; without a threat the aim is left alone.
TEST_F(GLYNT_FreeAI_WeaponManagerTest, AFiringFrameAimsTheRecordAtTheMiddleOfTheThreatsBody)
{
    TestNPC& rxNPC = AddArmedSoldier(Tevra_Vector_3());
    TestNPC& rxEnemy = AddNPC(Tevra_Vector_3(2.0f, 0.0f, 20.0f), SKIN_USARMY);
    GLYNT_FreeAI_Threat& rxThreat = rxNPC.FreeAI().GetThreat();
    rxThreat.m_uGuid = rxEnemy.GetGuid();
    rxThreat.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID | GLYNT_FreeAI_Threat::FLAG_SEEN;
    const Tevra_BoundingBox& rxBox = rxEnemy.GetDynamicsBlock()->GetWorldBox();
    ASSERT_LT(rxBox.MinY, rxBox.MaxY);
    const Tevra_Vector_3 xMiddle((rxBox.MinX + rxBox.MaxX) * 0.5f, (rxBox.MinY + rxBox.MaxY) * 0.5f,
                                 (rxBox.MinZ + rxBox.MaxZ) * 0.5f);

    const Tevra_Vector_3 xStale(0.0f, 0.0f, -1.0f); // where it faced when it was handed to free AI
    const auto Fire = [&] {
        GLYNT_WeaponControlData& rxControls = *rxNPC.GetControlRecord();
        rxControls = GLYNT_WeaponControlData();
        rxNPC.GetPosition(rxControls.m_xEyePosition);
        rxControls.m_xAimDirection = xStale;
        m_xClock.AdvanceMs(FRAME_MS);
        Tevra_Timers::UpdateFrameTime();
        Weapons(rxNPC).UpdateFiring();
        return rxControls;
    };
    const GLYNT_WeaponControlData xFired = Fire();
    ASSERT_NE(xFired.m_uFlags & FIRE_BITS, 0u);
    Tevra_Vector_3 xExpected = xMiddle - xFired.m_xEyePosition;
    xExpected.Normalise();
    EXPECT_NEAR(xFired.m_xAimDirection.x, xExpected.x, 1e-4f);
    EXPECT_NEAR(xFired.m_xAimDirection.y, xExpected.y, 1e-4f);
    EXPECT_NEAR(xFired.m_xAimDirection.z, xExpected.z, 1e-4f);
    // Down from the eye towards the middle of a man of its own size.
    EXPECT_GT(xFired.m_xAimDirection.y, 0.0f);

    rxThreat.m_uGuid = 999;
    rxThreat.m_uFlags = 0;
    Weapons(rxNPC).RestartFireTimers();
    const GLYNT_WeaponControlData xNoThreat = Fire();
    EXPECT_EQ(xNoThreat.m_xAimDirection.z, -1.0f);
}
