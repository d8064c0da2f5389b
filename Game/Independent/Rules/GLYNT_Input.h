#pragma once
// The game-input permission mask: one 32-bit word, all bits set at start. Every gated query takes the caller's
// bits and answers as if nothing were pressed when none of them is set in the mask. Menus use bit 2: the front
// end and the pause menus clear all bits and enable 2; the game frame enables all bits at its start and end.
// Actions are the engine's 533 key slots.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Input
{
public:
    static constexpr u32 ALL_BITS = 0xFFFFFFFFu;
    static constexpr u32 MENU_BITS = 2;

    static void EnableInputMask(u32 uBits);
    static void DisableInputMask(u32 uBits);
    static bool IsInputMaskEnabled(u32 uBits);
    static bool IsInputMaskDisabled(u32 uBits);
    static u32 GetInputMask();

    static bool IsActionDown(u32 uAction, u32 uBits);
    static bool WasActionPressed(u32 uAction, u32 uBits);
    static bool WasActionReleased(u32 uAction, u32 uBits);
    static u8 GetActionState(u32 uAction, u32 uBits);
    static f32 GetAxisValue(u32 uAction, u32 uBits);
    static bool GetSystemKeyState(u32 uKeyCode, u32 uBits);
    static bool IsAnyKeyDown(u32 uBits);
    static bool IsAnyAnalogueMoved(u32 uBits);
    static bool IsAnyKeyNewlyPressed(u32 uBits);

    static bool WasActionReleasedUngated(u32 uAction);
    static u8 GetActionStateUngated(u32 uAction);
    static f32 GetAxisValueUngated(u32 uAction);
    static bool GetSystemKeyStateUngated(u32 uKeyCode);

    // The engine input's start, stop and clear, then the mask to all bits, no bits and all bits.
    static void InitInput();
    static void ShutdownInput();
    static void ClearInput();
};
