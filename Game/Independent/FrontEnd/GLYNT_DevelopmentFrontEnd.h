#pragma once
// The development front end: a plain menu drawn with the game's fonts and quads, in which the player picks what
// kind of game to play, its level and player count, and starts it, hosts it, or joins a game found on the
// network. The core runs it in its development-front-end state (the demo menu's "Network game" leads there): it
// initialises it on entry, updates it once per frame until it reports that it is done, then shuts it down and
// starts the chosen game, enters the real front end, or ends the program.
//
// Modes, each with the range of its count:
//   0 local game, 1 player, campaign         1 local game, 2 players, co-operative
//   2 local game, 2..4 players, sub-mode     3 network host with one local player, a limit of 2..32 players
//   4 join the chosen network game           5 network host without local players, a limit of 1..32 players
//   6 the real front end
// The sub-mode picks the category of modes 2..6: 0 campaign, 1 deathmatch, 2 team deathmatch.
//
// Rows: 0 mode, 1 sub-mode (shown, never chosen), 2 level, 3 count, 4 found game, 5 PLAY, 6 QUIT. The mode row
// can always be chosen, the level row where a level is picked (modes 0..3 and 5), the count row where the mode's
// range holds more than one count, the found-game row in mode 4, PLAY where it starts something (in mode 4 only
// with a game chosen), QUIT always.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Network_Session;
struct GLYNT_Mission;

class GLYNT_DevelopmentFrontEnd
{
public:
    enum eRow : s32
    {
        ROW_NONE = -1,
        ROW_MODE = 0,
        ROW_SUB_MODE = 1,
        ROW_LEVEL = 2,
        ROW_COUNT = 3,
        ROW_SESSION = 4,
        ROW_PLAY = 5,
        ROW_QUIT = 6,
        NUM_ROWS = 7,
    };
    enum eMode : s32
    {
        MODE_LOCAL = 0,
        MODE_LOCAL_COOP = 1,
        MODE_LOCAL_SPLIT = 2,
        MODE_HOST = 3,
        MODE_JOIN = 4,
        MODE_DEDICATED = 5,
        MODE_FRONT_END = 6,
        NUM_MODES = 7,
    };
    static constexpr s32 NUM_SUB_MODES = 3;
    static constexpr f32 MOUSE_ACTIVE_SECONDS = 1.0f;
    static constexpr u32 SESSION_ROW_CHARS = 160;

    // Where the found games come from (installed in tests; by default the network's session browser).
    struct SessionHooks
    {
        bool (*pfnStart)() = nullptr;
        void (*pfnStop)() = nullptr;
        void (*pfnUpdate)() = nullptr;
        u32 (*pfnGetCount)() = nullptr;
        const Tevra_Network_Session* (*pfnGetSession)(u32 uIndex) = nullptr;
    };
    static void SetSessionHooks(const SessionHooks& rxHooks);
    static void ResetSessionHooks();

    static void Initialise();
    // One frame: input, rows and the picture. True once the developer's choice is made (or the program is to end).
    static bool Update();
    static void Shutdown();

    // After Update reported done: the real front end is wanted (mode 6).
    static bool UseRealFrontEnd();
    // After Update reported done: the program is to end (Escape, Alt+F4 or QUIT).
    static bool IsQuitChosen();

    // The text of a found game's row ("-No Servers Available-" for none).
    static void FormatSessionRow(const Tevra_Network_Session* pxSession, char16_t* pwcText, u32 uSize);

    // State for tests, reports and the picture.
    static s32 GetMode();
    static s32 GetSubMode();
    static s32 GetCount();
    static s32 GetSelectedRow();
    static s32 GetSessionIndex();
    static const GLYNT_Mission* GetLevel();
    static bool IsRowSelectable(s32 iRow);
    static s32 GetCategory();
    // Back to the state of a program that has just started (mode 0, sub-mode 2, count 1).
    static void ResetState();
};
