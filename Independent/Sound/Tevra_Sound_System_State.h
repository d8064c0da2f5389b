#pragma once
// The sound system's tables, shared by its source files only (Tevra_Sound_System.cpp: the active sounds and the
// whole system; _Loaded.cpp: loaded sounds and reset points; _Mix.cpp: listeners, the mix, voices and the update).

#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Sound/Tevra_Sound_System.h"

// One active sound, by handle slot.
struct Tevra_ActiveSound
{
    s32 m_iPlayingSoundHandle; // the voice, -1 without one
    s32 m_eSoundID;            // 0 when the slot is free
    s32 m_iLoadedSoundIndex;   // -1 when free, or when its sound was unloaded under it
    f32 m_fVolume;             // already times the sound's default volume
    f32 m_fPitch;              // already times the sound's default pitch
    u8 m_uInaudibleUpdates;    // updates in a row with a voice that could not be heard (or had stopped)
    bool m_bLooping;
    bool m_bUse3dVol;          // positioned
    bool m_bUse3DPanning;      // the voice pans by position
    bool m_bUseBoxRadii;
    bool m_bFinishedWith;      // given up by its owner
    bool m_bUseHardPan;
    u8 m_uHardPanCamera;       // 0..3
    bool m_bPaused;
    bool m_bUseGateBox;
    bool m_bGateExcludesInside;
    bool m_bUseOrientation;
    bool m_bUseEQVoice;
    Tevra_Vector_3 m_xPosition;
    f32 m_fInnerRadius;
    f32 m_fOuterRadius;
    Tevra_Vector_3 m_xInnerBox;
    Tevra_Vector_3 m_xOuterBox;
    Tevra_BoundingBox m_xGateBox;
    Tevra_Quat m_xOrientation; // the conjugate of the orientation given: (x, y, z, -w)

    // A fresh record of the ID and index (ID 0 and index -1 for a free slot).
    void Reset(s32 eSoundID, s32 iLoadedSoundIndex, const Tevra_SoundProperties* pxProperties);
};

struct Tevra_Sound_System_State
{
    bool m_bInitialised = false;

    // Loaded sounds: the ID tree gives each ID its index (its node's handle); per index the properties, the ID
    // that holds it (the name tree's records point here) and the voices that play it.
    Tevra_HashTree<>* m_pxSoundIDTree = nullptr;
    Tevra_SoundProperties* m_pxSoundProperties = nullptr;
    s32 m_aiIndexSoundID[TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS] = {};
    u8 m_aucNumActiveInstances[TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS] = {};
    u32 m_auVoicesStarted[TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS] = {}; // voices that began to play each index
    Tevra_HashTree<s32>* m_pxNameTree = nullptr;
    Tevra_HashTree<>* m_pxResetPoint = nullptr; // the IDs loaded since it was set; none when null

    // Active sounds. A handle is its slot plus the slot's generation times ACTIVE_SLOTS; the generation moves on
    // each time the slot is freed, so an old handle never names the slot's next sound.
    Tevra_ActiveSound m_axActiveSounds[TEVRA_MAX_ACTIVE_SOUNDS] = {};
    u32 m_auGeneration[TEVRA_MAX_ACTIVE_SOUNDS] = {};
    Tevra_TrackingHandleList* m_pxActiveSoundHandleList = nullptr;

    // Voices: the EQ pool holds 0 .. with-EQ - 1, the plain pool the rest (its handles plus with-EQ).
    s32 m_iMaxPlayingSounds = 0;
    s32 m_iMaxPlayingSoundsWithEQ = 0;
    Tevra_TrackingHandleList* m_pxEQVoicePool = nullptr;
    Tevra_TrackingHandleList* m_pxPlainVoicePool = nullptr;

    Tevra_TrackingHandleList* m_pxEQFilterPool = nullptr;
    s32 m_aeEQFilterType[TEVRA_SOUND_MAX_NUMBER_OF_EQ_FILTERS] = {};
    f32 m_afEQFilterLevel[TEVRA_SOUND_MAX_NUMBER_OF_EQ_FILTERS] = {};

    f32 m_afMasterVolume[TEVRA_SOUND_NUM_VOLUME_CATEGORIES] = {1.0f, 1.0f};
    f32 m_afRememberedVolume[TEVRA_SOUND_NUM_VOLUME_CATEGORIES] = {};
    bool m_abMuted[TEVRA_SOUND_NUM_VOLUME_CATEGORIES] = {};

    f32 m_fGlobalPitch = 1.0f;
    bool m_bFollowGameTimeScale = true;

    s32 m_iNumSplitScreens = 0;
    Tevra_Vector_3 m_axListenerPosition[TEVRA_SOUND_MAX_SPLIT_SCREENS];
    Tevra_Matrix m_axListenerOrientation[TEVRA_SOUND_MAX_SPLIT_SCREENS];
    bool m_bUseAutomaticSoundCentre = true;

    Tevra_TrackingHandleList* m_pxStreamingHandleList = nullptr;
};

extern Tevra_Sound_System_State g_xSoundSystem;

// Shared between the source files.
namespace Tevra_Sound_System_Detail
{
constexpr s32 ACTIVE_SLOTS = TEVRA_MAX_ACTIVE_SOUNDS;

// The slot of a handle whose sound is alive, or -1 (no assertion).
s32 FindSlot(s32 iSoundHandle);
// The handle of a slot in use.
s32 MakeHandle(s32 iSlot);
// Frees a slot whose sound is alive: its voice goes, the record is cleared and the handle stops naming it.
void ReleaseSlot(s32 iSlot);
// Gives a voice back (to its pool) and lowers the play count of the sound's index.
void ReleaseVoice(Tevra_ActiveSound& rxSound);

// The mix and the voices (Tevra_Sound_System_Mix.cpp).
void UpdateListeners();
// The volume, pan and third value of a positioned sound for the listeners.
void Mix3D(const Tevra_ActiveSound& rxSound, f32& rfVolume, f32& rfPan, f32& rfThird);
f32 GetHardPan(u32 uCamera);
// Takes a voice for the sound and starts it; false when none is free or it could not start.
bool StartVoice(s32 iSlot, f32 fVolume, f32 fPan, f32 fThird);
void UpdateSound(s32 iSlot);
// The voice pitch of a sound: its pitch times the global pitch.
void RenewPitch(s32 iSlot);
// The voice volume of a mix volume: with the headroom, at most 1.
f32 VoiceVolume(f32 fVolume);

// Loaded sounds (Tevra_Sound_System_Loaded.cpp).
void CreateLoadedSoundTables();
void DestroyLoadedSoundTables();
// Unloads every ID recorded at the reset point and empties it.
void UnloadResetPointSounds();
// The resource-file reader's sound hooks go (the other hooks stay).
void RemoveResourceHooks();
} // namespace Tevra_Sound_System_Detail
