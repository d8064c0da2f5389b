// The game's doors, lifts and switches: their records, the game's create and update records on the client, a
// create message of another kind refused, and the switch's sounds and indestructibility.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ServerEntity_Door.h"
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ServerEntity_Lift.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ServerEntity_Switch.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_SwitchRecords.h"

#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace
{
// The guids lie ten apart so that a test can use small offsets for further entities of a kind:
// DOOR + 5 is 100215, still below LIFT at 100220. Keep that spacing when adding offsets, or two
// entities would claim one guid.
constexpr Tevra_Guid DOOR = 100210;
constexpr Tevra_Guid LIFT = 100220;
constexpr Tevra_Guid SWITCH = 100230;

// The nine sounds hold their index plus one, so a client that reports 9 for index 8 has received
// the whole list in order. The extra word is set even for version 0, where the loaded door is
// expected to report 0 instead.
GLYNT_LevelObjectRecords::Door DoorRecord(s32 iVersion)
{
    GLYNT_LevelObjectRecords::Door xRecord;
    xRecord.iVersion = iVersion;
    xRecord.uExtraWord = 0xABCD;
    xRecord.xEngine.xOpenPosition = {0.0f, -2.0f, 0.0f};
    xRecord.xEngine.auSounds = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    return xRecord;
}

// Two stops at different heights give CallToStop(1) somewhere to travel to; with a single stop the
// lift could not be shown moving.
GLYNT_LevelObjectRecords::Lift LiftRecord(s32 iVersion)
{
    GLYNT_LevelObjectRecords::Lift xRecord;
    xRecord.iVersion = iVersion;
    xRecord.xEngine.xStops = {{0.0f, 0.0f, 0.0f}, {0.0f, -4.0f, 0.0f}};
    return xRecord;
}

// The client switch with the sounds it plays written down.
class RecordingSwitch : public GLYNT_ClientEntity_Switch
{
public:
    std::vector<u32> m_xPlayed;

protected:
    // Replaces the base class's playing altogether. Indices are kept in the order of the calls, so
    // a test can check which of two sounds from one record came first; the list grows until the
    // test clears it.
    void PlaySound(u32 uIndex) override { m_xPlayed.push_back(uIndex); }
};

class DoorLiftSwitchTest : public LevelObjectTest
{
};
} // namespace

// Make loads an entity from the bytes the content writer produces and Save turns it back into
// bytes, so comparing the two byte for byte also covers fields that have no check of their own
// here.
TEST_F(DoorLiftSwitchTest, DoorAndLiftRecordsKeepTheirWordsAndRefuseUnknownVersions)
{
    // Version 0 has no extra word; version 1 keeps it through save and load; both save as version 1.
    auto* pxOld = dynamic_cast<GLYNT_ServerEntity_Door*>(
        Make(GLYNT_ServerEntity_Door::CreateFromChunk, DOOR, GLYNT_LevelObjectRecords::Write(DoorRecord(0))));
    // The cast gives null both for a refused record and for an entity of another type; the test
    // must stop here because the next lines dereference the pointer.
    ASSERT_NE(pxOld, nullptr);
    EXPECT_EQ(pxOld->GetExtraWord(), 0u);
    // The old door had no word to keep, so its expected save is a version 1 record with the word
    // 0, not the bytes it was loaded from.
    GLYNT_LevelObjectRecords::Door xNoWord = DoorRecord(1);
    xNoWord.uExtraWord = 0;
    EXPECT_EQ(Save(*pxOld), GLYNT_LevelObjectRecords::Write(xNoWord));
    auto* pxDoor = dynamic_cast<GLYNT_ServerEntity_Door*>(
        Make(GLYNT_ServerEntity_Door::CreateFromChunk, DOOR + 1, GLYNT_LevelObjectRecords::Write(DoorRecord(1))));
    ASSERT_NE(pxDoor, nullptr);
    EXPECT_EQ(pxDoor->GetExtraWord(), 0xABCDu);
    EXPECT_EQ(Save(*pxDoor), GLYNT_LevelObjectRecords::Write(DoorRecord(1)));

    auto* pxLift = dynamic_cast<GLYNT_ServerEntity_Lift*>(
        Make(GLYNT_ServerEntity_Lift::CreateFromChunk, LIFT, GLYNT_LevelObjectRecords::Write(LiftRecord(0))));
    ASSERT_NE(pxLift, nullptr);
    EXPECT_EQ(pxLift->GetNumberOfStops(), 2u);
    EXPECT_EQ(Save(*pxLift), GLYNT_LevelObjectRecords::Write(LiftRecord(0)));

    // Declared before the two refused loads and alive to the end of the test, so that it covers
    // both. Which reports they make is not checked here, just that nothing is made.
    AssertCapture xCapture;
    // The newest versions differ by kind: the door loads 0 and 1, so 2 is its first unknown one,
    // while for the lift 1 is already unknown.
    EXPECT_EQ(Make(GLYNT_ServerEntity_Door::CreateFromChunk, DOOR + 2, GLYNT_LevelObjectRecords::Write(DoorRecord(2))),
              nullptr);
    EXPECT_EQ(Make(GLYNT_ServerEntity_Lift::CreateFromChunk, LIFT + 2, GLYNT_LevelObjectRecords::Write(LiftRecord(1))),
              nullptr);
    // A null result alone would not show that a refused entity was also left out of the entity
    // system, so both guids are looked up as well.
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(DOOR + 2), nullptr);
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(LIFT + 2), nullptr);
}

TEST_F(DoorLiftSwitchTest, ClientsFollowTheGameRecordsOfDoorsAndLifts)
{
    auto* pxDoor = dynamic_cast<GLYNT_ServerEntity_Door*>(
        Make(GLYNT_ServerEntity_Door::CreateFromChunk, DOOR, GLYNT_LevelObjectRecords::Write(DoorRecord(1))));
    auto* pxLift = dynamic_cast<GLYNT_ServerEntity_Lift*>(
        Make(GLYNT_ServerEntity_Lift::CreateFromChunk, LIFT, GLYNT_LevelObjectRecords::Write(LiftRecord(0))));
    ASSERT_TRUE(pxDoor && pxLift);
    // Writing the create messages is what brings the client halves into being: they are looked up
    // further down with no other step between.
    pxDoor->WriteCreateMessage(1000);
    pxLift->WriteCreateMessage(1000);
    // Other messages may be in the list and are skipped. The loop would also pass if neither
    // create message had been sent; the count after it closes that gap.
    for (const SentMessage& rxSent : s_xSent)
    {
        if (rxSent.uId == TEVRA_MSG_DOOR_CREATE || rxSent.uId == TEVRA_MSG_LIFT_CREATE)
        {
            EXPECT_EQ(rxSent.xData.size(), rxSent.uId == TEVRA_MSG_DOOR_CREATE ? GLYNT_ServerEntity_Door::CREATE_BYTES
                                                                               : GLYNT_ServerEntity_Lift::CREATE_BYTES);
            EXPECT_TRUE(rxSent.bGuaranteed);
        }
    }
    // The sum would accept two messages of one kind, but finding both client halves below shows
    // that each kind arrived.
    EXPECT_EQ(CountSent(TEVRA_MSG_DOOR_CREATE, DOOR) + CountSent(TEVRA_MSG_LIFT_CREATE, LIFT), 2u);
    auto* pxClientDoor = dynamic_cast<GLYNT_ClientEntity_Door*>(Tevra_Entity_System::FindClientEntity(DOOR));
    auto* pxClientLift = dynamic_cast<GLYNT_ClientEntity_Lift*>(Tevra_Entity_System::FindClientEntity(LIFT));
    ASSERT_TRUE(pxClientDoor && pxClientLift);
    EXPECT_EQ(pxClientDoor->GetDoorState(), Tevra_ServerEntity_Door::ADS_CLOSED);
    // Index 8 is the last of the nine sounds and DoorRecord gives it 9, so a list cut short or
    // shifted on its way to the client fails here.
    EXPECT_EQ(pxClientDoor->GetSoundID(8), 9u);
    EXPECT_EQ(pxClientLift->GetLiftState(), Tevra_ServerEntity_Lift::ALS_STOPPED);

    // A moving lift is state 1 on the clients; the door's update carries its state at 60.
    pxLift->CallToStop(1);
    // The client half learns of the movement from this record, so the state is read after the send
    // and not straight after the call to the stop.
    pxLift->SendClientUpdate();
    EXPECT_EQ(pxClientLift->GetLiftState(), Tevra_ServerEntity_Lift::ALS_MOVING);
    // The door is opened by a message where the lift was called directly. The network update comes
    // before the send because the record must already hold the opening state.
    Deliver(*pxDoor, TEVRA_MSG_ACTIVATE, {});
    Tevra_Network::Update();
    pxDoor->SendClientUpdate();
    EXPECT_EQ(s_xSent.back().xData.size(), GLYNT_ServerEntity_Door::UPDATE_BYTES);
    EXPECT_EQ(pxClientDoor->GetDoorState(), Tevra_ServerEntity_Door::ADS_OPENING);
}

TEST_F(DoorLiftSwitchTest, ACreateMessageOfAnotherKindMakesNoDoor)
{
    auto* pxDoor = dynamic_cast<GLYNT_ServerEntity_Door*>(
        Make(GLYNT_ServerEntity_Door::CreateFromChunk, DOOR, GLYNT_LevelObjectRecords::Write(DoorRecord(1))));
    ASSERT_NE(pxDoor, nullptr);
    // Message id and size are those of a proper door create message; the classification is the one
    // thing wrong, so the refusal can be put down to it.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_DOOR_CREATE, GLYNT_ServerEntity_Door::CREATE_BYTES,
                                                            TevraEntityClass_Lift);
    ASSERT_NE(pxMessage, nullptr);
    // Gives the payload known contents, since the test fills in no fields of its own.
    std::memset(pxMessage->GetData(), 0, GLYNT_ServerEntity_Door::CREATE_BYTES);
    // DOOR + 5 belongs to no entity, unlike DOOR, which has a real server door. The lookup at the
    // end would mean nothing with a guid already in use.
    pxMessage->SetFrom(DOOR + 5);
    {
        AssertCapture xCapture;
        EXPECT_EQ(GLYNT_ClientEntity_Door::CreateFromMessage(pxMessage), nullptr);
        // The expected text is the failed condition as it is spelled in the maker, so rewording
        // that assertion means changing this string too.
        EXPECT_TRUE(xCapture.HasMessage("pxMessage->GetEntityClassification() == TevraEntityClass_Door"));
    }
    // A refused message still belongs to the caller, which has to free it.
    Tevra_Network::FreeMessage(pxMessage);
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(DOOR + 5), nullptr);
}

// Each kind's maker takes only its own create message for its own classification.
TEST_F(DoorLiftSwitchTest, EachMakerTakesOnlyItsOwnCreateMessageAndClassification)
{
    // Each row is wrong in one respect: the first has the right id with the wrong classification,
    // the other two the right classification with the wrong id. The door with a wrong
    // classification is covered by the test before this one.
    const struct
    {
        Tevra_Entity_Client* (*pfnMake)(Tevra_Message*);
        u16 uMessageId;
        u16 uClassification;
        const char* pcReport;
    } axCases[] = {
        {GLYNT_ClientEntity_Lift::CreateFromMessage, TEVRA_MSG_LIFT_CREATE, TevraEntityClass_Door,
         "pxMessage->GetEntityClassification() == TevraEntityClass_Lift"},
        {GLYNT_ClientEntity_Lift::CreateFromMessage, TEVRA_MSG_DOOR_CREATE, TevraEntityClass_Lift,
         "pxMessage->GetMsgID() == TEVRA_MSG_LIFT_CREATE"},
        {GLYNT_ClientEntity_Door::CreateFromMessage, TEVRA_MSG_LIFT_CREATE, TevraEntityClass_Door,
         "pxMessage->GetMsgID() == TEVRA_MSG_DOOR_CREATE"},
    };
    for (const auto& rxCase : axCases)
    {
        // The door's size is used for the lift maker as well; the reports expected here name the
        // id or the classification, not the size.
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(rxCase.uMessageId, GLYNT_ServerEntity_Door::CREATE_BYTES,
                                                                rxCase.uClassification);
        ASSERT_NE(pxMessage, nullptr);
        std::memset(pxMessage->GetData(), 0, GLYNT_ServerEntity_Door::CREATE_BYTES);
        pxMessage->SetFrom(LIFT + 5);
        {
            AssertCapture xCapture;
            EXPECT_EQ(rxCase.pfnMake(pxMessage), nullptr) << rxCase.pcReport;
            EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport)) << rxCase.pcReport;
        }
        Tevra_Network::FreeMessage(pxMessage);
    }
    // One lookup after the loop is enough, because all three rows send from the same guid.
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(LIFT + 5), nullptr);
}

TEST_F(DoorLiftSwitchTest, SwitchSoundsFollowTheUseTimerAndTheRefusedFlag)
{
    GLYNT_LevelObjectRecords::Switch xRecord;
    xRecord.xEngine.auSounds = {21, 22};
    auto* pxSwitch = dynamic_cast<GLYNT_ServerEntity_Switch*>(
        Make(GLYNT_ServerEntity_Switch::CreateFromChunk, SWITCH, GLYNT_LevelObjectRecords::Write(xRecord)));
    ASSERT_NE(pxSwitch, nullptr);
    EXPECT_EQ(Save(*pxSwitch), GLYNT_LevelObjectRecords::Write(xRecord));

    // The recording switch is built by hand instead of by the maker, so its guid has to be set as
    // pending before construction. It is reset right after, so that a later client entity does not
    // pick up SWITCH.
    Tevra_Entity_System::SetPendingClientGuid(SWITCH);
    RecordingSwitch* pxClient = TEVRA_NEW RecordingSwitch();
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    // Builds the bytes of one update record, sized exactly to SIZE, from the two fields the sounds
    // depend on.
    auto Record = [](f32 fTimer, u32 uFlags) {
        GLYNT_Switch_UpdateData xData;
        xData.m_fTimeSinceUse = fTimer;
        xData.m_uSwitchFlags = uFlags;
        std::vector<u8> xBytes(GLYNT_Switch_UpdateData::SIZE);
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        xData.Write(xWriter);
        return xBytes;
    };
    GLYNT_Switch_CreateData xCreate;
    // This is the timer value the first update is compared with: the first row repeats 100, which
    // is no drop, and so plays nothing.
    xCreate.m_fTimeSinceUse = 100.0f;
    xCreate.m_auSounds[0] = 21;
    xCreate.m_auSounds[1] = 22;
    std::vector<u8> xCreateBytes(GLYNT_Switch_CreateData::SIZE);
    Tevra_RecordWriter xWriter(xCreateBytes.data(), static_cast<u32>(xCreateBytes.size()));
    xCreate.Write(xWriter);
    Deliver(*pxClient, TEVRA_MSG_SWITCH_CREATE, xCreateBytes, 1.0f);
    EXPECT_EQ(pxClient->GetSoundID(1), 22u);

    // The rows run in order on one switch, each compared with the timer of the row before: 100 to
    // 0.2 is a drop and plays the use sound, 0.2 to 0.4 is a rise and does not, 0.6 to 0.1 drops
    // again. Flag value 2 adds the refusal sound whatever the timer does, after the use sound when
    // both apply. Reordering rows changes the expected results.
    const struct
    {
        f32 fTimer;
        u32 uFlags;
        std::vector<u32> xPlayed;
    } axCases[] = {
        {100.0f, 1, {}},                       // held at 100: nothing
        {0.2f, 1, {Tevra_ClientEntity_Switch::SOUND_USED}}, // dropped: fired
        {0.4f, 1, {}},                         // rose (even if it fired twice meanwhile): nothing
        {0.5f, 0 | 2, {Tevra_ClientEntity_Switch::SOUND_REFUSED}},
        {0.6f, 2, {Tevra_ClientEntity_Switch::SOUND_REFUSED}}, // every record with the flag
        {0.1f, 3, {Tevra_ClientEntity_Switch::SOUND_USED, Tevra_ClientEntity_Switch::SOUND_REFUSED}},
    };
    // Delivery times must move forward: the create data came at 1, and the six updates follow at 3
    // to 8.
    f32 fTime = 2.0f;
    for (const auto& rxCase : axCases)
    {
        pxClient->m_xPlayed.clear();
        Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, Record(rxCase.fTimer, rxCase.uFlags), fTime += 1.0f);
        EXPECT_EQ(pxClient->m_xPlayed, rxCase.xPlayed) << rxCase.fTimer;
    }

    // Shot, the switch keeps its health.
    GLYNT_DamageRecord xDamage;
    xDamage.m_fAmount = 500.0f;
    xDamage.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
    // Read from the switch instead of written as a number, so the check holds whatever health the
    // record gives.
    const f32 fHealth = pxSwitch->GetHealth();
    pxSwitch->ApplyDamage(xDamage);
    EXPECT_FLOAT_EQ(pxSwitch->GetHealth(), fHealth);
    EXPECT_FALSE(pxSwitch->IsDestroyPending());
}

TEST_F(DoorLiftSwitchTest, SwitchCommandsAreTheHostsOwnAndItsRecordsReachTheClients)
{
    GLYNT_LevelObjectRecords::Switch xRecord;
    auto* pxSwitch = dynamic_cast<GLYNT_ServerEntity_Switch*>(
        Make(GLYNT_ServerEntity_Switch::CreateFromChunk, SWITCH, GLYNT_LevelObjectRecords::Write(xRecord)));
    ASSERT_NE(pxSwitch, nullptr);
    pxSwitch->WriteCreateMessage(1000);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(s_xSent.empty());
    EXPECT_EQ(s_xSent.back().xData.size(), GLYNT_Switch_CreateData::SIZE);
    auto* pxClient = dynamic_cast<GLYNT_ClientEntity_Switch*>(Tevra_Entity_System::FindClientEntity(SWITCH));
    ASSERT_NE(pxClient, nullptr);

    Deliver(*pxSwitch, TEVRA_MSG_TRIGGER, {});
    // No time passes between the trigger and this read, so the host's timer must be exactly at its
    // restart value. The client is checked after the update that carries it.
    EXPECT_FLOAT_EQ(pxSwitch->GetTimeSinceUse(), 0.0f);
    pxSwitch->SendClientUpdate();
    EXPECT_EQ(s_xSent.back().xData.size(), GLYNT_Switch_UpdateData::SIZE);
    EXPECT_FLOAT_EQ(pxClient->GetTimeSinceUse(), 0.0f);
}
