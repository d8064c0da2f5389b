// Explosions on the host (damage by distance, height and walls, flash shock, what the AI hears, the stall
// protection) and on a client (the message's checks, debris, shakes and flash of the local players), on the real
// line-of-sight test with walls scripted across the x axis.

#include "Game/Independent/Damage/GLYNT_Explosion_System.h"

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Damage/GLYNT_ExplosionMessage.h"
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Damage/GLYNT_Explosion_World.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr u32 WEAPON_FRAG = 25;
constexpr u16 MATERIAL_SOLID = 0; // stops a line on its own in every explosion profile

// Walls are planes x = constant; a line meets those ahead of it.
struct Wall
{
    f32 fX;
    u16 uMaterial;
};
std::vector<Wall> s_xWalls;

bool WallTest(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    bool bHit = false;
    for (const Wall& rxWall : s_xWalls)
    {
        if (pxQuery->m_xDirection.x == 0.0f)
            continue;
        const f32 fDistance = (rxWall.fX - pxQuery->m_xStart.x) / pxQuery->m_xDirection.x;
        if (fDistance > 0.0f && fDistance < pxResult->m_fDistance && fDistance <= pxQuery->m_fMaxDistance)
        {
            pxResult->m_fDistance = fDistance;
            pxResult->m_uMaterial = rxWall.uMaterial;
            pxResult->m_xNormal = {-1.0f, 0.0f, 0.0f};
            pxResult->m_uEntity = 0;
            pxResult->m_bLevelHit = true;
            bHit = true;
        }
    }
    return bHit;
}

// A player: explosions aim at its position.
class PointTarget : public FakeServerActor
{
public:
    PointTarget(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, s32 iTeam = 4)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), FakeServerActor(uGuid, iTeam, GLYNTEntityClass_Player,
                                                                               xPosition)
    {
    }
    bool GetExplosionTargetPoint(Tevra_Vector_3& rxPoint) const override
    {
        rxPoint = GetPosition();
        return true;
    }
};

// Scenery without a target point or a body: measured from a point 1 above its position.
class Crate : public GLYNT_ServerEntity_PhysicalObject
{
public:
    Crate(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, TevraEntityClass_StaticObject),
          GLYNT_ServerEntity_PhysicalObject(uGuid, TevraEntityClass_StaticObject)
    {
        SetPosition(xPosition);
    }
    using GLYNT_ServerEntity_PhysicalObject::ApplyDamage;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override { m_xDamage.push_back(rxRecord); }
    std::vector<GLYNT_DamageRecord> m_xDamage;
};

// A human that records the shock it is given. Skin 0 is team 1, skin 1 team 2.
class ShockedHuman : public GLYNT_ServerEntity_Human
{
public:
    ShockedHuman(Tevra_Guid uGuid, u32 uSkin, const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xFacing)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_Human(uGuid, GLYNTEntityClass_NPC)
    {
        SetSkin(uSkin);
        SetHealth(100.0f);
        SetPosition(xPosition);
        Tevra_Matrix xOrientation;
        xOrientation.FromDirection(xFacing);
        SetOrientation(xOrientation);
    }
    void ApplyExplosionShock(f32 fFraction) override { m_xShocks.push_back(fFraction); }
    using GLYNT_ServerEntity_Human::ApplyDamage;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override { m_xDamage.push_back(rxRecord); }
    std::vector<f32> m_xShocks;
    std::vector<GLYNT_DamageRecord> m_xDamage;
};

// A client's world: one local player with a camera and a shake system, and a count of debris.
class TestWorld : public GLYNT_Explosion_World
{
public:
    u32 GetNumLocalPlayers() const override { return m_bLocalPlayer ? 1u : 0u; }
    bool GetLocalPlayerView(u32, LocalPlayerView& rxView) override
    {
        rxView.m_xCameraPosition = m_xCamera;
        rxView.m_xViewAxis = m_xViewAxis;
        rxView.m_pxShakes = &m_xShakes;
        rxView.m_bMayBeFlashed = m_bMayBeFlashed;
        return true;
    }
    void SetLocalPlayerFlash(u32, f32 fFlash) override { m_fFlash = fFlash; }
    void SpawnFragment(const Tevra_Vector_3&, f32 fA, f32, f32, f32, u32 uFlags) override
    {
        ++m_uFragments;
        m_fFragmentA = fA;
        m_uFragmentFlags = uFlags;
    }
    void OnObjectDamaged(Tevra_Guid uObject, const GLYNT_DamageRecord&) override { m_xBombSiteTold.push_back(uObject); }

    bool m_bLocalPlayer = true;
    bool m_bMayBeFlashed = true;
    Tevra_Vector_3 m_xCamera{0.0f, -1.0f, 5.0f};
    Tevra_Vector_3 m_xViewAxis{0.0f, 0.0f, -1.0f};
    GLYNT_Camera_Shake_System m_xShakes{false};
    f32 m_fFlash = 0.0f;
    u32 m_uFragments = 0;
    f32 m_fFragmentA = 0.0f;
    u32 m_uFragmentFlags = 0;
    std::vector<Tevra_Guid> m_xBombSiteTold;
};

std::vector<std::vector<u8>> s_xClientMessages;

bool RecordClientMessage(Tevra_Message* pxMessage)
{
    if (pxMessage->GetMessageId() == GLYNT_MSG_EXPLOSION)
    {
        const u8* pData = static_cast<const u8*>(pxMessage->GetConstData());
        s_xClientMessages.emplace_back(pData, pData + pxMessage->GetDataSize());
        EXPECT_EQ(pxMessage->GetFrom(), TEVRA_GUID_SERVER);
    }
    return true;
}

bool IgnoreMessage(Tevra_Message*)
{
    return true;
}

std::vector<u8> ExplosionBytes(const Tevra_Vector_3& xPosition, s32 iType, u32 uSize = GLYNT_ExplosionMessageRecord::SIZE)
{
    GLYNT_ExplosionMessageRecord xRecord;
    xRecord.m_xPosition = xPosition;
    xRecord.m_xDirection = {0.0f, -1.0f, 0.0f};
    xRecord.m_iExplosionType = iType;
    std::vector<u8> xBytes(GLYNT_ExplosionMessageRecord::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xRecord.Write(xWriter);
    xBytes.resize(uSize);
    return xBytes;
}
} // namespace

// A host with one remote machine (player 1001) and this machine's player 1000.
class GLYNT_Explosion_SystemTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        s_xWalls.clear();
        s_xClientMessages.clear();
        Tevra_LOS::SetLevelTest(&WallTest);
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, IgnoreMessage, RecordClientMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(GLYNT_BoundingBox_System::GetBoundingBoxForObject);
        GLYNT_AI_SoundLists::Reset();
        GLYNT_Explosion_World::Install(&m_xWorld);
    }
    void TearDown() override
    {
        GLYNT_Explosion_World::Install(nullptr);
        m_xObjects.clear();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        m_pxTransport.reset();
        Tevra_ClassifiedList_System::Shutdown();
        Tevra_LOS::SetLevelTest(nullptr);
        CollisionTest::TearDown();
    }
    template <class T, class... Args> T& Add(Args&&... xArgs)
    {
        auto pxObject = std::make_unique<T>(std::forward<Args>(xArgs)...);
        T& rxObject = *pxObject;
        m_xObjects.push_back(std::move(pxObject));
        return rxObject;
    }
    // The one damage a target took from a frag grenade at the origin (0 when none).
    template <class T> static f32 Taken(const T& rxTarget)
    {
        return rxTarget.m_xDamage.empty() ? 0.0f : rxTarget.m_xDamage.back().m_fAmount;
    }

    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    TestClock m_xClock;
    TestWorld m_xWorld;
    std::vector<std::unique_ptr<Tevra_Entity_Server>> m_xObjects;
};

TEST_F(GLYNT_Explosion_SystemTest, FragGrenadeFallsOffWithDistanceAndHeightCountsTriple)
{
    const Tevra_Vector_3 xBlast(0.0f, -3.0f, 0.0f);
    struct Case
    {
        const char* pcWhat;
        Tevra_Vector_3 xOffset;
        bool bPoint;
        f32 fExpected;
    };
    const Case axCases[] = {
        {"point 2.5 away, level", {2.5f, 0.0f, 0.0f}, true, 250.0f},
        {"point 6.5 away: 250 x (10 - 6.5) / (10 - 3)", {6.5f, 0.0f, 0.0f}, true, 125.0f},
        {"point 10.5 away: out of reach", {10.5f, 0.0f, 0.0f}, true, 0.0f},
        {"crate 3 below counts as 9 away", {0.0f, 4.0f, 0.0f}, false, 250.0f * (10.0f - 9.0f) / 7.0f},
        {"crate 4 below (12 away) is spared", {0.0f, 5.0f, 0.0f}, false, 0.0f},
    };
    // Each target's damage taken, by case.
    std::vector<std::pair<const Case*, const std::vector<GLYNT_DamageRecord>*>> xTargets;
    Tevra_Guid uGuid = 1001;
    for (const Case& rxCase : axCases)
    {
        if (rxCase.bPoint)
            xTargets.emplace_back(&rxCase, &Add<PointTarget>(uGuid++, xBlast + rxCase.xOffset).m_xDamage);
        else
            xTargets.emplace_back(&rxCase, &Add<Crate>(200000 + uGuid++, xBlast + rxCase.xOffset).m_xDamage);
    }
    GLYNT_Explosion_System::Explode(xBlast, 1000, GLYNT_EXPLOSION_FRAG_GRENADE, WEAPON_FRAG);

    for (const auto& [pxCase, pxDamage] : xTargets)
    {
        const f32 fTaken = pxDamage->empty() ? 0.0f : pxDamage->back().m_fAmount;
        EXPECT_NEAR(fTaken, pxCase->fExpected, 1e-3f) << pxCase->pcWhat;
    }
    // The record a victim is given, and the bomb sites heard of it first.
    const GLYNT_DamageRecord& rxRecord = xTargets[0].second->at(0);
    EXPECT_EQ(rxRecord.m_uDamageType, GLYNT_DAMAGE_TYPE_EXPLOSION);
    EXPECT_EQ(rxRecord.m_uSubType, GLYNT_EXPLOSION_FRAG_GRENADE);
    EXPECT_EQ(rxRecord.m_uAttacker, 1000u);
    EXPECT_EQ(rxRecord.m_uWeaponType, WEAPON_FRAG);
    EXPECT_EQ(rxRecord.m_iHitLocation, GLYNT_HIT_LOCATION_NONE);
    EXPECT_EQ(rxRecord.m_xOrigin, xBlast);
    EXPECT_EQ(m_xWorld.m_xBombSiteTold.size(), 3u);
}

TEST_F(GLYNT_Explosion_SystemTest, WallsShieldTargetPointsOnly)
{
    // A solid wall at x = 2: a player 4 away keeps half the reach (5): (5 - 4) / (5 - 3) of 250; one 6.5 away is
    // out of it; a crate behind the same wall takes what it would in the open.
    s_xWalls = {{2.0f, MATERIAL_SOLID}};
    PointTarget& rxNear = Add<PointTarget>(1001, Tevra_Vector_3(4.0f, 0.0f, 0.0f));
    PointTarget& rxFar = Add<PointTarget>(1002, Tevra_Vector_3(6.5f, 0.0f, 0.0f));
    Crate& rxCrate = Add<Crate>(200000, Tevra_Vector_3(6.5f, 1.0f, 0.0f));
    PointTarget& rxOpen = Add<PointTarget>(1003, Tevra_Vector_3(-4.0f, 0.0f, 0.0f));
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(), TEVRA_GUID_UNREGISTERED, GLYNT_EXPLOSION_FRAG_GRENADE,
                                    WEAPON_FRAG);
    EXPECT_NEAR(Taken(rxNear), 125.0f, 1e-3f);
    EXPECT_EQ(Taken(rxFar), 0.0f);
    EXPECT_NEAR(Taken(rxCrate), 125.0f, 1e-3f);
    EXPECT_NEAR(Taken(rxOpen), 250.0f * 6.0f / 7.0f, 1e-3f);

    // Nobody's explosion harms as usual but makes no AI sound.
    for (u32 u = 0; u < GLYNT_AI_SoundLists::NUM_LISTS; ++u)
        EXPECT_EQ(GLYNT_AI_SoundLists::GetNumSounds(u), 0u);
}

TEST_F(GLYNT_Explosion_SystemTest, FlashShocksByFacingAndHarmsNobody)
{
    // The flash is measured from 1 above the blast to the eyes: these humans' eyes are level with that point.
    const Tevra_Vector_3 xBlast(0.0f, 0.0f, 0.0f);
    const f32 fFeet = -1.0f + GLYNT_HumanRules::GetEyeHeight(GLYNT_ServerEntity_Human::POSTURE_STANDING, 0.0f);
    ShockedHuman& rxLookingAway = Add<ShockedHuman>(100001, 0u, Tevra_Vector_3(10.0f, fFeet, 0.0f),
                                                    Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    ShockedHuman& rxFacing = Add<ShockedHuman>(100002, 0u, Tevra_Vector_3(-25.0f, fFeet, 0.0f),
                                               Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    // Team 2 ignores which way it looks: away at 10 it is still shocked, (30 - 10) / (30 - 6).
    ShockedHuman& rxMilitia = Add<ShockedHuman>(100003, 1u, Tevra_Vector_3(0.0f, fFeet, 10.0f),
                                                Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    PointTarget& rxPlayer = Add<PointTarget>(1001, Tevra_Vector_3(1.0f, 0.0f, 0.0f), 1);
    GLYNT_Explosion_System::Explode(xBlast, 1001, GLYNT_EXPLOSION_FLASH_GRENADE, 26);

    EXPECT_TRUE(rxLookingAway.m_xShocks.empty());
    ASSERT_EQ(rxFacing.m_xShocks.size(), 1u);
    EXPECT_NEAR(rxFacing.m_xShocks[0], 5.0f / 24.0f, 1e-4f);
    ASSERT_EQ(rxMilitia.m_xShocks.size(), 1u);
    EXPECT_NEAR(rxMilitia.m_xShocks[0], 20.0f / 24.0f, 1e-4f);
    EXPECT_TRUE(rxFacing.m_xDamage.empty());
    EXPECT_TRUE(rxPlayer.m_xDamage.empty());

    // The owner's team 1 and a blast without power: list 3; a frag grenade of the same owner: list 4.
    ASSERT_EQ(GLYNT_AI_SoundLists::GetNumSounds(3), 1u);
    EXPECT_EQ(GLYNT_AI_SoundLists::GetSound(3, 0)->m_uSource, 1001u);
    EXPECT_FLOAT_EQ(GLYNT_AI_SoundLists::GetSound(3, 0)->m_fRangeSquared, 900.0f);
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(50.0f, 0.0f, 0.0f), 1001, GLYNT_EXPLOSION_FRAG_GRENADE, 25);
    EXPECT_EQ(GLYNT_AI_SoundLists::GetNumSounds(4), 1u);
}

TEST_F(GLYNT_Explosion_SystemTest, WallsShrinkTheFlashAndItsInnerRadius)
{
    // Facing the blast 10 away behind a solid wall: the reach and the inner radius shrink to a fifth (6, 1.2).
    const Tevra_Vector_3 xFacing(-1.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xBlast(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(GLYNT_Explosion_System::GetDamageFactor({5.0f, 0.0f, 0.0f}, xFacing, xBlast, 6, false), 1.0f);
    EXPECT_NEAR(GLYNT_Explosion_System::GetDamageFactor({10.0f, 0.0f, 0.0f}, xFacing, xBlast, 6, false),
                20.0f / 24.0f, 1e-4f);
    s_xWalls = {{2.0f, MATERIAL_SOLID}};
    EXPECT_NEAR(GLYNT_Explosion_System::GetDamageFactor({5.0f, 0.0f, 0.0f}, xFacing, xBlast, 6, false),
                (6.0f - 5.0f) / (6.0f - 1.2f), 1e-4f);
    EXPECT_EQ(GLYNT_Explosion_System::GetDamageFactor({10.0f, 0.0f, 0.0f}, xFacing, xBlast, 6, false), 0.0f);
    // Type 0 and types without reach give nothing.
    EXPECT_EQ(GLYNT_Explosion_System::GetDamageFactor({0.5f, 0.0f, 0.0f}, xFacing, xBlast, 0, true), 0.0f);
}

TEST_F(GLYNT_Explosion_SystemTest, PowerlessTypesAndBadTypesHarmNothing)
{
    PointTarget& rxPlayer = Add<PointTarget>(1001, Tevra_Vector_3(0.5f, 0.0f, 0.0f));
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(), 1001, GLYNT_EXPLOSION_NONE, 52);
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(), 1001, GLYNT_EXPLOSION_MINEFIELD, 52);
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(), 1001, GLYNT_EXPLOSION_SMOKE_GRENADE, 27);
    {
        AssertCapture xAsserts;
        GLYNT_Explosion_System::Explode(Tevra_Vector_3(), 1001, GLYNT_NUM_EXPLOSION_TYPES, 52);
        EXPECT_EQ(xAsserts.Count(), 1u);
    }
    EXPECT_TRUE(rxPlayer.m_xDamage.empty());

    // The satchel charge's 600 reaches its inner radius in full.
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(), 1001, GLYNT_EXPLOSION_SATCHEL_CHARGE, 19);
    EXPECT_FLOAT_EQ(Taken(rxPlayer), 600.0f);
}

TEST_F(GLYNT_Explosion_SystemTest, AStallSparesOtherMachinesFromTheHostsPlayer)
{
    // Player 1000 is the host's own; 1001 plays on machine 1, whose silence for 2 s is a stall.
    GLYNT_NetworkSecurity::Initialise();
    Add<PointTarget>(1000, Tevra_Vector_3(20.0f, 0.0f, 0.0f));
    PointTarget& rxRemote = Add<PointTarget>(1001, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    Crate& rxCrate = Add<Crate>(200000, Tevra_Vector_3(-1.0f, 0.0f, 0.0f));
    for (u32 u = 0; u < 20; ++u)
    {
        m_xClock.AdvanceMs(100);
        GLYNT_NetworkSecurity::Update(0.1f);
    }
    ASSERT_TRUE(GLYNT_NetworkSecurity::IsActive());
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(), 1000, GLYNT_EXPLOSION_FRAG_GRENADE, WEAPON_FRAG);
    EXPECT_TRUE(rxRemote.m_xDamage.empty());
    EXPECT_FALSE(rxCrate.m_xDamage.empty());
    // The remote player's own blast is not held back.
    GLYNT_Explosion_System::Explode(Tevra_Vector_3(), 1001, GLYNT_EXPLOSION_FRAG_GRENADE, WEAPON_FRAG);
    EXPECT_EQ(rxRemote.m_xDamage.size(), 1u);
    GLYNT_NetworkSecurity::Shutdown();
}

TEST_F(GLYNT_Explosion_SystemTest, TheHostsMessageShowsDebrisShakesAndFlash)
{
    // The message reaches this machine's client as it is sent.
    GLYNT_Explosion_System::SendExplosionMessage(Tevra_Vector_3(0.0f, 0.0f, 0.0f), Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                 GLYNT_EXPLOSION_FRAG_GRENADE);
    GLYNT_Explosion_System::SendExplosionMessage(Tevra_Vector_3(), Tevra_Vector_3(), GLYNT_EXPLOSION_NONE);
    Tevra_Network::Update();
    ASSERT_EQ(s_xClientMessages.size(), 1u);
    EXPECT_EQ(s_xClientMessages[0], ExplosionBytes(Tevra_Vector_3(), 1));

    Tevra_Message xMessage;
    xMessage.Describe(GLYNT_MSG_EXPLOSION, 0, TEVRA_GUID_ALLCLIENTS, TEVRA_GUID_SERVER, 0.0f,
                      s_xClientMessages[0].data(), GLYNT_ExplosionMessageRecord::SIZE, false);
    ASSERT_TRUE(GLYNT_Explosion_System::HandleClientMessage(&xMessage));
    // Debris kind 2: 2 to 6 fragments with its parameters.
    EXPECT_GE(m_xWorld.m_uFragments, 2u);
    EXPECT_LE(m_xWorld.m_uFragments, 6u);
    EXPECT_EQ(m_xWorld.m_fFragmentA, 8.0f);
    EXPECT_EQ(m_xWorld.m_uFragmentFlags, 1u);
    // The camera 5 away, inside the shake's inner radius (4 .. 13: (13 - 5) / 9): a rumble, a shudder and a kick.
    EXPECT_EQ(m_xWorld.m_xShakes.GetNumShakes(), 3u);
    EXPECT_EQ(m_xWorld.m_fFlash, 0.0f);

    // A flash grenade 10 in front of the camera that looks at it.
    m_xWorld.m_xCamera = {0.0f, -1.0f, 10.0f};
    GLYNT_Explosion_System::PlayExplosionEffects(Tevra_Vector_3(), Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                 GLYNT_EXPLOSION_FLASH_GRENADE);
    EXPECT_NEAR(m_xWorld.m_fFlash, 20.0f / 24.0f, 1e-4f);
}

TEST_F(GLYNT_Explosion_SystemTest, BadExplosionMessagesShowNothing)
{
    struct Case
    {
        const char* pcWhat;
        std::vector<u8> xBytes;
    };
    std::vector<u8> xNaN = ExplosionBytes(Tevra_Vector_3(), 1);
    xNaN[3] = 0x7F;
    xNaN[2] = 0xC0;
    const Case axCases[] = {
        {"short", ExplosionBytes(Tevra_Vector_3(), 1, 27)},
        {"empty", {}},
        {"type 20", ExplosionBytes(Tevra_Vector_3(), 20)},
        {"type -1", ExplosionBytes(Tevra_Vector_3(), -1)},
        {"position not a number", xNaN},
    };
    for (const Case& rxCase : axCases)
    {
        RemoteReportCapture xReports;
        Tevra_Message xMessage;
        std::vector<u8> xBytes = rxCase.xBytes;
        xBytes.resize(xBytes.size() + 4); // room past the end that must not be read
        xMessage.Describe(GLYNT_MSG_EXPLOSION, 0, TEVRA_GUID_ALLCLIENTS, TEVRA_GUID_SERVER, 0.0f,
                          rxCase.xBytes.empty() ? nullptr : xBytes.data(), static_cast<u32>(rxCase.xBytes.size()),
                          false);
        AssertCapture xAsserts; // made here, so reported as this machine's fault
        EXPECT_FALSE(GLYNT_Explosion_System::HandleClientMessage(&xMessage)) << rxCase.pcWhat;
        EXPECT_EQ(xAsserts.Count(), 1u) << rxCase.pcWhat;
    }
    // Another machine cannot announce one: the front refuses it before any handler, with a report.
    {
        RemoteReportCapture xReports;
        FakeReceive(1, GLYNT_MSG_EXPLOSION, TEVRA_GUID_ALLCLIENTS, TEVRA_GUID_SERVER, ExplosionBytes({}, 1), false);
        Tevra_Network::Update();
        EXPECT_GE(xReports.Count(), 1u);
    }
    EXPECT_TRUE(s_xClientMessages.empty());
    EXPECT_EQ(m_xWorld.m_uFragments, 0u);
    EXPECT_EQ(m_xWorld.m_xShakes.GetNumShakes(), 0u);

    // A type from a create record or a smoke trail outside the table is remote input: logged, nothing shown.
    RemoteReportCapture xReports;
    EXPECT_EQ(GLYNT_Explosion_System::PlayReceivedExplosionEffects(Tevra_Vector_3(), Tevra_Vector_3(), 99), 0u);
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_EQ(m_xWorld.m_uFragments, 0u);
}

TEST_F(GLYNT_Explosion_SystemTest, RagdollsArePushedAwayWithinReach)
{
    Tevra_Vector_3 xPush;
    // A ragdoll box 5 away beyond the frag grenade's inner radius 3: (10 - 5) / 7 of 250 x 0.05, capped at 5.
    const Tevra_BoundingBox xBox(5.0f, 6.0f, -1.0f, 1.0f, -0.5f, 0.5f);
    ASSERT_TRUE(GLYNT_Explosion_System::GetRagdollPush({0.0f, 2.0f, 0.0f}, xBox, GLYNT_EXPLOSION_FRAG_GRENADE, xPush));
    EXPECT_NEAR(xPush.Magnitude(), std::min(250.0f * 5.0f / 7.0f * 0.05f, 5.0f), 1e-4f);
    EXPECT_GT(xPush.x, 0.0f);
    EXPECT_FALSE(GLYNT_Explosion_System::GetRagdollPush({-20.0f, 0.0f, 0.0f}, xBox, GLYNT_EXPLOSION_FRAG_GRENADE,
                                                        xPush));
}
