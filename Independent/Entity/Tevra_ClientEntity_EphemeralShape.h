#pragma once
// Short-lived pieces that live on the client alone, with no server half and no traffic, and destroy themselves
// when their time is up. Each is updated every frame.
//
// Tevra_ClientEntity_EphemeralShape: a thrown shape piece. It falls under the dynamics world's gravity (y points
// down), moves through the level's collision (bounce 0.45), slows by its damping, spins by random spin factors in
// proportion to its speed, and comes to rest on a bounce unless it is still falling faster than 0.8 (scraping a
// wall on its way down); in its last second it fades.
//
// Tevra_ClientEntity_EphemeralDebris: a thrown piece with a spin spread of 2 pi and a life of 3 seconds.
//
// The piece owns what it shows (Tevra_EntityShape): its shape at its place, see-through by its transparency value
// (1 opaque, 0 gone).

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

class Tevra_ClientEntity_EphemeralShape : public Tevra_Entity_Renderable
{
public:
    static constexpr f32 BOUNCE = 0.45f;
    static constexpr f32 BOUNCE_CHANGE_SQUARED = 0.3f; // a change of velocity in a cast that counts as a bounce
    static constexpr f32 FALLING_SPEED_TO_KEEP_MOVING = 0.8f;
    static constexpr f32 DAMPING = 2.0f;
    static constexpr f32 FADE_TIME = 1.0f;

    // Spin factors drawn from the main random stream, each within -spread..+spread.
    Tevra_ClientEntity_EphemeralShape(u32 uShapeID, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                      const Tevra_Vector_3& xVelocity, f32 fSpread, f32 fLifeTime);
    ~Tevra_ClientEntity_EphemeralShape() override;

    void Update() override;
    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query&, Tevra_LOS_Result&) override { return false; }
    void SetEntityCurrentlyMoving(bool) override {}

    // Called on each bounce before the piece decides whether it comes to rest.
    virtual void OnBounceHook() {}
    virtual void OnBounce();

    const Tevra_Vector_3& GetPiecePosition() const { return m_xPosition; }
    const Tevra_Matrix& GetPieceOrientation() const { return m_xOrientation; }
    const Tevra_Vector_3& GetVelocity() const { return m_xVelocity; }
    const Tevra_Vector_3& GetSpin() const { return m_xSpin; }
    f32 GetLifeTime() const { return m_fLifeTime; }
    f32 GetTransparency() const { return m_fTransparency; }
    bool IsMoving() const { return m_bMoving; }
    u32 GetShapeID() const { return m_uShapeID; }
    Tevra_EntityShape& GetEntityShape() { return m_xShape; }

protected:
    // A piece whose tumble its maker decides (in place of the random spin factors).
    void SetSpin(const Tevra_Vector_3& xSpin) { m_xSpin = xSpin; }

private:
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xSpin;
    Tevra_Vector_3 m_xAngles;
    Tevra_EntityShape m_xShape;
    u32 m_uShapeID;
    f32 m_fTransparency = 1.0f;
    Tevra_Vector_3 m_xVelocity;
    f32 m_fLifeTime;
    bool m_bMoving = true;
};

class Tevra_ClientEntity_EphemeralDebris : public Tevra_ClientEntity_EphemeralShape
{
public:
    static constexpr f32 SPREAD = 6.2831855f;
    static constexpr f32 LIFETIME = 3.0f;

    Tevra_ClientEntity_EphemeralDebris(u32 uShapeID, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                       const Tevra_Vector_3& xVelocity)
        : Tevra_ClientEntity_EphemeralShape(uShapeID, xPosition, xOrientation, xVelocity, SPREAD, LIFETIME)
    {
    }
};
