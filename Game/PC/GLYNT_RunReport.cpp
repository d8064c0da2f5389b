/*
 * Writes the caller's frame number, the current rule state's name and camera 0's position and
 * angles as one debug line.
 */
#include "Game/PC/GLYNT_RunReport.h"

#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "PC/Debugging/Tevra_PlatformLogfile.h"

void GLYNT_RunReport::Print(u32 uFrame)
{
    const Tevra_Camera::Record& rxView = Tevra_Camera::GetCamera(0);
    // Values are rounded: a position of 12.3456 prints as 12.35, an angle of 0.1234 as 0.123.
    Tevra_PlatformLogfile::DebugPrintf(
        "Run report %u: state %s camera %.2f %.2f %.2f angles %.3f %.3f %.3f\n", uFrame,
        GLYNT_Game_State::GetStateNameNarrow(GLYNT_Game_State::GetState()), rxView.m_xPosition.x,
        rxView.m_xPosition.y, rxView.m_xPosition.z, rxView.m_xAngles.x, rxView.m_xAngles.y, rxView.m_xAngles.z);
}
