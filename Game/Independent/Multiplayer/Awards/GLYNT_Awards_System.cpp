/*
 * Gathers the award statistics of a multiplayer game on the host, sends them to the clients at its
 * end, and ranks the players of each award type on the receiving side. The host's records live in
 * s_apxStats; StartSending arms Update, which sends a HEAD with the outcome, FRAGMENTs with the
 * records and a closing TAIL. HandleMessage checks each of these and stores it in the separate
 * received state, and BuildResults then derives s_xResults from s_apxReceived. The two sides share
 * no records, so a host that is also a client gets its own messages like the others.
 */
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// Each member is tested before it is called, so an unset one leads to a fallback: the deathmatch
// team, the name as it was, no end-of-game text.
GLYNT_AwardsHooks s_xAwardsHooks;

// The host.
std::unique_ptr<GLYNT_AwardPlayerStats> s_apxStats[GLYNT_Awards_System::MAX_PLAYERS];
bool s_bSendingData = false;
// Set once a sending's messages are out; the next Update then only ends the sending.
bool s_bHeadSent = false;

// Every machine with a client.
std::unique_ptr<GLYNT_AwardPlayerStats> s_apxReceived[GLYNT_Awards_System::MAX_PLAYERS];
s32 s_eResultKind = GLYNT_Awards_System::RESULT_NO_TEAMS;
Tevra_Guid s_auLeaders[GLYNT_Awards_System::MAX_PLAYERS];
s32 s_iNumLeaders = 0;
std::vector<GLYNT_AwardResult> s_xResults;
bool s_bHeadReceived = false;
// Set by the TAIL and cleared by the next HEAD or ClearReceived; while it is set, each
// BuildResults also prints the results.
bool s_bPrint = false;

// Opening magic 4, kind 2, record count 2, leader count 4, closing magic 4; each leader adds 4
// bytes, so three leaders make 28.
constexpr u32 HEAD_FIXED_SIZE = 16;
constexpr u32 FRAGMENT_FIXED_SIZE = 12;
constexpr u32 TAIL_SIZE = 8;
constexpr u32 DEFAULT_NAME_COUNT = 8;
constexpr const char16_t* DEFAULT_NAMES[DEFAULT_NAME_COUNT] = {u"Archer", u"Badger", u"Cobra",  u"Drake",
                                                               u"Eagle",  u"Falcon", u"Gopher", u"Hornet"};

s32 CountOf(const std::unique_ptr<GLYNT_AwardPlayerStats>* papxList)
{
    // Removed players leave gaps, so the whole list is walked instead of stopping at the first
    // empty slot.
    s32 iCount = 0;
    for (u32 u = 0; u < GLYNT_Awards_System::MAX_PLAYERS; ++u)
        if (papxList[u])
            ++iCount;
    return iCount;
}

GLYNT_AwardPlayerStats* FindIn(std::unique_ptr<GLYNT_AwardPlayerStats>* papxList, Tevra_Guid uGuid)
{
    for (u32 u = 0; u < GLYNT_Awards_System::MAX_PLAYERS; ++u)
        if (papxList[u] && papxList[u]->GetPlayerGuid() == uGuid)
            return papxList[u].get();
    return nullptr;
}

// A record in the first free slot; none when all 32 are taken.
GLYNT_AwardPlayerStats* AddTo(std::unique_ptr<GLYNT_AwardPlayerStats>* papxList, Tevra_Guid uGuid)
{
    // A GUID gets one record at most; adding a known player returns the record with its counts
    // kept.
    if (GLYNT_AwardPlayerStats* pxStats = FindIn(papxList, uGuid))
        return pxStats;
    for (u32 u = 0; u < GLYNT_Awards_System::MAX_PLAYERS; ++u)
    {
        if (papxList[u])
            continue;
        papxList[u] = std::make_unique<GLYNT_AwardPlayerStats>(uGuid);
        return papxList[u].get();
    }
    return nullptr;
}

void ClearList(std::unique_ptr<GLYNT_AwardPlayerStats>* papxList)
{
    for (u32 u = 0; u < GLYNT_Awards_System::MAX_PLAYERS; ++u)
        papxList[u].reset();
}

// A message to every client, this machine's client side included.
void Send(Tevra_Message* pxMessage)
{
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

s32 RoundedTeamScore(s32 iTeam)
{
    const GLYNT_TeamScore* pxTeam = GLYNT_Score_System::GetTeamScore(iTeam);
    // Rounded before SendHead compares, so 2.4 against 1.6 is 2 against 2 and a draw. A team
    // without a score counts as 0.
    return pxTeam ? static_cast<s32>(std::lround(pxTeam->m_fScore)) : 0;
}

// The record refreshed from the player's server entity before it goes out: its team (3 without one) and name.
void RefreshFromPlayer(GLYNT_AwardPlayerStats& rxStats)
{
    s32 iTeam = GLYNT_TEAM_DEATHMATCH;
    // The fallback is set again on failure, so nothing a failing hook left in iTeam goes out.
    if (!s_xAwardsHooks.pfnGetServerPlayerTeam || !s_xAwardsHooks.pfnGetServerPlayerTeam(rxStats.GetPlayerGuid(), iTeam))
        iTeam = GLYNT_TEAM_DEATHMATCH;
    rxStats.SetTeam(iTeam);
    if (s_xAwardsHooks.pfnGetPlayerName)
    {
        char16_t awcName[GLYNT_AwardPlayerStats::NAME_LENGTH + 1] = {};
        s_xAwardsHooks.pfnGetPlayerName(rxStats.GetPlayerGuid(), awcName, GLYNT_AwardPlayerStats::NAME_LENGTH + 1);
        rxStats.SetName(awcName);
    }
}
} // namespace

Tevra_Guid GLYNT_AwardResult::GetWinnerGuid(s32 iIndex) const
{
    return iIndex >= 0 && iIndex < GetNumPlayers() ? m_xGuids[static_cast<size_t>(iIndex)] : TEVRA_GUID_UNREGISTERED;
}

void GLYNT_Awards_System::SetHooks(const GLYNT_AwardsHooks& xHooks)
{
    s_xAwardsHooks = xHooks;
}

// ---------------------------------------------------------------------------------------------------------------
// The host
// ---------------------------------------------------------------------------------------------------------------
GLYNT_AwardPlayerStats* GLYNT_Awards_System::AddPlayer(Tevra_Guid uGuid)
{
    return AddTo(s_apxStats, uGuid);
}

void GLYNT_Awards_System::RemovePlayer(Tevra_Guid uGuid)
{
    // The slot is emptied in place: pointers to other records stay good, but the indexes of
    // GetPlayerStatsByIndex behind it move down by one.
    for (u32 u = 0; u < MAX_PLAYERS; ++u)
        if (s_apxStats[u] && s_apxStats[u]->GetPlayerGuid() == uGuid)
            s_apxStats[u].reset();
}

GLYNT_AwardPlayerStats* GLYNT_Awards_System::FindPlayerStats(Tevra_Guid uGuid)
{
    return FindIn(s_apxStats, uGuid);
}

GLYNT_AwardPlayerStats* GLYNT_Awards_System::GetPlayerStatsByIndex(s32 iIndex)
{
    // iIndex counts down at taken slots only, because an empty one ends the test early. With slots
    // 0 and 2 taken, index 1 gives slot 2.
    for (u32 u = 0; u < MAX_PLAYERS; ++u)
        if (s_apxStats[u] && iIndex-- == 0)
            return s_apxStats[u].get();
    return nullptr;
}

s32 GLYNT_Awards_System::GetNumPlayerStats()
{
    return CountOf(s_apxStats);
}

// Clears the host's side only; what was received stays, even on a machine that is both.
void GLYNT_Awards_System::Reset()
{
    ClearList(s_apxStats);
    s_bSendingData = false;
    s_bHeadSent = false;
}

void GLYNT_Awards_System::ClearStatistics()
{
    for (u32 u = 0; u < MAX_PLAYERS; ++u)
        if (s_apxStats[u])
            s_apxStats[u]->ClearStatistics();
}

void GLYNT_Awards_System::DestroyStatistics()
{
    ClearList(s_apxStats);
}

void GLYNT_Awards_System::StartSending(bool bOnOff)
{
    TEVRA_ASSERT(!bOnOff || !s_bSendingData, "Already sending awards.");
    s_bHeadSent = false;
    s_bSendingData = bOnOff;
}

bool GLYNT_Awards_System::IsSending()
{
    return s_bSendingData;
}

void GLYNT_Awards_System::Update()
{
    if (s_bSendingData)
        SendUpdate();
}

// The first frame of a sending sends the whole result: the HEAD, the records in FRAGMENTs and the TAIL; the next
// frame ends the sending.
void GLYNT_Awards_System::SendUpdate()
{
    if (s_bHeadSent)
    {
        s_bSendingData = false;
        s_bHeadSent = false;
        return;
    }
    SendHead();
    s_bHeadSent = true;
    const s32 iCount = GetNumPlayerStats();
    // iFirst counts records, not slots, and the last FRAGMENT may be shorter. If
    // RECORDS_PER_FRAGMENT were 4, ten records would go out as 4, 4 and 2.
    for (s32 iFirst = 0; iFirst < iCount; iFirst += static_cast<s32>(RECORDS_PER_FRAGMENT))
        SendFragment(iFirst, static_cast<s32>(RECORDS_PER_FRAGMENT));
    SendTail();
}

bool GLYNT_Awards_System::SendHead()
{
    // Leaders are sent for a game without teams only; a team game is decided by the two rounded
    // scores, and its leader count stays 0.
    s32 eKind = RESULT_NO_TEAMS;
    Tevra_Guid auLeaders[MAX_PLAYERS] = {};
    s32 iLeaders = 0;
    if (GLYNT_Score_System::IsTeamGame())
    {
        const s32 iAlpha = RoundedTeamScore(GLYNT_TEAM_MP_ALPHA);
        const s32 iBeta = RoundedTeamScore(GLYNT_TEAM_MP_BETA);
        eKind = iAlpha > iBeta ? RESULT_TEAM_ALPHA : (iBeta > iAlpha ? RESULT_TEAM_BETA : RESULT_DRAW);
    }
    else
    {
        iLeaders = GLYNT_Score_System::GetLeaders(auLeaders);
    }
    const u32 uSize = HEAD_FIXED_SIZE + 4u * static_cast<u32>(iLeaders);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_HEAD, uSize, 0);
    if (!pxMessage)
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    xWriter.WriteU32(MAGIC_HEAD_START);
    xWriter.WriteS16(static_cast<s16>(eKind));
    xWriter.WriteU16(static_cast<u16>(GetNumPlayerStats()));
    xWriter.WriteU32(static_cast<u32>(iLeaders));
    for (s32 i = 0; i < iLeaders; ++i)
        xWriter.WriteU32(auLeaders[i]);
    xWriter.WriteU32(MAGIC_HEAD_END);
    // The receiver insists on the exact size, so a message not filled to its last byte is not
    // sent. It is freed here because it has not been passed to Send.
    if (!TEVRA_VERIFY(!xWriter.Failed() && xWriter.GetRemaining() == 0, "Invalid message packet size."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return false;
    }
    Send(pxMessage);
    return true;
}

bool GLYNT_Awards_System::SendFragment(s32 iFirst, s32 iCount)
{
    // The records are gathered first, since the message needs its size when it is made.
    GLYNT_AwardPlayerStats* apxRecords[RECORDS_PER_FRAGMENT] = {};
    s32 iRecords = 0;
    u32 uSize = FRAGMENT_FIXED_SIZE;
    for (s32 i = 0; i < iCount && iRecords < static_cast<s32>(RECORDS_PER_FRAGMENT); ++i)
    {
        GLYNT_AwardPlayerStats* pxStats = GetPlayerStatsByIndex(iFirst + i);
        if (!pxStats)
            break;
        RefreshFromPlayer(*pxStats);
        apxRecords[iRecords++] = pxStats;
        uSize += 4u + pxStats->GetChunkBufferSize();
    }
    if (iRecords == 0)
        return false;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_FRAGMENT, uSize, 0);
    if (!pxMessage)
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    xWriter.WriteU32(MAGIC_FRAGMENT_START);
    xWriter.WriteU32(static_cast<u32>(iRecords));
    for (s32 i = 0; i < iRecords; ++i)
    {
        // The GUID goes ahead of the chunk, which holds it again: the receiver makes the record
        // with the first, and ReadChunk compares it with the second.
        xWriter.WriteU32(apxRecords[i]->GetPlayerGuid());
        apxRecords[i]->WriteChunk(xWriter);
    }
    xWriter.WriteU32(MAGIC_FRAGMENT_END);
    if (!TEVRA_VERIFY(!xWriter.Failed() && xWriter.GetRemaining() == 0, "Invalid message packet size."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return false;
    }
    Send(pxMessage);
    return true;
}

bool GLYNT_Awards_System::SendTail()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_TAIL, TAIL_SIZE, 0);
    if (!pxMessage)
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    xWriter.WriteU32(MAGIC_TAIL_START);
    xWriter.WriteU32(MAGIC_TAIL_END);
    Send(pxMessage);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Every machine with a client
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Awards_System::HandleMessage(const Tevra_Message& rxMessage)
{
    switch (rxMessage.GetMessageId())
    {
    case MSG_HEAD:
        return HandleHead(rxMessage);
    case MSG_FRAGMENT:
        return HandleFragment(rxMessage);
    case MSG_TAIL:
        return HandleTail(rxMessage);
    default:
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Unhandled message,");
    }
}

bool GLYNT_Awards_System::HandleHead(const Tevra_Message& rxMessage)
{
    const u32 uSize = rxMessage.GetDataSize();
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), uSize);
    if (uSize < HEAD_FIXED_SIZE || xReader.ReadU32() != MAGIC_HEAD_START)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Checksum failed on award's Head packet.");
    // The cast through s16 restores the sign: 0xFFFF becomes -1.
    const s32 eKind = static_cast<s16>(xReader.ReadU16());
    xReader.ReadU16(); // the host's record count
    // Only the low 16 bits count, so 0x00010002 is taken as 2 leaders. The limit below also keeps
    // the loop inside auLeaders.
    const u32 uLeaders = xReader.ReadU32() & 0xFFFFu;
    if (uLeaders > MAX_PLAYERS || uSize != HEAD_FIXED_SIZE + 4u * uLeaders)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message packet size.");
    if (eKind != RESULT_DRAW && eKind != RESULT_NO_TEAMS && eKind != RESULT_TEAM_ALPHA && eKind != RESULT_TEAM_BETA)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid end of game condition.");
    Tevra_Guid auLeaders[MAX_PLAYERS] = {};
    for (u32 u = 0; u < uLeaders; ++u)
        auLeaders[u] = xReader.ReadU32();
    if (xReader.ReadU32() != MAGIC_HEAD_END || xReader.Failed())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Checksum failed on award's Head packet.");
    // From here on the message is accepted. Until now everything was kept in locals, so a refused
    // HEAD leaves the earlier outcome in place.
    s_eResultKind = eKind;
    s_iNumLeaders = static_cast<s32>(uLeaders);
    for (u32 u = 0; u < MAX_PLAYERS; ++u)
        s_auLeaders[u] = u < uLeaders ? auLeaders[u] : TEVRA_GUID_UNREGISTERED;
    s_bHeadReceived = true;
    s_bPrint = false;
    // Records received earlier still count here; a HEAD does not clear them, and FRAGMENTs replace
    // them player by player.
    BuildResults();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Awards_System::HandleFragment
//   The whole FRAGMENT is read into records of its own and its closing magic checked before any of them replaces
//   a received one: a message cut short or damaged anywhere changes nothing.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Awards_System::HandleFragment(const Tevra_Message& rxMessage)
{
    const u32 uSize = rxMessage.GetDataSize();
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), uSize);
    if (uSize < FRAGMENT_FIXED_SIZE || xReader.ReadU32() != MAGIC_FRAGMENT_START)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Checksum failed on award's Fragment packet.");
    const u32 uCount = xReader.ReadU32();
    if (uCount > MAX_PLAYERS)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message packet size.");
    std::vector<std::unique_ptr<GLYNT_AwardPlayerStats>> xRead;
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_Guid uGuid = xReader.ReadU32();
        if (xReader.Failed())
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message packet size.");
        // Made with the GUID just read, since ReadChunk turns down a chunk that names another
        // player.
        auto pxStats = std::make_unique<GLYNT_AwardPlayerStats>(uGuid);
        if (!pxStats->ReadChunk(xReader))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Broken award mesage.");
        xRead.push_back(std::move(pxStats));
    }
    if (xReader.ReadU32() != MAGIC_FRAGMENT_END || xReader.Failed() || xReader.GetRemaining() != 0)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Checksum failed on award's Fragment packet.");
    for (std::unique_ptr<GLYNT_AwardPlayerStats>& rpxStats : xRead)
    {
        // Taken before the move, which leaves rpxStats empty.
        const Tevra_Guid uGuid = rpxStats->GetPlayerGuid();
        if (FindIn(s_apxReceived, uGuid))
        {
            // The new record takes over the old one's slot. Of two records for one player in a
            // message, the later one stays.
            for (u32 u = 0; u < MAX_PLAYERS; ++u)
                if (s_apxReceived[u] && s_apxReceived[u]->GetPlayerGuid() == uGuid)
                    s_apxReceived[u] = std::move(rpxStats);
            continue;
        }
        bool bPlaced = false;
        for (u32 u = 0; u < MAX_PLAYERS && !bPlaced; ++u)
        {
            if (s_apxReceived[u])
                continue;
            s_apxReceived[u] = std::move(rpxStats);
            bPlaced = true;
        }
        if (!bPlaced)
        {
            // Records placed so far stay, and the results are still built from them.
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Award player list is full.");
            break;
        }
    }
    BuildResults();
    return true;
}

bool GLYNT_Awards_System::HandleTail(const Tevra_Message& rxMessage)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    if (rxMessage.GetDataSize() != TAIL_SIZE || xReader.ReadU32() != MAGIC_TAIL_START ||
        xReader.ReadU32() != MAGIC_TAIL_END)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Checksum failed on award's Tail packet.");
    // Set before BuildResults, which looks at it to print the final results.
    s_bPrint = true;
    BuildResults();
    return true;
}

GLYNT_AwardPlayerStats* GLYNT_Awards_System::FindPlayerAwards(Tevra_Guid uGuid)
{
    return FindIn(s_apxReceived, uGuid);
}

GLYNT_AwardPlayerStats* GLYNT_Awards_System::AddPlayerAwards(Tevra_Guid uGuid)
{
    if (GLYNT_AwardPlayerStats* pxStats = FindIn(s_apxReceived, uGuid))
        return pxStats;
    GLYNT_AwardPlayerStats* pxStats = AddTo(s_apxReceived, uGuid);
    TEVRA_ASSERT(pxStats, "Award player list is full.");
    return pxStats;
}

s32 GLYNT_Awards_System::GetNumReceived()
{
    return CountOf(s_apxReceived);
}

void GLYNT_Awards_System::BuildResults()
{
    // Every rebuild drops the old results, so pointers from GetResult and FindAwardResult do not
    // outlast an accepted HEAD, FRAGMENT or TAIL.
    s_xResults.clear();
    for (s32 eType = 0; eType < GLYNT_Award::NUM_TYPES; ++eType)
    {
        std::vector<Tevra_Guid> xGuids;
        std::vector<f32> xValues;
        for (u32 u = 0; u < MAX_PLAYERS; ++u)
        {
            const GLYNT_Award* pxAward = s_apxReceived[u] ? s_apxReceived[u]->FindAward(eType) : nullptr;
            // The negated comparison drops a NaN along with zero and negative values; a NaN would
            // upset the sorting below.
            if (!pxAward || !(pxAward->GetValue() > 0.0f))
                continue;
            xGuids.push_back(s_apxReceived[u]->GetPlayerGuid());
            xValues.push_back(pxAward->GetValue());
        }
        // A type nobody scored in gets no result, so a result's index is not its award type.
        if (xGuids.empty())
            continue;
        // Descending by value: each place takes the first later candidate with a greater value.
        for (size_t p = 0; p < xGuids.size(); ++p)
            for (size_t q = p + 1; q < xGuids.size(); ++q)
                if (xValues[q] > xValues[p])
                {
                    // Values and GUIDs swap together to stay paired. A 3, B 7, C 7 becomes B 7, A
                    // 3, C 7 and then B 7, C 7, A 3.
                    std::swap(xValues[p], xValues[q]);
                    std::swap(xGuids[p], xGuids[q]);
                }
        // The ties for first place now stand at the front, so counting the values equal to the
        // first tells how many leading GUIDs are winners: 2 for 7, 7, 3.
        s32 iWinners = 0;
        for (f32 fValue : xValues)
            if (fValue == xValues[0])
                ++iWinners;
        // All candidates go in, not just the winners.
        s_xResults.emplace_back(eType, std::move(xGuids), iWinners);
    }
    if (s_bPrint)
        PrintResults([](const char* pcLine) { Tevra_PlatformLogfile::DebugPrintf("%s\n", pcLine); });
}

void GLYNT_Awards_System::PrintResults(void (*pfnLine)(const char* pcLine))
{
    pfnLine("------------------------------------");
    pfnLine("- AWARDS ---------------------------");
    pfnLine("------------------------------------");
    for (const GLYNT_AwardResult& rxResult : s_xResults)
    {
        // The result is given no values, so the top score comes from the first winner's record;
        // with that record gone, 0.0 is printed.
        const GLYNT_AwardPlayerStats* pxFirst = FindIn(s_apxReceived, rxResult.GetWinnerGuid(0));
        const GLYNT_Award* pxAward = pxFirst ? pxFirst->FindAward(rxResult.GetAwardType()) : nullptr;
        char acLine[256];
        s32 iUsed = std::snprintf(acLine, sizeof(acLine), "[%d]-[top score: %3.1f]-[winners : ",
                                  static_cast<int>(rxResult.GetAwardName()),
                                  static_cast<double>(pxAward ? pxAward->GetValue() : 0.0f));
        // snprintf returns the length the text needed even when it was cut, so iUsed can pass 256;
        // the loop then ends before the space left would wrap around. Winners 2001 and 2009 end
        // the line as "2001 2009]".
        for (s32 i = 0; i < rxResult.GetNumWinners() && iUsed > 0 && iUsed < static_cast<s32>(sizeof(acLine)); ++i)
            iUsed += std::snprintf(acLine + iUsed, sizeof(acLine) - static_cast<size_t>(iUsed), "%u%c",
                                   static_cast<unsigned>(rxResult.GetWinnerGuid(i)),
                                   i + 1 == rxResult.GetNumWinners() ? ']' : ' ');
        pfnLine(acLine);
    }
    pfnLine("-");
    pfnLine("-");
    pfnLine("-");
}

s32 GLYNT_Awards_System::GetNumResults()
{
    return static_cast<s32>(s_xResults.size());
}

const GLYNT_AwardResult* GLYNT_Awards_System::GetResult(s32 iIndex)
{
    return iIndex >= 0 && iIndex < GetNumResults() ? &s_xResults[static_cast<size_t>(iIndex)] : nullptr;
}

const GLYNT_AwardResult* GLYNT_Awards_System::FindAwardResult(s32 eType)
{
    for (const GLYNT_AwardResult& rxResult : s_xResults)
        if (rxResult.GetAwardType() == eType)
            return &rxResult;
    return nullptr;
}

bool GLYNT_Awards_System::IsHeadReceived()
{
    return s_bHeadReceived;
}

s32 GLYNT_Awards_System::GetResultKind()
{
    return s_eResultKind;
}

bool GLYNT_Awards_System::IsLeader(Tevra_Guid uGuid)
{
    for (s32 i = 0; i < s_iNumLeaders; ++i)
        if (s_auLeaders[i] == uGuid)
            return true;
    return false;
}

s32 GLYNT_Awards_System::GetEndOfGameTextId(Tevra_Guid uGuid)
{
    // There is no text before a HEAD has been accepted, nor for a player the hook does not
    // confirm.
    if (!s_bHeadReceived || !s_xAwardsHooks.pfnHasClientPlayer || !s_xAwardsHooks.pfnHasClientPlayer(uGuid))
        return -1;
    switch (s_eResultKind)
    {
    case RESULT_DRAW:
        return 1211;
    case RESULT_TEAM_ALPHA:
        return 1210;
    case RESULT_TEAM_BETA:
        return 1209;
    case RESULT_NO_TEAMS:
        // Without teams the text depends on the player: 1208 for one who does not lead, 1206 for a
        // sole leader, 1207 for each of several.
        if (!IsLeader(uGuid))
            return 1208;
        return s_iNumLeaders == 1 ? 1206 : 1207;
    default:
        TEVRA_FAIL("Invalid end of game condition.");
        return -1;
    }
}

void GLYNT_Awards_System::ClearReceived()
{
    // The results, the kind and the leaders stay; ClearAll drops those as well. GetEndOfGameTextId
    // still gives -1 until the next HEAD.
    ClearList(s_apxReceived);
    s_bHeadReceived = false;
    s_bPrint = false;
}

void GLYNT_Awards_System::ClearAll()
{
    ClearReceived();
    s_eResultKind = RESULT_NO_TEAMS;
    // The GUIDs themselves stay in s_auLeaders; IsLeader looks no further than this count.
    s_iNumLeaders = 0;
    s_xResults.clear();
}

void GLYNT_Awards_System::FillTestAwards()
{
    ClearList(s_apxReceived);
    // A 32-bit number shifted right by 8 keeps 24 bits, which an f32 holds exactly. Divided by
    // 16777216, which is 2 to the power of 24, it cannot round up to 1, as Randomise needs.
    auto Uniform = []() { return static_cast<f32>(Tevra_Random::Next() >> 8) / 16777216.0f; };
    for (u32 u = 0; u < MAX_PLAYERS; ++u)
    {
        if (!(Uniform() > 0.7f))
            continue;
        const Tevra_Guid uGuid = 2000u + u;
        s_apxReceived[u] = std::make_unique<GLYNT_AwardPlayerStats>(uGuid);
        GLYNT_AwardPlayerStats& rxStats = *s_apxReceived[u];
        rxStats.SetTeam(3 + static_cast<s32>((Tevra_Random::Next() / 2u) % 3u));
        // GUIDs start at 2000, a multiple of 8, so slot 0 is Archer and slot 9, with 2009 % 8 = 1,
        // is Badger.
        rxStats.SetName(DEFAULT_NAMES[uGuid % DEFAULT_NAME_COUNT]);
        // A value is 6u - 2 but not below 0: u = 0.75 gives 2.5, while u = 0.25 gives 0, and
        // BuildResults leaves out a value of 0.
        for (s32 i = 0; i < rxStats.GetNumAwards(); ++i)
            rxStats.GetAward(i)->Randomise(Uniform());
    }
    // No HEAD is involved, so the outcome and its text stay as they were.
    BuildResults();
}
