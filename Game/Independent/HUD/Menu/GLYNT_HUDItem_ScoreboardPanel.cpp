/*
 * Lays out the scoreboards and the lines of game information above them, and decides at each
 * update which boards the current rules call for. The constructor creates all three boards hidden,
 * and the information lines only for class 0; after that, boards are switched by visibility, not
 * created again. UpdateSelf rewrites the lines and then sets the visibility, and the focus and
 * selection queries pick among the boards left visible. The constant arrays at the top are
 * parallel: one index picks a board's type and layout entry, or a line's place, capacity and
 * alignment.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreboardPanel.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreBoard.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// Board types in the panel's order, with their layout entries.
constexpr s32 PANEL_BOARD_TYPES[3] = {0, 2, 1};
// Entry i must belong to board type PANEL_BOARD_TYPES[i]. Index 1 is type 2 in both arrays, so
// changing one order alone would put one team's board in the other's place.
constexpr s32 PANEL_BOARD_ENTRIES[3] = {GLYNT_HUDLayout::SCORE_BOARD_ALL, GLYNT_HUDLayout::SCORE_BOARD_2,
                                        GLYNT_HUDLayout::SCORE_BOARD_1};
// The three info arrays follow eInfoLine: index 0 is the mode line, 1 the players and 2 the limit.
constexpr s32 PANEL_INFO_ENTRIES[3] = {GLYNT_HUDLayout::SCORE_MODE_LINE, GLYNT_HUDLayout::SCORE_PLAYERS_LINE,
                                       GLYNT_HUDLayout::SCORE_LIMIT_LINE};
constexpr u32 PANEL_INFO_CAPACITIES[3] = {300, 48, 48};
constexpr s32 PANEL_INFO_ALIGN[3] = {0, 1, -1};

// A null text becomes an empty string, so the result can go straight to a %ls format.
const char16_t* PanelText(s32 iTextID)
{
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    return pwcText ? pwcText : u"";
}

// The current mission's name in the language, or its level's name where it has none.
void PanelShowModeLine(GLYNT_HUDItem_BufferedTextBox& rxLine)
{
    const GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    const GLYNT_Mission* pxMission = rxData.GetCurrentMission();
    const u32 uLanguage = rxData.GetLanguage();
    // The language is checked before it indexes the names. No mission, a language out of range and
    // a missing name all end in null and take the fallback below.
    const char16_t* pwcName =
        pxMission && uLanguage < GLYNT_NUM_LANGUAGES ? pxMission->m_apwszDisplayNames[uLanguage] : nullptr;
    // The display name is wide text and goes with %ls, while the mode and level names go with %S;
    // each format has to match its argument's character type.
    if (pwcName)
        rxLine.SetText(u"%S : %ls  ", rxData.GetModeName(), pwcName);
    else
        rxLine.SetText(u"%S : %S  ", rxData.GetModeName(), pxMission ? pxMission->m_strName.GetTextOrEmpty() : "");
}
} // namespace

GLYNT_HUDItem_ScoreboardPanel::GLYNT_HUDItem_ScoreboardPanel(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_iClass(iClass)
{
    if (iClass == 0)
    {
        for (s32 i = 0; i < NUM_INFO_LINES; ++i)
        {
            GLYNT_HUDItem_BufferedTextBox* pxLine = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, PANEL_INFO_CAPACITIES[i]);
            if (!pxLine)
                continue;
            pxLine->SetHAlign(PANEL_INFO_ALIGN[i]);
            pxLine->SetVAlign(0);
            pxLine->MoveTo(GLYNT_HUDLayout::Get(PANEL_INFO_ENTRIES[i], iClass), true);
            m_apxInfo[i] = pxLine;
        }
    }
    for (s32 i = 0; i < 3; ++i)
    {
        m_apxBoards[i] = TEVRA_NEW GLYNT_HUDItem_ScoreBoard(this, iClass, PANEL_BOARD_TYPES[i]);
        if (m_apxBoards[i])
            m_apxBoards[i]->SetVisible(false, true);
    }
    if (pxParent)
        MoveTo(pxParent->GetLocalRect(), true);
    // Places the children even when there is no parent to take a rectangle from, and gives the
    // info lines their text scale, which the loop above does not set.
    OnRectChanged();
}

bool GLYNT_HUDItem_ScoreboardPanel::OnRectChanged()
{
    for (s32 i = 0; i < 3; ++i)
        if (m_apxBoards[i])
            m_apxBoards[i]->MoveTo(GLYNT_HUDLayout::Get(PANEL_BOARD_ENTRIES[i], m_iClass), true);
    for (s32 i = 0; i < NUM_INFO_LINES; ++i)
    {
        if (!m_apxInfo[i])
            continue;
        m_apxInfo[i]->MoveTo(GLYNT_HUDLayout::Get(PANEL_INFO_ENTRIES[i], m_iClass), true);
        m_apxInfo[i]->m_fTextScale = GLYNT_HUD_Settings::GetTextFactor(m_iClass);
    }
    return GLYNT_HUDItem::OnRectChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ScoreboardPanel::RefreshInfo
//   A limit of 0 reads "none"; a time limit shows as hours, minutes and seconds.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ScoreboardPanel::RefreshInfo()
{
    if (!m_apxInfo[INFO_MODE] || !m_apxInfo[INFO_PLAYERS] || !m_apxInfo[INFO_LIMIT])
        return true;
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    PanelShowModeLine(*m_apxInfo[INFO_MODE]);
    m_apxInfo[INFO_PLAYERS]->SetText(u"%ls : %d / %d  ", PanelText(TEXT_PLAYERS), GLYNT_Score_System::GetNumPlayerScores(),
                                     static_cast<s32>(Tevra_Network::GetMaxNumberOfPlayers()));
    const GLYNT_Core_Data_GameRules& rxRules = rxData.GetCurrentGameRules();
    const s32 iLimit = rxRules.m_iScoreLimit;
    const s32 iCaption = rxRules.IsScoreMeasuredInTime() ? TEXT_TIME_LIMIT : TEXT_SCORE_LIMIT;
    // Zero is tested first, so a timed game without a limit reads "none" and not 0:00:00. A time
    // limit of 3725 gives 1 hour, 125 / 60 = 2 minutes and 5 seconds, shown as 1:02:05.
    if (iLimit == 0)
        m_apxInfo[INFO_LIMIT]->SetText(u"%ls : %ls  ", PanelText(iCaption), PanelText(TEXT_NONE));
    else if (rxRules.IsScoreMeasuredInTime())
        m_apxInfo[INFO_LIMIT]->SetText(u"%ls : %d:%02d:%02d  ", PanelText(iCaption), iLimit / 3600, (iLimit % 3600) / 60,
                                       iLimit % 60);
    else
        m_apxInfo[INFO_LIMIT]->SetText(u"%ls : %d  ", PanelText(iCaption), iLimit);
    return true;
}

void GLYNT_HUDItem_ScoreboardPanel::ShowBoardsForRules()
{
    const bool bTeam = GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame != 0;
    // In a team game the boards of types 1 and 2 show and type 0 hides; otherwise it is the
    // reverse.
    for (s32 i = 0; i < 3; ++i)
        if (m_apxBoards[i])
            m_apxBoards[i]->SetVisible((PANEL_BOARD_TYPES[i] != 0) == bTeam, true);
}

bool GLYNT_HUDItem_ScoreboardPanel::UpdateSelf()
{
    RefreshInfo();
    ShowBoardsForRules();
    return false;
}

GLYNT_HUDItem* GLYNT_HUDItem_ScoreboardPanel::GetFocusTarget()
{
    // Visibility is settled first because the boards are still hidden if focus is asked for before
    // the first update. In a team game the type 2 board comes first in the array and is preferred.
    ShowBoardsForRules();
    for (GLYNT_HUDItem_ScoreBoard* pxBoard : m_apxBoards)
        if (pxBoard && pxBoard->IsVisible())
            return pxBoard;
    return nullptr;
}

void GLYNT_HUDItem_ScoreboardPanel::RequestRefresh()
{
    for (GLYNT_HUDItem_ScoreBoard* pxBoard : m_apxBoards)
        if (pxBoard)
            pxBoard->RequestRefresh();
}

GLYNT_HUDItem_ListRow* GLYNT_HUDItem_ScoreboardPanel::GetSelectedRow() const
{
    for (GLYNT_HUDItem_ScoreBoard* pxBoard : m_apxBoards)
        if (pxBoard && pxBoard->IsVisible() && pxBoard->IsFocused())
            return pxBoard->GetSelectedRow();
    return nullptr;
}

GLYNT_HUDItem_ScoreBoard* GLYNT_HUDItem_ScoreboardPanel::GetBoard(s32 iType) const
{
    // Type and index differ here: type 1 sits at index 2. An unknown type gives null.
    for (s32 i = 0; i < 3; ++i)
        if (PANEL_BOARD_TYPES[i] == iType)
            return m_apxBoards[i];
    return nullptr;
}

GLYNT_HUDItem_BufferedTextBox* GLYNT_HUDItem_ScoreboardPanel::GetInfoLine(s32 iLine) const
{
    return iLine >= 0 && iLine < NUM_INFO_LINES ? m_apxInfo[iLine] : nullptr;
}
