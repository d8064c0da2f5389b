/*
 * Drives a player's controller with simulated keys, clock ticks and message bytes, and checks what
 * comes out: weapon input, sent messages, sounds, shown lines and camera state. TestController and
 * RecordingInventory keep what they are given in lists, and tests reach the inventory through
 * s_pxInventory. The fixture sets up static hooks and switches before the level starts and puts
 * them back afterwards, as they outlast a single test. A key change needs a KeyFrame before the
 * controller is updated, and time passes through Tick. ControllerMessages builds on the same
 * fixture to deliver messages as a host would.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Controls/GLYNT_AimAssist.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Messages.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerTasks_Message.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/PictureCompare.h"
#include "Game/Independent/Player/PlayerTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using Input = GLYNT_ControllerInput;
using Weapon = GLYNT_WeaponInput;

// Teams of the actors the aim line meets: the player is on team 1, everyone at 2000 and up on team 2.
bool TestActorTeams(Tevra_Guid uGuid, s32& riTeam, bool& rbUnmannedTurret)
{
    // Every GUID is answered for, and none is an unmanned turret, so the team alone decides: 2001
    // comes out as team 2 and 1999 as team 1.
    rbUnmannedTurret = false;
    riTeam = uGuid >= 2000 ? 2 : 1;
    return true;
}

// An enemy whose aim point lies a set distance beside the aim line: it answers the aim-assist query as humans do.
class StickyEnemy : public TestActor
{
public:
    // Returns false in every case, so the enemy never counts as something the line hit. It acts
    // only through the two Inform calls, with m_fOffset standing in for the measured distance
    // between the line and the aim point.
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result&) override
    {
        // Informs nothing unless team 2 is wanted, the team TestActorTeams gives to this enemy's
        // GUID.
        if (!GLYNT_AimAssist::IsInterestedInTeam(2))
            return false;
        // Falloff and target range both take the squared distance, so the offset is squared once
        // for the two.
        const f32 fDistanceSquared = m_fOffset * m_fOffset;
        const f32 fStickiness = GLYNT_AimAssist::GetStickinessFalloff(fDistanceSquared);
        // How far along the line the enemy stands: from an eye at z 0 looking along +z, an enemy
        // at z 20 gives 20.
        const f32 fAlong = (GetPosition() - xQuery.m_xStart).DotProduct(xQuery.m_xDirection);
        // Slowing the look and being the target are reported separately, because their ranges
        // differ: at an offset of 0.55 the test expects a target but no slowing.
        if (fStickiness > 0.0f)
            GLYNT_AimAssist::InformStickiness(fStickiness, fAlong);
        if (GLYNT_AimAssist::IsWithinTargetRange(fDistanceSquared))
            GLYNT_AimAssist::InformTarget(GetGuid(), fAlong);
        return false;
    }
    f32 m_fOffset = 0.0f;
};

// A weapon lying on the ground, offered for the taking.
class TestPickup : public GLYNT_UseTarget
{
public:
    // The tests construct a pickup and do nothing more to have it found, so its lifetime decides
    // how long it is on offer.
    TestPickup(Tevra_Guid uGuid, const Tevra_Vector_3& xCentre)
        : GLYNT_UseTarget(CATEGORY_PICKUP), m_uGuid(uGuid), m_xCentre(xCentre)
    {
    }
    Tevra_Guid GetUseGuid() const override { return m_uGuid; }
    // Gives its kind without measuring anything and leaves the last argument untouched. Reach and
    // sight are thus for the caller to judge.
    s32 QueryUse(const Tevra_Vector_3&, const Tevra_Vector_3&, f32&) override { return USE_WEAPON_PICKUP; }
    // SetTaken withdraws the offer through this flag, and a test can clear the flag to offer the
    // same pickup again.
    bool IsUsable() const override { return !m_bTaken; }
    bool GetUseBox(Tevra_BoundingBox& rxBox) const override
    {
        // A cube 0.6 m wide around the centre: for a pickup at z 1.5 it ends at z 1.8, still in
        // front of the wall at z 2.
        rxBox = Tevra_BoundingBox(m_xCentre.x - 0.3f, m_xCentre.x + 0.3f, m_xCentre.y - 0.3f, m_xCentre.y + 0.3f,
                                  m_xCentre.z - 0.3f, m_xCentre.z + 0.3f);
        return true;
    }
    bool GetPickupWeapon(s32& riWeaponType, u16& rusAmmo) const override
    {
        // The weapon type 5 and the 30 rounds given here are the numbers the swap request is later
        // checked for.
        riWeaponType = m_iWeapon;
        rusAmmo = 30;
        return true;
    }
    void SetTaken() override { m_bTaken = true; }
    // After a swap the pickup holds the weapon the player gave up; the second argument is ignored.
    void TakeSwappedWeapon(s32 iWeaponType, s32) override { m_iWeapon = iWeaponType; }

    Tevra_Guid m_uGuid;
    Tevra_Vector_3 m_xCentre;
    s32 m_iWeapon = 5;
    bool m_bTaken = false;
};

// The controlled inventory as the weapons will supply it: what the controller hands it is kept.
class RecordingInventory : public GLYNT_ControllerInventory
{
public:
    // The answers are fixed except for weapon type, zoom and weapon count, which tests set
    // directly. Never busy and never asking for a change of weapon, it leaves the recorded input
    // to depend on the keys and those three values.
    explicit RecordingInventory(Tevra_Guid uOwner) : m_uOwner(uOwner) {}
    void HandleInput(const GLYNT_WeaponInput& rxInput) override { m_xInputs.push_back(rxInput); }
    s32 GetCurrentWeaponType() const override { return m_iWeapon; }
    s32 GetCurrentWeaponClass() const override { return 1; }
    bool IsCurrentWeaponZoomed() const override { return m_bZoomed; }
    f32 GetCurrentWeaponZoom() const override { return 1.0f; }
    f32 GetAimAssistFactor() const override { return 1.0f; }
    bool HasSelectableModes() const override { return false; }
    s32 GetLoadedAmmo() const override { return 10; }
    bool ShouldChangeWeapon() const override { return false; }
    // One weapon means a free slot, two mean both slots are full; the use key chooses between
    // taking and swapping by this.
    u32 GetNumWeapons() const override { return m_uWeapons; }
    bool IsBusy() const override { return false; }
    bool GetProgressUse(f32&) const override { return false; }
    Tevra_Guid GetOwnerGuid() const override { return m_uOwner; }
    bool ReadInventorySnapshot(const u8* pucData, u32 uSize) override
    {
        // Copies the bytes, so they can still be compared after the message that carried them is
        // gone.
        m_xSnapshots.emplace_back(pucData, pucData + uSize);
        return true;
    }

    Tevra_Guid m_uOwner;
    std::vector<std::vector<u8>> m_xSnapshots;
    s32 m_iWeapon = 2;
    bool m_bZoomed = false;
    u32 m_uWeapons = 1;
    std::vector<GLYNT_WeaponInput> m_xInputs;
};

// Only a borrowed pointer: nothing here deletes the inventory through it, and TearDown clears it
// once the controller is gone.
RecordingInventory* s_pxInventory = nullptr;
// Each call points s_pxInventory at the newest inventory, so after another controller or level
// start it may no longer be the one a test looked at before.
GLYNT_ControllerInventory* MakeInventory(Tevra_Guid uPlayer)
{
    s_pxInventory = new RecordingInventory(uPlayer);
    return s_pxInventory;
}

// Holds its own copy of the data, as the sender's buffer need not outlast the call.
struct SentMessage
{
    u16 uMessageId;
    Tevra_Guid uTo;
    std::vector<u8> xData;
};

// Replaces the controller's two outlets, sounds and game messages, by lists in order of arrival.
// Everything before those outlets is the real controller.
class TestController : public GLYNT_ControllerEntity
{
public:
    std::vector<SentMessage> m_xSent;
    std::vector<s32> m_xSounds;
    void PlaySound(s32 iSoundID) override { m_xSounds.push_back(iSoundID); }

protected:
    void SendGameMessage(u16 uMessageId, Tevra_Guid uTo, const u8* pucData, u32 uSize, Tevra_Guid) override
    {
        // The last argument is not recorded, so no test can check it.
        m_xSent.push_back({uMessageId, uTo, std::vector<u8>(pucData, pucData + uSize)});
    }
};

// Prepares one controller with its actor in a small level. The level, input, cameras and static
// hooks are made anew for each test.
class ControllerEntity : public PlayerTest
{
protected:
    // A wall 2 m in front of the origin; open ground beyond x = 2.
    Tevra_CollisionChunks::Environment TestLevel() const override
    {
        // The wall spans x -1 to 1 and y -3 to 0, so an eye at x 0 and y -1.7 looks straight at it
        // while one at x 5 looks past it.
        return MakeLevel({Tevra_BoundingBox(-1.0f, 1.0f, -3.0f, 0.0f, 2.0f, 2.2f)});
    }
    void SetUp() override
    {
        PlayerTest::SetUp();
        ASSERT_TRUE(Tevra_PC_Input::CreateDirectInput());
        GLYNT_Input::ClearInput();
        Tevra_Camera::ResetTable();
        // Set before the controller is made, so that it gets the recording inventory and not the
        // game's own.
        GLYNT_ControllerInventory::SetFactory(MakeInventory);
        GLYNT_Controller_LOSManager::SetActorLookup(TestActorTeams);
        m_pxController = std::make_unique<TestController>();
        // The actor takes the controller's GUID, which ties the two together; the controller must
        // therefore be made first.
        m_pxActor.reset(TestActor::Make(m_pxController->GetGuid()));
        m_pxActor->SetPosAndOri(Tevra_Vector_3(), Tevra_Matrix());
        // The controls are tested without the HUD (it has tests of its own with its pictures).
        GLYNT_ControllerEntity::SetHUDEnabled(false);
        // Nor with a host deciding the player's state: here he may always act (the state has tests of its own).
        GLYNT_ControllerEntity::SetUsePlayerState(false);
        // Comes after the switches above, since the level start has to see them: the signal bar
        // test shuts the level down and starts it again to get a HUD.
        m_pxController->InitialiseForLevel();
        // A level start leaves the player's camera with its collision body.
        ASSERT_NE(m_pxController->GetGameCamera().GetDynamicsBlock(), nullptr);
    }
    void TearDown() override
    {
        // The level is shut down while the controller, its actor and the hooks still exist; only
        // then are they taken away one by one.
        m_pxController->ShutdownForLevel();
        m_pxController.reset();
        GLYNT_ControllerEntity::SetHUDEnabled(true);
        GLYNT_ControllerEntity::SetUsePlayerState(true);
        m_pxActor.reset();
        s_pxInventory = nullptr;
        GLYNT_ControllerInventory::SetFactory(nullptr);
        GLYNT_Controller_LOSManager::SetActorLookup(nullptr);
        Tevra_PC_Input::ClearKeys();
        Tevra_PC_Input::ReleaseDirectInput();
        GLYNT_Input::ClearInput();
        // The vehicle test moves the frame counter on and the spawn test fills the start
        // positions; both are static and would reach the next test.
        GLYNT_Entity_System::ResetFrameCounters();
        Tevra_StartPositions::Reset();
        PlayerTest::TearDown();
    }
    // The player's view from the point along +z.
    void LookFrom(const Tevra_Vector_3& xEye)
    {
        // The player's camera stays the current one afterwards, and RunAimLine goes by its index.
        Tevra_Camera::SetCurrentCamera(static_cast<u32>(m_pxController->GetPlayerIndex()));
        Tevra_Camera::SetPosition(xEye);
        // The identity orientation looks along +z, the direction the weapon test expects as its
        // aim.
        Tevra_Camera::SetOrientation(Tevra_Matrix());
    }
    // Runs the aim manager on a frame when its aim line is cast.
    void RunAimLine(GLYNT_Controller_LOSManager& rxManager, f32 fRange = 1.0f)
    {
        // The line is cast only when frame count plus camera index is odd. With camera 0 on frame
        // 10 the sum is even, so one tick leads to frame 11; with camera 1 on frame 10 the sum is
        // 11 and no tick is needed.
        if (((Tevra_Timers::GetFrameCount() + Tevra_Camera::GetCurrentCameraIndex()) & 1u) == 0)
            Tick(0.016f);
        rxManager.Update(fRange, false);
    }
    // Takes over the key states for a new frame. Called twice with a key down, it turns a new
    // press into a held key, which the tests use to tell the two apart.
    void KeyFrame() { Tevra_Input::UpdateKeyStates(); }
    // Picks one kind of message out of everything sent so far, in sending order. The result is a
    // copy, so later messages do not alter it.
    std::vector<SentMessage> Sent(u16 uMessageId) const
    {
        std::vector<SentMessage> xFound;
        for (const SentMessage& rxMessage : m_pxController->m_xSent)
            if (rxMessage.uMessageId == uMessageId)
                xFound.push_back(rxMessage);
        return xFound;
    }

    std::unique_ptr<TestController> m_pxController;
    std::unique_ptr<TestActor> m_pxActor;
};
} // namespace

TEST_F(ControllerEntity, StickinessSlowsTheLookOverAnEnemyNearTheAimLine)
{
    struct Case
    {
        f32 fOffset;
        f32 fLookSpeed;
        bool bTarget;
    };
    // The look speed 0.625 lies midway between 0.25 and the unslowed 1.0. The last two rows
    // separate the ranges: 0.55 no longer slows the look but is still a target, 0.8 is neither.
    const Case axCases[] = {{0.1f, 0.25f, true}, {0.375f, 0.625f, true}, {0.55f, 1.0f, true}, {0.8f, 1.0f, false}};
    // The enemy takes the pending GUID when it is constructed. It is reset straight afterwards so
    // that no later entity gets 2001 as well.
    Tevra_Entity_System::SetPendingClientGuid(2001);
    StickyEnemy xEnemy;
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    // Level with the eye and 20 m ahead at x 5, where the wall is not in the way.
    xEnemy.SetPosAndOri(Tevra_Vector_3(5.0f, -1.7f, 20.0f), Tevra_Matrix());
    GLYNT_Controller_LOSManager* pxManager = m_pxController->GetLOSManager();
    for (const Case& rxCase : axCases)
    {
        xEnemy.m_fOffset = rxCase.fOffset;
        LookFrom(Tevra_Vector_3(5.0f, -1.7f, 0.0f));
        RunAimLine(*pxManager);
        EXPECT_NEAR(pxManager->GetLookSpeedScale(), rxCase.fLookSpeed, 1e-4f) << rxCase.fOffset;
        EXPECT_EQ(pxManager->GetAimAssistTarget(), rxCase.bTarget ? 2001u : TEVRA_GUID_UNREGISTERED) << rxCase.fOffset;
        // The query must end with the update; left open, it would still be collecting answers when
        // the next case begins.
        EXPECT_FALSE(GLYNT_AimAssist::IsQueryRunning());
    }
}

TEST_F(ControllerEntity, APickupWithinReachAndInSightIsTheUseTarget)
{
    struct Case
    {
        // Chooses the surroundings: 5 is the open ground and 0 faces the wall. Eye and pickup
        // share x and height, so fPickupZ is the distance to the pickup's centre.
        f32 fX;
        f32 fPickupZ;
        bool bTarget;
    };
    // In the open: within 3.5 m it is offered, beyond not; behind the wall 2 m ahead it is hidden.
    const Case axCases[] = {{5.0f, 3.0f, true}, {5.0f, 4.0f, false}, {0.0f, 3.0f, false}, {0.0f, 1.5f, true}};
    GLYNT_Controller_LOSManager* pxManager = m_pxController->GetLOSManager();
    for (const Case& rxCase : axCases)
    {
        // Lives for one round only, so the pickup of the last case is gone before another with the
        // same GUID appears.
        TestPickup xPickup(300000, Tevra_Vector_3(rxCase.fX, -1.7f, rxCase.fPickupZ));
        LookFrom(Tevra_Vector_3(rxCase.fX, -1.7f, 0.0f));
        RunAimLine(*pxManager);
        EXPECT_EQ(pxManager->GetUseTarget(), rxCase.bTarget ? 300000u : TEVRA_GUID_UNREGISTERED)
            << rxCase.fX << " " << rxCase.fPickupZ;
        // The kind is what QueryUse answered, and 0 when there is no target.
        EXPECT_EQ(pxManager->GetUseTargetKind(), rxCase.bTarget ? GLYNT_UseTarget::USE_WEAPON_PICKUP : 0);
    }
    // Seated in a vehicle the player has no use target.
    TestPickup xPickup(300000, Tevra_Vector_3(5.0f, -1.7f, 2.0f));
    LookFrom(Tevra_Vector_3(5.0f, -1.7f, 0.0f));
    // Called directly with true for seated. The pickup is 2 m ahead in the open and would be
    // offered to a player on foot.
    pxManager->UpdateUseTarget(true);
    EXPECT_EQ(pxManager->GetUseTarget(), TEVRA_GUID_UNREGISTERED);
}

TEST_F(ControllerEntity, TheUseKeyTakesAWeaponOrSwapsItAndLeavesTheSwapNoticeToTheHost)
{
    ASSERT_NE(s_pxInventory, nullptr);
    TestPickup xPickup(300000, Tevra_Vector_3(5.0f, -1.7f, 2.0f));
    // A free slot: the weapon is asked for and the pickup is taken.
    LookFrom(Tevra_Vector_3(5.0f, -1.7f, 0.0f));
    // The use action works on the target found here, so the aim line has to run before the key is
    // handled.
    RunAimLine(*m_pxController->GetLOSManager());
    Tevra_PC_Input::KeyDown('e');
    KeyFrame();
    m_pxController->UpdateUseAction();
    std::vector<SentMessage> xPickups = Sent(GLYNT_MSG_INVENTORY_GIVE_WEAPON);
    ASSERT_EQ(xPickups.size(), 1u);
    EXPECT_EQ(xPickups[0].uTo, m_pxController->GetGuid());
    ASSERT_EQ(xPickups[0].xData.size(), 8u);
    // The request holds a 32-bit weapon type and then 16 bits of ammunition. Taking a weapon sends
    // 0xFFFF there, where the swap further down sends the pickup's own 30 rounds.
    Tevra_RecordReader xReader(xPickups[0].xData.data(), 8);
    EXPECT_EQ(xReader.ReadU32(), 5u);
    EXPECT_EQ(xReader.ReadU16(), 0xFFFFu);
    EXPECT_TRUE(xPickup.m_bTaken);

    // Both slots full: a swap is asked for; the notice to every machine is not the client's to send.
    xPickup.m_bTaken = false;
    // Two weapons fill both slots, which turns the same key into a swap.
    s_pxInventory->m_uWeapons = 2;
    // The key has to be seen released for a frame, or holding it on would not count as a new
    // press.
    Tevra_PC_Input::KeyUp('e');
    KeyFrame();
    // The pickup was marked as taken, so the aim line runs again to find it now that it is back on
    // offer.
    RunAimLine(*m_pxController->GetLOSManager());
    Tevra_PC_Input::KeyDown('e');
    KeyFrame();
    m_pxController->UpdateUseAction();
    std::vector<SentMessage> xSwaps = Sent(GLYNT_MSG_INVENTORY_PICKUP_WEAPON);
    ASSERT_EQ(xSwaps.size(), 1u);
    Tevra_RecordReader xSwap(xSwaps[0].xData.data(), 8);
    EXPECT_EQ(xSwap.ReadU32(), 5u);
    EXPECT_EQ(xSwap.ReadU16(), 30u);
    // The list still holds every message of the test, so this covers the first take as well as the
    // swap.
    EXPECT_TRUE(Sent(GLYNT_MSG_PICKUP_SWAPPED).empty());
}

TEST_F(ControllerEntity, WeaponControlsBecomeTheInputRecord)
{
    ASSERT_NE(s_pxInventory, nullptr);
    LookFrom(Tevra_Vector_3(1.0f, -1.7f, 0.0f));
    // Fire bound to f, and reload (r): a new press, then a hold.
    GLYNT_PlayerSettings xSettings;
    xSettings.SetDefaults();
    // Only fire is rebound; reload stays on the key the default settings give it. The settings
    // reach the input through BindControlSettings, for this player's index.
    xSettings.m_xControls.m_aiBindings[Input::BIND_FIRE] = 'f';
    m_pxController->GetInput().BindControlSettings(xSettings, m_pxController->GetPlayerIndex());
    Tevra_PC_Input::KeyDown('r');
    Tevra_PC_Input::KeyDown('f');
    KeyFrame();
    m_pxController->UpdateWeaponInput();
    ASSERT_EQ(s_pxInventory->m_xInputs.size(), 1u);
    // A reference into the vector, good only until the next UpdateWeaponInput, whose push_back may
    // move the elements.
    const GLYNT_WeaponInput& rxFirst = s_pxInventory->m_xInputs.back();
    // On its first frame fire counts as pressed, not held. The aim checked below is the camera's
    // position and direction as LookFrom set them.
    EXPECT_EQ(rxFirst.m_uFlags, Weapon::BASE_FLAGS | Weapon::FIRE_PRESSED | Weapon::RELOAD);
    EXPECT_EQ(rxFirst.m_xAimOrigin, Tevra_Vector_3(1.0f, -1.7f, 0.0f));
    EXPECT_EQ(rxFirst.m_xAimDirection, Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(rxFirst.m_uVehicle, TEVRA_GUID_UNREGISTERED);
    KeyFrame();
    m_pxController->UpdateWeaponInput();
    // Both keys are still down. Fire turns from pressed to held, while reload is gone, as it
    // counts only on the frame of its press.
    EXPECT_EQ(s_pxInventory->m_xInputs.back().m_uFlags, Weapon::BASE_FLAGS | Weapon::FIRE_HELD);

    // In a gun turret the turret's weapon is asked for first.
    Tevra_PC_Input::KeyUp('f');
    Tevra_PC_Input::KeyUp('r');
    KeyFrame();
    // Emptied so that the count below covers the turret update alone.
    s_pxInventory->m_xInputs.clear();
    s_pxInventory->m_iWeapon = 23;
    m_pxController->UpdateWeaponInput();
    // One update hands over two records here; the first carries the value 1 in the bits from
    // TURRET_SHIFT up and no fire flag, as the keys were released.
    ASSERT_EQ(s_pxInventory->m_xInputs.size(), 2u);
    EXPECT_EQ(s_pxInventory->m_xInputs[0].m_uFlags, Weapon::BASE_FLAGS | (1u << Weapon::TURRET_SHIFT));
}

TEST_F(ControllerEntity, AZoomedScopedRifleCreepsInMultiplayer)
{
    ASSERT_NE(s_pxInventory, nullptr);
    Tevra_PC_Input::KeyDown('w');
    KeyFrame();
    f32 fWalk = 0.0f;
    f32 fStrafe = 0.0f;
    // Weapon type and zoom are both set, as the slow walk depends on the scoped weapon being
    // zoomed in.
    s_pxInventory->m_iWeapon = 8;
    s_pxInventory->m_bZoomed = true;
    m_pxController->GetMoveAxes(fWalk, fStrafe);
    // A tenth of what the same key gives in single player, where the walk below comes out as 0.5.
    EXPECT_NEAR(fWalk, 0.05f, 1e-6f);
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    m_pxController->GetMoveAxes(fWalk, fStrafe);
    EXPECT_NEAR(fWalk, 0.5f, 1e-6f);
}

TEST_F(ControllerEntity, SquadCommandsWaitForTheirSpeechThenGoToTheirAddressee)
{
    // A position command: sent after 0.75 s to the player's own half, with the point the view meets.
    LookFrom(Tevra_Vector_3(0.0f, -1.7f, 0.0f));
    m_pxController->SetSquadCommand(6, true);
    EXPECT_FLOAT_EQ(m_pxController->GetSquadCommandDelay(), 0.75f);
    f32 fWaited = 0.0f;
    // The limit of 2 s ends the loop if the command is never sent; the checks below then report
    // it.
    while (Sent(GLYNT_MSG_ACTION_COMMAND).empty() && fWaited < 2.0f)
    {
        Tick(0.05f);
        // Adds the game's own frame time and not the 0.05 asked for, so the wait is measured on
        // the game clock.
        fWaited += Tevra_Timers::GetGameFrameTime();
        m_pxController->UpdateSquadCommand();
    }
    EXPECT_GE(fWaited, 0.75f);
    // The leeway of 0.1 s is two ticks, since the command can only go out on a whole frame.
    EXPECT_LE(fWaited, 0.85f);
    std::vector<SentMessage> xCommands = Sent(GLYNT_MSG_ACTION_COMMAND);
    ASSERT_EQ(xCommands.size(), 1u);
    EXPECT_EQ(xCommands[0].uTo, m_pxController->GetGuid());
    // Sixteen bytes: the command number and then the three coordinates of the point. Only z is
    // checked, the wall's near face at 2 m; x and y are read just to get past them.
    Tevra_RecordReader xReader(xCommands[0].xData.data(), 16);
    EXPECT_EQ(xReader.ReadU32(), 6u);
    xReader.ReadF32();
    xReader.ReadF32();
    EXPECT_NEAR(xReader.ReadF32(), 2.0f, 0.01f); // the wall
    // No command waits any more, which 0 stands for, so it is not sent a second time.
    EXPECT_EQ(m_pxController->GetPendingSquadCommand(), 0);

    // A command at a human with nobody under the crosshair goes nowhere; an unknown command is refused.
    m_pxController->SetSquadCommand(14, false);
    m_pxController->UpdateSquadCommand();
    // Still the one from before: the command without an addressee added nothing.
    EXPECT_EQ(Sent(GLYNT_MSG_ACTION_COMMAND).size(), 1u);
    AssertCapture xCapture;
    m_pxController->SetSquadCommand(17, true);
    EXPECT_TRUE(xCapture.HasMessage("unhandled voice command"));
    EXPECT_EQ(m_pxController->GetPendingSquadCommand(), 0);
}

TEST_F(ControllerEntity, NightVisionTogglesAndTellsTheServer)
{
    m_pxController->ToggleNightVision();
    EXPECT_TRUE(m_pxController->GetViewFilterFlag());
    m_pxController->ToggleNightVision();
    EXPECT_FALSE(m_pxController->GetViewFilterFlag());
    // One message for each switch, with a single byte: 1 for on and 0 for off.
    const std::vector<SentMessage> xSent = Sent(GLYNT_MSG_NIGHT_VISION);
    ASSERT_EQ(xSent.size(), 2u);
    EXPECT_EQ(xSent[0].xData, std::vector<u8>{1});
    EXPECT_EQ(xSent[1].xData, std::vector<u8>{0});
    EXPECT_EQ(xSent[0].uTo, m_pxController->GetGuid());
}

TEST_F(ControllerEntity, AHitShakesTheViewByItsStrength)
{
    struct Case
    {
        f32 fStrength;
        // The expected share of the full kick. The three rows match strength / 80 held between 0.3
        // and 1.0: 10 gives 0.125 and is raised to 0.3, 50 gives 0.625, and 200 gives 2.5 and is
        // cut to 1.0.
        f32 fS;
    };
    GLYNT_Camera_Shake_System* pxShakes = m_pxController->GetCameraShakeSystem();
    ASSERT_NE(pxShakes, nullptr);
    u32 uIndex = 0;
    for (const Case& rxCase : {Case{10.0f, 0.3f}, Case{200.0f, 1.0f}, Case{50.0f, 0.625f}})
    {
        m_pxController->StartCameraShake(Tevra_Vector_3(0.0f, 0.0f, 1.0f), rxCase.fStrength);
        // Shakes are added in order and no time passes, so the index follows the cases. The cast
        // gives null for any other kind of shake.
        const auto* pxKick = dynamic_cast<const GLYNT_CameraShake_Kick*>(pxShakes->GetShake(uIndex++));
        ASSERT_NE(pxKick, nullptr);
        // For the first row 0.3 x 8 is 2.4, which makes a deceleration of 48, a return speed of
        // 0.24 and a level of 36.
        const f32 fAmplitude = rxCase.fS * 8.0f;
        EXPECT_NEAR(pxKick->m_fSpeed, fAmplitude, 1e-5f) << rxCase.fStrength;
        EXPECT_NEAR(pxKick->m_fDeceleration, fAmplitude * 20.0f, 1e-4f);
        EXPECT_NEAR(pxKick->m_fReturnSpeed, fAmplitude * 0.1f, 1e-5f);
        EXPECT_EQ(pxKick->m_uLevel, static_cast<u8>(std::lround(fAmplitude * 15.0f)));
    }
    // With the shake switched off, or on a moving platform, nothing is added.
    GLYNT_ControllerEntity::SetCameraShakeScale(0.0f);
    m_pxController->StartCameraShake(Tevra_Vector_3(), 100.0f);
    // The scale is static, so it is put back before the check; left at 0 it would silence the
    // shakes of later tests.
    GLYNT_ControllerEntity::SetCameraShakeScale(1.0f);
    EXPECT_EQ(pxShakes->GetNumShakes(), 3u);
}

TEST_F(ControllerEntity, AnUnknownVehicleIsIgnoredAndReportedOnceTheLevelHasSettled)
{
    // Counts the reports: the first attempt must stay silent, the second must speak.
    AssertCapture xCapture;
    m_pxController->SetAttachedVehicle(123456);
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_EQ(m_pxController->GetSeatKind(), GLYNT_ControllerEntity::SEAT_NONE);
    // Counts up exactly the grace period, after which an unknown vehicle is worth a report. The
    // refusal itself is the same before and after.
    for (u32 u = 0; u < GLYNT_ControllerEntity::VEHICLE_GRACE_FRAMES; ++u)
        GLYNT_Entity_System::IncrementFrameCounter();
    m_pxController->SetAttachedVehicle(123456);
    EXPECT_TRUE(xCapture.HasMessage("Attaching to Unknown Vehicle"));
    EXPECT_EQ(m_pxController->GetSeatKind(), GLYNT_ControllerEntity::SEAT_NONE);
    EXPECT_EQ(m_pxController->GetVehicle(), TEVRA_GUID_UNREGISTERED);
}

TEST_F(ControllerEntity, ASpawnSearchPrefersAPositionWithin25Metres)
{
    // The ASSERT inside is allowed because the lambda returns nothing; a failure there ends only
    // the lambda.
    const auto Place = [](s32 iIndex, const Tevra_Vector_3& xWhere) {
        Tevra_StartPosition xPosition;
        xPosition.m_xPosition = xWhere;
        ASSERT_TRUE(Tevra_StartPositions::SetEnvironmentPosition(iIndex, xPosition));
    };
    // None within 25 m: the nearest wins, whatever the random start.
    Place(0, Tevra_Vector_3(100.0f, 0.0f, 0.0f));
    Place(1, Tevra_Vector_3(40.0f, 0.0f, 0.0f));
    Place(2, Tevra_Vector_3(-60.0f, 0.0f, 0.0f));
    // The search begins at a random place in the list, so one try could find the nearest by luck.
    // Distances count from the origin, where SetUp stands the player: 40 beats 60 and 100.
    for (u32 uTry = 0; uTry < 8; ++uTry)
    {
        Tevra_Vector_3 xPoint;
        ASSERT_TRUE(m_pxController->FindSpawnPosition(m_pxController.get(), xPoint));
        EXPECT_EQ(xPoint, Tevra_Vector_3(40.0f, 0.0f, 0.0f));
    }
    // Within 25 m a farther one may be taken over a nearer one: any position in reach, never one out of it.
    Place(3, Tevra_Vector_3(24.0f, 0.0f, 0.0f));
    Place(4, Tevra_Vector_3(3.0f, 0.0f, 0.0f));
    for (u32 uTry = 0; uTry < 8; ++uTry)
    {
        Tevra_Vector_3 xPoint;
        ASSERT_TRUE(m_pxController->FindSpawnPosition(m_pxController.get(), xPoint));
        // 625 is 25 squared. Both 24 and 3 pass, and 40, the earlier winner, no longer does.
        EXPECT_LT(xPoint.MagnitudeSquared(), 625.0f);
    }
    Tevra_Vector_3 xPoint(1.0f, 2.0f, 3.0f);
    // Without an entity to search around there is no position to find, and the call says so.
    EXPECT_FALSE(m_pxController->FindSpawnPosition(nullptr, xPoint));
}

TEST_F(ControllerEntity, ACrouchTapCrouchesOnReleaseAndAHoldGoesProne)
{
    Tevra_PC_Input::KeyDown('c');
    KeyFrame();
    Tick(0.1f);
    m_pxController->UpdatePosture();
    // While the key is down a tap cannot yet be told from a hold, so the player still stands (0)
    // after 0.1 s.
    EXPECT_EQ(m_pxController->GetPosture(), 0);
    Tevra_PC_Input::KeyUp('c');
    KeyFrame();
    m_pxController->UpdatePosture();
    EXPECT_EQ(m_pxController->GetPosture(), 1);
    Tevra_PC_Input::KeyDown('c');
    KeyFrame();
    // Six ticks make 0.6 s of holding, long enough to lie down (2) with the key still pressed.
    for (u32 u = 0; u < 6; ++u)
    {
        Tick(0.1f);
        m_pxController->UpdatePosture();
    }
    EXPECT_EQ(m_pxController->GetPosture(), 2);
    Tevra_PC_Input::KeyUp('c');
    KeyFrame();
    m_pxController->UpdatePosture();
    // The release that ends a hold must not count as a tap, or the player would rise to a crouch
    // again.
    EXPECT_EQ(m_pxController->GetPosture(), 2);
}

TEST_F(ControllerEntity, BotControlsReplaceThePlayersInputButNotHisOwnReads)
{
    Tevra_PC_Input::KeyDown('d');
    KeyFrame();
    // A static switch, set back after the loop and before the checks that need the player's own
    // input.
    GLYNT_ControllerEntity::SetUseBotControls(true);
    u32 uJumps = 0;
    bool bMoved = false;
    // 256 frames of 0.016 s, about 4 s, in which exactly two jumps are expected; changing the
    // number of frames changes that count.
    for (u32 u = 0; u < 256; ++u)
    {
        Tick(0.016f);
        f32 fWalk = 0.0f;
        f32 fStrafe = 0.0f;
        m_pxController->GetMoveAxes(fWalk, fStrafe);
        EXPECT_LE(std::fabs(fWalk), 1.0f);
        EXPECT_LE(std::fabs(fStrafe), 1.0f);
        bMoved |= fWalk != 0.0f;
        uJumps += m_pxController->ConsumeJumpRequest() ? 1u : 0u;
        // The player's own reading still follows the held d key on each frame, whatever the bot
        // does.
        m_pxController->GetMoveAxesAsPlayer(fWalk, fStrafe);
        EXPECT_EQ(fStrafe, 1.0f);
    }
    GLYNT_ControllerEntity::SetUseBotControls(false);
    EXPECT_TRUE(bMoved);
    EXPECT_EQ(uJumps, 2u);
    f32 fWalk = 0.0f;
    f32 fStrafe = 0.0f;
    // With the bot off, the ordinary reading gives the key again: no walk and a full strafe.
    m_pxController->GetMoveAxes(fWalk, fStrafe);
    EXPECT_EQ(fWalk, 0.0f);
    EXPECT_EQ(fStrafe, 1.0f);
}

namespace
{
// A surveillance camera: its body on the host and its view.
class CameraBody : public Tevra_ServerEntity_PhysicalObject
{
public:
    // Tevra_Entity_Server is a virtual base, so this class, as the most derived one, has to
    // construct it and pass on the GUID.
    explicit CameraBody(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TevraEntityClass_StaticObject)
    {
        AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    }
};

class TestSurveillanceCamera : public GLYNT_UseTarget
{
public:
    // Stands in for a camera in the same way as TestPickup does for a weapon, but leaves IsUsable
    // to the base class.
    TestSurveillanceCamera(Tevra_Guid uGuid, const Tevra_Vector_3& xCentre)
        : GLYNT_UseTarget(CATEGORY_SURVEILLANCE_CAMERA), m_uGuid(uGuid), m_xCentre(xCentre)
    {
    }
    Tevra_Guid GetUseGuid() const override { return m_uGuid; }
    s32 QueryUse(const Tevra_Vector_3&, const Tevra_Vector_3&, f32&) override { return USE_WATCH_CAMERA; }
    bool GetUseBox(Tevra_BoundingBox& rxBox) const override
    {
        rxBox = Tevra_BoundingBox(m_xCentre.x - 0.2f, m_xCentre.x + 0.2f, m_xCentre.y - 0.2f, m_xCentre.y + 0.2f,
                                  m_xCentre.z - 0.2f, m_xCentre.z + 0.2f);
        return true;
    }
    // Hands out the address of its own member, so the object must outlive the time it is watched.
    // The tests compare this address to see which camera is shown.
    const GLYNT_CameraView* GetCameraView() const override { return &m_xView; }

    Tevra_Guid m_uGuid;
    Tevra_Vector_3 m_xCentre;
    GLYNT_CameraView m_xView;
};
} // namespace

TEST_F(ControllerEntity, WalkingOutOfACamerasRangeEndsItsView)
{
    constexpr Tevra_Guid CAMERA = 100020;
    const Tevra_Vector_3 xCameraAt(5.0f, -1.7f, 15.0f);
    // The body belongs to the host's side and ends with Destroy below; the shape with the same
    // GUID is the client's side and ends with its unique_ptr.
    CameraBody* pxBody = TEVRA_NEW CameraBody(CAMERA);
    std::unique_ptr<TestActor> pxCameraShape(TestActor::Make(CAMERA));
    pxCameraShape->SetPosAndOri(xCameraAt, Tevra_Matrix());
    TestSurveillanceCamera xCamera(CAMERA, xCameraAt);
    struct Case
    {
        // The mode decides how far the view carries. The distances sit just on either side of the
        // limit, 20.9 and 21.1 in mode 0, 40.9 and 41.1 in mode 1, so a change in the range shows
        // at once.
        s32 iMode;
        f32 fStillWatching;
        f32 fTooFar;
    };
    for (const Case& rxCase : {Case{0, 20.9f, 21.1f}, Case{1, 40.9f, 41.1f}})
    {
        xCamera.m_xView.m_iMode = rxCase.iMode;
        // Seen 15 m away, the camera is a use target; the use key looks through it.
        m_pxActor->SetPosAndOri(Tevra_Vector_3(5.0f, 0.0f, 0.0f), Tevra_Matrix());
        LookFrom(Tevra_Vector_3(5.0f, -1.7f, 0.0f));
        RunAimLine(*m_pxController->GetLOSManager());
        ASSERT_EQ(m_pxController->GetLOSManager()->GetUseTarget(), CAMERA);
        Tevra_PC_Input::KeyDown('e');
        KeyFrame();
        m_pxController->UpdateUseAction();
        // Released within the round, so that the next case starts with a new press.
        Tevra_PC_Input::KeyUp('e');
        KeyFrame();
        ASSERT_EQ(m_pxController->GetRemoteCameraView(), &xCamera.m_xView);
        // Mode 1 fills the screen; mode 0 does not.
        EXPECT_EQ(m_pxController->IsRemoteViewFullScreen(), rxCase.iMode == 1);

        // Moved along z alone, so the offset is the whole distance to the camera.
        m_pxActor->SetPosAndOri(xCameraAt + Tevra_Vector_3(0.0f, 0.0f, rxCase.fStillWatching), Tevra_Matrix());
        m_pxController->Update();
        EXPECT_NE(m_pxController->GetRemoteCameraView(), nullptr) << rxCase.iMode;
        m_pxActor->SetPosAndOri(xCameraAt + Tevra_Vector_3(0.0f, 0.0f, rxCase.fTooFar), Tevra_Matrix());
        // The regular update measures the distance and drops the view; no key is involved.
        m_pxController->Update();
        EXPECT_EQ(m_pxController->GetRemoteCameraView(), nullptr) << rxCase.iMode;
    }
    pxBody->Destroy();
}

// Looking through a camera, the player sees its signal bar (here without the overlay pictures, which the test does
// not load) in place of the HUD: full height a fifth of the view with the remote view on, four fifths in the small
// second view. 10 m from a camera of range 40 the signal is 0.75: the lowest eight of the ten segments are lit.
TEST_F(ControllerEntity, WatchingACameraDrawsItsSignalBarInTheViewBeingDrawn)
{
    constexpr s32 WIDTH = 640;
    constexpr s32 HEIGHT = 480;
    Tevra_VirtualScreen::Set(WIDTH, HEIGHT);
    // The window comes first because the device is created for it.
    ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
    ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
    // Releases the device, then the window, and restores the screen size on every way out of the
    // test, including the early return of a failed ASSERT.
    struct Device
    {
        ~Device()
        {
            Tevra_Direct3D::ReleaseDevice();
            Tevra_Windows::DestroyMainWindow();
            Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
        }
    } xDevice;
    {
        // The HUD's tiles and fonts are not loaded here: what needs them reports and is skipped.
        AssertCapture xAsserts;
        // The HUD switch takes effect at a level start, so the level SetUp began without a HUD is
        // ended and begun again.
        m_pxController->ShutdownForLevel();
        GLYNT_ControllerEntity::SetHUDEnabled(true);
        m_pxController->InitialiseForLevel();
    }
    constexpr Tevra_Guid CAMERA = 100020;
    const Tevra_Vector_3 xCameraAt(5.0f, -1.7f, 15.0f);
    CameraBody* pxBody = TEVRA_NEW CameraBody(CAMERA);
    std::unique_ptr<TestActor> pxCameraShape(TestActor::Make(CAMERA));
    pxCameraShape->SetPosAndOri(xCameraAt, Tevra_Matrix());
    // At 10 m of 40 the signal is 1 - 10 / 40 = 0.75, or 7.5 of ten segments. The half-filled
    // eighth counts as lit.
    m_pxActor->SetPosAndOri(xCameraAt + Tevra_Vector_3(0.0f, 0.0f, -10.0f), Tevra_Matrix());
    GLYNT_CameraView xView;
    xView.m_iMode = 1;
    // Set directly, without the use key. The controller keeps the address of this local view,
    // which is why it is taken back at the end.
    m_pxController->SetRemoteCameraView(&xView, CAMERA);
    ASSERT_EQ(m_pxController->GetRemoteCameraView(), &xView);
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(m_pxController->GetPlayerIndex()));
    Tevra_Camera::ResetCurrentCamera();

    // The colour at the middle of signal segment i, 2 pixels in from the bar's left end.
    const auto Segment = [&](bool bFullScreen, u32 uSegment) {
        // Each call draws a complete frame of its own on black, so nothing from the last call can
        // be mistaken for the bar.
        Tevra_Render::BeginFrame();
        Tevra_Direct3D::SetFullScreenViewport();
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF000000, 1.0f, 0);
        {
            AssertCapture xAsserts;
            m_pxController->PostRender();
        }
        // Read before EndFrame, while the picture just drawn is still in the back buffer.
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        const f32 fTotal = bFullScreen ? 0.2f : 0.8f;
        // Segments count from the bottom and rows from the top, hence 9 - uSegment. For segment 0
        // of the full view: 0.03 + 9 x 0.02 + 0.008 = 0.218, times 480 is row 104.
        const f32 fY = (0.03f + static_cast<f32>(9 - uSegment) * fTotal / 10.0f + fTotal / 25.0f) * HEIGHT;
        // Four bytes to a pixel. The column is 0.02 x 640 = 12.8, cut to 12, plus 2, which makes
        // 14.
        const u32 uIndex = (static_cast<u32>(fY) * xPicture.uWidth + static_cast<u32>(0.02f * WIDTH) + 2) * 4;
        return (u32(xPicture.xRGBA[uIndex]) << 16) | (u32(xPicture.xRGBA[uIndex + 1]) << 8) | xPicture.xRGBA[uIndex + 2];
    };
    // Allows each colour channel a difference of 3: 0x53 still passes for 0x50, 0x54 does not.
    const auto Near = [](u32 uColour, u32 uWanted) {
        for (u32 uShift : {0u, 8u, 16u})
            if (std::abs(static_cast<s32>((uColour >> uShift) & 0xFF) - static_cast<s32>((uWanted >> uShift) & 0xFF)) > 3)
                return false;
        return true;
    };
    constexpr u32 LIT = 0x508FEF;
    constexpr u32 GREY = 0x888888;
    m_pxController->SetRemoteViewOn(true);
    EXPECT_TRUE(Near(Segment(true, 0), LIT));
    EXPECT_TRUE(Near(Segment(true, 7), LIT));
    EXPECT_TRUE(Near(Segment(true, 8), GREY));
    EXPECT_TRUE(Near(Segment(true, 9), GREY));
    // The small second view is a drawing pass of its own, asked for with the remote view off.
    m_pxController->SetRemoteViewOn(false);
    m_pxController->SetPictureInPicturePass(true);
    EXPECT_TRUE(Near(Segment(false, 7), LIT));
    EXPECT_TRUE(Near(Segment(false, 9), GREY));
    // The player's own view, the camera only linked: the HUD's, no signal bar.
    m_pxController->SetPictureInPicturePass(false);
    // Both places are tried, where the tall and the short bar would be, since either one would be
    // wrong in the player's own view.
    EXPECT_FALSE(Near(Segment(false, 7), LIT));
    EXPECT_FALSE(Near(Segment(true, 7), LIT));
    m_pxController->SetRemoteCameraView(nullptr, TEVRA_GUID_UNREGISTERED);
    pxBody->Destroy();
}

TEST_F(ControllerEntity, ThePauseKeyAsksForAScreenshotOnItsPress)
{
    // Also clears an earlier request, which is why it is called again before the held key is
    // tried.
    Tevra_ScreenShot_System::Initialise();
    Tevra_PC_Input::KeyDown(GLYNT_ControllerEntity::PAUSE_KEY_SLOT);
    KeyFrame();
    m_pxController->Update();
    EXPECT_TRUE(Tevra_ScreenShot_System::IsScreenShotRequested());
    // Held, it asks nothing more.
    Tevra_ScreenShot_System::Initialise();
    // A second frame with the key still down makes it held.
    KeyFrame();
    m_pxController->Update();
    EXPECT_FALSE(Tevra_ScreenShot_System::IsScreenShotRequested());
}

TEST_F(ControllerEntity, ChatKeysOpenALineOnlyForASingleLocalPlayer)
{
    // The chat keys are tried under multiplayer rules; the number of local players is then the
    // only thing the cases set differently.
    GLYNT_Core::GetCoreData().GetCurrentGameRules().m_bMultiplayerRules = 1;
    struct Case
    {
        u32 uLocalPlayers;
        bool bOpens;
    };
    for (const Case& rxCase : {Case{1, true}, Case{2, false}})
    {
        // Set before Init, so that the core starts up with the number of players under test.
        GLYNT_Core::GetCoreData().SetNumLocalPlayers(rxCase.uLocalPlayers);
        {
            // The core makes its own controllers too: the one flash-deafening filter is already this test's.
            AssertCapture xAsserts;
            GLYNT_Game_Core::Init();
        }
        Tevra_Multiplayer_Comms_System::Close();
        if (rxCase.bOpens)
        {
            // While the last line's send cooldown runs, the key opens nothing.
            ASSERT_GT(Tevra_Multiplayer_Comms_System::GetSendCooldown(), 0.0f);
            Tevra_PC_Input::KeyDown('y');
            KeyFrame();
            m_pxController->UpdateChatKeys();
            EXPECT_FALSE(Tevra_Multiplayer_Comms_System::IsOpen());
            Tevra_PC_Input::KeyUp('y');
            KeyFrame();
            // At most 200 ticks, so a cooldown that never ran out would not hang the test. The
            // comms system is updated with each tick.
            for (u32 u = 0; u < 200 && Tevra_Multiplayer_Comms_System::GetSendCooldown() > 0.0f; ++u)
            {
                Tick(0.1f);
                Tevra_Multiplayer_Comms_System::Update();
            }
        }
        Tevra_PC_Input::KeyDown('y');
        KeyFrame();
        m_pxController->UpdateChatKeys();
        EXPECT_EQ(Tevra_Multiplayer_Comms_System::IsOpen(), rxCase.bOpens) << rxCase.uLocalPlayers;
        if (rxCase.bOpens)
        {
            EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetMode(), 0u);
            // The open line belongs to this test's controller, not to one the core made.
            EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetSender(), m_pxController->GetGuid());
        }
        else
        {
            // A line left open is closed.
            Tevra_Multiplayer_Comms_System::OpenChatLine(m_pxController->GetGuid(), 0);
            m_pxController->UpdateChatKeys();
            EXPECT_FALSE(Tevra_Multiplayer_Comms_System::IsOpen());
        }
        Tevra_PC_Input::KeyUp('y');
        KeyFrame();
        // Pairs with the Init of this round, so the next case starts the core afresh.
        GLYNT_Game_Core::Shutdown();
    }
    Tevra_Multiplayer_Comms_System::Close();
    GLYNT_Core::GetCoreData().SetNumLocalPlayers(1);
}

// ---------------------------------------------------------------------------------------------------------------
// The host's messages to the controller, as bytes
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Static because the sink is a plain function pointer and has no object to write to; SetUp empties
// it for each test.
std::vector<std::u16string> s_xShownLines;

// Keeps a copy of the text alone and drops the other arguments.
void RecordLine(s32, s32, const char16_t* pwcText, f32)
{
    s_xShownLines.emplace_back(pwcText);
}

// A vehicle the player can sit in (a car unless told otherwise).
class TestCar : public Tevra_Entity_Renderable
{
public:
    static TestCar* Make(Tevra_Guid uGuid, u16 uClassification = 0x8006)
    {
        // The GUID must be pending while the car is constructed and is withdrawn at once. The
        // caller owns the car. Its classification decides the seat: 0x8006 is taken as a car,
        // 0x8007 as a helicopter.
        Tevra_Entity_System::SetPendingClientGuid(uGuid);
        TestCar* pxCar = new TestCar();
        Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
        pxCar->SetClassification(uClassification);
        return pxCar;
    }
    void Render() override {}
};

// Adds delivery of messages and a record of the lines shown. The base class does its SetUp first
// and its TearDown last, so the controller exists whenever the sinks change.
class ControllerMessages : public ControllerEntity
{
protected:
    void SetUp() override
    {
        ControllerEntity::SetUp();
        s_xShownLines.clear();
        GLYNT_ControllerEntity::MessageSinks xSinks;
        xSinks.pfnShowText = RecordLine;
        GLYNT_ControllerEntity::SetMessageSinks(xSinks);
    }
    void TearDown() override
    {
        GLYNT_ControllerEntity::SetMessageSinks({});
        ControllerEntity::TearDown();
    }
    // Delivered as the host's client handler hands it over, stamped a little later each time.
    bool Deliver(u16 uMessageId, const std::vector<u8>& xData, Tevra_Guid uFrom = TEVRA_GUID_SERVER)
    {
        // Each message is stamped 0.01 s after the one before even when no tick lies between them,
        // so none looks as old as its predecessor.
        m_fSent += 0.01f;
        Tevra_Message xMessage;
        xMessage.Describe(uMessageId, 0, m_pxController->GetGuid(), uFrom, Tevra_Timers::GetGlobalTime() + m_fSent,
                          xData.empty() ? nullptr : xData.data(), static_cast<u32>(xData.size()), true);
        // True means that the message was dealt with, not that its contents were accepted: refused
        // records return true as well, so the tests look at the state afterwards.
        return m_pxController->HandleMessage(&xMessage);
    }
    static std::vector<u8> Floats(std::initializer_list<f32> xValues)
    {
        // Four bytes to a value, written through the record writer in the same form as the game's
        // own records.
        std::vector<u8> xData(xValues.size() * 4);
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        for (f32 f : xValues)
            xWriter.WriteF32(f);
        return xData;
    }
    f32 m_fSent = 0.0f;
};

std::vector<u8> ChatData(u32 uSpeaker, const std::u16string& xText, bool bTerminate)
{
    // The speaker's 32-bit GUID comes first, then two bytes for each character with the low one
    // first: h becomes 0x68, 0x00. The terminator is optional, to try texts that lack it.
    std::vector<u8> xData = LittleEndian32({uSpeaker});
    for (char16_t wc : xText)
    {
        xData.push_back(static_cast<u8>(wc & 0xFF));
        xData.push_back(static_cast<u8>(wc >> 8));
    }
    if (bTerminate)
        xData.insert(xData.end(), {0, 0});
    return xData;
}
} // namespace

TEST_F(ControllerMessages, AWeakerPushNeverReplacesAStrongerOneAndTheHealthSoundWaitsASecond)
{
    struct Case
    {
        f32 fDX, fDZ, fStrength;
        // The strength kept after the message. The rows build on each other, as each meets the
        // push the row before left running.
        f32 fStrengthAfter;
    };
    const Case axCases[] = {
        {1.0f, 0.0f, 2.0f, 2.0f},  // nothing running: taken
        {1.0f, 0.0f, 1.0f, 2.0f},  // weaker: ignored
        {0.0f, 3.0f, 1.0f, 1.0f},  // 3 x 1 beats 1 x 2: taken
    };
    for (const Case& rxCase : axCases)
    {
        EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_PUSH, Floats({rxCase.fDX, rxCase.fDZ, rxCase.fStrength})));
        EXPECT_EQ(m_pxController->GetPushStrength(), rxCase.fStrengthAfter);
    }
    AssertCapture xCapture;
    // Two values in place of three: the message is dealt with, but the running push stays.
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_PUSH, Floats({1.0f, 0.0f})));
    EXPECT_EQ(m_pxController->GetPushStrength(), 1.0f) << "a short push changes nothing";

    // Waits on the real clock in steps of 0.05 s, so it may run over by up to a step.
    auto xWait = [this](f32 fSeconds) {
        const f32 fEnd = Tevra_Timers::GetRealTime() + fSeconds;
        while (Tevra_Timers::GetRealTime() < fEnd)
            Tick(0.05f);
    };
    // Three messages at about 0, 0.5 and 1.1 s. The second falls within a second of the first and
    // is silent, which leaves two health sounds in the list below.
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_HEALTHRAISED, {}));
    xWait(0.5f);
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_HEALTHRAISED, {}));
    xWait(0.6f);
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_HEALTHRAISED, {}));
    // An explosion's shock shakes the view and sounds.
    const u32 uShakes = m_pxController->GetCameraShakeSystem()->GetNumShakes();
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_EXPLOSIONSHOCK, {}));
    EXPECT_EQ(m_pxController->GetCameraShakeSystem()->GetNumShakes(), uShakes + 1);
    EXPECT_EQ(m_pxController->m_xSounds, (std::vector<s32>{GLYNT_ControllerEntity::SOUND_HEALTH_RAISED,
                                                           GLYNT_ControllerEntity::SOUND_HEALTH_RAISED,
                                                           GLYNT_ControllerEntity::SOUND_EXPLOSION_SHOCK}));
}

TEST_F(ControllerMessages, ChatLinesNameTheirSpeakerAndNeverReadPastTheirData)
{
    AssertCapture xNoTexts; // no text file is loaded here: the game's texts are reported missing
    EXPECT_TRUE(Deliver(TEVRA_MSG_MULTIPLAYERCOMMS_TALK, ChatData(0, u"hello", true), TEVRA_GUID_SERVER));
    // May be null, as no texts are loaded. The expected line then has an empty name, just as the
    // shown one has.
    const char16_t* pwcServer = GLYNT_Text_Enums::GetText(GLYNT_ControllerEntity::TEXT_SERVER);
    ASSERT_EQ(s_xShownLines.size(), 1u);
    EXPECT_EQ(s_xShownLines[0], std::u16string(u"\uEA98").append(pwcServer ? pwcServer : u"").append(u"\uEAA0: hello"));

    // A text without its terminator ends with the data; an odd last byte is not read.
    std::vector<u8> xOdd = ChatData(1001, u"abc", false);
    xOdd.push_back('x');
    EXPECT_TRUE(Deliver(TEVRA_MSG_MULTIPLAYERCOMMS_TALK, xOdd, 1001));
    ASSERT_EQ(s_xShownLines.size(), 2u);
    // Only the last five characters are compared, because the name before them depends on texts
    // that are not loaded.
    EXPECT_EQ(s_xShownLines[1].substr(s_xShownLines[1].size() - 5), u": abc");
    // A line from anything but a player or the host is not shown; nor one without data.
    EXPECT_TRUE(Deliver(TEVRA_MSG_MULTIPLAYERCOMMS_TALK, ChatData(0, u"x", true), 100001));
    EXPECT_TRUE(Deliver(TEVRA_MSG_MULTIPLAYERCOMMS_TALK, {}, TEVRA_GUID_SERVER));
    EXPECT_EQ(s_xShownLines.size(), 2u);
}

// A full line of 255 characters is shown whole after the speaker's name, every listed word in it masked: the
// name and the text go through the profanity filter each on its own, as neither passes what it takes.
TEST_F(ControllerMessages, FullChatLinesAreShownWholeAndFiltered)
{
    Tevra_Multiplayer_Comms_System::AddWord("bad");
    // 4 + 247 + 4 makes 255 characters, one short of the limit, which counts the terminator. A
    // listed word at each end shows that the filter covers the whole text.
    const std::u16string xText = u"bad " + std::u16string(247, u'a') + u" bad";
    ASSERT_EQ(xText.size(), TEVRA_MPCOMMS_MAX_MSG_SIZE - 1);
    const std::u16string xReplacements = u"!$&*@#?";
    // Accepts any mix of the replacement characters, since which of them appear is not fixed.
    auto xMasked = [&](const std::u16string& xPart) {
        return xPart.size() == 3 && xPart.find_first_not_of(xReplacements) == std::u16string::npos;
    };
    const struct
    {
        u16 uMessageId;
        Tevra_Guid uFrom;
    } axCases[] = {{TEVRA_MSG_MULTIPLAYERCOMMS_TALK, 1001},
                   {TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK, 1001},
                   {TEVRA_MSG_MULTIPLAYERCOMMS_TELL, 1001},
                   {TEVRA_MSG_MULTIPLAYERCOMMS_TALK, TEVRA_GUID_SERVER}};
    for (const auto& xCase : axCases)
    {
        s_xShownLines.clear();
        AssertCapture xCapture; // the game's texts are reported missing here
        RemoteReportCapture xReports;
        std::vector<u8> xData = ChatData(1001, xText, true);
        // A tell carries its recipient after the terminator: 0xE9, 0x03, 0, 0 is 1001 with the low
        // byte first.
        if (xCase.uMessageId == TEVRA_MSG_MULTIPLAYERCOMMS_TELL)
            xData.insert(xData.end(), {0xE9, 0x03, 0, 0});
        EXPECT_TRUE(Deliver(xCase.uMessageId, xData, xCase.uFrom));
        ASSERT_EQ(s_xShownLines.size(), 1u) << xCase.uMessageId;
        const std::u16string& xShown = s_xShownLines[0];
        ASSERT_GT(xShown.size(), xText.size()) << xCase.uMessageId;
        // Counted from the end, because the length of the name in front differs from case to case.
        const std::u16string xShownText = xShown.substr(xShown.size() - xText.size());
        EXPECT_TRUE(xMasked(xShownText.substr(0, 3))) << xCase.uMessageId;
        // Positions 0 to 2 and 252 to 254 are the masked words; the 249 characters between them
        // must come through unchanged.
        EXPECT_EQ(xShownText.substr(3, 249), u" " + std::u16string(247, u'a') + u" ") << xCase.uMessageId;
        EXPECT_TRUE(xMasked(xShownText.substr(252))) << xCase.uMessageId;
        EXPECT_FALSE(xCapture.HasMessage("string may be too long for profanity filter")) << xCase.uMessageId;
        EXPECT_EQ(xReports.Count(), 0u) << xCase.uMessageId;
    }
    // The word list is static, so the word would go on being masked in later tests.
    Tevra_Multiplayer_Comms_System::ClearWordList();
}

TEST_F(ControllerMessages, ASpawnInACarKeepsYawZeroAndPitchInItsRange)
{
    std::unique_ptr<TestCar> pxCar(TestCar::Make(100500));
    m_pxController->SetAttachedVehicle(100500);
    ASSERT_EQ(m_pxController->GetSeatKind(), GLYNT_ControllerEntity::SEAT_OTHER);

    // Builds the message as header and snapshot, with the size field taken from the snapshot.
    // Tests that need a mismatch alter the bytes afterwards.
    auto xSpawn = [](const Tevra_Quat& xOrientation, u16 uFlags, const std::vector<u8>& xSnapshot) {
        GLYNT_SpawnHeader xHeader;
        xHeader.xPosition = Tevra_Vector_3(1.0f, 2.0f, 3.0f);
        xHeader.xOrientation = xOrientation;
        xHeader.uSnapshotSize = static_cast<u16>(xSnapshot.size());
        xHeader.uFlags = uFlags;
        std::vector<u8> xData(GLYNT_SpawnHeader::SIZE);
        Tevra_RecordWriter xWriter(xData.data(), GLYNT_SpawnHeader::SIZE);
        xHeader.Write(xWriter);
        xData.insert(xData.end(), xSnapshot.begin(), xSnapshot.end());
        return xData;
    };
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_RESPAWNREQ,
                        xSpawn(Tevra_Quat::FromEuler(0.8f, 1.2f, 0.0f), 2 | GLYNT_SpawnHeader::NIGHT_VISION_BIT, {9, 8, 7})));
    // The spawn asked for a pitch of 0.8 and a yaw of 1.2. In a car's seat the pitch is held at
    // 0.3 and the yaw stays 0. The 2 in the flags is the posture, prone.
    EXPECT_FLOAT_EQ(m_pxController->GetPitch(), 0.3f);
    EXPECT_EQ(m_pxController->GetYaw(), 0.0f);
    EXPECT_EQ(m_pxController->GetPosture(), 2);
    EXPECT_TRUE(m_pxController->GetViewFilterFlag());
    ASSERT_NE(s_pxInventory, nullptr);
    EXPECT_EQ(s_pxInventory->m_xSnapshots, (std::vector<std::vector<u8>>{{9, 8, 7}}));

    // A snapshot size that does not match the data, or posture 3: refused before anything changes.
    AssertCapture xCapture;
    std::vector<u8> xShort = xSpawn(Tevra_Quat::FromEuler(-0.5f, 0.0f, 0.0f), 0, {1, 2});
    // The header still promises two bytes of snapshot, but only one follows.
    xShort.pop_back();
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_RESPAWNREQ, xShort));
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_RESPAWNREQ, xSpawn(Tevra_Quat(), 3, {})));
    EXPECT_TRUE(xCapture.HasMessage("Invalid message data."));
    // Posture, pitch and inventory are all as the good spawn left them: the refused message had
    // asked for a standing player with a pitch of -0.5.
    EXPECT_EQ(m_pxController->GetPosture(), 2);
    EXPECT_FLOAT_EQ(m_pxController->GetPitch(), 0.3f);
    EXPECT_EQ(s_pxInventory->m_xSnapshots.size(), 1u);
    // The car ends with this test, before TearDown, so the controller has to let go of it first.
    m_pxController->SetAttachedVehicle(TEVRA_GUID_UNREGISTERED);
}

// Seated in a car that keeps its riders crouched, the player gets up at once, crouched (a use of the car, with no
// key pressed); in any other he stays seated until he uses it.
TEST_F(ControllerMessages, ASeatInACarThatKeepsItsRidersCrouchedIsLeftAtOnce)
{
    // Static so that the hook can read it without a capture, as only a lambda without captures
    // converts to a plain function pointer.
    static bool s_bCrouched = false;
    GLYNT_ControllerEntity::SeatHooks xHooks;
    xHooks.pfnKeepsPlayersCrouched = [](Tevra_Guid) { return s_bCrouched; };
    GLYNT_ControllerEntity::SetSeatHooks(xHooks);
    std::unique_ptr<TestCar> pxCar(TestCar::Make(100500));
    // The car that lets its riders stand comes first, as the crouch left by the other would spoil
    // its check for posture 0.
    for (const bool bCrouched : {false, true})
    {
        s_bCrouched = bCrouched;
        m_pxController->m_xSent.clear();
        m_pxController->SetAttachedVehicle(100500);
        // A frame without a key: the request below can only come from the controller itself.
        KeyFrame();
        m_pxController->UpdateUseAction();
        const std::vector<SentMessage> xUses = Sent(GLYNT_MSG_USE_REQUEST);
        EXPECT_EQ(xUses.size(), bCrouched ? 1u : 0u) << bCrouched;
        for (const SentMessage& rxUse : xUses)
            EXPECT_EQ(rxUse.uTo, 100500u);
        EXPECT_EQ(m_pxController->GetPosture(), bCrouched ? 1 : 0) << bCrouched;
        m_pxController->SetAttachedVehicle(TEVRA_GUID_UNREGISTERED);
    }
    // The hooks belong to the class, not to this controller, and would answer in later tests.
    GLYNT_ControllerEntity::SetSeatHooks({});
}

// A black hawk (helicopter type 1) carries its riders standing: its seat is taken as a car's, so a rider gets up at
// once, crouched, with his view low while seated; a little bird's seat (type 0) is a helicopter seat he keeps.
TEST_F(ControllerMessages, ABlackHawksSeatIsTakenAsACarsAndItsRiderGetsUpCrouched)
{
    static s32 s_iType = 0;
    GLYNT_ControllerEntity::SeatHooks xHooks;
    // True for both types, so that only the type can account for the different outcome.
    xHooks.pfnKeepsPlayersCrouched = [](Tevra_Guid) { return true; };
    xHooks.pfnGetHelicopterType = [](Tevra_Guid) { return s_iType; };
    GLYNT_ControllerEntity::SetSeatHooks(xHooks);
    std::unique_ptr<TestCar> pxHelicopter(TestCar::Make(100600, 0x8007));
    struct Case
    {
        s32 iType;
        s32 iSeatKind;
        size_t uUses;
    };
    // Type 0 keeps the helicopter seat and sends no use request; type 1 is seated as in a car and
    // sends one.
    for (const Case& rxCase : {Case{0, GLYNT_ControllerEntity::SEAT_HELICOPTER, 0u},
                               Case{1, GLYNT_ControllerEntity::SEAT_OTHER, 1u}})
    {
        s_iType = rxCase.iType;
        m_pxController->m_xSent.clear();
        m_pxController->SetAttachedVehicle(100600);
        EXPECT_EQ(m_pxController->GetSeatKind(), rxCase.iSeatKind) << rxCase.iType;
        Tevra_Vector_3 xSeat;
        Tevra_Matrix xOrientation;
        bool bLowSeat = false;
        ASSERT_TRUE(m_pxController->GetSeatView(xSeat, xOrientation, bLowSeat));
        // The view is low for both types while seated, so it is checked before the update that
        // makes the rider of type 1 get up.
        EXPECT_TRUE(bLowSeat) << rxCase.iType;
        KeyFrame();
        m_pxController->UpdateUseAction();
        EXPECT_EQ(Sent(GLYNT_MSG_USE_REQUEST).size(), rxCase.uUses) << rxCase.iType;
        m_pxController->SetAttachedVehicle(TEVRA_GUID_UNREGISTERED);
    }
    GLYNT_ControllerEntity::SetSeatHooks({});
}

// Standing on the floor of a vehicle that keeps its riders crouched, the player crouches; on another he may stand.
TEST_F(ControllerMessages, APlayerStandingOnAVehicleThatKeepsItsRidersCrouchedCrouches)
{
    static bool s_bCrouched = false;
    GLYNT_ControllerEntity::SeatHooks xHooks;
    // Answers for this one vehicle only, so a question about another GUID would leave the player
    // standing and fail the test.
    xHooks.pfnKeepsPlayersCrouched = [](Tevra_Guid uVehicle) { return uVehicle == 100600 && s_bCrouched; };
    GLYNT_ControllerEntity::SetSeatHooks(xHooks);
    std::unique_ptr<TestCar> pxHelicopter(TestCar::Make(100600));
    // Stood upon, not sat in: the player is never attached, and the crouch comes from the posture
    // update.
    m_pxController->SetPlatformEntity(100600);
    for (const bool bCrouched : {false, true})
    {
        s_bCrouched = bCrouched;
        KeyFrame();
        m_pxController->UpdatePosture();
        EXPECT_EQ(m_pxController->GetPosture(), bCrouched ? 1 : 0) << bCrouched;
    }
    m_pxController->SetPlatformEntity(TEVRA_GUID_UNREGISTERED);
    GLYNT_ControllerEntity::SetSeatHooks({});
}

TEST_F(ControllerMessages, ANewLifeKeepsTheViewOutOfTheWalls)
{
    // The camera's collision body, which stops a lean at a wall, outlives the spawn message of each new life.
    ASSERT_NE(m_pxController->GetGameCamera().GetDynamicsBlock(), nullptr);
    GLYNT_SpawnHeader xHeader;
    xHeader.xPosition = Tevra_Vector_3(1.0f, 0.0f, 3.0f);
    std::vector<u8> xData(GLYNT_SpawnHeader::SIZE);
    Tevra_RecordWriter xWriter(xData.data(), GLYNT_SpawnHeader::SIZE);
    xHeader.Write(xWriter);
    // Two lives, because a body lost or not renewed by the first spawn would show at the latest
    // with the second.
    for (u32 uLife = 0; uLife < 2; ++uLife)
    {
        EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_RESPAWNREQ, xData));
        EXPECT_NE(m_pxController->GetGameCamera().GetDynamicsBlock(), nullptr) << uLife;
    }
}

TEST_F(ControllerMessages, BreathAndMedicLinksFollowTheHost)
{
    std::vector<u8> xBreath = Floats({2.5f});
    // Four more bytes follow the breath value. The 2.5 sent comes out as 0.5, a fifth of it.
    xBreath.insert(xBreath.end(), {0, 0, 0, 0});
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_BREATH, xBreath));
    EXPECT_FLOAT_EQ(m_pxController->GetBreath(), 0.5f);

    AssertCapture xCapture;
    struct Case
    {
        u16 uMessageId;
        u32 uMedic;
        Tevra_Guid uMedicAfter;
        const char* pcReport;
    };
    // The order matters: each row starts with the medic the row before left. A second medic
    // neither replaces the first nor ends his link, and only the medic who is linked can end it.
    const Case axCases[] = {
        {GLYNT_MSG_INVENTORY_MEDIC_STOP, 1001, TEVRA_GUID_UNREGISTERED, "Medic is already detached."},
        {GLYNT_MSG_INVENTORY_MEDIC_START, 1001, 1001, nullptr},
        {GLYNT_MSG_INVENTORY_MEDIC_START, 1002, 1001, "Already have a medic healing us."},
        {GLYNT_MSG_INVENTORY_MEDIC_STOP, 1002, 1001, "Different medic requesting to detach."},
        {GLYNT_MSG_INVENTORY_MEDIC_STOP, 1001, TEVRA_GUID_UNREGISTERED, nullptr},
    };
    for (const Case& rxCase : axCases)
    {
        // Emptied for each row, so that a report from an earlier one cannot satisfy this check.
        xCapture.Clear();
        EXPECT_TRUE(Deliver(rxCase.uMessageId, LittleEndian32({rxCase.uMedic})));
        EXPECT_EQ(m_pxController->GetMedic(), rxCase.uMedicAfter);
        if (rxCase.pcReport)
        {
            EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport));
        }
    }
}

TEST_F(ControllerMessages, TheHostsWordOnThePlayersWorkIsKeptAndABadRecordChangesNothing)
{
    // Only three fields are set; the others keep their defaults, which is how the leaching flag is
    // known to be off below.
    GLYNT_PlayerTasks xTold;
    xTold.m_uIntelPoints = 70;
    xTold.m_bDisarming = true;
    xTold.m_fDisarmProgress = 0.5f;
    std::vector<u8> xData(GLYNT_PlayerTasksMessage::SIZE);
    GLYNT_PlayerTasksMessage::Write(xTold, xData.data());
    EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_TASKS, xData));
    EXPECT_TRUE(GLYNT_PlayerTasksMessage::Alike(m_pxController->GetToldTasks(), xTold));
    EXPECT_FALSE(m_pxController->GetToldTasks().m_bLeaching);

    // Short, long, an unknown flag, a bar past its end or not a number: each refused whole (from the host itself a
    // refusal is a fault it asserts).
    AssertCapture xCapture;
    // The first is a byte short; the other four start as whole copies, each spoiled in one way
    // below.
    std::vector<std::vector<u8>> xBad = {std::vector<u8>(xData.begin(), xData.end() - 1), xData, xData, xData, xData};
    xBad[1].push_back(0);
    xBad[2][4] = 8;
    const std::vector<u8> xPast = Floats({1.5f});
    // Bytes 12 to 15 hold one of the progress bars, which may not go past 1, so 1.5 is refused.
    std::copy(xPast.begin(), xPast.end(), xBad[3].begin() + 12);
    const std::vector<u8> xNaN = Floats({std::nanf("")});
    // A comparison with NaN is false in both directions, so testing for below 0 or above 1 would
    // not catch it.
    std::copy(xNaN.begin(), xNaN.end(), xBad[4].begin() + 8);
    for (const std::vector<u8>& rxBad : xBad)
    {
        EXPECT_TRUE(Deliver(GLYNT_MSG_PLAYER_TASKS, rxBad));
        // Compared with what the good message told after each bad one, so that a record taken over
        // in part would show.
        EXPECT_TRUE(GLYNT_PlayerTasksMessage::Alike(m_pxController->GetToldTasks(), xTold));
        EXPECT_EQ(m_pxController->GetToldTasks().m_fDisarmProgress, 0.5f);
    }
}
