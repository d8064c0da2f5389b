/*
 * Keeps a fixed table of active sounds and gives callers integer handles that join a table slot to
 * a generation, so a handle kept too long is recognised instead of reaching the slot's next sound.
 * A caller creates a sound, sets its parameters, plays it, then destroys it or gives it up as
 * finished; setters write to the record, and several also pass the value to a voice that is
 * already attached. Update carries mute, listeners, sounds, pitch, music, reverb and finally the
 * platform forward in that order. Streams have a handle list of their own, whose numbers go
 * straight to the platform. Initialise must come before sounds are created.
 */
#include "Independent/Sound/Tevra_Sound_System.h"

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Sound/Tevra_PlatformSound.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_ModuleReverb_System.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_Phonon.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "Independent/Sound/Tevra_Sound_System_State.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

Tevra_Sound_System_State g_xSoundSystem;

using namespace Tevra_Sound_System_Detail;

namespace
{
constexpr char16_t MUTE_COMMAND[] = u"Mute";

// The record of a handle that one operation works on. -1 raises "invalid handle"; a handle whose sound has gone
// (kept past a level reset, or made up) raises its own report. Either way the operation is refused.
Tevra_ActiveSound* GetSound(s32 iSoundHandle)
{
    if (!TEVRA_VERIFY(iSoundHandle != TEVRA_INVALID_HANDLE, "invalid handle"))
        return nullptr;
    const s32 iSlot = FindSlot(iSoundHandle);
    if (!TEVRA_VERIFY(iSlot >= 0, "sound handle names no active sound"))
        return nullptr;
    // The pointer leads into the fixed table. After a release it would show the blank record or
    // the slot's next sound, so fetch it anew for each operation and don't keep it.
    return &g_xSoundSystem.m_axActiveSounds[iSlot];
}

// Gives null when the table doesn't exist or the index is out of range, the -1 of a blank record
// included. Callers must test for that and use their own fallback: a factor of 1.0 or the default
// radii.
const Tevra_SoundProperties* GetProperties(s32 iLoadedSoundIndex)
{
    if (!g_xSoundSystem.m_pxSoundProperties || iLoadedSoundIndex < 0 ||
        iLoadedSoundIndex >= TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS)
        return nullptr;
    return &g_xSoundSystem.m_pxSoundProperties[iLoadedSoundIndex];
}

// The pan a sound without a position is heard with.
f32 Get2DPan(const Tevra_ActiveSound& rxSound)
{
    return rxSound.m_bUseHardPan ? GetHardPan(rxSound.m_uHardPanCamera) : 0.5f;
}

// The function gets the bare slot number, not a sound handle; MakeHandle turns one into the other.
// Some callers release the slot they are visiting, so the list has to bear a handle being freed
// during the walk. Without a list nothing is called.
template <class F> void ForEachActiveSlot(F&& xFunction)
{
    if (g_xSoundSystem.m_pxActiveSoundHandleList)
        g_xSoundSystem.m_pxActiveSoundHandleList->ForEachHandle(xFunction);
}

// Sounds given up by their owners go first; then any handle still in use is one an owner kept.
void DestroyFinishedSounds()
{
    // FinishedWithSound set this flag and took the handle from its caller, so these sounds have no
    // owner left who could destroy them.
    ForEachActiveSlot([](s32 iSlot) {
        if (g_xSoundSystem.m_axActiveSounds[iSlot].m_bFinishedWith)
            ReleaseSlot(iSlot);
    });
    TEVRA_ASSERT(!g_xSoundSystem.m_pxActiveSoundHandleList ||
                     !g_xSoundSystem.m_pxActiveSoundHandleList->GetCount(),
                 "Tevra_Sound_System Reset or Shutdown called while external sound handles remain");
}

void ApplyMute(s32 iCategory)
{
    f32& rfMaster = g_xSoundSystem.m_afMasterVolume[iCategory];
    f32& rfRemembered = g_xSoundSystem.m_afRememberedVolume[iCategory];
    if (g_xSoundSystem.m_abMuted[iCategory] && rfMaster != 0.0f)
    {
        // Must be saved before the master is set to 0 below, or there would be nothing to return
        // to.
        rfRemembered = rfMaster;
        Platform_SetMasterVolume(iCategory, 0.0f);
        rfMaster = 0.0f;
    }
    else if (!g_xSoundSystem.m_abMuted[iCategory] && rfMaster == 0.0f)
    {
        Platform_SetMasterVolume(iCategory, rfRemembered);
        rfMaster = rfRemembered;
        rfRemembered = 0.0f;
    }
}

// Call it after the new global pitch is stored: a voice's pitch is the sound's own pitch times
// that value.
void RenewAllPitches()
{
    ForEachActiveSlot([](s32 iSlot) { RenewPitch(iSlot); });
}

// The reverb of the module the listener stands in, handed to the platform when it changes.
void UpdateReverbType()
{
    // Kept between calls so the platform hears of changes alone. Starting at -2, the first call
    // passes on a type unless the lookup itself gives -2.
    static s32 s_eLastType = -2;
    const s32 eType = Tevra_ModuleReverb_System::GetReverbTypeAtPosition(&g_xSoundSystem.m_axListenerPosition[0]);
    if (eType == s_eLastType)
        return;
    s_eLastType = eType;
    Platform_SetReverbType(eType);
}

void RunPlatformUpdate()
{
    Platform_Update(g_xSoundSystem.m_iNumSplitScreens, g_xSoundSystem.m_axListenerPosition,
                    g_xSoundSystem.m_axListenerOrientation);
}

bool Mute(bool bHelp)
{
    if (bHelp)
    {
        Tevra_CommandConsole::Printf(u"Mute: mutes / unmutes all sound and music, independently of game options "
                                     u"settings");
        return true;
    }
    // IsMuted wants both categories muted, so with just one of them muted the command mutes both.
    // SetMute changes flags; the volumes follow at the next Update.
    Tevra_Sound_System::SetMute(!Tevra_Sound_System::IsMuted());
    Tevra_CommandConsole::Printf(u"Mute %S", Tevra_Sound_System::IsMuted() ? "on" : "off");
    return true;
}

// Takes the pointer by reference so that TEVRA_DELETE works on the member in the state and not on
// a copy of it.
void DeleteHandleList(Tevra_TrackingHandleList*& rpxList)
{
    TEVRA_DELETE(rpxList);
}
} // namespace

// ---- Shared with the other source files --------------------------------------------------------------------

s32 Tevra_Sound_System_Detail::FindSlot(s32 iSoundHandle)
{
    if (iSoundHandle < 0 || !g_xSoundSystem.m_pxActiveSoundHandleList)
        return -1;
    // Undoes MakeHandle. If ACTIVE_SLOTS were 256, handle 773 would give slot 773 % 256 = 5 and
    // generation 773 / 256 = 3.
    const s32 iSlot = iSoundHandle % ACTIVE_SLOTS;
    const u32 uGeneration = static_cast<u32>(iSoundHandle / ACTIVE_SLOTS);
    // Both tests are needed: a free slot still has a generation number, and a slot in use may
    // belong to a later sound than the one the handle was made for.
    if (!g_xSoundSystem.m_pxActiveSoundHandleList->IsHandleInUse(iSlot) ||
        g_xSoundSystem.m_auGeneration[iSlot] != uGeneration)
        return -1;
    return iSlot;
}

// Builds the handle of the slot's present sound. It holds until ReleaseSlot moves the generation
// on, so make it for slots in use.
s32 Tevra_Sound_System_Detail::MakeHandle(s32 iSlot)
{
    return static_cast<s32>(g_xSoundSystem.m_auGeneration[iSlot]) * ACTIVE_SLOTS + iSlot;
}

// Expects a slot in use and an existing handle list; neither is checked here. Callers get the slot
// from FindSlot or from a walk over the list.
void Tevra_Sound_System_Detail::ReleaseSlot(s32 iSlot)
{
    Tevra_ActiveSound& rxSound = g_xSoundSystem.m_axActiveSounds[iSlot];
    if (rxSound.m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
    {
        // The voice goes while the record still knows its handle. The Reset below overwrites that
        // handle, and the voice could no longer be reached.
        Platform_DestroyVoice(rxSound.m_iPlayingSoundHandle);
        ReleaseVoice(rxSound);
    }
    rxSound.Reset(TEVRA_SID_NO_SOUND, -1, nullptr);
    // The next sound of this slot gets another number; generations stay below 2^23, so handles stay positive.
    g_xSoundSystem.m_auGeneration[iSlot] = (g_xSoundSystem.m_auGeneration[iSlot] + 1) & 0x7FFFFF;
    // Freed last, when the record is blank and the generation has moved on, so the next sound to
    // get this slot can't share a handle with the old one. After 0x7FFFFF the mask takes the
    // generation back to 0.
    g_xSoundSystem.m_pxActiveSoundHandleList->FreeHandle(iSlot);
}

// Clears the whole record first, so pause, hard pan, 3D and finished flags of the slot's former
// sound can't leak into the next one, then sets the fields that need a particular start value.
// Null properties give volume and pitch 1.0, as used for blank slots.
void Tevra_ActiveSound::Reset(s32 eSoundID, s32 iLoadedSoundIndex, const Tevra_SoundProperties* pxProperties)
{
    *this = Tevra_ActiveSound{};
    m_iPlayingSoundHandle = TEVRA_INVALID_HANDLE;
    m_eSoundID = eSoundID;
    m_iLoadedSoundIndex = iLoadedSoundIndex;
    m_fVolume = pxProperties ? pxProperties->m_fDefaultVolume : 1.0f;
    m_fPitch = pxProperties ? pxProperties->m_fDefaultPitch : 1.0f;
    m_bUse3DPanning = true;
    m_xGateBox = Tevra_BoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The identity rotation, with w last.
    m_xOrientation = Tevra_Quat(0.0f, 0.0f, 0.0f, 1.0f);
}

// Neutral values: default volume and pitch are factors on what the caller asks for, so 1.0 changes
// nothing, and the radii are the same ones SetSoundRadii uses when a sound has no properties.
void Tevra_SoundProperties::SetDefaults()
{
    m_iLoadedSoundIndexMapping = MAPPING_NONE;
    m_uNameHash = 0;
    m_fDefaultPitch = 1.0f;
    m_fDefaultVolume = 1.0f;
    m_fDefaultInnerRadius = Tevra_Sound_System::DEFAULT_INNER_RADIUS;
    m_fDefaultOuterRadius = Tevra_Sound_System::DEFAULT_OUTER_RADIUS;
}

// ---- Lifecycle ---------------------------------------------------------------------------------------------

void Tevra_Sound_System::Initialise()
{
    if (!TEVRA_VERIFY(!g_xSoundSystem.m_bInitialised, "Tevra_Sound_System already initialised"))
        return;
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    // The platform is asked for this number before Tevra_PlatformSound::Initialise has run, so the
    // answer must not depend on that call.
    rxState.m_pxStreamingHandleList = TEVRA_NEW Tevra_TrackingHandleList(Platform_GetMaxStreamingSounds());
    for (u8& rucCount : rxState.m_aucNumActiveInstances)
        rucCount = 0;

    rxState.m_iMaxPlayingSounds = Tevra_PlatformSound::Initialise();
    rxState.m_iMaxPlayingSoundsWithEQ = Platform_GetMaxSoundsWithEQ();
    // Keeps the size of the plain pool from going below zero. With 32 voices and a claimed 40 with
    // EQ, the subtraction further down would give -8, which as u32 is 4294967288.
    if (!TEVRA_VERIFY(rxState.m_iMaxPlayingSoundsWithEQ <= rxState.m_iMaxPlayingSounds,
                      "unexpected value from Platform_GetMaxSoundsWithEQ"))
        rxState.m_iMaxPlayingSoundsWithEQ = rxState.m_iMaxPlayingSounds;

    for (s32 iSlot = 0; iSlot < TEVRA_MAX_ACTIVE_SOUNDS; ++iSlot)
    {
        rxState.m_axActiveSounds[iSlot].Reset(TEVRA_SID_NO_SOUND, -1, nullptr);
        // With generation 0, the first handle of each slot equals its slot number.
        rxState.m_auGeneration[iSlot] = 0;
    }
    rxState.m_pxActiveSoundHandleList = TEVRA_NEW Tevra_TrackingHandleList(TEVRA_MAX_ACTIVE_SOUNDS);
    // The two pools share out the platform's voices without overlap: of 64 voices with 16 able to
    // use EQ, this one gets 16 and the plain one 48.
    rxState.m_pxEQVoicePool = TEVRA_NEW Tevra_TrackingHandleList(static_cast<u32>(rxState.m_iMaxPlayingSoundsWithEQ));
    rxState.m_pxPlainVoicePool = TEVRA_NEW Tevra_TrackingHandleList(
        static_cast<u32>(rxState.m_iMaxPlayingSounds - rxState.m_iMaxPlayingSoundsWithEQ));
    rxState.m_pxEQFilterPool = TEVRA_NEW Tevra_TrackingHandleList(TEVRA_SOUND_MAX_NUMBER_OF_EQ_FILTERS);
    for (s32 i = 0; i < TEVRA_SOUND_MAX_NUMBER_OF_EQ_FILTERS; ++i)
    {
        rxState.m_aeEQFilterType[i] = 0;
        rxState.m_afEQFilterLevel[i] = 0.0f;
    }
    CreateLoadedSoundTables();

    rxState.m_fGlobalPitch = 1.0f;
    rxState.m_bFollowGameTimeScale = true;
    rxState.m_iNumSplitScreens = 0;
    rxState.m_bUseAutomaticSoundCentre = true;
    for (s32 i = 0; i < TEVRA_SOUND_NUM_VOLUME_CATEGORIES; ++i)
    {
        // Reads what the platform already uses and sends nothing back; from here on the stored
        // value follows each change made through SetMasterVolume or ApplyMute.
        rxState.m_afMasterVolume[i] = Platform_GetDefaultMasterVolume(i);
        rxState.m_afRememberedVolume[i] = 0.0f;
        rxState.m_abMuted[i] = false;
    }
    // Set before the dependent systems start, because CreateSound refuses while it is false.
    rxState.m_bInitialised = true;

    InstallResourceHooks();
    Tevra_Music::Initialise();
    Tevra_MetaMusic_System::Initialise();
    Tevra_StreamingBackgroundSound_System::Initialise();
    Tevra_StreamingBackgroundSound_System::RegisterChunkReader();
    Tevra_ModuleReverb_System::RegisterChunkReader();
    Tevra_Project_Sound::Initialise();
    // The check keeps the command from being added a second time.
    if (!Tevra_CommandConsole::CmdExists(MUTE_COMMAND))
        Tevra_CommandConsole::AddCmdNone(MUTE_COMMAND, &Mute, 0, 0);
}

void Tevra_Sound_System::Update()
{
    if (!g_xSoundSystem.m_bInitialised)
        return;
    // Runs first, so sounds it starts and mute or pitch settings it changes are taken up in this
    // same pass.
    Tevra_Project_Sound::Update();
    ApplyMute(1);
    ApplyMute(0);
    // The listeners are renewed ahead of the sounds. With the automatic centre off, their number
    // is the one given to SetNumSplitScreens.
    if (g_xSoundSystem.m_bUseAutomaticSoundCentre)
        UpdateListeners();
    ForEachActiveSlot([](s32 iSlot) { UpdateSound(iSlot); });
    // Voices are touched only when the time scale has changed. If it falls from 1.0 to 0.5, a
    // sound of pitch 1.2 plays at 0.6. This comes after the sounds' own update, so voices started
    // there are included.
    if (g_xSoundSystem.m_bFollowGameTimeScale && Tevra_Timers::GetGameTimeScale() != g_xSoundSystem.m_fGlobalPitch)
    {
        g_xSoundSystem.m_fGlobalPitch = Tevra_Timers::GetGameTimeScale();
        RenewAllPitches();
    }
    Tevra_Phonon::UpdateAll();
    Tevra_MetaMusic_System::Update();
    Tevra_Music::Update();
    Tevra_StreamingBackgroundSound_System::Update();
    UpdateReverbType();
    // Comes last so that the platform works with everything set above.
    RunPlatformUpdate();
}

void Tevra_Sound_System::Reset()
{
    if (!g_xSoundSystem.m_bInitialised)
        return;
    // Goes before the general release below; otherwise the assertion inside could not tell kept
    // handles from sounds already given up.
    DestroyFinishedSounds();
    // What owners still hold goes too; their copies of the handles name nothing from now on.
    ForEachActiveSlot([](s32 iSlot) { ReleaseSlot(iSlot); });
    // By now the slots are blank, so no record refers to a loaded sound while sounds are unloaded.
    UnloadResetPointSounds();
    Tevra_StreamingBackgroundSound_System::Reset();
    Tevra_MetaMusic_System::Reset();
    Tevra_ModuleReverb_System::Free();
    Platform_Reset();
    // A fixed pitch from SetPitchScale ends with the reset. The pitch value itself stays until the
    // next Update compares it with the game's time scale.
    g_xSoundSystem.m_bFollowGameTimeScale = true;
}

void Tevra_Sound_System::Shutdown()
{
    if (!g_xSoundSystem.m_bInitialised)
        return;
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    // The systems built on top close first, while the handle lists they may still need for their
    // sounds and streams exist.
    Tevra_MetaMusic_System::Shutdown();
    Tevra_ModuleReverb_System::Free();
    Tevra_ModuleReverb_System::UnregisterChunkReader();
    Tevra_Music::Shutdown();
    Tevra_StreamingBackgroundSound_System::Unload();
    Tevra_StreamingBackgroundSound_System::UnregisterChunkReader();
    DestroyFinishedSounds();
    // Must come before the lists are deleted: ReleaseSlot uses the active list without a null
    // test.
    ForEachActiveSlot([](s32 iSlot) { ReleaseSlot(iSlot); });
    RemoveResourceHooks();
    DestroyLoadedSoundTables();

    // Streams are stopped first and closed in a second walk. The handles aren't freed one by one
    // because the list itself is deleted next.
    rxState.m_pxStreamingHandleList->ForEachHandle([](s32 iHandle) { Platform_StopStream(iHandle); });
    Platform_StopAllStreams();
    rxState.m_pxStreamingHandleList->ForEachHandle([](s32 iHandle) { Platform_CloseStream(iHandle); });
    DeleteHandleList(rxState.m_pxStreamingHandleList);
    DeleteHandleList(rxState.m_pxActiveSoundHandleList);
    DeleteHandleList(rxState.m_pxEQVoicePool);
    DeleteHandleList(rxState.m_pxPlainVoicePool);
    DeleteHandleList(rxState.m_pxEQFilterPool);
    rxState.m_iMaxPlayingSounds = 0;
    rxState.m_iMaxPlayingSoundsWithEQ = 0;
    rxState.m_iNumSplitScreens = 0;
    // Follows the release of voices and streams, since those steps still call the platform.
    Tevra_PlatformSound::Shutdown();
    if (Tevra_CommandConsole::CmdExists(MUTE_COMMAND))
        Tevra_CommandConsole::RemoveCmd(MUTE_COMMAND);
    // Cleared at the end; after this Initialise is accepted again.
    rxState.m_bInitialised = false;
}

bool Tevra_Sound_System::IsInitialised()
{
    return g_xSoundSystem.m_bInitialised;
}

// ---- The life of an active sound -----------------------------------------------------------------------------

s32 Tevra_Sound_System::CreateSound(s32 eSoundID)
{
    // An uninitialised system, a sound that isn't loaded and a full table each give the invalid
    // handle without a report here, so callers have to check the result.
    if (!g_xSoundSystem.m_bInitialised)
        return TEVRA_INVALID_HANDLE;
    const s32 iLoadedSoundIndex = GetLoadedSoundIndex(eSoundID);
    if (iLoadedSoundIndex < 0)
        return TEVRA_INVALID_HANDLE;
    s32 iSlot = TEVRA_INVALID_HANDLE;
    if (!g_xSoundSystem.m_pxActiveSoundHandleList->AllocateHandle(iSlot))
        return TEVRA_INVALID_HANDLE;
    // Takes over the sound's default volume and pitch. No voice is used yet; that waits for
    // PlaySound.
    g_xSoundSystem.m_axActiveSounds[iSlot].Reset(eSoundID, iLoadedSoundIndex, GetProperties(iLoadedSoundIndex));
    return MakeHandle(iSlot);
}

// Without a position the sound stays 2D and both radii are ignored. Mind the order: outer comes
// before inner here, while SetSoundRadii takes inner first.
s32 Tevra_Sound_System::CreateSound3D(s32 eSoundID, const Tevra_Vector_3* pxPosition, f32 fOuterRadius,
                                      f32 fInnerRadius)
{
    const s32 iSoundHandle = CreateSound(eSoundID);
    if (iSoundHandle != TEVRA_INVALID_HANDLE && pxPosition)
    {
        // Has to precede the radii, because SetSoundRadii asserts that the sound already has a
        // position.
        SetSoundPosition(iSoundHandle, *pxPosition, true);
        SetSoundRadii(iSoundHandle, fInnerRadius, fOuterRadius);
    }
    return iSoundHandle;
}

bool Tevra_Sound_System::PlaySound(s32 iSoundHandle, bool bLooping)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return false;
    // A sound that holds a voice isn't started twice. The call counts as a success, and the new
    // bLooping value is not taken over.
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
        return true;
    pxSound->m_bLooping = bLooping;
    f32 fVolume = 0.0f;
    f32 fPan = 0.5f;
    f32 fThird = 1.0f;
    bool bAudible = false;
    if (pxSound->m_bUse3dVol)
    {
        TEVRA_ASSERT(!pxSound->m_bUseHardPan, "can't mix hard pan and 3d volume");
        Mix3D(*pxSound, fVolume, fPan, fThird);
        // The project is asked only when the mix gives some volume; at 0 the sound is inaudible
        // whatever it would say.
        bAudible = fVolume != 0.0f && Tevra_Project_Sound::AllowPlay3D(iSoundHandle, fVolume, fPan, fThird);
    }
    else
    {
        fPan = Get2DPan(*pxSound);
        fVolume = pxSound->m_fVolume;
        bAudible = Tevra_Project_Sound::AllowPlay2D(iSoundHandle, fVolume);
    }
    if (bAudible)
        return StartVoice(FindSlot(iSoundHandle), fVolume, fPan, fThird);
    // An inaudible looping sound counts as a success, as its record stays active and marked as
    // looping. An inaudible single play is a failure. So a 3D sound mixed to volume 0 returns true
    // when looped and false when not.
    return bLooping;
}

bool Tevra_Sound_System::PlayOneShotSound(s32 eSoundID, f32 fVolume)
{
    s32 iSoundHandle = CreateSound(eSoundID);
    if (iSoundHandle == TEVRA_INVALID_HANDLE)
        return false;
    // Set before PlaySound, so the voice starts at this volume instead of the default one.
    SetSoundVolume(iSoundHandle, fVolume);
    const bool bPlaying = PlaySound(iSoundHandle, false);
    // Given up whether or not it plays, since nobody else has the handle. The slot is only marked
    // here; Reset or Shutdown releases it at the latest.
    FinishedWithSound(iSoundHandle);
    return bPlaying;
}

bool Tevra_Sound_System::PlayOneShotSound3D(s32 eSoundID, const Tevra_Vector_3* pxPosition, f32 fOuterRadius,
                                            f32 fInnerRadius, f32 fVolume, f32 fPitch)
{
    // A null position makes this a 2D one-shot; volume and pitch still apply.
    s32 iSoundHandle = CreateSound3D(eSoundID, pxPosition, fOuterRadius, fInnerRadius);
    if (iSoundHandle == TEVRA_INVALID_HANDLE)
        return false;
    SetSoundVolume(iSoundHandle, fVolume);
    SetSoundPitch(iSoundHandle, fPitch);
    const bool bPlaying = PlaySound(iSoundHandle, false);
    FinishedWithSound(iSoundHandle);
    return bPlaying;
}

// Looks the handle up with FindSlot, not GetSound, so a handle that outlived a Reset is accepted
// without a report. The caller's variable is cleared in each case, which makes a second call do
// nothing.
void Tevra_Sound_System::DestroySound(s32& riSoundHandle)
{
    if (riSoundHandle == TEVRA_INVALID_HANDLE)
        return;
    const s32 iSlot = FindSlot(riSoundHandle);
    if (iSlot >= 0)
        ReleaseSlot(iSlot);
    riSoundHandle = TEVRA_INVALID_HANDLE;
}

// Ends ownership without stopping the sound: it may play on, but the caller can no longer reach
// it. Unlike DestroySound, it reports an invalid handle.
void Tevra_Sound_System::FinishedWithSound(s32& riSoundHandle)
{
    if (riSoundHandle == TEVRA_INVALID_HANDLE)
    {
        TEVRA_FAIL("Finished with sound can't take invalid handle");
        return;
    }
    if (Tevra_ActiveSound* pxSound = GetSound(riSoundHandle))
    {
        // With its handle gone, a looping sound would have no owner to stop it.
        TEVRA_ASSERT(!pxSound->m_bLooping, "looping sounds must have external handle");
        pxSound->m_bFinishedWith = true;
    }
    riSoundHandle = TEVRA_INVALID_HANDLE;
}

// Holding a voice isn't enough; the platform decides whether that voice still plays.
bool Tevra_Sound_System::IsSoundPlaying(s32 iSoundHandle)
{
    const Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    return pxSound && pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE &&
           Platform_IsVoicePlaying(pxSound->m_iPlayingSoundHandle);
}

// The invalid handle is a normal question here and gets a quiet answer, while a stale one is
// reported by GetSound.
s32 Tevra_Sound_System::GetSoundID(s32 iSoundHandle)
{
    if (iSoundHandle == TEVRA_INVALID_HANDLE)
        return TEVRA_SID_NO_SOUND;
    const Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    return pxSound ? pxSound->m_eSoundID : TEVRA_SID_NO_SOUND;
}

// ---- The parameters of one sound -----------------------------------------------------------------------------

void Tevra_Sound_System::SetSoundVolume(s32 iSoundHandle, f32 fVolume)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    const Tevra_SoundProperties* pxProperties = GetProperties(pxSound->m_iLoadedSoundIndex);
    // Always worked out from the default, so repeated calls don't add up: with a default of 0.5,
    // asking for 0.8 stores 0.4 each time. GetSoundVolume then returns 0.4, not 0.8.
    pxSound->m_fVolume = fVolume * (pxProperties ? pxProperties->m_fDefaultVolume : 1.0f);
    // The loudness of a 3D voice comes from the 3D mix, so sending the plain volume here would
    // override it.
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE && !pxSound->m_bUse3dVol)
    {
        const bool bOk = Platform_SetVoiceVolumeAndPan(pxSound->m_iPlayingSoundHandle,
                                                       VoiceVolume(pxSound->m_fVolume), Get2DPan(*pxSound), 1.0f);
        TEVRA_ASSERT(bOk, "failed to set sound volume");
    }
}

f32 Tevra_Sound_System::GetSoundVolume(s32 iSoundHandle)
{
    const Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return 0.0f;
    TEVRA_ASSERT(!pxSound->m_bUseHardPan, "can't mix hard pan and 3d volume");
    return pxSound->m_fVolume;
}

void Tevra_Sound_System::SetSoundPitch(s32 iSoundHandle, f32 fPitch)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    const Tevra_SoundProperties* pxProperties = GetProperties(pxSound->m_iLoadedSoundIndex);
    // Stored without the global pitch, so a later change of scale can be applied afresh. A default
    // of 1.5 and a request of 2.0 store 3.0; at a global pitch of 0.5 the voice gets 1.5.
    pxSound->m_fPitch = fPitch * (pxProperties ? pxProperties->m_fDefaultPitch : 1.0f);
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
    {
        const bool bOk = Platform_SetVoicePitch(pxSound->m_iPlayingSoundHandle,
                                                pxSound->m_fPitch * g_xSoundSystem.m_fGlobalPitch);
        TEVRA_ASSERT(bOk, "failed to set sound pitch");
    }
}

void Tevra_Sound_System::SetSoundPosition(s32 iSoundHandle, const Tevra_Vector_3& xPosition, bool bUseEQVoice)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    TEVRA_ASSERT(!pxSound->m_bUseHardPan, "can't mix hard pan and 3d volume");
    // Setting a position is what turns a sound into a 3D one. No setter here turns it back, and
    // hard pan is ruled out from then on.
    pxSound->m_bUse3dVol = true;
    pxSound->m_xPosition = xPosition;
    // Replaces an earlier choice made through SetSoundUseEQVoice, so call that one after this.
    pxSound->m_bUseEQVoice = bUseEQVoice;
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
        Platform_SetVoicePosition(pxSound->m_iPlayingSoundHandle, xPosition);
}

Tevra_Vector_3 Tevra_Sound_System::GetSoundPosition(s32 iSoundHandle)
{
    const Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return Tevra_Vector_3();
    TEVRA_ASSERT(!pxSound->m_bUseHardPan, "can't mix hard pan and 3d volume");
    return pxSound->m_xPosition;
}

void Tevra_Sound_System::SetSoundRadii(s32 iSoundHandle, f32 fInner, f32 fOuter)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    const Tevra_SoundProperties* pxProperties = GetProperties(pxSound->m_iLoadedSoundIndex);
    // -1 asks for the default, each radius on its own: (-1, 20) keeps 20 as outer and fills in the
    // inner. This happens before the assertions, so a default is checked against a given value
    // too.
    if (fInner == -1.0f)
        fInner = pxProperties ? pxProperties->m_fDefaultInnerRadius : DEFAULT_INNER_RADIUS;
    if (fOuter == -1.0f)
        fOuter = pxProperties ? pxProperties->m_fDefaultOuterRadius : DEFAULT_OUTER_RADIUS;
    TEVRA_ASSERT(fInner <= fOuter, "invalid parameters");
    TEVRA_ASSERT(fInner >= 0.5f, "inner radius too small");
    TEVRA_ASSERT(!pxSound->m_bUseHardPan, "can't mix hard pan and 3d volume");
    TEVRA_ASSERT(pxSound->m_bUse3dVol, "need to set sound position first");
    pxSound->m_fInnerRadius = fInner;
    pxSound->m_fOuterRadius = fOuter;
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
        Platform_SetVoiceRadii(pxSound->m_iPlayingSoundHandle, fInner, fOuter);
}

// Unlike SetSoundRadii, this knows no -1 for a default and sends nothing to a playing voice. The
// sizes wait in the record, and SetSoundUseBoxRadii switches them on.
void Tevra_Sound_System::SetSoundBoxRadii(s32 iSoundHandle, const Tevra_Vector_3& xInner, const Tevra_Vector_3& xOuter)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    TEVRA_ASSERT(xInner.x <= xOuter.x && xInner.y <= xOuter.y && xInner.z <= xOuter.z, "invalid parameters");
    TEVRA_ASSERT(xInner.x >= 0.5f && xInner.y >= 0.5f && xInner.z >= 0.5f, "inner radius too small");
    pxSound->m_xInnerBox = xInner;
    pxSound->m_xOuterBox = xOuter;
}

void Tevra_Sound_System::SetSoundUseBoxRadii(s32 iSoundHandle, bool bUse)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    TEVRA_ASSERT(!pxSound->m_bUseHardPan, "can't mix hard pan and 3d volume");
    TEVRA_ASSERT(pxSound->m_bUse3dVol, "need to set sound position first");
    pxSound->m_bUseBoxRadii = bUse;
}

// The box, its use and its inside/outside sense are separate fields, so these three setters can be
// called in any order, with or without a voice.
void Tevra_Sound_System::SetSoundGateBox(s32 iSoundHandle, const Tevra_BoundingBox& xGateBox)
{
    if (Tevra_ActiveSound* pxSound = GetSound(iSoundHandle))
        pxSound->m_xGateBox = xGateBox;
}

void Tevra_Sound_System::SetSoundUseGateBox(s32 iSoundHandle, bool bUse)
{
    if (Tevra_ActiveSound* pxSound = GetSound(iSoundHandle))
        pxSound->m_bUseGateBox = bUse;
}

void Tevra_Sound_System::SetSoundGateExcludesInside(s32 iSoundHandle, bool bExcludesInside)
{
    if (Tevra_ActiveSound* pxSound = GetSound(iSoundHandle))
        pxSound->m_bGateExcludesInside = bExcludesInside;
}

void Tevra_Sound_System::SetSoundOrientation(s32 iSoundHandle, const Tevra_Quat& xOrientation)
{
    // Stores the inverse rotation. For a unit quaternion, negating w equals negating x, y and z:
    // 90 degrees about z, (0, 0, 0.707, 0.707), becomes (0, 0, 0.707, -0.707), which is -90
    // degrees about z.
    if (Tevra_ActiveSound* pxSound = GetSound(iSoundHandle))
        pxSound->m_xOrientation = Tevra_Quat(xOrientation.x, xOrientation.y, xOrientation.z, -xOrientation.w);
}

void Tevra_Sound_System::SetSoundUseOrientation(s32 iSoundHandle, bool bUse)
{
    if (Tevra_ActiveSound* pxSound = GetSound(iSoundHandle))
        pxSound->m_bUseOrientation = bUse;
}

// On from the start, as Reset sets it, so this is mainly needed to switch it off.
void Tevra_Sound_System::SetSound3DPanning(s32 iSoundHandle, bool bUse)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    pxSound->m_bUse3DPanning = bUse;
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
        Platform_SetVoice3DPanning(pxSound->m_iPlayingSoundHandle, bUse);
}

void Tevra_Sound_System::SetSoundHardPan(s32 iSoundHandle, s32 iCameraID)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound)
        return;
    TEVRA_ASSERT(iCameraID < 4, "sound system can't handle more than 4 split screens");
    TEVRA_ASSERT(!pxSound->m_bUse3dVol, "can't mix hard pan and 3d volume");
    // Hard pan and position exclude each other, and each setter asserts that the other hasn't been
    // used. A voice already playing keeps its pan until SetSoundVolume sends a new one.
    pxSound->m_bUseHardPan = true;
    // The mask keeps the camera within 0 to 3: 5 becomes 1 and -1 becomes 3.
    pxSound->m_uHardPanCamera = static_cast<u8>(iCameraID & 3);
}

void Tevra_Sound_System::SetSoundUseEQVoice(s32 iSoundHandle, bool bUse)
{
    // Recorded only; a voice that is already playing isn't exchanged.
    if (Tevra_ActiveSound* pxSound = GetSound(iSoundHandle))
        pxSound->m_bUseEQVoice = bUse;
}

void Tevra_Sound_System::PauseSound(s32 iSoundHandle)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    // Pauses aren't counted: a second one returns here, and a single UnpauseSound ends both.
    if (!pxSound || pxSound->m_bPaused)
        return;
    // Also kept for a sound without a voice, so the request isn't lost when there is nothing to
    // pause yet.
    pxSound->m_bPaused = true;
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
    {
        const bool bOk = Platform_PauseVoice(pxSound->m_iPlayingSoundHandle);
        TEVRA_ASSERT(bOk, "failed to pause sound");
    }
}

void Tevra_Sound_System::UnpauseSound(s32 iSoundHandle)
{
    Tevra_ActiveSound* pxSound = GetSound(iSoundHandle);
    if (!pxSound || !pxSound->m_bPaused)
        return;
    pxSound->m_bPaused = false;
    if (pxSound->m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE)
    {
        const bool ok = Platform_UnpauseVoice(pxSound->m_iPlayingSoundHandle);
        TEVRA_ASSERT(ok, "failed to unpause sound");
    }
}

// ---- The whole system ----------------------------------------------------------------------------------------

void Tevra_Sound_System::PauseAllSounds()
{
    // PauseSound wants a full handle, so the slot number is given its generation first. Streams
    // are in another list and aren't reached.
    ForEachActiveSlot([](s32 iSlot) { PauseSound(MakeHandle(iSlot)); });
}

void Tevra_Sound_System::UnpauseAllSounds()
{
    // There is one pause flag per sound, so this also resumes sounds that were paused singly
    // before PauseAllSounds.
    ForEachActiveSlot([](s32 iSlot) { UnpauseSound(MakeHandle(iSlot)); });
}

// A fixed scale acts at once: voices are renewed and the platform updated within the call. When
// following the game, fScale is ignored and the old pitch stays until the next Update fetches the
// time scale.
void Tevra_Sound_System::SetPitchScale(bool bFollowGameTimeScale, f32 fScale)
{
    if (!g_xSoundSystem.m_bInitialised)
        return;
    if (!bFollowGameTimeScale)
    {
        if (fScale != g_xSoundSystem.m_fGlobalPitch)
        {
            g_xSoundSystem.m_fGlobalPitch = fScale;
            RenewAllPitches();
        }
        RunPlatformUpdate();
    }
    g_xSoundSystem.m_bFollowGameTimeScale = bFollowGameTimeScale;
}

f32 Tevra_Sound_System::GetPitchScale()
{
    return g_xSoundSystem.m_fGlobalPitch;
}

void Tevra_Sound_System::SetMasterVolume(s32 iCategory, f32 fVolume)
{
    if (!TEVRA_VERIFY(iCategory >= 0 && iCategory < TEVRA_SOUND_NUM_VOLUME_CATEGORIES, "invalid volume category"))
        return;
    Platform_SetMasterVolume(iCategory, fVolume);
    // Recorded beside the platform call because ApplyMute judges by this value, not by asking the
    // platform.
    g_xSoundSystem.m_afMasterVolume[iCategory] = fVolume;
}

f32 Tevra_Sound_System::GetMasterVolume(s32 iCategory)
{
    if (!TEVRA_VERIFY(iCategory >= 0 && iCategory < TEVRA_SOUND_NUM_VOLUME_CATEGORIES, "invalid volume category"))
        return 0.0f;
    return g_xSoundSystem.m_afMasterVolume[iCategory];
}

void Tevra_Sound_System::SetMute(bool bMute)
{
    // Sets the wish only. ApplyMute changes the volumes at the next Update, so nothing falls
    // silent before then.
    for (bool& rbMuted : g_xSoundSystem.m_abMuted)
        rbMuted = bMute;
}

bool Tevra_Sound_System::IsMuted()
{
    return g_xSoundSystem.m_abMuted[0] && g_xSoundSystem.m_abMuted[1];
}

void Tevra_Sound_System::SetUseAutomaticSoundCentre(bool bUse)
{
    g_xSoundSystem.m_bUseAutomaticSoundCentre = bUse;
}

void Tevra_Sound_System::SetNumSplitScreens(s32 iNumScreens)
{
    TEVRA_ASSERT(!g_xSoundSystem.m_bUseAutomaticSoundCentre, "need to call s_bUseAutomaticSoundCentre(false) first");
    // Too many screens are reported, a negative number is refused quietly, and 0 is accepted. The
    // upper limit matters because Platform_Update gets this count together with the listener
    // arrays.
    if (!TEVRA_VERIFY(iNumScreens <= TEVRA_SOUND_MAX_SPLIT_SCREENS, "too many cameras") || iNumScreens < 0)
        return;
    g_xSoundSystem.m_iNumSplitScreens = iNumScreens;
}

s32 Tevra_Sound_System::GetNumListeners()
{
    return g_xSoundSystem.m_iNumSplitScreens;
}

s32 Tevra_Sound_System::CreateEQFilter()
{
    s32 iHandle = TEVRA_INVALID_HANDLE;
    // Gives the invalid handle if there is no pool or no free filter; this counts on
    // AllocateHandle leaving iHandle alone when it fails.
    if (g_xSoundSystem.m_pxEQFilterPool)
        g_xSoundSystem.m_pxEQFilterPool->AllocateHandle(iHandle);
    return iHandle;
}

void Tevra_Sound_System::DestroyEQFilter(s32& riHandle)
{
    if (riHandle == TEVRA_INVALID_HANDLE || !g_xSoundSystem.m_pxEQFilterPool)
        return;
    // Returns the filter to the type 0, level 0 state that Initialise gives it, so its next owner
    // doesn't inherit a setting.
    SetEQFilter(riHandle, 0, 0.0f);
    if (g_xSoundSystem.m_pxEQFilterPool->IsHandleInUse(riHandle))
        g_xSoundSystem.m_pxEQFilterPool->FreeHandle(riHandle);
    riHandle = TEVRA_INVALID_HANDLE;
}

void Tevra_Sound_System::SetEQFilter(s32 iHandle, s32 eType, f32 fLevel)
{
    // The three checks are worked out before the test instead of being joined by &&, so each wrong
    // argument gets its own report. A NaN level fails the comparison and is refused as well.
    const bool bHandle =
        TEVRA_VERIFY(iHandle >= 0 && iHandle < TEVRA_SOUND_MAX_NUMBER_OF_EQ_FILTERS, "invalid handle");
    const bool bType = TEVRA_VERIFY(eType >= 0 && eType < NUM_EQ_TYPES, "invalid EQ type");
    const bool bLevel = TEVRA_VERIFY(fLevel >= 0.0f && fLevel <= 1.0f, "invalid EQ level");
    if (!bHandle || !bType || !bLevel)
        return;
    g_xSoundSystem.m_aeEQFilterType[iHandle] = eType;
    g_xSoundSystem.m_afEQFilterLevel[iHandle] = fLevel;
    Platform_SetEQFilter(iHandle, eType, fLevel);
}

s32 Tevra_Sound_System::GetMaxActiveReplaceableSounds()
{
    return Platform_GetMaxActiveReplaceableSounds();
}

// ---- The level's sound sources ------------------------------------------------------------------------------

namespace
{
// Stands outside g_xSoundSystem, and Initialise, Reset and Shutdown don't assign it, so it lasts
// until SetSoundSourcesSuspended changes it.
bool s_bSoundSourcesSuspended = false;
}

void Tevra_Sound_System::SetSoundSourcesSuspended(bool bSuspended)
{
    s_bSoundSourcesSuspended = bSuspended;
}

bool Tevra_Sound_System::AreSoundSourcesSuspended()
{
    return s_bSoundSourcesSuspended;
}

// ---- Streaming sounds ----------------------------------------------------------------------------------------

s32 Tevra_Sound_System::CreateStreamingSound(const char* pcStreamName, s32 iCategory)
{
    s32 iHandle = TEVRA_INVALID_HANDLE;
    // A stream's handle is the bare list number, without a generation. A copy kept after
    // DestroyStreamingSound can therefore name a later stream.
    if (!g_xSoundSystem.m_pxStreamingHandleList || !g_xSoundSystem.m_pxStreamingHandleList->AllocateHandle(iHandle))
    {
        TEVRA_FAIL("Too many streaming sounds");
        return TEVRA_INVALID_HANDLE;
    }
    if (Platform_OpenStream(iHandle, pcStreamName, iCategory))
    {
        // Gives the stream a starting volume, so it can be played without a call to
        // SetStreamingSoundVolume.
        Platform_SetStreamVolume(iHandle, TEVRA_SOUND_HEADROOM);
        return iHandle;
    }
    // A stream file is outside input: missing or damaged, it is reported and the game goes on without it.
    Tevra_InputRefusal::Report("Unable to find streaming sound %s.", pcStreamName ? pcStreamName : "");
    // Without this, each failed open would use up a stream number for good.
    g_xSoundSystem.m_pxStreamingHandleList->FreeHandle(iHandle);
    return TEVRA_INVALID_HANDLE;
}

// The unnamed last parameter has no effect.
void Tevra_Sound_System::PlayStreamingSound(s32 iHandle, bool bLooping, f32)
{
    if (iHandle != TEVRA_INVALID_HANDLE)
        Platform_PlayStream(iHandle, bLooping);
}

void Tevra_Sound_System::PauseStreamingSound(s32 iHandle)
{
    if (iHandle != TEVRA_INVALID_HANDLE)
        Platform_PauseStream(iHandle);
}

void Tevra_Sound_System::UnpauseStreamingSound(s32 iHandle)
{
    if (iHandle != TEVRA_INVALID_HANDLE)
        Platform_ResumeStream(iHandle);
}

// Leaves the stream open and its handle in use; DestroyStreamingSound is what gives them back.
void Tevra_Sound_System::StopStreamingSound(s32 iHandle)
{
    if (iHandle != TEVRA_INVALID_HANDLE)
        Platform_StopStream(iHandle);
}

void Tevra_Sound_System::DestroyStreamingSound(s32 iHandle)
{
    if (iHandle == TEVRA_INVALID_HANDLE)
        return;
    // Closed before the number is freed, so the number can't be given out while its stream is
    // open. The handle came by value, so the caller must clear its own copy.
    Platform_CloseStream(iHandle);
    if (g_xSoundSystem.m_pxStreamingHandleList)
        g_xSoundSystem.m_pxStreamingHandleList->FreeHandle(iHandle);
}

void Tevra_Sound_System::SetStreamingSoundVolume(s32 iHandle, f32 fVolume)
{
    if (iHandle != TEVRA_INVALID_HANDLE)
        Platform_SetStreamVolume(iHandle, VoiceVolume(fVolume));
}

bool Tevra_Sound_System::IsStreamingSoundReady(s32 iHandle)
{
    // The invalid handle counts as ready, so waiting on a stream that failed to open ends at once.
    return iHandle == TEVRA_INVALID_HANDLE || Platform_IsStreamReady(iHandle);
}

bool Tevra_Sound_System::IsStreamingSoundFinished(s32 iHandle)
{
    // The invalid handle never counts as finished. Code that waits for the end must check the
    // handle itself.
    return iHandle != TEVRA_INVALID_HANDLE && Platform_IsStreamFinished(iHandle);
}

f32 Tevra_Sound_System::GetStreamingSoundPosition(s32 iHandle)
{
    return iHandle == TEVRA_INVALID_HANDLE ? 0.0f : Platform_GetStreamPosition(iHandle);
}

f32 Tevra_Sound_System::GetStreamingSoundLength(s32 iHandle)
{
    return iHandle == TEVRA_INVALID_HANDLE ? 0.0f : Platform_GetStreamLength(iHandle);
}

void Tevra_Sound_System::StopAllStreamingSounds()
{
    // Stops without closing: the handles stay in use, and GetNumberOfStreamingSounds gives the
    // same number afterwards.
    if (g_xSoundSystem.m_pxStreamingHandleList)
        g_xSoundSystem.m_pxStreamingHandleList->ForEachHandle([](s32 iHandle) { StopStreamingSound(iHandle); });
    Platform_StopAllStreams();
}

s32 Tevra_Sound_System::GetMaxStreamingSounds()
{
    return Platform_GetMaxStreamingSounds();
}

s32 Tevra_Sound_System::GetNumberOfStreamingSounds()
{
    return g_xSoundSystem.m_pxStreamingHandleList
               ? static_cast<s32>(g_xSoundSystem.m_pxStreamingHandleList->GetCount())
               : 0;
}

// ---- Diagnostics ---------------------------------------------------------------------------------------------

s32 Tevra_Sound_System::GetNumActiveSounds()
{
    // Counts occupied slots, not audible sounds: those without a voice and those given up but not
    // yet released are included.
    return g_xSoundSystem.m_pxActiveSoundHandleList
               ? static_cast<s32>(g_xSoundSystem.m_pxActiveSoundHandleList->GetCount())
               : 0;
}

s32 Tevra_Sound_System::GetSoundVoice(s32 iSoundHandle)
{
    // Uses FindSlot, so asking about a stale handle raises no report and simply finds no voice.
    const s32 iSlot = FindSlot(iSoundHandle);
    return iSlot >= 0 ? g_xSoundSystem.m_axActiveSounds[iSlot].m_iPlayingSoundHandle : TEVRA_INVALID_HANDLE;
}

s32 Tevra_Sound_System::GetNumFreeVoices()
{
    const Tevra_Sound_System_State& rxState = g_xSoundSystem;
    if (!rxState.m_pxEQVoicePool || !rxState.m_pxPlainVoicePool)
        return 0;
    // Free places of both pools together: 4 of 16 EQ voices and 10 of 48 plain ones in use leave
    // 12 + 38 = 50.
    return static_cast<s32>(rxState.m_pxEQVoicePool->GetSize() - rxState.m_pxEQVoicePool->GetCount() +
                            rxState.m_pxPlainVoicePool->GetSize() - rxState.m_pxPlainVoicePool->GetCount());
}

u32 Tevra_Sound_System::GetNumActiveInstances(s32 iLoadedSoundIndex)
{
    // An index out of range, including the -1 of a sound that isn't loaded, reads as no instances.
    if (iLoadedSoundIndex < 0 || iLoadedSoundIndex >= TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS)
        return 0;
    return g_xSoundSystem.m_aucNumActiveInstances[iLoadedSoundIndex];
}

s32 Tevra_Sound_System::GetLoadedSoundID(s32 iLoadedSoundIndex)
{
    if (iLoadedSoundIndex < 0 || iLoadedSoundIndex >= TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS)
        return TEVRA_SID_NO_SOUND;
    return g_xSoundSystem.m_aiIndexSoundID[iLoadedSoundIndex];
}

u32 Tevra_Sound_System::GetNumVoicesStarted(s32 iLoadedSoundIndex)
{
    if (iLoadedSoundIndex < 0 || iLoadedSoundIndex >= TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS)
        return 0;
    return g_xSoundSystem.m_auVoicesStarted[iLoadedSoundIndex];
}
