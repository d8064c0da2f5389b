#pragma once
// The level's heat-haze level: moves smoothly between 0 and 1 when the host switches it on (message 0x800D)
// or off (0x800E), over one second by the real frame time. It stays 0 in a level that does not allow heat haze.
// Nothing on this platform draws it.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class GLYNT_SFX_HeatHaze
{
public:
    static void SetTargetLevel(f32 fTarget, f32 fSeconds);
    // Once for every view drawn: the level moves by the rate x the real frame time, stopping at the target.
    static void Update();
    static f32 GetCurrentLevel();
    static f32 GetTargetLevel();
    static f32 GetChangeLevelRate();
    static void ResetLevels();
    // 0x800D and 0x800E from the host (no data); another sender's is refused with a report. True when handled.
    static bool HandleMessage(Tevra_Message* pxMessage);
};
