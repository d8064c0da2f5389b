/*
 * Turns what happens in a multiplayer game into scores, award statistics and messages, and on the
 * clients turns those messages into kill lines, announcements and sounds. On the scoring side an
 * event passes the gates (game running, limit not reached), changes the score and statistics
 * records, goes out as a record to the clients, and then has the score limit or the bomb sites
 * checked. Reaching either end sets one shared flag that blocks further scoring until Reset. Text,
 * sound, team lookup and camera come through the hooks, each tested for null before its call.
 */
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_MultiplayerEventRecords.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SendRecord.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
// Kept across Reset, which clears only the state of one game.
GLYNT_EventHooks s_xEventHooks;
// Set by CheckScoreLimit or CheckBombSitesLeft and cleared only by Reset; a new game without a
// Reset would refuse to score.
bool s_bScoreLimitReached = false;
// 10, 5, 3, 2 and 1 points (or bomb sites) left, each announced once a game.
constexpr s32 POINTS_LEFT[5] = {10, 5, 3, 2, 1};
bool s_abAnnounced[5] = {};

constexpr u32 NAME_CAPACITY = 32;

bool IsEventHost()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

bool IsEventCampaign()
{
    return GLYNT_GameContext::GetIsCampaign();
}

s32 EventGameType()
{
    return GLYNT_GameContext::GetGameTypeID();
}

const GLYNT_Core_Data_GameRules& EventRules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules();
}

bool GetEventActorTeam(Tevra_Guid uActor, s32& riTeam)
{
    // The team is 0 before the hook runs, so callers that ignore the result still have a defined
    // value when no hook is set.
    riTeam = 0;
    return s_xEventHooks.pfnGetActorTeam && s_xEventHooks.pfnGetActorTeam(uActor, riTeam);
}

bool IsEventServerPlayer(Tevra_Guid uPlayer)
{
    return s_xEventHooks.pfnIsServerPlayer && s_xEventHooks.pfnIsServerPlayer(uPlayer);
}

// The operations that score: the game runs, it is no campaign and no score limit has been reached.
bool MayEventScore()
{
    return GLYNT_Multiplayer_EventSystem::IsRunning() && !IsEventCampaign() && !s_bScoreLimitReached;
}

void AddEventTeamScore(s32 iTeam, f32 fDelta)
{
    if (GLYNT_TeamScore* pxTeam = GLYNT_Score_System::GetTeamScore(iTeam))
    {
        // A team's score stops at 0: a drain of 3 from a score of 2 leaves 0, not -1. A team
        // without a score record is passed over.
        const f32 fScore = pxTeam->m_fScore + fDelta;
        pxTeam->m_fScore = fScore < 0.0f ? 0.0f : fScore;
    }
}

void FormatEventName(Tevra_Guid uPlayer, s32 iTeam, char16_t* pwcName, u32 uCapacity)
{
    // Ends the string before the hook runs, so a hook that writes nothing leaves an empty name,
    // not stack contents.
    pwcName[0] = 0;
    if (s_xEventHooks.pfnFormatPlayerName)
    {
        s_xEventHooks.pfnFormatPlayerName(uPlayer, iTeam, pwcName, uCapacity);
        return;
    }
    // Without a hook the network's name for the player is used, without his team; no network or no
    // name gives an empty string.
    const char16_t* pwcNetwork = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPlayerName(uPlayer) : nullptr;
    Tevra_String::PrintfWide(pwcName, u"%ls", uCapacity, true, pwcNetwork ? pwcNetwork : u"");
}

// The announcements' rows by game type: capture the flag, flagball, the tag games; -1 for the others.
s32 FlagModeRow(s32 eGameType)
{
    // The result is the first index into FLAG_TEXTS, so the rows there must keep this order.
    switch (eGameType)
    {
    case GLYNT_GAME_TYPE_CTF:
        return 0;
    case GLYNT_GAME_TYPE_FB:
        return 1;
    case GLYNT_GAME_TYPE_TAG:
    case GLYNT_GAME_TYPE_TTAG:
        return 2;
    default:
        return -1;
    }
}

// Own texts, then the others' texts, each taken, dropped, returned, captured.
constexpr s32 FLAG_TEXTS[3][2][4] = {
    {{591, 594, 600, 597}, {592, 595, 601, 598}},
    {{603, 606, 612, 609}, {604, 607, 613, 610}},
    {{616, 619, 625, 622}, {617, 620, 626, 623}},
};
} // namespace

void GLYNT_Multiplayer_EventSystem::SetHooks(const GLYNT_EventHooks& xHooks)
{
    s_xEventHooks = xHooks;
}

const GLYNT_EventHooks& GLYNT_Multiplayer_EventSystem::GetHooks()
{
    return s_xEventHooks;
}

void GLYNT_Multiplayer_EventSystem::Reset()
{
    // Both the limit flag and the announcements belong to one game; left set, they would block
    // scoring and keep the next game's countdown silent.
    s_bScoreLimitReached = false;
    for (bool& rbAnnounced : s_abAnnounced)
        rbAnnounced = false;
}

bool GLYNT_Multiplayer_EventSystem::IsScoreLimitReached()
{
    return s_bScoreLimitReached;
}

bool GLYNT_Multiplayer_EventSystem::IsRunning()
{
    return GLYNT_GameContext::HasGameStarted() && !GLYNT_GameContext::HasGameEnded();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Multiplayer_EventSystem::OnPlayerKilled
//   A kill in team deathmatch and free-for-all scores 1, a suicide or a friendly kill -1 (never below 0); a normal
//   kill in team deathmatch also scores its team a point. Every client hears of it in a frag event.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_EventSystem::OnPlayerKilled(Tevra_Guid uKiller, Tevra_Guid uVictim, u32 uBodyRegion,
                                                   u32 uDamageType, u32 uWeapon)
{
    // Runs on the host, or with no network at all; a client would otherwise count the kill a
    // second time beside the host.
    if (!TEVRA_VERIFY(IsEventHost() || !Tevra_Network::IsNetworkInitialised(), "Can't run on client."))
        return false;
    // Without multiplayer rules nothing is scored: the victim's notice is all that goes out, and
    // the result is false.
    if (!EventRules().m_bMultiplayerRules)
    {
        SendKillNotice(uKiller, uVictim);
        return false;
    }
    if (!MayEventScore())
        return false;
    s32 iKillerTeam = 0;
    s32 iVictimTeam = 0;
    // A killer without a team ends the event here, before the notice. A victim without one goes on
    // as team 0.
    if (!GetEventActorTeam(uKiller, iKillerTeam))
        return false;
    GetEventActorTeam(uVictim, iVictimTeam);
    SendKillNotice(uKiller, uVictim);
    GLYNT_PlayerScore* pxKiller = GLYNT_Score_System::FindPlayerScore(uKiller);
    GLYNT_PlayerScore* pxVictim = GLYNT_Score_System::FindPlayerScore(uVictim);
    // The notice has already gone out at this point; without both score records nothing is counted
    // and no frag event is sent.
    if (!pxKiller || !pxVictim)
        return false;
    // The award statistics take each kill from both sides, suicides and friendly kills included;
    // telling them apart is left to the two handlers, which get the other player's GUID.
    if (GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uKiller))
        pxStats->OnKill(uVictim, uBodyRegion, uDamageType, uWeapon);
    if (GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uVictim))
        pxStats->OnKilled(uKiller, uBodyRegion, uDamageType, uWeapon);
    // Copies, not references: the frag event finds what changed by comparing them with the live
    // records, so they must be taken before the first count below.
    const GLYNT_PlayerScore xKillerBefore = *pxKiller;
    const GLYNT_PlayerScore xVictimBefore = *pxVictim;

    const bool bSuicide = uKiller == uVictim;
    const bool bFriendly = !bSuicide && GLYNT_Teams::AreFriendly(iKillerTeam, iVictimTeam);
    // Must be asked before any score changes; the frag event compares it with the leader
    // afterwards to report a change of lead.
    const Tevra_Guid uWinnerBefore = GLYNT_Score_System::GetWinnerGuid();

    // Every death counts for the victim, whoever caused it, and ends his spree. In a suicide both
    // pointers come from the same GUID, so the steps below act on the same player.
    ++pxVictim->m_iDeaths;
    ++pxVictim->m_iDeathsInARow;
    pxVictim->m_iKillsInARow = 0;
    pxVictim->m_bChanged = true;

    const s32 eGameType = EventGameType();
    const bool bKillsScore = eGameType == GLYNT_GAME_TYPE_TDM || eGameType == GLYNT_GAME_TYPE_FFA;
    // In other game types, such as capture the flag, the kill still counts in the tallies below
    // but gives no points.
    if (bKillsScore)
        pxKiller->AddScore(bSuicide || bFriendly ? -1.0f : 1.0f);
    // Only a kill of an opponent feeds a spree and ends the killer's own losing streak; a suicide
    // or friendly kill leaves the killer's m_iDeathsInARow unreset.
    if (!bSuicide && !bFriendly)
    {
        ++pxKiller->m_iKills;
        ++pxKiller->m_iKillsInARow;
        pxKiller->m_iDeathsInARow = 0;
    }
    if (bFriendly)
        ++pxKiller->m_iTeamKills;
    pxKiller->m_bChanged = true;
    // With teams 4 and 5 hostile, a team 4 player who kills one of team 5 gains 1 and so does team
    // 4. A friendly kill costs the player a point but leaves the team's score alone.
    if (eGameType == GLYNT_GAME_TYPE_TDM && !bSuicide && !bFriendly)
        AddEventTeamScore(iKillerTeam, 1.0f);

    GLYNT_FragEvent xEvent;
    // Comes after all the counting, since Set reads the live records and also counts the streak
    // levels in them.
    xEvent.Set(xKillerBefore, xVictimBefore, *pxKiller, *pxVictim, uWinnerBefore, GLYNT_Score_System::GetWinnerGuid(),
               iKillerTeam, iVictimTeam, uBodyRegion, uDamageType, uWeapon);
    Tevra_SendRecordToAllClients(GLYNT_FragEvent::MESSAGE_ID, xEvent);
    // Last, so that the kill that reaches the limit is still scored and sent; every later one
    // stops at MayEventScore.
    CheckScoreLimit();
    return true;
}

bool GLYNT_Multiplayer_EventSystem::SendKillNotice(Tevra_Guid uKiller, Tevra_Guid uVictim)
{
    // No notice for a suicide, for a killer with the unregistered GUID, for a victim the server
    // has no player for, or without a network.
    if (uKiller == uVictim || uKiller == TEVRA_GUID_UNREGISTERED || !IsEventServerPlayer(uVictim) ||
        !Tevra_Network::IsNetworkInitialised())
        return false;
    // The data is one u32, the killer's GUID, which is why 4 bytes are asked for; the victim
    // travels as the message's sender.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_KILLEDBY, 4, 0);
    if (!pxMessage)
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    xWriter.WriteU32(uKiller);
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(uVictim);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

bool GLYNT_Multiplayer_EventSystem::SendFlagEvent(Tevra_Guid uPlayer, s32 iKind, bool bTaken, bool bDropped,
                                                  bool bReturned, bool bCaptured)
{
    // The statistics take the flags as dropped, taken, captured, returned, another order than this
    // method's own; swapping two would compile without a word.
    if (GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uPlayer))
        pxStats->OnFlagEvent(iKind, bDropped, bTaken, bCaptured, bReturned);
    s32 iTeam = 0;
    const bool bKnown = IsEventServerPlayer(uPlayer) && GetEventActorTeam(uPlayer, iTeam);
    GLYNT_FlagEvent xEvent;
    // A team of -1 makes Set leave the record all zero. It is still sent, and the clients drop a
    // flag event with player 0.
    xEvent.Set(uPlayer, bKnown ? iTeam : -1, bTaken, bDropped, bReturned, bCaptured);
    Tevra_SendRecordToAllClients(GLYNT_FlagEvent::MESSAGE_ID, xEvent);
    return true;
}

bool GLYNT_Multiplayer_EventSystem::SendCarriedItemTaken(Tevra_Guid uPlayer, s32 iKind)
{
    // The && keeps the event from being sent or counted while no game runs; the result is then
    // false. The same holds for the drop and the return below.
    return IsRunning() && SendFlagEvent(uPlayer, iKind, true, false, false, false);
}

bool GLYNT_Multiplayer_EventSystem::SendCarriedItemDropped(Tevra_Guid uPlayer, s32 iKind)
{
    return IsRunning() && SendFlagEvent(uPlayer, iKind, false, true, false, false);
}

bool GLYNT_Multiplayer_EventSystem::SendCarriedItemReturned(Tevra_Guid uPlayer, s32 iKind)
{
    return IsRunning() && SendFlagEvent(uPlayer, iKind, false, false, true, false);
}

// A flag captured or a ball scored: a point for the player and his team.
bool GLYNT_Multiplayer_EventSystem::ScoreObjective(Tevra_Guid uPlayer, s32 iKind)
{
    // No check of its own: the callers have tested that the game runs, its type and the limit. The
    // player and the team are scored independently, so one missing does not stop the other.
    if (GLYNT_PlayerScore* pxScore = GLYNT_Score_System::FindPlayerScore(uPlayer))
        pxScore->AddScore(1.0f);
    s32 iTeam = 0;
    if (GetEventActorTeam(uPlayer, iTeam))
        AddEventTeamScore(iTeam, 1.0f);
    SendFlagEvent(uPlayer, iKind, false, false, false, true);
    CheckScoreLimit();
    return true;
}

bool GLYNT_Multiplayer_EventSystem::SendFlagCapturedEvent(Tevra_Guid uPlayer)
{
    // The tests stand before ScoreObjective so that a capture in the wrong game type or after the
    // limit changes nothing. The 2 is the item kind passed on to the statistics; a scored ball
    // passes 4.
    return IsRunning() && EventGameType() == GLYNT_GAME_TYPE_CTF && !s_bScoreLimitReached && ScoreObjective(uPlayer, 2);
}

bool GLYNT_Multiplayer_EventSystem::SendBallScoredEvent(Tevra_Guid uPlayer)
{
    return IsRunning() && EventGameType() == GLYNT_GAME_TYPE_FB && !s_bScoreLimitReached && ScoreObjective(uPlayer, 4);
}

bool GLYNT_Multiplayer_EventSystem::AddTagTime(Tevra_Guid uPlayer, f32 fSeconds)
{
    const s32 eGameType = EventGameType();
    if (!IsRunning() || s_bScoreLimitReached || (eGameType != GLYNT_GAME_TYPE_TAG && eGameType != GLYNT_GAME_TYPE_TTAG))
        return false;
    GLYNT_PlayerScore* pxScore = GLYNT_Score_System::FindPlayerScore(uPlayer);
    if (!pxScore)
        return false;
    // Taken before the score grows, as the test further down needs the old rounded value.
    const f32 fBefore = std::round(pxScore->m_fScore);
    pxScore->AddScore(fSeconds);
    // Only the team form of the tag game adds the time to a team as well; in the other it stays
    // with the player.
    if (eGameType == GLYNT_GAME_TYPE_TTAG)
    {
        s32 iTeam = 0;
        if (GetEventActorTeam(uPlayer, iTeam))
            AddEventTeamScore(iTeam, fSeconds);
    }
    // Time comes in fractions, so the statistics count a step only when the rounded score rises:
    // 4.4 plus 0.2 goes from 4 to 5 and counts once, 4.0 plus 0.2 stays at 4 and does not count.
    if (std::round(pxScore->m_fScore) > fBefore)
        if (GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uPlayer))
            pxStats->OnFlagEvent(5, false, false, true, false);
    CheckScoreLimit();
    return true;
}

bool GLYNT_Multiplayer_EventSystem::DrainTeamScore(s32 iTeam, f32 fAmount)
{
    if (!MayEventScore())
        return false;
    // The amount is given as a positive number and negated here; AddEventTeamScore stops the
    // result at 0.
    AddEventTeamScore(iTeam, -fAmount);
    CheckScoreLimit();
    return true;
}

bool GLYNT_Multiplayer_EventSystem::AddHillScore(s32 iTeam, f32 fAmount, const Tevra_Guid* puPlayers, u32 uCount)
{
    if (!MayEventScore())
        return false;
    // The team gets the amount once, however many players are listed; each listed player with a
    // score record gets the full amount too, not a share. A null list scores the team alone.
    AddEventTeamScore(iTeam, fAmount);
    for (u32 u = 0; puPlayers && u < uCount; ++u)
        if (GLYNT_PlayerScore* pxScore = GLYNT_Score_System::FindPlayerScore(puPlayers[u]))
            pxScore->AddScore(fAmount);
    CheckScoreLimit();
    return true;
}

bool GLYNT_Multiplayer_EventSystem::SendBombEvent(bool bKnownSite, Tevra_Guid uPlayer)
{
    if (!IsRunning() || !bKnownSite)
        return false;
    // Stays 0 when the player has no team, and the team score is then looked up for team 0.
    s32 iTeam = 0;
    const bool bKnown = IsEventServerPlayer(uPlayer) && GetEventActorTeam(uPlayer, iTeam);
    AddEventTeamScore(iTeam, 1.0f);
    if (GLYNT_PlayerScore* pxScore = GLYNT_Score_System::FindPlayerScore(uPlayer))
        pxScore->AddScore(1.0f);
    if (GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uPlayer))
        pxStats->OnBombEvent(0, false, true);
    const GLYNT_TeamScore* pxTeam = GLYNT_Score_System::GetTeamScoreForPlayer(uPlayer);
    GLYNT_BombEvent xEvent;
    // The team sent is the one of the player's team score record, not the one found above; 0 when
    // he has none. The last two arguments leave the planted bit clear and set the destroyed bit.
    xEvent.Set(uPlayer, bKnown, pxTeam ? pxTeam->m_eTeam : 0, false, true);
    Tevra_SendRecordToAllClients(GLYNT_BombEvent::MESSAGE_ID, xEvent);
    // Here the sites left decide the end of the game and the countdown, not the score limit.
    CheckBombSitesLeft();
    return true;
}

bool GLYNT_Multiplayer_EventSystem::OnSpawnZoneEvent(s32 iZoneIndex, s32 iTeam, Tevra_Guid uPlayer, bool bCaptured)
{
    if (!IsRunning() || !EventRules().m_bMultiplayerRules)
        return false;
    // Zone in the top byte, team in the next, the GUID's low 16 bits below, here without taking
    // off 999: zone 2, team 4 and player 1001 give 0x020403E9.
    const u32 uParameter = ((static_cast<u32>(iZoneIndex) & 0xFFu) << 24) | ((static_cast<u32>(iTeam) & 0xFFu) << 16) |
                           (static_cast<u32>(uPlayer) & 0xFFFFu);
    if (s_xEventHooks.pfnBroadcastText)
        s_xEventHooks.pfnBroadcastText(bCaptured ? TEXT_SPAWN_ZONE_CAPTURED : TEXT_SPAWN_ZONE_CAPTURE_STARTED, uParameter);
    return true;
}

bool GLYNT_Multiplayer_EventSystem::SendPlayerText(Tevra_Guid uPlayer, u32 uTextID)
{
    // Unlike the spawn zone event, a missing hook makes this false, so the caller can tell that no
    // text went out.
    if (!IsRunning() || !s_xEventHooks.pfnSendText)
        return false;
    s_xEventHooks.pfnSendText(uPlayer, uTextID, 0);
    return true;
}

bool GLYNT_Multiplayer_EventSystem::ShowPCLeachedMessage(Tevra_Guid uPlayer)
{
    return SendPlayerText(uPlayer, TEXT_PC_LEACHED);
}

bool GLYNT_Multiplayer_EventSystem::ShowNPCScannedMessage(Tevra_Guid uPlayer)
{
    return SendPlayerText(uPlayer, TEXT_NPC_SCANNED);
}

bool GLYNT_Multiplayer_EventSystem::ShowBombDisarmedMessage(Tevra_Guid uPlayer)
{
    return SendPlayerText(uPlayer, TEXT_BOMB_DISARMED);
}

bool GLYNT_Multiplayer_EventSystem::RecordShotStats(Tevra_Guid uPlayer, u32 uWeapon, u32 uCount, bool bFlag)
{
    // A campaign does not stop shots or damage from being counted, while the medic and camping
    // records below go through MayEventScore, which does.
    if (!IsRunning() || s_bScoreLimitReached)
        return false;
    GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uPlayer);
    if (pxStats)
        pxStats->OnAttack(uWeapon, uCount, bFlag);
    // True tells that the player has a statistics record, not that the shot changed anything in
    // it.
    return pxStats != nullptr;
}

bool GLYNT_Multiplayer_EventSystem::RecordDamageStats(Tevra_Guid uAttacker, Tevra_Guid uVictim, u32 uBodyRegion,
                                                      u32 uDamageType, u32 uWeapon, f32 fAmount)
{
    if (!IsRunning() || s_bScoreLimitReached)
        return false;
    GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uAttacker);
    if (pxStats)
        pxStats->OnDamageDealt(uVictim, uBodyRegion, uDamageType, uWeapon, fAmount);
    return pxStats != nullptr;
}

bool GLYNT_Multiplayer_EventSystem::RecordMedicStats(Tevra_Guid uMedic, f32 fHealAmount, bool bRevived,
                                                     bool bSilentKill)
{
    if (!MayEventScore())
        return false;
    // Only a revival counts in the score record; healing and silent kills go to the award
    // statistics alone.
    if (bRevived)
        if (GLYNT_PlayerScore* pxScore = GLYNT_Score_System::FindPlayerScore(uMedic))
        {
            ++pxScore->m_iMedics;
            pxScore->m_bChanged = true;
        }
    GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uMedic);
    if (pxStats)
        pxStats->OnMedic(fHealAmount, bRevived, bSilentKill);
    return pxStats != nullptr;
}

bool GLYNT_Multiplayer_EventSystem::RecordCampingStats(Tevra_Guid uPlayer)
{
    if (!MayEventScore())
        return false;
    GLYNT_AwardPlayerStats* pxStats = GLYNT_Awards_System::FindPlayerStats(uPlayer);
    if (pxStats)
        pxStats->OnCamping();
    return pxStats != nullptr;
}

void GLYNT_Multiplayer_EventSystem::AnnouncePointsLeft(s32 iLeft)
{
    for (u32 u = 0; u < 5; ++u)
    {
        // Only an exact match is announced: a lead that jumps from 6 left to 4 left never
        // announces 5. A value that comes up again, say after a drain, stays silent.
        if (POINTS_LEFT[u] != iLeft || s_abAnnounced[u])
            continue;
        s_abAnnounced[u] = true;
        // The place in POINTS_LEFT is the offset of the text, so 10 left uses the first ID and 1
        // left the fifth; the two orders must stay alike.
        if (s_xEventHooks.pfnBroadcastText)
            s_xEventHooks.pfnBroadcastText(TEXT_POINTS_LEFT_10 + u, 0);
    }
}

void GLYNT_Multiplayer_EventSystem::CheckScoreLimit()
{
    // Once the limit is reached this returns at once, so the flag is set a single time and no
    // countdown follows it.
    if (!MayEventScore())
        return;
    const f32 fLimit = static_cast<f32>(EventRules().m_iScoreLimit);
    // A limit of 0 or less means the game has none, and then nothing is announced either.
    if (fLimit <= 0.0f)
        return;
    const f32 fTop = GLYNT_Score_System::GetTopScore(TEVRA_GUID_UNREGISTERED);
    // The margin makes a sum of fractions that ends just short of the limit count as reached.
    if (fTop >= fLimit - SCORE_LIMIT_MARGIN)
    {
        s_bScoreLimitReached = true;
        return;
    }
    switch (EventGameType())
    {
    case GLYNT_GAME_TYPE_TDM:
    case GLYNT_GAME_TYPE_CTF:
    case GLYNT_GAME_TYPE_SAD:
    case GLYNT_GAME_TYPE_AAD:
    case GLYNT_GAME_TYPE_FB:
    case GLYNT_GAME_TYPE_FFA:
        // The cast cuts off the fraction, and 0.001 keeps a rounding error from costing a point:
        // limit 20 and top score 15 give 5.001, so 5, where 4.9999 would have become 4. The tag
        // games are left out of the countdown.
        AnnouncePointsLeft(static_cast<s32>(fLimit - fTop + 0.001f));
        break;
    default:
        break;
    }
}

void GLYNT_Multiplayer_EventSystem::CheckBombSitesLeft()
{
    if (!s_xEventHooks.pfnGetBombSitesLeft)
        return;
    const s32 iAlpha = s_xEventHooks.pfnGetBombSitesLeft(GLYNT_TEAM_MP_ALPHA);
    const s32 iBeta = s_xEventHooks.pfnGetBombSitesLeft(GLYNT_TEAM_MP_BETA);
    // Either team without sites ends the scoring through the same flag as the score limit. Without
    // the hook this point is not reached, so sites then never end it.
    if (iAlpha <= 0 || iBeta <= 0)
    {
        s_bScoreLimitReached = true;
        return;
    }
    // The side nearer to its end counts: 3 and 5 sites left announce 3.
    AnnouncePointsLeft(iAlpha < iBeta ? iAlpha : iBeta);
}

// ---------------------------------------------------------------------------------------------------------------
// A client
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Multiplayer_EventSystem::HandleMessage(const Tevra_Message& rxMessage)
{
    switch (rxMessage.GetMessageId())
    {
    case GLYNT_FragEvent::MESSAGE_ID:
        return HandleFragEvent(rxMessage);
    case GLYNT_FlagEvent::MESSAGE_ID:
        return HandleFlagEvent(rxMessage);
    case GLYNT_BombEvent::MESSAGE_ID:
        return HandleBombEvent(rxMessage);
    default:
        // An ID other than the three events is refused, and the caller gets what Refuse returns.
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Unhandled message.");
    }
}

void GLYNT_Multiplayer_EventSystem::FormatKillLine(Tevra_Guid uKiller, Tevra_Guid uVictim, s32 iKillerTeam,
                                                   s32 iVictimTeam, u32 uDamageType, u32 uWeapon,
                                                   u32 uBodyRegion, char16_t* pwcLine, u32 uCapacity)
{
    if (!pwcLine || uCapacity == 0)
        return;
    char16_t awcKiller[NAME_CAPACITY];
    char16_t awcVictim[NAME_CAPACITY];
    FormatEventName(uKiller, iKillerTeam, awcKiller, NAME_CAPACITY);
    FormatEventName(uVictim, iVictimTeam, awcVictim, NAME_CAPACITY);
    // The line is held to LINE_LENGTH characters and its end even when the caller's buffer is
    // larger.
    const u32 uCap = uCapacity < LINE_LENGTH + 1 ? uCapacity : LINE_LENGTH + 1;
    auto Glyph = [](u32 uWeaponCode) {
        return s_xEventHooks.pfnGetWeaponGlyph ? s_xEventHooks.pfnGetWeaponGlyph(uWeaponCode) : GLYPH_OTHER;
    };
    // Region 8 is the head; it adds a second glyph, and only for the damage types of the first
    // case.
    const bool bHead = uBodyRegion == 8;
    switch (uDamageType)
    {
    case 1:
    case 2:
    case 6:
    {
        // Damage type 6 shows the glyph of code 29 whatever weapon came with the event; types 1
        // and 2 show the weapon's own.
        const char16_t wcGlyph = Glyph(uDamageType == 6 ? 29u : uWeapon);
        if (bHead)
            Tevra_String::PrintfWide(pwcLine, u"%ls %lc%lc %ls", uCap, true, awcKiller, wcGlyph, GLYPH_HEAD, awcVictim);
        else
            Tevra_String::PrintfWide(pwcLine, u"%ls %lc %ls", uCap, true, awcKiller, wcGlyph, awcVictim);
        return;
    }
    case 3:
    {
        // Weapons 2 and 4 share the explosion glyph, the others keep theirs. A player who killed
        // himself is named once, before the glyph.
        const char16_t wcGlyph = (uWeapon == 2 || uWeapon == 4) ? GLYPH_EXPLOSION : Glyph(uWeapon);
        if (uKiller != uVictim)
            Tevra_String::PrintfWide(pwcLine, u"%ls %lc %ls", uCap, true, awcKiller, wcGlyph, awcVictim);
        else
            Tevra_String::PrintfWide(pwcLine, u"%ls %lc", uCap, true, awcVictim, wcGlyph);
        return;
    }
    case 4:
        // A fall, like the default below, names only the victim, even when the event carries
        // another player as the killer.
        Tevra_String::PrintfWide(pwcLine, u"%ls %lc", uCap, true, awcVictim, GLYPH_FALL);
        return;
    default:
        Tevra_String::PrintfWide(pwcLine, u"%ls %lc", uCap, true, awcVictim, GLYPH_OTHER);
        return;
    }
}

bool GLYNT_Multiplayer_EventSystem::HandleFragEvent(const Tevra_Message& rxMessage)
{
    GLYNT_FragEvent xEvent;
    // The data is read and checked as a whole before any of it is used; a message of the wrong
    // size shows nothing.
    if (!Tevra_ReadMessageData(rxMessage, xEvent))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid frag event.");
    const Tevra_Guid uKiller = xEvent.GetKiller();
    const Tevra_Guid uVictim = xEvent.GetVictim();
    // A kill that involves a local player skips the tests for room below. So the team kill
    // warning, which needs a local killer, cannot be lost to a full box.
    const bool bLocal = GLYNT_GameContext::IsLocalPlayerEntity(uKiller) || GLYNT_GameContext::IsLocalPlayerEntity(uVictim);
    if (!bLocal && s_xEventHooks.pfnGetKillBoxFreeLines)
    {
        const s32 iFree = s_xEventHooks.pfnGetKillBoxFreeLines();
        // A negative count means that no line is to be shown; the event has still been handled,
        // hence true.
        if (iFree < 0)
            return true;
        // The last free line is kept for kills near the camera: with 2 free any kill is shown,
        // with 1 or 0 only a near one. Without the camera hook a kill counts as far away.
        if (iFree <= 1 && !(s_xEventHooks.pfnIsNearCamera && s_xEventHooks.pfnIsNearCamera(uVictim, NEAR_CAMERA_METRES)))
            return true;
    }
    // A team kill by a local player raises the warning on his HUD.
    if (!IsEventCampaign() && uKiller != uVictim && GLYNT_GameContext::IsLocalPlayerEntity(uKiller) &&
        xEvent.GetKillerTeam() == xEvent.GetVictimTeam() &&
        !GLYNT_IsHostileTeam(xEvent.GetKillerTeam(), xEvent.GetVictimTeam()) && s_xEventHooks.pfnTeamKillWarning)
        s_xEventHooks.pfnTeamKillWarning(uKiller);
    char16_t awcLine[LINE_LENGTH + 1];
    FormatKillLine(uKiller, uVictim, xEvent.GetKillerTeam(), xEvent.GetVictimTeam(), xEvent.GetDamageType(),
                   xEvent.GetWeapon(), xEvent.GetBodyRegion(), awcLine, LINE_LENGTH + 1);
    if (s_xEventHooks.pfnShowKillLine)
        s_xEventHooks.pfnShowKillLine(awcLine);
    return true;
}

bool GLYNT_Multiplayer_EventSystem::HandleFlagEvent(const Tevra_Message& rxMessage)
{
    GLYNT_FlagEvent xEvent;
    if (!Tevra_ReadMessageData(rxMessage, xEvent))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid flag event.");
    const s32 iRow = FlagModeRow(EventGameType());
    // A game type without flag texts, or the zero record the host sends for an unknown player, is
    // accepted and shows nothing.
    if (iRow < 0 || xEvent.m_uPlayer == 0)
        return true;
    const Tevra_Guid uLocal = s_xEventHooks.pfnGetLocalPlayer ? s_xEventHooks.pfnGetLocalPlayer() : TEVRA_GUID_UNREGISTERED;
    // Without a local player there is nobody to announce to.
    if (uLocal == TEVRA_GUID_UNREGISTERED)
        return true;
    const Tevra_Guid uPlayer = xEvent.GetPlayer();
    // The GUID is rebuilt in the low part and the team put above it: player 1001 of team 4 gives
    // 0x000403E9.
    const u32 uParameter = GLYNT_PackEventGuid(uPlayer) + TEVRA_GUID_UNREGISTERED + (static_cast<u32>(xEvent.m_uTeam) << 16);
    // Captured first, then taken, dropped, returned: one announcement an event.
    s32 iColumn = -1;
    u32 uSound = 0;
    const bool bExternal = Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive();
    if (xEvent.m_uFlags & GLYNT_FlagEvent::CAPTURED)
        iColumn = 3;
    else if (xEvent.m_uFlags & GLYNT_FlagEvent::TAKEN)
        iColumn = 0;
    else if (xEvent.m_uFlags & GLYNT_FlagEvent::DROPPED)
        iColumn = 1;
    else if (xEvent.m_uFlags & GLYNT_FlagEvent::RETURNED)
        iColumn = 2;
    // None of the four bits was set, so there is nothing to announce.
    if (iColumn < 0)
        return true;
    // Over an external network the sound depends on whose side acted, and the acting player gets a
    // text of his own; otherwise the sound follows from the kind of event alone.
    if (bExternal)
    {
        if (iColumn == 0 || iColumn == 3)
        {
            // Without the hook the local side counts as 0. In a game without teams the comparison
            // is skipped and the ordinary sound plays.
            const s32 iRequested = s_xEventHooks.pfnGetLocalRequestedTeam ? s_xEventHooks.pfnGetLocalRequestedTeam() : 0;
            uSound = (GLYNT_Score_System::IsTeamGame() && xEvent.m_uTeam != iRequested) ? SOUND_TAKEN_ENEMY : SOUND_TAKEN;
        }
        else
        {
            uSound = iColumn == 1 ? SOUND_DROPPED : SOUND_RETURNED;
        }
        if (uPlayer == uLocal && s_xEventHooks.pfnAnnounce)
            s_xEventHooks.pfnAnnounce(FLAG_TEXTS[iRow][0][iColumn], uParameter);
    }
    else
    {
        // Indexed by the column chosen above, so the order must stay taken, dropped, returned,
        // captured.
        static constexpr u32 LOCAL_SOUNDS[4] = {SOUND_TAKEN, SOUND_DROPPED, SOUND_RETURNED, SOUND_CAPTURED_LOCAL};
        uSound = LOCAL_SOUNDS[iColumn];
    }
    // The second block holds the others' texts: a drop in capture the flag is row 0, column 1,
    // text 595.
    if (s_xEventHooks.pfnAnnounce)
        s_xEventHooks.pfnAnnounce(FLAG_TEXTS[iRow][1][iColumn], uParameter);
    if (s_xEventHooks.pfnPlaySound)
        s_xEventHooks.pfnPlaySound(uSound);
    return true;
}

bool GLYNT_Multiplayer_EventSystem::HandleBombEvent(const Tevra_Message& rxMessage)
{
    GLYNT_BombEvent xEvent;
    if (!Tevra_ReadMessageData(rxMessage, xEvent))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid bomb event.");
    const s32 eGameType = EventGameType();
    // Only the two bomb game types announce; elsewhere the event is accepted and ignored.
    if ((eGameType != GLYNT_GAME_TYPE_SAD && eGameType != GLYNT_GAME_TYPE_AAD) || !s_xEventHooks.pfnAnnounce)
        return true;
    // The planted bit picks text 632, its absence 636. SendBombEvent sends it clear, so a
    // destroyed site gives 636. An unknown player arrives here as GUID 999.
    s_xEventHooks.pfnAnnounce((xEvent.m_uFlags & 1u) ? 632 : 636, xEvent.GetPlayer());
    return true;
}
