#pragma once
// Tevra_Project_Sound: what the sound system asks of the game. The game installs its answers once at start-up
// (SetHooks); a hook left null gives the answer written beside it, so the engine runs with none installed.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Project_Sound
{
public:
    struct Hooks
    {
        // At the end of the sound system's start-up, and at the start of each of its updates. Default: nothing.
        void (*pfnInitialise)() = nullptr;
        void (*pfnUpdate)() = nullptr;
        // Before a positioned sound gets or keeps a voice, with its mix; the hook may change the values. False
        // keeps the sound from a voice in this call. Default: true.
        bool (*pfnAllowPlay3D)(s32 iSoundHandle, f32& rfVolume, f32& rfPan, f32& rfThird) = nullptr;
        // The same for a sound without a position. Default: true.
        bool (*pfnAllowPlay2D)(s32 iSoundHandle, f32& rfVolume) = nullptr;
        // Before a sound is loaded from a resource file; false skips it. Default: true.
        bool (*pfnAllowLoadSound)(s32 iSoundID) = nullptr;
        // The platform could not start its sound device (the game then runs without sound). Default: nothing.
        void (*pfnSoundDeviceFailed)() = nullptr;
        // The game's music track table: file names by track index, index 0 the empty name (no track). Default:
        // none, so only the stop of track 0 is valid.
        const char* const* ppcMusicTracks = nullptr;
        s32 iNumMusicTracks = 0;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static void Initialise();
    static void Update();
    static bool AllowPlay3D(s32 iSoundHandle, f32& rfVolume, f32& rfPan, f32& rfThird);
    static bool AllowPlay2D(s32 iSoundHandle, f32& rfVolume);
    static bool AllowLoadSound(s32 iSoundID);
    static void SoundDeviceFailed();
};
