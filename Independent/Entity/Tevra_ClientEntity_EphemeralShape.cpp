/*
 * Simulates and draws a thrown shape on the client until its life time runs out. Each Update adds
 * gravity, moves the piece through the level, lets OnBounce decide whether it stops, then applies
 * damping and tumble; the life time runs down whether or not the piece still moves. Render passes
 * the resulting place and transparency to the shape. The constructor registers the piece for
 * updates and the destructor takes it off again.
 */
#include "Independent/Entity/Tevra_ClientEntity_EphemeralShape.h"

#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_ProjectileObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"

Tevra_ClientEntity_EphemeralShape::Tevra_ClientEntity_EphemeralShape(u32 uShapeID, const Tevra_Vector_3& xPosition,
                                                                     const Tevra_Matrix& xOrientation,
                                                                     const Tevra_Vector_3& xVelocity, f32 fSpread,
                                                                     f32 fLifeTime)
    : m_xPosition(xPosition), m_xOrientation(xOrientation), m_uShapeID(uShapeID), m_xVelocity(xVelocity),
      m_fLifeTime(fLifeTime)
{
    f32 afSpin[3];
    // A unit value of 0.75 with a spread of 2 pi gives (0.75 - 0.5) * 2 * 6.283, about 3.14. Each
    // piece takes three draws from the random stream.
    for (f32& rfSpin : afSpin)
        rfSpin = (Tevra_Random::ToUnitFloat(Tevra_Random::Next()) - 0.5f) * 2.0f * fSpread;
    m_xSpin = Tevra_Vector_3(afSpin[0], afSpin[1], afSpin[2]);
    // The angles start where the orientation stands, so that the first turn continues from it.
    Tevra_Euler_3 xEuler;
    xEuler.SetFromMatrix(xOrientation);
    m_xAngles = Tevra_Vector_3(xEuler.x, xEuler.y, xEuler.z);
    SetPosAndOri(xPosition, xOrientation);
    m_xShape.SetShape(uShapeID);
    m_xShape.SetTransform(xPosition, xOrientation);
    Tevra_Entity_System::AddClientUpdateable(this);
}

Tevra_ClientEntity_EphemeralShape::~Tevra_ClientEntity_EphemeralShape()
{
    Tevra_Entity_System::RemoveClientUpdateable(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_EphemeralShape::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_EphemeralShape::Update()
{
    if (IsDestroyPending())
        return;
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();
    if (m_bMoving)
    {
        m_xVelocity.y += Tevra_Dynamics_System::GetGravity() * fTimeStep;
        // Taken after gravity is added, so that gravity's own change of speed is not mistaken for
        // a bounce.
        const Tevra_Vector_3 xBefore = m_xVelocity;
        Tevra_Dynamics_System::CastVelocityAgainstEnvironment(m_xPosition, m_xVelocity, BOUNCE);
        // Read before OnBounce, which may set the velocity to zero.
        const f32 fSpeed = m_xVelocity.Magnitude();
        // The limit is a squared length: a change of velocity of about 0.55 or more counts as a
        // bounce.
        if ((m_xVelocity - xBefore).MagnitudeSquared() >= BOUNCE_CHANGE_SQUARED)
            OnBounce();
        m_xVelocity -= m_xVelocity * (fTimeStep * DAMPING);
        m_xAngles += m_xSpin * (fSpeed * fTimeStep);
        Tevra_ServerEntity_ProjectileObject::MatrixFromAngles(m_xAngles, m_xOrientation);
        SetPosAndOri(m_xPosition, m_xOrientation);
    }
    m_fLifeTime -= fTimeStep;
    if (m_fLifeTime <= 0.0f)
    {
        m_fTransparency = 0.0f;
        Destroy();
        return;
    }
    // The remaining seconds serve directly as the transparency, so 0.25 s left gives 0.25. This
    // fits only while FADE_TIME is 1; another value would need a division by it.
    if (m_fLifeTime < FADE_TIME)
        m_fTransparency = m_fLifeTime;
}

// A piece still falling fast (y points down) goes on; anything else comes to rest where it is.
void Tevra_ClientEntity_EphemeralShape::OnBounce()
{
    OnBounceHook();
    // A downward speed of 1.0 keeps the piece moving; 0.5, or -2.0 after being thrown back up,
    // stops it.
    if (m_xVelocity.y >= FALLING_SPEED_TO_KEEP_MOVING)
        return;
    m_xSpin = Tevra_Vector_3();
    m_xVelocity = Tevra_Vector_3();
    m_bMoving = false;
}

void Tevra_ClientEntity_EphemeralShape::Render()
{
    // A piece at rest keeps the transform the shape was last given.
    if (m_bMoving)
        m_xShape.SetTransform(m_xPosition, m_xOrientation);
    m_xShape.SetLook(m_xShape.GetRenderFlags(), 0, m_fTransparency);
    m_xShape.Render();
}
