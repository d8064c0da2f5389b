// Pickups: the lifetime table, a level pickup's sleep and return, mission-area expiry, the host's touch test
// (reach, the multiplayer grace, the first player it accepts), the take sound on the clients, the records.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Entity/PhysicalObject/Tevra_PickupRecords.h"
#include "Independent/Light/Tevra_Photon.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <string>
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace
{
using Pickup = GLYNT_ServerEntity_Pickup;
// Further level pickups count up from this guid: the reach cases take 100301 to 100305, the check
// before the game starts takes 100350, so a new fixed guid must keep clear of those.
constexpr Tevra_Guid LEVEL_PICKUP = 100300;
constexpr Tevra_Guid PLAYER = 1000;

// A server player that takes what it is offered when it accepts the item.
class TestPlayer : public GLYNT_ServerEntity_PhysicalObject
{
public:
    // Tevra_Entity_Server is a virtual base, so this class, as the most derived one, must
    // initialise it itself; the call that GLYNT_ServerEntity_PhysicalObject makes for it is
    // skipped here.
    TestPlayer(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, bool bAccepts = true)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_PhysicalObject(uGuid, GLYNTEntityClass_Player),
          m_bAccepts(bAccepts)
    {
        SetPosition(xPosition);
        StopClientUpdates();
    }
    bool CanPickUp(s32) const override { return m_bAccepts; }
    // Writes down the pickup and its kind and reports success; an empty m_xTaken is how the tests
    // see that nothing was handed over.
    bool PickUp(Tevra_Guid uPickup, s32 iKind, s32, bool) override
    {
        m_xTaken.push_back({uPickup, iKind});
        return true;
    }
    // Empty, so that the player puts no updates of its own among the sent messages the tests read.
    void SendClientUpdate() override {}
    bool m_bAccepts;
    std::vector<std::pair<Tevra_Guid, s32>> m_xTaken;
};

// The client pickup with the take sounds it plays written down.
class RecordingPickup : public GLYNT_ClientEntity_Pickup
{
public:
    std::vector<u32> m_xSounds;

protected:
    // Does not call the base class: a sound ID ends up in the list instead of being played.
    void PlayTakeSound(u32 uSoundID) override { m_xSounds.push_back(uSoundID); }
};

// Level pickups are built from a written chunk record through CreateFromChunk, so these tests also
// run the record reader; pickups made during play come from CreatePickup or CreateWeaponPickup
// instead.
class PickupTest : public LevelObjectTest
{
protected:
    // Gives null when the record is refused or another type is made, so callers check the result
    // first. Fields not set here keep the record's defaults.
    Pickup* LevelPickup(s32 iItem, f32 fLifetime, Tevra_Guid uGuid = LEVEL_PICKUP)
    {
        GLYNT_LevelObjectRecords::Pickup xRecord;
        xRecord.iItemType = iItem;
        xRecord.fLifetime = fLifetime;
        return dynamic_cast<Pickup*>(Make(Pickup::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
    }
    // Updates of the pickup over the seconds, 100 ms each.
    void Run(Pickup& rxPickup, f32 fSeconds)
    {
        // Adding 0.5 rounds to the nearest whole step: 5.05 s gives 51 updates, 3.45 s gives 35
        // and 0.1 s gives one. The loop ends early once the pickup is due for destruction, so it
        // is not updated after that.
        for (s32 i = static_cast<s32>(fSeconds * 10.0f + 0.5f); i > 0 && !rxPickup.IsDestroyPending(); --i)
        {
            Tick(100);
            rxPickup.Update();
        }
    }
};
} // namespace

// The sign of the lifetime holds the state: below zero is asleep, zero and above is awake. The
// exception is -666, which is negative yet awake and does not count down.
TEST_F(PickupTest, TheLifetimeTable)
{
    Pickup* pxPickup = LevelPickup(GLYNT_PICKUPITEM_AMMO, GLYNT_PICKUP_NEVER_EXPIRES);
    ASSERT_NE(pxPickup, nullptr);
    const struct
    {
        f32 fLifetime;
        bool bAsleep;
    } axCases[] = {{-666.0f, false}, {5.0f, false}, {0.0f, false}, {-30.0f, true}, {-2.0f, true}};
    for (const auto& rxCase : axCases)
    {
        pxPickup->SetLifetime(rxCase.fLifetime);
        EXPECT_EQ(pxPickup->IsAsleep(), rxCase.bAsleep) << rxCase.fLifetime;
    }
    // -666 never runs out.
    pxPickup->SetLifetime(GLYNT_PICKUP_NEVER_EXPIRES);
    // 600 updates; a value that still counted down would have moved by 60 and failed the
    // comparison.
    Run(*pxPickup, 60.0f);
    EXPECT_FLOAT_EQ(pxPickup->GetLifetime(), GLYNT_PICKUP_NEVER_EXPIRES);
    EXPECT_FALSE(pxPickup->IsDestroyPending());
}

// Follows one level pickup through its whole cycle: 5 s awake, 30 s asleep, then back with a
// lifetime that does not run out. Falling asleep removes the client half but keeps the server
// object.
TEST_F(PickupTest, ALevelPickupSleepsThirtySecondsAndComesBackForGood)
{
    Pickup* pxPickup = LevelPickup(GLYNT_PICKUPITEM_AMMO, 5.0f);
    ASSERT_NE(pxPickup, nullptr);
    // Makes the client half on this machine, so that there is something for the later destruct
    // message to remove.
    pxPickup->WriteCreateMessage(PLAYER);
    ASSERT_NE(Tevra_Entity_System::FindClientEntity(LEVEL_PICKUP), nullptr);

    // 51 updates make 5.1 s, just past the 5 s life. The sleep time is compared untouched below,
    // so a longer run would already have used some of it and failed.
    Run(*pxPickup, 5.05f);
    EXPECT_TRUE(pxPickup->IsAsleep());
    EXPECT_FLOAT_EQ(pxPickup->GetLifetime(), GLYNT_PICKUP_SLEEP_TIME);
    EXPECT_EQ(CountSent(TEVRA_MSG_DESTRUCT, LEVEL_PICKUP), 1u);
    Tevra_Entity_System::Update(); // the client half goes at the end of the frame
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(LEVEL_PICKUP), nullptr);
    // Asleep, it is not there to be taken or seen by a machine that joins.
    TestPlayer* pxPlayer = TEVRA_NEW TestPlayer(PLAYER, pxPickup->GetPosition());
    // The awake pickup has already sent a create message, so the checks compare against this count
    // and not against zero.
    const u32 uCreates = CountSent(GLYNT_MSG_CLIENTCREATE, LEVEL_PICKUP);
    pxPickup->WriteCreateMessage(PLAYER);
    EXPECT_EQ(CountSent(GLYNT_MSG_CLIENTCREATE, LEVEL_PICKUP), uCreates);

    // 29 of the 30 s, with the player standing on the spot the whole time: the sleep alone keeps
    // it from being taken.
    Run(*pxPickup, 29.0f);
    EXPECT_TRUE(pxPickup->IsAsleep());
    EXPECT_TRUE(pxPlayer->m_xTaken.empty());
    // Out of reach before the pickup wakes; left here, the player would take it as soon as it came
    // back.
    pxPlayer->SetPosition(Tevra_Vector_3(50.0f, 0.0f, 0.0f));
    // Brings the sleep to 30.1 s, just past its end.
    Run(*pxPickup, 1.1f);
    EXPECT_FALSE(pxPickup->IsAsleep());
    EXPECT_FLOAT_EQ(pxPickup->GetLifetime(), GLYNT_PICKUP_NEVER_EXPIRES);
    // Waking sends the create message by itself, with no WriteCreateMessage call here, and that
    // rebuilds the client half.
    EXPECT_EQ(CountSent(GLYNT_MSG_CLIENTCREATE, LEVEL_PICKUP), uCreates + 1);
    EXPECT_NE(Tevra_Entity_System::FindClientEntity(LEVEL_PICKUP), nullptr);
    Run(*pxPickup, 60.0f);
    EXPECT_FALSE(pxPickup->IsAsleep());
}

// Unlike a level pickup, one made at run time is destroyed when its life ends. The same 10 s life
// is run under different mission-area states: outside ends it at the first update, inside lets it
// last the full time, and near uses it up about three times as fast (10 / 3 = 3.33 s, between the
// 3.2 s and 3.5 s that are run).
TEST_F(PickupTest, ACreatedPickupGoesWhenItsLifeRunsOutFasterNearAMissionVolume)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    const struct
    {
        s32 iArea;
        f32 fSeconds;
        bool bGone;
    } axCases[] = {
        {Pickup::MISSION_AREA_OUTSIDE, 0.1f, true},
        {Pickup::MISSION_AREA_NEAR, 3.2f, false},
        {Pickup::MISSION_AREA_NEAR, 3.45f, true},
        {Pickup::MISSION_AREA_INSIDE, 9.9f, false},
        {Pickup::MISSION_AREA_INSIDE, 10.1f, true},
    };
    for (const auto& rxCase : axCases)
    {
        Pickup* pxPickup = Pickup::CreatePickup(GLYNT_PICKUPITEM_MEDKIT, Tevra_Vector_3(), 10.0f, Tevra_Vector_3());
        ASSERT_NE(pxPickup, nullptr);
        EXPECT_TRUE(pxPickup->IsCreatedAtRunTime());
        pxPickup->SetMissionAreaState(rxCase.iArea);
        Run(*pxPickup, rxCase.fSeconds);
        EXPECT_EQ(pxPickup->IsDestroyPending(), rxCase.bGone) << rxCase.iArea << " after " << rxCase.fSeconds;
        // Clears the case's pickup, including those that outlived their run, before the next one
        // is made at the same place.
        pxPickup->Destroy();
    }
}

TEST_F(PickupTest, ThePlayerWithinReachTakesItAfterTheMultiplayerGrace)
{
    // (dx^2 + dz^2 + (dy/2)^2) < 0.7; y points down.
    const struct
    {
        // Worked through: 0.8 along z gives 0.64 and is taken, 0.9 along x gives 0.81 and is not.
        // Height counts half, so 1.6 up gives 0.8 squared, 0.64, and 1.8 down gives 0.81. The
        // mixed case sums 0.25 + 0.25 + 0.16 = 0.66, still within.
        Tevra_Vector_3 xOffset;
        bool bTaken;
    } axCases[] = {
        {{0.0f, 0.0f, 0.8f}, true}, {{0.9f, 0.0f, 0.0f}, false}, {{0.0f, -1.6f, 0.0f}, true},
        {{0.0f, 1.8f, 0.0f}, false}, {{0.5f, -1.0f, 0.4f}, true},
    };
    Tevra_Guid uGuid = LEVEL_PICKUP;
    for (const auto& rxCase : axCases)
    {
        // A guid of its own for each case, so that no case meets the pickup of the one before.
        Pickup* pxPickup = LevelPickup(GLYNT_PICKUPITEM_MEDKIT, GLYNT_PICKUP_NEVER_EXPIRES, ++uGuid);
        ASSERT_NE(pxPickup, nullptr);
        TestPlayer* pxPlayer = TEVRA_NEW TestPlayer(PLAYER, pxPickup->GetPosition() + rxCase.xOffset);
        // One update is enough, because the multiplayer game type is not set until after these
        // cases and no grace applies yet.
        Run(*pxPickup, 0.1f);
        EXPECT_EQ(pxPickup->IsDestroyPending(), rxCase.bTaken) << rxCase.xOffset.x << " " << rxCase.xOffset.y;
        EXPECT_EQ(pxPlayer->m_xTaken.size(), rxCase.bTaken ? 1u : 0u);
        // The next case makes its player under the same guid, so this one has to be gone first.
        TEVRA_DELETE(pxPlayer);
        pxPickup->Destroy();
    }

    // In multiplayer a pickup made at a player's feet waits 1.25 s; the first player it accepts takes it.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    Pickup* pxPickup = Pickup::CreatePickup(GLYNT_PICKUPITEM_AMMO, Tevra_Vector_3(1.0f, 0.0f, 1.0f), 20.0f, Tevra_Vector_3());
    // All three players stand exactly on the pickup, so reach decides nothing between them; this
    // one differs only in refusing the item.
    TestPlayer* pxRefuses = TEVRA_NEW TestPlayer(PLAYER, Tevra_Vector_3(1.0f, 0.0f, 1.0f), false);
    TestPlayer* pxFirst = TEVRA_NEW TestPlayer(PLAYER + 1, Tevra_Vector_3(1.0f, 0.0f, 1.0f));
    TestPlayer* pxSecond = TEVRA_NEW TestPlayer(PLAYER + 2, Tevra_Vector_3(1.0f, 0.0f, 1.0f));
    // Twelve updates, 1.2 s, stay inside the 1.25 s grace; the one update after them reaches 1.3 s
    // and ends it.
    Run(*pxPickup, 1.2f);
    EXPECT_FALSE(pxPickup->IsDestroyPending());
    Run(*pxPickup, 0.1f);
    EXPECT_TRUE(pxPickup->IsDestroyPending());
    EXPECT_TRUE(pxRefuses->m_xTaken.empty());
    // Both would accept. The sum demands a single taker without fixing which of the two is asked
    // first.
    EXPECT_EQ(pxFirst->m_xTaken.size() + pxSecond->m_xTaken.size(), 1u);
    EXPECT_EQ(CountSent(GLYNT_MSG_CLIENTCREATE, pxPickup->GetGuid()), 1u);

    // The clients are told who took it (guaranteed), before the pickup goes.
    const std::vector<u16> xSent = SentIds(pxPickup->GetGuid());
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would wrap
    // round.
    ASSERT_GE(xSent.size(), 2u);
    EXPECT_EQ(xSent[xSent.size() - 2], TEVRA_MSG_PICKUP_COLLECT);
    EXPECT_EQ(xSent.back(), TEVRA_MSG_DESTRUCT);

    // Nothing is taken before the game starts.
    GLYNT_Game_State::Reset(false);
    Pickup* pxEarly = LevelPickup(GLYNT_PICKUPITEM_AMMO, GLYNT_PICKUP_NEVER_EXPIRES, LEVEL_PICKUP + 50);
    Run(*pxEarly, 2.0f);
    EXPECT_FALSE(pxEarly->IsDestroyPending());
}

TEST_F(PickupTest, EveryClientHalfPlaysTheTakeSoundAndFollowsTheHostsRecords)
{
    // The client constructor takes no guid; it picks up the pending one. That must be set before
    // the object is made and put back afterwards, or a client entity made later could take the
    // same guid.
    Tevra_Entity_System::SetPendingClientGuid(LEVEL_PICKUP);
    RecordingPickup* pxClient = TEVRA_NEW RecordingPickup();
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);

    GLYNT_Pickup_CreateData xCreate;
    xCreate.m_iItemType = GLYNT_PICKUPITEM_WEAPON;
    xCreate.m_fLifetime = 20.0f;
    std::vector<u8> xBytes(GLYNT_Pickup_CreateData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xCreate.Write(xWriter);
    Deliver(*pxClient, GLYNT_MSG_CLIENTCREATE, xBytes, 1.0f, GLYNTEntityClass_Pickup);
    EXPECT_EQ(pxClient->GetItemType(), GLYNT_PICKUPITEM_WEAPON);
    EXPECT_EQ(pxClient->GetMapIcon(), 32);
    EXPECT_TRUE(pxClient->IsUsable());

    // The weapon the pickup shows.
    Deliver(*pxClient, GLYNT_MSG_PICKUP_SWAPPED, LittleEndian32({0}), 2.0f);
    EXPECT_EQ(pxClient->GetShapeID(), Tevra_HashName("objects/pickups/weapon/weaponPickup.TVX"));

    // Taken by a player: the item's sound; gone without a taker: none.
    auto Collect = [&](Tevra_Guid uCollector) {
        Tevra_PickupCollect xRecord;
        xRecord.m_uCollector = uCollector;
        xRecord.m_bDestroy = true;
        std::vector<u8> xData(Tevra_PickupCollect::SIZE);
        Tevra_RecordWriter xCollectWriter(xData.data(), static_cast<u32>(xData.size()));
        xRecord.Write(xCollectWriter);
        Deliver(*pxClient, TEVRA_MSG_PICKUP_COLLECT, xData, 3.0f);
    };
    // Both collect records ask for destruction, but no entity system update runs in between, so
    // pxClient is still there for the second one.
    Collect(TEVRA_GUID_UNREGISTERED);
    EXPECT_TRUE(pxClient->m_xSounds.empty());
    Collect(PLAYER);
    EXPECT_EQ(pxClient->m_xSounds, std::vector<u32>{1524});

    // A create record of the wrong size or with an item outside the table is refused.
    AssertCapture xCapture;
    Deliver(*pxClient, GLYNT_MSG_CLIENTCREATE, std::vector<u8>(10), 4.0f, GLYNTEntityClass_Pickup);
    // Item 12 lies outside the table. The record is written again over the same buffer, so its
    // size is right and the item alone causes the refusal.
    xCreate.m_iItemType = 12;
    Tevra_RecordWriter xBadWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xCreate.Write(xBadWriter);
    Deliver(*pxClient, GLYNT_MSG_CLIENTCREATE, xBytes, 5.0f, GLYNTEntityClass_Pickup);
    // One assert for each refused record; the item read from the first, good record must survive
    // both.
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_EQ(pxClient->GetItemType(), GLYNT_PICKUPITEM_WEAPON);
}

TEST_F(PickupTest, RecordsOfBothVersionsLoadAndOthersAreRefused)
{
    GLYNT_LevelObjectRecords::Pickup xRecord;
    xRecord.iItemType = GLYNT_PICKUPITEM_WEAPON;
    xRecord.fLifetime = 12.0f;
    xRecord.uWeaponType = 15;
    const std::string xModel = GLYNT_PickupItems::GetWeaponModelPath(15);
    EXPECT_EQ(xModel, "objects/pickups/weapon/Shavoff_pickup.TVX");
    EXPECT_EQ(GLYNT_PickupItems::GetWeaponModelPath(0), "objects/pickups/weapon/weaponPickup.TVX");
    // The paths are compared as exact text, so the backslashes and the lower-case extension of
    // this entry matter.
    EXPECT_EQ(GLYNT_PickupItems::GetWeaponModelPath(49), "objects\\pickups\\weapon\\weaponPickup.tvx");
    // The model follows the item: a record that already holds it saves back the same.
    xRecord.xStatic.xPhysical.xEngine.m_uShapeID = Tevra_HashName(xModel.c_str());
    Pickup* pxPickup = dynamic_cast<Pickup*>(Make(Pickup::CreateFromChunk, LEVEL_PICKUP, GLYNT_LevelObjectRecords::Write(xRecord)));
    ASSERT_NE(pxPickup, nullptr);
    EXPECT_EQ(pxPickup->GetItemType(), GLYNT_PICKUPITEM_WEAPON);
    EXPECT_EQ(pxPickup->GetWeaponType(), 15u);
    EXPECT_EQ(pxPickup->GetShapeID(), Tevra_HashName(xModel.c_str()));
    // Compares the whole saved record byte for byte, so a field lost or changed in loading shows
    // up here.
    EXPECT_EQ(Save(*pxPickup), GLYNT_LevelObjectRecords::Write(xRecord));

    // xRecord still holds weapon type 15 and the weapon model's hash. The loaded pickup
    // nevertheless reports weapon 0 and the keycard model: version 0 yields no weapon type, and
    // the item decides the model, not the stored shape.
    xRecord.uVersion = 0;
    xRecord.iItemType = GLYNT_PICKUPITEM_KEYCARD;
    Pickup* pxOld = dynamic_cast<Pickup*>(Make(Pickup::CreateFromChunk, LEVEL_PICKUP + 1, GLYNT_LevelObjectRecords::Write(xRecord)));
    ASSERT_NE(pxOld, nullptr);
    EXPECT_EQ(pxOld->GetWeaponType(), 0u);
    EXPECT_EQ(pxOld->GetShapeID(), Tevra_HashName("objects\\pickups\\keycard\\keycard.TVX"));

    xRecord.uVersion = 2;
    InputRefusalCapture xCapture;
    EXPECT_EQ(Make(Pickup::CreateFromChunk, LEVEL_PICKUP + 2, GLYNT_LevelObjectRecords::Write(xRecord)), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Invalid chunk version. (2)"));
}

TEST_F(PickupTest, AFlagBallLightsItsSurroundingsWhileItLies)
{
    Tevra_Photon::Initialise();
    // The light is counted against this starting number, so other dynamic photons do not disturb
    // the test.
    const u32 uBefore = Tevra_Photon::GetNumberOfDynamicPhotons();
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    Pickup* pxBall = Pickup::CreatePickup(GLYNT_PICKUPITEM_FLAGBALL_A, Tevra_Vector_3(), 30.0f, Tevra_Vector_3());
    ASSERT_NE(pxBall, nullptr);
    auto* pxClient = dynamic_cast<GLYNT_ClientEntity_Pickup*>(Tevra_Entity_System::FindClientEntity(pxBall->GetGuid()));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetItemType(), GLYNT_PICKUPITEM_FLAGBALL_A);
    EXPECT_EQ(Tevra_Photon::GetNumberOfDynamicPhotons(), uBefore + 1);
    pxBall->DestroyAndNotifyClients();
    // The light belongs to the client half, so the count drops back once the entity system has
    // removed that half at the end of the frame.
    Tevra_Entity_System::Update();
    EXPECT_EQ(Tevra_Photon::GetNumberOfDynamicPhotons(), uBefore);
    Tevra_Photon::Shutdown();
}

// A weapon pickup's create data names only its model, which most weapons share: the host names the weapon after
// it, and again when a player swaps his own for it. The client half is a use target offering that weapon; taken
// by this machine's player it offers nothing more, until the host's notice says what lies there now.
TEST_F(PickupTest, AWeaponPickupIsAUseTargetOfTheWeaponTheHostNames)
{
    Pickup* pxPickup =
        Pickup::CreateWeaponPickup(GLYNT_WEAPON_AK47, Tevra_Vector_3(0.0f, 0.0f, 2.0f), 20.0f, Tevra_Vector_3());
    ASSERT_NE(pxPickup, nullptr);
    const Tevra_Guid uPickup = pxPickup->GetGuid();
    // Lists the weapons named by this pickup's notices in the order sent, putting each together
    // from the two low bytes of the four-byte little-endian payload.
    auto Notices = [&] {
        std::vector<u32> xTypes;
        for (const SentMessage& rxSent : s_xSent)
            if (rxSent.uId == GLYNT_MSG_PICKUP_SWAPPED && rxSent.uFrom == uPickup && rxSent.xData.size() == 4)
                xTypes.push_back(rxSent.xData[0] | (rxSent.xData[1] << 8));
        return xTypes;
    };
    ASSERT_FALSE(s_xSent.empty());
    EXPECT_EQ(s_xSent.back().uId, GLYNT_MSG_PICKUP_SWAPPED) << "right after the create message";
    EXPECT_EQ(Notices(), std::vector<u32>{GLYNT_WEAPON_AK47});

    GLYNT_UseTarget* pxTarget = GLYNT_UseTarget::FindByGuid(uPickup);
    ASSERT_NE(pxTarget, nullptr);
    EXPECT_EQ(pxTarget->GetCategory(), GLYNT_UseTarget::CATEGORY_PICKUP);
    EXPECT_TRUE(pxTarget->IsWeaponPickup());
    // Starting values that differ from the expected answers, so the checks prove that
    // GetPickupWeapon wrote both.
    s32 iWeapon = -1;
    u16 usAmmo = 0;
    ASSERT_TRUE(pxTarget->GetPickupWeapon(iWeapon, usAmmo));
    EXPECT_EQ(iWeapon, GLYNT_WEAPON_AK47);
    EXPECT_EQ(usAmmo, 0xFFFF) << "the rounds are the host's to say";
    EXPECT_TRUE(pxTarget->IsUsable());
    // Looked at from 1.5 m, at eye height: the weapon to take, in a box the aim crosses.
    f32 fBest = 3.5f;
    EXPECT_EQ(pxTarget->QueryUse(Tevra_Vector_3(0.0f, -1.7f, 0.5f), Tevra_Vector_3(0.0f, 0.0f, 1.0f), fBest),
              GLYNT_UseTarget::USE_WEAPON_PICKUP);
    Tevra_BoundingBox xBox;
    ASSERT_TRUE(pxTarget->GetUseBox(xBox));
    // y points down, so MinY is the top of the box: it must rise more than 1 m above the pickup
    // for a level look from eye height to meet it, and it must enclose the pickup's z of 2.
    EXPECT_TRUE(xBox.MinY < -1.0f && xBox.MaxY >= 0.0f && xBox.MinZ < 2.0f && xBox.MaxZ > 2.0f);

    // Marks the use target on this machine only; the host's pickup stays in place and can still
    // swap its weapon.
    pxTarget->SetTaken();
    EXPECT_FALSE(pxTarget->IsUsable());
    pxPickup->SwapWeapon(GLYNT_WEAPON_SHOTGUN);
    EXPECT_EQ(Notices(), (std::vector<u32>{GLYNT_WEAPON_AK47, GLYNT_WEAPON_SHOTGUN}));
    // Nothing here clears the taken mark directly: the host's notice does it, and brings the new
    // weapon with it.
    EXPECT_TRUE(pxTarget->IsUsable());
    ASSERT_TRUE(pxTarget->GetPickupWeapon(iWeapon, usAmmo));
    EXPECT_EQ(iWeapon, GLYNT_WEAPON_SHOTGUN);
}
