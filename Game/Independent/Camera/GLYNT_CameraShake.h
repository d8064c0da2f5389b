#pragma once
// Camera shakes: one fade envelope (idle, fading in, full, fading out, done) with a weight 0..1, and a motion of
// its own kind, whose position and rotation offsets the shake system sums into the view. The first-person weapon
// bobs, explosions and hits rumble and kick. A shake can also deafen the player while it lives.

#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_CameraShake
{
public:
    enum eState : s32
    {
        STATE_IDLE = 0,
        STATE_FADING_IN = 1,
        STATE_FULL = 2,
        STATE_FADING_OUT = 3,
        STATE_DONE = 4,
    };

    GLYNT_CameraShake();
    virtual ~GLYNT_CameraShake() = default;
    GLYNT_CameraShake(const GLYNT_CameraShake&) = delete;
    GLYNT_CameraShake& operator=(const GLYNT_CameraShake&) = delete;

    virtual void FadeIn(f32 fSeconds);
    virtual void FadeOut(f32 fSeconds);
    // Runs the envelope by one game frame.
    virtual void Update(f32 fDeltaTime);

    u32 m_uID; // identifies the shake for removal
    bool m_bPersistent;   // survives the owner's death
    bool m_bViewRelative; // offsets are turned into a view rotation
    Tevra_Vector_3 m_xPositionOffset;
    Tevra_Euler_3 m_xRotationOffset;
    f32 m_fScale;
    f32 m_fWeight;
    f32 m_fTimer;
    f32 m_fRate;
    s32 m_eState;
    u8 m_uLevel; // the rumble strength a creator gives; the shake system does not use it
    bool m_bDeafens;
};

// The first-person weapon's bob. A bob that may not finish never ends: its state returns to idle.
class GLYNT_CameraShake_Bob : public GLYNT_CameraShake
{
public:
    enum eBobKind : s32
    {
        BOB_WALKING = 0,
        BOB_CRAWLING = 1,
        BOB_VEHICLE = 2, // a rumble at full weight while riding
        BOB_SWIMMING = 3,
    };

    GLYNT_CameraShake_Bob();

    void Update(f32 fDeltaTime) override;
    void SetPhase(f32 fPhase) { m_fPhase = fPhase; }
    // BOB_VEHICLE also makes the shake full.
    void SetKind(s32 iKind);

    bool m_bMayFinish;
    bool m_bNoVerticalBob;
    s32 m_iKind; // eBobKind
    f32 m_fPhase;
    f32 m_fIntensity;
};

// The shudder of an explosion: full for its duration, then it fades out over the same time.
class GLYNT_CameraShake_Rumble : public GLYNT_CameraShake
{
public:
    explicit GLYNT_CameraShake_Rumble(f32 fDurationAtFull = 0.0f);

    void Update(f32 fDeltaTime) override;

    f32 m_fDurationAtFull;
};

// A kick that springs out and comes back; its scale is the current amplitude.
class GLYNT_CameraShake_Kick : public GLYNT_CameraShake
{
public:
    GLYNT_CameraShake_Kick();

    void Update(f32 fDeltaTime) override;
    // The directions are multiplied by the weapons' shake factor (1 outside campaign games).
    void Start(f32 fA, f32 fB, f32 fC, f32 fD, f32 fE, f32 fF, f32 fSpeed, f32 fDeceleration, f32 fReturnSpeed,
               f32 fShakeFactor = 1.0f);

    f32 m_fSpeed;
    f32 m_fReturnSpeed;
    f32 m_fDeceleration;
};
