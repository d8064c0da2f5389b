#pragma once
// The front end: a stack of up to 10 screens (GLYNT_FE_ScreenList), the screen shown with its enter and leave
// transitions (a push or pop first plays the old screen's 0.2 s leave, then the new one's 0.2 s enter), one modal
// screen, a fade of the whole front end (0.5 s), the backdrop and the mouse pointer. The core starts it in its
// front-end state (and, for the pause menu, from the pause state), runs Update and Draw each frame, and when it
// has faded out reads the result it was left with:
//   0 resume (a pause) / nothing   1 quit the game (the pause menu's Quit)   2 restart from the checkpoint
//   3 restart the mission (from the checkpoint when there is one)   4 end the program   5 start the chosen mission
//   6 the development front end (its network games)

#include "Independent/Core/Tevra_Types.h"

class GLYNT_FE_Screen;
class Tevra_UI_Element;
struct GLYNT_Mission;

class GLYNT_FE
{
public:
    static constexpr u32 MAX_SCREENS = 10;
    static constexpr f32 FADE_SPEED = 2.0f;
    static constexpr u32 MESSAGE_BOX_OPEN = 4;
    static constexpr f32 MOUSE_ACTIVE_SECONDS = 1.0f;

    enum eAction : s32
    {
        ACTION_UP = 0,
        ACTION_DOWN = 1,
        ACTION_LEFT = 2,
        ACTION_RIGHT = 3,
        ACTION_ACCEPT = 4,
        ACTION_BACK = 5,
    };
    enum eResult : s32
    {
        RESULT_RESUME = 0,
        RESULT_QUIT_GAME = 1,
        RESULT_LOAD_CHECKPOINT = 2,
        RESULT_RESTART = 3,
        RESULT_QUIT_PROGRAM = 4,
        RESULT_START_MISSION = 5,
        RESULT_NETWORK_GAME = 6,
    };
    enum eEntryMode : s32
    {
        ENTRY_SPLASH = 0,
        ENTRY_DEMO_MENU = 2,
        ENTRY_OPTIONS_RESTORED = 3,
    };

    // What the front end asks of the running game (installed by the game's start-up).
    struct Hooks
    {
        bool (*pfnHasCheckpoint)() = nullptr;  // a checkpoint has been saved in this level
        bool (*pfnLoadCheckpoint)() = nullptr; // puts the level back to it; false when that failed
        void (*pfnRestartMission)() = nullptr; // the current mission from its start
        void (*pfnOpenWebPage)(const char* pcPath) = nullptr;
    };
    static void SetHooks(const Hooks& rxHooks);

    // Loads the front end's layout files, makes the screens and, outside a game, starts on the screen the entry
    // mode chooses.
    static void Initialise(bool bInGame);
    static void Update();
    static void Draw();
    // Activates the front end on one screen (the pause state opens screen 13 this way).
    static void Start(s32 iScreenID, bool bFadeToBlack);
    // True once after the front end has faded out.
    static bool ConsumeRequest();
    static s32 GetResult();
    static void Reset();
    static bool IsActive();
    static bool IsInGame();

    // ---- Called by the screens ----
    static void PushScreen(s32 iScreenID);
    static void PopScreen();
    static void Exit(s32 iResult, bool bFadeToBlack);
    static void SaveScreenStack();
    static void RestoreScreenStack();
    static void SetEntryMode(s32 iMode);
    static s32 GetEntryMode();
    static void ShowMessageBoxYesNo(const char16_t* pwcTitle, const char16_t* pwcMessage);
    static u32 GetMessageBoxAnswer();
    static void SetMessageBoxAnswer(u32 uAnswer);
    static bool IsActionPressed(s32 iAction);
    static bool IsMouseClickOn(Tevra_UI_Element* pxElement);
    static bool IsMouseOver(Tevra_UI_Element* pxElement);
    static bool IsBusy();
    static u32 GetPulseColour(u32 uColour);
    static void BeginFadeIn();
    static void BeginFadeOut(bool bToBlack);
    static void DrawFade(f32 fLevel);
    static void OpenMemoryCardScreen();
    // The customer's web page at the path, through the installed hook (which refuses it under the loopback guard).
    static void OpenWebPage(const char* pcPath);
    // The mission Start chose, which the core makes current when it takes the result.
    static void SetChosenMission(const GLYNT_Mission* pxMission);
    static const GLYNT_Mission* GetChosenMission();

    // State for tests and reports.
    static s32 GetTopIndex();
    static s32 GetShownIndex();
    static s32 GetScreenAt(s32 iIndex);
    static s32 GetTopScreenID();
    static f32 GetFadeLevel();
    static bool IsFading();
    static GLYNT_FE_Screen* GetModalScreen();
};
