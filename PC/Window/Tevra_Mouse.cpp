/*
 * Turns buffered mouse events into engine key codes and movement counts, and the counts into a
 * speed. QueueEvent fills a fixed buffer, Read replays it in order of arrival and adds its
 * movement to running totals, and UpdateSpeed converts those totals and sets them back to zero.
 * The state lives in file-level variables, and nothing is queued or read until Initialise has
 * succeeded. A full buffer only sets a flag, which makes the next Read ask SDL for the state of
 * the buttons.
 */
#include "PC/Window/Tevra_Mouse.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "PC/Core/Tevra_SDL.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/Rendering/Tevra_MousePointer.h"

#include <SDL.h>

namespace
{
bool s_bInitialised = false;
// Neither Initialise nor Shutdown resets this, so the setting outlives the device.
bool s_bSwapped = false;

f32 s_fSpeedX = 0.0f;
f32 s_fSpeedY = 0.0f;
// Totals of the reads since the last UpdateSpeed; several reads in between add up.
s32 s_iAccumulatedX = 0;
s32 s_iAccumulatedY = 0;

Tevra_Mouse::Event s_axBuffer[Tevra_Mouse::BUFFER_SIZE];
u32 s_uBuffered = 0;
bool s_bOverflowed = false;

u32 ButtonCode(u32 uButton)
{
    // 1 - uButton exchanges 0 and 1; the test leaves the middle and side buttons at 427 to 429.
    if (s_bSwapped && uButton < 2)
        uButton = 1 - uButton;
    return Tevra_Mouse::FIRST_BUTTON_CODE + uButton;
}

void ReportButton(u32 uButton, bool bDown)
{
    if (bDown)
        Tevra_PC_Input::KeyDown(ButtonCode(uButton)); // a key-down also latches
    else
        Tevra_PC_Input::KeyUp(ButtonCode(uButton));
}

// The engine's button order is left, right, middle, then the two side buttons.
u32 SdlButtonMask(u32 uButton)
{
    // Indexed by the engine's button number, so the order must match the numbers QueueMouseButton
    // gives out.
    static constexpr u32 s_auMasks[Tevra_Mouse::NUM_BUTTONS] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK,
                                                                  SDL_BUTTON_X1MASK, SDL_BUTTON_X2MASK};
    return s_auMasks[uButton];
}
} // namespace

bool Tevra_Mouse::Initialise()
{
    if (!TEVRA_VERIFY(Tevra_PC_Input::IsDirectInputCreated(),
                      "Tried to set up the mouse, but DirectInput has not been initialised."))
        return false;
    Clear();
    s_fSpeedX = 0.0f;
    s_fSpeedY = 0.0f;
    // Must be set before the capture: SetCaptured takes the pointer only while this is true.
    s_bInitialised = true;
    SetCaptured(true);
    return true;
}

void Tevra_Mouse::Shutdown()
{
    if (!s_bInitialised)
        return;
    SetCaptured(false);
    Clear();
    s_fSpeedX = 0.0f;
    s_fSpeedY = 0.0f;
    s_bInitialised = false;
}

bool Tevra_Mouse::IsInitialised()
{
    return s_bInitialised;
}

void Tevra_Mouse::SetCaptured(bool bCaptured)
{
    // Without a display (the headless video driver) there is no pointer to capture; the movement still arrives.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || Tevra_SDL::IsHeadless())
        return;
    // Releasing works at any time, but capturing needs the mouse set up, so a dialog that closes
    // after Shutdown leaves the pointer free.
    if (SDL_SetRelativeMouseMode((bCaptured && s_bInitialised) ? SDL_TRUE : SDL_FALSE) != 0)
        Tevra_PlatformLogfile::DebugPrintf("Relative mouse mode is not available: %s\n", SDL_GetError());
}

void Tevra_Mouse::UpdateSpeed(f32 fFrameRate)
{
    // For example, 12 counts at 60 frames per second give a speed of 720.
    s_fSpeedX = static_cast<f32>(s_iAccumulatedX) * fFrameRate;
    s_fSpeedY = static_cast<f32>(s_iAccumulatedY) * fFrameRate;
    s_iAccumulatedX = 0;
    s_iAccumulatedY = 0;
}

void Tevra_Mouse::Read(s32& riDx, s32& riDy)
{
    riDx = 0;
    riDy = 0;
    if (!s_bInitialised)
        return;

    for (u32 u = 0; u < s_uBuffered; ++u)
    {
        const Event& rxEvent = s_axBuffer[u];
        switch (rxEvent.eWhat)
        {
        case eField::X:
            riDx += rxEvent.iData;
            break;
        case eField::Y:
            riDy += rxEvent.iData;
            break;
        case eField::Wheel:
            // Only the sign matters: a movement of 3 latches the code once, and 0 latches nothing.
            if (rxEvent.iData > 0)
                Tevra_PC_Input::Latch(WHEEL_UP_CODE);
            else if (rxEvent.iData < 0)
                Tevra_PC_Input::Latch(WHEEL_DOWN_CODE);
            break;
        case eField::Button:
            if (rxEvent.uButton < NUM_BUTTONS)
                ReportButton(rxEvent.uButton, (rxEvent.iData & 0x80) != 0);
            break;
        }
    }
    s_uBuffered = 0;
    s_iAccumulatedX += riDx;
    s_iAccumulatedY += riDy;
    // The development pointer follows the raw movement.
    Tevra_MousePointer::Move(riDx, riDy);

    if (s_bOverflowed)
    {
        // Events were lost: the buttons take their immediate state; the lost movement is not counted.
        s_bOverflowed = false;
        // Runs after the replay, so this state has the last word over the older buffered presses
        // and releases.
        const u32 uButtons = SDL_GetMouseState(nullptr, nullptr);
        for (u32 uButton = 0; uButton < NUM_BUTTONS; ++uButton)
            ReportButton(uButton, (uButtons & SdlButtonMask(uButton)) != 0);
    }
}

f32 Tevra_Mouse::GetSpeedX()
{
    return s_fSpeedX;
}

f32 Tevra_Mouse::GetSpeedY()
{
    return s_fSpeedY;
}

void Tevra_Mouse::SetButtonsSwapped(bool bSwapped)
{
    // Setting the same value again must not release a button that is being held.
    if (bSwapped == s_bSwapped)
        return;
    s_bSwapped = bSwapped;
    // A button held across the change would be released under the other code: pressed as 425, let
    // go as 426. Releasing both keeps 425 from sticking.
    Tevra_PC_Input::KeyUp(FIRST_BUTTON_CODE);
    Tevra_PC_Input::KeyUp(FIRST_BUTTON_CODE + 1);
}

bool Tevra_Mouse::AreButtonsSwapped()
{
    return s_bSwapped;
}

void Tevra_Mouse::QueueEvent(const Event& xEvent)
{
    if (!s_bInitialised)
        return;
    if (s_uBuffered >= BUFFER_SIZE)
    {
        s_bOverflowed = true;
        return;
    }
    s_axBuffer[s_uBuffered++] = xEvent;
}

void Tevra_Mouse::Clear()
{
    // The speeds are left alone, which is why Initialise and Shutdown zero them themselves.
    s_uBuffered = 0;
    s_bOverflowed = false;
    s_iAccumulatedX = 0;
    s_iAccumulatedY = 0;
}
