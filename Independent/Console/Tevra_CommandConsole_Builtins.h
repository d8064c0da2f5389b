#pragma once
// The console's own commands (Clear, Help and ?, ListCmds, ListVars, Quit, FontScale, TextBorder, SetFont,
// TimeScale and the NetSim family), registered by Tevra_CommandConsole::Initialise to stay until shut-down.

namespace Tevra_CommandConsole_Builtins
{
void Register();
}
