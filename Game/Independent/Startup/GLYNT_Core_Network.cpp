// The game core's start and stop of the network, from the core data's start parameters.

#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Startup/GLYNT_Core.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_Multiplayer_ItemSettings.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// Multiplayer games start from these values of the options the console can change.
constexpr f32 MULTIPLAYER_BULLET_SHOVE_POWER = 1.2f;
constexpr s32 MULTIPLAYER_FLAG_LIMIT = 4;
constexpr f32 MULTIPLAYER_GPS_CAMPER_TIME = 20.0f;
constexpr s32 MULTIPLAYER_MIN_IDLE_TIME = 120;
constexpr s32 MULTIPLAYER_MAX_IDLE_TIME = 240;
constexpr s32 MULTIPLAYER_MAX_TEAM_SWAPS = 1;

const char* TrueFalse(bool bValue)
{
    return bValue ? "true" : "false";
}

// Runs on each StartNetwork, even one that failed. A campaign game leaves after its own shove
// power, so its other options keep the values they had before. For the remaining types, whatever
// the console changed lasts only until the next start.
void ApplyMultiplayerDefaults(GLYNT_Core_Data& rxCoreData)
{
    if (GLYNT_IsCampaignGameType(rxCoreData.GetGameType()))
    {
        rxCoreData.SetBulletShovePower(0.0f);
        return;
    }
    rxCoreData.SetBulletShovePower(MULTIPLAYER_BULLET_SHOVE_POWER);
    // The limit goes into the rules of CTF itself, not into those of the type about to be played,
    // so a map change that moves to CTF later finds it set.
    rxCoreData.GetGameRules(GLYNT_GAME_TYPE_CTF).m_iFlagLimit = MULTIPLAYER_FLAG_LIMIT;
    rxCoreData.SetCCTFScoringRule(false);
    rxCoreData.SetGPSCamperTime(MULTIPLAYER_GPS_CAMPER_TIME);
    rxCoreData.SetControllerMinIdleTime(MULTIPLAYER_MIN_IDLE_TIME);
    rxCoreData.SetControllerMaxIdleTime(MULTIPLAYER_MAX_IDLE_TIME);
    GLYNT_Multiplayer_ItemSettings::ApplyDefaults();
    GLYNT_Game_State::SetMaxTeamSwaps(MULTIPLAYER_MAX_TEAM_SWAPS);
}

// Prints in three layers: the heading for everyone, the address and role lines for an external
// network, and the game's details for a client. A host without an external network therefore
// prints just the heading.
void PrintNetworkStart(const GLYNT_Core_Data& rxCoreData, bool bServer, bool bExternal, u32 uLocalPlayers,
                       u32 uMaxPlayers)
{
    Tevra_PlatformLogfile::DebugPrintf("-\nNetwork Started :\n-----------------\n");
    if (bExternal)
    {
        const char* pcAddress = rxCoreData.GetJoinAddressText();
        // A temporary text returned by FormatAddress lives until the end of this whole statement,
        // so its c_str() may be printed here but not kept for later.
        Tevra_PlatformLogfile::DebugPrintf("- IP Address   (%s)\n",
                                           bServer ? Tevra_NetAddress::FormatAddress(
                                                         Tevra_NetTransport_System::GetBindAddress())
                                                         .c_str()
                                                   : pcAddress);
        Tevra_PlatformLogfile::DebugPrintf("- Server       (%s)\n- Client       (%s)\n", TrueFalse(bServer),
                                           TrueFalse(uLocalPlayers > 0));
    }
    if (bServer)
        return;
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
    const GLYNT_Mission* pxMission = rxCoreData.GetCurrentMission();
    const char* pcMode = GLYNT_GetGameTypeName(rxCoreData.GetGameType());
    Tevra_PlatformLogfile::DebugPrintf("- Connecting to(%s)\n- LocalPlayers (%d)\n- MaxPlayers   (%d)\n",
                                       rxCoreData.GetJoinAddressText(), static_cast<int>(uLocalPlayers),
                                       static_cast<int>(uMaxPlayers));
    // A game type without a name or a missing mission prints as an empty text, because %s must not
    // be given a null pointer.
    Tevra_PlatformLogfile::DebugPrintf("- GameType     (%s)\n- Map          (%s)\n", pcMode ? pcMode : "",
                                       pxMission ? pxMission->m_strName.GetTextOrEmpty() : "");
    Tevra_PlatformLogfile::DebugPrintf("- TimeLimit    (%d)\n- ScoreLimit   (%d)\n-\n",
                                       static_cast<int>(rxRules.m_iTimeLimit), static_cast<int>(rxRules.m_iScoreLimit));
}
} // namespace

bool GLYNT_Core::StartNetwork()
{
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    const bool bServer = rxCoreData.GetHost();
    const bool bExternal = rxCoreData.GetNetworkGame();
    const u32 uLocalPlayers = rxCoreData.GetNumLocalPlayers();
    const u32 uMaxPlayers = rxCoreData.GetMaxPlayers();
    // An external game with 16 players at most gets room for 16 players on 16 machines, however
    // many play here. A game on this machine alone with 2 local players gets 2 players on 1
    // machine.
    const u32 uPlayerLimit = bExternal ? uMaxPlayers : uLocalPlayers;
    const u32 uMachineLimit = bExternal ? uMaxPlayers : 1;

    // Entity updates travel in packages thinned by distance, players' entries without classification bits.
    if (!Tevra_NetMsg_System::IsInitialised())
        Tevra_NetMsg_System::SetLODUpdatesAllowed(true);
    Tevra_NetMsg_System::SetPlayerEntityClassForProject(GLYNTEntityClass_Player);
    // The table is emptied before Start is given the message handlers, so no entry of an earlier
    // session is left when the new one begins.
    GLYNT_Server::ClearPlayerTable();
    // The client handler is passed in both roles, since a host can have local players too. The
    // server handler goes in for a host alone, and a host has no address to join, hence the two
    // nulls.
    const bool bStarted =
        Tevra_Network::Start(bExternal, bServer, bServer ? &GLYNT_Server::HandleMessage : nullptr,
                             &GLYNT_Client::HandleMessage, uLocalPlayers, uPlayerLimit, uMachineLimit,
                             bServer ? nullptr : rxCoreData.GetJoinAddressText());
    // Written on failure as well, so a start that fails leaves internet play off rather than at
    // its last value.
    SetInternetPlay(bStarted && bExternal);
    if (bStarted)
    {
        PrintNetworkStart(rxCoreData, bServer, bExternal, uLocalPlayers, uMaxPlayers);
        // A host answers the machines that look for games on the network (over the UDP transport).
        if (bServer && bExternal && Tevra_NetTransport_System::IsStarted() && Tevra_NetTransport_System::IsServer())
            Tevra_NetTransport_System::SetLANReporting(true);
    }
    ApplyMultiplayerDefaults(rxCoreData);
    // Voice is sized by the same player limit the network was started with, so the two have to
    // change together.
    if (bStarted && GetShouldUseVoiceChat())
        GLYNT_Multiplayer_Voice_System::Initialise(static_cast<s32>(uPlayerLimit));
    return bStarted;
}

// Undoes StartNetwork and may be called with no network running, as ResetConnection does before a
// first start. Voice is shut down first, while the network is still up. The internet play flag and
// the player table are cleared whether or not there was a network to stop.
void GLYNT_Core::StopNetwork()
{
    GLYNT_Multiplayer_Voice_System::Shutdown();
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    SetInternetPlay(false);
    GLYNT_Server::ClearPlayerTable();
    Tevra_Timers::Reset();
}
