#pragma once
// The one entry through which the level modules draw the environment: the high-end renderer while high-end
// rendering is on (Tevra_Render::SetHighEndEnvironment), else the standard one. Start-up registers it with the
// module system and starts the high-end renderer; the per-level reset empties both.

class Tevra_EnvironmentRenderer
{
public:
    static bool Render();
    static void Initialise();
    static void Reset();
    static void Shutdown();
};
