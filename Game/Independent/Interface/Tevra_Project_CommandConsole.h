#pragma once
// The game's side of the engine's command console: the display it shows itself through (the engine's sliding
// panel, text scaled to the screen and tinted dark when it drops down), the key that drops it down and pulls it up
// (word 48 of local player 0's control bindings), and the word on which commands and variables may run.
//
// Every command and variable the game registers carries the machines it is meant for as its flag word (1 anywhere,
// 2 the server, 4 a client with local players, 18 a front end or the server, 20 a front end or a client). A line
// typed at this machine's console may run any of them: each checks where it stands itself. A line that came from
// another machine through the remote console runs only the server's commands (2 and 18): it may administer the
// game, never start programs, change folders or play for this machine's players.

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Rendering/Tevra_CommandConsole_Display.h"

class Tevra_Project_CommandConsole : public Tevra_CommandConsole_Display
{
public:
    static constexpr u32 TOGGLE_BINDING = 48;    // the control-binding word of the console key
    static constexpr f32 MIN_SCALE = 0.55f;
    static constexpr f32 MAX_SCALE = 0.85f;
    static constexpr u32 BACKGROUND_COLOUR = 0x60202020u;

    // The flag words of the registrations.
    static constexpr u32 FLAGS_ANYWHERE = 1;
    static constexpr u32 FLAGS_SERVER = 2;
    static constexpr u32 FLAGS_CLIENT = 4;
    static constexpr u32 FLAGS_FRONTEND_OR_SERVER = 18;
    static constexpr u32 FLAGS_FRONTEND_OR_CLIENT = 20;

    // The hooks, by the names the engine console knows them.
    static Tevra_CommandConsole_IO* Create();
    static bool IsTogglePressed();
    static bool PrepareShow();
    static bool MayHide();
    static bool MayExecute(u32 uFlags, u32 uIsCommand);

    // The console's text scale for a display of this height in pixels: 0.75 at 768, within 0.55..0.85.
    static f32 GetScaleForHeight(f32 fHeight);
    // The last pair MayExecute was asked about.
    static u32 GetLastFlags();
    static u32 GetLastIsCommand();

    // Fills the engine's hooks; pfnQuit is the "Quit" command's (the game's flow answers it).
    static void FillHooks(Tevra_CommandConsole::ProjectHooks& rxHooks, bool (*pfnQuit)());
};
