#pragma once
// What the input system asks of the platform, declared here and implemented by the platform layer (PC/Input).
//
// The platform side of the engine's input state. Key events from the window and button events from the mouse set
// held and latched flags per key code; once per frame the transfer turns them, with the mouse movement, the wheel,
// the typed characters and the active joystick, into the engine's key slots and analogue values.
//
// Held flags exist for codes 0..431 (set by key-down, cleared by key-up); latched flags for all 533 codes (set by
// key-down and by wheel and mouse-button events, cleared after each transfer), so that a key pressed and released
// between two frames is seen for one frame.

#include "Independent/Core/Tevra_Types.h"

class Tevra_PC_Input
{
public:
    static constexpr u32 NUM_KEY_CODES = 533;
    static constexpr u32 NUM_HELD_CODES = 432; // codes from here on are never held or latched from a key event
    static constexpr u32 NUM_ANALOGUES = 39;

    // The device layer (SDL's joystick and event subsystems here). True on success.
    static bool CreateDirectInput();
    static void ReleaseDirectInput();
    static bool IsDirectInputCreated();

    // Starts the platform input: the device layer, then the mouse and the joystick list. The active joystick is
    // chosen afterwards by the game's hook.
    static void Initialise();
    // Stops it: mouse, active joystick, joystick list (closing any open devices), device layer.
    static void Shutdown();

    // Key events; codes of 432 and above are ignored.
    static void KeyDown(u32 uCode);
    static void KeyUp(u32 uCode);
    // Latches a code for the next transfer (the wheel); codes of 533 and above are ignored.
    static void Latch(u32 uCode);
    static bool IsHeld(u32 uCode);
    static bool IsLatched(u32 uCode);
    // Clears every held and latched flag.
    static void ClearKeys();

    // Whether the system reports the key (virtual key = code - 256) down, or a lock key toggled on.
    static bool GetKeyState(u32 uCode);

    // The per-frame transfer into the engine's state: pauKeys holds 533 bytes already cleared, pafAnalogues 39
    // values already cleared; the frame's typed characters are handed out through the last two arguments. The
    // mouse's speed is its movement counts times the frame rate.
    static void UpdateFrame(f32 fFrameRate, u8* pauKeys, f32* pafAnalogues, const char16_t** ppcChars,
                            u32* puCharCount);

    // The active joystick's name slot behind an engine analogue value or key code, -1 for none.
    static s32 GetJoystickObjectForAnalogue(u32 uIndex);
    static s32 GetJoystickObjectForKey(u32 uCode);
};
