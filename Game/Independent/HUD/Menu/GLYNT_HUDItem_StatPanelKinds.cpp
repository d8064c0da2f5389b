/*
 * Feeds the bar, marker line, mark box and trend of the game-mode panels from the score system,
 * the client players and the hill zones. The player and top score kinds override UpdateSelf: they
 * write this frame's values and then hand over to GLYNT_HUDItem_StatPanel::UpdateSelf. The side
 * kinds leave the score to GLYNT_HUDItem_TeamScorePanel and fill in only WriteSideExtras, which
 * gets the side's team number. Nothing is cached here, so marks and counts are worked out afresh
 * from the player list on each call.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StatPanelKinds.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"

namespace
{
// The code lies in Unicode's private use area, so what appears depends on the font the mark box
// draws with.
constexpr char16_t STAT_KIND_CARRIER_GLYPH = 0xE830;

// A falling trend gives the fast blink (2), a rising one the slow blink (1), and a steady one
// none.
s32 StatKindBlinkFor(s32 iTrend)
{
    return iTrend < 0 ? 2 : (iTrend > 0 ? 1 : 0);
}

// Walks the client players of the side.
template <class F> void ForEachSidePlayer(s32 iTeam, F&& xVisit)
{
    // The visitor steers the walk: returning false ends it at once, which suits a search for one
    // carrier, while the counting visitors return true to see the whole side.
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIt(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        GLYNT_ClientEntity_Player* pxPlayer = xIt.GetCurrent();
        if (pxPlayer && pxPlayer->GetTeam() == iTeam)
        {
            if (!xVisit(*pxPlayer))
                return;
        }
    }
}
} // namespace

// ---- Sources ---------------------------------------------------------------------------------------------------

f32 GLYNT_StatPanelSource::GetLimit()
{
    const s32 iLimit = GLYNT_GetCurrentGameRules().m_iScoreLimit;
    // A limit of 0 means the rules set none. The maximum then moves with the scores, so a bar can
    // shrink while its own value stands still: 10 against a top score of 20 fills half, against 40
    // a quarter.
    return iLimit != 0 ? static_cast<f32>(iLimit) : GLYNT_Score_System::GetTopScore(TEVRA_GUID_UNREGISTERED);
}

s32 GLYNT_StatPanelSource::GetPlayerTeam(s32 iPlayer)
{
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(static_cast<Tevra_Guid>(iPlayer));
    const s32 iTeam = pxPlayer ? pxPlayer->GetTeam() : 0;
    // Any team other than the two sides is folded into 0, the same answer as for a missing entity,
    // so a caller has one value to test.
    return iTeam == GLYNT_TEAM_MP_ALPHA || iTeam == GLYNT_TEAM_MP_BETA ? iTeam : 0;
}

bool GLYNT_StatPanelSource::IsCarrying(Tevra_Guid uPlayer)
{
    const GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer);
    // -1 is the empty-handed value. A guid without a client entity counts as not carrying, so the
    // leader panel can pass the winner's guid on without checking it first.
    return pxPlayer && pxPlayer->GetStateInfo().m_iCarriedItem != -1;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_StatPanelSource::GetHillTrend
//   Up while the side outnumbers the other on the hill. The own side holds level while it has anyone there; the
//   other side's panel falls as soon as it is outnumbered and holds level on a tie with someone there.
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_StatPanelSource::GetHillTrend(s32 iTeam, bool bOwnSide)
{
    const GLYNT_ClientEntity_MPHillZone* pxHill = nullptr;
    // The loop condition also tests pxHill, so the first active zone in list order wins and later
    // ones are not looked at.
    for (Tevra_HashedList<GLYNT_ClientEntity_MPHillZone>::Iterator xIt(&GLYNT_ClientEntity_MPHillZone::GetList(), true);
         !xIt.Done() && !pxHill; xIt.Next())
        if (const GLYNT_ClientEntity_MPHillZone* pxZone = xIt.GetCurrent(); pxZone && pxZone->IsActive())
            pxHill = pxZone;
    // Team 0, which a side panel holds before it knows its side, also ends here; the arrow then
    // follows the value instead of the hill.
    if (!pxHill || (iTeam != GLYNT_TEAM_MP_ALPHA && iTeam != GLYNT_TEAM_MP_BETA))
        return GLYNT_HUDItem_StatPanel::TREND_COMPARE;
    const bool bAlpha = iTeam == GLYNT_TEAM_MP_ALPHA;
    // The counts are turned round to "this side" and "the other", so one rule serves both teams.
    const s32 iSide = bAlpha ? pxHill->GetAlphaCount() : pxHill->GetBetaCount();
    const s32 iOther = bAlpha ? pxHill->GetBetaCount() : pxHill->GetAlphaCount();
    return HillTrend(iSide, iOther, bOwnSide);
}

// With 2 against 1 both kinds of panel give 1. With 1 against 2 the own side gives 0 but the other
// side's panel -1. With 1 against 1 both give 0, and with 0 against 0 both give -1, since a side
// with nobody on the hill falls.
s32 GLYNT_StatPanelSource::HillTrend(s32 iSide, s32 iOther, bool bOwnSide)
{
    if (iSide > iOther)
        return 1;
    if (!bOwnSide && iSide < iOther)
        return -1;
    return iSide > 0 ? 0 : -1;
}

// ---- Player and top score ----------------------------------------------------------------------------------------

GLYNT_HUDItem_PlayerScorePanel::GLYNT_HUDItem_PlayerScorePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bAsTime)
    : GLYNT_HUDItem_StatPanel(pxParent, iClass)
{
    // The mark box belongs to the timed form and the marker line to the plain score. The arrow is
    // hidden in both, yet the trend still matters, because UpdateSelf takes the blink from it.
    m_pxMarks->SetVisible(bAsTime, true);
    m_pxTrend->SetVisible(false, true);
    if (!bAsTime)
        m_pxMarker->SetVisible(true, true);
    SetFormat(bAsTime, false, 0);
}

bool GLYNT_HUDItem_PlayerScorePanel::WriteOwnScore()
{
    // Without a record nothing is written and the panel keeps its earlier value; the false result
    // lets UpdateSelf leave the marker alone too.
    const GLYNT_PlayerScore* pxScore = GLYNT_Score_System::FindPlayerScore(static_cast<Tevra_Guid>(GetPlayer()));
    if (!pxScore)
        return false;
    SetValue(pxScore->m_fScore, GLYNT_StatPanelSource::GetLimit());
    return true;
}

bool GLYNT_HUDItem_PlayerScorePanel::UpdateSelf()
{
    // This reads the stored trend before the new score is written, so the blink answers to the
    // change seen by an earlier update.
    SetBlinkMode(StatKindBlinkFor(GetShownTrend()));
    if (WriteOwnScore())
        SetMarker(GLYNT_Score_System::GetTopScore(TEVRA_GUID_UNREGISTERED));
    return GLYNT_HUDItem_StatPanel::UpdateSelf();
}

GLYNT_HUDItem_TopScorePanel::GLYNT_HUDItem_TopScorePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bAsTime)
    : GLYNT_HUDItem_StatPanel(pxParent, iClass)
{
    m_pxMarks->SetVisible(bAsTime, true);
    m_pxTrend->SetVisible(false, true);
    SetFormat(bAsTime, false, 0);
}

void GLYNT_HUDItem_TopScorePanel::WriteTopScore()
{
    // Only a rising top score blinks, and slowly; a fall maps to 0 here, unlike in
    // StatKindBlinkFor.
    SetBlinkMode(GetShownTrend() > 0 ? 1 : 0);
    SetValue(GLYNT_Score_System::GetTopScore(static_cast<Tevra_Guid>(GetPlayer())), GLYNT_StatPanelSource::GetLimit());
}

bool GLYNT_HUDItem_TopScorePanel::UpdateSelf()
{
    WriteTopScore();
    return GLYNT_HUDItem_StatPanel::UpdateSelf();
}

// ---- Time held by one player ---------------------------------------------------------------------------------------

GLYNT_HUDItem_PlayerTimePanel::GLYNT_HUDItem_PlayerTimePanel(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_PlayerScorePanel(pxParent, iClass, true)
{
}

// Goes straight to the base panel's update rather than through
// GLYNT_HUDItem_PlayerScorePanel::UpdateSelf, so the marker is not moved to the top score. The
// blink line is repeated here for the same reason.
bool GLYNT_HUDItem_PlayerTimePanel::UpdateSelf()
{
    SetBlinkMode(StatKindBlinkFor(GetShownTrend()));
    WriteOwnScore();
    const bool bCarrying = GLYNT_StatPanelSource::IsCarrying(static_cast<Tevra_Guid>(GetPlayer()));
    // The panel shows the local player himself, so carrying sets both the count and the local
    // flag. The glyph is set separately, as SetPlayerMarks takes only the count and the flag.
    SetPlayerMarks(bCarrying ? 1 : 0, bCarrying);
    if (bCarrying)
        m_pxMarks->SetText(u"%lc", static_cast<u32>(STAT_KIND_CARRIER_GLYPH));
    else
        m_pxMarks->ClearText();
    return GLYNT_HUDItem_StatPanel::UpdateSelf();
}

GLYNT_HUDItem_LeaderTimePanel::GLYNT_HUDItem_LeaderTimePanel(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_TopScorePanel(pxParent, iClass, true)
{
}

bool GLYNT_HUDItem_LeaderTimePanel::UpdateSelf()
{
    WriteTopScore();
    const Tevra_Guid uLeader = GLYNT_Score_System::GetWinnerGuid();
    const bool bCarrying = GLYNT_StatPanelSource::IsCarrying(uLeader);
    // The leader may be someone else: his carrying gives a count of 1, but the local flag is set
    // only if the leader is the local player.
    SetPlayerMarks(bCarrying ? 1 : 0, bCarrying && uLeader == static_cast<Tevra_Guid>(GetPlayer()));
    if (bCarrying)
        m_pxMarks->SetText(u"%lc", static_cast<u32>(STAT_KIND_CARRIER_GLYPH));
    else
        m_pxMarks->ClearText();
    return GLYNT_HUDItem_StatPanel::UpdateSelf();
}

// ---- A side's carriers ---------------------------------------------------------------------------------------------

GLYNT_HUDItem_TeamCarriersPanel::GLYNT_HUDItem_TeamCarriersPanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide)
    : GLYNT_HUDItem_TeamScorePanel(pxParent, iClass, bOwnSide)
{
    m_pxMarks->SetVisible(true, true);
    SetFormat(false, false, 0);
}

void GLYNT_HUDItem_TeamCarriersPanel::WriteSideExtras(s32 iTeam)
{
    s32 iCarriers = 0;
    bool bLocal = false;
    const Tevra_Guid uLocal = static_cast<Tevra_Guid>(GetPlayer());
    ForEachSidePlayer(iTeam, [&](GLYNT_ClientEntity_Player& rxPlayer) {
        if (rxPlayer.GetStateInfo().m_iCarriedItem != -1)
        {
            ++iCarriers;
            // Once set, the flag stays set for the rest of the walk, so a later carrier cannot
            // clear it.
            bLocal = bLocal || rxPlayer.GetGuid() == uLocal;
        }
        return true;
    });
    // The glyph appears once however many carry; the number goes only to SetPlayerMarks. A second
    // carrier therefore flashes the box without changing its text.
    SetPlayerMarks(iCarriers, bLocal);
    if (iCarriers > 0)
        m_pxMarks->SetText(u"%lc", static_cast<u32>(STAT_KIND_CARRIER_GLYPH));
    else
        m_pxMarks->ClearText();
}

GLYNT_HUDItem_TeamTimePanel::GLYNT_HUDItem_TeamTimePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide,
                                                         bool bAsTime)
    : GLYNT_HUDItem_TeamScorePanel(pxParent, iClass, bOwnSide)
{
    m_pxMarks->SetVisible(true, true);
    // The carrier kinds pass bAsTime as false to show the score as a count; the time kinds show
    // minutes and seconds.
    SetFormat(bAsTime, false, 0);
}

void GLYNT_HUDItem_TeamTimePanel::WriteSideExtras(s32 iTeam)
{
    // The unregistered guid stands for "no carrier found". The walk stops at the first carrier, so
    // the count is 0 or 1 even if two of the side carry.
    Tevra_Guid uCarrier = TEVRA_GUID_UNREGISTERED;
    ForEachSidePlayer(iTeam, [&](GLYNT_ClientEntity_Player& rxPlayer) {
        if (rxPlayer.GetStateInfo().m_iCarriedItem == -1)
            return true;
        uCarrier = rxPlayer.GetGuid();
        return false;
    });
    const bool bCarrier = uCarrier != TEVRA_GUID_UNREGISTERED;
    SetPlayerMarks(bCarrier ? 1 : 0, bCarrier && uCarrier == static_cast<Tevra_Guid>(GetPlayer()));
    if (bCarrier)
        m_pxMarks->SetText(u"%lc", static_cast<u32>(STAT_KIND_CARRIER_GLYPH));
    else
        m_pxMarks->ClearText();
}

// ---- A side on the hills -----------------------------------------------------------------------------------------

GLYNT_HUDItem_TeamHillPanel::GLYNT_HUDItem_TeamHillPanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide)
    : GLYNT_HUDItem_TeamScorePanel(pxParent, iClass, bOwnSide)
{
    m_pxMarks->SetVisible(true, true);
    m_pxTrend->SetVisible(true, true);
    SetFormat(true, false, 0);
}

// Replaces the base's TREND_COMPARE with the hill's own counts, so the arrow can rise before the
// score does.
s32 GLYNT_HUDItem_TeamHillPanel::GetTrend() const
{
    return GLYNT_StatPanelSource::GetHillTrend(GetSideTeam(), IsOwnSide());
}

void GLYNT_HUDItem_TeamHillPanel::WriteSideExtras(s32 iTeam)
{
    // With four on the side and two of them in a hill zone the box reads "2/4". This override does
    // not call SetPlayerMarks, so a change of the numbers asks for no flash.
    s32 iOnHill = 0;
    s32 iAll = 0;
    ForEachSidePlayer(iTeam, [&](GLYNT_ClientEntity_Player& rxPlayer) {
        ++iAll;
        if (GLYNT_ClientEntity_MPHillZone::IsPlayerInHillZone(rxPlayer.GetGuid()))
            ++iOnHill;
        return true;
    });
    m_pxMarks->SetText(u"%d/%d", iOnHill, iAll);
}
