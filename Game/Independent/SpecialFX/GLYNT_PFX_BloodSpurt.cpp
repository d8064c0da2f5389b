/*
 * Throws a handful of drops back from a hit point, moves them each frame until they touch the
 * level or grow too old, and draws those that are left. Create is the way in: it asks the particle
 * system for room, builds the effect and keeps it if it was registered. The constructor fills the
 * particle array and fixes one colour for the whole burst. Update then moves, ages and removes
 * drops in that array, Render draws its first m_uNumParticles entries, and a count of zero marks
 * the effect dead.
 */
#include "Game/Independent/SpecialFX/GLYNT_PFX_BloodSpurt.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

#include <cmath>

namespace
{
// Moves a drop through the level for the frame; true when it touched something. Without a level it flies free.
bool MoveDrop(Tevra_PFX_Particle& rxDrop, f32 fFrameTime)
{
    if (Tevra_Dynamics_System::IsInitialised())
        return Tevra_Dynamics_System::CastVelocityAgainstEnvironment(rxDrop.m_xPosition, rxDrop.m_xVelocity,
                                                                    GLYNT_PFX_BloodSpurt::RESTITUTION);
    // This step uses the velocity from before the frame's gravity, because Update adds gravity
    // after the move.
    rxDrop.m_xPosition += rxDrop.m_xVelocity * fFrameTime;
    return false;
}
} // namespace

bool GLYNT_PFX_BloodSpurt::Create(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection)
{
    if (!Tevra_PFX_System::CanCreateEffect())
        return false;
    GLYNT_PFX_BloodSpurt* pxSpurt = TEVRA_NEW GLYNT_PFX_BloodSpurt(xPosition, xDirection);
    if (!pxSpurt)
        return false;
    // An effect that did not register has no owner in the particle system, so it is deleted here;
    // a registered one must not be.
    if (!pxSpurt->IsRegistered())
    {
        TEVRA_DELETE(pxSpurt);
        return false;
    }
    return true;
}

GLYNT_PFX_BloodSpurt::GLYNT_PFX_BloodSpurt(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection)
    : Tevra_PFX_Effect(FLAG_CAMERA_MASK)
{
    TEVRA_ASSERT(std::fabs(1.0f - xDirection.MagnitudeSquared()) < 0.05f, "invalid direction");
    // The remainder is 0 to 2: a shifted random value of 7 gives 7 % 3 = 1 and so 4 drops.
    const u32 uCount = MIN_DROPS + (Tevra_Random::Next() >> 1) % (MAX_DROPS - MIN_DROPS + 1);
    m_pxParticles = TEVRA_NEW_ARRAY(Tevra_PFX_Particle, uCount);
    // The count is still 0 here, so a failed allocation leaves an effect that is dead from the
    // start and has no drops to draw.
    if (!m_pxParticles)
    {
        m_eState = STATE_DEAD;
        return;
    }
    m_uNumParticles = uCount;
    for (u32 u = 0; u < uCount; ++u)
    {
        Tevra_PFX_Particle& rxDrop = m_pxParticles[u];
        rxDrop.m_xPosition = xPosition;
        // The random part is a quarter as long as the unit direction, so the sum cannot cancel to
        // zero before Normalise, and a drop strays at most about 14.5 degrees from the reverse of
        // the shot.
        Tevra_Vector_3 xVelocity = Tevra_Maths::RandomUnitVector() * 0.25f - xDirection;
        xVelocity.Normalise();
        rxDrop.m_xVelocity = xVelocity * (FIRST_DROP_SPEED - SPEED_STEP * static_cast<f32>(u));
        rxDrop.m_fAge = 0.0f;
        rxDrop.m_fSeed = Tevra_Random::GetFloat();
    }

    SetBoundingBox(Tevra_BoundingBox(xPosition.x, xPosition.x, xPosition.y, xPosition.y, xPosition.z, xPosition.z));
    // The light where the spurt starts; without a lighting solution the drops keep their template's colour.
    f32 afRows[12] = {};
    const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
    const bool bLit = rxServices.pfnSampleLighting && rxServices.pfnSampleLighting(xPosition, afRows);
    f32 afColour[3] = {255.0f, 255.0f, 255.0f};
    if (bLit)
        for (u32 uRow = 0; uRow < 3; ++uRow)
        {
            // The absolute values of a row's four numbers are summed, so negative ones brighten
            // too. A row of 0.2, -0.1, 0.1, 0.1 sums to 0.5 and gives 127.5; a sum of 1 or more
            // gives 255.
            f32 fSum = 0.0f;
            for (u32 u = 0; u < 4; ++u)
                fSum += std::fabs(afRows[uRow * 4 + u]);
            afColour[uRow] = (fSum < 1.0f ? fSum : 1.0f) * 255.0f;
        }
    m_xColour = Tevra_Vector_4(afColour[0], afColour[1], afColour[2], 255.0f);
}

GLYNT_PFX_BloodSpurt::~GLYNT_PFX_BloodSpurt()
{
    TEVRA_DELETE_ARRAY(m_pxParticles);
}

void GLYNT_PFX_BloodSpurt::Update()
{
    if (!TEVRA_VERIFY(m_pxParticles != nullptr, "Hey, where's our particle space?"))
    {
        m_eState = STATE_DEAD;
        return;
    }
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // Starting from the stored box keeps the hit point and the earlier positions inside it, so the
    // box does not shrink as drops die.
    Tevra_BoundingBox xBox = GetBoundingBox();
    u32 uDrop = 0;
    while (uDrop < m_uNumParticles)
    {
        Tevra_PFX_Particle& rxDrop = m_pxParticles[uDrop];
        // The ageing step below takes this past the limit, so with a frame time above zero the
        // drop goes in this same update.
        if (MoveDrop(rxDrop, fFrameTime))
            rxDrop.m_fAge = 1.0f;
        rxDrop.m_xVelocity.y += GRAVITY * fFrameTime;
        rxDrop.m_fAge += AGE_RATE * fFrameTime;
        if (rxDrop.m_fAge > 1.0f)
        {
            // The last live drop fills the gap and uDrop stays put, so the moved drop still gets
            // its own step this frame. With 4 drops, losing index 1 copies index 3 there and
            // leaves 3. The order of the drops is not kept.
            rxDrop = m_pxParticles[m_uNumParticles - 1];
            --m_uNumParticles;
            continue;
        }
        xBox.AddPoint(rxDrop.m_xPosition);
        ++uDrop;
    }
    SetBoundingBox(xBox);
    if (m_uNumParticles == 0)
        m_eState = STATE_DEAD;
}

void GLYNT_PFX_BloodSpurt::Render()
{
    const Tevra_PFX_ParticleTemplate* pxTemplate = Tevra_PFX_System::GetParticleTemplate(PARTICLE_TEMPLATE);
    if (!pxTemplate || m_uNumParticles == 0)
        return;
    // The drawing layer takes colours as fractions of full intensity.
    constexpr f32 SCALE = 1.0f / 255.0f;
    DrawParticles(m_pxParticles, m_uNumParticles, *pxTemplate,
                  Tevra_Vector_4(m_xColour.x * SCALE, m_xColour.y * SCALE, m_xColour.z * SCALE, m_xColour.w * SCALE));
}
