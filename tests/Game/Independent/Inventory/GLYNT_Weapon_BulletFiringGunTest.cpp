// Guns on a scripted line: the hit records a burst leaves in the frame's attack buffer, misses, damage factors
// along the line, corpses, the shotgun's pellets, the sniper rifle's bolt and the twin gun's muzzles.

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_BulletFiringGun.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Network/Tevra_Message.h"

#include "InventoryTestSupport.h"
#include "ScriptedLineWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using Control = GLYNT_WeaponControlData;

// This machine's view of the entities: where each one it knows stands.
class SeenEntities : public GLYNT_Attack_Entities
{
public:
    SeenEntities() { GLYNT_Attack_Entities::Set(this); }
    ~SeenEntities() override { GLYNT_Attack_Entities::Set(nullptr); }
    bool GetRelativeBase(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition) const override
    {
        if (uEntity != 1001)
            return false;
        rxPosition = {0.25f, 0.0f, 10.0f};
        return true;
    }
    bool HasBones(Tevra_Guid) const override { return true; }
    bool IsDedicatedServer() const override { return false; }
};

class GunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
        m_pxInventory = std::make_unique<GLYNT_ControlledInventory_System>(1000, &m_xOwner);
        GLYNT_Inventory_Messages::ClearBuffer();
        m_xControl.m_uFlags = Control::RESET_FLAGS | Control::PRIMARY_HELD | Control::PRIMARY_PRESSED;
        m_xControl.m_xEyePosition = {0.0f, 0.0f, 0.0f};
        m_xControl.m_xAimDirection = {0.0f, 0.0f, 1.0f};
    }
    void TearDown() override
    {
        GLYNT_Inventory_Messages::ClearBuffer();
        m_pxInventory.reset();
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    }
    std::unique_ptr<GLYNT_Weapon> Make(GLYNT_Weapon_Type eType)
    {
        return std::unique_ptr<GLYNT_Weapon>(GLYNT_Weapon::Create(eType, m_pxInventory.get(), -1));
    }
    const GLYNT_AttackMessage& Buffer() const { return GLYNT_Inventory_Messages::GetBuffer(); }

    ScriptedLineWorld m_xWorld;
    RecordingOwner m_xOwner;
    std::unique_ptr<GLYNT_ControlledInventory_System> m_pxInventory;
    Control m_xControl;
};
} // namespace

TEST_F(GunTest, AnM16BurstRecordsEverySurfaceWithItsDamageFactor)
{
    m_xWorld.m_xWalls = {{5.0f, 5}};
    m_xWorld.m_xTargets = {{10.0f, 1001, GLYNTEntityClass_Player, 33}, {12.0f, 200001, GLYNTEntityClass_NPC, 4}};
    const SeenEntities xSeen; // the firer sees 1001, not 200001
    auto pxM16 = Make(GLYNT_WEAPON_M16);
    ASSERT_EQ(pxM16->Attack(m_xControl, true), 3u);
    const GLYNT_AttackMessage& rxBuffer = Buffer();
    EXPECT_EQ(rxBuffer.m_xWord.GetWeaponUsed(), GLYNT_WEAPON_M16);
    EXPECT_TRUE(rxBuffer.m_xWord.IsDelayBetweenShots());
    EXPECT_TRUE(rxBuffer.m_xWord.IsPrimaryFire());
    EXPECT_EQ(rxBuffer.m_xWord.GetRoundsUsed(), 3u);
    EXPECT_EQ(rxBuffer.m_xWord.GetAttacksMade(), 9u);
    EXPECT_EQ(rxBuffer.m_xWord.GetAmmoCount(), 30u);

    const struct
    {
        Tevra_Guid uEntity;
        s32 iBoneOrMaterial;
        f32 fFactor;
        f32 fZ;
    } axExpected[] = {{TEVRA_GUID_UNREGISTERED, 5, 1.0f, 5.0f}, {1001, 33, 0.9f, 10.0f}, {200001, 4, 0.5f, 12.0f}};
    for (u32 u = 0; u < 3; ++u)
    {
        const GLYNT_Attack_Hit& rxHit = rxBuffer.m_axHits[u];
        EXPECT_EQ(rxHit.m_uHitEntity, axExpected[u].uEntity) << u;
        EXPECT_EQ(rxHit.m_iHitBoneID, axExpected[u].iBoneOrMaterial) << u;
        EXPECT_FLOAT_EQ(rxHit.m_fDamageFactor, axExpected[u].fFactor) << u;
        EXPECT_NEAR(rxHit.m_xPosition.z, axExpected[u].fZ, 1e-4f) << u;
        EXPECT_TRUE(rxHit.HasSourcePosition());
        // The entity the firer saw goes with where he saw it, for the server's check; the wall and the entity he
        // cannot place go without.
        EXPECT_EQ(rxHit.HasEntityPosition(), axExpected[u].uEntity == 1001) << u;
    }
    EXPECT_FLOAT_EQ(rxBuffer.m_axHits[1].m_xEntityPosition.x, 0.25f);
    EXPECT_FLOAT_EQ(rxBuffer.m_axHits[1].m_xEntityPosition.z, 10.0f);
    // Recoil: 1 x 3 rounds x 0.1, at the default accuracy scale of 0.75.
    EXPECT_FLOAT_EQ(m_pxInventory->GetSpread(), 0.75f * 1.0f * 3.0f * 0.1f);
}

TEST_F(GunTest, AMissLiesOneRangeAheadAndNamesNoEntity)
{
    auto pxColt = Make(GLYNT_WEAPON_COLT45);
    ASSERT_EQ(pxColt->Attack(m_xControl, true), 1u);
    ASSERT_EQ(Buffer().m_xWord.GetAttacksMade(), 1u);
    const GLYNT_Attack_Hit& rxMiss = Buffer().m_axHits[0];
    EXPECT_EQ(rxMiss.m_uHitEntity, 0u);
    EXPECT_FLOAT_EQ(rxMiss.m_xPosition.z, 100.0f);
    EXPECT_FLOAT_EQ(rxMiss.m_xNormal.y, -1.0f);
    EXPECT_EQ(rxMiss.m_fDamageFactor, 1.0f);
    // Holding the trigger in single mode fires no more.
    GLYNT_Inventory_Messages::ClearBuffer();
    m_xControl.m_uFlags &= ~Control::PRIMARY_PRESSED;
    EXPECT_EQ(pxColt->Attack(m_xControl, true), 0u);
}

TEST_F(GunTest, DamageFactorsBehindSurfacesAndCorpses)
{
    // Weights 0.1 and 0.6 before the third hit: 0.3 is left. Material 12 passes the rifle's threshold, so only
    // 2 m more of the line remain: the target at 9 m is out of reach.
    m_xWorld.m_xWalls = {{5.0f, 5}, {6.0f, 12}};
    m_xWorld.m_xTargets = {{7.0f, 1001, GLYNTEntityClass_Player, 4}, {9.0f, 1002, GLYNTEntityClass_Player, 4}};
    m_xOwner.m_uCorpse = 1001; // a dead human: his body moves here, the record names nobody
    auto pxM16 = Make(GLYNT_WEAPON_M16);
    pxM16->SetFireMode(GLYNT_WEAPON_FIREMODE_SINGLE);
    ASSERT_EQ(pxM16->Attack(m_xControl, true), 1u);
    ASSERT_EQ(Buffer().m_xWord.GetAttacksMade(), 3u);
    EXPECT_FLOAT_EQ(Buffer().m_axHits[2].m_fDamageFactor, 0.3f);
    EXPECT_EQ(Buffer().m_axHits[2].m_uHitEntity, 0u);
    // Behind a hit that stopped nothing, at most 0.98 is left.
    EXPECT_FLOAT_EQ(GLYNT_Weapon_BulletFiringGun::GetDamageFactor(1, 0.0f), 0.98f);
    EXPECT_FLOAT_EQ(GLYNT_Weapon_BulletFiringGun::GetDamageFactor(0, 0.5f), 1.0f);
}

TEST_F(GunTest, TheShotgunNeedsFourRoundsAndFiresFourPellets)
{
    auto pxShotgun = Make(GLYNT_WEAPON_SHOTGUN);
    pxShotgun->SetLoadedAmmo(4);
    EXPECT_TRUE(pxShotgun->CanFire());
    m_xControl.m_uFlags &= ~Control::PRIMARY_PRESSED; // held fire still fires
    ASSERT_EQ(pxShotgun->Attack(m_xControl, true), 4u);
    EXPECT_EQ(Buffer().m_xWord.GetRoundsUsed(), 4u);
    pxShotgun->UseAmmo(4);
    pxShotgun->SetLoadedAmmo(3);
    EXPECT_FALSE(pxShotgun->CanFire());
}

TEST_F(GunTest, TheSniperRifleCyclesItsBoltAndEjectsACase)
{
    m_pxInventory->AddWeapon(GLYNT_WEAPON_M24, -1, false);
    Tevra_Message xAck;
    xAck.Describe(0x8032, 0, 1000, 1000, 0.0f, nullptr, 0, true);
    m_pxInventory->HandleMessage(&xAck);
    Control xIdle = m_xControl;
    xIdle.m_uFlags = Control::RESET_FLAGS;
    for (u32 u = 0; u < 10; ++u)
        m_pxInventory->Update(xIdle, 0.05f);
    GLYNT_Weapon* pxRifle = m_pxInventory->GetCurrentWeapon();
    ASSERT_EQ(pxRifle->GetState(), GLYNT_WEAPONSTATE_IDLE);
    m_pxInventory->Update(m_xControl, 0.05f);
    EXPECT_EQ(pxRifle->GetLoadedAmmo(), 5u);
    // 0.6 s between shots, then the bolt: 0.7 s, the case out at 0.4 s.
    for (u32 u = 0; u < 12; ++u)
        m_pxInventory->Update(xIdle, 0.05f);
    EXPECT_EQ(pxRifle->GetState(), GLYNT_WEAPONSTATE_CYCLING);
    for (u32 u = 0; u < 10; ++u)
        m_pxInventory->Update(xIdle, 0.05f);
    EXPECT_EQ(pxRifle->GetState(), GLYNT_WEAPONSTATE_CYCLING);
    for (u32 u = 0; u < 5; ++u)
        m_pxInventory->Update(xIdle, 0.05f);
    EXPECT_EQ(pxRifle->GetState(), GLYNT_WEAPONSTATE_IDLE);
}

TEST_F(GunTest, TheTwinGunAlternatesMuzzlesAndLaunchesAShellEveryNineteenRounds)
{
    m_xControl.m_xSecondPosition = {1.0f, 0.0f, 0.0f};
    m_xControl.m_xSecondDirection = {0.0f, 0.0f, 1.0f};
    auto pxTwin = Make(GLYNT_WEAPON_TWIN_GUN);
    auto* pxGun = static_cast<GLYNT_Weapon_TwinGun*>(pxTwin.get());
    EXPECT_TRUE(pxGun->IsPrimaryFire());
    // The first round: a shot (sent at once) and a shell.
    EXPECT_EQ(pxGun->Attack(m_xControl, true), 1u);
    EXPECT_FALSE(pxGun->IsPrimaryFire());
    for (u32 u = 1; u < 19; ++u)
        pxGun->Attack(m_xControl, true);
    EXPECT_EQ(pxGun->GetRoundsFired(), 19u);
    EXPECT_EQ(Buffer().m_xWord.GetAttacksMade(), 0u); // everything went out as it happened
}

namespace
{
// A soldier's view of its target: 10 m ahead and 3 m to the right of where its aim points, a man-sized box.
class TargetingSoldier : public RecordingOwner
{
public:
    bool IsServerNPC() const override { return true; }
    s32 GetTeam() const override { return 2; }
    bool GetTargetInfo(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition, f32& rfDiagonal, f32& rfExtentX,
                       f32& rfExtentZ, f32& rfHeight) const override
    {
        if (uEntity != 1001)
            return false;
        rxPosition = {3.0f, -0.9f, 10.0f};
        rfExtentX = rfExtentZ = 0.6f;
        rfHeight = 1.8f;
        rfDiagonal = 2.0f;
        return true;
    }
};
} // namespace

// A soldier's rounds at a target go at the target, whatever way its aim last pointed: by the odds at 10 m nearly
// all strike the middle of its box, the rest pass just beside it; none follows the aim.
TEST_F(GunTest, ASoldiersRoundsAtATargetGoAtItWhereverItsAimPoints)
{
    m_xWorld.m_xTargets = {{10.0f, 1001, GLYNTEntityClass_Player, 4}};
    TargetingSoldier xSoldier;
    GLYNT_ControlledInventory_System xInventory(100101, &xSoldier);
    std::unique_ptr<GLYNT_Weapon> pxM16(GLYNT_Weapon::Create(GLYNT_WEAPON_M16, &xInventory, -1));
    pxM16->SetFireMode(GLYNT_WEAPON_FIREMODE_SINGLE);
    m_xControl.m_uTarget = 1001;
    constexpr u32 ROUNDS = 40;
    u32 uCentred = 0;
    for (u32 u = 0; u < ROUNDS; ++u)
    {
        GLYNT_Inventory_Messages::ClearBuffer();
        GLYNT_Weapon_BulletFiringGun::ResetFrameRoundCount();
        xInventory.MultiplySpread(0.0f);
        ASSERT_EQ(pxM16->Attack(m_xControl, true), 1u);
        ASSERT_EQ(Buffer().m_xWord.GetAttacksMade(), 1u);
        const Tevra_Vector_3& rxAt = Buffer().m_axHits[0].m_xPosition;
        ASSERT_NEAR(rxAt.z, 10.0f, 1e-3f);
        EXPECT_NEAR(rxAt.x, 3.0f, 0.7f) << "round " << u;
        if (std::fabs(rxAt.x - 3.0f) < 0.05f && std::fabs(rxAt.y + 0.9f) < 0.05f)
            ++uCentred;
    }
    EXPECT_GE(uCentred, ROUNDS * 8 / 10);
}

namespace
{
// A soldier whose gun may jam: he counts the jams his gun reported and answers as told.
class JammingSoldier : public RecordingOwner
{
public:
    bool IsServerNPC() const override { return m_bServerNPC; }
    bool StartWeaponJam() override
    {
        ++m_uJams;
        return m_bClears;
    }
    bool m_bServerNPC = true;
    bool m_bClears = true;
    u32 m_uJams = 0;
};
} // namespace

// One roll in 1001 jams a soldier's AK47: the soldier is told and, when he takes it up, the shot is lost; a soldier
// who cannot react fires on, other rolls, other guns and a player's AK47 never jam.
TEST_F(GunTest, AJammedAK47TellsItsSoldierAndLosesTheShotOnlyWhenHeClearsIt)
{
    constexpr u32 JAMMING_VALUE = 2 * GLYNT_Weapon_BulletFiringGun::JAM_ODDS; // the next main value with x = 0
    struct Case
    {
        const char* m_pName;
        GLYNT_Weapon_Type m_eType;
        bool m_bServerNPC;
        bool m_bClears;
        u32 m_uValue;
        u32 m_uJams;
        bool m_bFires;
    };
    const Case axCases[] = {
        {"jam, soldier clears it", GLYNT_WEAPON_AK47, true, true, JAMMING_VALUE, 1, false},
        {"jam, soldier cannot react", GLYNT_WEAPON_AK47, true, false, JAMMING_VALUE, 1, true},
        {"no jam on another roll", GLYNT_WEAPON_AK47, true, true, JAMMING_VALUE + 2, 0, true},
        {"no jam on an M16", GLYNT_WEAPON_M16, true, true, JAMMING_VALUE, 0, true},
        {"no jam in a player's hands", GLYNT_WEAPON_AK47, false, true, JAMMING_VALUE, 0, true},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.m_pName);
        JammingSoldier xSoldier;
        xSoldier.m_bServerNPC = rxCase.m_bServerNPC;
        xSoldier.m_bClears = rxCase.m_bClears;
        GLYNT_ControlledInventory_System xInventory(100101, &xSoldier);
        std::unique_ptr<GLYNT_Weapon> pxGun(GLYNT_Weapon::Create(rxCase.m_eType, &xInventory, -1));
        GLYNT_Inventory_Messages::ClearBuffer();
        GLYNT_Weapon_BulletFiringGun::ResetFrameRoundCount();
        Tevra_Random::SetState(0, rxCase.m_uValue);
        const u32 uRounds = pxGun->Attack(m_xControl, true);
        EXPECT_EQ(xSoldier.m_uJams, rxCase.m_uJams);
        EXPECT_EQ(uRounds > 0, rxCase.m_bFires) << uRounds;
    }
    Tevra_Random::Reset();
}
