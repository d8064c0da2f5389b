// The engine's handlers in front of the game's: messages To the server on the host, and To the client.

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_NetworkMessages.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Network/Tevra_Network_State.h"

namespace
{
// The engine system registered for an engine message; true when one took it.
bool HandleByEngineSystem(Tevra_Message* pxMessage)
{
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId >= TEVRA_MSG_NUM_ENGINE_IDS)
        return false;
    Tevra_Network::MessageHandler pfnHandler = g_xNetworkSettings.m_apfnEngineHandlers[uMessageId];
    if (!pfnHandler)
        return false;
    pfnHandler(pxMessage);
    return true;
}

// Host: a chat line bound to the machine it came from by the multiplayer chat; false when it is refused or no
// chat reads it.
bool BindChatLine(Tevra_Message* pxMessage)
{
    const Tevra_Network_ChatHooks& xChat = g_xNetworkSettings.m_xChatHooks;
    return xChat.pfnBindSender && xChat.pfnBindSender(pxMessage);
}

// The player a machine announces as come or gone; false, after a report, when the data is not that record.
bool ReadAnnouncedPlayer(const Tevra_Message& xMessage, Tevra_Guid& ruPlayer)
{
    bool bRead = false;
    if (xMessage.GetMessageId() == TEVRA_MSG_PLAYERCONNECTED)
    {
        Tevra_Network_PlayerGuidData xData;
        bRead = Tevra_ReadMessageData(xMessage, xData);
        ruPlayer = xData.m_uPlayer;
    }
    else
    {
        Tevra_Network_PlayerDisconnectedData xData;
        bRead = Tevra_ReadMessageData(xMessage, xData);
        ruPlayer = xData.m_uPlayer;
    }
    return bRead || Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid message size.");
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::HandleServerMessage
//   Chat lines are passed on by the engine: a talk to every player, a tell to its recipient's player, and a team
//   talk to the game, which knows the teams. Before that the host binds each line to the machine it came from.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::HandleServerMessage(Tevra_Message* pxMessage)
{
    const u16 uMessageId = pxMessage->GetMessageId();
    switch (uMessageId)
    {
    case TEVRA_MSG_REMOTECONSOLE_70:
    case TEVRA_MSG_REMOTECONSOLE_72:
        HandleByEngineSystem(pxMessage);
        return true;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TALK:
        if (BindChatLine(pxMessage))
            ForwardMessage(pxMessage, TEVRA_GUID_ALLPLAYERS, TEVRA_GUID_UNREGISTERED, pxMessage->IsGuaranteed());
        return true;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TELL:
        if (BindChatLine(pxMessage))
        {
            const Tevra_Network_ChatHooks& xChat = g_xNetworkSettings.m_xChatHooks;
            const Tevra_Guid uRecipient =
                xChat.pfnGetRecipient ? xChat.pfnGetRecipient(pxMessage) : TEVRA_GUID_UNREGISTERED;
            // A recipient that is no player would make From name an entity or a destination.
            if (Tevra_IsPlayerGuid(uRecipient))
                ForwardMessage(pxMessage, TEVRA_GUID_PLAYER, uRecipient, pxMessage->IsGuaranteed());
            else
                Tevra_Network_SenderCheck::Refuse(*pxMessage, "tell to an invalid recipient");
        }
        return true;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK:
        if (!BindChatLine(pxMessage))
            return true;
        break;
    case TEVRA_MSG_SKIPCUTSCENES:
        ForwardMessage(pxMessage, TEVRA_GUID_ALLOTHERCLIENTS, TEVRA_GUID_UNREGISTERED, pxMessage->IsGuaranteed());
        return true;
    case TEVRA_MSG_PLAYERCONNECTED:
    case TEVRA_MSG_PLAYERDISCONNECTED:
    {
        // A machine announces only its own players' coming and going.
        Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
        if (!ReadAnnouncedPlayer(*pxMessage, uPlayer) || !Tevra_Network_SenderCheck::Check(*pxMessage, uPlayer))
            return true;
        break;
    }
    default:
        break;
    }
    if (!TEVRA_VERIFY(g_xNetwork.m_pfnServerHandler, "This machine has been set to be server, but no server message "
                                                     "handler has been provided for this project."))
        return false;
    return g_xNetwork.m_pfnServerHandler(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::HandleClientMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::HandleClientMessage(Tevra_Message* pxMessage)
{
    Tevra_Network_State& xState = g_xNetwork;
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    if (xHooks.pfnAcceptMessage && !xHooks.pfnAcceptMessage(pxMessage))
        return true;

    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE_PACKAGE:
    {
        const Tevra_Network_UpdatePackageHooks& xPackages = g_xNetworkSettings.m_xUpdatePackageHooks;
        if (xPackages.pfnReceivePackage)
            xPackages.pfnReceivePackage(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize(),
                                        pxMessage->GetSentTime());
        return true;
    }
    case TEVRA_MSG_CLIENTGUID:
    {
        Tevra_Network_PlayerGuidData xData;
        const bool bRead = Tevra_ReadMessageData(*pxMessage, xData);
        if (!bRead || !Tevra_IsPlayerGuid(xData.m_uPlayer))
        {
            Tevra_Network_SenderCheck::Refuse(*pxMessage, bRead ? "invalid client guid" : "Invalid message size.");
            return true;
        }
        const Tevra_Guid uGuid = xData.m_uPlayer;
        xState.m_uNextLocalGuid = uGuid;
        xState.m_uInitialClientGuid = uGuid;
        xState.m_bGuidReceived = true;
        Tevra_Timers::AddFrameTimeSample(pxMessage->GetSentTime(), GetPingSeconds(), true);
        return true;
    }
    case TEVRA_MSG_PLAYERDISCONNECTED:
    {
        // Disconnected whatever the data; the reason only when it came.
        Tevra_Network_PlayerDisconnectedData xData;
        if (Tevra_ReadMessageData(*pxMessage, xData))
            xState.m_uDisconnectReason = xData.m_uReason;
        xState.m_bConnected = false;
        return true;
    }
    case TEVRA_MSG_FULLSCREENEFFECT:
    case TEVRA_MSG_BEAM_CREATE:
    case TEVRA_MSG_MUSIC_PLAY:
    case TEVRA_MSG_METAMUSIC_START:
    case TEVRA_MSG_METAMUSIC_DESTINATION:
    case TEVRA_MSG_METAMUSIC_RESUME:
    case TEVRA_MSG_REMOTECONSOLE_66:
    case TEVRA_MSG_REMOTECONSOLE_71:
    case TEVRA_MSG_REMOTECONSOLE_73:
    case TEVRA_MSG_TEXTUREANIMATION_STATE:
    case TEVRA_MSG_SKIPCUTSCENES:
        HandleByEngineSystem(pxMessage);
        return true;
    default:
        break;
    }
    if (!TEVRA_VERIFY(xState.m_pfnClientHandler, "Unhandled message"))
        return false;
    return xState.m_pfnClientHandler(pxMessage);
}
