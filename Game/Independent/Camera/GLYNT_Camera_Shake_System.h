#pragma once
// GLYNT_Camera_Shake_System: one per local player. Each game frame it runs its shakes and sums their offsets into
// one position and one rotation offset that the game camera adds to the view in its first-person modes. Shakes
// marked view-relative are summed first and their sideways and vertical sway becomes a turn of the view towards
// what the player looks at; the others add as they are. Deafening shakes ring a looping tone and, when the player
// has the EQ filter (a single local player), muffle the game's sound.

#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <memory>
#include <vector>

class GLYNT_CameraShake;
class GLYNT_SoundController;

class GLYNT_Camera_Shake_System
{
public:
    static constexpr s32 RINGING_SOUND_ID = 1102;
    static constexpr s32 EQ_TYPE_OFF = 0;
    static constexpr s32 EQ_TYPE_DEAFENED = 2;

    // With bTakeEQFilter (exactly one local player) the system holds one of the sound system's EQ filters.
    explicit GLYNT_Camera_Shake_System(bool bTakeEQFilter);
    ~GLYNT_Camera_Shake_System();
    GLYNT_Camera_Shake_System(const GLYNT_Camera_Shake_System&) = delete;
    GLYNT_Camera_Shake_System& operator=(const GLYNT_Camera_Shake_System&) = delete;

    // The system owns the shake from now on.
    void AddShake(GLYNT_CameraShake* pxShake);
    // Destroys every shake with that shake's id.
    void RemoveShake(const GLYNT_CameraShake* pxShake);
    // Destroys every shake that does not survive the owner's death.
    void DropNonPersistent();

    // One game frame; fAimDistance is how far the owner's aim line reaches.
    void Update(f32 fDeltaTime, f32 fAimDistance);

    const Tevra_Vector_3& GetPositionOffset() const { return m_xPositionOffset; }
    const Tevra_Euler_3& GetRotationOffset() const { return m_xRotationOffset; }
    f32 GetViewDistance() const { return m_fViewDistance; }
    u32 GetNumShakes() const { return static_cast<u32>(m_xShakes.size()); }
    // The shakes in the order they were added; none past the last.
    const GLYNT_CameraShake* GetShake(u32 uIndex) const { return uIndex < m_xShakes.size() ? m_xShakes[uIndex].get() : nullptr; }
    s32 GetEQHandle() const { return m_iEQHandle; }
    // What the last update asked of the sound: the ringing volume (0 silent) and the EQ level.
    f32 GetRingingVolume() const { return m_fRingingVolume; }
    f32 GetEQLevel() const { return m_fEQLevel; }

private:
    // Runs the shakes of one pass; done shakes are destroyed. Returns the deafness they add.
    f32 UpdatePass(f32 fDeltaTime, bool bViewRelative, Tevra_Vector_3& rxPosition, Tevra_Euler_3& rxRotation);
    void UpdateDeafness(f32 fDeafness);

    Tevra_Vector_3 m_xPositionOffset;
    Tevra_Euler_3 m_xRotationOffset;
    std::vector<std::unique_ptr<GLYNT_CameraShake>> m_xShakes; // in the order they were added
    f32 m_fViewDistance;
    GLYNT_SoundController* m_pxRingingSound;
    s32 m_iEQHandle;
    f32 m_fRingingVolume;
    f32 m_fEQLevel;
};
