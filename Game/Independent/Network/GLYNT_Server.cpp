/*
 * Routes each message the server gets by its ID and keeps the table of connected players.
 * Connection and game-state messages go to GLYNT_GameContext and team talk is relayed here, while
 * votes, voice and network simulation go to function pointers in the one ServerState, which also
 * holds the player slots and the checkpoint-save flags. AddPlayer and RemovePlayer edit the table
 * and tell the voice hook, the clients and a dedicated server's console. A checkpoint save is not
 * made here: the request waits in the flags until TakeCheckpointSaveRequest fetches it.
 */
#include "Game/Independent/Network/GLYNT_Server.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// A slot is free exactly when m_uPlayer is TEVRA_GUID_UNREGISTERED; rank and name mean something
// only while it is not.
struct PlayerSlot
{
    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
    s32 m_iRank = 0;
    char16_t m_awcName[GLYNT_Server::NAME_SIZE] = {};
};

struct ServerState
{
    PlayerSlot m_axSlots[GLYNT_Server::MAX_PLAYERS];
    GLYNT_Server::Hooks m_xHooks;
    // The two flags are separate because the quiet flag must outlive the request: it is still read
    // after the request was taken.
    bool m_bCheckpointSaveRequested = false;
    bool m_bCheckpointSaveQuiet = true;
};

ServerState g_xServer;

// Cuts the name to 31 characters and fills the rest of the buffer with zeros, so "Bob" is followed
// by 29 of them. A null source gives an empty name. The target must hold NAME_SIZE characters.
void CopyName(char16_t* pwcTo, const char16_t* pwcFrom)
{
    u32 u = 0;
    for (; pwcFrom && u < GLYNT_Server::NAME_SIZE - 1 && pwcFrom[u]; ++u)
        pwcTo[u] = pwcFrom[u];
    for (; u < GLYNT_Server::NAME_SIZE; ++u)
        pwcTo[u] = u'\0';
}

PlayerSlot* FindSlot(Tevra_Guid uPlayer)
{
    // Free slots carry this very value, so without the test a search for it would return a free
    // slot as if it were a player.
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    for (PlayerSlot& rxSlot : g_xServer.m_axSlots)
    {
        if (rxSlot.m_uPlayer == uPlayer)
            return &rxSlot;
    }
    return nullptr;
}

void PrintConsole(const char16_t* pwcFormat, const char16_t* pwcName)
{
    // Only a dedicated server prints these lines. The longest one fits easily: 31 characters of
    // name, 14 of " Disconnected." and the terminator make 46 of the 96.
    if (!Tevra_Network::IsNetworkInitialised() || !Tevra_Network::IsDedicatedServer())
        return;
    char16_t awcLine[96];
    Tevra_String::PrintfWide(awcLine, pwcFormat, 96, true, pwcName);
    Tevra_Network::PrintLine(awcLine);
}

// The line every client is shown when a player joins or leaves: the game text with the player's display name in
// its placeholder (nothing when the text is missing). The name is the player's own choice: it is only ever text.
GLYNT_Server::AnnouncementHook s_pfnAnnouncementHook = nullptr;

void AnnouncePlayer(s32 iTextID, Tevra_Guid uPlayer, s32 iRank)
{
    // A host without the game's texts (a tool, a test) announces nothing.
    if (!Tevra_LocalisedText::IsOperational())
        return;
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    if (!pwcText || !pwcText[0])
        return;
    // The hook is told only when the text exists, so the hook and the chat line sent below go out
    // together or not at all.
    if (s_pfnAnnouncementHook)
        s_pfnAnnouncementHook(iTextID, uPlayer);
    char16_t awcName[GLYNT_Server::NAME_SIZE + 8];
    GLYNT_GameContext::FormatPlayerName(uPlayer, awcName, GLYNT_Server::NAME_SIZE + 8, iRank,
                                       GLYNT_Project_Font::END_COLOUR);
    char16_t awcLine[GLYNT_Server::ANNOUNCEMENT_SIZE];
    GLYNT_GameContext::FormatTextWithName(pwcText, awcName, awcLine, GLYNT_Server::ANNOUNCEMENT_SIZE);
    Tevra_Multiplayer_Comms_System::SendServerText(awcLine);
}

// The first data word of a message, when it has one.
bool ReadFirstWord(const Tevra_Message& xMessage, u32& ruWord)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize());
    ruWord = xReader.ReadU32();
    if (xReader.Failed())
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid message size.");
    return true;
}

// The vote types a client may vote yes on (player, map, game).
constexpr u32 VOTE_TYPES = 3;

// Lets a handler return the report directly when its hook is missing.
bool Unhandled(const Tevra_Message& xMessage)
{
    return GLYNT_Server::ReportUnhandled(xMessage);
}

// Voice messages while no voice system runs: another machine's are refused with the rate-limited report (a
// client may send them in a stream), this machine's are dropped quietly.
bool RefuseVoice(const Tevra_Message& xMessage)
{
    if (xMessage.IsFromRemoteMachine())
        Tevra_Network_SenderCheck::Refuse(xMessage, "voice message while no voice system runs");
    return false;
}
} // namespace

// Replaces the whole set by copy: a member left null in xHooks switches off the hook that was
// there. The announcement hook is held outside this set and stays as it is.
void GLYNT_Server::SetHooks(const Hooks& xHooks)
{
    g_xServer.m_xHooks = xHooks;
}

const GLYNT_Server::Hooks& GLYNT_Server::GetHooks()
{
    return g_xServer.m_xHooks;
}

void GLYNT_Server::SetAnnouncementHook(AnnouncementHook pfnHook)
{
    s_pfnAnnouncementHook = pfnHook;
}

// The result is false in both branches, so a dispatcher can return this call as its own "not
// handled".
bool GLYNT_Server::ReportUnhandled(const Tevra_Message& xMessage)
{
    if (xMessage.IsFromRemoteMachine())
        Tevra_NetTransport_System::LogRemote("Unhandled message 0x%04X", static_cast<unsigned>(xMessage.GetMessageId()));
    else
        Tevra_PlatformLogfile::DebugPrintf("Unhandled message 0x%04X\n", static_cast<unsigned>(xMessage.GetMessageId()));
    return false;
}

bool GLYNT_Server::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    Tevra_Message& rxMessage = *pxMessage;
    const Hooks& rxHooks = g_xServer.m_xHooks;
    const u16 uMessageId = rxMessage.GetMessageId();
    // The two ID ranges are taken out before the switch, so a case added below for an ID inside
    // one of them would not be reached.
    if (uMessageId == TEVRA_MSG_PLAYERCONNECTED || uMessageId == TEVRA_MSG_PLAYERDISCONNECTED ||
        (uMessageId >= GLYNT_MSG_CLIENT_TERMINATED && uMessageId <= GLYNT_MSG_JOINGAME_RETRYREQ))
        return GLYNT_GameContext::HandleConnectionMessage(pxMessage);
    if (uMessageId >= GLYNT_MSG_GAME_RESTART && uMessageId <= GLYNT_MSG_GAME_RESERVED_8070)
        return GLYNT_GameContext::HandleGameStateMessage(pxMessage);

    switch (uMessageId)
    {
    case TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK:
        return RelayTeamTalk(pxMessage);

    case TEVRA_MSG_VOICEDATA:
    case GLYNT_MSG_VOICE_FIRST_DATA:
    case GLYNT_MSG_VOICE_FIRST_DATA + 1:
    case GLYNT_MSG_VOICE_FIRST_DATA + 2:
    case GLYNT_MSG_VOICE_FIRST_DATA + 3:
    case GLYNT_MSG_VOICE_LAST_DATA:
        // A missing voice hook does not count as an unknown message: RefuseVoice answers instead
        // of Unhandled.
        if (!rxHooks.pfnVoiceMessage)
            return RefuseVoice(rxMessage);
        return rxHooks.pfnVoiceMessage(pxMessage);
    case GLYNT_MSG_VOICE_SYSTEMSTATE:
    case GLYNT_MSG_VOICE_RESERVED_807B:
    case GLYNT_MSG_VOICE_PLAYERSTATE:
        if (!rxHooks.pfnVoiceStateMessage)
            return RefuseVoice(rxMessage);
        return rxHooks.pfnVoiceStateMessage(pxMessage);

    case GLYNT_MSG_CHECKPOINT_SAVE:
        // Saving is the host's decision; no other machine asks for it.
        if (!Tevra_Network_SenderCheck::IsTrustedSource(rxMessage))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "checkpoint save from another machine");
        g_xServer.m_bCheckpointSaveRequested = true;
        // A save asked for by message is shown to the players, even when a quiet request was
        // already pending.
        g_xServer.m_bCheckpointSaveQuiet = false;
        return true;

    case GLYNT_MSG_VOTING_CASTVOTE:
    case GLYNT_MSG_VOTING_STARTPLAYERVOTE:
    case GLYNT_MSG_VOTING_STARTMAPVOTE:
    {
        // The first word means something different for each message: the vote type, the target
        // player's GUID or the mission.
        u32 uWord = 0;
        if (!ReadFirstWord(rxMessage, uWord))
            return false;
        // The voter is the sending machine's own player, not the From it wrote.
        const Tevra_Guid uVoter = Tevra_Network_SenderCheck::GetSenderPlayer(rxMessage, rxMessage.GetFrom());
        if (uVoter == TEVRA_GUID_UNREGISTERED)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "vote from a machine without players");
        // Only the cast vote has a fixed range: types 0 to 2 pass and 3 is refused. The other two
        // words go to their hooks unchecked by range, so a target or mission has to be judged
        // there.
        if (uMessageId == GLYNT_MSG_VOTING_CASTVOTE && uWord >= VOTE_TYPES)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid vote type.");
        // Mind the argument order: the cast-vote hook takes the word first and the voter second,
        // the two start hooks the other way round. Swapped arguments in a start hook would still
        // compile, since a u32 passes as a GUID.
        if (uMessageId == GLYNT_MSG_VOTING_CASTVOTE)
            return rxHooks.pfnCastVote ? rxHooks.pfnCastVote(static_cast<s32>(uWord), uVoter) : Unhandled(rxMessage);
        if (uMessageId == GLYNT_MSG_VOTING_STARTPLAYERVOTE)
            return rxHooks.pfnStartPlayerVote ? rxHooks.pfnStartPlayerVote(uVoter, uWord) : Unhandled(rxMessage);
        return rxHooks.pfnStartMapVote ? rxHooks.pfnStartMapVote(uVoter, uWord) : Unhandled(rxMessage);
    }

    case GLYNT_MSG_NETSIM_REQUEST:
    case GLYNT_MSG_NETSIM_SETTINGS:
        // The network conditions are the host's to set; a client only asks for them.
        if (uMessageId == GLYNT_MSG_NETSIM_SETTINGS && !Tevra_Network_SenderCheck::IsHostsOwn(rxMessage))
            return false;
        return rxHooks.pfnInternetSimulationMessage ? rxHooks.pfnInternetSimulationMessage(pxMessage)
                                                    : Unhandled(rxMessage);
    default:
        return Unhandled(rxMessage);
    }
}

bool GLYNT_Server::RelayTeamTalk(Tevra_Message* pxMessage)
{
    const Tevra_Message& rxMessage = *pxMessage;
    const Hooks& rxHooks = g_xServer.m_xHooks;
    // The line speaks for the sending machine's own player, whatever From it wrote.
    const Tevra_Guid uSender = Tevra_Network_SenderCheck::GetSenderPlayer(rxMessage, rxMessage.GetFrom());
    Tevra_Multiplayer_CommsLine xLine;
    // A line that cannot be read ends here, before anything is forwarded or printed.
    if (!Tevra_Multiplayer_CommsMessage::Read(rxMessage, xLine))
        return false;
    // A sender whose team cannot be found counts as team 0.
    s32 iTeam = 0;
    if (!rxHooks.pfnGetPlayerTeam || !rxHooks.pfnGetPlayerTeam(uSender, iTeam))
        iTeam = 0;
    if (rxHooks.pfnGetLivePlayer && rxHooks.pfnGetPlayerTeam)
    {
        // The walk has no count to go by: it ends at the first unregistered GUID, so the hook must
        // return that value beyond its last player. The sender is not skipped and gets its own
        // line back when it is among the live players.
        for (u32 u = 0;; ++u)
        {
            const Tevra_Guid uPlayer = rxHooks.pfnGetLivePlayer(u);
            if (uPlayer == TEVRA_GUID_UNREGISTERED)
                break;
            s32 iPlayerTeam = 0;
            if (rxHooks.pfnGetPlayerTeam(uPlayer, iPlayerTeam) && iPlayerTeam == iTeam)
                Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_PLAYER, uPlayer, false);
        }
    }
    if (Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsDedicatedServer() && rxMessage.GetDataSize() > 0)
    {
        const char16_t* pwcName = Tevra_Network::GetPlayerName(uSender);
        char16_t awcName[NAME_SIZE];
        // A sender without a known name is printed as "Player".
        CopyName(awcName, pwcName ? pwcName : u"Player");
        char16_t awcLine[NAME_SIZE + 4 + 256];
        Tevra_String::PrintfWide(awcLine, u"%s: %s", NAME_SIZE + 4 + 256, true, awcName, xLine.m_acText);
        Tevra_Network::PrintLine(awcLine);
    }
    return true;
}

void GLYNT_Server::AddPlayer(Tevra_Guid uPlayer, const char16_t* pwcName, s32 iRank)
{
    if (!TEVRA_VERIFY(uPlayer != TEVRA_GUID_UNREGISTERED, "invalid guid"))
        return;
    // There is no break after a match, so every slot that holds this GUID is emptied. This must
    // come before the search for a free slot, which may then reuse the same one.
    for (PlayerSlot& rxSlot : g_xServer.m_axSlots)
    {
        if (rxSlot.m_uPlayer != uPlayer)
            continue;
        Tevra_PlatformLogfile::DebugPrintf("player %u already connected\n", static_cast<unsigned>(uPlayer));
        rxSlot = PlayerSlot{};
    }
    PlayerSlot* pxSlot = nullptr;
    for (PlayerSlot& rxSlot : g_xServer.m_axSlots)
    {
        if (rxSlot.m_uPlayer == TEVRA_GUID_UNREGISTERED)
        {
            pxSlot = &rxSlot;
            break;
        }
    }
    if (!pxSlot)
    {
        Tevra_PlatformLogfile::DebugPrintf("can't store player name\n");
        return;
    }
    // The GUID has to be stored before MakeNameUnique is called, because that method finds the
    // slot by it.
    pxSlot->m_uPlayer = uPlayer;
    pxSlot->m_iRank = iRank;
    CopyName(pxSlot->m_awcName, pwcName);
    // The console shows the name as it was sent, before a suffix is added: a second "Bob" is
    // printed as "Bob Connected." while the table holds "Bob(1)".
    char16_t awcAsSent[NAME_SIZE];
    CopyName(awcAsSent, pxSlot->m_awcName);
    MakeNameUnique(uPlayer, 0);
    if (g_xServer.m_xHooks.pfnVoicePlayerConnected)
        g_xServer.m_xHooks.pfnVoicePlayerConnected(uPlayer);
    AnnouncePlayer(TEXT_PLAYER_JOINED, uPlayer, pxSlot->m_iRank);
    PrintConsole(u"%s Connected.", awcAsSent);
}

void GLYNT_Server::MakeNameUnique(Tevra_Guid uPlayer, u32 uFirstSuffix)
{
    PlayerSlot* pxSlot = FindSlot(uPlayer);
    if (!pxSlot)
        return;
    char16_t awcBase[NAME_SIZE];
    CopyName(awcBase, pxSlot->m_awcName);
    // Suffix 0 stands for the bare name. With "Bob" and "bob(1)" taken, the tries are "Bob",
    // "Bob(1)" and then "Bob(2)", which is kept. Each try starts from the saved base name, so
    // suffixes do not pile up. When no try is free the slot keeps the name it had.
    for (u32 uSuffix = uFirstSuffix; uSuffix < MAX_PLAYERS; ++uSuffix)
    {
        char16_t awcCandidate[NAME_SIZE];
        if (uSuffix == 0)
            CopyName(awcCandidate, awcBase);
        else
            Tevra_String::PrintfWide(awcCandidate, u"%s(%d)", NAME_SIZE, true, awcBase, static_cast<int>(uSuffix));
        bool bTaken = false;
        for (const PlayerSlot& rxOther : g_xServer.m_axSlots)
        {
            // The player's own slot already holds the base name and must not count as a clash, and
            // neither must free slots.
            if (rxOther.m_uPlayer != TEVRA_GUID_UNREGISTERED && rxOther.m_uPlayer != uPlayer &&
                NamesEqualNoCase(rxOther.m_awcName, awcCandidate))
            {
                bTaken = true;
                break;
            }
        }
        if (!bTaken)
        {
            CopyName(pxSlot->m_awcName, awcCandidate);
            return;
        }
    }
    Tevra_PlatformLogfile::DebugPrintf("Too many name matching?!?\n");
}

void GLYNT_Server::RemovePlayer(Tevra_Guid uPlayer)
{
    PlayerSlot* pxSlot = FindSlot(uPlayer);
    if (!pxSlot)
    {
        // A player unknown to the table is neither announced nor passed to the voice system; only
        // the dead players are notified.
        if (g_xServer.m_xHooks.pfnNotifyDeadPlayers)
            g_xServer.m_xHooks.pfnNotifyDeadPlayers();
        Tevra_PlatformLogfile::DebugPrintf("couldn't find player to remove\n");
        return;
    }
    // All three notices come before the slot is freed, since the rank and the name are still read
    // from it.
    if (g_xServer.m_xHooks.pfnVoicePlayerDisconnected)
        g_xServer.m_xHooks.pfnVoicePlayerDisconnected(uPlayer);
    AnnouncePlayer(TEXT_PLAYER_LEFT, uPlayer, pxSlot->m_iRank);
    PrintConsole(u"%s Disconnected.", pxSlot->m_awcName);
    pxSlot->m_uPlayer = TEVRA_GUID_UNREGISTERED;
    CopyName(pxSlot->m_awcName, u"");
}

void GLYNT_Server::ClearPlayerTable()
{
    // Empties the slots without announcements or voice hooks; the hooks and the checkpoint flags
    // are kept.
    for (PlayerSlot& rxSlot : g_xServer.m_axSlots)
        rxSlot = PlayerSlot{};
}

s32 GLYNT_Server::GetPlayerRank(Tevra_Guid uPlayer)
{
    const PlayerSlot* pxSlot = FindSlot(uPlayer);
    return pxSlot ? pxSlot->m_iRank : 0;
}

const char16_t* GLYNT_Server::GetPlayerName(Tevra_Guid uPlayer)
{
    // The pointer leads into the slot itself, so its text changes when the slot is freed or
    // reused; copy the name to keep it. HasPlayer asks the same question without the log line.
    const PlayerSlot* pxSlot = FindSlot(uPlayer);
    if (!pxSlot)
    {
        Tevra_PlatformLogfile::DebugPrintf("couldn't find connected player %u\n", static_cast<unsigned>(uPlayer));
        return nullptr;
    }
    return pxSlot->m_awcName;
}

bool GLYNT_Server::HasPlayer(Tevra_Guid uPlayer)
{
    return FindSlot(uPlayer) != nullptr;
}

bool GLYNT_Server::IsLivePlayer(Tevra_Guid uPlayer)
{
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
        return false;
    const Hooks& rxHooks = g_xServer.m_xHooks;
    // Without the hook this holds for any registered GUID, whether or not the table has a slot for
    // it.
    return rxHooks.pfnIsLivePlayer ? rxHooks.pfnIsLivePlayer(uPlayer) : true;
}

bool GLYNT_Server::TakeCheckpointSaveRequest()
{
    const bool bRequested = g_xServer.m_bCheckpointSaveRequested;
    // Only the request is cleared. The quiet flag stays, so that IsCheckpointSaveQuiet can still
    // be asked about the save just taken.
    g_xServer.m_bCheckpointSaveRequested = false;
    return bRequested;
}

bool GLYNT_Server::IsCheckpointSaveQuiet()
{
    return g_xServer.m_bCheckpointSaveQuiet;
}

void GLYNT_Server::RequestCheckpointSave(bool bQuiet)
{
    // A request on top of a pending one is quiet only when both are.
    const bool bPendingQuiet = !g_xServer.m_bCheckpointSaveRequested || g_xServer.m_bCheckpointSaveQuiet;
    // With nothing pending the old quiet flag is ignored and bQuiet decides alone. Shown then
    // quiet stays shown, and quiet then shown becomes shown.
    g_xServer.m_bCheckpointSaveQuiet = bPendingQuiet && bQuiet;
    g_xServer.m_bCheckpointSaveRequested = true;
}

bool GLYNT_Server::NamesEqualNoCase(const char16_t* pwcA, const char16_t* pwcB)
{
    auto Fold = [](char16_t c) -> char16_t { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    // Null equals only null; it does not match an empty name.
    if (!pwcA || !pwcB)
        return pwcA == pwcB;
    u32 u = 0;
    for (; pwcA[u] && pwcB[u]; ++u)
    {
        if (Fold(pwcA[u]) != Fold(pwcB[u]))
            return false;
    }
    // At least one name has ended here, so the two are equal only when both have: "Bob" against
    // "Bobby" compares the terminator with 'b' and fails.
    return pwcA[u] == pwcB[u];
}
