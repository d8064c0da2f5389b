/*
 * Builds the shared overlay once and then refreshes it: the constructor chooses which items exist
 * from the rules, the network and the number of local players, and the later steps skip whatever
 * was not made. UpdateSelf places the text copies, then hills, bomb-site counts and tents, keeping
 * how many of each are shown in members. The tents start where the first two groups leave off,
 * while the event feed copy reads the counts before they are renewed and so follows one update
 * late. Draw decides separately whether the page appears, from the pass, the input root and the
 * player's state.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GamePage.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameTextKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TeamCounter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ZoneMarkers.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Network.h"

#include <algorithm>

namespace
{
using GamePageLayout = GLYNT_HUDLayout::eGameEntry;

constexpr s32 GAME_PAGE_BAND_LAYER = -1;
constexpr s32 GAME_PAGE_STATE_SPAWN_PROTECT = 3;
// These are the two player states in which Draw lets the page through; the numbers must agree with
// what GLYNT_PlayerState_Client::GetState returns.
constexpr s32 GAME_PAGE_STATE_PLAYING = 4;
// Both places share the middle x = 512 (256 + 512 / 2 and 511 + 2 / 2), which is what makes the
// box open and close about its centre. Change one and the other has to follow.
constexpr GLYNT_HUDRect GAME_PAGE_INFO_OPEN = {256.0f, 628.0f, 512.0f, 48.0f};
constexpr GLYNT_HUDRect GAME_PAGE_INFO_CLOSED = {511.0f, 628.0f, 2.0f, 48.0f};

// The index is the player count itself, 1 to 4, not a zero-based slot.
GLYNT_HUDRect GamePageRect(s32 iEntry, s32 iPlayerCountIndex)
{
    return GLYNT_HUDLayout::GetForPlayerCount(iEntry, iPlayerCountIndex);
}

bool GamePageCompetitive()
{
    return GLYNT_GetCurrentGameRules().m_bMultiplayerRules != 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GamePage::GLYNT_HUDItem_GamePage
//   Nothing is built in a campaign game on a network. A split screen has the event-feed copy and the bands; one
//   player (or a game without a network) the talkers, the game-info copy and the vote notice.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem_GamePage::GLYNT_HUDItem_GamePage(GLYNT_HUDItem* pxParent, s32 iClass, s32 iLocalPlayers)
    : GLYNT_HUDItem_MenuPage(u"GamePage", pxParent, iClass, 0), m_iClass(iClass)
{
    // Without an external network there is no client guid to go by, so the page takes the shared
    // player's number instead.
    SetPlayer(GLYNT_NetworkRole::IsExternalNetworkActive() ? static_cast<s32>(Tevra_Network::GetClientGuid())
                                                           : SHARED_PLAYER);
    const bool bNetwork = GLYNT_NetworkRole::IsNetworkRunning();
    // Leaving here keeps the item pointers null and the count index at 1, so every later use of an
    // item has to test it first.
    if (!GamePageCompetitive() && bNetwork)
        return;
    // The layout lookups use this limited value, so a count of 0 reads the places for one player
    // and a count of 6 those for four.
    m_iPlayerCountIndex = std::clamp(iLocalPlayers, 1, 4);
    const s32 k = m_iPlayerCountIndex;

    if ((m_pxClock = TEVRA_NEW GLYNT_HUDItem_GameClock(this)))
        m_pxClock->MoveTo(GamePageRect(GamePageLayout::GAME_CLOCK, k), true);

    // The index fixes the side: counter 0 is the alpha team's and counter 1 the beta team's.
    // UpdateBombSiteCounters relies on this order when it sets them side by side.
    for (s32 i = 0; i < NUM_BOMB_COUNTERS; ++i)
        if ((m_apxCounters[i] = TEVRA_NEW GLYNT_HUDItem_BombSiteCounter(
                 this, i == 0 ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_MP_BETA, iClass)))
            m_apxCounters[i]->SetVisible(false, true);

    // Each hill marker starts hidden at the same place; PlaceZoneMarkers spreads out the ones that
    // get a zone.
    for (GLYNT_HUDItem_HillZoneMarker*& rpxMarker : m_apxHillMarkers)
        if ((rpxMarker = TEVRA_NEW GLYNT_HUDItem_HillZoneMarker(this, iClass)))
        {
            rpxMarker->SetVisible(false, true);
            rpxMarker->MoveTo(GamePageRect(GamePageLayout::GAME_HILL_MARKERS, k), true);
        }
    for (GLYNT_HUDItem_SpawnZoneMarker*& rpxMarker : m_apxSpawnMarkers)
        if ((rpxMarker = TEVRA_NEW GLYNT_HUDItem_SpawnZoneMarker(this, iClass)))
        {
            rpxMarker->SetVisible(false, true);
            rpxMarker->MoveTo(GamePageRect(GamePageLayout::GAME_SPAWN_MARKERS, k), true);
        }

    // A class above 0 on a running network takes the split-screen set and returns at the end of
    // this block, so the talkers, the game-info copy and the vote notice stay null there.
    if (iClass > 0 && bNetwork)
    {
        // The first band is one unit high and centred on y = 384: a unit of 20 gives y 374 to 394
        // across the full width. The second covers the lower right quarter.
        const f32 fUnit = GLYNT_HUD_Settings::GetUnitSize(iClass).fY;
        const GLYNT_HUDRect axBands[2] = {{0.0f, 384.0f - fUnit * 0.5f, 1024.0f, fUnit}, {512.0f, 384.0f, 512.0f, 384.0f}};
        // Only three players leave a quarter of the screen without a view, so only then is the
        // second band made.
        for (s32 i = 0; i < (iLocalPlayers == 3 ? 2 : 1); ++i)
            if ((m_apxBands[i] = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this)))
            {
                m_apxBands[i]->SetColour(BAND_COLOUR);
                m_apxBands[i]->SetLayer(GAME_PAGE_BAND_LAYER);
                m_apxBands[i]->MoveTo(axBands[i], true);
                m_apxBands[i]->SetVisible(true, true);
            }
        if ((m_pxEventFeedCopy = TEVRA_NEW GLYNT_HUDItem_ValueText(this, iClass, COPY_CHARS)))
        {
            m_pxEventFeedCopy->MoveTo(GamePageRect(GamePageLayout::GAME_EVENT_FEED_COPY, k), true);
            m_pxEventFeedCopy->SetVisible(true, true);
        }
        return;
    }
    // All talkers start at one place, hidden; UpdateSelf stacks those that are shown.
    for (s32 i = 0; i < NUM_TALKERS; ++i)
        if ((m_apxTalkers[i] = TEVRA_NEW GLYNT_HUDItem_VoiceTalker(this, iClass, i)))
        {
            m_apxTalkers[i]->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::VOICE_TALKERS, iClass), true);
            m_apxTalkers[i]->SetVisible(false, true);
        }
    if ((m_pxGameInfoCopy = TEVRA_NEW GLYNT_HUDItem_ValueText(this, iClass, COPY_CHARS)))
    {
        m_pxGameInfoCopy->MoveTo(GamePageRect(GamePageLayout::GAME_INFO_COPY, k), true);
        m_pxGameInfoCopy->SetVisible(true, true);
    }
    if ((m_pxVoteNotice = TEVRA_NEW GLYNT_HUDItem_VoteNotice(this)))
    {
        m_pxVoteNotice->SetVisible(false, true);
        m_pxVoteNotice->MoveTo(GamePageRect(GamePageLayout::GAME_VOTE_NOTICE, k), true);
        m_pxVoteNotice->SetHAlign(-1);
    }
}

// Answers null for an index out of range and also for a marker that was never built, so callers
// must test the result. The three getters below keep the same rule.
GLYNT_HUDItem_HillZoneMarker* GLYNT_HUDItem_GamePage::GetHillMarker(s32 i) const
{
    return i >= 0 && i < NUM_HILL_MARKERS ? m_apxHillMarkers[i] : nullptr;
}

GLYNT_HUDItem_BombSiteCounter* GLYNT_HUDItem_GamePage::GetBombSiteCounter(s32 i) const
{
    return i >= 0 && i < NUM_BOMB_COUNTERS ? m_apxCounters[i] : nullptr;
}

GLYNT_HUDItem_SpawnZoneMarker* GLYNT_HUDItem_GamePage::GetSpawnMarker(s32 i) const
{
    return i >= 0 && i < NUM_SPAWN_MARKERS ? m_apxSpawnMarkers[i] : nullptr;
}

GLYNT_HUDItem_VoiceTalker* GLYNT_HUDItem_GamePage::GetTalker(s32 i) const
{
    return i >= 0 && i < NUM_TALKERS ? m_apxTalkers[i] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GamePage::Draw
//   Over play only: not under a modal page, not while the page's own player waits, dies or watches, and never in
//   a campaign game (whose page has nothing to show).
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_GamePage::Draw()
{
    if (!IsVisible() || GLYNT_GameContext::GetIsCampaign())
        return false;
    const s32 iPass = GetDrawPass();
    // A pass that is neither the first nor the second counts as drawing everything at once, and
    // then the page must be admitted to both.
    const bool bAdmitted = iPass == DRAW_PASS_FIRST    ? DrawsInFirstPass()
                           : iPass == DRAW_PASS_SECOND ? DrawsInSecondPass()
                                                       : DrawsInFirstPass() && DrawsInSecondPass();
    if (!bAdmitted)
        return false;
    if (const GLYNT_HUDPlayerInputs* pxInputs = GetPlayerInputs())
        if (const GLYNT_HUDItem_MenuPage* pxRoot = pxInputs->GetInputRoot(); pxRoot && pxRoot->IsModal())
            return false;
    // With no local player behind the page the state test is skipped and the page draws. A player
    // without a state object gets -1, which matches neither state, so the page stays hidden.
    if (GLYNT_ControllerEntity* pxController = GetLocalPlayer())
    {
        const GLYNT_PlayerState_Client* pxState = pxController->GetPlayerState();
        const s32 iState = pxState ? pxState->GetState() : -1;
        if (iState != GAME_PAGE_STATE_SPAWN_PROTECT && iState != GAME_PAGE_STATE_PLAYING)
            return false;
    }
    // The call names GLYNT_HUDItem and so passes over any Draw of the direct base class.
    return GLYNT_HUDItem::Draw();
}

// Without a network the clock shows regardless of the rules; on one it needs multiplayer rules and
// a game that has started and not yet ended.
bool GLYNT_HUDItem_GamePage::IsClockShown() const
{
    if (!GLYNT_NetworkRole::IsNetworkRunning())
        return true;
    return GamePageCompetitive() && GLYNT_GameContext::HasGameStarted() && !GLYNT_GameContext::HasGameEnded();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GamePage::UpdateEventFeedCopy
//   The copy runs from the left edge to the markers' row, as long as the row was in the last update.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_GamePage::UpdateEventFeedCopy()
{
    if (!m_pxEventFeedCopy)
        return;
    const char16_t* pwcText =
        GLYNT_GameContext::GetMessageBoxText(EVENT_FEED_KIND, SHARED_BOX_PLAYER, 0);
    const bool bText = pwcText && pwcText[0];
    // The message is set as literal text, so a percent sign in it is not read as a format.
    if (bText)
        m_pxEventFeedCopy->SetLiteralText(pwcText);
    else
        m_pxEventFeedCopy->ClearText();
    m_pxEventFeedCopy->SetVisible(bText, true);
    const GLYNT_HUDRect xHill = GamePageRect(GamePageLayout::GAME_HILL_MARKERS, m_iPlayerCountIndex);
    const GLYNT_HUDRect xOwn = GamePageRect(GamePageLayout::GAME_EVENT_FEED_COPY, m_iPlayerCountIndex);
    // Every item counted in the row takes one marker width plus the gap off the copy's right edge.
    // With a hill place at x 900 and width 48, three items give 900 - 3 * 51 = 747, and the copy
    // is 747 - 32 = 715 wide.
    const f32 fStep = xHill.fWidth + MARKER_GAP;
    const f32 fRight = xHill.fX - static_cast<f32>(m_iCountersShown + m_iHillShown + m_iSpawnShown) * fStep;
    m_pxEventFeedCopy->MoveTo({EVENT_FEED_LEFT, xOwn.fY, fRight - EVENT_FEED_LEFT, xOwn.fHeight}, true);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GamePage::UpdateGameInfoCopy
//   The copy opens from the middle of its place while the box has a line and closes to it when it has none.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_GamePage::UpdateGameInfoCopy()
{
    if (!m_pxGameInfoCopy)
        return;
    const char16_t* pwcText = GLYNT_GameContext::GetMessageBoxText(GAME_INFO_KIND, SHARED_BOX_PLAYER, 0);
    const bool bText = pwcText && pwcText[0];
    m_pxGameInfoCopy->SetVisible(bText, true);
    m_pxGameInfoCopy->MoveTo(bText ? GAME_PAGE_INFO_OPEN : GAME_PAGE_INFO_CLOSED, false);
    if (bText)
        m_pxGameInfoCopy->SetLiteralText(pwcText);
    else
        m_pxGameInfoCopy->ClearText();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GamePage::UpdateBombSiteCounters
//   In the bomb modes the two sides' counts stand side by side at the right, side 5's left of side 4's.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_GamePage::UpdateBombSiteCounters()
{
    const s32 eGameType = GLYNT_GameContext::GetGameTypeID();
    const bool bShown = eGameType == GLYNT_GAME_TYPE_SAD || eGameType == GLYNT_GAME_TYPE_AAD;
    // This is set before the counters are placed, and back to 0 outside the bomb modes, because
    // UpdateSelf shifts the tents by it.
    m_iCountersShown = bShown ? NUM_BOMB_COUNTERS : 0;
    const GLYNT_HUDRect xPlace = GamePageRect(GamePageLayout::GAME_BOMB_COUNTERS, m_iPlayerCountIndex);
    for (s32 i = 0; i < NUM_BOMB_COUNTERS; ++i)
    {
        GLYNT_HUDItem_BombSiteCounter* pxCounter = m_apxCounters[i];
        if (!pxCounter)
            continue;
        pxCounter->SetVisible(bShown, false);
        if (!bShown)
            continue;
        // With a place at x 900 and width 48, counter 0 stands at 900 and counter 1 at 900 - 51 =
        // 849.
        const f32 fX = xPlace.fX - static_cast<f32>(i) * (xPlace.fWidth + MARKER_GAP);
        pxCounter->MoveTo({fX, xPlace.fY, xPlace.fWidth, xPlace.fHeight}, true);
    }
}

// Works in two steps: it first collects the guids of the active zones, then hands them to the
// markers by index. The guid array has NUM_SPAWN_MARKERS places, so iMarkers must not exceed that
// number.
template <class Zone, class Marker>
s32 GLYNT_HUDItem_GamePage::PlaceZoneMarkers(Marker* const* ppxMarkers, s32 iMarkers, GLYNT_HUDRect xPlace,
                                             const char* pcTooMany, bool& rbTold)
{
    Tevra_Guid auZones[NUM_SPAWN_MARKERS];
    s32 iZones = 0;
    for (typename Tevra_HashedList<Zone>::Iterator xIt(&Zone::GetList(), true); !xIt.Done(); xIt.Next())
    {
        Zone* pxZone = xIt.GetCurrent();
        if (!pxZone || !pxZone->IsActive())
            continue;
        // The test comes before the write, so the array cannot overrun. One active zone too many
        // ends the search, and rbTold keeps the report from repeating in every update.
        if (iZones >= iMarkers)
        {
            if (!rbTold)
                Tevra_InputRefusal::Report("%s", pcTooMany);
            rbTold = true;
            break;
        }
        auZones[iZones++] = pxZone->GetGuid();
    }
    s32 iShown = 0;
    for (s32 i = 0; i < iMarkers; ++i)
    {
        Marker* pxMarker = ppxMarkers[i];
        if (!pxMarker)
            continue;
        // The zone is set before IsShown is asked, so the answer can take the new zone into
        // account. Markers beyond the last zone get the unregistered guid and let go of an earlier
        // one.
        pxMarker->SetZone(i < iZones ? auZones[i] : TEVRA_GUID_UNREGISTERED);
        if (i >= iZones || !pxMarker->IsShown())
        {
            pxMarker->SetVisible(false, true);
            continue;
        }
        pxMarker->SetVisible(true, true);
        pxMarker->MoveTo(xPlace, false);
        ++iShown;
        // The place moves on only after a shown marker, so a hidden one leaves no hole. From x 900
        // with width 48, markers 0 and 2 shown and 1 hidden stand at 900 and 852, and the answer
        // is 2.
        xPlace.fX -= xPlace.fWidth;
    }
    return iShown;
}

bool GLYNT_HUDItem_GamePage::UpdateSelf()
{
    if (!GLYNT_GameContext::GetIsCampaign())
    {
        // Being static, these flags outlive the page: each report is made once per run, even when
        // the page is built again.
        static bool s_bTooManyHills = false;
        static bool s_bTooManyTents = false;
        const s32 k = m_iPlayerCountIndex;
        UpdateEventFeedCopy();
        UpdateGameInfoCopy();
        if (m_pxClock)
            m_pxClock->SetVisible(IsClockShown(), true);
        m_iHillShown = PlaceZoneMarkers<GLYNT_ClientEntity_MPHillZone>(
            m_apxHillMarkers, NUM_HILL_MARKERS, GamePageRect(GamePageLayout::GAME_HILL_MARKERS, k), "Too many Hill points.",
            s_bTooManyHills);
        UpdateBombSiteCounters();
        GLYNT_HUDRect xSpawnPlace = GamePageRect(GamePageLayout::GAME_SPAWN_MARKERS, k);
        // On a split screen the tents continue the row to the left: one hill and two counters of
        // width 48 shift them by 144. Otherwise they drop by one marker width to a row of their
        // own, but only when something already stands in the first row.
        if (m_iClass > 0)
            xSpawnPlace.fX -= static_cast<f32>(m_iHillShown + m_iCountersShown) * xSpawnPlace.fWidth;
        else if (m_iHillShown > 0 || m_iCountersShown > 0)
            xSpawnPlace.fY += xSpawnPlace.fWidth;
        m_iSpawnShown = PlaceZoneMarkers<GLYNT_ClientEntity_MPSpawnZone>(
            m_apxSpawnMarkers, NUM_SPAWN_MARKERS, xSpawnPlace, "Too many PSP points.", s_bTooManyTents);
        // Shown talkers stack upwards from the layout place and hidden ones take no room. With y
        // 600 and height 24, the first stands at 600 and the next at 600 - 32 = 568.
        GLYNT_HUDRect xTalker = GLYNT_HUDLayout::Get(GLYNT_HUDLayout::VOICE_TALKERS, m_iClass);
        for (GLYNT_HUDItem_VoiceTalker* pxTalker : m_apxTalkers)
        {
            if (!pxTalker)
                continue;
            const bool bShown = pxTalker->IsShown();
            pxTalker->SetVisible(bShown, true);
            if (!bShown)
                continue;
            pxTalker->MoveTo(xTalker, false);
            xTalker.fY -= xTalker.fHeight + TALKER_GAP;
        }
        // The notice hides itself when the vote ends but does not show itself again, so this call
        // has to bring it back for the next vote.
        if (m_pxVoteNotice)
            m_pxVoteNotice->SetVisible(GLYNT_HUDItem_VoteNotice::IsShown(), true);
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}
