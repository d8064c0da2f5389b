#pragma once
// GLYNT_HUDItem_ScoreboardPanel: what the scoreboard page and the awards page show: one board for everybody, or
// the two team boards in a team game, and on a full screen three lines of game information above them (the game
// mode and map, the players against the places, and the score or time limit).

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_ListRow;
class GLYNT_HUDItem_ScoreBoard;

class GLYNT_HUDItem_ScoreboardPanel : public GLYNT_HUDItem
{
public:
    static constexpr s32 TEXT_SCORE_LIMIT = 1436;
    static constexpr s32 TEXT_TIME_LIMIT = 1437;
    static constexpr s32 TEXT_PLAYERS = 1443;
    static constexpr s32 TEXT_NONE = 245;
    enum eInfoLine : s32
    {
        INFO_MODE = 0,
        INFO_PLAYERS = 1,
        INFO_LIMIT = 2,
        NUM_INFO_LINES = 3,
    };

    // Fills its parent's local rectangle.
    GLYNT_HUDItem_ScoreboardPanel(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    bool OnRectChanged() override;
    bool CanFocus() const override { return true; }
    GLYNT_HUDItem* GetFocusTarget() override;

    // The info lines from the rules, the score table and the network; nothing without them (classes 1 and 2).
    bool RefreshInfo();
    // Every board reads the score table again at its next update.
    void RequestRefresh();
    // The selected row of the first board that is visible and focused; null when none is.
    GLYNT_HUDItem_ListRow* GetSelectedRow() const;

    // Board types 0 (everybody), 1 (team 4), 2 (team 5).
    GLYNT_HUDItem_ScoreBoard* GetBoard(s32 iType) const;
    GLYNT_HUDItem_BufferedTextBox* GetInfoLine(s32 iLine) const;

private:
    void ShowBoardsForRules();

    GLYNT_HUDItem_BufferedTextBox* m_apxInfo[NUM_INFO_LINES] = {};
    // In the order the panel keeps them: board types 0, 2, 1.
    GLYNT_HUDItem_ScoreBoard* m_apxBoards[3] = {};
    s32 m_iClass;
};
