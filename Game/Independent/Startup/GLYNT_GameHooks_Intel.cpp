#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"

#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Inventory/GLYNT_BombDisarm_Manager.h"
#include "Game/Independent/Inventory/GLYNT_Intelligence_Manager.h"
#include "Game/Independent/Inventory/GLYNT_TimedWork_Links.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Player/Server/GLYNT_MedicNotice.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"

#include <memory>
#include <vector>

namespace
{
struct PlayerWork
{
    explicit PlayerWork(Tevra_Guid uPlayer) : uPlayer(uPlayer), xIntel(uPlayer), xDisarm(uPlayer) {}
    Tevra_Guid uPlayer;
    GLYNT_Intelligence_Manager xIntel;
    GLYNT_BombDisarm_Manager xDisarm;
};

std::vector<std::unique_ptr<PlayerWork>> s_xPlayerWork;

PlayerWork* FindWork(Tevra_Guid uPlayer)
{
    for (const std::unique_ptr<PlayerWork>& rpxWork : s_xPlayerWork)
        if (rpxWork->uPlayer == uPlayer)
            return rpxWork.get();
    return nullptr;
}

PlayerWork* WorkFor(Tevra_Guid uPlayer)
{
    if (!GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        return nullptr;
    if (PlayerWork* pxWork = FindWork(uPlayer))
        return pxWork;
    s_xPlayerWork.push_back(std::make_unique<PlayerWork>(uPlayer));
    return s_xPlayerWork.back().get();
}

// ---- The server player's hooks ----
bool AddIntelDocument(Tevra_Guid uPlayer)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    return pxWork && pxWork->xIntel.AddDocument();
}

void UpdateTasks(Tevra_Guid uPlayer)
{
    if (PlayerWork* pxWork = FindWork(uPlayer))
    {
        pxWork->xIntel.Update();
        pxWork->xDisarm.Update();
    }
}

void GetTasks(Tevra_Guid uPlayer, GLYNT_PlayerTasks& rxTasks)
{
    const PlayerWork* pxWork = FindWork(uPlayer);
    if (!pxWork)
        return;
    rxTasks.m_uIntelPoints = pxWork->xIntel.GetTotalPoints();
    rxTasks.m_bLeaching = pxWork->xIntel.IsLeaching();
    rxTasks.m_bScanning = pxWork->xIntel.IsScanning();
    rxTasks.m_fIntelProgress = pxWork->xIntel.GetProgress();
    rxTasks.m_bDisarming = pxWork->xDisarm.IsDisarming();
    rxTasks.m_fDisarmProgress = pxWork->xDisarm.GetProgress();
}

// ---- A use of a notebook or a bomb ----
bool UsePickup(Tevra_Guid uPlayer, Tevra_Guid uPickup, s32 iItemType)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    if (!pxWork)
        return false;
    if (iItemType == GLYNT_PICKUPITEM_NOTEBOOK)
        return pxWork->xIntel.StartLeach(uPickup);
    if (iItemType == GLYNT_PICKUPITEM_BOMB)
        return pxWork->xDisarm.StartDisarm(uPickup);
    return false;
}

// ---- The world of the timed work ----
bool GetPlayerPosition(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    if (!pxPlayer)
        return false;
    pxPlayer->GetPosition(rxPosition);
    return true;
}

bool GetObjectPosition(Tevra_Guid uObject, Tevra_Vector_3& rxPosition)
{
    const Tevra_ServerEntity_PhysicalObject* pxObject = Tevra_ServerEntity_PhysicalObject::FindEntity(uObject);
    if (!pxObject)
        return false;
    rxPosition = pxObject->GetPosition();
    return true;
}

bool GetNPCPosition(Tevra_Guid uNPC, Tevra_Vector_3& rxPosition)
{
    const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    if (!pxNPC)
        return false;
    rxPosition = pxNPC->Tevra_ServerEntity_PhysicalObject::GetPosition();
    return true;
}

void SendToTargetClients(u16 uMessageId, Tevra_Guid uTarget)
{
    Tevra_ServerEntity_PhysicalObject* pxTarget = Tevra_ServerEntity_PhysicalObject::FindEntity(uTarget);
    if (!pxTarget)
        return;
    // A notebook copied or a bomb disarmed is used up on the host too.
    if (GLYNT_ServerEntity_Pickup* pxPickup = GLYNT_ServerEntity_Pickup::FindEntity(uTarget))
        pxPickup->SetUsed();
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, pxTarget->GetClassification()))
        pxTarget->SendToClientEntities(pxMessage);
}
// A computer copied, a body scanned or a bomb disarmed: the player's notice.
void RaiseWorkEvent(Tevra_Guid uPlayer, eGLYNT_TimedWorkEvent eEvent)
{
    switch (eEvent)
    {
    case GLYNT_TIMEDWORK_EVENT_PC_LEACHED:
        GLYNT_Multiplayer_EventSystem::ShowPCLeachedMessage(uPlayer);
        break;
    case GLYNT_TIMEDWORK_EVENT_NPC_SCANNED:
        GLYNT_Multiplayer_EventSystem::ShowNPCScannedMessage(uPlayer);
        break;
    case GLYNT_TIMEDWORK_EVENT_BOMB_DISARMED:
        GLYNT_Multiplayer_EventSystem::ShowBombDisarmedMessage(uPlayer);
        break;
    }
}
} // namespace

void GLYNT_GameHooks_Intel::Install()
{
    GLYNT_ServerPlayerHooks xPlayer = GLYNT_ServerPlayer_Hooks::Get();
    xPlayer.pfnAddIntelDocument = &AddIntelDocument;
    xPlayer.pfnUpdateTasks = &UpdateTasks;
    xPlayer.pfnGetTasks = &GetTasks;
    GLYNT_ServerPlayer_Hooks::SetHooks(xPlayer);
    GLYNT_TimedWorkLinks xLinks;
    xLinks.pfnGetPlayerPosition = &GetPlayerPosition;
    xLinks.pfnGetObjectPosition = &GetObjectPosition;
    xLinks.pfnGetNPCPosition = &GetNPCPosition;
    xLinks.pfnSendToTargetClients = &SendToTargetClients;
    xLinks.pfnRaiseEvent = &RaiseWorkEvent;
    GLYNT_TimedWork_Links::SetLinks(xLinks);
    GLYNT_ServerEntity_Pickup::SetUseHandler(&UsePickup);
    Tevra_Network_ProjectHooks xNetwork = Tevra_Network::GetProjectHooks();
    xNetwork.pfnVouchForSender = &GLYNT_MedicNotice::Vouch;
    Tevra_Network::SetProjectHooks(xNetwork);
}

void GLYNT_GameHooks_Intel::Remove()
{
    GLYNT_ServerPlayerHooks xPlayer = GLYNT_ServerPlayer_Hooks::Get();
    xPlayer.pfnAddIntelDocument = nullptr;
    xPlayer.pfnUpdateTasks = nullptr;
    xPlayer.pfnGetTasks = nullptr;
    GLYNT_ServerPlayer_Hooks::SetHooks(xPlayer);
    GLYNT_TimedWork_Links::SetLinks({});
    GLYNT_ServerEntity_Pickup::SetUseHandler(nullptr);
    Tevra_Network_ProjectHooks xNetwork = Tevra_Network::GetProjectHooks();
    xNetwork.pfnVouchForSender = nullptr;
    Tevra_Network::SetProjectHooks(xNetwork);
    Reset();
}

void GLYNT_GameHooks_Intel::Reset()
{
    s_xPlayerWork.clear();
    s_xPlayerWork.shrink_to_fit();
    GLYNT_MedicNotice::Reset();
}

GLYNT_Intelligence_Manager* GLYNT_GameHooks_Intel::GetIntelligence(Tevra_Guid uPlayer)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    return pxWork ? &pxWork->xIntel : nullptr;
}

GLYNT_BombDisarm_Manager* GLYNT_GameHooks_Intel::GetBombDisarm(Tevra_Guid uPlayer)
{
    PlayerWork* pxWork = WorkFor(uPlayer);
    return pxWork ? &pxWork->xDisarm : nullptr;
}
