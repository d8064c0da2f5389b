// The entity system's deliveries: the network front routes a message To an entity, To the client halves of an
// entity, or To players, and these hand it to the entity that handles it.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Entity_System_State.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// Engine messages of kinds whose client halves may be missing without harm.
constexpr u16 MSG_PFX_START_AT_AGE = 82;
constexpr u16 MSG_PICKUP_COLLECT = 56;
// Classifications whose activation messages go nowhere when their client half is missing.
constexpr u16 CLASS_SILENT_ACTIVATION = 10;

bool IsDroppedActivation(const Tevra_Message* pxMessage)
{
    const u16 uClassification = pxMessage->GetClassification();
    return uClassification == TevraEntityClass_PFX_Effect || uClassification == CLASS_SILENT_ACTIVATION;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::DeliverMessageToClientEntity
//   A late message from a server half whose client half is gone must not build that half again: while other
//   machines take part the GUIDs of recently destroyed client halves are dropped here.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity_System::DeliverMessageToClientEntity(Tevra_Message* pxMessage)
{
    Tevra_Entity_System_State& xState = g_xEntitySystem;
    if (!TEVRA_VERIFY(pxMessage, "pxMessage") || !xState.m_bInitialised)
        return false;
    const Tevra_Network_ProjectHooks& xHooks = Tevra_Network::GetProjectHooks();
    if (xHooks.pfnAcceptMessage && !xHooks.pfnAcceptMessage(pxMessage))
        return true;

    const Tevra_Guid uFrom = pxMessage->GetFrom();
    if (Tevra_Network::IsExternalNetworkActive() && IsGuidRecentlyDestroyed(uFrom))
        return false;

    if (Tevra_Entity_Client* pxEntity = xState.m_xClientEntities.FindObject(uFrom))
    {
        if (!pxEntity->IsDestroyPending())
            pxEntity->HandleMessage(pxMessage);
        return true;
    }
    if (xState.m_bDestroyingAll)
        return false;

    xState.m_uPendingClientGuid = uFrom;
    const bool bResult = RouteUntargetedMessage(pxMessage);
    xState.m_uPendingClientGuid = TEVRA_GUID_UNREGISTERED;
    return bResult;
}

namespace
{
bool (*s_pfnUpperUntargetedHandler)(Tevra_Message* pxMessage) = nullptr;
} // namespace

void Tevra_Entity_System::SetUpperUntargetedHandler(bool (*pfnHandler)(Tevra_Message* pxMessage))
{
    s_pfnUpperUntargetedHandler = pfnHandler;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::RouteUntargetedMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity_System::RouteUntargetedMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (Tevra_Project_Entity::HandleUntargetedMessage(pxMessage))
    {
        TEVRA_ASSERT(uMessageId != TEVRA_MSG_DESTRUCT, "Tevra destruct message shouldn't be handled by project code");
        return true;
    }
    if (s_pfnUpperUntargetedHandler && uMessageId != TEVRA_MSG_DESTRUCT && s_pfnUpperUntargetedHandler(pxMessage))
        return true;
    switch (uMessageId)
    {
    case TEVRA_MSG_DESTRUCT:
        if (Tevra_Network::IsExternalNetworkActive())
            RememberDestroyedGuid(pxMessage->GetFrom());
        return true;
    case TEVRA_MSG_ACTIVATE:
    case TEVRA_MSG_DEACTIVATE:
    case MSG_PFX_START_AT_AGE:
        if (IsDroppedActivation(pxMessage))
            return true;
        break;
    case TEVRA_MSG_CUTSCENE_SETOPTIONS:
    case MSG_PICKUP_COLLECT:
        return true;
    case TEVRA_MSG_GLASS_COPYFROMSERVER:
    {
        // The glass's client half, made here when the level did not make it: it takes the From GUID and copies
        // its pane from this machine's server half.
        Tevra_ClientEntity_Glass* pxGlass = TEVRA_NEW Tevra_ClientEntity_Glass();
        if (pxGlass)
            pxGlass->HandleMessage(pxMessage);
        return true;
    }
    default:
        break;
    }
    // A level entity, or one any record named, whose client half its record did not give (the bytes are outside
    // input, refused there) still sends to that half: said at a limited rate, not asserted.
    const Tevra_Guid uFrom = pxMessage->GetFrom();
    const bool bLevelEntity = uFrom >= TEVRA_GUID_FIRST_ENTITY_FILE && uFrom <= TEVRA_GUID_LAST_ENTITY_FILE;
    if (!pxMessage->IsFromRemoteMachine() && (bLevelEntity || Tevra_Entity_System::IsRecordGuid(uFrom)))
    {
        Tevra_InputRefusal::Report("Message %u for entity %u, which has no client half here",
                                   static_cast<unsigned>(uMessageId), static_cast<unsigned>(uFrom));
        return false;
    }
    // Another machine may send what nothing here handles: refused with its report; one made here is a fault.
    return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Message not handled");
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::DeliverMessageToServerEntity
//   A message for an entity that is gone or going is dropped without a word: late messages are normal.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity_System::DeliverMessageToServerEntity(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage") || !TEVRA_VERIFY(Tevra_Network::IsServer(), "hey, we're not server"))
        return false;
    Tevra_Entity_Server* pxEntity = FindServerEntity(pxMessage->GetTo());
    if (!pxEntity)
        return false;
    pxEntity->HandleMessage(pxMessage);
    return true;
}

bool Tevra_Entity_System::DeliverMessageToPlayer(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    // A level's wiring or another machine may name a player who is not here.
    Tevra_Entity* pxPlayer = FindPlayer(pxMessage->GetTo());
    if (!pxPlayer)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "No player with that ID");
    pxPlayer->HandleMessage(pxMessage);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::DeliverMessageToAllPlayers / DeliverMessageToOtherPlayers
// ---------------------------------------------------------------------------------------------------------------
namespace
{
void DeliverToPlayersExcept(Tevra_Message* pxMessage, Tevra_Guid uExcept)
{
    Tevra_Entity_System_State& xState = g_xEntitySystem;
    if (!pxMessage || !xState.m_bInitialised)
        return;
    Tevra_HashedList<Tevra_Entity>::Iterator xIterator(&xState.m_xPlayers, true);
    while (!xIterator.Done())
    {
        Tevra_Entity* pxPlayer = xIterator.GetCurrent();
        xIterator.Next();
        if (pxPlayer->GetGuid() != uExcept && !pxPlayer->IsDestroyPending())
            pxPlayer->HandleMessage(pxMessage);
    }
}
} // namespace

bool Tevra_Entity_System::DeliverMessageToAllPlayers(Tevra_Message* pxMessage)
{
    DeliverToPlayersExcept(pxMessage, TEVRA_GUID_UNREGISTERED);
    return true;
}

bool Tevra_Entity_System::DeliverMessageToOtherPlayers(Tevra_Message* pxMessage)
{
    if (pxMessage)
        DeliverToPlayersExcept(pxMessage, pxMessage->GetFrom());
    return true;
}

Tevra_Guid Tevra_Entity_System::GetEntityOwnerGuid(Tevra_Guid uGuid)
{
    const Tevra_Entity_Server* pxEntity = FindServerEntity(uGuid);
    return pxEntity ? pxEntity->GetOwnerGuid() : TEVRA_GUID_UNREGISTERED;
}
