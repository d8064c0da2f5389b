/*
 * Draws a score as a filled bar with a value, a trend glyph and player marks beneath it, and ties
 * such panels to the two teams' scores. SetValue and SetFormat store their input and mark the
 * panel dirty on a change; the next UpdateSelf then rewrites text and fill through RefreshText,
 * which measures against the background's rectangle. After that, UpdateSelf sets the trend and
 * runs the two pulsing effects, one for the marks and one for the trend or fill. The team panel
 * looks up its side's score before it calls the base update, so a new score shows in the same
 * pass.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StatPanel.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"

#include <cmath>

namespace
{
constexpr s32 STAT_TEXT_COLOUR = 3;
constexpr s32 STAT_NEUTRAL_BACKGROUND = 11;
constexpr s32 STAT_NEUTRAL_FILL = 3;
constexpr f32 STAT_BACKGROUND_ALPHA = 0.3f;
constexpr s32 STAT_MARKER_COLOUR = 9;
constexpr s32 STAT_FRAME_COLOUR = 7;
constexpr u32 STAT_FRAME_TILE = 0xB2A24362;
constexpr f32 STAT_MIN_RATIO = 0.0001f;
constexpr f32 STAT_SHOWN_RATIO = 0.01f;
constexpr f32 STAT_MARKER_WIDTH = 0.01f;
constexpr char16_t STAT_TREND_UP = 0xE878;
constexpr char16_t STAT_TREND_LEVEL = 0xE877;
constexpr char16_t STAT_TREND_DOWN = 0xE876;
constexpr f32 STAT_TWO_PI = 6.2831855f;
constexpr f32 STAT_BLINK_WRAP = 31.415928f;
constexpr u32 STAT_MARKER_BLACK = 0xFF000000u;

GLYNT_HUDItem_BufferedTextBox* MakeStatBox(GLYNT_HUDItem* pxParent, u32 uChars, s32 iClass, s32 iAlign)
{
    GLYNT_HUDItem_BufferedTextBox* pxBox = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(pxParent, uChars);
    pxBox->TakeClassSettings(iClass);
    // Colour and alignment are set after the class settings, so they hold whatever those settings
    // chose.
    pxBox->m_uColour = GLYNT_Font_System::GetColour(STAT_TEXT_COLOUR, 1.0f);
    pxBox->SetHAlign(iAlign);
    return pxBox;
}

GLYNT_HUDItem_SimpleTileRect* MakeStatRect(GLYNT_HUDItem* pxParent, u32 uColour)
{
    GLYNT_HUDItem_SimpleTileRect* pxRect = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(pxParent);
    pxRect->SetKeepAspect(false);
    pxRect->SetColour(uColour);
    return pxRect;
}

// Leaves a hidden item untouched, so the pulsing code can reset or drive a level without bringing
// its own visibility test.
void SetLevelWhileVisible(GLYNT_HUDItem* pxItem, f32 fLevel)
{
    if (pxItem->IsVisible())
        pxItem->SetVisibility(fLevel);
}
} // namespace

GLYNT_HUDItem_StatPanel::GLYNT_HUDItem_StatPanel(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_iClass(iClass)
{
    m_pxMarks = MakeStatBox(this, BOX_CHARS, iClass, -1);
    m_pxValue = MakeStatBox(this, BOX_CHARS, iClass, 1);
    // The value keeps the class's ordinary margins: half a unit each side would leave its box (0.6 of a panel's
    // height) no room for a line.
    m_pxValue->SetVAlign(-1);
    m_pxTrend = MakeStatBox(this, TREND_CHARS, iClass, 1);
    m_pxBackground =
        MakeStatRect(this, GLYNT_Font_System::GetColour(STAT_NEUTRAL_BACKGROUND, STAT_BACKGROUND_ALPHA));
    m_pxFill = MakeStatRect(this, GLYNT_Font_System::GetColour(STAT_NEUTRAL_FILL, 1.0f));
    m_pxMarker = MakeStatRect(this, GLYNT_Font_System::GetColour(STAT_MARKER_COLOUR, 1.0f));
    m_pxMarker->SetVisible(false, true);
    m_pxFrame = MakeStatRect(this, GLYNT_Font_System::GetColour(STAT_FRAME_COLOUR, 1.0f));
    m_pxFrame->SetTile(STAT_FRAME_TILE);
    m_pxFrame->SetLayer(1000);
}

void GLYNT_HUDItem_StatPanel::SetValue(f32 fValue, f32 fMaximum)
{
    // The old value is kept at every call, not only at a change. A second call with the same value
    // makes both equal, and a compared trend then reads level.
    m_fPrevious = m_fValue;
    if (fValue != m_fValue)
        m_bDirty = true;
    m_fValue = fValue;
    m_fMaximum = fMaximum;
}

void GLYNT_HUDItem_StatPanel::SetFormat(bool bAsTime, bool bCountDown, char16_t wcGlyph)
{
    if (bAsTime != m_bAsTime || bCountDown != m_bCountDown || wcGlyph != m_wcGlyph)
        m_bDirty = true;
    m_bAsTime = bAsTime;
    m_bCountDown = bCountDown;
    m_wcGlyph = wcGlyph;
    // The marks start afresh with each call, even when the format stays the same. A count of -1
    // makes the next SetPlayerMarks with a real count see a difference and start the flash.
    m_iMarkCount = -1;
    m_fMarkFlash = 0.0f;
    m_bMarksLocal = false;
}

void GLYNT_HUDItem_StatPanel::SetTeam(s32 iTeam)
{
    // A team other than the two multiplayer sides keeps these neutral colours. Colours are applied
    // at once and need no text refresh.
    s32 iBackground = STAT_NEUTRAL_BACKGROUND;
    s32 iFill = STAT_NEUTRAL_FILL;
    if (iTeam == GLYNT_TEAM_MP_ALPHA)
    {
        iBackground = 14;
        iFill = 1;
    }
    else if (iTeam == GLYNT_TEAM_MP_BETA)
    {
        iBackground = 13;
        iFill = 0;
    }
    m_pxBackground->SetColour(GLYNT_Font_System::GetColour(iBackground, STAT_BACKGROUND_ALPHA));
    m_pxFill->SetColour(GLYNT_Font_System::GetColour(iFill, 1.0f));
}

void GLYNT_HUDItem_StatPanel::SetPlayerMarks(s32 iCount, bool bIncludesLocal)
{
    // Only a changed count starts the timed flash; the local player's presence makes UpdateMarks
    // keep it going after the time is up.
    if (iCount != m_iMarkCount)
        m_fMarkFlash = MARK_FLASH_SECONDS;
    m_iMarkCount = iCount;
    m_bMarksLocal = bIncludesLocal;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_StatPanel::SetMarker
//   A thin line across the bar at value / maximum of its length, kept off both ends.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_StatPanel::SetMarker(f32 fValue)
{
    // An unchanged value returns here even if the bar has moved, which is why RefreshText alters
    // m_fMarkerValue before it calls this.
    if (fValue == m_fMarkerValue)
        return;
    m_fMarkerValue = fValue;
    f32 fRatio = m_fMaximum <= 0.00001f ? STAT_SHOWN_RATIO : fValue / m_fMaximum;
    fRatio = fRatio < 0.01f ? 0.01f : (fRatio > 0.99f ? 0.99f : fRatio);
    const GLYNT_HUDRect& rxBar = m_pxBackground->GetRect();
    // The marker's right edge lies at the ratio. On a bar 200 wide at x 0, a value of 50 out of
    // 100 gives 0.5, so the marker runs from 98 to 100.
    m_pxMarker->MoveTo({rxBar.fX + (fRatio - 0.01f) * rxBar.fWidth, rxBar.fY, STAT_MARKER_WIDTH * rxBar.fWidth,
                        rxBar.fHeight},
                       true);
    m_pxMarker->SetColour(STAT_MARKER_BLACK);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_StatPanel::RefreshText
//   The fill's share of the bar and the value within 0..maximum (counted down from the maximum when asked); as a
//   time the hours are dropped.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_StatPanel::RefreshText()
{
    m_bDirty = false;
    m_pxValue->SetHAlign(1);
    const GLYNT_HUDRect xBar = m_pxBackground->GetRect();
    // Without a positive maximum there is no share to divide out, so the fill is hidden and the
    // number below is clamped to 0.
    if (m_fMaximum <= 0.0f)
    {
        m_pxFill->MoveTo({xBar.fX, xBar.fY, 0.001f, xBar.fHeight}, true);
        m_pxFill->SetVisible(false, true);
    }
    else
    {
        f32 fRatio = m_fValue / m_fMaximum;
        // A value of 30 out of 120 fills 0.25 of the bar, and 150 out of 120 is cut to the full
        // width. The lower bound keeps the ratio above zero for zero or negative values; a share
        // of 0.01 or less is hidden below.
        fRatio = fRatio < STAT_MIN_RATIO ? STAT_MIN_RATIO : (fRatio > 1.0f ? 1.0f : fRatio);
        m_pxFill->MoveTo({xBar.fX, xBar.fY, xBar.fWidth * fRatio, xBar.fHeight}, true);
        m_pxFill->SetVisible(fRatio > STAT_SHOWN_RATIO, true);
    }
    // Only the number counts down; the fill above follows m_fValue. With a maximum of 600 and a
    // value of 45, the bar is filled to 0.075 while a time display reads 555 seconds, 09:15.
    f32 fShown = m_bCountDown ? m_fMaximum - m_fValue : m_fValue;
    fShown = fShown > m_fMaximum ? m_fMaximum : fShown;
    // The lower clamp comes after the upper one, so a negative maximum still ends at 0.
    fShown = fShown < 0.0f ? 0.0f : fShown;
    if (m_bAsTime)
    {
        // The remainder drops whole hours: 3725 seconds become 125 and print as 02:05.
        const s32 iSeconds = static_cast<s32>(fShown) % 3600;
        if (m_wcGlyph)
            m_pxValue->SetText(u"%lc %02d:%02d", static_cast<u32>(m_wcGlyph), iSeconds / 60, iSeconds % 60);
        else
            m_pxValue->SetText(u"%02d:%02d", iSeconds / 60, iSeconds % 60);
    }
    else
    {
        // The small addition keeps a float just under a whole number from losing one when cut:
        // 9.9995 prints as 10, not 9.
        const s32 iCount = static_cast<s32>(fShown + 0.001f);
        if (m_wcGlyph)
            m_pxValue->SetText(u"%lc %d", static_cast<u32>(m_wcGlyph), iCount);
        else
            m_pxValue->SetText(u"%d", iCount);
    }
    const f32 fMarker = m_fMarkerValue;
    m_fMarkerValue = fMarker + 1.0f; // differs, so the marker is placed again
    SetMarker(fMarker);
    // Resets the stored value so that the next SetMarker with an ordinary value places the marker
    // again instead of returning early.
    m_fMarkerValue = -1000.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_StatPanel::OnRectChanged
//   The bar across the top 0.4; below it the marks, the trend and the value; the frame around the bar.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_StatPanel::OnRectChanged()
{
    const GLYNT_HUDRect xLocal = GetLocalRect();
    const f32 fW = xLocal.fWidth;
    const f32 fH = xLocal.fHeight;
    m_pxBackground->MoveTo({0.0f, 0.0f, fW, 0.4f * fH}, true);
    m_pxFill->MoveTo({0.0f, 0.0f, fW, 0.4f * fH}, true);
    m_pxMarks->MoveTo({0.0f, 0.4f * fH, 0.3f * fW, 0.6f * fH}, true);
    m_pxTrend->MoveTo({0.3f * fW, 0.4f * fH, 0.3f * fW, 0.6f * fH}, true);
    m_pxValue->MoveTo({0.6f * fW, 0.4f * fH, 0.4f * fW, 0.6f * fH}, true);
    // Class 2 gets a narrower frame margin. For a panel 200 by 50 in another class, the frame
    // starts at -8, -2 and measures 213 by 24 around a bar of 200 by 20.
    const bool bQuarter = m_iClass == 2;
    const f32 fLeft = bQuarter ? 6.0f : 8.0f;
    const f32 fRight = bQuarter ? 3.0f : 5.0f;
    m_pxFrame->MoveTo({-fLeft, -2.0f, fW + fLeft + fRight, 0.4f * fH + 4.0f}, true);
    // Has to follow the moves above, because it reads the background's new rectangle and replaces
    // the full-width fill with the value's share.
    RefreshText();
    return GLYNT_HUDItem::OnRectChanged();
}

void GLYNT_HUDItem_StatPanel::UpdateMarks(f32 fFrameTime)
{
    // With the flash over and the local player not among the marks, they rest at full level.
    if (m_fMarkFlash <= 0.0f && !m_bMarksLocal)
    {
        m_fMarkFlash = 0.0f;
        SetLevelWhileVisible(m_pxMarks, 1.0f);
        return;
    }
    // Hidden marks do not use up the flash time; it runs on from the same point when they show
    // again.
    if (!m_pxMarks->IsVisible())
        return;
    m_fMarkFlash -= fFrameTime;
    // For the local player the timer wraps instead of ending. The sine below runs at five times
    // the timer, so adding two pi skips exactly five cycles and the pulse does not jump.
    if (m_fMarkFlash <= 0.0f && m_bMarksLocal)
        m_fMarkFlash += STAT_TWO_PI;
    // The level swings between 0.201 and 0.999, so the marks dim but never vanish.
    m_pxMarks->SetVisibility(std::sin(5.0f * m_fMarkFlash) * 0.399f + 0.6f);
}

void GLYNT_HUDItem_StatPanel::UpdateBlink(f32 fFrameTime)
{
    // Mode 0 also clears the phase, so the next blink starts from the middle level of 0.7 and not
    // from where the last one stopped.
    if (m_iBlinkMode == 0)
    {
        m_fBlinkPhase = 0.0f;
        SetLevelWhileVisible(m_pxFill, 1.0f);
        SetLevelWhileVisible(m_pxTrend, 1.0f);
        return;
    }
    m_fBlinkPhase += fFrameTime;
    while (m_fBlinkPhase > STAT_BLINK_WRAP)
        m_fBlinkPhase -= STAT_BLINK_WRAP;
    // Mode 1 takes 1.0 of phase per cycle and any other nonzero mode 0.5, twice as fast. The level
    // stays between 0.401 and 0.999.
    const f32 fPeriod = m_iBlinkMode == 1 ? 1.0f : 0.5f;
    const f32 fLevel = std::sin(m_fBlinkPhase / fPeriod * STAT_TWO_PI) * 0.299f + 0.7f;
    // Only one item blinks at a time: the trend glyph while it shows, with the fill held at full
    // level, or else the fill itself.
    if (m_pxTrend->IsVisible())
    {
        m_pxTrend->SetVisibility(fLevel);
        SetLevelWhileVisible(m_pxFill, 1.0f);
    }
    else
        SetLevelWhileVisible(m_pxFill, fLevel);
}

bool GLYNT_HUDItem_StatPanel::UpdateSelf()
{
    if (m_bDirty)
        RefreshText();
    const s32 iTrend = GetTrend();
    // TREND_COMPARE asks for a trend worked out from the last two values; anything else is taken
    // as it comes, and only its sign picks the glyph.
    if (iTrend == TREND_COMPARE)
        m_iTrend = m_fPrevious > m_fValue ? 1 : (m_fValue > m_fPrevious ? -1 : 0);
    else
        m_iTrend = iTrend;
    const char16_t wcTrend = m_iTrend > 0 ? STAT_TREND_UP : (m_iTrend < 0 ? STAT_TREND_DOWN : STAT_TREND_LEVEL);
    m_pxTrend->SetText(u"%lc", static_cast<u32>(wcTrend));
    // Set before UpdateBlink runs, which chooses between trend and fill by this visibility.
    m_pxTrend->SetVisible(GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_TKOTH, true);
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    UpdateMarks(fFrameTime);
    UpdateBlink(fFrameTime);
    return GLYNT_HUDItem::UpdateSelf();
}

// ---- Team score panels ---------------------------------------------------------------------------------------

GLYNT_HUDItem_TeamScorePanel::GLYNT_HUDItem_TeamScorePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide)
    : GLYNT_HUDItem_StatPanel(pxParent, iClass), m_bOwnSide(bOwnSide)
{
    m_pxMarks->SetVisible(false, true);
    m_pxTrend->SetVisible(false, true);
    // Team scores are plain counts: no time format, no countdown and no glyph.
    SetFormat(false, false, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_TeamScorePanel::UpdateSelf
//   The side is the local player's as his machine shows him; without a side or its score nothing is written.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_TeamScorePanel::UpdateSelf()
{
    const s32 iShownTrend = GetShownTrend();
    // A negative trend blinks at the fast rate, a positive one at the slow rate, and a level one
    // not at all.
    SetBlinkMode(iShownTrend < 0 ? 2 : (iShownTrend > 0 ? 1 : 0));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(static_cast<Tevra_Guid>(GetPlayer()));
    // Without a player entity the team is -1, which fails the test below, so the panel keeps its
    // last values and still runs the base update.
    const s32 iOwnTeam = pxPlayer ? pxPlayer->GetTeam() : -1;
    if (iOwnTeam == GLYNT_TEAM_MP_ALPHA || iOwnTeam == GLYNT_TEAM_MP_BETA)
    {
        const s32 iTeam =
            m_bOwnSide ? iOwnTeam : (iOwnTeam == GLYNT_TEAM_MP_ALPHA ? GLYNT_TEAM_MP_BETA : GLYNT_TEAM_MP_ALPHA);
        m_iSideTeam = iTeam;
        if (const GLYNT_TeamScore* pxScore = GLYNT_Score_System::GetTeamScore(iTeam))
        {
            const s32 iLimit = GLYNT_GetCurrentGameRules().m_iScoreLimit;
            // A game without a score limit measures the bar against the top score instead. With a
            // limit of 50, a score of 20 fills 0.4 of the bar.
            const f32 fLimit = iLimit != 0 ? static_cast<f32>(iLimit)
                                           : GLYNT_Score_System::GetTopScore(TEVRA_GUID_UNREGISTERED);
            SetTeam(iTeam);
            SetValue(pxScore->m_fScore, fLimit);
            WriteSideExtras(iTeam);
        }
    }
    return GLYNT_HUDItem_StatPanel::UpdateSelf();
}
