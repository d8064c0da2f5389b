#pragma once
// The sounds the HUD plays (weapon switches, a hurt player's breathing and heartbeat), through the sound system
// unless a listener is installed in its place (tests, tools).

#include "Independent/Core/Tevra_Types.h"

namespace GLYNT_HUD_Sounds
{
struct Player
{
    void (*pfnOneShot)(s32 eSoundID, f32 fVolume, void* pUser);
    // A looping sound without EQ; the handle, or -1.
    s32 (*pfnStartLoop)(s32 eSoundID, void* pUser);
    void (*pfnStop)(s32 iHandle, void* pUser);
    void* pUser;
};
// Null goes back to the sound system.
void SetPlayer(const Player* pxPlayer);

void PlayOneShot(s32 eSoundID, f32 fVolume);
// A one-shot of an ID drawn from first..last.
void PlayRandom(s32 eFirstSoundID, s32 eLastSoundID, f32 fVolume);
s32 StartLoop(s32 eSoundID);
// Stops the sound and sets the handle to -1; -1 does nothing.
void Stop(s32& riHandle);
} // namespace GLYNT_HUD_Sounds
