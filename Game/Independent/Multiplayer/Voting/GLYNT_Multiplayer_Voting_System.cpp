/*
 * Runs timed votes, one per vote type, that disconnect a player or change the mission of a network
 * game. The host decides: starting or casting marks a voter's yes, Update recounts and ages each
 * running vote, and Resolve acts through the game's hooks once enough yes votes are in or time is
 * up. A client turns starts and casts into requests and takes the results from the host's repeated
 * state through ApplyState. Both sides work on g_xVoting, where a registered initiator means that
 * a vote is running. On the host a player must be added as a voter before he can start or cast.
 */
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"

#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include <string>

namespace
{
// A yes per vote type is all that is kept. There is no "no" vote: a player who objects simply does
// not cast, and the vote fails when its time runs out.
struct VotingVoterRecord
{
    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
    bool m_abYes[GLYNT_VOTING_NUM_VOTE_TYPES] = {};
};

struct VotingVoteRecord
{
    // Doubles as the running mark: TEVRA_GUID_UNREGISTERED means that no vote of this type runs,
    // and the other fields then hold only what the last vote left.
    Tevra_Guid m_uInitiator = TEVRA_GUID_UNREGISTERED;
    f32 m_fSecondsLeft = GLYNT_Multiplayer_Voting_System::VOTE_SECONDS;
    // On the host a stored result of CountYesVotes, refreshed by Update; Resolve relies on it
    // after the voters' marks are cleared. On a client it is the host's number.
    u32 m_uYesCount = 0;
    // Only carried through the state message; starting, counting and resolving do not look at it.
    u8 m_ucFlag = 1;
};

struct VotingModuleState
{
    VotingVoteRecord m_axVotes[GLYNT_VOTING_NUM_VOTE_TYPES];
    // Target and mission stay set after a vote ends, because Resolve reads them once the initiator
    // has already been cleared.
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    u32 m_uMission = 0;
    f32 m_fBroadcastCountdown = GLYNT_Multiplayer_Voting_System::BROADCAST_SECONDS;
    // Packed: the first m_uNumVoters entries are in use, in no fixed order, since RemoveVoter
    // fills a gap with the last entry. Pointers into it do not survive a removal.
    VotingVoterRecord m_axVoters[GLYNT_Multiplayer_Voting_System::MAX_VOTERS];
    u32 m_uNumVoters = 0;
    GLYNT_VotingHooks m_xHooks;
};

VotingModuleState g_xVoting;

constexpr u32 VOTING_NAME_CAPACITY = 40;

bool IsValidVotingType(u32 uType)
{
    return TEVRA_VERIFY(uType < GLYNT_VOTING_NUM_VOTE_TYPES, "Invalid vote type.");
}

// Returns a pointer into the packed array, or null for an unknown player. The unregistered id is
// refused first so that it cannot be taken for a voter.
VotingVoterRecord* FindVotingVoter(Tevra_Guid uPlayer)
{
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    for (u32 u = 0; u < g_xVoting.m_uNumVoters; ++u)
    {
        if (g_xVoting.m_axVoters[u].m_uPlayer == uPlayer)
            return &g_xVoting.m_axVoters[u];
    }
    return nullptr;
}

// Not the opposite of IsHost: without a running network both are false, so starts and casts then
// neither send a request nor change a vote.
bool IsVotingClient()
{
    return Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer();
}

// A player's name as the network knows him.
std::u16string VotingNetworkName(Tevra_Guid uPlayer)
{
    const char16_t* pwcName = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPlayerName(uPlayer) : nullptr;
    return pwcName ? pwcName : u"";
}

// A player's name for a line: the game's (rank and team colour) when it gives one, else the network's.
std::u16string VotingPlayerName(Tevra_Guid uPlayer)
{
    // Zeroed so that a hook that writes nothing leaves an empty string, which selects the
    // network's name below.
    char16_t awcName[VOTING_NAME_CAPACITY] = {};
    if (g_xVoting.m_xHooks.pfnFormatPlayerName)
        g_xVoting.m_xHooks.pfnFormatPlayerName(uPlayer, awcName, VOTING_NAME_CAPACITY);
    if (awcName[0])
        return awcName;
    return VotingNetworkName(uPlayer);
}

std::u16string VotingMissionName(u32 uMission)
{
    char16_t awcName[64] = {};
    GLYNT_Multiplayer_Voting_System::GetMissionName(uMission, awcName, 64);
    return awcName;
}

// A game text with its placeholders (%s, %ls, %S, %d, %i, %u) filled in order from the arguments, each taken as
// plain text: a text asks for no argument it is not given, and a name is never read as a format. "%%" is "%".
std::u16string FillVotingText(const char16_t* pwcText, const char16_t* const* ppwcArguments, u32 uNumArguments)
{
    std::u16string xLine;
    u32 uNext = 0;
    for (const char16_t* pwc = pwcText; pwc && *pwc; ++pwc)
    {
        if (pwc[0] != u'%')
        {
            xLine += *pwc;
            continue;
        }
        if (pwc[1] == u'%')
        {
            xLine += u'%';
            ++pwc;
            continue;
        }
        // The third character is read only after an 'l', so the test cannot run past the
        // terminator. "%ls" gives length 2 and "%d" length 1; a lone "%" at the end gives length 1
        // and a kind of 0, which the next test keeps as plain text.
        const u32 uLength = pwc[1] == u'l' && pwc[2] == u's' ? 2 : 1;
        const char16_t wcKind = pwc[uLength];
        if (wcKind != u's' && wcKind != u'S' && wcKind != u'd' && wcKind != u'i' && wcKind != u'u')
        {
            // Only the "%" is copied; the characters after it go through the loop as ordinary
            // text, so "%5d" appears unchanged in the line.
            xLine += *pwc;
            continue;
        }
        if (uNext < uNumArguments && ppwcArguments[uNext])
            xLine += ppwcArguments[uNext];
        // Counted even when there was no argument to insert, so a null argument leaves its own
        // place empty without shifting the later ones.
        ++uNext;
        // Stops on the kind letter; the loop's own increment then steps past it.
        pwc += uLength;
    }
    return xLine;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The state message
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_VotingState::Write(Tevra_RecordWriter& rxWriter) const
{
    // The field order is the wire format and must match Read. For N vote types it takes 13N + 9
    // bytes: three 4-byte arrays, one byte per flag, the filler byte and two closing words.
    // SendState provides GLYNT_VotingState::SIZE bytes for it, so a new field must change Write,
    // Read and SIZE together.
    for (Tevra_Guid uInitiator : m_auInitiator)
        rxWriter.WriteU32(uInitiator);
    for (u32 uYes : m_auYesCount)
        rxWriter.WriteU32(uYes);
    for (f32 fSeconds : m_afSecondsLeft)
        rxWriter.WriteF32(fSeconds);
    for (u8 ucFlag : m_aucFlags)
        rxWriter.WriteU8(ucFlag);
    // A filler byte between the flags and the target, passed over by the Skip(1) in Read.
    rxWriter.WriteU8(0);
    rxWriter.WriteU32(m_uTarget);
    rxWriter.WriteU32(m_uMission);
}

bool GLYNT_VotingState::Read(Tevra_RecordReader& rxReader)
{
    // Read into a copy so that a record that fails part way leaves this object as it was.
    GLYNT_VotingState xRead;
    for (Tevra_Guid& ruInitiator : xRead.m_auInitiator)
        ruInitiator = rxReader.ReadU32();
    for (u32& ruYes : xRead.m_auYesCount)
        ruYes = rxReader.ReadU32();
    for (f32& rfSeconds : xRead.m_afSecondsLeft)
        rfSeconds = rxReader.ReadF32();
    for (u8& rucFlag : xRead.m_aucFlags)
        rucFlag = rxReader.ReadU8();
    rxReader.Skip(1);
    xRead.m_uTarget = rxReader.ReadU32();
    xRead.m_uMission = rxReader.ReadU32();
    if (rxReader.Failed())
        return false;
    *this = xRead;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The system
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Multiplayer_Voting_System::SetHooks(const GLYNT_VotingHooks& xHooks)
{
    g_xVoting.m_xHooks = xHooks;
}

const GLYNT_VotingHooks& GLYNT_Multiplayer_Voting_System::GetHooks()
{
    return g_xVoting.m_xHooks;
}

// Ends every vote without resolving it: no text is sent and no hook is called. The voters stay
// registered and the hooks stay set; only their yes marks go, so a game can carry on with the same
// players.
void GLYNT_Multiplayer_Voting_System::Reset()
{
    for (VotingVoteRecord& rxVote : g_xVoting.m_axVotes)
        rxVote = VotingVoteRecord();
    for (u32 u = 0; u < g_xVoting.m_uNumVoters; ++u)
    {
        for (bool& rbYes : g_xVoting.m_axVoters[u].m_abYes)
            rbYes = false;
    }
    g_xVoting.m_uTarget = TEVRA_GUID_UNREGISTERED;
    g_xVoting.m_uMission = 0;
    g_xVoting.m_fBroadcastCountdown = BROADCAST_SECONDS;
}

bool GLYNT_Multiplayer_Voting_System::IsHost()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

// The host machine's own first player; none on a dedicated host. A client has it from the host's settings.
Tevra_Guid GLYNT_Multiplayer_Voting_System::GetHostPlayer()
{
    if (!Tevra_Network::IsNetworkInitialised())
        return TEVRA_GUID_UNREGISTERED;
    if (!Tevra_Network::IsServer())
        return GLYNT_Core_Data::Get().GetServerPlayerGuid();
    return Tevra_Network::IsDedicatedServer() ? TEVRA_GUID_UNREGISTERED : Tevra_Network::GetClientID();
}

// Without the hook no player counts as present, so the host can then neither start a player vote
// nor carry one out.
bool GLYNT_Multiplayer_Voting_System::IsServerPlayer(Tevra_Guid uPlayer)
{
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
        return false;
    return g_xVoting.m_xHooks.pfnIsServerPlayer ? g_xVoting.m_xHooks.pfnIsServerPlayer(uPlayer) : false;
}

bool GLYNT_Multiplayer_Voting_System::IsVoteInProgress(u32 uType)
{
    // Handled before the range check, since this value asks about all types and is not itself an
    // index.
    if (uType == ANY_VOTE_TYPE)
    {
        for (const VotingVoteRecord& rxVote : g_xVoting.m_axVotes)
        {
            if (rxVote.m_uInitiator != TEVRA_GUID_UNREGISTERED)
                return true;
        }
        return false;
    }
    if (!IsValidVotingType(uType))
        return false;
    return g_xVoting.m_axVotes[uType].m_uInitiator != TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_Multiplayer_Voting_System::GetPlayerVote(u32 uType, Tevra_Guid uPlayer)
{
    if (!IsValidVotingType(uType))
        return false;
    const VotingVoterRecord* pxVoter = FindVotingVoter(uPlayer);
    return pxVoter && pxVoter->m_abYes[uType];
}

// Marks a yes and nothing more: it neither recounts nor sends. Setting it twice changes nothing,
// and a player who is not a voter is ignored.
void GLYNT_Multiplayer_Voting_System::SetPlayerVote(u32 uType, Tevra_Guid uPlayer)
{
    if (!IsValidVotingType(uType))
        return;
    if (VotingVoterRecord* pxVoter = FindVotingVoter(uPlayer))
        pxVoter->m_abYes[uType] = true;
}

// Counts afresh from the voters' marks, so the yes of a player who has been removed no longer
// counts.
u32 GLYNT_Multiplayer_Voting_System::CountYesVotes(u32 uType)
{
    if (!IsValidVotingType(uType))
        return 0;
    // The host's own player decides, where he plays over the network beside his guests.
    const bool bHostDecides =
        IsHost() && !Tevra_Network::IsDedicatedServer() && Tevra_Network::IsExternalNetworkActive();
    // When the host does not decide, this is the unregistered id. AddVoter refuses that id, so the
    // comparison in the loop then matches no voter.
    const Tevra_Guid uHostPlayer = bHostDecides ? GetHostPlayer() : TEVRA_GUID_UNREGISTERED;
    u32 uYes = 0;
    for (u32 u = 0; u < g_xVoting.m_uNumVoters; ++u)
    {
        const VotingVoterRecord& rxVoter = g_xVoting.m_axVoters[u];
        if (!rxVoter.m_abYes[uType])
            continue;
        // Replaces the tally however many others were counted, and wherever the host's player
        // stands in the array.
        if (rxVoter.m_uPlayer == uHostPlayer)
            return HOST_YES_COUNT;
        ++uYes;
    }
    return uYes;
}

// Gives the yes votes needed, not those cast: more than half of the players. 4 players need 1 +
// 4/2 = 3, 5 also need 3, and an empty list still needs 1, so a vote with no yes cannot pass.
u32 GLYNT_Multiplayer_Voting_System::CountVotes(u32 uType)
{
    if (!IsValidVotingType(uType))
        return 0;
    // A client takes the number of players from the score list rather than from its voter array; a
    // negative count is treated as zero.
    const s32 iClientPlayers = GLYNT_Score_System::GetNumPlayerScores();
    const u32 uPlayers = IsHost() ? g_xVoting.m_uNumVoters : static_cast<u32>(iClientPlayers > 0 ? iClientPlayers : 0);
    return 1 + uPlayers / 2;
}

// ---------------------------------------------------------------------------------------------------------------
// Starting and casting
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Multiplayer_Voting_System::StartPlayerVote(Tevra_Guid uInitiator, Tevra_Guid uTarget)
{
    // One vote per type at a time: while one runs, a further start is dropped, not queued. On a
    // client this check uses the last state received, and the host checks again.
    VotingVoteRecord& rxVote = g_xVoting.m_axVotes[GLYNT_VOTING_TYPE_PLAYER];
    if (rxVote.m_uInitiator != TEVRA_GUID_UNREGISTERED)
        return;
    if (IsVotingClient())
    {
        // Marks only the player's own yes. The vote itself is not shown as running here until the
        // host's state names its initiator.
        SetPlayerVote(GLYNT_VOTING_TYPE_PLAYER, uInitiator);
        SendRequest(MSG_STARTPLAYERVOTE, uInitiator, uTarget);
        return;
    }
    // Also ends the call when no network runs. The host's own player cannot be put to a vote.
    if (!IsHost() || uTarget == GetHostPlayer())
        return;
    // A vote needs a player to vote off and an initiator who may vote: anything else would only block the next.
    if (!IsServerPlayer(uTarget) || !FindVotingVoter(uInitiator))
        return;
    // All checks come before the first write, so a refused start leaves the target and record
    // untouched.
    g_xVoting.m_uTarget = uTarget;
    rxVote.m_uInitiator = uInitiator;
    rxVote.m_fSecondsLeft = VOTE_SECONDS;
    // The initiator's own yes, so that the state sent below is right before the next Update
    // recounts it from the mark set on the next line.
    rxVote.m_uYesCount = 1;
    SetPlayerVote(GLYNT_VOTING_TYPE_PLAYER, uInitiator);
    const std::u16string xInitiator = VotingPlayerName(uInitiator);
    const std::u16string xTarget = VotingPlayerName(uTarget);
    SendText(uInitiator, TEXT_PLAYER_VOTE_STARTED, xInitiator.c_str(), xTarget.c_str(),
             static_cast<s32>(CountVotes(GLYNT_VOTING_TYPE_PLAYER)), true);
    // Sent at once so that clients can show the vote and cast without waiting for the next
    // broadcast.
    SendState();
}

void GLYNT_Multiplayer_Voting_System::StartMapVote(Tevra_Guid uInitiator, u32 uMission)
{
    VotingVoteRecord& rxVote = g_xVoting.m_axVotes[GLYNT_VOTING_TYPE_MAP];
    if (rxVote.m_uInitiator != TEVRA_GUID_UNREGISTERED)
        return;
    // The client does not check the mission; the host does so against its own table when the
    // request arrives.
    if (IsVotingClient())
    {
        SetPlayerVote(GLYNT_VOTING_TYPE_MAP, uInitiator);
        SendRequest(MSG_STARTMAPVOTE, uInitiator, uMission);
        return;
    }
    if (!IsHost() || !FindVotingVoter(uInitiator))
        return;
    // Only a mission of the host's own table that the current game type can be played on.
    const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMission(uMission);
    if (!pxMission || !GLYNT_Mission_Table::HasCategory(pxMission, GLYNT_Core_Data::Get().GetGameType()))
        return;
    g_xVoting.m_uMission = uMission;
    rxVote.m_uInitiator = uInitiator;
    rxVote.m_fSecondsLeft = VOTE_SECONDS;
    rxVote.m_uYesCount = 1;
    SetPlayerVote(GLYNT_VOTING_TYPE_MAP, uInitiator);
    const std::u16string xInitiator = VotingPlayerName(uInitiator);
    const std::u16string xMission = VotingMissionName(uMission);
    SendText(uInitiator, TEXT_MAP_VOTE_STARTED, xInitiator.c_str(), xMission.c_str(),
             static_cast<s32>(CountVotes(GLYNT_VOTING_TYPE_MAP)), true);
    SendState();
}

void GLYNT_Multiplayer_Voting_System::CastVote(u32 uType, Tevra_Guid uVoter)
{
    if (!IsValidVotingType(uType))
        return;
    // A second cast by the same player ends here, on a client as well as on the host, so a
    // repeated key press sends no further request and no further line of text.
    if (g_xVoting.m_axVotes[uType].m_uInitiator == TEVRA_GUID_UNREGISTERED || GetPlayerVote(uType, uVoter))
        return;
    if (IsVotingClient())
    {
        SendRequest(MSG_CASTVOTE, uVoter, uType);
        // Remembered locally so that the check above stops a repeat. ApplyState clears it when the
        // host reports the vote as over.
        SetPlayerVote(uType, uVoter);
        return;
    }
    if (!IsHost() || !FindVotingVoter(uVoter))
        return;
    // Only the mark is set. The stored count and a possible majority wait for the next Update, so
    // a vote is resolved in just one place.
    SetPlayerVote(uType, uVoter);
    const s32 iNeeded = static_cast<s32>(CountVotes(uType));
    if (uType == GLYNT_VOTING_TYPE_PLAYER)
    {
        const std::u16string xVoter = VotingPlayerName(uVoter);
        const std::u16string xTarget = VotingPlayerName(g_xVoting.m_uTarget);
        SendText(uVoter, TEXT_PLAYER_VOTE_CAST, xVoter.c_str(), xTarget.c_str(), iNeeded, true);
    }
    else if (uType == GLYNT_VOTING_TYPE_MAP)
    {
        const std::u16string xVoter = VotingNetworkName(uVoter);
        const std::u16string xMission = VotingMissionName(g_xVoting.m_uMission);
        SendText(uVoter, TEXT_MAP_VOTE_CAST, xVoter.c_str(), xMission.c_str(), iNeeded, true);
    }
    else
        TEVRA_ASSERT(false, "Unhandled voting type!");
}

// ---------------------------------------------------------------------------------------------------------------
// The host's step and a vote's end
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Multiplayer_Voting_System::Update(f32 fFrameTime)
{
    // Clients do not run the clock themselves; their seconds and counts move only when a state
    // message arrives.
    if (!IsHost())
        return;
    for (u32 uType = 0; uType < GLYNT_VOTING_NUM_VOTE_TYPES; ++uType)
    {
        VotingVoteRecord& rxVote = g_xVoting.m_axVotes[uType];
        if (rxVote.m_uInitiator == TEVRA_GUID_UNREGISTERED)
            continue;
        rxVote.m_fSecondsLeft -= fFrameTime;
        // Recounted on every step because the voters may change as well as their marks. With 5
        // voters and 2 yes votes, 3 are needed; if two of the others leave, 3 voters need only 2
        // and the vote passes with no new cast.
        rxVote.m_uYesCount = CountYesVotes(uType);
        // Tested after the recount, so a yes cast since the last step still counts on the step in
        // which the time runs out. Resolve then tells a pass from a timeout.
        if (rxVote.m_fSecondsLeft <= 0.0f || rxVote.m_uYesCount >= CountVotes(uType))
        {
            rxVote.m_fSecondsLeft = 0.0f;
            // Cleared before Resolve so that the vote no longer runs when the texts go out and the
            // hooks are called. The next broadcast carries the cleared initiator, from which
            // clients learn that the vote is over.
            rxVote.m_uInitiator = TEVRA_GUID_UNREGISTERED;
            Resolve(uType);
        }
    }
    g_xVoting.m_fBroadcastCountdown -= fFrameTime;
    if (g_xVoting.m_fBroadcastCountdown <= 0.0f)
    {
        // Restarts from the full interval and drops any overshoot, so a long frame causes one
        // broadcast, not several.
        g_xVoting.m_fBroadcastCountdown = BROADCAST_SECONDS;
        SendState();
    }
}

void GLYNT_Multiplayer_Voting_System::Resolve(u32 uType)
{
    if (!TEVRA_VERIFY(IsHost(), "Shouldn't call this if we're not the server!"))
        return;
    // Every player may vote again in the next vote of this type.
    for (u32 u = 0; u < g_xVoting.m_uNumVoters; ++u)
        g_xVoting.m_axVoters[u].m_abYes[uType] = false;
    const s32 iNeeded = static_cast<s32>(CountVotes(uType));
    // Uses the count that Update stored just before the call. The marks have been cleared above,
    // so counting them again here would give 0 and fail every vote.
    bool bPassed = g_xVoting.m_axVotes[uType].m_uYesCount >= static_cast<u32>(iNeeded);
    if (uType == GLYNT_VOTING_TYPE_PLAYER)
    {
        const Tevra_Guid uTarget = g_xVoting.m_uTarget;
        // The target may have left while the vote ran; it then ends with no text and no
        // disconnection.
        if (!IsServerPlayer(uTarget))
            return;
        // The host's own machine is not voted off.
        if (Tevra_Network::FindMachineOfPlayer(uTarget, true) == 0)
            bPassed = false;
        const std::u16string xTarget = VotingPlayerName(uTarget);
        if (!bPassed)
        {
            SendText(TEVRA_GUID_UNREGISTERED, TEXT_PLAYER_VOTE_FAILED, xTarget.c_str(), nullptr, iNeeded, true);
            return;
        }
        // Announced before the hook disconnects the player, while he still counts as a server
        // player.
        SendText(TEVRA_GUID_UNREGISTERED, TEXT_PLAYER_VOTE_PASSED, xTarget.c_str(), nullptr, 0, false);
        if (g_xVoting.m_xHooks.pfnDisconnectPlayer)
            g_xVoting.m_xHooks.pfnDisconnectPlayer(uTarget, REASON_VOTED);
        return;
    }
    if (uType == GLYNT_VOTING_TYPE_MAP)
    {
        const std::u16string xMission = VotingMissionName(g_xVoting.m_uMission);
        if (!bPassed)
        {
            SendText(TEVRA_GUID_UNREGISTERED, TEXT_MAP_VOTE_FAILED, xMission.c_str(), nullptr, iNeeded, true);
            return;
        }
        SendText(TEVRA_GUID_UNREGISTERED, TEXT_MAP_VOTE_PASSED, xMission.c_str(), nullptr, 0, false);
        // Only the mission's id is kept during the vote, so the entry is looked up again, and the
        // hook is called only when it is found.
        const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMission(g_xVoting.m_uMission);
        if (pxMission && g_xVoting.m_xHooks.pfnChangeMission)
            g_xVoting.m_xHooks.pfnChangeMission(pxMission);
        return;
    }
    TEVRA_ASSERT(false, "Unhandled voting type!");
}

void GLYNT_Multiplayer_Voting_System::ApplyState(const GLYNT_VotingState& rxState)
{
    // The host's own client handler hears its state too: the host's votes are the true ones.
    if (!IsVotingClient())
        return;
    for (u32 uType = 0; uType < GLYNT_VOTING_NUM_VOTE_TYPES; ++uType)
    {
        VotingVoteRecord& rxVote = g_xVoting.m_axVotes[uType];
        // Compared before the record is overwritten: the change from a running vote to none is
        // what frees the players to vote again. Without the old value, a client would keep its yes
        // mark and CastVote would ignore it in the next vote of this type.
        if (rxVote.m_uInitiator != TEVRA_GUID_UNREGISTERED && rxState.m_auInitiator[uType] == TEVRA_GUID_UNREGISTERED)
        {
            for (u32 u = 0; u < g_xVoting.m_uNumVoters; ++u)
                g_xVoting.m_axVoters[u].m_abYes[uType] = false;
        }
        rxVote.m_uInitiator = rxState.m_auInitiator[uType];
        rxVote.m_fSecondsLeft = rxState.m_afSecondsLeft[uType];
        rxVote.m_uYesCount = rxState.m_auYesCount[uType];
        rxVote.m_ucFlag = rxState.m_aucFlags[uType];
    }
    g_xVoting.m_uTarget = rxState.m_uTarget;
    g_xVoting.m_uMission = rxState.m_uMission;
}

// ---------------------------------------------------------------------------------------------------------------
// Voters
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Multiplayer_Voting_System::AddVoter(Tevra_Guid uPlayer)
{
    // Adding a player twice does nothing, so a yes he has already given is kept. A player who
    // joins during a vote raises the number needed: from 2 with 3 voters to 3 with 4.
    if (uPlayer == TEVRA_GUID_UNREGISTERED || FindVotingVoter(uPlayer))
        return;
    if (!TEVRA_VERIFY(g_xVoting.m_uNumVoters < MAX_VOTERS, "Too many voters."))
        return;
    g_xVoting.m_axVoters[g_xVoting.m_uNumVoters++] = VotingVoterRecord{uPlayer, {}};
}

// Closes the gap with the last entry. Removing A from A, B, C leaves C, B and a count of 2, with
// the third slot reset. If the player is himself last, he is copied onto himself and then reset.
void GLYNT_Multiplayer_Voting_System::RemoveVoter(Tevra_Guid uPlayer)
{
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
        return;
    VotingVoterRecord* pxVoter = FindVotingVoter(uPlayer);
    if (!TEVRA_VERIFY(pxVoter, "Node not found"))
        return;
    *pxVoter = g_xVoting.m_axVoters[--g_xVoting.m_uNumVoters];
    g_xVoting.m_axVoters[g_xVoting.m_uNumVoters] = VotingVoterRecord();
}

bool GLYNT_Multiplayer_Voting_System::HasVoter(Tevra_Guid uPlayer)
{
    return FindVotingVoter(uPlayer) != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// What runs
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_Multiplayer_Voting_System::GetInitiator(u32 uType)
{
    // An invalid type reads as no vote, here as in the two getters that follow with their zero
    // results.
    return IsValidVotingType(uType) ? g_xVoting.m_axVotes[uType].m_uInitiator : TEVRA_GUID_UNREGISTERED;
}

u32 GLYNT_Multiplayer_Voting_System::GetYesCount(u32 uType)
{
    return IsValidVotingType(uType) ? g_xVoting.m_axVotes[uType].m_uYesCount : 0;
}

f32 GLYNT_Multiplayer_Voting_System::GetSecondsLeft(u32 uType)
{
    return IsValidVotingType(uType) ? g_xVoting.m_axVotes[uType].m_fSecondsLeft : 0.0f;
}

Tevra_Guid GLYNT_Multiplayer_Voting_System::GetTarget()
{
    return g_xVoting.m_uTarget;
}

u32 GLYNT_Multiplayer_Voting_System::GetMission()
{
    return g_xVoting.m_uMission;
}

// A copy of the current votes in the form that is sent. Ended votes are included with an
// unregistered initiator, since clients need to see that they are over.
GLYNT_VotingState GLYNT_Multiplayer_Voting_System::MakeState()
{
    GLYNT_VotingState xState;
    for (u32 uType = 0; uType < GLYNT_VOTING_NUM_VOTE_TYPES; ++uType)
    {
        const VotingVoteRecord& rxVote = g_xVoting.m_axVotes[uType];
        xState.m_auInitiator[uType] = rxVote.m_uInitiator;
        xState.m_auYesCount[uType] = rxVote.m_uYesCount;
        xState.m_afSecondsLeft[uType] = rxVote.m_fSecondsLeft;
        xState.m_aucFlags[uType] = rxVote.m_ucFlag;
    }
    xState.m_uTarget = g_xVoting.m_uTarget;
    xState.m_uMission = g_xVoting.m_uMission;
    return xState;
}

void GLYNT_Multiplayer_Voting_System::GetMissionName(u32 uMission, char16_t* pwcName, u32 uCapacity)
{
    if (!pwcName || uCapacity == 0)
        return;
    // Set first, so an unknown mission gives an empty name and not whatever the caller's buffer
    // held.
    pwcName[0] = 0;
    const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMission(uMission);
    if (!pxMission)
        return;
    const u32 uLanguage = GLYNT_Core_Data::Get().GetLanguage();
    if (uLanguage < GLYNT_NUM_LANGUAGES && pxMission->m_apwszDisplayNames[uLanguage])
    {
        // The name is passed as an argument to "%s" so that a "%" within it is not read as a
        // format.
        Tevra_String::PrintfWide(pwcName, u"%s", uCapacity, true, pxMission->m_apwszDisplayNames[uLanguage]);
        return;
    }
    // Falls back to the table's own name when the language is out of range or has no display name.
    // One character is held back for the terminator written on the next line.
    Tevra_String::CopyNarrowToWide(uCapacity - 1, pwcName, pxMission->m_strName.GetTextOrEmpty());
    pwcName[uCapacity - 1] = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Multiplayer_Voting_System::SendText(Tevra_Guid uFrom, s32 iTextID, const char16_t* pwcFirst,
                                               const char16_t* pwcSecond, s32 iNumber, bool bWithNumber)
{
    // A host without the game's texts (a tool, a test) says nothing.
    if (!Tevra_LocalisedText::IsOperational())
        return;
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    if (!pwcText || !pwcText[0])
        return;
    // Room for every 32-bit number: "-2147483648" takes 11 characters and its terminator.
    char16_t awcNumber[16];
    Tevra_String::PrintfWide(awcNumber, u"%d", 16, true, static_cast<int>(iNumber));
    // The number moves up when there is no second name. First, second and number fill three
    // places; a first name and a number fill two, the number taking the second. For a failed map
    // vote that needed 3, the arguments are the mission and "3".
    const char16_t* apwcArguments[3] = {pwcFirst, pwcSecond ? pwcSecond : awcNumber, awcNumber};
    const u32 uNumArguments = pwcSecond ? (bWithNumber ? 3 : 2) : (bWithNumber ? 2 : 1);
    const std::u16string xLine = FillVotingText(pwcText, apwcArguments, uNumArguments);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_VOTING_MESSAGE, MESSAGE_SIZE, 0);
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), MESSAGE_SIZE);
    xWriter.WriteWideText(xLine.c_str(), TEXT_CHARACTERS);
    // The message has a fixed size, so the space after the text is filled and no leftover bytes go
    // out with it.
    xWriter.WriteZeros(xWriter.GetRemaining());
    pxMessage->SetTo(TEVRA_GUID_ALLPLAYERS);
    pxMessage->SetFrom(uFrom);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// Unlike the text and the requests, this message is not marked as guaranteed here. It holds the
// whole state and not a change, so each broadcast from Update can stand in for an earlier one.
void GLYNT_Multiplayer_Voting_System::SendState()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_VOTING_STATE, GLYNT_VotingState::SIZE, 0);
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_VotingState::SIZE);
    MakeState().Write(xWriter);
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_UNREGISTERED);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// Used for both starts and casts: the sender is the acting player, and the single word is the
// target, the mission or the vote type, depending on the message id. It is marked guaranteed
// because the client sends it only once.
void GLYNT_Multiplayer_Voting_System::SendRequest(u16 uMessageId, Tevra_Guid uFrom, u32 uWord)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 4, 0);
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), 4);
    xWriter.WriteU32(uWord);
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(uFrom);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
