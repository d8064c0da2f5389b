#pragma once
// A virtual game pad attached through SDL and selected as the active joystick, as a player's plugged-in pad would
// be: tests of the pad's keys and sticks open one, and close it when they end.

#include "PC/Input/Tevra_PC_Input_Joystick.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

// Attaches a pad with the axes, sixteen buttons and a hat, opens it into rpxPad and selects it. Call with
// ASSERT_NO_FATAL_FAILURE.
inline void AttachVirtualPad(SDL_Joystick*& rpxPad, int iAxes, const char* pcName)
{
    SDL_VirtualJoystickDesc xDesc;
    std::memset(&xDesc, 0, sizeof(xDesc));
    xDesc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    xDesc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    xDesc.naxes = static_cast<Uint16>(iAxes);
    xDesc.nbuttons = 16;
    xDesc.nhats = 1;
    xDesc.name = pcName;
    const int iDevice = SDL_JoystickAttachVirtualEx(&xDesc);
    ASSERT_GE(iDevice, 0) << SDL_GetError();
    rpxPad = SDL_JoystickOpen(iDevice);
    ASSERT_NE(rpxPad, nullptr);
    Tevra_JoystickGuid xGuid;
    ASSERT_TRUE(Tevra_PC_Input_Joystick::CreateList());
    ASSERT_TRUE(Tevra_PC_Input_Joystick::GetJoystickGuid(0, xGuid));
    ASSERT_TRUE(Tevra_PC_Input_Joystick::Select(xGuid));
}
