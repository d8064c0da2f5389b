// Switches: push and toggle uses with their message blocks, refused uses, the time since use, the client half's
// sounds, and the record.

#include "ObjectTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Switch.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/Tevra_DoorLiftSwitchRecords.h"

#include <cmath>

namespace
{
using Switch = Tevra_ServerEntity_Switch;
constexpr Tevra_Guid SWITCH = 100040;
constexpr u16 USE_MSG = TEST_MSG + 1;
constexpr u16 OFF_MSG = TEST_MSG + 2;

// The client half, with the sounds it plays written down.
class RecordingClientSwitch : public Tevra_ClientEntity_Switch
{
public:
    std::vector<u32> m_xPlayed;

protected:
    void PlaySound(u32 uIndex) override
    {
        m_xPlayed.push_back(uIndex);
        Tevra_ClientEntity_Switch::PlaySound(uIndex);
    }
};

bool BuildClientSwitch(Tevra_Message* pxMessage)
{
    if (pxMessage->GetMessageId() != TEVRA_MSG_SWITCH_CREATE)
        return false;
    TEVRA_NEW RecordingClientSwitch();
    return Tevra_Entity_System::DeliverMessageToClientEntity(pxMessage);
}

class SwitchTest : public ObjectTest
{
protected:
    // A switch whose use and off blocks each send one message to the server.
    Switch* MakeSwitch(u32 uFlags)
    {
        Switch* pxSwitch = TEVRA_NEW Switch(SWITCH);
        Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
        Tevra_StaticMessage xUse, xOff;
        xUse.m_uMessageId = USE_MSG;
        xUse.m_uTo = TEVRA_GUID_SERVER;
        xOff.m_uMessageId = OFF_MSG;
        xOff.m_uTo = TEVRA_GUID_SERVER;
        const u16 uUse = pxMessages->AddMessageToBlock(0, 0xFFFF, xUse);
        const u16 uOff = pxMessages->AddMessageToBlock(0, 0xFFFF, xOff);
        pxSwitch->SetMessageBlocks(uUse, uOff);
        pxSwitch->SetSwitchFlags(uFlags);
        return pxSwitch;
    }
    static std::vector<u16> BlocksSent()
    {
        std::vector<u16> xIds;
        for (const EntityEvent& xEvent : g_xEntityEvents)
            if (xEvent.xWhat == "server handler" && xEvent.uFrom == SWITCH)
                xIds.push_back(xEvent.uMessageId);
        return xIds;
    }
    void Command(Switch& rxSwitch, u16 uMessageId)
    {
        Deliver(rxSwitch, uMessageId, {});
        Tevra_Network::Update();
    }
};
} // namespace

// A toggle switch sends its use block, its off block, its use block; switch on and off act only when they change
// it; a push switch sends its use block on every use and ignores them.
TEST_F(SwitchTest, UsesSendTheirBlocks)
{
    Switch* pxSwitch = MakeSwitch(Switch::SWITCH_FLAG_ACTIVE | Switch::SWITCH_FLAG_TOGGLE);
    for (u32 u = 0; u < 3; ++u)
        Command(*pxSwitch, TEVRA_MSG_TRIGGER);
    EXPECT_EQ(BlocksSent(), (std::vector<u16>{USE_MSG, OFF_MSG, USE_MSG}));
    g_xEntityEvents.clear();
    Command(*pxSwitch, TEVRA_MSG_SWITCH_ON); // already on
    Command(*pxSwitch, TEVRA_MSG_SWITCH_OFF);
    Command(*pxSwitch, TEVRA_MSG_SWITCH_OFF);
    EXPECT_EQ(BlocksSent(), (std::vector<u16>{OFF_MSG}));

    g_xEntityEvents.clear();
    pxSwitch->SetSwitchFlags(Switch::SWITCH_FLAG_ACTIVE);
    Command(*pxSwitch, TEVRA_MSG_SWITCH_ON);
    Command(*pxSwitch, TEVRA_MSG_TRIGGER);
    Command(*pxSwitch, TEVRA_MSG_TRIGGER);
    EXPECT_EQ(BlocksSent(), (std::vector<u16>{USE_MSG, USE_MSG}));
    EXPECT_EQ(pxSwitch->GetTimeSinceUse(), 0.0f);
    for (u32 u = 0; u < 600; ++u) // 120 s: the time since use stops at 100
        Frame(200);
    EXPECT_EQ(pxSwitch->GetTimeSinceUse(), Switch::MAX_TIME_SINCE_USE);
}

// An inactive switch sends nothing; its clients play the refusal sound once. Two uses between two updates play the
// use sound once. The client half is made by the create message.
TEST_F(SwitchTest, ClientsHearUsesAndRefusals)
{
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = BuildClientSwitch;
    Tevra_Project_Entity::SetHooks(xHooks);
    Switch* pxSwitch = MakeSwitch(Switch::SWITCH_FLAG_ACTIVE);
    pxSwitch->SetSoundID(0, FIRST_SOUND_ID);
    pxSwitch->SetSoundID(1, FIRST_SOUND_ID + 1);
    pxSwitch->SendCreateMessage(TEVRA_GUID_UNREGISTERED);
    Tevra_Network::Update();
    auto* pxClient = dynamic_cast<RecordingClientSwitch*>(Tevra_Entity_System::FindClientEntity(SWITCH));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetSoundID(1), u32(FIRST_SOUND_ID + 1));

    auto UpdateClients = [&] {
        pxSwitch->SendClientUpdate();
        Tevra_Network::Update();
    };
    Command(*pxSwitch, TEVRA_MSG_TRIGGER);
    Frame();
    Command(*pxSwitch, TEVRA_MSG_TRIGGER);
    Frame();
    UpdateClients();
    UpdateClients();
    EXPECT_EQ(pxClient->m_xPlayed, (std::vector<u32>{Tevra_ClientEntity_Switch::SOUND_USED}));

    pxClient->m_xPlayed.clear();
    g_xEntityEvents.clear();
    Command(*pxSwitch, TEVRA_MSG_DEACTIVATE);
    Command(*pxSwitch, TEVRA_MSG_TRIGGER);
    EXPECT_TRUE(BlocksSent().empty());
    EXPECT_TRUE(pxSwitch->GetSwitchFlags() & Switch::SWITCH_FLAG_REFUSED);
    UpdateClients();
    UpdateClients();
    EXPECT_FALSE(pxSwitch->GetSwitchFlags() & Switch::SWITCH_FLAG_REFUSED);
    EXPECT_EQ(pxClient->m_xPlayed, (std::vector<u32>{Tevra_ClientEntity_Switch::SOUND_REFUSED}));

    AssertCapture xCapture;
    Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, std::vector<u8>(Switch::UPDATE_BYTES - 8), 9.0f);
    Deliver(*pxClient, TEVRA_MSG_SWITCH_CREATE, std::vector<u8>(Switch::UPDATE_BYTES), 9.0f);
    EXPECT_EQ(xCapture.Count(), 2u);
}

// Another machine may not use or switch the host's switches.
TEST_F(SwitchTest, CommandsFromAnotherMachineAreRefused)
{
    StartNetwork(eRole::Host);
    const s32 iMachine = ConnectMachine();
    Switch* pxSwitch = MakeSwitch(Switch::SWITCH_FLAG_ACTIVE | Switch::SWITCH_FLAG_TOGGLE);
    RemoteReportCapture xReports;
    for (u16 uId : {TEVRA_MSG_TRIGGER, TEVRA_MSG_SWITCH_ON, TEVRA_MSG_DEACTIVATE})
        FakeReceive(static_cast<u32>(iMachine), uId, SWITCH, SWITCH, {});
    Tevra_Network::Update();
    EXPECT_EQ(pxSwitch->GetSwitchFlags(), u32(Switch::SWITCH_FLAG_ACTIVE | Switch::SWITCH_FLAG_TOGGLE));
    EXPECT_EQ(xReports.Count(), 3u);
}

// The record reads back; another version and a time that is not a number are refused.
TEST_F(SwitchTest, TheRecordReadsBack)
{
    Switch* pxSwitch = MakeSwitch(Switch::SWITCH_FLAG_TOGGLE | Switch::SWITCH_FLAG_ON);
    pxSwitch->SetSoundID(1, 0x99);
    std::vector<u8> xBytes(pxSwitch->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    pxSwitch->WriteChunkBuffer(xOut);
    ASSERT_EQ(xBytes.size(), 24u);
    auto Read = [](const std::vector<u8>& xRecord, Tevra_Guid uGuid) {
        Switch* pxCopy = TEVRA_NEW Switch(uGuid);
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
        pxCopy->ReadChunkBuffer(xIn);
        return std::make_pair(pxCopy, !Tevra_EntityRecord::IsRefused(xIn));
    };
    const auto [pxCopy, bTaken] = Read(xBytes, SWITCH + 1);
    ASSERT_TRUE(bTaken);
    EXPECT_EQ(pxCopy->GetSwitchFlags(), pxSwitch->GetSwitchFlags());

    // The content writer's records: another version and a time that is not a number are refused.
    Tevra_DoorLiftSwitchRecords::Switch xWritten;
    xWritten.uFlags = Switch::SWITCH_FLAG_TOGGLE;
    std::vector<Tevra_DoorLiftSwitchRecords::Switch> xBad(2, xWritten);
    xBad[0].iVersion = 1;
    xBad[1].fTimeSinceUse = std::nanf("");
    for (std::size_t u = 0; u < xBad.size(); ++u)
    {
        AssertCapture xCapture;
        const auto [pxRefused, bRefusedTaken] = Read(Tevra_DoorLiftSwitchRecords::Write(xBad[u]), SWITCH + 2 + u);
        EXPECT_FALSE(bRefusedTaken) << u;
        EXPECT_EQ(pxRefused->GetSwitchFlags(), u32(Switch::SWITCH_FLAG_ACTIVE)) << u;
    }
}
