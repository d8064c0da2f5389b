#pragma once
// Tevra_Music: the streamed music player. One track plays at a time, crossfaded with two track slots: a new track
// fades in on one slot while the other fades the old one out. Tracks are named by an index of the game's music
// track table (Tevra_Project_Sound's hooks; 0 is no track) or by a stream path. Music opens its streams in volume
// category 1. Fades count real frame time, so they go on while the game is paused.
//
// Fade curves, with r the part of the fade still to run: in, volume x (1 - r^2); out, volume x (1 - (1 - r)^2).
// Pausing and resuming without "immediately" fade over 0.5 s; a fade-out with more than 0.5 s left is shortened to
// 0.5 s at the same point of its curve.
//
// The sound system starts, updates and stops it. The host's play-music message reaches it on every machine.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class Tevra_Music
{
public:
    enum eState : s32
    {
        TEVRA_MUSIC_STATE_IDLE = 0,
        TEVRA_MUSIC_STATE_PLAYING = 1,
        TEVRA_MUSIC_STATE_FADING_IN = 2,
        TEVRA_MUSIC_STATE_FADING_OUT = 3,
        TEVRA_MUSIC_STATE_FADING_TO_PAUSE = 4,
        TEVRA_MUSIC_STATE_PAUSED = 5,
    };
    static constexpr f32 PAUSE_FADE_TIME = 0.5f;
    static constexpr u32 MAX_PATH_CHARS = 256;
    static constexpr const char* MUSIC_FOLDER = "sounds\\music\\";

    static void Initialise();
    static void Shutdown();
    static void Update();

    // Stops the current track and plays a track of the table (0 only stops). An index outside the table is
    // refused and changes nothing.
    static void PlayMusic(s32 iTrackIndex, f32 fVolume, bool bLooping, f32 fFadeTime);
    // The same with a stream path; null only stops.
    static void PlayMusicFile(const char* pcPath, f32 fVolume, bool bLooping, f32 fFadeTime);
    // Fades the current track out over the time, or closes it at once for 0.
    static void StopMusic(f32 fFadeTime);
    static void PauseMusic(bool bImmediately);
    static void ResumeMusic(bool bImmediately);
    // Closes the other slot at once; false when it held nothing.
    static bool StopPreviousTrack();

    static s32 GetCurrentTrack();
    static void GetCurrentTrackInfo(s32& riTrackIndex, bool& rbLooping);
    static u32 GetCurrentTrackNameHash();
    static f32 GetCurrentTrackPosition();
    static f32 GetCurrentTrackLength();
    static bool IsCurrentTrackFading();
    static bool IsCurrentTrackLooping();
    static s32 GetNumberOfOpenTracks();

    // A slot as it stands (tests and diagnostics): slot 0 or 1.
    struct SlotInfo
    {
        s32 eState;
        s32 iTrackIndex;
        s32 iStreamingSoundHandle;
        bool bLooping;
        f32 fFadeTimeLeft;
        f32 fFadeTime;
        u32 uNameHash;
        f32 fVolume;
        f32 fCurrentVolume; // the last volume given to its stream
    };
    static SlotInfo GetSlotInfo(s32 iSlot);
    static s32 GetCurrentSlot();

    // The host's play-music message (62), taken on every machine. Another machine's is refused.
    static bool HandleMessage(Tevra_Message* pxMessage);
};
