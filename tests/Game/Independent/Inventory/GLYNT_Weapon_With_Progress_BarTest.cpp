// The weapons used by holding the trigger, driven frame by frame in a player's controlled inventory: the claymore
// laid after 2.5 s (or not, when the trigger is let go, the eye moves or the aim turns) and the medic's syringe,
// a step for each tenth of its 1.25 s and the final dose, on a patient under the crosshair.

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_With_Progress_Bar.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Network/Tevra_Message.h"

#include "InventoryTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
using Control = GLYNT_WeaponControlData;
constexpr Tevra_Guid PB_MEDIC = 1000;
constexpr Tevra_Guid PB_PATIENT = 1001;
constexpr u32 PB_HELD = Control::RESET_FLAGS | Control::PRIMARY_HELD;
constexpr u32 PB_PRESSED = Control::RESET_FLAGS | Control::PRIMARY_HELD | Control::PRIMARY_PRESSED;

// The attack messages of the frames, as the player's own machine shows them at once, and for each the use stops
// sent to the server before it (the server takes a dose only between a use's start and its stop).
std::vector<GLYNT_AttackMessage> s_xPbAttacks;
std::vector<u32> s_xPbStopsBefore;
const RecordingOwner* s_pxPbOwner = nullptr;

void PbRecordAttack(const Tevra_Message& xMessage)
{
    GLYNT_AttackMessage xAttack;
    EXPECT_TRUE(xAttack.ReadPlain(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize()));
    s_xPbAttacks.push_back(xAttack);
    s_xPbStopsBefore.push_back(s_pxPbOwner ? s_pxPbOwner->Count(GLYNT_MSG_INVENTORY_USE_STOP) : 0u);
}

struct PatientState
{
    s32 iState = GLYNT_PLAYERSTATE_PLAYING;
    s32 iTeam = 1;
    f32 fHealth = 50.0f;
    f32 fMaxHealth = 100.0f;
};

// A holder whose crosshair rests on a chosen player, with the players' states the medic sees, and who records the
// notices to players' machines.
class MedicOwner : public RecordingOwner
{
public:
    void GetAimRecord(Tevra_Guid& ruEntity, Tevra_Guid& ruSecond, f32& rfDistance) const override
    {
        ruEntity = m_uAimed;
        ruSecond = TEVRA_GUID_UNREGISTERED;
        rfDistance = m_fDistance;
    }
    bool GetHumanState(Tevra_Guid uEntity, s32& riState, s32& riTeam, f32& rfHealth, f32& rfMaxHealth) const override
    {
        const auto xFound = m_xHumans.find(uEntity);
        if (xFound == m_xHumans.end())
            return false;
        riState = xFound->second.iState;
        riTeam = xFound->second.iTeam;
        rfHealth = xFound->second.fHealth;
        rfMaxHealth = xFound->second.fMaxHealth;
        return true;
    }
    void SendToPlayer(Tevra_Guid uPlayer, u16 uMessageId, const u8* pData, u32 uSize) override
    {
        m_xNotices.push_back({uMessageId, std::vector<u8>(pData, pData + uSize), uPlayer == PB_PATIENT});
    }

    Tevra_Guid m_uAimed = TEVRA_GUID_UNREGISTERED;
    f32 m_fDistance = 1.5f;
    std::map<Tevra_Guid, PatientState> m_xHumans;
    std::vector<RecordedMessage> m_xNotices; // bGuaranteed: addressed to the patient
};

class ProgressBarWeaponTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A deathmatch: handling at its plain speed, so the use times are the fire records'.
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
        m_pxInventory = std::make_unique<GLYNT_ControlledInventory_System>(PB_MEDIC, &m_xOwner);
        GLYNT_Inventory_Messages::ClearBuffer();
        s_xPbAttacks.clear();
        s_xPbStopsBefore.clear();
        s_pxPbOwner = &m_xOwner;
        GLYNT_Inventory_Messages::SetLocalEffectsHook(&PbRecordAttack);
    }
    void TearDown() override
    {
        GLYNT_Inventory_Messages::SetLocalEffectsHook(nullptr);
        s_pxPbOwner = nullptr;
        m_pxInventory.reset();
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    }

    // The weapon drawn and idle.
    GLYNT_Weapon_With_Progress_Bar* Arm(GLYNT_Weapon_Type eType)
    {
        m_pxInventory->AddWeapon(eType, -1, false);
        Tevra_Message xAck;
        xAck.Describe(GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK, 0, PB_MEDIC, PB_MEDIC, 0.0f, nullptr, 0, true);
        m_pxInventory->HandleMessage(&xAck);
        Run(1.0f, Control::RESET_FLAGS);
        auto* pxWeapon = dynamic_cast<GLYNT_Weapon_With_Progress_Bar*>(m_pxInventory->GetCurrentWeapon());
        EXPECT_NE(pxWeapon, nullptr);
        EXPECT_EQ(m_pxInventory->GetCurrentWeaponState(), GLYNT_WEAPONSTATE_IDLE);
        m_xOwner.m_xMessages.clear();
        return pxWeapon;
    }
    void Frame(u32 uFlags, f32 fSeconds = 0.05f)
    {
        Control xControl;
        xControl.m_uFlags = uFlags;
        xControl.m_xEyePosition = m_xEye;
        xControl.m_xAimDirection = m_xAim;
        xControl.m_xVelocity = m_xBody;
        m_pxInventory->Update(xControl, fSeconds);
    }
    void Run(f32 fSeconds, u32 uFlags)
    {
        for (f32 f = 0.0f; f < fSeconds - 1e-4f; f += 0.05f)
            Frame(uFlags);
    }
    // A press, then the trigger held: the use begins on the first held frame (a millisecond of it counts).
    void BeginUse()
    {
        Frame(PB_PRESSED);
        Frame(PB_HELD, 0.001f);
    }

    MedicOwner m_xOwner;
    std::unique_ptr<GLYNT_ControlledInventory_System> m_pxInventory;
    Tevra_Vector_3 m_xEye{0.0f, -1.7f, 0.0f};
    Tevra_Vector_3 m_xAim{0.0f, 0.0f, 1.0f};
    Tevra_Vector_3 m_xBody{0.0f, 0.0f, 0.0f};
};
} // namespace

TEST_F(ProgressBarWeaponTest, AClaymoreHeldForItsUseTimeIsLaidAheadAndTheTriggerMustBeReleasedAfter)
{
    GLYNT_Weapon_With_Progress_Bar* pxClaymore = Arm(GLYNT_WEAPON_CLAYMORE);
    m_xAim = {1.0f, 0.5f, 0.0f}; // east and down a little: laid flat, facing east
    m_xAim.Normalise();
    m_xBody = {4.0f, 0.0f, 2.0f};
    BeginUse();
    ASSERT_EQ(pxClaymore->GetState(), GLYNT_WEAPONSTATE_USING);
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_USE_START), 1u);
    Run(1.25f, PB_HELD);
    f32 fProgress = 0.0f;
    ASSERT_TRUE(pxClaymore->GetUseProgress(fProgress));
    EXPECT_NEAR(fProgress, 0.5f, 0.01f);
    EXPECT_EQ(s_xPbAttacks.size(), 0u);

    Run(1.2f, PB_HELD);
    Frame(PB_HELD, 0.1f);
    EXPECT_EQ(pxClaymore->GetState(), GLYNT_WEAPONSTATE_EMPTY);
    EXPECT_FALSE(pxClaymore->GetUseProgress(fProgress));
    EXPECT_NEAR(pxClaymore->GetCooldown(), 0.2f, 1e-4f); // the fire interval 2.7 less the use time
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_USE_STOP), 1u);
    ASSERT_EQ(s_xPbAttacks.size(), 1u);
    const GLYNT_AttackMessage& rxAttack = s_xPbAttacks.back();
    EXPECT_EQ(rxAttack.m_xWord.GetWeaponUsed(), GLYNT_WEAPON_CLAYMORE);
    EXPECT_EQ(rxAttack.m_xWord.GetAppendedDataType(), static_cast<u32>(GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH));
    const GLYNT_Attack_Launch& rxLaunch = rxAttack.m_axLaunches[0];
    EXPECT_NEAR(rxLaunch.m_xStart.x, 4.45f, 1e-4f);
    EXPECT_NEAR(rxLaunch.m_xStart.y, -0.01f, 1e-4f);
    EXPECT_NEAR(rxLaunch.m_xStart.z, 2.0f, 1e-4f);
    EXPECT_NEAR(rxLaunch.m_xDirection.x, 1.0f, 1e-5f);
    EXPECT_EQ(rxLaunch.m_xDirection.y, 0.0f);
    EXPECT_EQ(rxLaunch.m_fSpeed, 0.0f);

    // Still held after the cooldown: nothing begins until the trigger has been let go.
    Run(0.5f, PB_HELD);
    EXPECT_EQ(pxClaymore->GetState(), GLYNT_WEAPONSTATE_IDLE);
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_USE_START), 1u);
    Frame(Control::RESET_FLAGS);
    BeginUse();
    EXPECT_EQ(pxClaymore->GetState(), GLYNT_WEAPONSTATE_USING);
}

// Each way a placement ends early: the start and the stop reach the server and nothing else, no claymore is laid,
// and the trigger must be let go before the next.
TEST_F(ProgressBarWeaponTest, AClaymorePlacementEndsEarlyWhenReleasedMovedTurnedOrAimedUpward)
{
    struct Case
    {
        const char* pcName;
        u32 uFlags;
        Tevra_Vector_3 xEye;
        Tevra_Vector_3 xAim;
    };
    const Case axCases[] = {
        {"released", Control::RESET_FLAGS, {0.0f, -1.7f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"moved 0.11 m", PB_HELD, {0.11f, -1.7f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"turned 91 degrees", PB_HELD, {0.0f, -1.7f, 0.0f}, {0.99985f, 0.0f, -0.01745f}},
        {"aimed upward", PB_HELD, {0.0f, -1.7f, 0.0f}, {0.0f, -0.1f, 0.995f}},
    };
    GLYNT_Weapon_With_Progress_Bar* pxClaymore = Arm(GLYNT_WEAPON_CLAYMORE);
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        m_xEye = {0.0f, -1.7f, 0.0f};
        m_xAim = {0.0f, 0.0f, 1.0f};
        Frame(Control::RESET_FLAGS);
        m_xOwner.m_xMessages.clear();
        BeginUse();
        Run(1.0f, PB_HELD);
        // Within the limits nothing ends: 0.09 m and 89 degrees.
        m_xEye = {0.09f, -1.7f, 0.0f};
        m_xAim = {0.99985f, 0.0f, 0.01745f};
        Frame(PB_HELD);
        ASSERT_EQ(pxClaymore->GetState(), GLYNT_WEAPONSTATE_USING);
        m_xEye = rxCase.xEye;
        m_xAim = rxCase.xAim;
        Frame(rxCase.uFlags);
        EXPECT_EQ(pxClaymore->GetState(), GLYNT_WEAPONSTATE_IDLE);
        ASSERT_EQ(m_xOwner.m_xMessages.size(), 2u);
        EXPECT_EQ(m_xOwner.m_xMessages[0].uMessageId, GLYNT_MSG_INVENTORY_USE_START);
        EXPECT_EQ(m_xOwner.m_xMessages[1].uMessageId, GLYNT_MSG_INVENTORY_USE_STOP);
        EXPECT_TRUE(m_xOwner.m_xMessages[1].xData.empty());
        EXPECT_TRUE(s_xPbAttacks.empty());
        if (rxCase.uFlags == PB_HELD)
        {
            // Still held where it began: nothing begins again until the trigger is let go.
            EXPECT_TRUE(pxClaymore->MustRelease());
            m_xEye = {0.0f, -1.7f, 0.0f};
            m_xAim = {0.0f, 0.0f, 1.0f};
            Run(0.5f, PB_HELD);
            EXPECT_EQ(pxClaymore->GetState(), GLYNT_WEAPONSTATE_IDLE);
        }
    }
}

TEST_F(ProgressBarWeaponTest, ASyringeStepsEachTenthGivesOneStepForALongFrameAndEndsWithTheFinalDose)
{
    m_xOwner.m_xHumans[PB_MEDIC] = {GLYNT_PLAYERSTATE_PLAYING, 1, 100.0f, 100.0f};
    m_xOwner.m_xHumans[PB_PATIENT] = {GLYNT_PLAYERSTATE_PLAYING, 1, 40.0f, 100.0f};
    m_xOwner.m_uAimed = PB_PATIENT;
    GLYNT_Weapon_With_Progress_Bar* pxSyringe = Arm(GLYNT_WEAPON_SYRINGE);
    BeginUse();
    ASSERT_EQ(pxSyringe->GetState(), GLYNT_WEAPONSTATE_USING);
    ASSERT_EQ(m_xOwner.m_xNotices.size(), 1u);
    EXPECT_EQ(m_xOwner.m_xNotices[0].uMessageId, GLYNT_MSG_INVENTORY_MEDIC_START);
    EXPECT_TRUE(m_xOwner.m_xNotices[0].bGuaranteed);
    EXPECT_EQ(m_xOwner.m_xNotices[0].xData, (std::vector<u8>{0xE8, 0x03, 0, 0}));

    // 0.1 s: no tenth passed yet; 0.13 s: the first step, one attack on the patient.
    Frame(PB_HELD, 0.1f);
    EXPECT_EQ(s_xPbAttacks.size(), 0u);
    Frame(PB_HELD, 0.03f);
    ASSERT_EQ(s_xPbAttacks.size(), 1u);
    EXPECT_EQ(s_xPbAttacks.back().m_xWord.GetAttacksMade(), 1u);
    EXPECT_FALSE(s_xPbAttacks.back().m_xWord.IsPrimaryFire());
    EXPECT_EQ(s_xPbAttacks.back().m_auGuids[0], PB_PATIENT);
    // A long frame to 0.5 s passes three more tenths: one step of three attacks.
    Frame(PB_HELD, 0.37f);
    ASSERT_EQ(s_xPbAttacks.size(), 2u);
    EXPECT_EQ(s_xPbAttacks.back().m_xWord.GetAttacksMade(), 3u);

    // The crosshair slips off for 0.4 s: the use goes on (its steps too); then to the end, the final dose.
    m_xOwner.m_uAimed = TEVRA_GUID_UNREGISTERED;
    Frame(PB_HELD, 0.2f);
    Frame(PB_HELD, 0.2f);
    EXPECT_EQ(pxSyringe->GetState(), GLYNT_WEAPONSTATE_USING);
    m_xOwner.m_uAimed = PB_PATIENT;
    Frame(PB_HELD, 0.4f);
    ASSERT_EQ(s_xPbAttacks.size(), 5u);
    const GLYNT_Attack_Data& rxFinal = s_xPbAttacks.back().m_xWord;
    EXPECT_TRUE(rxFinal.IsPrimaryFire());
    EXPECT_EQ(rxFinal.GetWeaponUsed(), GLYNT_WEAPON_SYRINGE);
    EXPECT_EQ(rxFinal.GetAttacksMade(), 1u);
    EXPECT_EQ(pxSyringe->GetState(), GLYNT_WEAPONSTATE_EMPTY);
    // The final dose leaves before the use's stop, or the server would refuse it as a dose outside any use; and
    // the start and the stop travel guaranteed as the doses do, so that the network keeps that order.
    EXPECT_EQ(s_xPbStopsBefore.back(), 0u);
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_USE_STOP), 1u);
    for (const RecordedMessage& rxMessage : m_xOwner.m_xMessages)
        if (rxMessage.uMessageId == GLYNT_MSG_INVENTORY_USE_START || rxMessage.uMessageId == GLYNT_MSG_INVENTORY_USE_STOP)
            EXPECT_TRUE(rxMessage.bGuaranteed) << rxMessage.uMessageId;
    ASSERT_EQ(m_xOwner.m_xNotices.size(), 2u);
    EXPECT_EQ(m_xOwner.m_xNotices[1].uMessageId, GLYNT_MSG_INVENTORY_MEDIC_STOP);
    // A medic needs not let go to treat the next patient.
    EXPECT_FALSE(pxSyringe->RequiresRelease());
}

TEST_F(ProgressBarWeaponTest, ASyringeFindsOnlyAFriendlyHurtOrCallingPlayerWithinReach)
{
    struct Case
    {
        const char* pcName;
        PatientState xPatient;
        f32 fDistance;
        bool bFound;
    };
    const Case axCases[] = {
        {"hurt and playing", {GLYNT_PLAYERSTATE_PLAYING, 1, 50.0f, 100.0f}, 2.5f, true},
        {"99.5 % and playing", {GLYNT_PLAYERSTATE_PLAYING, 1, 99.5f, 100.0f}, 1.0f, false},
        {"full health calling a medic", {GLYNT_PLAYERSTATE_CALLMEDIC, 1, 100.0f, 100.0f}, 1.0f, true},
        {"beyond 2.5 m", {GLYNT_PLAYERSTATE_PLAYING, 1, 50.0f, 100.0f}, 2.6f, false},
        {"dead", {GLYNT_PLAYERSTATE_DEAD, 1, 0.0f, 100.0f}, 1.0f, false},
        {"of the other side", {GLYNT_PLAYERSTATE_PLAYING, 2, 50.0f, 100.0f}, 1.0f, false},
    };
    m_xOwner.m_xHumans[PB_MEDIC] = {GLYNT_PLAYERSTATE_PLAYING, 1, 100.0f, 100.0f};
    m_xOwner.m_uAimed = PB_PATIENT;
    auto* pxSyringe = dynamic_cast<GLYNT_Weapon_Syringe*>(Arm(GLYNT_WEAPON_SYRINGE));
    ASSERT_NE(pxSyringe, nullptr);
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        m_xOwner.m_xHumans[PB_PATIENT] = rxCase.xPatient;
        m_xOwner.m_fDistance = rxCase.fDistance;
        EXPECT_EQ(pxSyringe->FindPatient(TEVRA_GUID_UNREGISTERED) == PB_PATIENT, rxCase.bFound);
    }
    // Another player than the one expected is no patient.
    m_xOwner.m_xHumans[PB_PATIENT] = {GLYNT_PLAYERSTATE_PLAYING, 1, 50.0f, 100.0f};
    m_xOwner.m_fDistance = 1.0f;
    EXPECT_EQ(pxSyringe->FindPatient(1002), TEVRA_GUID_UNREGISTERED);
    // No patient, no use: the trigger held does nothing.
    m_xOwner.m_uAimed = TEVRA_GUID_UNREGISTERED;
    BeginUse();
    EXPECT_EQ(pxSyringe->GetState(), GLYNT_WEAPONSTATE_IDLE);
    EXPECT_EQ(m_xOwner.Count(GLYNT_MSG_INVENTORY_USE_START), 0u);
}
