#pragma once
// The fixed layout rectangles of the in-game menus: where pages and widgets place their children, one rectangle per
// screen-size class (0 full screen, 1 half, 2 quarter), in virtual units relative to the owner. The game page's
// own table is indexed by the player-count index instead (1 for one local player, 2..4 for more).

#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"

namespace GLYNT_HUDLayout
{
enum eEntry : s32
{
    PAGE_TITLE,
    FOOTER,
    FOOTER_HINT_1,
    FOOTER_HINT_2,
    FOOTER_HINT_3,
    FOOTER_HINT_4,
    SELECTOR,
    WHEEL_CENTRE,
    WHEEL_BACK_LEFT,
    WHEEL_BACK_RIGHT,
    WHEEL_BACK_UP,
    WHEEL_BACK_DOWN,
    WHEEL_ARROW_LEFT,
    WHEEL_ARROW_RIGHT,
    WHEEL_ARROW_UP,
    WHEEL_ARROW_DOWN,
    WHEEL_LABEL_LEFT,
    WHEEL_LABEL_RIGHT,
    WHEEL_LABEL_UP,
    WHEEL_LABEL_DOWN,
    WHEEL_COUNT_1,
    WHEEL_COUNT_2,
    OBJECTIVES_LIST,
    STATUS_PANELS_A,
    STATUS_PANELS_B,
    ANNOUNCEMENT_TICKER,
    TEAM_ICON,
    ANNOUNCEMENT_POPUP,
    GAME_INFO_PANEL,
    REINFORCEMENT_TEXT,
    AWARD_LISTS,
    AWARD_TEXT,
    OWN_AWARDS_TEXT,
    SCORE_MODE_LINE,
    SCORE_PLAYERS_LINE,
    SCORE_LIMIT_LINE,
    SCORE_BOARD_ALL,
    SCORE_BOARD_1,
    SCORE_BOARD_2,
    CHAT_INPUT,
    IDLE_TIME_BAR,
    IDLE_TEXT_BOX,
    INTERRUPT_TITLE, // connection problems, state request and spawn-parameters request pages
    VOICE_TALKERS,
    GAME_HIDDEN_PANEL,
    NUM_ENTRIES,
};

enum eGameEntry : s32
{
    GAME_CLOCK,
    GAME_HILL_MARKERS,
    GAME_SPAWN_MARKERS,
    GAME_BOMB_COUNTERS,
    GAME_EVENT_FEED_COPY,
    GAME_INFO_COPY,
    GAME_VOTE_NOTICE,
    NUM_GAME_ENTRIES,
};

constexpr s32 NUM_CLASSES = 3;

// A class or entry out of range is reported and gives class 0's or the first entry's rectangle.
GLYNT_HUDRect Get(s32 iEntry, s32 iClass);
GLYNT_HUDRect GetForPlayerCount(s32 iEntry, s32 iPlayerCountIndex);
} // namespace GLYNT_HUDLayout
