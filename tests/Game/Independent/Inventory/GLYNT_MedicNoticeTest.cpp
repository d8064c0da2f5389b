// The host's check of a medic's notices from another machine: they pass the network front only for the sender's
// own medic holding the syringe beside the patient, and a stop only for the patient his accepted start named.

#include "Game/Independent/Player/Server/GLYNT_MedicNotice.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid MEDIC_HOST_PLAYER = 1000;
constexpr Tevra_Guid MEDIC_REMOTE_PLAYER = 1001; // machine 1's

bool MedicIgnoreMessage(Tevra_Message*)
{
    return true;
}

// A host with machine 1 holding player 1001, the medic, and the host's own player 1000, his patient 2 m away.
class MedicNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, MedicIgnoreMessage, MedicIgnoreMessage, 1, 8, 4, nullptr));
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        Tevra_Entity_System::Init();
        m_pxMedic = std::make_unique<FakeServerActor>(MEDIC_REMOTE_PLAYER, 4, GLYNTEntityClass_Player,
                                                      Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        m_pxPatient = std::make_unique<FakeServerActor>(MEDIC_HOST_PLAYER, 4, GLYNTEntityClass_Player,
                                                        Tevra_Vector_3(2.0f, 0.0f, 0.0f));
        m_pxInventory = new GLYNT_ServerInventory_System(MEDIC_REMOTE_PLAYER);
        m_pxMedic->SetServerInventory(m_pxInventory);
        m_pxInventory->SetCurrentWeapon(GLYNT_WEAPON_SYRINGE);
        Tevra_Network_ProjectHooks xHooks = Tevra_Network::GetProjectHooks();
        xHooks.pfnVouchForSender = &GLYNT_MedicNotice::Vouch;
        Tevra_Network::SetProjectHooks(xHooks);
        GLYNT_MedicNotice::Reset();
    }
    void TearDown() override
    {
        Tevra_Network::SetProjectHooks(Tevra_Network_ProjectHooks());
        GLYNT_MedicNotice::Reset();
        m_pxMedic.reset();
        m_pxPatient.reset();
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }
    // The front's verdict on machine 1's notice To the patient's machine, From the patient.
    static bool Route(u16 uMessageId, const std::vector<u8>& xData, Tevra_Guid uPatient = MEDIC_HOST_PLAYER)
    {
        Tevra_Message xMessage;
        xMessage.Describe(uMessageId, 0, TEVRA_GUID_PLAYER, uPatient, 0.0f, xData.empty() ? nullptr : xData.data(),
                          static_cast<u32>(xData.size()), true);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 1);
        return Tevra_Network_SenderCheck::MayRoute(xMessage);
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::unique_ptr<FakeServerActor> m_pxMedic;
    std::unique_ptr<FakeServerActor> m_pxPatient;
    GLYNT_ServerInventory_System* m_pxInventory = nullptr; // the medic's, owned by him
};
} // namespace

TEST_F(MedicNoticeTest, TheSendersOwnMedicBesideThePatientStartsAndStopsOnce)
{
    const std::vector<u8> xMedic = LittleEndian32({MEDIC_REMOTE_PLAYER});
    EXPECT_TRUE(Route(GLYNT_MSG_INVENTORY_MEDIC_START, xMedic));
    EXPECT_EQ(GLYNT_MedicNotice::GetPatient(MEDIC_REMOTE_PLAYER), MEDIC_HOST_PLAYER);
    // He may have stepped away since: the stop of his own treatment passes, once.
    m_pxMedic->SetPosition(Tevra_Vector_3(10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Route(GLYNT_MSG_INVENTORY_MEDIC_STOP, xMedic));
    RemoteReportCapture xReports;
    EXPECT_FALSE(Route(GLYNT_MSG_INVENTORY_MEDIC_STOP, xMedic));
    EXPECT_TRUE(xReports.LastStartsWith("a medic stops treating a patient he is not treating"));
    // Another machine's message of another kind is the sender check's as ever: From the host's player, refused.
    EXPECT_FALSE(Route(GLYNT_MSG_NIGHT_VISION, {1}));
    EXPECT_TRUE(xReports.LastStartsWith("sender may not speak for this GUID"));
}

TEST_F(MedicNoticeTest, AStartOutOfReachWithoutTheSyringeForAnotherMedicOrMalformedIsRefusedAndReported)
{
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xMedicAt;
        GLYNT_Weapon_Type eWeapon;
        std::vector<u8> xData;
        const char* pcReport;
    };
    const Case axCases[] = {
        {"3.1 m away", {-1.1f, 0.0f, 0.0f}, GLYNT_WEAPON_SYRINGE, LittleEndian32({MEDIC_REMOTE_PLAYER}),
         "a medic starts treating a patient out of his reach"},
        {"holding a rifle", {0.0f, 0.0f, 0.0f}, GLYNT_WEAPON_M16, LittleEndian32({MEDIC_REMOTE_PLAYER}),
         "a medic starts treating a patient out of his reach"},
        {"naming the host's player as medic", {0.0f, 0.0f, 0.0f}, GLYNT_WEAPON_SYRINGE,
         LittleEndian32({MEDIC_HOST_PLAYER}), "a medic's notice names another machine's medic"},
        {"two bytes", {0.0f, 0.0f, 0.0f}, GLYNT_WEAPON_SYRINGE, {0xE9, 0x03}, "Invalid message size."},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        m_pxMedic->SetPosition(rxCase.xMedicAt);
        m_pxInventory->SetCurrentWeapon(rxCase.eWeapon);
        RemoteReportCapture xReports;
        EXPECT_FALSE(Route(GLYNT_MSG_INVENTORY_MEDIC_START, rxCase.xData));
        EXPECT_EQ(xReports.Count(), 1u);
        EXPECT_TRUE(xReports.LastStartsWith(rxCase.pcReport));
        EXPECT_EQ(GLYNT_MedicNotice::GetPatient(MEDIC_REMOTE_PLAYER), TEVRA_GUID_UNREGISTERED);
    }
    // Within 2.5 m and half a metre for the bodies: 2.9 m passes.
    m_pxMedic->SetPosition(Tevra_Vector_3(-0.9f, 0.0f, 0.0f));
    m_pxInventory->SetCurrentWeapon(GLYNT_WEAPON_SYRINGE);
    EXPECT_TRUE(Route(GLYNT_MSG_INVENTORY_MEDIC_START, LittleEndian32({MEDIC_REMOTE_PLAYER})));
}
