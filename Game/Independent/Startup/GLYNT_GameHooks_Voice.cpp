/*
 * Links the voice system to the server layer and the player lists through two hook tables.
 * Messages and player changes arrive through GLYNT_Server's hooks and reach Voice when its server
 * side is ready; Voice in turn asks about server players and marks client players through its own
 * hooks. InstallVoiceHooks sets or clears both directions together, and nothing is stored here.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Voice.h"

#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
using Voice = GLYNT_Multiplayer_Voice_System;

// The outputs are written only when the player is live, found and has a player state; on false
// they keep the caller's values.
bool GetVoiceServerPlayer(Tevra_Guid uPlayer, bool& rbInPlay, s32& riTeam)
{
    if (!GLYNT_ServerEntity_Player::IsLivePlayer(uPlayer))
        return false;
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    if (!pxPlayer || !pxPlayer->HasPlayerState())
        return false;
    rbInPlay = pxPlayer->GetPlayerState().IsInPlay(false);
    riTeam = pxPlayer->GetPlayerState().GetTeam();
    return true;
}

void ClearVoiceFlags()
{
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIterator(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIterator.Done(); xIterator.Next())
        xIterator.GetCurrent()->SetVoiceFlag(false);
}

void SetVoiceFlag(Tevra_Guid uPlayer)
{
    // A player who has no client entity on this machine is passed over.
    if (GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer))
        pxPlayer->SetVoiceFlag(true);
}

// The clients' voice packets and mute lists; another machine's while no voice chat runs are refused.
bool HandleVoiceMessage(Tevra_Message* pxMessage)
{
    if (!Voice::IsServerReady())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Shouldn't get chat messages");
    return Voice::HandleServerMessage(*pxMessage);
}

// The system state and the mute-list copies are the host's own word to its clients, never a client's to it.
bool RefuseVoiceStateMessage(Tevra_Message* pxMessage)
{
    return Tevra_Network_SenderCheck::Refuse(*pxMessage, "voice state sent to the host");
}

void VoicePlayerConnected(Tevra_Guid uPlayer)
{
    if (Voice::IsServerReady())
        Voice::AddPlayer(uPlayer);
}

void VoicePlayerDisconnected(Tevra_Guid uPlayer)
{
    if (Voice::IsServerReady())
        Voice::RemovePlayer(uPlayer);
}

void InstallVoiceHooks(bool bInstall)
{
    // Without bInstall the table is handed over just as constructed, replacing the one that held
    // the three entries below.
    GLYNT_VoiceHooks xHooks;
    if (bInstall)
    {
        xHooks.pfnGetServerPlayer = &GetVoiceServerPlayer;
        xHooks.pfnClearVoiceFlags = &ClearVoiceFlags;
        xHooks.pfnSetVoiceFlag = &SetVoiceFlag;
    }
    Voice::SetHooks(xHooks);
    // GLYNT_Server's table is shared with the voting hooks, so the four voice entries are changed
    // in a copy that is then set back; a fresh table would drop the vote entries.
    GLYNT_Server::Hooks xServer = GLYNT_Server::GetHooks();
    xServer.pfnVoiceMessage = bInstall ? &HandleVoiceMessage : nullptr;
    xServer.pfnVoiceStateMessage = bInstall ? &RefuseVoiceStateMessage : nullptr;
    xServer.pfnVoicePlayerConnected = bInstall ? &VoicePlayerConnected : nullptr;
    xServer.pfnVoicePlayerDisconnected = bInstall ? &VoicePlayerDisconnected : nullptr;
    GLYNT_Server::SetHooks(xServer);
}
} // namespace

void GLYNT_GameHooks_Voice::Install()
{
    InstallVoiceHooks(true);
}

void GLYNT_GameHooks_Voice::Remove()
{
    InstallVoiceHooks(false);
}
