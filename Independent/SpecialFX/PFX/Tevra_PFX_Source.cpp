/*
 * Runs one particle source: it decides when particles are born, ages and removes them, moves them,
 * lights them, draws them and bounds where they can go. Update drives a frame in order (source
 * time, movement, activation, ageing, emission, lighting), then hands the source to the parent
 * effect through UpdateParticles. The particles share one array, allocated by the first release
 * that needs it, whose live entries are the first m_uNumParticles; each method relies on that
 * packing. Random draws, templates, level services and drawing queues come from the global
 * systems, while movement, scales and sibling sources come from the parent effect.
 */
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"

#include <cmath>

namespace
{
using Tevra_Maths::PI;
// The level's gravity: 10 along +y, which points down.
constexpr f32 GRAVITY = 10.0f;

f32 MaxOf(f32 fA, f32 fB)
{
    return fA > fB ? fA : fB;
}

// Grows the box so that it also holds itself moved by the vector.
void GrowAlong(Tevra_BoundingBox& rxBox, const Tevra_Vector_3& xVector)
{
    (xVector.x < 0.0f ? rxBox.MinX : rxBox.MaxX) += xVector.x;
    (xVector.y < 0.0f ? rxBox.MinY : rxBox.MaxY) += xVector.y;
    (xVector.z < 0.0f ? rxBox.MinZ : rxBox.MaxZ) += xVector.z;
}

void GrowBy(Tevra_BoundingBox& rxBox, f32 fAmount)
{
    rxBox.MinX -= fAmount;
    rxBox.MaxX += fAmount;
    rxBox.MinY -= fAmount;
    rxBox.MaxY += fAmount;
    rxBox.MinZ -= fAmount;
    rxBox.MaxZ += fAmount;
}

// Two opposite corners are enough because both boxes are aligned to the axes.
void Merge(Tevra_BoundingBox& rxBox, const Tevra_BoundingBox& xOther)
{
    rxBox.AddPoint({xOther.MinX, xOther.MinY, xOther.MinZ});
    rxBox.AddPoint({xOther.MaxX, xOther.MaxY, xOther.MaxZ});
}
} // namespace

// Position, orientation and volume are set before the templates are looked up, so a source whose
// source template is missing still holds valid placement. It returns early then, without the
// emitting flag, and the methods that need templates test for them.
Tevra_PFX_Source::Tevra_PFX_Source(Tevra_PFX_Effect* pxEffect, const Tevra_Vector_3& xPosition,
                                   const Tevra_Matrix& xOrientation, u32 uSourceTemplateHash,
                                   const Tevra_PFX_Volume& xVolume)
    : m_pxEffect(pxEffect), m_xPosition(xPosition), m_xOrientation(xOrientation), m_xVolume(xVolume)
{
    TEVRA_ASSERT(pxEffect, "No parent effect given for source");
    m_pxTemplate = Tevra_PFX_System::GetSourceTemplate(uSourceTemplateHash);
    Tevra_InputRefusal::Verify(m_pxTemplate != nullptr, "No template for source");
    if (!m_pxTemplate)
        return;
    m_pxParticleTemplate = Tevra_PFX_System::GetParticleTemplate(m_pxTemplate->m_uParticleTemplate);
    Tevra_InputRefusal::Verify(m_pxParticleTemplate != nullptr, "No particle template for source");
    // The timer starts at the full delay, matching the emitting flag set below. A source with
    // distance activation therefore emits from its first frame, and stops only after the whole
    // delay has been spent out of range.
    m_fActivationTimer = m_pxTemplate->m_fActivationDelay;
    m_bLit = m_pxParticleTemplate && (m_pxParticleTemplate->m_uFlags & Tevra_PFX_ParticleTemplate::FLAG_LIT);
    m_uFlags |= FLAG_EMITTING;
}

Tevra_PFX_Source::~Tevra_PFX_Source()
{
    ClearParticles();
}

bool Tevra_PFX_Source::IsHeatHazeSource() const
{
    return m_pxParticleTemplate && m_pxParticleTemplate->IsHeatHaze();
}

void Tevra_PFX_Source::SetEmitting(bool bEmitting)
{
    m_uFlags = bEmitting ? (m_uFlags | FLAG_EMITTING) : (m_uFlags & ~FLAG_EMITTING);
}

// Seconds this source advances per frame. Ageing, release and birth offsets all use this scaled
// time, so a time scale of 0.5 makes the whole source run at half speed.
f32 Tevra_PFX_Source::GetFrameTime() const
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (m_pxTemplate && (m_pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_TIME_SCALE))
        return fFrameTime * m_pxTemplate->m_fTimeScale;
    return fFrameTime;
}

// Creates the array on demand, so a source that never releases costs no particle memory. A
// non-null pointer is taken to mean that a full-sized array exists. It answers false when the
// template allows no particles, and the caller must then not write any.
bool Tevra_PFX_Source::AllocateParticles()
{
    if (m_pxParticles)
        return true;
    if (!m_pxTemplate || m_pxTemplate->m_uMaxParticles == 0)
        return false;
    m_pxParticles = TEVRA_NEW_ARRAY(Tevra_PFX_Particle, m_pxTemplate->m_uMaxParticles);
    m_uNumParticles = 0;
    return m_pxParticles != nullptr;
}

void Tevra_PFX_Source::ClearParticles()
{
    TEVRA_DELETE_ARRAY(m_pxParticles);
    m_uNumParticles = 0;
}

// Removal in constant time: the last live particle is copied over the removed one, so order is not
// kept and the index then names a different particle. With particles 0 to 4, removing 1 puts 4 in
// its place and leaves four. An empty array fails the range check.
void Tevra_PFX_Source::RemoveParticle(u32 uIndex)
{
    if (!TEVRA_VERIFY(uIndex < m_uNumParticles, "Particle out of range"))
        return;
    m_pxParticles[uIndex] = m_pxParticles[--m_uNumParticles];
}

// A gentle stop normally leaves the live particles in place; templates with the clear flag lose
// them either way. The emitting flag is not changed here.
void Tevra_PFX_Source::Stop(bool bImmediately)
{
    if (bImmediately ||
        (m_pxTemplate && (m_pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_CLEAR_ON_GENTLE_STOP)))
        ClearParticles();
}

// The answer points into the live array, so it holds only until a particle is removed or the array
// is freed. An empty source answers null without using up a random draw.
const Tevra_PFX_Particle* Tevra_PFX_Source::GetRandomParticle() const
{
    if (m_uNumParticles == 0)
        return nullptr;
    return &m_pxParticles[(Tevra_Random::Next() >> 1) % m_uNumParticles];
}

// Only positions change. Velocities stay as they are, so the shift does not count as motion of the
// particles.
void Tevra_PFX_Source::ShiftParticles(const Tevra_Vector_3& xDisplacement)
{
    for (u32 u = 0; u < m_uNumParticles; ++u)
        m_pxParticles[u].m_xPosition += xDisplacement;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Source::UpdateActivation
//   The timer runs up while some camera is within the band and down while none is, on the game's frame time; a
//   source starts once it has run past the delay and stops once it has run down to 0.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Source::UpdateActivation(f32 fDeltaTime)
{
    bool bInRange = false;
    const u32 uNumCameras = Tevra_Camera::GetNumberOfCameras();
    for (u32 uCamera = 0; uCamera < uNumCameras && uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(uCamera);
        if (!rxCamera.m_bActive)
            continue;
        const f32 fDistance = (rxCamera.m_xPosition - m_xPosition).Magnitude();
        // Both ends of the band are exclusive, and one camera within it is enough. The distance is
        // taken from the source's own position, which for a moving source has already been
        // advanced this frame.
        if (fDistance > m_pxTemplate->m_fActivationNearDistance && fDistance < m_pxTemplate->m_fActivationFarDistance)
            bInRange = true;
    }
    m_fActivationTimer += bInRange ? fDeltaTime : -fDeltaTime;
    const f32 fDelay = m_pxTemplate->m_fActivationDelay;
    if (IsEmitting() && m_fActivationTimer <= 0.0f)
        SetEmitting(false);
    else if (!IsEmitting() && m_fActivationTimer > fDelay)
        SetEmitting(true);
    // The clamp has to follow the tests above. Clamped first, the timer could never exceed the
    // delay and a stopped source would never start again. With a delay of 2, a timer held at 2
    // passes the start test as soon as another frame in range is added.
    m_fActivationTimer = m_fActivationTimer < 0.0f ? 0.0f : (m_fActivationTimer > fDelay ? fDelay : m_fActivationTimer);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Source::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Source::Update(bool bEmit)
{
    // The duration divides the frame time below, so a source of duration 0 is left alone entirely:
    // no ageing and no release.
    if (!HasTemplates() || m_pxTemplate->m_fDuration == 0.0f)
        return;
    const Tevra_PFX_SourceTemplate& rxTemplate = *m_pxTemplate;
    const Tevra_PFX_ParticleTemplate& rxParticleTemplate = *m_pxParticleTemplate;
    const bool bHadParticles = m_uNumParticles != 0;
    const f32 fDeltaTime = GetFrameTime();
    // Taken before the time advances, since a burst is released only on the update that begins at
    // time 0.
    const bool bFirstUpdate = m_fTime == 0.0f;
    // Source time is a fraction of the duration: 0.1 seconds of a 2 second source adds 0.05. It is
    // not clamped, and from 1 onwards nothing more is released while the ageing below goes on.
    m_fTime += fDeltaTime / rxTemplate.m_fDuration;

    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_MOVING_SOURCE)
    {
        const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
        if (rxServices.pfnCastVelocityAgainstEnvironment)
            rxServices.pfnCastVelocityAgainstEnvironment(m_xPosition, m_xDirection, rxTemplate.m_fMovingSourceRestitution);
        else
            m_xPosition += m_xDirection * fDeltaTime;
        // Gravity is added after the move, so this frame's flight uses the velocity from the end
        // of the last one. The member m_xDirection is a velocity here, not a unit vector.
        m_xDirection.y += GRAVITY * fDeltaTime;
    }

    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_DISTANCE_ACTIVATION)
        UpdateActivation(Tevra_Timers::GetGameFrameTime());

    // Ageing: a particle past the end of its life goes at once; the last one takes its place and is looked at next.
    u32 uParticle = 0;
    while (uParticle < m_uNumParticles)
    {
        Tevra_PFX_Particle& rxParticle = m_pxParticles[uParticle];
        rxParticle.m_fAge += fDeltaTime / rxParticleTemplate.GetParticleLife(rxParticle.m_fSeed);
        // Written as a negated test so that an age that is not a number is removed too, rather
        // than living for ever. The index does not advance after a removal, because the last
        // particle now stands there and has not been aged yet.
        if (!(rxParticle.m_fAge <= 1.0f))
            RemoveParticle(uParticle);
        else
            ++uParticle;
    }

    // Ageing has already run, so particles released here are not aged a second time this frame;
    // EmitParticle gives them their age directly.
    if (bEmit && m_fTime < 1.0f && IsEmitting())
    {
        const u32 uMaxParticles = rxTemplate.m_uMaxParticles;
        if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_BURST)
        {
            // A burst fills the array on the first update only. The attempts are bounded: a release that never
            // comes (no chance, a sibling without particles) ends the burst rather than the frame.
            const u32 uMaxAttempts = 16 * uMaxParticles + 16;
            for (u32 uAttempt = 0; bFirstUpdate && m_uNumParticles < uMaxParticles && uAttempt < uMaxAttempts &&
                                   m_pxEffect->GetState() == Tevra_PFX_Effect::STATE_ACTIVE;
                 ++uAttempt)
                EmitParticle(fDeltaTime);
        }
        else
        {
            const f32 fRate = rxTemplate.m_xReleaseRateGraph.EvaluateFloat(m_fTime) * m_pxEffect->GetReleaseRateScale();
            // Whole releases are taken from the accumulator and the fraction is carried to the
            // next frame. A rate of 30 at 0.02 seconds adds 0.6 a frame, which gives no release,
            // then one, with 0.2 left over.
            m_fReleaseAccumulator += fRate * fDeltaTime;
            // Releases beyond what the array could ever hold this frame are dropped with it.
            const f32 fLimit = static_cast<f32>(uMaxParticles) + 1.0f;
            // The fraction survives the cut, so the timing of later releases is not disturbed.
            // With room for 10 particles the limit is 11, and an accumulator of 25.3 becomes 11.3.
            if (m_fReleaseAccumulator > fLimit)
                m_fReleaseAccumulator = fLimit + (m_fReleaseAccumulator - std::floor(m_fReleaseAccumulator));
            while (m_fReleaseAccumulator >= 1.0f)
            {
                m_fReleaseAccumulator -= 1.0f;
                // What remains in the accumulator, divided by the rate, is how long ago this
                // release fell due. At a rate of 100 an accumulator of 2.5 gives births 0.015 and
                // 0.005 seconds ago, so particles are spaced evenly rather than released in
                // clumps. The rate cannot be 0 here: the carried fraction is below 1, so only a
                // positive rate brings the accumulator up to 1.
                EmitParticle(m_fReleaseAccumulator / fRate);
            }
        }
    }

    if (bEmit && m_uNumParticles && m_bLit)
        UpdateLighting();
    if (bEmit && m_uNumParticles)
        m_pxEffect->UpdateParticles(*this);
    // The array is freed only when the update both began and ended empty. A source that loses its
    // last particle keeps its memory until the next update, which avoids freeing and allocating
    // again when a release follows at once.
    if (!bHadParticles && m_uNumParticles == 0)
        ClearParticles();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Source::UpdateLighting
//   The colour is the sum of the absolute values of each row of the sample, drawn towards white by the
//   template's lighting amount. A template that samples once keeps its first sample.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Source::UpdateLighting()
{
    const bool bOnce = m_pxParticleTemplate->m_uFlags & Tevra_PFX_ParticleTemplate::FLAG_LIGHT_ONCE;
    // Without the sample-once flag the cached mark is cleared on each call, so light is read anew
    // at the source's present position. With it, the position keeps following the source until the
    // first sample succeeds, and is then fixed.
    if (!(bOnce && m_xLighting.m_bCachedSample))
    {
        m_xLighting.m_xPosition = m_xPosition;
        m_xLighting.m_bCachedSample = false;
    }
    if (m_xLighting.m_bCachedSample)
        return;
    const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
    f32 afRows[12] = {};
    // A failed sample leaves the earlier colour in place and the cached mark unset, so a template
    // that samples once tries again on the next update.
    if (!rxServices.pfnSampleLighting || !rxServices.pfnSampleLighting(m_xLighting.m_xPosition, afRows))
        return;
    m_xLighting.m_bCachedSample = true;
    const f32 fAmount = m_pxParticleTemplate->m_fLightingAmount;
    f32 afColour[3];
    for (u32 uRow = 0; uRow < 3; ++uRow)
    {
        f32 fSum = 0.0f;
        for (u32 u = 0; u < 4; ++u)
            fSum += std::fabs(afRows[uRow * 4 + u]);
        // An amount of 1 or more uses the sum as it is; below that the colour moves from white
        // towards it. A sum of 0.4 with an amount of 0.5 gives 1 + (0.4 - 1) * 0.5 = 0.7.
        afColour[uRow] = fAmount < 1.0f ? 1.0f + (fSum - 1.0f) * fAmount : fSum;
    }
    m_xLighting.m_xColour = Tevra_Vector_4(afColour[0], afColour[1], afColour[2], 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Source::EmitParticle
//   A particle born a seconds ago: placed where it was born (on the sibling's particle, or in the volume about the
//   source as the source and the effect were then) and launched as the graphs were at its birth, then moved on
//   by a seconds. The draws from the random stream come in a fixed order: the volume, the speed, the three
//   angles, the seed.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Source::EmitParticle(f32 fAgeOffset)
{
    if (!m_pxTemplate || m_pxEffect->GetState() != Tevra_PFX_Effect::STATE_ACTIVE)
        return;
    const Tevra_PFX_SourceTemplate& rxTemplate = *m_pxTemplate;
    const f32 fChance = rxTemplate.m_xEmissionProbabilityGraph.EvaluateFloat(m_fTime);
    // The chance is drawn before the limit and the sibling are looked at, so a refused release
    // still uses up a random number. The chance is read at the source's present time, unlike the
    // launch graphs, which use the birth time.
    if (Tevra_Random::GetFloat() > fChance)
        return;
    if (m_uNumParticles >= rxTemplate.m_uMaxParticles)
        return;

    const f32 fDeltaTime = GetFrameTime();
    // The effect's movement is a distance for the frame; dividing by the frame time makes it a
    // velocity. A paused frame has no time to divide by and counts as standing still.
    const Tevra_Vector_3 xEffectVelocity =
        fDeltaTime > 0.0f ? m_pxEffect->GetMovement() * (1.0f / fDeltaTime) : Tevra_Vector_3();

    const Tevra_PFX_Particle* pxSiblingParticle = nullptr;
    if (rxTemplate.m_iSiblingSource != Tevra_PFX_SourceTemplate::NO_SIBLING)
    {
        if (Tevra_PFX_Source* pxSibling = m_pxEffect->GetSource(static_cast<u32>(rxTemplate.m_iSiblingSource)))
        {
            pxSiblingParticle = pxSibling->GetRandomParticle();
            // A sibling that exists but has no particles cancels the release. When the effect has
            // no such source, the particle is born at this source's own position instead.
            if (!pxSiblingParticle)
                return;
        }
    }

    // The offset is in seconds and source time is a fraction, hence the division. At time 0.5 of a
    // 2 second source, an offset of 0.1 gives a birth time of 0.45. The clamp keeps the graphs
    // within 0 to 1 for births before the source began.
    f32 fBirthTime = m_fTime - fAgeOffset / rxTemplate.m_fDuration;
    fBirthTime = fBirthTime > 0.0f ? (fBirthTime < 1.0f ? fBirthTime : 1.0f) : 0.0f;

    if (!AllocateParticles())
        return;
    Tevra_PFX_Particle xParticle;
    // A sibling's particle is carried back along its velocity to where it was at the birth, so
    // trails stay continuous between frames.
    xParticle.m_xPosition = pxSiblingParticle ? pxSiblingParticle->m_xPosition - pxSiblingParticle->m_xVelocity * fAgeOffset
                                              : m_xPosition;
    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_MOVING_SOURCE)
        xParticle.m_xPosition -= m_xDirection * fAgeOffset;
    // Undoes the share of the effect's movement made since the birth, so a fast effect leaves an
    // even line of particles instead of one clump per frame. Sources in effect space skip this.
    if (!(rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_EFFECT_SPACE))
        xParticle.m_xPosition -= xEffectVelocity * fAgeOffset;
    Tevra_Vector_3 xVolumePoint = m_xVolume.GetRandomPoint();
    if (m_xVolume.m_uFlags & Tevra_PFX_Volume::FLAG_ORIENTED)
        xVolumePoint.MultiplyByMatrix(m_xOrientation);
    xParticle.m_xPosition += xVolumePoint;

    // The variation only takes speed away, so the speed graph is the upper bound that
    // ComputeExtent relies on. With a speed of 10, a variation of 0.3 and a draw of 0.5, the
    // result is 8.5.
    f32 fSpeed = (1.0f - Tevra_Random::GetFloat() * rxTemplate.m_xSpeedVariationGraph.EvaluateFloat(fBirthTime)) *
                 rxTemplate.m_xSpeedGraph.EvaluateFloat(fBirthTime);
    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_SPEED_SCALED)
        fSpeed *= m_pxEffect->GetSpeedScale();
    const Tevra_Vector_3 xDirection = rxTemplate.m_xDirectionGraph.EvaluateVector(fBirthTime);
    const Tevra_Vector_3 xSpread = rxTemplate.m_xSpreadGraph.EvaluateVector(fBirthTime);
    // Direction and spread are in half turns: a direction of 0.5 is a quarter turn, and a spread
    // of 1 allows any angle. A spread of 0.25 with a draw of 0.75 adds an eighth of PI. The x
    // component drives yaw and the y component pitch, while Tevra_Euler_3 takes pitch first.
    const f32 fYaw = (2.0f * PI * Tevra_Random::GetFloat() - PI) * xSpread.x + PI * xDirection.x;
    const f32 fPitch = (2.0f * PI * Tevra_Random::GetFloat() - PI) * xSpread.y + PI * xDirection.y;
    const f32 fRoll = (2.0f * PI * Tevra_Random::GetFloat() - PI) * xSpread.z + PI * xDirection.z;
    Tevra_Matrix xLaunch;
    Tevra_Euler_3(fPitch, fYaw, fRoll).ToMatrix(xLaunch);
    Tevra_Vector_3 xVelocity(0.0f, 0.0f, 1.0f);
    xVelocity.MultiplyByMatrix(xLaunch);
    xVelocity *= fSpeed;
    // The launch angles are relative to the source, whose own forward axis is +z, so its
    // orientation must be applied after them.
    xVelocity.MultiplyByMatrix(m_xOrientation);
    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_INHERIT_VELOCITY)
        xVelocity += xEffectVelocity * rxTemplate.m_fInheritedVelocityFactor;
    xParticle.m_xVelocity = xVelocity;

    if (m_pxParticleTemplate)
    {
        // The seed has to be drawn before the age, because it selects this particle's life. The
        // age is a fraction of that life, capped at 1, and Update removes the particle once it
        // passes 1.
        xParticle.m_fSeed = Tevra_Random::GetFloat();
        const f32 fAge = fAgeOffset / m_pxParticleTemplate->GetParticleLife(xParticle.m_fSeed);
        xParticle.m_fAge = fAge < 1.0f ? fAge : 1.0f;
        xParticle.m_xPosition += xVelocity * fAgeOffset;
        if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_GRAVITY_VECTOR)
            xParticle.m_xPosition += rxTemplate.m_xGravityVector * (0.5f * fAgeOffset * fAgeOffset);
    }
    m_pxParticles[m_uNumParticles++] = xParticle;
}

// Releases at once what the source would have released over a span of time, oldest first, each
// with its own age. Time beyond the longest life is ignored since those particles would be gone
// already. At a rate of 20, over 3 seconds with a longest life of 1, it makes 20 attempts with
// ages from 0.95 down to 0, plus the offset. The rate is read once at the present source time, and
// the release accumulator is not touched.
void Tevra_PFX_Source::EmitOverTime(f32 fAgeOffset, f32 fDuration)
{
    if (!HasTemplates())
        return;
    const f32 fRate = m_pxTemplate->m_xReleaseRateGraph.EvaluateFloat(m_fTime) * m_pxEffect->GetReleaseRateScale();
    const f32 fLongestLife = m_pxParticleTemplate->GetLongestLife();
    f32 fCount = fRate * (fDuration < fLongestLife ? fDuration : fLongestLife);
    // No more than the array holds can come of it.
    const f32 fLimit = static_cast<f32>(m_pxTemplate->m_uMaxParticles) + 1.0f;
    if (fCount > fLimit)
        fCount = fLimit;
    while (fCount >= 1.0f)
    {
        fCount -= 1.0f;
        EmitParticle(fCount / fRate + fAgeOffset);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Source::StepParticles
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Source::StepParticles(f32 fDeltaTime, const Tevra_Vector_3* pxPlanePoint,
                                     const Tevra_Vector_3* pxPlaneNormal, const Tevra_Vector_3* pxGravityPosition,
                                     f32 fSizeScale, f32 fGameTime)
{
    if (!HasTemplates())
        return;
    const Tevra_PFX_SourceTemplate& rxTemplate = *m_pxTemplate;
    const Tevra_PFX_ParticleTemplate& rxParticleTemplate = *m_pxParticleTemplate;
    const u32 uFlags = rxTemplate.m_uFlags;
    const f32 fK = rxTemplate.m_fTurbulenceFrequency;
    const f32 fDragScale = (rxParticleTemplate.m_uFlags & Tevra_PFX_ParticleTemplate::FLAG_SIZE_SCALED) ? fSizeScale : 1.0f;
    for (u32 u = 0; u < m_uNumParticles; ++u)
    {
        Tevra_PFX_Particle& rxParticle = m_pxParticles[u];
        Tevra_Vector_3& rxPosition = rxParticle.m_xPosition;
        Tevra_Vector_3& rxVelocity = rxParticle.m_xVelocity;
        // Age runs from 0 to 1 over the particle's life, so the graphs read below describe a whole
        // life whatever its length.
        const f32 fAge = rxParticle.m_fAge;

        rxPosition += rxVelocity * fDeltaTime;

        if ((uFlags & Tevra_PFX_SourceTemplate::FLAG_COLLISION_PLANE) && pxPlanePoint && pxPlaneNormal)
        {
            const Tevra_Vector_3& rxNormal = *pxPlaneNormal;
            const f32 fDistance = (rxPosition - *pxPlanePoint).DotProduct(rxNormal);
            if (fDistance < 0.0f)
            {
                // Mirrors the particle through the plane, which needs a normal of unit length. At
                // a distance of -0.2 the particle moves 0.4 along the normal and ends 0.2 in
                // front.
                rxPosition -= rxNormal * (2.0f * fDistance);
                const f32 fAlong = rxVelocity.DotProduct(rxNormal);
                // Only a velocity heading into the plane is turned round, so a particle already
                // leaving is not sent back. A speed of -3 along the normal with a restitution of
                // 0.5 gains 4.5 and leaves at 1.5.
                if (fAlong < 0.0f)
                    rxVelocity -= rxNormal * (fAlong * (1.0f + rxTemplate.m_fRestitution));
                rxVelocity -= (rxVelocity - rxNormal * fAlong) * (fDeltaTime * rxTemplate.m_fFriction);
            }
        }

        // The attractor takes precedence over the gravity vector, but only when the effect
        // supplied a position for it. Without one, a source that also has the gravity flag falls
        // back to the vector.
        if ((uFlags & Tevra_PFX_SourceTemplate::FLAG_ATTRACTOR) && pxGravityPosition)
        {
            const Tevra_Vector_3 xToward = *pxGravityPosition - rxPosition;
            const f32 fDistance = xToward.Magnitude();
            // Dividing by the distance makes the direction a unit vector, so the pull depends on
            // age and not on how far away the attractor is. A particle exactly on it has no
            // direction and is skipped.
            if (fDistance > 0.0f)
                rxVelocity += xToward * (rxTemplate.m_xAccelerationGraph.EvaluateFloat(fAge) * fDeltaTime / fDistance);
        }
        else if (uFlags & Tevra_PFX_SourceTemplate::FLAG_GRAVITY_VECTOR)
        {
            rxVelocity += rxTemplate.m_xGravityVector * (fDeltaTime * rxTemplate.m_xAccelerationGraph.EvaluateFloat(fAge));
        }

        if (uFlags & Tevra_PFX_SourceTemplate::FLAG_TURBULENCE)
        {
            const f32 fStrength = fDeltaTime * rxTemplate.m_xTurbulenceGraph.EvaluateFloat(fAge);
            const f32 fX = fK * rxPosition.x;
            const f32 fY = fK * rxPosition.y;
            const f32 fZ = fK * rxPosition.z;
            // Each velocity component takes its noise from the other two axes only, so the field
            // has no divergence and swirls particles rather than gathering them. Game time as the
            // third coordinate makes the field change over time.
            const f32 afA[3] = {fY, fZ, fGameTime};
            const f32 afB[3] = {fZ, fX, fGameTime};
            const f32 afC[3] = {fX, fY, fGameTime};
            rxVelocity.x += fStrength * Tevra_PerlinNoise_System::Noise3(afA, nullptr);
            rxVelocity.y += fStrength * Tevra_PerlinNoise_System::Noise3(afB, nullptr);
            rxVelocity.z += fStrength * Tevra_PerlinNoise_System::Noise3(afC, nullptr);
        }

        if (uFlags & Tevra_PFX_SourceTemplate::FLAG_SIZE_DRAG)
        {
            const f32 fSize = rxParticleTemplate.m_xSizeGraph.EvaluateFloat(fAge) * fDragScale;
            // The factor is held at 0 or above, so a long frame brings the particle to rest
            // instead of reversing it. A size of 2, a drag of 4 and a frame of 0.25 would
            // otherwise give -1.
            rxVelocity *= MaxOf(0.0f, 1.0f - fSize * fDeltaTime * rxTemplate.m_fDrag);
        }
        else if (uFlags & Tevra_PFX_SourceTemplate::FLAG_CONSTANT_DRAG)
        {
            rxVelocity *= MaxOf(0.0f, 1.0f - fDeltaTime * rxTemplate.m_fDrag);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Source::Render
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Source::Render(bool bDrawNow)
{
    if (!HasTemplates() || m_uNumParticles == 0)
        return;
    const bool bHeatHaze = IsHeatHazeSource();
    // Once the system accepts a heat haze source nothing more is drawn here. When it refuses, the
    // source is drawn straight away below, even if drawing now was not asked for.
    if (bHeatHaze && Tevra_PFX_System::AddHeatHazeSource(this))
        return;
    const Tevra_Vector_4 xColour = m_bLit ? m_xLighting.m_xColour : Tevra_Vector_4(1.0f, 1.0f, 1.0f, 1.0f);
    if (!bDrawNow && !bHeatHaze)
        Tevra_PFX_System::QueueParticles(m_pxParticleTemplate, m_pxParticles, m_uNumParticles, xColour, m_pxEffect);
    else
        m_pxEffect->DrawParticles(m_pxParticles, m_uNumParticles, *m_pxParticleTemplate, xColour);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Source::ComputeExtent
//   Everything a particle can reach in its longest life: the volume, a cone of launch directions out to the
//   fastest speed, the pull of gravity or of the attractor, a moving source's flight, and the largest size.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Source::ComputeExtent(Tevra_BoundingBox& rxBox) const
{
    if (!HasTemplates())
        return;
    const Tevra_PFX_SourceTemplate& rxTemplate = *m_pxTemplate;
    Tevra_BoundingBox xExtent = m_xVolume.GetExtent(m_xOrientation);
    xExtent.Translate(m_xPosition);

    const f32 fMaxSpeed = rxTemplate.m_xSpeedGraph.GetMaxSample(0);
    // Widest angle from the forward axis, in half turns like the launch graphs, capped at 1 for
    // straight backwards.
    f32 fAngle = MaxOf(rxTemplate.m_xSpreadGraph.GetMaxSample(0), rxTemplate.m_xSpreadGraph.GetMaxSample(1)) +
                 MaxOf(rxTemplate.m_xDirectionGraph.GetMaxSample(0), rxTemplate.m_xDirectionGraph.GetMaxSample(1));
    fAngle = fAngle < 1.0f ? fAngle : 1.0f;
    const f32 fLife = m_pxParticleTemplate->GetLongestLife();
    const f32 fReach = fMaxSpeed * fLife;
    // The sideways reach is greatest at a quarter turn, so the sine stops growing there; only
    // wider cones extend backwards. An angle of 0.25 gives sides of about 0.71 of the reach and no
    // backward part, while 1 gives the full reach every way.
    const f32 fSide = std::sin((fAngle < 0.5f ? fAngle : 0.5f) * PI) * fReach;
    Tevra_BoundingBox xCone(-fSide, fSide, -fSide, fSide, fAngle > 0.5f ? std::cos(fAngle * PI) * fReach : 0.0f, fReach);
    // The cone is turned while still centred on the origin and moved afterwards; the other order
    // would swing it round the world's origin.
    xCone.Transform(xCone, m_xOrientation);
    xCone.Translate(m_xPosition);
    Merge(xExtent, xCone);

    const f32 fHalfLifeSquared = 0.5f * fLife * fLife;
    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_GRAVITY_VECTOR)
    {
        const f32 fMin = rxTemplate.m_xAccelerationGraph.GetMinSample(0);
        const f32 fMax = rxTemplate.m_xAccelerationGraph.GetMaxSample(0);
        // A graph that changes sign can push both ways, so each extreme extends its own side. With
        // a life of 2, gravity of 10 along +y and a maximum of 1, the box grows by 20 towards +y.
        if (fMin < 0.0f)
            GrowAlong(xExtent, rxTemplate.m_xGravityVector * (fMin * fHalfLifeSquared));
        if (fMax > 0.0f)
            GrowAlong(xExtent, rxTemplate.m_xGravityVector * (fMax * fHalfLifeSquared));
    }
    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_ATTRACTOR)
    {
        const f32 fMin = rxTemplate.m_xAccelerationGraph.GetMinSample(0);
        const f32 fMax = rxTemplate.m_xAccelerationGraph.GetMaxSample(0);
        // The attractor's direction is not known here, so the larger pull of either sign is
        // allowed for on all sides.
        GrowBy(xExtent, fHalfLifeSquared * MaxOf(fMax, -fMin));
    }

    if (rxTemplate.m_uFlags & Tevra_PFX_SourceTemplate::FLAG_MOVING_SOURCE)
    {
        const f32 fDuration = rxTemplate.m_fDuration;
        GrowBy(xExtent, m_xDirection.Magnitude() * fDuration);
        // Gravity acts along +y, so only that side needs the fall: a duration of 2 adds 20.
        xExtent.MaxY += fDuration * fDuration * GRAVITY * 0.5f;
    }

    GrowBy(xExtent, m_pxParticleTemplate->m_xSizeGraph.GetMaxSample(0));
    // Merges into the caller's box rather than replacing it, so one box can gather several
    // sources. A source without templates leaves it unchanged.
    Merge(rxBox, xExtent);
}
