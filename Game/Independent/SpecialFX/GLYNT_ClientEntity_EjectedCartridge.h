#pragma once
// GLYNT_ClientEntity_EjectedCartridge: a spent cartridge case thrown out of a weapon's ejection port. It lives on
// this machine alone (no server half, no traffic): it leaves the port at the port's orientation applied to
// (-2.4, -3.7, 0) plus the carrier's velocity, tumbles in proportion to its speed, falls (10 m/s/s, y down),
// bounces off the level with a tink, and lies where a weak bounce leaves it; in its last 2 s it stops for good.
// It goes by itself after 5 s.
//
// One tink for all cases at a time: a shared cool-down of 1 to 3 s (1 at program start) between sounds.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

class GLYNT_ClientEntity_EjectedCartridge : public Tevra_Entity_Renderable
{
public:
    static constexpr f32 LIFETIME = 5.0f;
    static constexpr f32 GRAVITY = 10.0f;
    static constexpr f32 BOUNCE = 0.45f;
    static constexpr f32 BOUNCE_CHANGE_SQUARED = 0.3f;
    static constexpr f32 RISING_SPEED_TO_KEEP_MOVING = 0.8f;
    static constexpr f32 LAST_STILL_TIME = 2.0f;
    static constexpr s32 FIRST_SOUND = 1515;
    static constexpr s32 NUM_SOUNDS = 5;

    GLYNT_ClientEntity_EjectedCartridge(const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xPosition,
                                        const Tevra_Vector_3& xCarrierVelocity, u8 ucRenderSetting, u32 uShapeID);
    ~GLYNT_ClientEntity_EjectedCartridge() override;

    // Makes one in the entity system's tracked memory (it frees itself when its time is up); null for shape 0 or
    // where no client entities run.
    static GLYNT_ClientEntity_EjectedCartridge* Eject(const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xPosition,
                                                      const Tevra_Vector_3& xCarrierVelocity, u8 ucRenderSetting,
                                                      u32 uShapeID);

    void Update() override;
    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query&, Tevra_LOS_Result&) override { return false; }
    void SetEntityCurrentlyMoving(bool) override {}

    const Tevra_Vector_3& GetPiecePosition() const { return m_xPosition; }
    const Tevra_Matrix& GetPieceOrientation() const { return m_xOrientation; }
    const Tevra_Vector_3& GetVelocity() const { return m_xVelocity; }
    const Tevra_Vector_3& GetSpin() const { return m_xSpin; }
    f32 GetLifeTime() const { return m_fLifeTime; }
    bool IsActive() const { return m_bActive; }
    u32 GetShapeID() const { return m_xShape.GetShapeID(); }
    Tevra_EntityShape& GetEntityShape() { return m_xShape; }

    static f32 GetSoundCoolDown();
    static void SetSoundCoolDown(f32 fSeconds);
    // The cases' own random stream from a seed (a run or a picture that must repeat).
    static void SeedTumbles(u32 uSeed);
    // Tinks started since program start (one per cool-down).
    static u32 GetNumTinks();

protected:
    // A case whose flight its maker works out itself.
    void SetVelocity(const Tevra_Vector_3& xVelocity) { m_xVelocity = xVelocity; }

private:
    void RandomiseSpin();
    void OnBounce();

    Tevra_EntityShape m_xShape;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xAngles;
    Tevra_Vector_3 m_xSpin;
    Tevra_Vector_3 m_xVelocity;
    f32 m_fLifeTime = LIFETIME;
    bool m_bActive = true;
};
