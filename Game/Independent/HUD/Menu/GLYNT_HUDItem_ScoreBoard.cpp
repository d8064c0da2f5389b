/*
 * Shows the score table as a page of list boards whose rows share one column layout. A board asks
 * for a refresh on a timer; its Refresh then sorts the score table, copies each registered player
 * into a reused row and sums the columns into the footer row. Rows turn those values into cell
 * text, and draw the ping bars and voice mark only when their row index is not negative, so the
 * index has to be set before the values. The page reads the panel's selected row to choose the
 * mute hint, while the board itself does the muting. Closing goes through the game desktop.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreBoard.h"


#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreboardPanel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextCell.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"

#include <cmath>

namespace
{
namespace HS = GLYNT_HUD_Settings;

// Per column: characters, alignment (-1 left, 0 centre), weights for screen-size classes 0, 1, 2.
struct ScoreColumn
{
    u32 uChars;
    s32 iAlign;
    // Relative shares of the row's width, not pixels. A weight of 0 hides the column for that
    // class. The index is the row's m_iClass, which the row constructor turns into 0 when it is
    // outside 0 to 2.
    f32 afWeights[3];
};
// SetValues writes these by fixed index: 1 position, 2 ping, 3 name, 4 score, 5 kills, 6 deaths, 7
// third count. Columns 0 and 8 get no text there and serve as end strips, so reordering this table
// means changing those indices too.
constexpr ScoreColumn SCORE_COLUMNS[GLYNT_HUDItem_ScoreboardRow::NUM_COLUMNS] = {
    {4, 0, {30, 30, 30}},    {4, 0, {60, 60, 0}},    {16, 0, {60, 0, 0}},
    {64, -1, {300, 300, 250}}, {8, 0, {120, 120, 120}}, {8, 0, {90, 90, 80}},
    {8, 0, {90, 90, 80}},    {8, 0, {90, 90, 0}},    {4, 0, {30, 30, 30}},
};
// Index into SCORE_COLUMNS. Outside team games OnRectChanged leaves this column out of the sum, so
// its width is shared among the others.
constexpr s32 THIRD_COLUMN = 7;
constexpr s32 TEXT_NAME_CAPTION = 1025;
constexpr u32 NAME_CHARS = 32;
// The colour code the names are written in.
constexpr char16_t NAME_COLOUR = 0xEAA0;
constexpr u32 FOOTER_NAME_CHARS = 64;
constexpr f32 BOARD_ALPHA = 0.4f;

bool IsTeamGameNow()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame != 0;
}

// The cast is unchecked, so a cell's text item has to be a GLYNT_HUDItem_BufferedTextBox. A null
// cell or a cell without a text item gives null, which callers test before writing.
GLYNT_HUDItem_BufferedTextBox* CellBox(GLYNT_HUDItem_TextCell* pxCell)
{
    return pxCell ? static_cast<GLYNT_HUDItem_BufferedTextBox*>(pxCell->GetTextItem()) : nullptr;
}

// Voice chat is in use in this game and runs over the external network: only then can players be muted.
bool ScoreVoiceChatActive()
{
    return GLYNT_GameContext::GetShouldUseVoiceChat() && GLYNT_NetworkRole::IsExternalNetworkActive();
}

// The row shows a player who talks on voice chat and who is not one of this machine's own players.
const GLYNT_HUDItem_ScoreboardRow* ScoreMutableRow(const GLYNT_HUDItem_ListRow* pxSelected)
{
    const GLYNT_HUDItem_ScoreboardRow* pxRow = dynamic_cast<const GLYNT_HUDItem_ScoreboardRow*>(pxSelected);
    // The index test matters because the footer row stores a player count where a player row
    // stores a GUID. Without it that count could be passed on as a player to mute.
    if (!pxRow || pxRow->GetRowIndex() < 0 || !pxRow->IsVoiceShown() || !ScoreVoiceChatActive())
        return nullptr;
    // A player on this machine gives null, so neither a mute hint nor a mute toggle is offered for
    // him.
    return GLYNT_GameContext::IsLocalPlayerEntity(pxRow->GetPlayerGuid()) ? nullptr : pxRow;
}
} // namespace

// ---- Row ------------------------------------------------------------------------------------------------------

GLYNT_HUDItem_ScoreboardRow::GLYNT_HUDItem_ScoreboardRow(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_ListRow(pxParent), m_iClass(iClass < 0 || iClass > 2 ? 0 : iClass)
{
    for (s32 i = 0; i < NUM_COLUMNS; ++i)
    {
        m_apxCells[i] = TEVRA_NEW GLYNT_HUDItem_TextCell(this, m_iClass, SCORE_COLUMNS[i].uChars, SCORE_COLUMNS[i].iAlign);
        AddCell(m_apxCells[i]);
    }
    // The speaker mark is a child of the row but is not added as a cell, so it takes no share of
    // the width. It stays hidden until SetValues shows it.
    m_pxSpeaker = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, SPEAKER_CHARS);
    if (m_pxSpeaker)
    {
        m_pxSpeaker->SetHAlign(1);
        // SetValues uses the focus flag of this box to mean "talking", so the mark pulses while
        // the player speaks, whether or not the row is selected.
        m_pxSpeaker->SetPulseWhenFocused(true);
        m_pxSpeaker->SetVisible(false, true);
    }
}

// One bar is lost per full 60 of ping: 0 to 59 gives 5 bars, 130 gives 5 - 2 = 3, and 300 or more
// gives 0. The clamp also holds a negative ping at 5.
s32 GLYNT_HUDItem_ScoreboardRow::PingBars(s32 iPing)
{
    const s32 iBars = 5 - iPing / 60;
    return iBars < 0 ? 0 : (iBars > 5 ? 5 : iBars);
}

// Five bars are written whatever the ping; a colour code placed after the good ones recolours the
// rest. A ping of 130 gives three bars, the code, then two bars. The full text needs 7 characters
// with its terminator, and a smaller buffer gets a shortened text that is still terminated.
void GLYNT_HUDItem_ScoreboardRow::FormatPingBars(s32 iPing, char16_t* pwcOut, u32 uCapacity)
{
    if (!pwcOut || uCapacity == 0)
        return;
    const s32 iBars = PingBars(iPing);
    u32 uAt = 0;
    // The loop runs a sixth time, without a bar, so that a full score of 5 bars still reaches its
    // colour code after the last one.
    for (s32 i = 0; i < 6 && uAt + 1 < uCapacity; ++i)
    {
        if (i == iBars)
            pwcOut[uAt++] = MISSING_BARS_COLOUR;
        // The room is tested again because the colour code may just have taken the last free place
        // before the terminator.
        if (i < 5 && uAt + 1 < uCapacity)
            pwcOut[uAt++] = u'|';
    }
    pwcOut[uAt] = u'\0';
}

void GLYNT_HUDItem_ScoreboardRow::SetValues(const Values& rxValues)
{
    m_uPlayer = rxValues.uPlayer;
    m_bStarting = rxValues.bStarting;
    m_bVoiceShown = rxValues.bVoiceShown;
    m_bMuted = rxValues.bMuted;
    if (GLYNT_HUDItem_BufferedTextBox* pxBox = CellBox(m_apxCells[1]))
    {
        // Positions count from 1, so 0 or less means no position and leaves the cell blank; the
        // footer passes -1 for this.
        if (rxValues.iPosition < 1)
            pxBox->SetLiteralText(u"");
        else
            pxBox->SetText(u"%d", rxValues.iPosition);
    }
    if (GLYNT_HUDItem_BufferedTextBox* pxBox = CellBox(m_apxCells[3]))
        pxBox->SetLiteralText(rxValues.pwcName);
    const s32 aiCounts[3] = {rxValues.iKills, rxValues.iDeaths, rxValues.iThird};
    for (s32 i = 0; i < 3; ++i)
        if (GLYNT_HUDItem_BufferedTextBox* pxBox = CellBox(m_apxCells[5 + i]))
            pxBox->SetText(u"%d", aiCounts[i]);
    if (GLYNT_HUDItem_BufferedTextBox* pxBox = CellBox(m_apxCells[4]))
    {
        if (GLYNT_Core_Data::Get().GetCurrentGameRules().IsScoreMeasuredInTime())
        {
            // Whole hours are dropped so that the minutes keep two digits: 3725 seconds becomes
            // 125 and reads 02:05.
            const s32 iSeconds = rxValues.iScore % 3600;
            if (rxValues.bCarries)
                pxBox->SetText(u"%02d:%02d %lc", iSeconds / 60, iSeconds % 60, CARRIER_GLYPH);
            else
                pxBox->SetText(u"%02d:%02d", iSeconds / 60, iSeconds % 60);
        }
        else if (rxValues.bCarries)
            pxBox->SetText(u"%d %lc", rxValues.iScore, CARRIER_GLYPH);
        else
            pxBox->SetText(u"%d", rxValues.iScore);
    }
    GLYNT_HUDItem_BufferedTextBox* pxPing = CellBox(m_apxCells[2]);
    // Rows that stand for no single player have a negative index. They get the texts above but no
    // ping bars or speaker mark, and the early return leaves the mark's visibility as it was.
    if (GetRowIndex() < 0)
    {
        if (pxPing)
            pxPing->SetLiteralText(u"");
        if (m_pxSpeaker)
            m_pxSpeaker->SetLiteralText(u"");
        return;
    }
    if (pxPing)
    {
        char16_t awcBars[PING_CHARS] = {};
        FormatPingBars(rxValues.iPing, awcBars, PING_CHARS);
        pxPing->SetLiteralText(awcBars);
    }
    if (!m_pxSpeaker)
        return;
    // Two conditions are joined here: the caller's voice flag and a running external network. The
    // network is checked at each call, so the mark disappears at the next refresh after it stops.
    m_pxSpeaker->SetVisible(rxValues.bVoiceShown && GLYNT_NetworkRole::IsExternalNetworkActive(), true);
    m_pxSpeaker->SetFocused(rxValues.bTalking);
    m_pxSpeaker->SetText(u"%lc", static_cast<s32>(rxValues.bTalking ? SPEAKER_TALKING_GLYPH : SPEAKER_SILENT_GLYPH));
    m_pxSpeaker->m_uColour = GLYNT_Font_System::GetColour(rxValues.bMuted ? 0 : 2, 1.0f);
}

// Gathers one score entry and the player's voice state into a Values and hands it to SetValues. A
// null entry clears the row and answers false, which tells Refresh to remove the row.
bool GLYNT_HUDItem_ScoreboardRow::SetFromScore(const GLYNT_PlayerScore* pxScore, s32 iPosition)
{
    if (!pxScore)
    {
        Clear();
        return false;
    }
    char16_t awcName[NAME_CHARS] = {};
    GLYNT_GameContext::FormatPlayerName(pxScore->m_uPlayerGuid, awcName, NAME_CHARS, 0, NAME_COLOUR);
    Values xValues;
    xValues.uPlayer = pxScore->m_uPlayerGuid;
    xValues.iPosition = iPosition;
    xValues.pwcName = awcName;
    xValues.iPing = pxScore->m_iPing;
    // The score is kept as a float and rounded to the nearest whole number, halves away from zero:
    // 12.5 shows as 13.
    xValues.iScore = static_cast<s32>(std::lround(pxScore->m_fScore));
    xValues.iKills = pxScore->m_iKills;
    xValues.iDeaths = pxScore->m_iDeaths;
    xValues.iThird = pxScore->m_iMedics;
    // The speaker mark: the player is heard on this machine's voice chat.
    const GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(pxScore->m_uPlayerGuid);
    // The client entity can be missing while the score entry exists. The flag then stays false,
    // which also guards the use of pxPlayer below.
    xValues.bVoiceShown =
        pxPlayer && GLYNT_Multiplayer_Voice_System::IsVoiceOn() && GLYNT_GameContext::GetShouldUseVoiceChat();
    if (xValues.bVoiceShown)
    {
        xValues.bMuted = GLYNT_Multiplayer_Voice_System::IsPlayerMuted(pxScore->m_uPlayerGuid);
        xValues.bTalking = pxPlayer->IsVoiceHeard();
    }
    SetValues(xValues);
    return true;
}

void GLYNT_HUDItem_ScoreboardRow::Clear()
{
    for (GLYNT_HUDItem_TextCell* pxCell : m_apxCells)
        if (GLYNT_HUDItem_BufferedTextBox* pxBox = CellBox(pxCell))
            pxBox->SetLiteralText(u"");
    // The GUID and voice flags are reset along with the texts, so that ScoreMutableRow cannot
    // offer to mute the player who was shown here before.
    m_uPlayer = TEVRA_GUID_UNREGISTERED;
    m_bVoiceShown = false;
    m_bMuted = false;
    if (m_pxSpeaker)
        m_pxSpeaker->SetVisible(false, true);
}

const char16_t* GLYNT_HUDItem_ScoreboardRow::GetCellText(s32 iColumn) const
{
    const GLYNT_HUDItem_BufferedTextBox* pxBox =
        iColumn >= 0 && iColumn < NUM_COLUMNS ? CellBox(m_apxCells[iColumn]) : nullptr;
    return pxBox ? pxBox->GetText() : nullptr;
}

bool GLYNT_HUDItem_ScoreboardRow::UpdateSelf()
{
    const bool bFocused = IsFocused();
    // A starting player's colour outranks the focus colour, so such a row does not change text
    // colour when selected. Rows with a negative index ignore the starting flag.
    const u32 uText = GLYNT_Font_System::GetColour(m_bStarting && GetRowIndex() >= 0 ? 4 : (bFocused ? 7 : 5), 1.0f);
    for (s32 i = 0; i < NUM_COLUMNS; ++i)
        if (GLYNT_HUDItem_TextButton* pxText = m_apxCells[i]->GetTextItem())
            pxText->m_uColour = uText;
    return GLYNT_HUDItem_ListRow::UpdateSelf();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ScoreboardRow::OnRectChanged
//   The row spans its list; the columns share its width by their weights (the third count only in team games).
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ScoreboardRow::OnRectChanged()
{
    // The parent's width is used rather than the row's own, so header, player and footer rows of
    // one list get matching columns.
    const f32 fWidth = GetParent() ? GetParent()->GetRect().fWidth : GetRect().fWidth;
    const bool bTeam = IsTeamGameNow();
    f32 fSum = 0.0f;
    for (s32 i = 0; i < NUM_COLUMNS; ++i)
        if (i != THIRD_COLUMN || bTeam)
            fSum += SCORE_COLUMNS[i].afWeights[m_iClass];
    // For class 0 the weights add up to 870 in a team game and 780 otherwise. In a list 870 wide
    // the name column is therefore 300 wide with the third count and about 335 without it.
    const f32 fUnit = fSum > 0.0f ? fWidth / fSum : 0.0f;
    for (s32 i = 0; i < NUM_COLUMNS; ++i)
    {
        // The small threshold hides columns of weight 0 and, when the list has no width yet, all
        // the others as well.
        const bool bShown = (i != THIRD_COLUMN || bTeam) && SCORE_COLUMNS[i].afWeights[m_iClass] * fUnit > 0.0001f;
        const f32 fCellWidth = bShown ? SCORE_COLUMNS[i].afWeights[m_iClass] * fUnit : 0.0f;
        GLYNT_HUDRect xRect = m_apxCells[i]->GetRect();
        xRect.fWidth = fCellWidth;
        m_apxCells[i]->MoveTo(xRect, true);
        m_apxCells[i]->SetVisible(bShown, true);
        if (i == 0 || i == NUM_COLUMNS - 1)
            m_apxCells[i]->SetBackgroundColour(0);
    }
    // The speaker mark lies over the name, at its right end.
    if (m_pxSpeaker)
    {
        m_pxSpeaker->m_xTextOffset = {0.0f, 0.0f};
        // This has to follow the loop, which gives the name cell its new width; placed earlier,
        // the mark would keep to the old one.
        m_pxSpeaker->MoveTo(m_apxCells[3]->GetRect(), true);
    }
    return GLYNT_HUDItem_ListRow::OnRectChanged();
}

// ---- Board ----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_ScoreBoard::GLYNT_HUDItem_ScoreBoard(GLYNT_HUDItem* pxParent, s32 iClass, s32 iType)
    : GLYNT_HUDItem_List(pxParent), m_iClass(iClass), m_iType(iType)
{
    // The header is an ordinary score row, so its captions line up with the columns below. It is
    // filled once here and Refresh does not touch it.
    GLYNT_HUDItem_ScoreboardRow* pxHeader = TEVRA_NEW GLYNT_HUDItem_ScoreboardRow(this, iClass);
    SetHeader(pxHeader);
    GLYNT_HUDItem_ScoreboardRow::Values xCaptions;
    const char16_t* pwcName = GLYNT_Text_Enums::GetText(TEXT_NAME_CAPTION);
    xCaptions.pwcName = pwcName ? pwcName : u"";
    pxHeader->SetValues(xCaptions);
    m_pxFooterRow = TEVRA_NEW GLYNT_HUDItem_ScoreboardRow(this, iClass);
    SetFooter(m_pxFooterRow);
    GetBackground()->SetColour(GLYNT_Font_System::GetColour(m_iType == 1 ? 16 : (m_iType == 2 ? 15 : 11), BOARD_ALPHA));
    RequestRefresh();
}

// Type 1 is the alpha team and type 2 the beta team. Any other type answers the deathmatch team,
// but Refresh does not ask for a team on type 0, where it lists everybody.
s32 GLYNT_HUDItem_ScoreBoard::GetTeam() const
{
    return m_iType == 1 ? GLYNT_TEAM_MP_ALPHA : (m_iType == 2 ? GLYNT_TEAM_MP_BETA : GLYNT_TEAM_DEATHMATCH);
}

GLYNT_HUDItem_ListRow* GLYNT_HUDItem_ScoreBoard::CreateRow()
{
    return TEVRA_NEW GLYNT_HUDItem_ScoreboardRow(this, m_iClass);
}

// Toggles the mute of the selected player. A hidden board returns an empty result, while a visible
// one answers with the accept sound even when the selected row cannot be muted. The row shows the
// new state once a refresh has read it back from the voice system.
GLYNT_HUDInputResult GLYNT_HUDItem_ScoreBoard::OnAlternate()
{
    GLYNT_HUDInputResult xResult;
    if (!IsVisible())
        return xResult;
    if (const GLYNT_HUDItem_ScoreboardRow* pxRow = ScoreMutableRow(GetSelectedRow()))
        GLYNT_Multiplayer_Voice_System::SetPlayerMuted(pxRow->GetPlayerGuid(), !pxRow->IsMuted());
    xResult.iSound = GLYNT_HUDInputResult::SOUND_ACCEPT;
    return xResult;
}

bool GLYNT_HUDItem_ScoreBoard::UpdateSelf()
{
    m_fRefreshTimer -= Tevra_Timers::GetFrameTime();
    // The timer is set to the full period instead of having it added, so one very long frame asks
    // for one refresh and not for several.
    if (m_fRefreshTimer < 0.0f)
    {
        m_fRefreshTimer = REFRESH_SECONDS;
        RequestRefresh();
    }
    return GLYNT_HUDItem_List::UpdateSelf();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ScoreBoard::Refresh
//   The rows follow the score table in scoreboard order: everybody on a board of type 0, the board's team on the
//   others. The footer sums the counted players (the team's own score where the team has one).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_ScoreBoard::Refresh()
{
    // Before the score table exists the board lists nobody.
    if (GLYNT_Score_System::IsInitialised())
        GLYNT_Score_System::SetSortType(GLYNT_SCORE_SORT_SCOREBOARD);
    // Counts the rows filled, apart from the table index n. If entry 1 is unregistered, entries 0
    // and 2 fill rows 0 and 1 and show positions 1 and 2, without a gap.
    s32 iRow = 0;
    s32 iPlayers = 0;
    s32 aiSums[5] = {}; // score, kills, deaths, third count, ping
    for (s32 n = 0; n < MAX_ROWS; ++n)
    {
        const GLYNT_PlayerScore* pxScore = !GLYNT_Score_System::IsInitialised() ? nullptr
                                           : m_iType == 0 ? GLYNT_Score_System::GetPlayerScoreByIndex(n)
                                                          : GLYNT_Score_System::GetPlayerScoreOfTeam(GetTeam(), n);
        // A null entry marks the end of the list, whereas an unregistered GUID is only a hole to
        // step over.
        if (!pxScore)
            break;
        if (pxScore->m_uPlayerGuid == TEVRA_GUID_UNREGISTERED)
            continue;
        ++iPlayers;
        aiSums[0] += static_cast<s32>(std::lround(pxScore->m_fScore));
        aiSums[1] += pxScore->m_iKills;
        aiSums[2] += pxScore->m_iDeaths;
        aiSums[3] += pxScore->m_iMedics;
        aiSums[4] += pxScore->m_iPing;
        // Existing rows are refilled in place and new ones added only when the table has grown, so
        // a periodic refresh does not rebuild the list.
        GLYNT_HUDItem_ListRow* pxRow = iRow < GetRowCount() ? GetRow(iRow) : AddRow();
        GLYNT_HUDItem_ScoreboardRow* pxScoreRow = static_cast<GLYNT_HUDItem_ScoreboardRow*>(pxRow);
        if (!pxScoreRow)
            break;
        // Must come before SetFromScore, because SetValues blanks the ping and skips the speaker
        // mark while the index is negative.
        pxScoreRow->SetRowIndex(iRow);
        if (pxScoreRow->SetFromScore(pxScore, iRow + 1))
            ++iRow;
        else
            RemoveRow(pxScoreRow);
    }
    // Rows left over from a longer table are taken off the end, so the indices of the rows just
    // filled stay valid.
    while (GetRowCount() > iRow)
        RemoveRow(GetRow(GetRowCount() - 1));

    // The test also keeps an empty board from dividing by zero.
    if (iPlayers > 0)
        aiSums[4] /= iPlayers;
    else
        m_pxFooterRow->Reset();
    if (m_iType != 0 && GLYNT_Score_System::IsInitialised())
        if (const GLYNT_TeamScore* pxTeam = GLYNT_Score_System::GetTeamScore(GetTeam()))
            aiSums[0] = static_cast<s32>(std::lround(pxTeam->m_fScore));
    char16_t awcName[FOOTER_NAME_CHARS] = {};
    const char16_t* pwcPlayers = GLYNT_Text_Enums::GetText(TEXT_PLAYERS);
    Tevra_String::PrintfWide(awcName, u"%ls(%d)", FOOTER_NAME_CHARS, true, pwcPlayers ? pwcPlayers : u"", iPlayers);
    GLYNT_HUDItem_ScoreboardRow::Values xFooter;
    // For the footer this field carries the number of players and not a GUID, so it must not be
    // used to look up a player.
    xFooter.uPlayer = static_cast<Tevra_Guid>(iPlayers);
    xFooter.iPosition = -1;
    xFooter.pwcName = awcName;
    xFooter.iPing = aiSums[4];
    xFooter.iScore = aiSums[0];
    xFooter.iKills = aiSums[1];
    xFooter.iDeaths = aiSums[2];
    xFooter.iThird = aiSums[3];
    m_pxFooterRow->SetValues(xFooter);
    GLYNT_HUDItem_List::Refresh();
}

// ---- Page -----------------------------------------------------------------------------------------------------

GLYNT_HUDItem_ScoreboardPage::GLYNT_HUDItem_ScoreboardPage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"Scoreboard", pxParent, iClass, PART_FRAME | PART_FOOTER)
{
    if (pxParent)
        MoveTo(pxParent->GetLocalRect(), true);
    const char16_t* pwcTitle = GLYNT_Text_Enums::GetText(TEXT_TITLE);
    SetTitle(pwcTitle ? pwcTitle : u"");
    m_pxPanel = TEVRA_NEW GLYNT_HUDItem_ScoreboardPanel(this, iClass);
    // A starting value only: UpdateSelf sets the hints again from the selected row at each update.
    if (GLYNT_HUDItem_MenuFooter* pxFooter = static_cast<GLYNT_HUDItem_MenuFooter*>(GetFooter()))
        pxFooter->SetHints(ScoreVoiceChatActive() ? HINTS | HINT_MUTE : HINTS);
}

void GLYNT_HUDItem_ScoreboardPage::Open()
{
    // The tab key may still be held from opening the page. OnTab ignores it until UpdateSelf has
    // seen the key up once, so the same press cannot open and close the page.
    m_bTabReleased = false;
    GLYNT_HUDItem_MenuPage::Open();
    if (m_pxPanel)
        m_pxPanel->RequestRefresh();
}

// The hint names what the button would do, so a muted player gets the unmute hint. It uses the
// same row test as the board's OnAlternate, which keeps hint and action in step; 0 adds no hint.
u32 GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(const GLYNT_HUDItem_ListRow* pxSelected)
{
    const GLYNT_HUDItem_ScoreboardRow* pxRow = ScoreMutableRow(pxSelected);
    return !pxRow ? 0u : (pxRow->IsMuted() ? HINT_UNMUTE : HINT_MUTE);
}

bool GLYNT_HUDItem_ScoreboardPage::UpdateSelf()
{
    if (GLYNT_HUDItem_MenuFooter* pxFooter = static_cast<GLYNT_HUDItem_MenuFooter*>(GetFooter()))
        pxFooter->SetHints(HINTS | GetVoiceHint(m_pxPanel ? m_pxPanel->GetSelectedRow() : nullptr));
    // The key state is polled because the release is what matters here, while OnTab is only
    // concerned with the tab input itself.
    if (!GLYNT_Input::IsActionDown(static_cast<u32>(GLYNT_HUDItem_GameDesktop::GetMenuKey(GLYNT_HUDPlayerInputs::ACTION_TAB)),
                                   GLYNT_HUDPlayerInputs::MENU_INPUT_BITS))
        m_bTabReleased = true;
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// The page does not close itself but asks the desktop, by local player index. Without a desktop,
// or with a negative index, nothing happens here.
void GLYNT_HUDItem_ScoreboardPage::CloseFromInput()
{
    if (GLYNT_HUDItem_GameDesktop::Exists() && GetLocalPlayerIndex() >= 0)
        GLYNT_HUDItem_GameDesktop::Get()->SetScoreboardPageOpen(GetLocalPlayerIndex(), false);
}

GLYNT_HUDInputResult GLYNT_HUDItem_ScoreboardPage::OnBack()
{
    CloseFromInput();
    return GLYNT_HUDItem_MenuPage::OnBack();
}

GLYNT_HUDInputResult GLYNT_HUDItem_ScoreboardPage::OnTab()
{
    if (m_bTabReleased)
        CloseFromInput();
    return GLYNT_HUDItem_MenuPage::OnTab();
}

// The panel chooses the focus, so that input reaches one of its boards; the page's own target is
// the fallback when there is no panel.
GLYNT_HUDItem* GLYNT_HUDItem_ScoreboardPage::GetFocusTarget()
{
    return m_pxPanel ? m_pxPanel->GetFocusTarget() : GLYNT_HUDItem_MenuPage::GetFocusTarget();
}

GLYNT_HUDItem_ScoreBoard* GLYNT_HUDItem_ScoreboardPage::GetBoard(s32 iType) const
{
    return m_pxPanel ? m_pxPanel->GetBoard(iType) : nullptr;
}
