// The engine's handlers in front of the game's: messages To the server on the host, and To the client.

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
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

// Host: whether another machine may have one more message of a kind passed on now (a few in hand, refilled at
// the rate its own player could send them); the rest are refused with a report. This machine's own always may.
bool IsWithinRate(Tevra_NetRateLimiter& rxLimiter, const Tevra_Message& xMessage, const char* pcRefusal)
{
    if (Tevra_Network_SenderCheck::IsTrustedSource(xMessage))
        return true;
    const Tevra_Guid uMachinePlayer =
        Tevra_Network::GetMachinePlayer(Tevra_Network_SenderCheck::GetSenderMachine(xMessage), 0);
    return rxLimiter.Allow(uMachinePlayer, Tevra_Timers::GetMSecsSinceStart()) ||
           Tevra_Network_SenderCheck::Refuse(xMessage, pcRefusal);
}

// Host: a chat line bound to the machine it came from by the multiplayer chat, and within that machine's rate;
// false when it is refused or no chat reads it.
bool BindChatLine(Tevra_Message* pxMessage)
{
    const Tevra_Network_ChatHooks& xChat = g_xNetworkSettings.m_xChatHooks;
    return xChat.pfnBindSender && xChat.pfnBindSender(pxMessage) &&
           IsWithinRate(g_xNetwork.m_xChatLimiter, *pxMessage, "chat line sooner than its sender may send one");
}

// Host: a cutscene skip is passed on for a player of the game, as from that player (so that its own machine,
// which skipped already, is left out), and at the rate a player may ask. False after a report otherwise.
bool BindCutsceneSkip(Tevra_Message* pxMessage)
{
    if (Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        return true;
    const Tevra_Guid uPlayer = Tevra_Network_SenderCheck::GetSenderPlayer(*pxMessage, pxMessage->GetFrom());
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "cutscene skip from a machine without players");
    if (!IsWithinRate(g_xNetwork.m_xSkipCutscenesLimiter, *pxMessage, "cutscene skip sooner than a player may ask"))
        return false;
    pxMessage->SetFrom(uPlayer);
    return true;
}

// Host: the recipient of a bound tell when it is a player of the game; 999 after a report otherwise (a GUID that
// is no player's would make the forwarded From name an entity or a destination). This machine's own tell to a
// player who is gone by now is only dropped.
Tevra_Guid TellRecipient(const Tevra_Message* pxMessage)
{
    const Tevra_Network_ChatHooks& xChat = g_xNetworkSettings.m_xChatHooks;
    const Tevra_Guid uRecipient = xChat.pfnGetRecipient ? xChat.pfnGetRecipient(pxMessage) : TEVRA_GUID_UNREGISTERED;
    const bool bPlayerGuid = Tevra_IsPlayerGuid(uRecipient);
    if (bPlayerGuid && Tevra_Network::FindMachineOfPlayer(uRecipient, true) >= 0)
        return uRecipient;
    if (bPlayerGuid && !pxMessage->IsFromRemoteMachine())
        Tevra_PlatformLogfile::DebugPrintf("tell to player %u, who is not in the game\n",
                                           static_cast<unsigned>(uRecipient));
    else
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "tell to an invalid recipient");
    return TEVRA_GUID_UNREGISTERED;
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
//   talk to the game, which knows the teams. Before that the host binds each line to the machine it came from and
//   holds each machine to the rate its chat sends lines. A cutscene skip goes to every other client.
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
    // The music messages are the host's own: the music's handlers refuse one from a client.
    case TEVRA_MSG_MUSIC_PLAY:
    case TEVRA_MSG_METAMUSIC_START:
    case TEVRA_MSG_METAMUSIC_DESTINATION:
    case TEVRA_MSG_METAMUSIC_RESUME:
        if (!HandleByEngineSystem(pxMessage))
            Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage);
        return true;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TALK:
        if (BindChatLine(pxMessage))
            ForwardMessage(pxMessage, TEVRA_GUID_ALLPLAYERS, TEVRA_GUID_UNREGISTERED, pxMessage->IsGuaranteed());
        return true;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TELL:
        if (BindChatLine(pxMessage))
        {
            const Tevra_Guid uRecipient = TellRecipient(pxMessage);
            if (uRecipient != TEVRA_GUID_UNREGISTERED)
                ForwardMessage(pxMessage, TEVRA_GUID_PLAYER, uRecipient, pxMessage->IsGuaranteed());
        }
        return true;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK:
        if (!BindChatLine(pxMessage))
            return true;
        break;
    case TEVRA_MSG_SKIPCUTSCENES:
        if (BindCutsceneSkip(pxMessage))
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
