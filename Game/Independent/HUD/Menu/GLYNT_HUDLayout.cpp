/*
 * Answers where a menu page or widget sits by plain table lookup, with nothing computed from the
 * screen. One table is indexed by entry and screen-size class, the other by game-page entry and by
 * whether there is one local player or several. The lookups take plain integers, so each index is
 * checked and, when out of range, replaced by a usable one before the table is read. The tables
 * are constant and there is no other state, so the calls need no order.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// One entry's rectangles for the screen-size classes. A row's position in the table is its only
// link to the enum, so a new entry needs its row at the same place. A forgotten row still
// compiles: the rows after it move up by one entry and the last entry is left with a
// value-initialised rectangle.
struct Row
{
    // The rectangles stand in class order. If NUM_CLASSES grows, the existing rows still compile
    // but leave the new class without numbers of its own.
    GLYNT_HUDRect axClass[GLYNT_HUDLayout::NUM_CLASSES];
};

// For entries that look the same in the three classes. The outer braces are the row, the next its
// array, the inner ones the rectangles as x, y, width and height. The macro is written for exactly
// three classes and is undefined again after the table.
#define SAME3(x, y, w, h) {{{x, y, w, h}, {x, y, w, h}, {x, y, w, h}}}

// In the order of GLYNT_HUDLayout::eEntry.
constexpr Row s_axRows[GLYNT_HUDLayout::NUM_ENTRIES] = {
    {{{48, 32, 928, 82}, {32, 32, 960, 74}, {32, 24, 448, 64}}},        // PAGE_TITLE
    {{{0, 640, 1024, 128}, {0, 320, 1024, 64}, {0, 320, 512, 64}}},     // FOOTER
    {{{576, 0, 400, 48}, {576, 0, 400, 48}, {256, 0, 224, 48}}},        // FOOTER_HINT_1
    {{{576, 48, 400, 48}, {48, 0, 400, 48}, {32, 0, 224, 48}}},         // FOOTER_HINT_2
    {{{48, 0, 400, 48}, {48, 0, 400, 48}, {32, 0, 224, 48}}},           // FOOTER_HINT_3
    {{{48, 48, 400, 48}, {48, 0, 400, 48}, {32, 0, 224, 48}}},          // FOOTER_HINT_4
    {{{272, 0, 480, 96}, {272, 0, 480, 64}, {116, 0, 280, 64}}},        // SELECTOR
    SAME3(452, 339, 120, 90),                                           // WHEEL_CENTRE
    SAME3(256, 339, 260, 90),                                           // WHEEL_BACK_LEFT
    SAME3(506, 339, 354, 90),                                           // WHEEL_BACK_RIGHT
    SAME3(467, 205, 90, 190),                                           // WHEEL_BACK_UP
    SAME3(467, 379, 90, 240),                                           // WHEEL_BACK_DOWN
    SAME3(528, 433, 286, 45),                                           // WHEEL_ARROW_LEFT
    SAME3(550, 433, 300, 45),                                           // WHEEL_ARROW_RIGHT
    SAME3(528, 433, 286, 45),                                           // WHEEL_ARROW_UP
    SAME3(528, 433, 340, 45),                                           // WHEEL_ARROW_DOWN
    SAME3(552, 435, 240, 40),                                           // WHEEL_LABEL_LEFT
    SAME3(552, 435, 300, 40),                                           // WHEEL_LABEL_RIGHT
    SAME3(552, 435, 240, 40),                                           // WHEEL_LABEL_UP
    SAME3(570, 435, 240, 40),                                           // WHEEL_LABEL_DOWN
    {{{350, 270, 286, 45}, {350, 260, 286, 45}, {350, 250, 286, 45}}},  // WHEEL_COUNT_1
    SAME3(350, 450, 286, 45),                                           // WHEEL_COUNT_2
    {{{24, 208, 768, 336}, {24, 64, 768, 160}, {24, 64, 768, 160}}},    // OBJECTIVES_LIST
    {{{756, 48, 200, 72}, {744, 24, 212, 72}, {318, 24, 162, 64}}},     // STATUS_PANELS_A
    {{{756, 118, 200, 72}, {744, 92, 212, 72}, {318, 82, 162, 64}}},    // STATUS_PANELS_B
    {{{256, 560, 512, 48}, {256, 320, 512, 32}, {32, 320, 320, 32}}},   // ANNOUNCEMENT_TICKER
    {{{912, 524, 48, 48}, {908, 162, 40, 40}, {416, 162, 40, 40}}},     // TEAM_ICON
    {{{256, 336, 512, 96}, {256, 160, 512, 64}, {64, 144, 384, 64}}},   // ANNOUNCEMENT_POPUP
    {{{48, 160, 800, 400}, {48, 92, 928, 200}, {32, 92, 448, 200}}},    // GAME_INFO_PANEL
    {{{0, 256, 1024, 82}, {0, 192, 1024, 74}, {0, 192, 512, 64}}},      // REINFORCEMENT_TEXT
    {{{80, 148, 896, 384}, {64, 120, 896, 192}, {16, 128, 480, 192}}},  // AWARD_LISTS
    {{{64, 560, 896, 144}, {128, 542, 768, 124}, {32, 340, 448, 48}}},  // AWARD_TEXT
    {{{128, 334, 768, 100}, {128, 160, 768, 64}, {64, 168, 384, 48}}},  // OWN_AWARDS_TEXT
    {{{341, 32, 341, 48}, {341, 64, 341, 32}, {32, 64, 448, 32}}},      // SCORE_MODE_LINE
    {{{683, 32, 277, 48}, {576, 64, 384, 32}, {288, 64, 192, 32}}},     // SCORE_PLAYERS_LINE
    {{{64, 32, 277, 48}, {64, 64, 384, 32}, {32, 64, 192, 32}}},        // SCORE_LIMIT_LINE
    {{{64, 126, 896, 416}, {64, 64, 896, 128}, {32, 64, 448, 128}}},    // SCORE_BOARD_ALL
    {{{64, 126, 896, 160}, {64, 64, 896, 64}, {32, 64, 448, 64}}},      // SCORE_BOARD_1
    {{{64, 388, 896, 160}, {64, 208, 896, 64}, {32, 208, 448, 64}}},    // SCORE_BOARD_2
    {{{128, 192, 768, 256}, {128, 64, 768, 200}, {64, 64, 256, 200}}},  // CHAT_INPUT
    SAME3(212, 384, 600, 64),                                           // IDLE_TIME_BAR
    SAME3(112, 320, 800, 64),                                           // IDLE_TEXT_BOX
    {{{256, 128, 512, 512}, {256, 64, 512, 256}, {64, 128, 384, 256}}}, // INTERRUPT_TITLE
    SAME3(48, 396, 320, 48),                                            // VOICE_TALKERS
    {{{24, 348, 256, 48}, {48, 348, 256, 48}, {48, 348, 256, 48}}},     // GAME_HIDDEN_PANEL
};

#undef SAME3

// One local player, then two to four.
constexpr GLYNT_HUDRect s_axGameRows[GLYNT_HUDLayout::NUM_GAME_ENTRIES][2] = {
    {{48, 48, 240, 48}, {876, 360, 148, 48}},   // GAME_CLOCK
    {{912, 176, 56, 56}, {834, 364, 40, 40}},   // GAME_HILL_MARKERS
    {{912, 176, 56, 56}, {834, 364, 40, 40}},   // GAME_SPAWN_MARKERS
    {{960, 176, 56, 56}, {834, 364, 40, 40}},   // GAME_BOMB_COUNTERS
    {{256, 368, 512, 32}, {256, 370, 512, 32}}, // GAME_EVENT_FEED_COPY
    {{256, 480, 512, 48}, {256, 480, 512, 48}}, // GAME_INFO_COPY
    {{48, 444, 320, 48}, {48, 444, 320, 48}},   // GAME_VOTE_NOTICE
};
} // namespace

// Get(TEAM_ICON, 2), for example, picks the third rectangle of that row: 416, 162, 40, 40.
GLYNT_HUDRect GLYNT_HUDLayout::Get(s32 iEntry, s32 iClass)
{
    // NUM_ENTRIES is a count and has no row, so it fails the check as well. After the report the
    // lookup goes on with the first row.
    if (!TEVRA_VERIFY(iEntry >= 0 && iEntry < NUM_ENTRIES, "Invalid layout entry."))
        iEntry = 0;
    // Checked apart from the entry, so a bad class still gives the right entry: Get(FOOTER, 3)
    // returns the full-screen 0, 640, 1024, 128.
    if (!TEVRA_VERIFY(iClass >= 0 && iClass < NUM_CLASSES, "Invalid screen size class."))
        iClass = 0;
    return s_axRows[iEntry].axClass[iClass];
}

// Expects a value of eGameEntry. Both enums start at 0 and the parameter is a plain integer, so a
// small eEntry value passes the check unreported: PAGE_TITLE would give the rectangle of
// GAME_CLOCK.
GLYNT_HUDRect GLYNT_HUDLayout::GetForPlayerCount(s32 iEntry, s32 iPlayerCountIndex)
{
    if (!TEVRA_VERIFY(iEntry >= 0 && iEntry < NUM_GAME_ENTRIES, "Invalid layout entry."))
        iEntry = 0;
    // This index counts from 1, unlike the class in Get, so 0 is reported and treated as one
    // player.
    if (!TEVRA_VERIFY(iPlayerCountIndex >= 1 && iPlayerCountIndex <= 4, "Invalid player count index."))
        iPlayerCountIndex = 1;
    // Two, three and four players share the second column: GAME_CLOCK gives 48, 48, 240, 48 for
    // index 1 and 876, 360, 148, 48 for index 3.
    return s_axGameRows[iEntry][iPlayerCountIndex == 1 ? 0 : 1];
}
