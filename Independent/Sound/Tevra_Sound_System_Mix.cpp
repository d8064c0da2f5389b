// The working heart of the sound system: where the listeners come from, how loud a positioned sound is for
// them, how an active sound takes and gives back a voice, and the per-frame update of one sound.
//
// There are fewer voices than active sounds: a sound holds one only while it can be heard. The platform places
// positioned voices itself, so a positioned voice is handed its position and radii and afterwards only its
// volume; the engine computes that volume from distance. The pan of a sound without a position is worked out
// here.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_PlatformSound.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "Independent/Sound/Tevra_Sound_System_State.h"

using namespace Tevra_Sound_System_Detail;

namespace
{
constexpr f32 SAME_PLACE_DISTANCE = 0.001f;

// Linear from full volume at the inner radius to silence at the outer one.
f32 RangeVolume(f32 fDistance, f32 fInner, f32 fOuter)
{
    if (fDistance < fInner)
        return 1.0f;
    if (fDistance >= fOuter)
        return 0.0f;
    if (!TEVRA_VERIFY((fOuter - fInner) > 0.0f, "dodgy sound ranges"))
        return 0.0f;
    return (fOuter - fDistance) / (fOuter - fInner);
}

f32 Abs(f32 fValue)
{
    return fValue < 0.0f ? -fValue : fValue;
}

// The quietest of the three axes; an axis beyond its outer radius silences the sound.
f32 BoxVolume(const Tevra_Vector_3& xOffset, const Tevra_Vector_3& xInner, const Tevra_Vector_3& xOuter)
{
    const f32 afOffset[3] = {Abs(xOffset.x), Abs(xOffset.y), Abs(xOffset.z)};
    const f32 afInner[3] = {xInner.x, xInner.y, xInner.z};
    const f32 afOuter[3] = {xOuter.x, xOuter.y, xOuter.z};
    f32 fVolume = 1.0f;
    for (u32 uAxis = 0; uAxis < 3; ++uAxis)
    {
        if (afOffset[uAxis] > afOuter[uAxis])
            return 0.0f;
        const f32 fAxis = RangeVolume(afOffset[uAxis], afInner[uAxis], afOuter[uAxis]);
        fVolume = fAxis < fVolume ? fAxis : fVolume;
    }
    return fVolume;
}

bool IsInside(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPoint)
{
    return xPoint.x >= xBox.MinX && xPoint.x <= xBox.MaxX && xPoint.y >= xBox.MinY && xPoint.y <= xBox.MaxY &&
           xPoint.z >= xBox.MinZ && xPoint.z <= xBox.MaxZ;
}

// The offset turned into the sound's own frame by the stored conjugate (q, w) of its orientation.
Tevra_Vector_3 ToSoundFrame(const Tevra_Quat& xConjugate, const Tevra_Vector_3& xOffset)
{
    const Tevra_Vector_3 xQ(xConjugate.x, xConjugate.y, xConjugate.z);
    const f32 fW = xConjugate.w;
    const Tevra_Vector_3 xResult = xOffset * (fW * fW - 0.5f) + xQ * xQ.DotProduct(xOffset) +
                                   xQ.CrossProduct(xOffset) * fW;
    return xResult * 2.0f;
}

Tevra_TrackingHandleList* GetPool(s32 iVoice, s32& riPoolHandle)
{
    if (iVoice < g_xSoundSystem.m_iMaxPlayingSoundsWithEQ)
    {
        riPoolHandle = iVoice;
        return g_xSoundSystem.m_pxEQVoicePool;
    }
    riPoolHandle = iVoice - g_xSoundSystem.m_iMaxPlayingSoundsWithEQ;
    return g_xSoundSystem.m_pxPlainVoicePool;
}

// The preferred pool first, then the other. -1 when both are empty: not an error, the start fails quietly.
s32 AcquireVoice(bool bUseEQVoice)
{
    Tevra_TrackingHandleList* pxEQ = g_xSoundSystem.m_pxEQVoicePool;
    Tevra_TrackingHandleList* pxPlain = g_xSoundSystem.m_pxPlainVoicePool;
    s32 iHandle = TEVRA_INVALID_HANDLE;
    if (bUseEQVoice)
    {
        if (pxEQ->AllocateHandle(iHandle))
            return iHandle;
        if (pxPlain->AllocateHandle(iHandle))
            return iHandle + g_xSoundSystem.m_iMaxPlayingSoundsWithEQ;
        return TEVRA_INVALID_HANDLE;
    }
    if (pxPlain->AllocateHandle(iHandle))
        return iHandle + g_xSoundSystem.m_iMaxPlayingSoundsWithEQ;
    if (pxEQ->AllocateHandle(iHandle))
        return iHandle;
    return TEVRA_INVALID_HANDLE;
}

// The index whose data a sound plays: its own, the one it is mapped to, or -1 when it has none.
s32 GetDataIndex(const Tevra_ActiveSound& rxSound)
{
    if (rxSound.m_iLoadedSoundIndex < 0)
        return -1;
    const s32 iMapping = g_xSoundSystem.m_pxSoundProperties[rxSound.m_iLoadedSoundIndex].m_iLoadedSoundIndexMapping;
    if (iMapping == Tevra_SoundProperties::MAPPING_NONE)
        return rxSound.m_iLoadedSoundIndex;
    return iMapping >= 0 ? iMapping : -1;
}

void DropInstance(s32 iLoadedSoundIndex)
{
    if (iLoadedSoundIndex < 0)
        return;
    u8& rucCount = g_xSoundSystem.m_aucNumActiveInstances[iLoadedSoundIndex];
    if (TEVRA_VERIFY(rucCount > 0, "no active instances"))
        --rucCount;
}

void ReturnVoiceToPool(s32 iVoice)
{
    s32 iPoolHandle = TEVRA_INVALID_HANDLE;
    Tevra_TrackingHandleList* pxPool = GetPool(iVoice, iPoolHandle);
    pxPool->FreeHandle(iPoolHandle);
}
} // namespace

// ---- Listeners -----------------------------------------------------------------------------------------------

void Tevra_Sound_System_Detail::UpdateListeners()
{
    Tevra_Sound_System_State& rxState = g_xSoundSystem;
    rxState.m_iNumSplitScreens = 0;
    const u32 uNumCameras = Tevra_Camera::GetNumberOfCameras();
    for (u32 uCamera = 0; uCamera < uNumCameras; ++uCamera)
    {
        Tevra_Camera::SetCurrentCamera(uCamera);
        if (!Tevra_Camera::IsCameraActive())
            continue;
        if (!TEVRA_VERIFY(rxState.m_iNumSplitScreens < TEVRA_SOUND_MAX_SPLIT_SCREENS, "too many cameras"))
            break;
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
        rxState.m_axListenerPosition[rxState.m_iNumSplitScreens] = rxCamera.m_xPosition;
        rxState.m_axListenerOrientation[rxState.m_iNumSplitScreens] = rxCamera.m_xOrientation;
        ++rxState.m_iNumSplitScreens;
    }
}

// The left half of a two-way split screen hears its 2D sounds on the left (0), the right half on the right (1).
f32 Tevra_Sound_System_Detail::GetHardPan(u32 uCamera)
{
    Tevra_Camera::SetCurrentCamera(uCamera);
    TEVRA_ASSERT(Tevra_Camera::IsCameraActive(), "camera not active");
    const Tevra_Camera::Viewport& rxViewport = Tevra_Camera::GetCurrent().m_xViewport;
    const f32 fFree = 1.0f - rxViewport.fWidth;
    if (fFree == 0.0f)
        return 0.5f;
    const f32 fPan = rxViewport.fLeft / fFree;
    if (!TEVRA_VERIFY(fPan >= 0.0f && fPan <= 1.0f, "pan out of range"))
        return fPan < 0.0f ? 0.0f : 1.0f;
    return fPan;
}

// ---- The mix -------------------------------------------------------------------------------------------------

void Tevra_Sound_System_Detail::Mix3D(const Tevra_ActiveSound& rxSound, f32& rfVolume, f32& rfPan, f32& rfThird)
{
    const Tevra_Sound_System_State& rxState = g_xSoundSystem;
    f32 fVolumeSum = 0.0f;
    f32 fPanSum = 0.0f;
    f32 fThirdSum = 0.0f;
    for (s32 iListener = 0; iListener < rxState.m_iNumSplitScreens; ++iListener)
    {
        const Tevra_Vector_3& rxListener = rxState.m_axListenerPosition[iListener];
        const Tevra_Vector_3 xOffset = rxSound.m_xPosition - rxListener;
        const f32 fDistance = xOffset.Magnitude();
        if (fDistance < SAME_PLACE_DISTANCE)
        {
            fVolumeSum += 1.0f;
            fPanSum += 0.5f;
            fThirdSum += 0.5f;
            continue;
        }
        // Shut out listeners still count in the average.
        if (rxSound.m_bUseGateBox && IsInside(rxSound.m_xGateBox, rxListener) == rxSound.m_bGateExcludesInside)
            continue;
        f32 fListenerVolume;
        if (rxSound.m_bUseBoxRadii)
        {
            const Tevra_Vector_3 xLocal =
                rxSound.m_bUseOrientation ? ToSoundFrame(rxSound.m_xOrientation, xOffset) : xOffset;
            fListenerVolume = BoxVolume(xLocal, rxSound.m_xInnerBox, rxSound.m_xOuterBox);
        }
        else
        {
            fListenerVolume = RangeVolume(fDistance, rxSound.m_fInnerRadius, rxSound.m_fOuterRadius);
        }
        // The platform pans positioned voices itself: these are centre values.
        fVolumeSum += fListenerVolume;
        fPanSum += 0.5f;
        fThirdSum += 1.0f;
    }
    rfVolume = fVolumeSum * rxSound.m_fVolume;
    rfPan = 0.0f;
    rfThird = 0.0f;
    if (rxState.m_iNumSplitScreens > 0)
    {
        const f32 fListeners = static_cast<f32>(rxState.m_iNumSplitScreens);
        rfVolume /= fListeners;
        rfPan = fPanSum / fListeners;
        rfThird = fThirdSum / fListeners;
    }
    else
    {
        rfVolume = 0.0f;
    }
}

f32 Tevra_Sound_System::GetVolumeAtPosition(const Tevra_Vector_3& xPosition, f32 fOuterRadius, f32 fInnerRadius)
{
    const Tevra_Sound_System_State& rxState = g_xSoundSystem;
    f32 fNearest = 1e30f;
    for (s32 iListener = 0; iListener < rxState.m_iNumSplitScreens; ++iListener)
    {
        const f32 fDistance = (xPosition - rxState.m_axListenerPosition[iListener]).MagnitudeSquared();
        fNearest = fDistance < fNearest ? fDistance : fNearest;
    }
    if (fOuterRadius * fOuterRadius > fNearest)
        return RangeVolume(__builtin_sqrtf(fNearest), fInnerRadius, fOuterRadius);
    return 0.0f;
}

f32 Tevra_Sound_System_Detail::VoiceVolume(f32 fVolume)
{
    const f32 fVoice = fVolume * TEVRA_SOUND_HEADROOM;
    return fVoice < 1.0f ? fVoice : 1.0f;
}

// ---- Voices --------------------------------------------------------------------------------------------------

void Tevra_Sound_System_Detail::ReleaseVoice(Tevra_ActiveSound& rxSound)
{
    ReturnVoiceToPool(rxSound.m_iPlayingSoundHandle);
    rxSound.m_iPlayingSoundHandle = TEVRA_INVALID_HANDLE;
    DropInstance(rxSound.m_iLoadedSoundIndex);
}

bool Tevra_Sound_System_Detail::StartVoice(s32 iSlot, f32 fVolume, f32 fPan, f32 fThird)
{
    if (iSlot < 0)
        return false;
    Tevra_ActiveSound& rxSound = g_xSoundSystem.m_axActiveSounds[iSlot];
    if (!TEVRA_VERIFY(rxSound.m_iPlayingSoundHandle == TEVRA_INVALID_HANDLE, "sound already has playing handle"))
        return false;
    // A sound whose data was unloaded under it has nothing to play.
    const s32 iDataIndex = GetDataIndex(rxSound);
    if (iDataIndex < 0)
        return false;
    const s32 iVoice = AcquireVoice(rxSound.m_bUseEQVoice);
    if (iVoice == TEVRA_INVALID_HANDLE)
        return false;
    rxSound.m_iPlayingSoundHandle = iVoice;
    ++g_xSoundSystem.m_aucNumActiveInstances[rxSound.m_iLoadedSoundIndex];
    ++g_xSoundSystem.m_auVoicesStarted[rxSound.m_iLoadedSoundIndex];

    if (!PlatformCreateSound(iDataIndex, iVoice, rxSound.m_bUseEQVoice, rxSound.m_bUse3dVol))
    {
        TEVRA_FAIL("PlatformCreateSound failed.\n");
        ReleaseVoice(rxSound);
        return false;
    }

    bool bSetUp;
    if (rxSound.m_bUse3dVol)
    {
        bSetUp = Platform_SetVoicePosition(iVoice, rxSound.m_xPosition) &&
                 Platform_SetVoiceRadii(iVoice, rxSound.m_fInnerRadius, rxSound.m_fOuterRadius) &&
                 Platform_SetVoiceVolume(iVoice, VoiceVolume(fVolume));
        Platform_SetVoice3DPanning(iVoice, rxSound.m_bUse3DPanning);
    }
    else
    {
        bSetUp = Platform_SetVoiceVolumeAndPan(iVoice, VoiceVolume(fVolume), fPan, fThird);
    }
    // The voice stays with the sound, made but not started.
    if (!bSetUp)
        return false;
    Platform_SetVoicePitch(iVoice, rxSound.m_fPitch * g_xSoundSystem.m_fGlobalPitch);
    const bool bStarted = Platform_PlayVoice(iVoice, rxSound.m_bLooping);
    // A paused sound that gets a voice is not heard until it is unpaused.
    if (bStarted && rxSound.m_bPaused)
        Platform_PauseVoice(iVoice);
    return bStarted;
}

void Tevra_Sound_System_Detail::RenewPitch(s32 iSlot)
{
    Tevra_ActiveSound& rxSound = g_xSoundSystem.m_axActiveSounds[iSlot];
    if (rxSound.m_bPaused)
        return;
    TEVRA_ASSERT(rxSound.m_eSoundID != TEVRA_SID_NO_SOUND, "active sound with no sound id");
    if (rxSound.m_iPlayingSoundHandle == TEVRA_INVALID_HANDLE)
        return;
    const bool ok = Platform_SetVoicePitch(rxSound.m_iPlayingSoundHandle, rxSound.m_fPitch * g_xSoundSystem.m_fGlobalPitch);
    TEVRA_ASSERT(ok, "set sound pitch failed");
}

// ---- The update of one sound ---------------------------------------------------------------------------------

void Tevra_Sound_System_Detail::UpdateSound(s32 iSlot)
{
    Tevra_ActiveSound& rxSound = g_xSoundSystem.m_axActiveSounds[iSlot];
    const s32 iSoundHandle = MakeHandle(iSlot);
    TEVRA_ASSERT(rxSound.m_eSoundID != TEVRA_SID_NO_SOUND, "active sound with no sound id");
    const bool bHasVoice = rxSound.m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE;
    const bool bVoicePlays = bHasVoice && Platform_IsVoicePlaying(rxSound.m_iPlayingSoundHandle);
    if (rxSound.m_bFinishedWith && !bVoicePlays)
    {
        ReleaseSlot(iSlot);
        return;
    }
    if (!rxSound.m_bLooping && !bHasVoice)
        return;

    f32 fVolume = 1.0f;
    f32 fPan = 0.5f;
    f32 fThird = 1.0f;
    bool bAudible;
    if (rxSound.m_bUse3dVol)
    {
        TEVRA_ASSERT(!rxSound.m_bUseHardPan, "can't mix hard pan and 3d volume");
        Mix3D(rxSound, fVolume, fPan, fThird);
        bAudible = fVolume != 0.0f && Tevra_Project_Sound::AllowPlay3D(iSoundHandle, fVolume, fPan, fThird);
    }
    else
    {
        if (rxSound.m_bUseHardPan)
            fPan = GetHardPan(rxSound.m_uHardPanCamera);
        fVolume = rxSound.m_fVolume;
        bAudible = Tevra_Project_Sound::AllowPlay2D(iSoundHandle, fVolume);
    }

    if (rxSound.m_bLooping)
    {
        if (bAudible)
        {
            rxSound.m_uInaudibleUpdates = 0;
            if (!bHasVoice)
                StartVoice(iSlot, fVolume, fPan, fThird);
            else
                Platform_SetVoiceVolume(rxSound.m_iPlayingSoundHandle, VoiceVolume(fVolume));
        }
        else
        {
            ++rxSound.m_uInaudibleUpdates;
        }
    }
    else if (!bVoicePlays)
    {
        // A one-shot that has finished gives its voice back after a few updates, heard or not.
        ++rxSound.m_uInaudibleUpdates;
    }
    else
    {
        Platform_SetVoiceVolume(rxSound.m_iPlayingSoundHandle, VoiceVolume(fVolume));
        rxSound.m_uInaudibleUpdates = 0;
    }

    if (rxSound.m_iPlayingSoundHandle != TEVRA_INVALID_HANDLE && rxSound.m_uInaudibleUpdates > Tevra_Sound_System::MAX_INAUDIBLE_UPDATES)
    {
        const bool ok = Platform_DestroyVoice(rxSound.m_iPlayingSoundHandle);
        TEVRA_ASSERT(ok, "failed to destroy sound");
        ReleaseVoice(rxSound);
    }
}
