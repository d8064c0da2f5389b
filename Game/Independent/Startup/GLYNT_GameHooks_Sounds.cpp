/*
 * Plays the sounds of animations and humans through Tevra_Sound_System by filling entries in two
 * hook tables. Animations first turn a name hash into a sound ID and then have that ID played;
 * humans bring an ID and go through a short-lived handle. Install fills the entries, Remove
 * empties them, and no state is kept here.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Sounds.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
// A name the loaded sounds do not know gives 0, which plays nothing.
u32 GetSoundIDFromNameHash(u32 uNameHash)
{
    const s32 iSoundID = Tevra_Sound_System::GetSoundIDFromNameHash(uNameHash);
    // Negative results become 0 too: cast directly, -1 would turn into 4294967295 and get past the
    // zero test in PlayAnimationSound.
    return iSoundID > 0 ? static_cast<u32>(iSoundID) : 0u;
}

bool PlayAnimationSound(u32 uSoundID, const Tevra_Vector_3& rxPosition, f32 fOuterRadius, f32 fInnerRadius,
                        f32 fVolume, f32 fPitch)
{
    return uSoundID != 0 && Tevra_Sound_System::PlayOneShotSound3D(static_cast<s32>(uSoundID), &rxPosition,
                                                                   fOuterRadius, fInnerRadius, fVolume, fPitch);
}
} // namespace

void GLYNT_GameHooks_Sounds::PlayHumanSound(s32 iSoundID, const Tevra_Vector_3* pxPosition, f32 fVolume,
                                            bool bUseEQVoice)
{
    // No handle when the sound system does not run or every handle is busy: the sound is skipped.
    s32 iHandle = pxPosition ? Tevra_Sound_System::CreateSound3D(iSoundID, pxPosition,
                                                                 Tevra_Sound_System::SOUND_DEFAULT_RADIUS,
                                                                 Tevra_Sound_System::SOUND_DEFAULT_RADIUS)
                             : Tevra_Sound_System::CreateSound(iSoundID);
    if (iHandle == TEVRA_INVALID_HANDLE)
        return;
    // Volume and EQ are set before the start, so the sound begins with them; the handle is given
    // up last, once nothing more is to be set.
    Tevra_Sound_System::SetSoundVolume(iHandle, fVolume);
    Tevra_Sound_System::SetSoundUseEQVoice(iHandle, bUseEQVoice);
    Tevra_Sound_System::PlaySound(iHandle, false);
    Tevra_Sound_System::FinishedWithSound(iHandle);
}

void GLYNT_GameHooks_Sounds::Install()
{
    Tevra_Animation_System::SoundHooks xAnimation;
    xAnimation.pfnGetSoundIDFromNameHash = &GetSoundIDFromNameHash;
    xAnimation.pfnPlayOneShotSound3D = &PlayAnimationSound;
    Tevra_Animation_System::SetSoundHooks(xAnimation);

    // The human table also holds entries installed elsewhere, such as footsteps and speech, so it
    // is read, changed and written back whole.
    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnPlaySound = &PlayHumanSound;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
}

void GLYNT_GameHooks_Sounds::Remove()
{
    Tevra_Animation_System::SetSoundHooks({});

    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnPlaySound = nullptr;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
}
