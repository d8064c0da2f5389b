#pragma once
// The game's side of the engine's input start-up on the PC.

class GLYNT_PlatformInput
{
public:
    // The engine input's joystick hook: the first joystick of the list becomes the active one, when there is one.
    static void SelectFirstJoystick();
    // Whether a joystick is the active one (the menus then take the joystick's keys).
    static bool IsJoystickActive();
};
