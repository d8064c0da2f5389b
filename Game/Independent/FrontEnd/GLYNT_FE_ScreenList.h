#pragma once
// The front end's screens, made when the front end starts and kept in a table by screen ID (25 entries, none
// where no screen exists). Each is bound to the UI layout of its page:
//
//   1 SplashMenu   2 DemoMenu   4 OptionsMenu   5 ControlsMenu   6 LookControlsMenu   7 MoveControlsMenu
//   8 ShootControlsMenu   9 InteractControlsMenu   10 GraphicsOptionsMenu   11 AudioOptionsMenu
//   12 GameOptionsMenu   13 PauseMenu   22 MessageBoxYesNo   23 ColorSelector   24 EndScreen
//
// Screens 1 and 2 exist only outside a game.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_FE_Screen;

class GLYNT_FE_ScreenList
{
public:
    static constexpr s32 NUM_SCREENS = 25;
    static constexpr s32 SCREEN_SPLASH = 1;
    static constexpr s32 SCREEN_DEMO_MENU = 2;
    static constexpr s32 SCREEN_OPTIONS = 4;
    static constexpr s32 SCREEN_AUDIO_OPTIONS = 11;
    static constexpr s32 SCREEN_PAUSE_MENU = 13;
    static constexpr s32 SCREEN_MESSAGE_BOX_YES_NO = 22;
    static constexpr s32 SCREEN_COLOR_SELECTOR = 23;
    static constexpr s32 SCREEN_END = 24;

    // What the screens ask of the game's flow and settings (installed by the game's start-up).
    struct Hooks
    {
        void (*pfnSaveSettingsIfChanged)() = nullptr;
        bool (*pfnIsCampaign)() = nullptr;
    };
    static void SetHooks(const Hooks& rxHooks);
    static const Hooks& GetHooks();

    static void Create(bool bInGame);
    static void Destroy();
    static GLYNT_FE_Screen* GetScreen(s32 iID);

    // The yes/no box's title and message.
    static void SetMessageBoxTexts(const char16_t* pwcTitle, const char16_t* pwcMessage);
    // The colour selector's choice.
    static bool WasColourChosen();
    static u32 GetChosenColour();
    static void ClearChosenColour();
};
