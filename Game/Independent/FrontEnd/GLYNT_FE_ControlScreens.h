#pragma once
// The control screens of the front end: the controls screen (5), the look screen (6: invert mouse and look
// sensitivity) and the binding screens for moving (7), shooting (8) and interacting (9). They edit a working copy
// of the current profile's control bindings, invert-mouse flag and look sensitivity; a key is captured
// over as many frames as the player takes (the game goes on meanwhile), a key another action already uses is
// swapped with it, and the copy reaches the profile by "Apply" or by a yes to the question on leaving.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_FE_Screen;
struct GLYNT_ControlBindings;

class GLYNT_FE_ControlScreens
{
public:
    static constexpr s32 SCREEN_LOOK = 6;
    static constexpr s32 SCREEN_CONTROLS = 5;
    static constexpr s32 SCREEN_MOVE = 7;
    static constexpr s32 SCREEN_SHOOT = 8;
    static constexpr s32 SCREEN_INTERACT = 9;

    // Makes the screen of the ID, or null for another ID.
    static GLYNT_FE_Screen* Make(s32 iID);

    // Copies the current profile's bindings, invert-mouse flag and look sensitivity into the working copy (the
    // options screen, before the controls).
    static void BeginEditing();
    static const GLYNT_ControlBindings& GetWorking();
    static bool GetWorkingInvertMouse();
    static f32 GetWorkingLookSensitivity();
    static bool HasUnappliedChanges();
    // Writes the working copy into the current profile's record (bindings, invert mouse, look sensitivity).
    static void Apply();

    // The name a key code is shown by ("ESC", "L-ARROW", "R", ...) into the buffer.
    static void GetKeyName(s32 iCode, char* pcBuffer, u32 uSize);
    // Gives word uWord the key; another word that held it (searched in the order the screens use) takes this
    // word's old key. Returns the word that gave the key up, or -1.
    static s32 Bind(GLYNT_ControlBindings& rxBindings, u32 uWord, s32 iKey);
};
