#pragma once
// The special effects' platform hooks: the hub calls them at its start-up, shut-down, level reset, update and
// post-effect pass. The PC has nothing to do at these points; they are where platform work would go.

class Tevra_Platform_SFX
{
public:
    static void Initialise() {}
    static void Shutdown() {}
    static void Reset() {}
    static void Update() {}
    static void Render() {}
};
