// The game's entity hooks: which messages are fresh, which create messages build which client halves, when a
// client asks the host for a create message, and which early messages are dropped.

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
bool EntitySystemHandler(Tevra_Message*)
{
    return true;
}

// A message made here, with no data.
struct Message
{
    Message(u16 uMessageId, u16 uClassification, Tevra_Guid uTo, Tevra_Guid uFrom, f32 fSent = 0.0f)
    {
        xMessage.Describe(uMessageId, uClassification, uTo, uFrom, fSent, nullptr, 0, false);
    }
    Tevra_Message xMessage;
};

class GameEntitySystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Entity_System::Init();
        Tevra_StaticMessage_System::Initialise();
        Tevra_Project_Entity::Hooks xHooks;
        GLYNT_Entity_System::FillHooks(xHooks);
        Tevra_Project_Entity::SetHooks(xHooks);
    }

    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        Tevra_StaticMessage_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Project_Entity::SetHooks({});
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_ClassifiedList_System::Shutdown();
    }

    // A client of a game over the external network, whose clock reads 100 s.
    void StartClient()
    {
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, EntitySystemHandler, 1, 8, 1, "127.0.0.1"));
        Tevra_Network::OnConnectAccepted();
        Tevra_Timers::AddFrameTimeSample(100.0f, 1.0f, true);
    }


    // The create requests this client has sent: the GUIDs they ask for.
    std::vector<Tevra_Guid> Requests()
    {
        Tevra_Network::FlushPending();
        std::vector<Tevra_Guid> xWanted;
        for (const FakeSentMessage& rxSent : m_xTransport.m_xMessages)
        {
            if (rxSent.uMessageId == TEVRA_MSG_REQUESTCREATE)
            {
                EXPECT_EQ(rxSent.uFrom, Tevra_Network::GetClientGuid());
                xWanted.push_back(rxSent.uTo);
            }
        }
        m_xTransport.Clear();
        return xWanted;
    }

    FakeNetworkTransport m_xTransport;
};
} // namespace

TEST_F(GameEntitySystemTest, AStampFarAheadNeverSilencesItsKind)
{
    StartClient();
    ASSERT_TRUE(Tevra_Network::IsExternalNetworkActive());
    f32 fStamp = 0.0f;
    struct Case
    {
        f32 fSent;
        bool bAccepted;
        f32 fStampAfter;
        const char* pcReport;
    };
    const Case axCases[] = {
        {100.0f, true, 100.0f, nullptr},
        {100.0f, true, 100.0f, nullptr},   // equal to the last: accepted
        {99.999f, false, 100.0f, nullptr}, // earlier: dropped quietly
        // Far ahead: taken, but its time is not kept; the kind still passes afterwards.
        {100.0f + 2.0f * GLYNT_Entity_System::MAX_SECONDS_AHEAD, true, 100.0f, nullptr},
        {100.0f + 1801.0f, false, 100.0f, "sent before an Tevra_Timers::Reset()"},
        {100.5f, true, 100.5f, nullptr},
    };
    for (const Case& rxCase : axCases)
    {
        AssertCapture xCapture;
        const Message xMessage(0x8074, 0, TEVRA_GUID_LOCALPLAYER, 1000, rxCase.fSent);
        EXPECT_EQ(GLYNT_Entity_System::CheckMessageTimeStamp(xMessage.xMessage, &fStamp), rxCase.bAccepted) << rxCase.fSent;
        EXPECT_EQ(fStamp, rxCase.fStampAfter) << rxCase.fSent;
        EXPECT_EQ(xCapture.Count(), rxCase.pcReport ? 1u : 0u) << rxCase.fSent;
        if (rxCase.pcReport)
        {
            EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport));
        }
    }

    // A local game takes every message, and the stamp follows it, back in time too.
    Tevra_Network::Stop();
    ASSERT_TRUE(Tevra_Network::Start(false, true, EntitySystemHandler, EntitySystemHandler, 1, 8, 1, nullptr));
    EXPECT_TRUE(GLYNT_Entity_System::CheckMessageTimeStamp(Message(0x8074, 0, 3, 1000, 50.0f).xMessage, &fStamp));
    EXPECT_EQ(fStamp, 50.0f);
    EXPECT_TRUE(GLYNT_Entity_System::CheckMessageTimeStamp(Message(0x8074, 0, 3, 1000, 5000.0f).xMessage, &fStamp));
    EXPECT_EQ(fStamp, 5000.0f);
}

TEST_F(GameEntitySystemTest, CreateMessagesBuildTheHalfOfTheirClassificationOnly)
{
    ASSERT_TRUE(Tevra_Network::Start(false, true, EntitySystemHandler, EntitySystemHandler, 1, 8, 1, nullptr));
    AssertCapture xCapture; // no level is loaded: every untargeted message says so
    // A door's create message carrying the advanced light's classification, and the reverse: refused.
    Message xWrongDoor(TEVRA_MSG_DOOR_CREATE, TevraEntityClass_AdvancedLight, TEVRA_GUID_CLIENTENTITIES, 100001);
    EXPECT_FALSE(GLYNT_Entity_System::HandleUntargetedMessage(&xWrongDoor.xMessage));
    EXPECT_TRUE(xCapture.HasMessage("An entity that is not a door is using the TEVRA_MSG_DOOR_CREATE message!"));
    Message xDoorAsLight(TEVRA_MSG_ADVANCEDLIGHT_CREATE, TevraEntityClass_Door, TEVRA_GUID_CLIENTENTITIES, 100001);
    EXPECT_FALSE(GLYNT_Entity_System::HandleUntargetedMessage(&xDoorAsLight.xMessage));
    EXPECT_TRUE(xCapture.HasMessage("not an advanced light is using the TEVRA_MSG_ADVANCEDLIGHT_CREATE message!"));
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(100001), nullptr);

    // The game's create message: a classification no class takes, and one whose class is not built yet.
    Message xUnknown(GLYNT_MSG_CLIENTCREATE, 0x8015, TEVRA_GUID_CLIENTENTITIES, 100002);
    EXPECT_FALSE(GLYNT_Entity_System::HandleUntargetedMessage(&xUnknown.xMessage));
    EXPECT_TRUE(xCapture.HasMessage("Unhandled GLYNT_MSG_CLIENTCREATE message"));
    Message xNotBuilt(GLYNT_MSG_CLIENTCREATE, TevraEntityClass_AdvancedLight, TEVRA_GUID_CLIENTENTITIES, 100002);
    EXPECT_FALSE(GLYNT_Entity_System::HandleUntargetedMessage(&xNotBuilt.xMessage));
    EXPECT_TRUE(xCapture.HasMessage("GLYNT_ClientEntity_AdvancedLight is not built yet"));
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(100002), nullptr);

    // A host's door sends its create message: the client half is built under the door's GUID and reads it.
    Tevra_ServerEntity_Door* pxDoor = TEVRA_NEW Tevra_ServerEntity_Door(100003);
    pxDoor->SendCreateMessage(TEVRA_GUID_UNREGISTERED);
    Tevra_Network::Update();
    EXPECT_NE(Tevra_ClientEntity_Door::FindEntity(100003), nullptr);
}

TEST_F(GameEntitySystemTest, AClientAsksForTheCreateMessageOfKindsWithAClientHalfOnly)
{
    StartClient();
    AssertCapture xCapture;
    struct Case
    {
        u16 uMessageId;
        u16 uClassification;
        Tevra_Guid uTo;
        Tevra_Guid uFrom;
        bool bTaken;
        Tevra_Guid uWanted; // 0: no request
    };
    const Case axCases[] = {
        {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_SurveilanceCamera, TEVRA_GUID_CLIENTENTITIES, 100010, true, 100010},
        {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_HoverCam, TEVRA_GUID_CLIENTENTITIES, 100011, false, 0},
        {TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Door, TEVRA_GUID_CLIENTENTITIES, 100012, true, 100012},
        {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_Conversation, TEVRA_GUID_CLIENTENTITIES, 100013, false, 0},
        // Addressed to the entity itself: the addressee is wanted; a destination GUID below 1000 is refused.
        {GLYNT_MSG_REPLACE_STATICOBJECT, TevraEntityClass_StaticObject, 100014, 1000, true, 100014},
        {GLYNT_MSG_REPLACE_STATICOBJECT, TevraEntityClass_StaticObject, TEVRA_GUID_SERVER, 1000, true, 0},
        // Early messages: inventory and dialogue reported, vehicle messages dropped quietly, others left alone.
        {GLYNT_MSG_INVENTORY_COLLECT_WEAPON, 0, 100015, 0, true, 0},
        {GLYNT_MSG_HUMAN_SIGNAL, 0, 100016, 0, true, 0},
        {GLYNT_MSG_VEHICLE_8042, 0, 100017, 0, true, 0},
        {GLYNT_MSG_DAMAGE, 0, 100018, 0, false, 0},
    };
    for (const Case& rxCase : axCases)
    {
        Message xMessage(rxCase.uMessageId, rxCase.uClassification, rxCase.uTo, rxCase.uFrom, 100.0f);
        EXPECT_EQ(GLYNT_Entity_System::HandleUntargetedMessage(&xMessage.xMessage), rxCase.bTaken) << rxCase.uMessageId;
        const std::vector<Tevra_Guid> xWanted = Requests();
        EXPECT_EQ(xWanted, rxCase.uWanted ? std::vector<Tevra_Guid>{rxCase.uWanted} : std::vector<Tevra_Guid>{})
            << rxCase.uMessageId << " " << rxCase.uClassification;
    }
    EXPECT_TRUE(xCapture.HasMessage("sending to an invalid guid"));
    EXPECT_TRUE(xCapture.HasMessage("unexpected inventory message"));
    EXPECT_TRUE(xCapture.HasMessage("Dialogue message lost"));
    EXPECT_TRUE(xCapture.HasMessage("Environment should be loaded before we receive any messages!"));
}
