#pragma once
// GLYNT_ClientEntity_ExplosionDebris: a chunk thrown out of a blast. It lives on this machine alone (no server half,
// no traffic): it leaves upwards within 67.5 degrees of straight up, trails smoke, falls (10 m/s/s, y down),
// bounces off the level, tumbles in proportion to its speed and clatters; its first weak bounce lays it flat and it
// goes half a second later. Every piece goes by itself at the end of its five seconds.
//
// One clatter for all pieces at a time: a shared cool-down of 3 to 5 s (3 at program start) between sounds.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

class GLYNT_ClientEntity_ExplosionDebris : public Tevra_Entity_Renderable
{
public:
    static constexpr u32 SHAPE_HASH = 2239520262u;
    static constexpr u32 TRAIL_HASH = 1355422585u;
    static constexpr u32 TRAIL_CAMERAS = 15;
    static constexpr f32 LIFETIME = 5.0f;
    static constexpr f32 GRAVITY = 10.0f;
    static constexpr f32 BOUNCE = 0.45f;
    static constexpr f32 BOUNCE_CHANGE_SQUARED = 0.3f;
    static constexpr f32 RISING_SPEED_TO_KEEP_MOVING = 0.8f;
    static constexpr f32 TIME_LEFT_AT_REST = 0.5f;
    static constexpr f32 TRAIL_END = 0.25f;
    static constexpr f32 CONE_HALF_ANGLE = 1.5707964f * 0.75f;
    static constexpr f32 SOUND_OUTER_RADIUS = 30.0f;
    static constexpr f32 SOUND_INNER_RADIUS = 5.0f;
    static constexpr s32 SOUNDS[3] = {3007, 3010, 3009};

    GLYNT_ClientEntity_ExplosionDebris(const Tevra_Vector_3& xPosition, f32 fMinSpeed, f32 fMaxSpeed, f32 fMinScale,
                                       f32 fMaxScale);
    ~GLYNT_ClientEntity_ExplosionDebris() override;

    // Makes one in the entity system's tracked memory (it frees itself when its time is up); null where no client
    // entities run.
    static GLYNT_ClientEntity_ExplosionDebris* Spawn(const Tevra_Vector_3& xPosition, f32 fMinSpeed, f32 fMaxSpeed,
                                                     f32 fMinScale, f32 fMaxScale);

    void Update() override;
    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query&, Tevra_LOS_Result&) override { return false; }
    void SetEntityCurrentlyMoving(bool) override {}

    const Tevra_Vector_3& GetPiecePosition() const { return m_xPosition; }
    const Tevra_Matrix& GetPieceOrientation() const { return m_xOrientation; }
    const Tevra_Vector_3& GetAngles() const { return m_xAngles; }
    const Tevra_Vector_3& GetVelocity() const { return m_xVelocity; }
    const Tevra_Vector_3& GetSpin() const { return m_xSpin; }
    f32 GetLifeTime() const { return m_fLifeTime; }
    f32 GetScale() const { return m_fScale; }
    u32 GetTrailEffect() const { return m_uTrailEffect; }
    Tevra_EntityShape& GetEntityShape() { return m_xShape; }

    // The shared clatter cool-down (seconds; a sound may play once it is below 0).
    static f32 GetSoundCoolDown();
    static void SetSoundCoolDown(f32 fSeconds);
    // Clatters started since program start (one per cool-down).
    static u32 GetNumClatters();
    // Pieces alive now.
    static u32 GetNumPieces();

private:
    void RandomiseSpin();
    void OnBounce();
    void ReleaseTrail();

    Tevra_EntityShape m_xShape;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xAngles;
    Tevra_Vector_3 m_xSpin;
    Tevra_Vector_3 m_xVelocity;
    f32 m_fLifeTime = LIFETIME;
    f32 m_fScale = 1.0f;
    u32 m_uTrailEffect = 0;
};
