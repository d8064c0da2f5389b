// The host's messages to a local player: the player state's messages, the controller's (spawn, breath, push,
// chat, votes, medic links, the player's intelligence and timed work...), and messages for client halves that do not exist yet (create messages, updates,
// early messages). The input is a list of messages: u8 kind, u8 classification choice, u16 length, the data. Every
// message is handled or refused without reading past its data, without a crash or a leak.

#include "FuzzSupport.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerStateOwner.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Independent/World/Tevra_Environment_System.h"

#include <memory>

namespace
{
class FuzzOwner : public GLYNT_PlayerStateOwner
{
public:
    Tevra_Guid GetPlayerGuid() const override { return 1000; }
    s32 GetLocalPlayerIndex() const override { return 0; }
    bool IsNightVisionOn() const override { return m_bNightVision; }
    void ToggleNightVision() override { m_bNightVision = !m_bNightVision; }
    void ClearFlash() override {}
    void PlaySound(s32) override {}
    void FollowOwnPlayer() override {}
    bool HasSelectedEntity() const override { return false; }
    bool IsScoreboardHeld() const override { return false; }
    bool IsChatOpen() const override { return false; }
    s32 GetCurrentWeaponValue() const override { return 0; }
    bool HadInputThisFrame() const override { return false; }
    bool HasClientPlayer() const override { return true; }
    s32 GetCarryState() const override { return -1; }
    s32 GetTeam() const override { return 4; }
    bool HasMedic() const override { return false; }
    bool WasDropFlagKeyPressed() const override { return false; }
    bool ReadInventorySnapshot(const u8*, u32) override { return true; }
    bool m_bNightVision = false;
};

constexpr u16 MESSAGES[] = {
    GLYNT_MSG_PLAYER_STATESET, GLYNT_MSG_PLAYER_RESPAWNREQ, GLYNT_MSG_PLAYER_SPAWNERRORSET,
    GLYNT_MSG_PLAYER_SPAWNPARAMSSET, GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED, GLYNT_MSG_PLAYER_BREATH,
    GLYNT_MSG_PLAYER_KILLEDBY, GLYNT_MSG_PLAYER_EXPLOSIONSHOCK, GLYNT_MSG_PLAYER_PUSH, GLYNT_MSG_PLAYER_HEALTHRAISED,
    GLYNT_MSG_HUD_NOTICE, GLYNT_MSG_VOTING_MESSAGE, TEVRA_MSG_MULTIPLAYERCOMMS_TALK,
    TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK, TEVRA_MSG_MULTIPLAYERCOMMS_TELL, GLYNT_MSG_INVENTORY_MEDIC_START,
    GLYNT_MSG_INVENTORY_MEDIC_STOP, GLYNT_MSG_CLIENTCREATE, TEVRA_MSG_DOOR_CREATE, TEVRA_MSG_LIFT_CREATE,
    TEVRA_MSG_SWITCH_CREATE, TEVRA_MSG_ADVANCEDLIGHT_CREATE, TEVRA_MSG_CLIENTUPDATE, GLYNT_MSG_REPLACE_STATICOBJECT,
    GLYNT_MSG_HUMAN_SIGNAL, GLYNT_MSG_PLAYER_TASKS,
};
constexpr u16 CLASSES[] = {TevraEntityClass_Door, TevraEntityClass_Lift, TevraEntityClass_SwitchObject,
                           TevraEntityClass_AdvancedLight, GLYNTEntityClass_NPC, GLYNTEntityClass_SurveilanceCamera,
                           0x8027, 0x8015};

bool Handler(Tevra_Message*)
{
    return true;
}

FuzzOwner* s_pxOwner = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_FileAccess::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::Start(false, true, Handler, Handler, 1, 8, 1, nullptr);
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_Project_Entity::Hooks xHooks;
    GLYNT_Entity_System::FillHooks(xHooks);
    Tevra_Project_Entity::SetHooks(xHooks);
    s_pxOwner = new FuzzOwner();
    // The messages arrive once the level is loaded.
    Tevra_Environment_System::SetCurrentEnvironment(Tevra_Environment_System::AddEnvironment("fuzz"));
    // The messages are the host's, another machine's input: from here on an assertion is a finding. A team chat
    // line looks its label up in a text table this harness has not loaded: the missing text is reported, not
    // asserted on.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    GLYNT_PlayerState_Client xState(*s_pxOwner);
    auto pxController = std::make_unique<GLYNT_ControllerEntity>();
    pxController->CreatePlayerState();
    f32 fSent = 1.0f;
    size_t uAt = 0;
    for (u32 uMessages = 0; uMessages < 16 && uAt + 4 <= uSize; ++uMessages)
    {
        const u16 uMessageId = MESSAGES[pucData[uAt] % (sizeof(MESSAGES) / sizeof(MESSAGES[0]))];
        const u16 uClassification = CLASSES[pucData[uAt + 1] % (sizeof(CLASSES) / sizeof(CLASSES[0]))];
        u32 uLength = static_cast<u32>(pucData[uAt + 2] | (pucData[uAt + 3] << 8));
        uAt += 4;
        if (uLength > uSize - uAt)
            uLength = static_cast<u32>(uSize - uAt);
        const u8* pucMessage = pucData + uAt;
        uAt += uLength;
        fSent += 0.01f;

        Tevra_Message xMessage;
        xMessage.Describe(uMessageId, uClassification, 1000, 1000 + (uClassification & 1), fSent,
                          uLength ? pucMessage : nullptr, uLength, true);
        // Both came from the host, over the network.
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        xState.HandleMessage(&xMessage);
        pxController->HandleMessage(&xMessage);
        Tevra_Message xUntargeted;
        xUntargeted.Describe(uMessageId, uClassification, TEVRA_GUID_CLIENTENTITIES, 100000 + uMessages, fSent,
                             uLength ? pucMessage : nullptr, uLength, true);
        Tevra_MessageAccess::SetSourceMachine(&xUntargeted, 0);
        Tevra_Entity_System::DeliverMessageToClientEntity(&xUntargeted);
        xState.Update();
    }
    Tevra_Network::FlushPending();
    pxController.reset();
    Tevra_Entity_System::DestroyAllEntities();
    return 0;
}
