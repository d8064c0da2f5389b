/*
 * Collects keyboard, mouse and joystick input and writes it once per frame into the caller's key
 * and analogue arrays. Key events arrive between frames and are kept in two static flag arrays,
 * one for keys still down and one for presses not yet reported. UpdateFrame merges both into the
 * key array, adds mouse speed and wheel steps, and finishes with the joystick transfer. Initialise
 * has to succeed in starting SDL's subsystems before a joystick can be listed, and Shutdown undoes
 * the steps with the devices going first.
 */
#include "Independent/Input/Tevra_PC_Input.h"

#include "PC/Core/Tevra_SDL.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Window/Tevra_KeyTranslation.h"
#include "PC/Window/Tevra_Mouse.h"
#include "PC/Input/Tevra_PC_Input_Joystick.h"

#include <SDL.h>
#include <cstring>

namespace
{
constexpr u32 DEVICE_SUBSYSTEMS = SDL_INIT_JOYSTICK | SDL_INIT_EVENTS;

// True from a successful InitSubSystem until the matching QuitSubSystem, so repeated create or
// release calls stay paired.
bool s_bDirectInput = false;
bool s_abHeld[Tevra_PC_Input::NUM_HELD_CODES];
// Set by a press and cleared by UpdateFrame, so a key pressed and released between two frames
// still shows for one frame.
bool s_abLatched[Tevra_PC_Input::NUM_KEY_CODES];

// Engine slots and analogue values the transfer fills.
constexpr u32 SLOT_HAT_UP = 433;
constexpr u32 SLOT_HAT_DOWN = 434;
constexpr u32 SLOT_HAT_LEFT = 435;
constexpr u32 SLOT_HAT_RIGHT = 436;
constexpr u32 SLOT_JOYSTICK_BUTTON_0 = 449;
constexpr u32 ANALOGUE_MOUSE_X = 1;
constexpr u32 ANALOGUE_MOUSE_Y = 2;
constexpr u32 ANALOGUE_JOYSTICK_X = 3;
constexpr u32 ANALOGUE_JOYSTICK_Y = 4;
constexpr u32 ANALOGUE_JOYSTICK_SLIDER_0 = 5;
constexpr u32 ANALOGUE_JOYSTICK_SLIDER_1 = 6;
// The first of four consecutive values: 23 is Z, 24 Rx, 25 Ry and 26 Rz.
constexpr u32 ANALOGUE_JOYSTICK_Z = 23;
// A mouse speed of 256 becomes an analogue value of 0.5.
constexpr f32 MOUSE_SPEED_SCALE = 1.0f / 512.0f;

using Tevra_VirtualKeys::VK_CAPITAL;
using Tevra_VirtualKeys::VK_NUMLOCK;
using Tevra_VirtualKeys::VK_SCROLL;

void TransferJoystick(u8* pauKeys, f32* pafAnalogues)
{
    using Joystick = Tevra_PC_Input_Joystick;
    Joystick::Update();
    pafAnalogues[ANALOGUE_JOYSTICK_X] = Joystick::GetAxis(Joystick::AXIS_X);
    // Y and slider 1 change sign on the way: a reading of 1 arrives as -1.
    pafAnalogues[ANALOGUE_JOYSTICK_Y] = -Joystick::GetAxis(Joystick::AXIS_Y);
    pafAnalogues[ANALOGUE_JOYSTICK_SLIDER_0] = Joystick::GetAxis(Joystick::AXIS_SLIDER_0);
    pafAnalogues[ANALOGUE_JOYSTICK_SLIDER_1] = -Joystick::GetAxis(Joystick::AXIS_SLIDER_1);
    pafAnalogues[ANALOGUE_JOYSTICK_Z + 0] = Joystick::GetAxis(Joystick::AXIS_Z);
    pafAnalogues[ANALOGUE_JOYSTICK_Z + 1] = Joystick::GetAxis(Joystick::AXIS_RX);
    pafAnalogues[ANALOGUE_JOYSTICK_Z + 2] = Joystick::GetAxis(Joystick::AXIS_RY);
    pafAnalogues[ANALOGUE_JOYSTICK_Z + 3] = Joystick::GetAxis(Joystick::AXIS_RZ);
    for (u32 u = 0; u < Joystick::NUM_BUTTONS; ++u)
        pauKeys[SLOT_JOYSTICK_BUTTON_0 + u] = Joystick::GetButton(u);

    // The hat in hundredths of a degree; a value exactly on a boundary between two ranges sets both directions.
    const s32 iHat = Joystick::GetHat();
    // This has to come before the range tests: the centred value -1 is also below 4500 and would
    // otherwise read as up.
    if (Joystick::IsHatCentred(iHat))
    {
        pauKeys[SLOT_HAT_UP] = pauKeys[SLOT_HAT_DOWN] = pauKeys[SLOT_HAT_LEFT] = pauKeys[SLOT_HAT_RIGHT] = 0;
        return;
    }
    // Up needs two tests because its range wraps through 0. A hat at 4500 sets up and right
    // together, while 9000 sets right alone.
    pauKeys[SLOT_HAT_UP] = (iHat <= 4500 || iHat >= 31500) ? 255 : 0;
    pauKeys[SLOT_HAT_RIGHT] = (iHat >= 4500 && iHat <= 13500) ? 255 : 0;
    pauKeys[SLOT_HAT_DOWN] = (iHat >= 13500 && iHat <= 22500) ? 255 : 0;
    pauKeys[SLOT_HAT_LEFT] = (iHat >= 22500 && iHat <= 31500) ? 255 : 0;
}
} // namespace

bool Tevra_PC_Input::CreateDirectInput()
{
    if (s_bDirectInput)
        return true;
    // A failed start leaves the flag false, so a later call tries again.
    s_bDirectInput = Tevra_SDL::InitSubSystem(DEVICE_SUBSYSTEMS);
    return s_bDirectInput;
}

void Tevra_PC_Input::ReleaseDirectInput()
{
    if (!s_bDirectInput)
        return;
    Tevra_SDL::QuitSubSystem(DEVICE_SUBSYSTEMS);
    s_bDirectInput = false;
}

bool Tevra_PC_Input::IsDirectInputCreated()
{
    return s_bDirectInput;
}

void Tevra_PC_Input::Initialise()
{
    ClearKeys();
    // Without the subsystems the key state is still cleared, but the mouse and the joystick list
    // are not set up.
    if (!CreateDirectInput())
        return;
    Tevra_Mouse::Initialise();
    Tevra_PC_Input_Joystick::CreateList();
}

void Tevra_PC_Input::Shutdown()
{
    Tevra_Mouse::Shutdown();
    // The active joystick and the list close their SDL handles here, which must happen while the
    // joystick subsystem is still running.
    Tevra_PC_Input_Joystick::Release();
    Tevra_PC_Input_Joystick::DestroyList();
    ReleaseDirectInput();
    ClearKeys();
}

void Tevra_PC_Input::KeyDown(u32 uCode)
{
    // One test guards both arrays, so NUM_HELD_CODES must not exceed NUM_KEY_CODES.
    if (uCode >= NUM_HELD_CODES)
        return;
    s_abHeld[uCode] = true;
    s_abLatched[uCode] = true;
}

void Tevra_PC_Input::KeyUp(u32 uCode)
{
    if (uCode >= NUM_HELD_CODES)
        return;
    // The latch is left alone, otherwise a quick tap would be lost before UpdateFrame sees it.
    s_abHeld[uCode] = false;
}

// Reports a code for one frame without holding it, which suits wheel steps because they have no
// release.
void Tevra_PC_Input::Latch(u32 uCode)
{
    if (uCode < NUM_KEY_CODES)
        s_abLatched[uCode] = true;
}

bool Tevra_PC_Input::IsHeld(u32 uCode)
{
    return uCode < NUM_HELD_CODES && s_abHeld[uCode];
}

bool Tevra_PC_Input::IsLatched(u32 uCode)
{
    return uCode < NUM_KEY_CODES && s_abLatched[uCode];
}

void Tevra_PC_Input::ClearKeys()
{
    std::memset(s_abHeld, 0, sizeof(s_abHeld));
    std::memset(s_abLatched, 0, sizeof(s_abLatched));
    Tevra_KeyTranslation::ForgetHeldKeys();
}

// Asks SDL for the present state instead of using the held and latched flags, so it does not
// depend on UpdateFrame.
bool Tevra_PC_Input::GetKeyState(u32 uCode)
{
    if (uCode < Tevra_KeyTranslation::VIRTUAL_KEY_CODE_BASE || uCode >= 2 * Tevra_KeyTranslation::VIRTUAL_KEY_CODE_BASE)
        return false;
    const u8 uVirtualKey = static_cast<u8>(uCode - Tevra_KeyTranslation::VIRTUAL_KEY_CODE_BASE);
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;

    const SDL_Keymod eModifiers = SDL_GetModState();
    // A lock key counts as down while its lock is on, even with the key released. With the lock
    // off, the physical key decides below.
    if ((uVirtualKey == VK_CAPITAL && (eModifiers & KMOD_CAPS)) ||
        (uVirtualKey == VK_NUMLOCK && (eModifiers & KMOD_NUM)) ||
        (uVirtualKey == VK_SCROLL && (eModifiers & KMOD_SCROLL)))
        return true;

    s32 aiScancodes[8];
    // Several scancodes can stand for one virtual key, and one of them being down is enough.
    const u32 uFound = Tevra_KeyTranslation::FindScancodes(uVirtualKey, aiScancodes, 8);
    s32 iKeys = 0;
    const u8* puKeyboard = SDL_GetKeyboardState(&iKeys);
    for (u32 u = 0; u < uFound; ++u)
        if (aiScancodes[u] < iKeys && puKeyboard[aiScancodes[u]])
            return true;
    return false;
}

void Tevra_PC_Input::UpdateFrame(f32 fFrameRate, u8* pauKeys, f32* pafAnalogues, const char16_t** ppcChars,
                                 u32* puCharCount)
{
    // The movement read in the last transfer becomes this frame's speed.
    Tevra_Mouse::UpdateSpeed(fFrameRate);
    pafAnalogues[ANALOGUE_MOUSE_X] = Tevra_Mouse::GetSpeedX() * MOUSE_SPEED_SCALE;
    pafAnalogues[ANALOGUE_MOUSE_Y] = Tevra_Mouse::GetSpeedY() * MOUSE_SPEED_SCALE;

    // The wheel is latched before the merge below, so a step shows in this same frame. Clearing
    // the delta afterwards keeps it from being reported twice.
    const f32 fWheel = Tevra_Windows::GetWheelDelta();
    if (fWheel > 0.0f)
        Latch(Tevra_Mouse::WHEEL_UP_CODE);
    else if (fWheel < 0.0f)
        Latch(Tevra_Mouse::WHEEL_DOWN_CODE);
    Tevra_Windows::ClearWheelDelta();

    for (u32 uCode = 0; uCode < NUM_KEY_CODES; ++uCode)
    {
        // Only 255 is written here. A key that is up keeps what the caller's array already held.
        if ((uCode < NUM_HELD_CODES && s_abHeld[uCode]) || s_abLatched[uCode])
            pauKeys[uCode] = 255;
        s_abLatched[uCode] = false;
    }

    s32 iDx;
    s32 iDy;
    Tevra_Mouse::Read(iDx, iDy);

    *ppcChars = Tevra_Windows::GetCharQueue();
    *puCharCount = Tevra_Windows::GetCharCount();

    // Unlike the key merge, this also writes zeros to the button and hat slots.
    TransferJoystick(pauKeys, pafAnalogues);
}

// Follows the same pairing as TransferJoystick, but leads from an analogue index to the control's
// name slot; -1 means that no joystick control feeds it.
s32 Tevra_PC_Input::GetJoystickObjectForAnalogue(u32 uIndex)
{
    switch (uIndex)
    {
    case ANALOGUE_JOYSTICK_X:
        return Tevra_PC_Input_Joystick::OBJECT_X_AXIS;
    case ANALOGUE_JOYSTICK_Y:
        return Tevra_PC_Input_Joystick::OBJECT_Y_AXIS;
    case ANALOGUE_JOYSTICK_SLIDER_0:
        return Tevra_PC_Input_Joystick::OBJECT_SLIDER_0;
    case ANALOGUE_JOYSTICK_SLIDER_1:
        return Tevra_PC_Input_Joystick::OBJECT_SLIDER_1;
    case ANALOGUE_JOYSTICK_Z + 0:
        return Tevra_PC_Input_Joystick::OBJECT_Z_AXIS;
    case ANALOGUE_JOYSTICK_Z + 1:
        return Tevra_PC_Input_Joystick::OBJECT_RX_AXIS;
    case ANALOGUE_JOYSTICK_Z + 2:
        return Tevra_PC_Input_Joystick::OBJECT_RY_AXIS;
    case ANALOGUE_JOYSTICK_Z + 3:
        return Tevra_PC_Input_Joystick::OBJECT_RZ_AXIS;
    default:
        return -1;
    }
}

s32 Tevra_PC_Input::GetJoystickObjectForKey(u32 uCode)
{
    // Button code 452 is 3 past the first, so it gives object 8 + 3 = 11.
    if (uCode >= SLOT_JOYSTICK_BUTTON_0 && uCode < SLOT_JOYSTICK_BUTTON_0 + Tevra_PC_Input_Joystick::NUM_BUTTONS)
        return static_cast<s32>(Tevra_PC_Input_Joystick::OBJECT_BUTTON_0 + (uCode - SLOT_JOYSTICK_BUTTON_0));
    // Relies on both sets of hat values running up, down, left, right: 433 gives 26 and 436 gives
    // 29.
    if (uCode >= SLOT_HAT_UP && uCode <= SLOT_HAT_RIGHT)
        return static_cast<s32>(Tevra_PC_Input_Joystick::OBJECT_HAT_UP + (uCode - SLOT_HAT_UP));
    return -1;
}
