/*
 * Flies one spent case from ejection to removal. Eject allocates it and the constructor registers
 * it for client updates; Update then applies gravity, lets the dynamics system move it, hands
 * strong impacts to OnBounce, and turns it by angles from which the matrix is rebuilt. The sound
 * cool-down, the tink count and the random stream are shared by the cases.
 */
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_EjectedCartridge.h"

#include "Game/Independent/SpecialFX/GLYNT_RestingPitch.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_ProjectileObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
f32 s_fCartridgeSoundCoolDown = 1.0f;
// Starts at a frame number the game has not reached, so the first update counts the cool-down
// down.
u32 s_uCartridgeCoolDownFrame = ~0u;
u32 s_uNumCartridgeTinks = 0;
// The cases tumble by a stream of their own: however many fly and bounce, the numbers the rest of the game draws
// (the soldiers' choices among them) stay as they were.
Tevra_RandomStream s_xCartridgeRandom(0x5EC0CA5Eu);

f32 CartridgeRandomUnit()
{
    return Tevra_Random::ToUnitFloat(s_xCartridgeRandom.Next());
}
} // namespace

GLYNT_ClientEntity_EjectedCartridge::GLYNT_ClientEntity_EjectedCartridge(const Tevra_Matrix& xOrientation,
                                                                         const Tevra_Vector_3& xPosition,
                                                                         const Tevra_Vector_3& xCarrierVelocity,
                                                                         u8 ucRenderSetting, u32 uShapeID)
    : m_xPosition(xPosition), m_xOrientation(xOrientation)
{
    // The angles are taken from the matrix once, here. From then on they lead: Update adds the
    // spin to them and overwrites the matrix.
    Tevra_Euler_3 xEuler;
    xEuler.SetFromMatrix(xOrientation);
    m_xAngles = Tevra_Vector_3(xEuler.x, xEuler.y, xEuler.z);
    RandomiseSpin();
    // The offset is a velocity in the port's own axes, about 4.4 m/s in length; with an unturned
    // port, 3.7 m/s of it points up, as y grows downwards.
    m_xVelocity = xOrientation.Transform(Tevra_Vector_3(-2.4f, -3.7f, 0.0f)) + xCarrierVelocity;
    m_xShape.SetShape(uShapeID);
    m_xShape.SetLook(ucRenderSetting, 0);
    SetPosAndOri(m_xPosition, m_xOrientation);
    Tevra_Entity_System::AddClientUpdateable(this);
}

GLYNT_ClientEntity_EjectedCartridge::~GLYNT_ClientEntity_EjectedCartridge()
{
    // Pairs with the registration in the constructor; without it the entity system would keep a
    // pointer to a freed case.
    Tevra_Entity_System::RemoveClientUpdateable(this);
}

GLYNT_ClientEntity_EjectedCartridge* GLYNT_ClientEntity_EjectedCartridge::Eject(const Tevra_Matrix& xOrientation,
                                                                                const Tevra_Vector_3& xPosition,
                                                                                const Tevra_Vector_3& xCarrierVelocity,
                                                                                u8 ucRenderSetting, u32 uShapeID)
{
    if (uShapeID == 0 || !Tevra_Entity_System::IsInitialised())
        return nullptr;
    return TEVRA_NEW GLYNT_ClientEntity_EjectedCartridge(xOrientation, xPosition, xCarrierVelocity, ucRenderSetting,
                                                         uShapeID);
}

void GLYNT_ClientEntity_EjectedCartridge::RandomiseSpin()
{
    // Each axis gets a value from -5 to 5. The draws are separate statements because C++ does not
    // fix the order in which arguments are evaluated, and a seeded run has to give the same axes
    // the same numbers.
    const f32 fX = (CartridgeRandomUnit() - 0.5f) * 10.0f;
    const f32 fY = (CartridgeRandomUnit() - 0.5f) * 10.0f;
    const f32 fZ = (CartridgeRandomUnit() - 0.5f) * 10.0f;
    m_xSpin = Tevra_Vector_3(fX, fY, fZ);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_EjectedCartridge::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_EjectedCartridge::Update()
{
    if (IsDestroyPending())
        return;
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();
    if (m_bActive)
    {
        m_xVelocity.y += GRAVITY * fTimeStep;
        // Taken after gravity, so the difference below is the change made by the impact alone.
        const Tevra_Vector_3 xBefore = m_xVelocity;
        // The cast is what moves the case and turns its velocity at a hit. Without a dynamics
        // system the case tumbles on the spot until its time is up.
        const bool bHit = Tevra_Dynamics_System::IsInitialised() &&
                          Tevra_Dynamics_System::CastVelocityAgainstEnvironment(m_xPosition, m_xVelocity, BOUNCE);
        const f32 fSpeed = m_xVelocity.Magnitude() * 0.8f;
        // The limit of 0.3 is a change of about 0.55 m/s. A case at rest gains 0.17 m/s in a frame
        // of 1/60 s, and stopping that gives 0.03, so lying on the ground does not count as a
        // bounce.
        if (bHit && (m_xVelocity - xBefore).MagnitudeSquared() >= BOUNCE_CHANGE_SQUARED)
            OnBounce();
        // Read after OnBounce, so a new spin acts at once and a case laid flat does not turn any
        // further.
        const Tevra_Vector_3 xAngleSteps = m_xSpin * fSpeed;
        // Drag takes a thirtieth of the velocity in a frame of 1/60 s. Against a gravity of 10
        // this holds a long fall to about 5 m/s.
        m_xVelocity -= m_xVelocity * (fTimeStep * 2.0f);
        m_xAngles += xAngleSteps * fTimeStep;
        Tevra_ServerEntity_ProjectileObject::MatrixFromAngles(m_xAngles, m_xOrientation);
        SetPosAndOri(m_xPosition, m_xOrientation);
    }
    // The cool-down is shared: it runs down once a frame however many cases fly.
    if (s_fCartridgeSoundCoolDown > 0.0f && s_uCartridgeCoolDownFrame != Tevra_Timers::GetFrameCount())
    {
        s_fCartridgeSoundCoolDown -= fTimeStep;
        s_uCartridgeCoolDownFrame = Tevra_Timers::GetFrameCount();
    }
    m_fLifeTime -= fTimeStep;
    if (m_fLifeTime <= 0.0f)
        Destroy();
}

// A new tumble; a bounce that does not throw the case up fast lays it flat where it is, for good in its last 2 s.
void GLYNT_ClientEntity_EjectedCartridge::OnBounce()
{
    RandomiseSpin();
    // Upwards is negative: a y of -1.35 flies on, a y of -0.45 comes to rest.
    if (m_xVelocity.y > -RISING_SPEED_TO_KEEP_MOVING)
    {
        m_xAngles.x = GLYNT_RestingPitch(m_xAngles.x);
        m_xSpin = Tevra_Vector_3();
        m_xVelocity = Tevra_Vector_3();
        // With more than 2 s left the case stays active, so gravity and the cast go on and it can
        // still drop or bounce.
        if (m_fLifeTime <= LAST_STILL_TIME)
            m_bActive = false;
    }
    if (s_fCartridgeSoundCoolDown < 0.0f)
    {
        // Gives IDs 1515 to 1519.
        const s32 iSound = FIRST_SOUND + static_cast<s32>(s_xCartridgeRandom.Next() % NUM_SOUNDS);
        if (Tevra_Sound_System::IsInitialised())
            Tevra_Sound_System::PlayOneShotSound3D(iSound, &m_xPosition, -1.0f, -1.0f, 1.0f, 1.0f);
        // Drawn and counted even without a sound system, so the random stream runs the same with
        // and without sound.
        s_fCartridgeSoundCoolDown = 1.0f + 2.0f * CartridgeRandomUnit();
        ++s_uNumCartridgeTinks;
    }
}

void GLYNT_ClientEntity_EjectedCartridge::Render()
{
    m_xShape.SetTransform(m_xPosition, m_xOrientation);
    m_xShape.Render();
}

f32 GLYNT_ClientEntity_EjectedCartridge::GetSoundCoolDown()
{
    return s_fCartridgeSoundCoolDown;
}

// A negative value lets the next bounce tink at once.
void GLYNT_ClientEntity_EjectedCartridge::SetSoundCoolDown(f32 fSeconds)
{
    s_fCartridgeSoundCoolDown = fSeconds;
}

u32 GLYNT_ClientEntity_EjectedCartridge::GetNumTinks()
{
    return s_uNumCartridgeTinks;
}

// Also fixes the choice of tinks and the cool-down lengths, which come from the same stream.
void GLYNT_ClientEntity_EjectedCartridge::SeedTumbles(u32 uSeed)
{
    s_xCartridgeRandom.Seed(uSeed);
}
