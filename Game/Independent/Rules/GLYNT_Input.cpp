/*
 * Puts one shared mask word, s_uInputMask, in front of the engine's input queries. A gated query
 * first tests its caller's bits with Gated, then asks the engine directly or through the matching
 * Ungated function, which skips the mask. Enabling and disabling touch just the bits passed, so
 * switching to a single group takes two calls: clear all bits, then enable that group.
 */
#include "Game/Independent/Rules/GLYNT_Input.h"

#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"

namespace
{
u32 s_uInputMask = GLYNT_Input::ALL_BITS;

// One shared bit is enough to pass. With the mask at 2, a caller with 6 passes (6 & 2 = 2) and one
// with 4 is gated; 0 is gated under any mask.
bool Gated(u32 uBits)
{
    return (uBits & s_uInputMask) == 0;
}
} // namespace

void GLYNT_Input::EnableInputMask(u32 uBits)
{
    s_uInputMask |= uBits;
}

void GLYNT_Input::DisableInputMask(u32 uBits)
{
    s_uInputMask &= ~uBits;
}

bool GLYNT_Input::IsInputMaskEnabled(u32 uBits)
{
    return (uBits & s_uInputMask) != 0;
}

bool GLYNT_Input::IsInputMaskDisabled(u32 uBits)
{
    return (uBits & s_uInputMask) == 0;
}

u32 GLYNT_Input::GetInputMask()
{
    return s_uInputMask;
}

bool GLYNT_Input::IsActionDown(u32 uAction, u32 uBits)
{
    return !Gated(uBits) && uAction < Tevra_Input::NUM_KEYS && Tevra_Input::GetKeyState(uAction) != 0;
}

// The range test stands before the state reads, so an action of NUM_KEYS or more answers false
// without reaching them. A key that was already down in the previous state is not a new press.
bool GLYNT_Input::WasActionPressed(u32 uAction, u32 uBits)
{
    return !Gated(uBits) && uAction < Tevra_Input::NUM_KEYS && Tevra_Input::GetKeyState(uAction) != 0 &&
           Tevra_Input::GetPreviousKeyState(uAction) == 0;
}

bool GLYNT_Input::WasActionReleased(u32 uAction, u32 uBits)
{
    return !Gated(uBits) && WasActionReleasedUngated(uAction);
}

u8 GLYNT_Input::GetActionState(u32 uAction, u32 uBits)
{
    return Gated(uBits) ? 0 : GetActionStateUngated(uAction);
}

f32 GLYNT_Input::GetAxisValue(u32 uAction, u32 uBits)
{
    return Gated(uBits) ? 0.0f : GetAxisValueUngated(uAction);
}

bool GLYNT_Input::GetSystemKeyState(u32 uKeyCode, u32 uBits)
{
    return !Gated(uBits) && GetSystemKeyStateUngated(uKeyCode);
}

bool GLYNT_Input::IsAnyKeyDown(u32 uBits)
{
    return !Gated(uBits) && Tevra_Input::IsAnyKeyDown();
}

bool GLYNT_Input::IsAnyAnalogueMoved(u32 uBits)
{
    return !Gated(uBits) && Tevra_Input::IsAnyAnalogueMoved();
}

bool GLYNT_Input::IsAnyKeyNewlyPressed(u32 uBits)
{
    return !Gated(uBits) && Tevra_Input::IsAnyKeyNewlyPressed();
}

bool GLYNT_Input::WasActionReleasedUngated(u32 uAction)
{
    return uAction < Tevra_Input::NUM_KEYS && Tevra_Input::GetKeyState(uAction) == 0 &&
           Tevra_Input::GetPreviousKeyState(uAction) != 0;
}

u8 GLYNT_Input::GetActionStateUngated(u32 uAction)
{
    return uAction < Tevra_Input::NUM_KEYS ? Tevra_Input::GetKeyState(uAction) : 0;
}

f32 GLYNT_Input::GetAxisValueUngated(u32 uAction)
{
    // The analogue values are indexed by action as the key slots are; only the first 39 actions have one.
    return Tevra_Input::GetAnalogue(uAction);
}

bool GLYNT_Input::GetSystemKeyStateUngated(u32 uKeyCode)
{
    return Tevra_PC_Input::GetKeyState(uKeyCode);
}

void GLYNT_Input::InitInput()
{
    Tevra_Input::Initialise();
    s_uInputMask = ALL_BITS;
}

// With no bits left, gated queries answer false or zero until the mask is set again.
void GLYNT_Input::ShutdownInput()
{
    Tevra_Input::Shutdown();
    s_uInputMask = 0;
}

void GLYNT_Input::ClearInput()
{
    Tevra_Input::ClearAll();
    s_uInputMask = ALL_BITS;
}
