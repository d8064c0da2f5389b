/*
 * Throws one piece of debris upwards at random and follows it until its time runs out. The
 * constructor draws spin, direction, speed and scale, starts a smoke trail if its template is
 * loaded, and registers the piece; Update moves it, handles bounces, drags the trail along and
 * ages it. The trail is a separate effect known by its ID, so it is looked up at each use and let
 * go before the piece disappears. The sound cool-down and the counts are shared by the pieces.
 */
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_ExplosionDebris.h"

#include "Game/Independent/SpecialFX/GLYNT_RestingPitch.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_ProjectileObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <cmath>

namespace
{
f32 s_fDebrisSoundCoolDown = 3.0f;
u32 s_uNumDebrisPieces = 0;
u32 s_uNumDebrisClatters = 0;
u32 s_uDebrisCoolDownFrame = ~0u;

// Uses the common Tevra_Random stream, so adding or removing a draw here shifts the numbers that
// its other users get afterwards.
f32 DebrisRandomUnit()
{
    return Tevra_Random::ToUnitFloat(Tevra_Random::Next());
}

f32 DebrisRandomBetween(f32 fLow, f32 fHigh)
{
    return fLow + (fHigh - fLow) * DebrisRandomUnit();
}

// Gives null for ID 0 and while the effect system is down, so callers need just one test. The cast
// relies on the ID having come from Tevra_PFX_Entity_Effect::CreateEffect.
Tevra_PFX_Entity_Effect* DebrisTrail(u32 uEffectID)
{
    if (uEffectID == 0 || !Tevra_PFX_System::IsInitialised())
        return nullptr;
    return static_cast<Tevra_PFX_Entity_Effect*>(Tevra_PFX_System::GetEffect(uEffectID));
}
} // namespace

GLYNT_ClientEntity_ExplosionDebris::GLYNT_ClientEntity_ExplosionDebris(const Tevra_Vector_3& xPosition, f32 fMinSpeed,
                                                                       f32 fMaxSpeed, f32 fMinScale, f32 fMaxScale)
    : m_xPosition(xPosition),
      // Forward (the third column) straight up: y grows downwards.
      m_xOrientation(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f)
{
    Tevra_Euler_3 xEuler;
    xEuler.SetFromMatrix(m_xOrientation);
    m_xAngles = Tevra_Vector_3(xEuler.x, xEuler.y, xEuler.z);
    RandomiseSpin();

    // A direction within the cone about straight up, evenly over its solid angle.
    const f32 fCosine = DebrisRandomBetween(std::cos(CONE_HALF_ANGLE), 1.0f);
    // Rounding could push the difference just below zero, and the root would then be NaN; the
    // limit prevents that.
    const f32 fSine = std::sqrt(std::max(0.0f, 1.0f - fCosine * fCosine));
    // A full turn in radians.
    const f32 fAround = DebrisRandomUnit() * 6.2831855f;
    const f32 fSpeed = DebrisRandomBetween(fMinSpeed, fMaxSpeed);
    // The bracket has length 1, so the drawn speed is kept exactly. A cosine of 0.8 gives a sine
    // of 0.6: at 10 m/s the piece rises at 8 m/s and moves sideways at 6.
    m_xVelocity = Tevra_Vector_3(fSine * std::cos(fAround), -fCosine, fSine * std::sin(fAround)) * fSpeed;

    m_xShape.SetShape(SHAPE_HASH);
    if (Tevra_PFX_System::IsInitialised() && Tevra_PFX_System::HasEffectTemplate(TRAIL_HASH))
    {
        const u32 uEffect =
            Tevra_PFX_Entity_Effect::CreateEffect(xPosition, m_xOrientation, TRAIL_HASH, nullptr, TRAIL_CAMERAS);
        // The system's invalid ID becomes 0, the value that this class tests for no trail.
        m_uTrailEffect = uEffect == TEVRA_PFX_INVALID_EFFECT_ID ? 0u : uEffect;
    }
    // Used in Render alone; flight and bounces are the same for large and small pieces.
    m_fScale = DebrisRandomBetween(fMinScale, fMaxScale);
    SetPosAndOri(m_xPosition, m_xOrientation);
    Tevra_Entity_System::AddClientUpdateable(this);
    ++s_uNumDebrisPieces;
}

GLYNT_ClientEntity_ExplosionDebris::~GLYNT_ClientEntity_ExplosionDebris()
{
    // A piece destroyed before its trail has ended would otherwise leave the effect emitting with
    // nobody to stop it.
    ReleaseTrail();
    Tevra_Entity_System::RemoveClientUpdateable(this);
    // Matches the increment in the constructor, so the count is of pieces that exist now, whereas
    // the clatter count only grows.
    --s_uNumDebrisPieces;
}

GLYNT_ClientEntity_ExplosionDebris* GLYNT_ClientEntity_ExplosionDebris::Spawn(const Tevra_Vector_3& xPosition,
                                                                              f32 fMinSpeed, f32 fMaxSpeed,
                                                                              f32 fMinScale, f32 fMaxScale)
{
    if (!Tevra_Entity_System::IsInitialised())
        return nullptr;
    return TEVRA_NEW GLYNT_ClientEntity_ExplosionDebris(xPosition, fMinSpeed, fMaxSpeed, fMinScale, fMaxScale);
}

void GLYNT_ClientEntity_ExplosionDebris::RandomiseSpin()
{
    // Each axis gets a value from -5 to 5, later multiplied by the speed, so fast pieces tumble
    // faster.
    const f32 fX = (DebrisRandomUnit() - 0.5f) * 10.0f;
    const f32 fY = (DebrisRandomUnit() - 0.5f) * 10.0f;
    const f32 fZ = (DebrisRandomUnit() - 0.5f) * 10.0f;
    m_xSpin = Tevra_Vector_3(fX, fY, fZ);
}

// The trail stops emitting and its smoke runs out by itself.
void GLYNT_ClientEntity_ExplosionDebris::ReleaseTrail()
{
    if (Tevra_PFX_Entity_Effect* pxTrail = DebrisTrail(m_uTrailEffect))
        pxTrail->SetStopped(false);
    // Clearing the ID makes a second call do nothing, as when the destructor follows a release
    // made by Update.
    m_uTrailEffect = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_ExplosionDebris::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_ExplosionDebris::Update()
{
    if (IsDestroyPending())
        return;
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();

    m_xVelocity.y += GRAVITY * fTimeStep;
    const Tevra_Vector_3 xBefore = m_xVelocity;
    // Moves the piece and turns its velocity at a hit; without a dynamics system the piece stays
    // where it was spawned.
    const bool bHit = Tevra_Dynamics_System::IsInitialised() &&
                      Tevra_Dynamics_System::CastVelocityAgainstEnvironment(m_xPosition, m_xVelocity, BOUNCE);
    const f32 fSpeed = m_xVelocity.Magnitude() * 0.8f;
    Tevra_Vector_3 xAngleSteps = m_xSpin * fSpeed;
    // Weak contacts are left out, so a piece lying on the ground does not take a new tumble and
    // clatter in each frame.
    if (bHit && (m_xVelocity - xBefore).MagnitudeSquared() >= BOUNCE_CHANGE_SQUARED)
    {
        OnBounce();
        // OnBounce has replaced the spin, so the steps are worked out again; for a piece laid flat
        // they become zero. The speed is still the one from the impact.
        xAngleSteps = m_xSpin * fSpeed;
    }

    // The cool-down is shared: it runs down once a frame however many pieces fly.
    if (s_fDebrisSoundCoolDown > 0.0f && s_uDebrisCoolDownFrame != Tevra_Timers::GetFrameCount())
    {
        s_fDebrisSoundCoolDown -= fTimeStep;
        s_uDebrisCoolDownFrame = Tevra_Timers::GetFrameCount();
    }

    if (m_uTrailEffect != 0)
    {
        // The test is on time left, so a bounce that cuts the life short can also end the trail
        // early. When the effect has already gone by itself, the last branch forgets its ID.
        if (m_fLifeTime < TRAIL_END)
            ReleaseTrail();
        else if (Tevra_PFX_Entity_Effect* pxTrail = DebrisTrail(m_uTrailEffect))
            pxTrail->SetPosition(m_xPosition, &m_xOrientation, false);
        else
            m_uTrailEffect = 0;
    }

    m_xVelocity.x -= m_xVelocity.x * fTimeStep * 2.0f;
    m_xVelocity.z -= m_xVelocity.z * fTimeStep * 2.0f;
    // Drag is weaker on the way down, where y is positive. In a frame of 1/60 s, a piece rising at
    // 8 m/s loses 0.27 m/s and one falling at 8 m/s loses 0.07.
    m_xVelocity.y -= m_xVelocity.y * fTimeStep * (m_xVelocity.y > 0.0f ? 0.5f : 2.0f);

    m_xAngles += xAngleSteps * fTimeStep;
    // The matrix is rebuilt from the angles each time, so the angles are the place to change the
    // piece's attitude.
    Tevra_ServerEntity_ProjectileObject::MatrixFromAngles(m_xAngles, m_xOrientation);
    SetPosAndOri(m_xPosition, m_xOrientation);

    m_fLifeTime -= fTimeStep;
    if (m_fLifeTime <= 0.0f)
        Destroy();
}

// A new tumble; a bounce that does not throw the piece up fast lays it flat where it is, for half a second more.
void GLYNT_ClientEntity_ExplosionDebris::OnBounce()
{
    RandomiseSpin();
    // As up is negative, this holds for pieces that rise slower than the limit, move level or
    // still go down.
    if (m_xVelocity.y > -RISING_SPEED_TO_KEEP_MOVING)
    {
        m_xAngles.x = GLYNT_RestingPitch(m_xAngles.x);
        m_xSpin = Tevra_Vector_3();
        m_xVelocity = Tevra_Vector_3();
        // Shortens the life but does not extend it: with a limit of 0.5 s, 3 s left become 0.5 and
        // 0.2 s stay 0.2. The piece is not frozen, so gravity and the cast still act on it in that
        // time.
        m_fLifeTime = std::min(m_fLifeTime, TIME_LEFT_AT_REST);
    }
    if (s_fDebrisSoundCoolDown < 0.0f)
    {
        // The divisor has to stay within the number of entries in SOUNDS.
        const s32 iSound = SOUNDS[Tevra_Random::Next() % 3];
        if (Tevra_Sound_System::IsInitialised())
            Tevra_Sound_System::PlayOneShotSound3D(iSound, &m_xPosition, SOUND_OUTER_RADIUS, SOUND_INNER_RADIUS, 1.0f,
                                                   1.0f);
        // Gives 3 to 5 s until the next clatter of any piece, and is set even when there is no
        // sound system.
        s_fDebrisSoundCoolDown = 3.0f + 2.0f * DebrisRandomUnit();
        ++s_uNumDebrisClatters;
    }
}

void GLYNT_ClientEntity_ExplosionDebris::Render()
{
    const Tevra_Matrix& rxO = m_xOrientation;
    const f32 fS = m_fScale;
    // Scales a copy by the same factor on all axes. The member stays a pure rotation, which the
    // trail and SetPosAndOri are given.
    m_xShape.SetTransform(m_xPosition, Tevra_Matrix(rxO.m[0] * fS, rxO.m[1] * fS, rxO.m[2] * fS, rxO.m[3] * fS,
                                                    rxO.m[4] * fS, rxO.m[5] * fS, rxO.m[6] * fS, rxO.m[7] * fS,
                                                    rxO.m[8] * fS));
    m_xShape.Render();
}

f32 GLYNT_ClientEntity_ExplosionDebris::GetSoundCoolDown()
{
    return s_fDebrisSoundCoolDown;
}

// Applies to the pieces together; a negative value lets the next bounce clatter at once.
void GLYNT_ClientEntity_ExplosionDebris::SetSoundCoolDown(f32 fSeconds)
{
    s_fDebrisSoundCoolDown = fSeconds;
}

u32 GLYNT_ClientEntity_ExplosionDebris::GetNumPieces()
{
    return s_uNumDebrisPieces;
}

u32 GLYNT_ClientEntity_ExplosionDebris::GetNumClatters()
{
    return s_uNumDebrisClatters;
}
