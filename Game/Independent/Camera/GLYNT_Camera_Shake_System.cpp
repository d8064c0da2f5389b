/*
 * Sums the shakes into the view offsets in two passes over one list and drives the deafened sound
 * from the same weights. Update clears the offsets, runs the view-relative pass, turns its sway
 * into pitch and yaw, and only then runs the other pass, whose rotations would otherwise be
 * overwritten. The deafness returned by both passes is added up for UpdateDeafness. The list owns
 * the shakes, so a pointer to one is dead once its entry is erased.
 */
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 START_VIEW_DISTANCE = 50.0f;
constexpr f32 MIN_VIEW_DISTANCE = 5.0f;
constexpr f32 DEAFNESS_PER_WEIGHT = 0.2f;
} // namespace

GLYNT_Camera_Shake_System::GLYNT_Camera_Shake_System(bool bTakeEQFilter)
    : m_fViewDistance(START_VIEW_DISTANCE), m_pxRingingSound(new GLYNT_SoundController(true)), m_iEQHandle(-1),
      m_fRingingVolume(0.0f), m_fEQLevel(0.0f)
{
    // The ringing is heard through the EQ like every other sound.
    m_pxRingingSound->m_bPreferEQVoice = true;
    if (bTakeEQFilter)
    {
        m_iEQHandle = Tevra_Sound_System::CreateEQFilter();
        TEVRA_ASSERT(m_iEQHandle != -1, "couldn't get EQ handle for flashbang deafened effect");
    }
}

GLYNT_Camera_Shake_System::~GLYNT_Camera_Shake_System()
{
    m_xShakes.clear();
    // One more update on the empty list silences the ringing and resets the EQ.
    Update(0.0f, START_VIEW_DISTANCE);
    delete m_pxRingingSound;
    Tevra_Sound_System::DestroyEQFilter(m_iEQHandle);
}

void GLYNT_Camera_Shake_System::AddShake(GLYNT_CameraShake* pxShake)
{
    if (pxShake)
        m_xShakes.emplace_back(pxShake);
}

void GLYNT_Camera_Shake_System::RemoveShake(const GLYNT_CameraShake* pxShake)
{
    if (!pxShake)
        return;
    // Copied first, because erasing can destroy pxShake itself while later entries are still being
    // compared.
    const u32 uID = pxShake->m_uID;
    std::erase_if(m_xShakes,
                  [uID](const std::unique_ptr<GLYNT_CameraShake>& rxShake) { return rxShake->m_uID == uID; });
}

void GLYNT_Camera_Shake_System::DropNonPersistent()
{
    std::erase_if(m_xShakes, [](const std::unique_ptr<GLYNT_CameraShake>& rxShake) { return !rxShake->m_bPersistent; });
}

f32 GLYNT_Camera_Shake_System::UpdatePass(f32 fDeltaTime, bool bViewRelative, Tevra_Vector_3& rxPosition,
                                          Tevra_Euler_3& rxRotation)
{
    f32 fDeafness = 0.0f;
    for (auto xIt = m_xShakes.begin(); xIt != m_xShakes.end();)
    {
        GLYNT_CameraShake& rxShake = **xIt;
        if (rxShake.m_bViewRelative != bViewRelative)
        {
            ++xIt;
            continue;
        }
        rxShake.Update(fDeltaTime);
        // Tested after the shake's update and before the sums, so a shake that ends this frame
        // adds nothing. The erase returns the next entry, hence no increment.
        if (rxShake.m_eState == GLYNT_CameraShake::STATE_DONE)
        {
            xIt = m_xShakes.erase(xIt);
            continue;
        }
        // Weight is the fade and scale the amplitude; either at 0 mutes the shake without removing
        // it.
        const f32 fFactor = rxShake.m_fWeight * rxShake.m_fScale;
        rxPosition += rxShake.m_xPositionOffset * fFactor;
        rxRotation.x += rxShake.m_xRotationOffset.x * fFactor;
        rxRotation.y += rxShake.m_xRotationOffset.y * fFactor;
        rxRotation.z += rxShake.m_xRotationOffset.z * fFactor;
        if (rxShake.m_bDeafens)
            fDeafness += fFactor * DEAFNESS_PER_WEIGHT;
        ++xIt;
    }
    return fDeafness;
}

void GLYNT_Camera_Shake_System::Update(f32 fDeltaTime, f32 fAimDistance)
{
    m_xPositionOffset = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    m_xRotationOffset = Tevra_Euler_3();

    f32 fDeafness = UpdatePass(fDeltaTime, true, m_xPositionOffset, m_xRotationOffset);

    // The view-relative sway turns the view so that what it looks at stays in place.
    const f32 fWanted = std::max(MIN_VIEW_DISTANCE, fAimDistance - m_xPositionOffset.z);
    // Eases towards the wanted distance, so a sudden change of aim does not jerk the view: from 50
    // towards 20, a step of 0.1 seconds gives 47. Differences of up to 1 are ignored.
    if (std::fabs(fWanted - m_fViewDistance) > 1.0f)
        m_fViewDistance -= (m_fViewDistance - fWanted) * fDeltaTime;
    // Yaw and pitch are assigned, not added, so of the first pass's rotation only the roll in z
    // remains. A longer view distance gives a smaller turn for the same sway.
    m_xRotationOffset.y = -0.5f * std::atan2(m_xPositionOffset.x, m_fViewDistance);
    m_xRotationOffset.x = 0.25f * std::atan2(m_xPositionOffset.y, m_fViewDistance);

    fDeafness += UpdatePass(fDeltaTime, false, m_xPositionOffset, m_xRotationOffset);
    UpdateDeafness(fDeafness);
}

void GLYNT_Camera_Shake_System::UpdateDeafness(f32 fDeafness)
{
    if (fDeafness > 0.0f)
    {
        // One deafening shake at weight and scale 1 gives 0.2, so five of them reach the limit.
        // The ringing then plays at a third of full volume.
        const f32 fLevel = std::min(fDeafness, 1.0f);
        m_fRingingVolume = fLevel / 3.0f;
        // A tone already playing only changes volume; starting it again each frame would restart
        // the loop.
        if (m_pxRingingSound->IsPlaying())
            m_pxRingingSound->SetVolume(m_fRingingVolume);
        else
            m_pxRingingSound->PlaySound(RINGING_SOUND_ID, true, m_fRingingVolume);
        m_fEQLevel = fLevel;
        if (m_iEQHandle != -1)
            Tevra_Sound_System::SetEQFilter(m_iEQHandle, EQ_TYPE_DEAFENED, fLevel);
        return;
    }
    m_fRingingVolume = 0.0f;
    m_fEQLevel = 0.0f;
    // Reached on each frame without deafness, so the sound is destroyed only if there is one.
    if (m_pxRingingSound->HasSound())
        m_pxRingingSound->DestroySound();
    if (m_iEQHandle != -1)
        Tevra_Sound_System::SetEQFilter(m_iEQHandle, EQ_TYPE_OFF, 0.0f);
}
