/*
 * Carries votes between the server layer, the console and the voting system. Client requests come
 * through GLYNT_Server's hooks, typed commands through the console handlers, and both end in the
 * same Voting calls; Voting then acts on the game through the hooks given to it. The vote itself
 * lives in Voting, so the handlers ask it afresh for progress, target and counts. Many helpers
 * branch on IsVotingHost, because the host reads server players and other machines read client
 * players. Hooks and console commands are set up by separate calls.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Voting.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
using Voting = GLYNT_Multiplayer_Voting_System;
using Console = Tevra_CommandConsole;

// The console context of the client's commands.
constexpr u32 VOTING_COMMAND_CONTEXT = 4;
// Counts the terminator, so a name shows at most 63 characters.
constexpr u32 VOTING_NAME_CHARS = 64;

// The network is tested first, so a game without one counts as not hosting and takes the client
// branches below.
bool IsVotingHost()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

// A player's name with his rank and his team's colour: the host knows them from his server player, a client from
// its client player.
void FormatVotingPlayerName(Tevra_Guid uPlayer, char16_t* pwcName, u32 uCapacity)
{
    // Both start at 0, so a client that does not find the player still gets a formatted name, with
    // rank 0 and the glyph of team 0.
    s32 iRank = 0;
    s32 iTeam = 0;
    if (IsVotingHost())
    {
        if (const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
            iRank = pxPlayer->HasPlayerState() ? pxPlayer->GetPlayerState().GetStateInfo().m_iRank : 0;
        GLYNT_ServerEntity_Player::GetLivePlayerTeam(uPlayer, iTeam);
    }
    else if (GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer))
    {
        iRank = pxPlayer->GetStateInfo().m_iRank;
        iTeam = pxPlayer->GetTeam();
    }
    GLYNT_GameContext::FormatPlayerName(uPlayer, pwcName, uCapacity, iRank, GLYNT_Project_Font::GetTeamGlyph(iTeam));
}

void DisconnectVotedPlayer(Tevra_Guid uPlayer, u32 uReason)
{
    GLYNT_Core_State::TerminateClient(uPlayer, uReason, 0, true);
}

void ChangeVotedMission(const GLYNT_Mission* pxMission)
{
    // The current game type is passed on, so a map vote changes the mission and keeps the mode.
    GLYNT_Core_State::ChangeMission(pxMission, GLYNT_Core_Data::Get().GetGameType());
}

bool CastVoteRequest(s32 iType, Tevra_Guid uVoter)
{
    // The hook's s32 type becomes the voting system's u32 unchecked here, and true is returned
    // whatever Voting makes of the vote.
    Voting::CastVote(static_cast<u32>(iType), uVoter);
    return true;
}

bool StartPlayerVoteRequest(Tevra_Guid uInitiator, Tevra_Guid uTarget)
{
    Voting::StartPlayerVote(uInitiator, uTarget);
    return true;
}

bool StartMapVoteRequest(Tevra_Guid uInitiator, u32 uMission)
{
    Voting::StartMapVote(uInitiator, uMission);
    return true;
}

void InstallVotingHooks(bool bInstall)
{
    GLYNT_VotingHooks xHooks;
    if (bInstall)
    {
        xHooks.pfnIsServerPlayer = &GLYNT_ServerEntity_Player::IsLivePlayer;
        xHooks.pfnFormatPlayerName = &FormatVotingPlayerName;
        xHooks.pfnDisconnectPlayer = &DisconnectVotedPlayer;
        xHooks.pfnChangeMission = &ChangeVotedMission;
    }
    Voting::SetHooks(xHooks);
    // Read, changed and written back, because the voice hooks keep their entries in the same
    // table.
    GLYNT_Server::Hooks xServer = GLYNT_Server::GetHooks();
    xServer.pfnCastVote = bInstall ? &CastVoteRequest : nullptr;
    xServer.pfnStartPlayerVote = bInstall ? &StartPlayerVoteRequest : nullptr;
    xServer.pfnStartMapVote = bInstall ? &StartMapVoteRequest : nullptr;
    GLYNT_Server::SetHooks(xServer);
}

// ---- The console ----
// The machine's first local player votes; none on a dedicated host.
Tevra_Guid LocalVoter()
{
    const GLYNT_ControllerEntity* pxPlayer = GLYNT_GameContext::GetLocalPlayer(0);
    return pxPlayer ? pxPlayer->GetPlayerGuid() : TEVRA_GUID_UNREGISTERED;
}

const char16_t* PlainPlayerName(Tevra_Guid uPlayer)
{
    // Never gives null, so callers can hand the result straight to %s; without a network or a
    // known name it is empty.
    const char16_t* pwcName = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPlayerName(uPlayer) : nullptr;
    return pwcName ? pwcName : u"";
}

void PrintPlayerVoteLine()
{
    const Tevra_Guid uTarget = Voting::GetTarget();
    // The casts to int match %d, since variadic arguments are not converted to the format's type.
    // With GUID 12, two yes votes and a CountVotes of 3 the line ends in "(2 votes, 3 needed)".
    Console::Printf(u"Voting against player [%d] \"%s\" (%d votes, %d needed)", static_cast<int>(uTarget),
                    PlainPlayerName(uTarget), static_cast<int>(Voting::GetYesCount(GLYNT_VOTING_TYPE_PLAYER)),
                    static_cast<int>(Voting::CountVotes(GLYNT_VOTING_TYPE_PLAYER)));
}

void PrintMapVoteLine()
{
    char16_t awcName[VOTING_NAME_CHARS];
    Voting::GetMissionName(Voting::GetMission(), awcName, VOTING_NAME_CHARS);
    Console::Printf(u"Voting on map \"%s\" (%d votes, %d needed)", awcName,
                    static_cast<int>(Voting::GetYesCount(GLYNT_VOTING_TYPE_MAP)),
                    static_cast<int>(Voting::CountVotes(GLYNT_VOTING_TYPE_MAP)));
}

// The players a vote may name: the live server players on the host, the client players elsewhere.
void PrintVotablePlayers()
{
    if (IsVotingHost())
    {
        for (u32 u = 0;; ++u)
        {
            const Tevra_Guid uPlayer = GLYNT_ServerEntity_Player::GetLivePlayer(u);
            // The unregistered GUID marks the end of the live players. Returning here, not just
            // leaving the loop, keeps the host from listing its client players as well.
            if (uPlayer == TEVRA_GUID_UNREGISTERED)
                return;
            Console::Printf(u"[%d] %s", static_cast<int>(uPlayer), PlainPlayerName(uPlayer));
        }
    }
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIterator(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const Tevra_Guid uPlayer = xIterator.GetCurrent()->GetGuid();
        Console::Printf(u"[%d] %s", static_cast<int>(uPlayer), PlainPlayerName(uPlayer));
    }
}

void PrintVotableMaps()
{
    const s32 eGameType = GLYNT_Core_Data::Get().GetGameType();
    const u32 uCount = GLYNT_Mission_Table::GetNumMissions(eGameType);
    for (u32 u = 0; u < uCount; ++u)
    {
        const GLYNT_Mission* pxMission = GLYNT_Mission_Table::GetMission(eGameType, u);
        if (!pxMission)
            continue;
        char16_t awcName[VOTING_NAME_CHARS];
        Tevra_String::CopyNarrowToWide(VOTING_NAME_CHARS - 1, awcName, pxMission->m_strName.GetTextOrEmpty());
        // The last element is set by hand, so the text ends within the buffer even when the name
        // fills all 63 places before it.
        awcName[VOTING_NAME_CHARS - 1] = 0;
        // The name goes in as an argument, not as the format, so a percent sign in it prints as it
        // is.
        Console::Printf(u"%s", awcName);
    }
}

bool RefusedOutsideVotingPlay()
{
    // True means refused, with the message already printed, so a caller only has to return.
    if (GLYNT_Game_State::IsInPlay())
        return false;
    Console::Printf(u"Can't execute command right now. wait a bit...");
    return true;
}

// Whether the player plays on this machine, or on the host's.
bool IsLocalOrHostPlayer(Tevra_Guid uPlayer)
{
    if (GLYNT_GameContext::IsLocalPlayerEntity(uPlayer))
        return true;
    // The host looks for machine 0, its own; a client knows just the host's player GUID and
    // compares with that.
    if (IsVotingHost())
        return Tevra_Network::FindMachineOfPlayer(uPlayer, true) == 0;
    return uPlayer == GLYNT_Core_Data::Get().GetServerPlayerGuid();
}

bool IsKnownPlayer(Tevra_Guid uPlayer)
{
    // Both ends of the range are valid players. The test comes first, so a GUID outside it is
    // turned down without a search.
    if (uPlayer < TEVRA_GUID_FIRST_PLAYER || uPlayer > TEVRA_GUID_LAST_PLAYER)
        return false;
    if (IsVotingHost())
        return GLYNT_ServerEntity_Player::IsLivePlayer(uPlayer);
    return GLYNT_ClientEntity_Player::FindEntity(uPlayer) != nullptr;
}

bool VoteCommand(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Cast vote on current vote in progress");
        return true;
    }
    const Tevra_Guid uVoter = LocalVoter();
    // A player vote comes before a map vote: with both running, the cast and the status line below
    // concern the player vote.
    if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER))
    {
        Voting::CastVote(GLYNT_VOTING_TYPE_PLAYER, uVoter);
        Console::Printf(u"Vote sent");
    }
    else if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_MAP))
    {
        Voting::CastVote(GLYNT_VOTING_TYPE_MAP, uVoter);
        Console::Printf(u"Vote sent");
    }
    Console::Printf(u"Cast vote on current vote in progress");
    // Progress is asked again after the cast, so a vote that the cast itself ended is reported as
    // no longer running.
    if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER))
        PrintPlayerVoteLine();
    else if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_MAP))
        PrintMapVoteLine();
    else
        Console::Printf(u"No vote in progress");
    return true;
}

void PrintMapVoteStatus()
{
    if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_MAP))
    {
        Console::Printf(u"Map vote in progress!");
        PrintMapVoteLine();
        return;
    }
    Console::Printf(u"No map vote in progress.");
    PrintVotableMaps();
}

// The checks run from general to particular: help or no parameter, a running vote, the state of
// play, the map's name, its game type. The first that applies prints its answer and ends the
// command, so StartMapVote is reached only when none does.
bool VoteMapCommand(const char16_t* pwcMap, bool bNoParam, bool bHelp)
{
    if (bHelp || bNoParam)
    {
        if (bHelp)
        {
            Console::Printf(u"Start Vote on playing a new map.");
            Console::Printf(u"Or enter \"VoteMap Yes / No\" to cast your vote on a current vote in progress.");
        }
        PrintMapVoteStatus();
        return true;
    }
    if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_MAP))
    {
        Console::Printf(u"Vote already in progress! (Type Vote in console to vote for the map)");
        PrintMapVoteStatus();
        return true;
    }
    if (RefusedOutsideVotingPlay())
        return true;
    const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMissionByName(pwcMap);
    if (!pxMission)
    {
        Console::Printf(u"Map \"%s\" not recognised.", pwcMap ? pwcMap : u"");
        return true;
    }
    // The search by name is not told the game type, so a map can be found and still not belong to
    // the mode being played.
    if (!GLYNT_Mission_Table::HasCategory(pxMission, GLYNT_Core_Data::Get().GetGameType()))
    {
        Console::Printf(u"Map \"%s\" not available for this game mode.", pwcMap ? pwcMap : u"");
        return true;
    }
    Voting::StartMapVote(LocalVoter(), pxMission->m_uMissionID);
    return true;
}

void PrintPlayerVoteStatus()
{
    if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER))
    {
        Console::Printf(u"Player Vote in progress!");
        PrintPlayerVoteLine();
        return;
    }
    Console::Printf(u"No player vote in progress.");
    PrintVotablePlayers();
}

bool VotePlayerCommand(s32 iPlayer, bool bNoParam, bool bHelp)
{
    if (bHelp || bNoParam)
    {
        if (bHelp)
        {
            Console::Printf(u"Start Vote against a player.");
            Console::Printf(u"Or enter \"VotePlayer Yes / No\" to cast your vote on a current vote in progress.");
        }
        PrintPlayerVoteStatus();
        return true;
    }
    if (Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER))
    {
        Console::Printf(u"Vote already in progress! (Type Vote in console to vote against the player)");
        return true;
    }
    if (RefusedOutsideVotingPlay())
        return true;
    // 0 and 1 are answered as an attempt to cast a vote and never looked up as players.
    if (iPlayer == 0 || iPlayer == 1)
    {
        Console::Printf(u" No Vote in progress. Can't cast vote.");
        return true;
    }
    const Tevra_Guid uPlayer = static_cast<Tevra_Guid>(iPlayer);
    if (IsLocalOrHostPlayer(uPlayer))
    {
        Console::Printf(u"Can't vote against local player or server player [%d]", static_cast<int>(iPlayer));
        return true;
    }
    // The sign is tested on the number as typed, before its GUID form is trusted to name a player:
    // -5 is unknown whatever the cast made of it. Local and host players were answered above, so
    // they get their own message.
    if (iPlayer < 0 || !IsKnownPlayer(uPlayer))
    {
        Console::Printf(u"Unknown player [%d]", static_cast<int>(iPlayer));
        return true;
    }
    Voting::StartPlayerVote(LocalVoter(), uPlayer);
    return true;
}
} // namespace

void GLYNT_GameHooks_Voting::Install()
{
    InstallVotingHooks(true);
}

// Only the hooks go; the console commands stay registered.
void GLYNT_GameHooks_Voting::Remove()
{
    InstallVotingHooks(false);
}

void GLYNT_GameHooks_Voting::RegisterCommands()
{
    // Each name is tested first, so a second call adds no duplicates. The three Add calls differ
    // because each fits its handler's parameters: none, a wide string or an integer.
    if (!Console::CmdExists(u"Vote"))
        Console::AddCmdNone(u"Vote", &VoteCommand, 0, VOTING_COMMAND_CONTEXT);
    if (!Console::CmdExists(u"VoteMap"))
        Console::AddCmdWideString(u"VoteMap", &VoteMapCommand, 0, VOTING_COMMAND_CONTEXT);
    if (!Console::CmdExists(u"VotePlayer"))
        Console::AddCmdInt(u"VotePlayer", &VotePlayerCommand, 0, VOTING_COMMAND_CONTEXT);
}
