#pragma once
// Tevra_Sound_System: the engine's sound. Every other system plays sound through it.
//
// Sounds reach it from resource files by sound ID (LoadSound, AddSoundMapping, the properties table). Playing a
// sound takes a handle to an active sound (CreateSound, CreateSound3D): its owner sets it up, plays it, changes it
// and destroys it, or gives it up with FinishedWithSound so that it destroys itself once it stops; a one-shot
// that nobody needs to touch is one call (PlayOneShotSound, PlayOneShotSound3D). An active sound holds one of the
// platform's voices only while it can be heard: a looping sound out of range gives its voice back after more than
// 10 updates and takes a new one when it comes back.
//
// Positioned sounds are heard by the listeners (the active cameras) with a volume falling linearly from full at
// the inner radius to silence at the outer one, over spheres or per-axis boxes, optionally shut off by a gate
// box; the platform pans them. Every voice's pitch is the sound's pitch times a global pitch, which follows the
// game time scale (0 holds every voice while the game stands still). Two master volumes (0 sound effects and
// ambience, 1 music) carry the console's mute.
//
// Handles: a handle names one active sound for as long as it lives. When the sound goes (destroyed, given up, or
// released by a level reset) the number stops naming anything: a copy an owner kept is refused, never taken for
// the next sound that uses the same slot. -1 is no handle; every operation on one sound refuses it.
//
// Reset points: sounds loaded while a reset point is set are recorded, and every level reset unloads them. The
// game sets one after loading its own bank, so the bank stays for the whole run while each level's sounds go with
// the level. Unloading a sound stops the active sounds that play it (their owners may still destroy them).
//
// Lifecycle: the engine core calls Initialise once at start-up, Reset between levels and Shutdown at the end; the
// game calls Update once a frame. Main thread only.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Sound/Tevra_SoundTypes.h"

// The properties of a loaded sound ID. An index gets these defaults each time a sound ID takes it; a properties
// table of a resource file may change the four floats.
struct Tevra_SoundProperties
{
    static constexpr s32 MAPPING_NONE = -1;    // the sound plays its own data
    static constexpr s32 MAPPING_NO_DATA = -2; // the sound it played was unloaded: it has no data any more

    s32 m_iLoadedSoundIndexMapping; // MAPPING_NONE, MAPPING_NO_DATA, or the index whose data it plays
    u32 m_uNameHash;                // of the sound's name; 0 none
    f32 m_fDefaultPitch;
    f32 m_fDefaultVolume;
    f32 m_fDefaultInnerRadius;
    f32 m_fDefaultOuterRadius;

    void SetDefaults();
};

class Tevra_Sound_System
{
public:
    static constexpr s32 MAX_INAUDIBLE_UPDATES = 10; // a voice goes at the update after this many
    static constexpr f32 DEFAULT_INNER_RADIUS = 1.0f;
    static constexpr f32 DEFAULT_OUTER_RADIUS = 20.0f;
    static constexpr f32 SOUND_DEFAULT_RADIUS = -1.0f; // a radius argument: the sound's own default radius

    // ---- Lifecycle ---------------------------------------------------------------------------------------------
    static void Initialise();
    static void Update();
    static void Reset();
    static void Shutdown();
    static bool IsInitialised();

    // ---- The life of an active sound ---------------------------------------------------------------------------
    // A handle, or -1 when the ID is not loaded or every handle is in use. Nothing is heard yet.
    static s32 CreateSound(s32 eSoundID);
    // With a position: positioned at it with the radii (-1 takes the sound's default radius). The outer radius
    // comes first.
    static s32 CreateSound3D(s32 eSoundID, const Tevra_Vector_3* pxPosition, f32 fOuterRadius, f32 fInnerRadius);
    // True when the sound got a voice and started, or already had one. A looping sound that cannot be heard now
    // counts as started (it starts when it becomes audible); an inaudible one-shot answers false and never plays.
    static bool PlaySound(s32 iSoundHandle, bool bLooping);
    static bool PlayOneShotSound(s32 eSoundID, f32 fVolume);
    static bool PlayOneShotSound3D(s32 eSoundID, const Tevra_Vector_3* pxPosition, f32 fOuterRadius,
                                   f32 fInnerRadius, f32 fVolume, f32 fPitch);
    // Stops the sound and frees its handle; the variable becomes -1. -1, or a handle whose sound is gone already,
    // only clears the variable.
    static void DestroySound(s32& riSoundHandle);
    // The owner gives the sound up: it destroys itself once it no longer plays. The variable becomes -1.
    static void FinishedWithSound(s32& riSoundHandle);
    // Playing, paused or held by a pitch of 0; false without a voice.
    static bool IsSoundPlaying(s32 iSoundHandle);
    static s32 GetSoundID(s32 iSoundHandle);

    // ---- The parameters of one sound ---------------------------------------------------------------------------
    // Times the sound's default volume. A playing sound without a position hears it at once; a positioned one at
    // the next update.
    static void SetSoundVolume(s32 iSoundHandle, f32 fVolume);
    static f32 GetSoundVolume(s32 iSoundHandle);
    // Times the sound's default pitch.
    static void SetSoundPitch(s32 iSoundHandle, f32 fPitch);
    // Makes the sound positioned.
    static void SetSoundPosition(s32 iSoundHandle, const Tevra_Vector_3& xPosition, bool bUseEQVoice = true);
    static Tevra_Vector_3 GetSoundPosition(s32 iSoundHandle);
    // -1 takes the sound's default radius. The inner radius must be 0.5 or more and not above the outer.
    static void SetSoundRadii(s32 iSoundHandle, f32 fInner, f32 fOuter);
    static void SetSoundBoxRadii(s32 iSoundHandle, const Tevra_Vector_3& xInner, const Tevra_Vector_3& xOuter);
    static void SetSoundUseBoxRadii(s32 iSoundHandle, bool bUse);
    static void SetSoundGateBox(s32 iSoundHandle, const Tevra_BoundingBox& xGateBox);
    static void SetSoundUseGateBox(s32 iSoundHandle, bool bUse);
    static void SetSoundGateExcludesInside(s32 iSoundHandle, bool bExcludesInside);
    // The box radii follow this orientation when SetSoundUseOrientation is on.
    static void SetSoundOrientation(s32 iSoundHandle, const Tevra_Quat& xOrientation);
    static void SetSoundUseOrientation(s32 iSoundHandle, bool bUse);
    static void SetSound3DPanning(s32 iSoundHandle, bool bUse);
    // A sound without a position panned by where a camera's view lies on the screen (split screen).
    static void SetSoundHardPan(s32 iSoundHandle, s32 iCameraID);
    static void SetSoundUseEQVoice(s32 iSoundHandle, bool bUse);
    static void PauseSound(s32 iSoundHandle);
    static void UnpauseSound(s32 iSoundHandle);
    // How loud a sound at the position would be for the nearest listener.
    static f32 GetVolumeAtPosition(const Tevra_Vector_3& xPosition, f32 fOuterRadius, f32 fInnerRadius);

    // ---- The whole system --------------------------------------------------------------------------------------
    static void PauseAllSounds();
    static void UnpauseAllSounds();
    // Set by the game while a level loads and while a cutscene silences the game's sounds: the level's own sound
    // sources (phonons, ambience) let their sounds go meanwhile.
    static void SetSoundSourcesSuspended(bool bSuspended);
    static bool AreSoundSourcesSuspended();
    // Following the game time scale, the global pitch is the time scale at every update; otherwise it is the
    // scale given here.
    static void SetPitchScale(bool bFollowGameTimeScale, f32 fScale);
    static f32 GetPitchScale();
    static void SetMasterVolume(s32 iCategory, f32 fVolume);
    // 0 while muted.
    static f32 GetMasterVolume(s32 iCategory);
    // The console's mute: both categories together; it takes effect at the next update.
    static void SetMute(bool bMute);
    static bool IsMuted();
    static void SetUseAutomaticSoundCentre(bool bUse);
    static void SetNumSplitScreens(s32 iNumScreens);
    static s32 GetNumListeners();
    static s32 CreateEQFilter();
    static void DestroyEQFilter(s32& riHandle);
    static void SetEQFilter(s32 iHandle, s32 eType, f32 fLevel);
    static s32 GetMaxActiveReplaceableSounds();

    // ---- Loaded sounds -----------------------------------------------------------------------------------------
    // Reads uDataSize bytes of a RIFF WAVE image from the file. False (nothing read) when the game's hook declines
    // the sound or the ID is loaded already: the first sound of an ID stays.
    static bool LoadSound(s32 iFileHandle, u32 uDataSize, s32 eSoundID, const char* pcName);
    static bool UnloadSound(s32 eSoundID);
    // The new ID plays the existing sound's data (through any chain of mappings, to the sound that owns it).
    static void AddSoundMapping(s32 eNewSoundID, s32 eExistingSoundID);
    // An index with default properties and no data; -1 when the ID is known already.
    static s32 RegisterSound(s32 eSoundID);
    static bool IsSoundLoaded(s32 eSoundID);
    // Writable; none when the ID is not loaded.
    static Tevra_SoundProperties* GetSoundProperties(s32 eSoundID);
    static s32 GetSoundIDFromNameHash(u32 uNameHash);
    static bool LoadReplaceableSound(s32 eSoundID);
    static bool SwapReplaceableSound(s32 eExistingSoundID, s32 eNewSoundID);
    static void SetResetPoint();
    // Unloads every sound recorded since the reset point and removes it.
    static void ClearResetPoint();
    static bool HasResetPoint();
    // The loaded index of an ID, or -1.
    static s32 GetLoadedSoundIndex(s32 eSoundID);

    // Installs the sound hooks of the resource-file reader (types 3, 4 and 5 of resource chunks).
    static void InstallResourceHooks();

    // ---- Streaming sounds (the platform's stream slots) ---------------------------------------------------------
    static s32 CreateStreamingSound(const char* pcStreamName, s32 iCategory);
    static void PlayStreamingSound(s32 iHandle, bool bLooping, f32 fThird);
    static void PauseStreamingSound(s32 iHandle);
    static void UnpauseStreamingSound(s32 iHandle);
    static void StopStreamingSound(s32 iHandle);
    static void DestroyStreamingSound(s32 iHandle);
    static void SetStreamingSoundVolume(s32 iHandle, f32 fVolume);
    static bool IsStreamingSoundReady(s32 iHandle);
    static bool IsStreamingSoundFinished(s32 iHandle);
    static f32 GetStreamingSoundPosition(s32 iHandle);
    static f32 GetStreamingSoundLength(s32 iHandle);
    static void StopAllStreamingSounds();
    static s32 GetMaxStreamingSounds();
    static s32 GetNumberOfStreamingSounds();

    // ---- Diagnostics -------------------------------------------------------------------------------------------
    static s32 GetNumActiveSounds();
    // The voice an active sound holds, or -1.
    static s32 GetSoundVoice(s32 iSoundHandle);
    static s32 GetNumFreeVoices();
    // The number of voices that play a loaded index.
    static u32 GetNumActiveInstances(s32 iLoadedSoundIndex);
    // The sound ID at a loaded index, TEVRA_SID_NO_SOUND outside the table.
    static s32 GetLoadedSoundID(s32 iLoadedSoundIndex);
    // How many voices have begun to play a loaded index since the system started.
    static u32 GetNumVoicesStarted(s32 iLoadedSoundIndex);
};
