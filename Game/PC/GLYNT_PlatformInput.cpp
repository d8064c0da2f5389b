/*
 * Selects the joystick at index 0 when its identifier can be read, and tells whether a joystick is
 * selected.
 */
#include "Game/Independent/Platform/GLYNT_PlatformInput.h"

#include "PC/Input/Tevra_PC_Input_Joystick.h"

void GLYNT_PlatformInput::SelectFirstJoystick()
{
    Tevra_JoystickGuid xGuid;
    if (Tevra_PC_Input_Joystick::GetJoystickGuid(0, xGuid))
        Tevra_PC_Input_Joystick::Select(xGuid);
}

bool GLYNT_PlatformInput::IsJoystickActive()
{
    return Tevra_PC_Input_Joystick::IsSelected();
}
