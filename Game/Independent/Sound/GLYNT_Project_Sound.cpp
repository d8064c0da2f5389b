/*
 * Supplies the sound system with the game's callbacks and music track table. The start and frame
 * callbacks do nothing, and the three permission callbacks answer yes without touching the radii
 * or volume passed by reference.
 */
#include "Game/Independent/Sound/GLYNT_Project_Sound.h"

#include "Game/Independent/Platform/GLYNT_Platform.h"

namespace
{
// The music track table: a track's stream is "sounds\\music\\" and its name.
const char* const s_apcMusicTrackTable[] = {"", "BE_M01.wav", "Mog\\MnuIbwDr.wav", "Mog\\MnulllFl.wav"};

void Initialise()
{
}

void Update()
{
}

bool AllowPlay3D(s32, f32&, f32&, f32&)
{
    return true;
}

bool AllowPlay2D(s32, f32&)
{
    return true;
}

bool AllowLoadSound(s32)
{
    return true;
}
} // namespace

void GLYNT_Project_Sound::FillHooks(Tevra_Project_Sound::Hooks& rxHooks)
{
    rxHooks.pfnInitialise = &Initialise;
    rxHooks.pfnUpdate = &Update;
    rxHooks.pfnAllowPlay3D = &AllowPlay3D;
    rxHooks.pfnAllowPlay2D = &AllowPlay2D;
    rxHooks.pfnAllowLoadSound = &AllowLoadSound;
    rxHooks.pfnSoundDeviceFailed = &GLYNT_Platform::SoundDeviceFailed;
    rxHooks.ppcMusicTracks = s_apcMusicTrackTable;
    // Derived from the array, so a track added to the table is counted without a change here.
    rxHooks.iNumMusicTracks = static_cast<s32>(sizeof(s_apcMusicTrackTable) / sizeof(s_apcMusicTrackTable[0]));
}
