/*
 * Runs a template-built effect from creation to its end. The constructor makes one source for each
 * template entry and calls Start, which sets up light, sound and pre-warming; Update then advances
 * the effect time, which goes from 0 to 1 over the template's life time, and steps the sources.
 * Passing 1 restarts a looping effect and stops any other, and End settles whether it stays
 * dormant or dies. SetPosition moves the sources and widens the culling box so that particles left
 * behind stay inside it. An effect without a template or a registration has a null m_pxTemplate
 * and no sources.
 */
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
// The box moved by every offset the bounds hold: bounds are relative to a position.
Tevra_BoundingBox GrownByBounds(const Tevra_BoundingBox& xBox, const Tevra_BoundingBox& xBounds)
{
    // A box from 2 to 5 in X with bounds of -1 to 3 becomes 1 to 8.
    return {xBox.MinX + xBounds.MinX, xBox.MaxX + xBounds.MaxX, xBox.MinY + xBounds.MinY,
            xBox.MaxY + xBounds.MaxY, xBox.MinZ + xBounds.MinZ, xBox.MaxZ + xBounds.MaxZ};
}

Tevra_BoundingBox PointBox(const Tevra_Vector_3& xPoint)
{
    return {xPoint.x, xPoint.x, xPoint.y, xPoint.y, xPoint.z, xPoint.z};
}

Tevra_BoundingBox Union(const Tevra_BoundingBox& xA, const Tevra_BoundingBox& xB)
{
    Tevra_BoundingBox xResult = xA;
    // The boxes are axis-aligned, so adding the two extreme corners of the second covers all of
    // it.
    xResult.AddPoint({xB.MinX, xB.MinY, xB.MinZ});
    xResult.AddPoint({xB.MaxX, xB.MaxY, xB.MaxZ});
    return xResult;
}

bool SameBox(const Tevra_BoundingBox& xA, const Tevra_BoundingBox& xB)
{
    return xA.MinX == xB.MinX && xA.MaxX == xB.MaxX && xA.MinY == xB.MinY && xA.MaxY == xB.MaxY &&
           xA.MinZ == xB.MinZ && xA.MaxZ == xB.MaxZ;
}

// The order of the arguments matters: callers pass the effect's orientation first and the entry's
// own second.
Tevra_Matrix Times(const Tevra_Matrix& xA, const Tevra_Matrix& xB)
{
    Tevra_Matrix xResult;
    xA.Multiply(xB, xResult);
    return xResult;
}

Tevra_Vector_3 Turned(const Tevra_Matrix& xMatrix, const Tevra_Vector_3& xVector)
{
    // Works on a copy, because the vectors given are often fields of a template shared by other
    // effects.
    Tevra_Vector_3 xResult = xVector;
    xResult.MultiplyByMatrix(xMatrix);
    return xResult;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::CreateEffect
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_PFX_Entity_Effect::CreateEffect(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                          u32 uTemplateHash, const Tevra_PFX_Volume* pxVolume, u32 uCreationFlags)
{
    // Asked before anything is allocated, so a refused effect takes neither memory nor an ID.
    if (!Tevra_PFX_System::CanCreateEffect(uCreationFlags))
        return TEVRA_PFX_INVALID_EFFECT_ID;
    // An effect with a stream of its own draws from it from the start: its sources fill as it starts.
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(uCreationFlags));
    Tevra_PFX_Entity_Effect* pxEffect =
        TEVRA_NEW Tevra_PFX_Entity_Effect(xPosition, xOrientation, uTemplateHash, pxVolume, uCreationFlags);
    if (!pxEffect)
        return TEVRA_PFX_INVALID_EFFECT_ID;
    // An unregistered effect is known only to this function, so it must be deleted here. A
    // registered one must not be, even when dead, because the system's table still points at it.
    if (!pxEffect->IsRegistered())
    {
        TEVRA_DELETE(pxEffect);
        return TEVRA_PFX_INVALID_EFFECT_ID;
    }
    // A dead effect stays in the table until the next sweep; its creator gets no ID.
    return pxEffect->GetState() == STATE_DEAD ? TEVRA_PFX_INVALID_EFFECT_ID : pxEffect->GetID();
}

u32 Tevra_PFX_Entity_Effect::CreateEffect(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                          u32 uTemplateHash, const Tevra_PFX_Volume* pxVolume, u32 uCreationFlags)
{
    Tevra_Matrix xOrientation;
    // A direction fixes one axis only; the roll about it is whatever FromDirection picks. Callers
    // that care about roll should pass a matrix.
    xOrientation.FromDirection(xDirection);
    return CreateEffect(xPosition, xOrientation, uTemplateHash, pxVolume, uCreationFlags);
}

// The base has already registered the effect when this body runs, so a failure here cannot simply
// drop the object: it sets the dead state, which CreateEffect turns into an invalid ID. The
// sources must exist before Start, which emits from them, and before ComputeBoundingBox, which
// asks them for their reach.
Tevra_PFX_Entity_Effect::Tevra_PFX_Entity_Effect(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                                 u32 uTemplateHash, const Tevra_PFX_Volume* pxVolume,
                                                 u32 uCreationFlags)
    : Tevra_PFX_Effect(uCreationFlags | FLAG_ENTITY_EFFECT), m_xPosition(xPosition), m_xOrientation(xOrientation)
{
    m_uEntityFlags = ENTITY_FLAG_PREWARM_PENDING;
    // Remembered because PlaceSources and SetSourceOrientation must later know that the entries'
    // own offsets and orientations do not apply.
    if (pxVolume)
        m_uEntityFlags |= ENTITY_FLAG_VOLUME_GIVEN;
    if (uCreationFlags & FLAG_KEEP_WHEN_FINISHED)
        m_uEntityFlags |= ENTITY_FLAG_KEEP_WHEN_FINISHED;
    m_xSweptBox = m_xPreviousSweptBox = PointBox(xPosition);

    m_pxTemplate = Tevra_PFX_System::GetEffectTemplate(uTemplateHash);
    TEVRA_ASSERT(m_pxTemplate, "No template found for this effect.");
    if (!m_pxTemplate || !m_bRegistered)
    {
        // Cleared for an unregistered effect too, so that the destructor does not take back an
        // instance that was never added.
        m_pxTemplate = nullptr;
        m_eState = STATE_DEAD;
        // Even a dead effect gets a box, so a visibility query before the sweep does not fail its
        // check.
        SetBoundingBox(PointBox(xPosition));
        return;
    }
    // The template is held as const because effects share it; only its instance count changes
    // here. The destructor makes the matching call.
    const_cast<Tevra_PFX_EffectTemplate*>(m_pxTemplate)->AddInstance();

    const u32 uNumSources = m_pxTemplate->m_uNumSources;
    if (uNumSources)
        m_ppxSources = TEVRA_NEW_ARRAY(Tevra_PFX_Source*, uNumSources);
    bool bAnySource = false;
    for (u32 u = 0; m_ppxSources && u < uNumSources; ++u)
    {
        const Tevra_PFX_EffectSourceEntry& rxEntry = m_pxTemplate->m_pxSources[u];
        // With a volume from the creator, every source sits at the effect's position with the
        // effect's orientation and that volume. Otherwise the entry's offset is turned by the
        // effect's orientation before it is added, and the entry's own orientation is combined
        // with it.
        Tevra_PFX_Source* pxSource =
            pxVolume ? TEVRA_NEW Tevra_PFX_Source(this, xPosition, xOrientation, rxEntry.m_uSourceTemplate, *pxVolume)
                     : TEVRA_NEW Tevra_PFX_Source(this, xPosition + Turned(xOrientation, rxEntry.m_xOffset),
                                                  Times(xOrientation, rxEntry.m_xOrientation),
                                                  rxEntry.m_uSourceTemplate, rxEntry.m_xVolume);
        m_ppxSources[u] = pxSource;
        // Null sources are counted as well, so that index u means the same entry here and in the
        // template. That is why the loops over the sources test for null.
        m_uNumSources = u + 1;
        if (!pxSource || !pxSource->HasTemplates())
            continue;
        bAnySource = true;
        // The direction is turned by the effect's orientation alone, not by the entry's.
        if (pxSource->GetTemplate()->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_MOVING_SOURCE)
            pxSource->SetDirection(Turned(xOrientation, rxEntry.m_xDirection));
        // The longest life over all sources sets the length of the window in UpdateSweptWindow:
        // after that time no particle from before can be left.
        const f32 fLife = pxSource->GetParticleTemplate()->GetLongestLife();
        m_fLongestParticleLife = fLife > m_fLongestParticleLife ? fLife : m_fLongestParticleLife;
    }

    // A dormant effect skips Start, so its light, sound and pre-warming wait for the first
    // Restart.
    if (!bAnySource)
        m_eState = STATE_DEAD;
    else if (uCreationFlags & FLAG_CREATE_FINISHED)
        m_eState = STATE_FINISHED;
    else
        Start();
    // The late group wins in GetRenderGroup, so a template with this flag overrides a
    // camera-relative creation flag there.
    if (m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_LATE_GROUP)
        m_uFlags |= FLAG_DEPTH_ALWAYS | FLAG_LATE_GROUP;
    ComputeBoundingBox();
}

Tevra_PFX_Entity_Effect::~Tevra_PFX_Entity_Effect()
{
    if (m_pxTemplate)
        const_cast<Tevra_PFX_EffectTemplate*>(m_pxTemplate)->RemoveInstance();
    // Runs up to the count built so far, since slots past it may never have been written.
    for (u32 u = 0; u < m_uNumSources; ++u)
        TEVRA_DELETE(m_ppxSources[u]);
    TEVRA_DELETE_ARRAY(m_ppxSources);
    ReleasePhotons();
    TEVRA_DELETE_ARRAY(m_ppxPhotons);
    StopSound();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::Start
//   Pre-warming fills a looping effect's sources as if they had been running for a particle life: a source
//   shorter than the effect is emitted once per loop of the effect back to that age.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Entity_Effect::Start()
{
    m_eState = STATE_ACTIVE;
    const u32 uTemplateFlags = m_pxTemplate->m_uFlags;
    const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
    // The test for an existing array matters on each loop of the effect: Restart comes back here,
    // and the photons already held must be kept instead of replaced.
    if ((uTemplateFlags & Tevra_PFX_EffectTemplate::FLAG_PHOTONS) && !(m_uFlags & FLAG_NO_PHOTONS) &&
        rxServices.pfnCreatePhoton && !m_ppxPhotons)
    {
        u32 uSlots = 1;
        if (uTemplateFlags & Tevra_PFX_EffectTemplate::FLAG_PHOTON_PER_PARTICLE)
        {
            // Room for the worst case: two sources of at most 20 and 30 particles give 50 slots.
            // Photons for single particles are created later, in UpdatePhotons, as particles
            // appear.
            uSlots = 0;
            for (u32 u = 0; u < m_uNumSources; ++u)
                if (m_ppxSources[u] && m_ppxSources[u]->GetTemplate())
                    uSlots += m_ppxSources[u]->GetTemplate()->m_uMaxParticles;
        }
        if (uSlots)
            m_ppxPhotons = TEVRA_NEW_ARRAY(void*, uSlots);
        m_uPhotonSlots = m_ppxPhotons ? uSlots : 0;
        if (m_ppxPhotons && !(uTemplateFlags & Tevra_PFX_EffectTemplate::FLAG_PHOTON_PER_PARTICLE))
        {
            m_ppxPhotons[0] = rxServices.pfnCreatePhoton();
            TEVRA_ASSERT(m_ppxPhotons[0], "Failed to create photon");
            m_uNumPhotons = m_ppxPhotons[0] ? 1 : 0;
        }
        // Gives the light its place, colour and radius at once, without waiting for the first
        // Update.
        UpdatePhotons();
    }

    if (uTemplateFlags & Tevra_PFX_EffectTemplate::FLAG_SOUND)
    {
        // A one-shot sound is cut and played afresh on every loop of the effect, while a looping
        // sound carries on through restarts and starts only when there is none.
        if (!(uTemplateFlags & Tevra_PFX_EffectTemplate::FLAG_SOUND_LOOPS))
        {
            StopSound();
            StartSound();
        }
        else if (m_iSoundHandle == TEVRA_INVALID_HANDLE)
        {
            StartSound();
        }
    }

    const u32 uPrewarm = Tevra_PFX_EffectTemplate::FLAG_PREWARM | Tevra_PFX_EffectTemplate::FLAG_LOOPING;
    // Both flags are needed, and the pending bit limits this to the first Start: filling again on
    // each loop would add a whole particle life of extra particles.
    if ((uTemplateFlags & uPrewarm) == uPrewarm && (m_uEntityFlags & ENTITY_FLAG_PREWARM_PENDING))
    {
        const f32 fLifeTime = m_pxTemplate->m_fLifeTime;
        for (u32 u = 0; u < m_uNumSources; ++u)
        {
            Tevra_PFX_Source* pxSource = m_ppxSources[u];
            if (!pxSource || !pxSource->HasTemplates() || !pxSource->IsEmitting())
                continue;
            const f32 fLongestLife = pxSource->GetParticleTemplate()->GetLongestLife();
            const f32 fDuration = pxSource->GetTemplate()->m_fDuration;
            // With a life time of 2, a duration of 1 and a longest particle life of 5, the offsets
            // are 0, 2 and 4, so three bursts are emitted. The positive life time is also what
            // makes the loop below end.
            if (fDuration < fLifeTime && fLifeTime > 0.0f)
            {
                for (f32 fOffset = 0.0f; fOffset < fLongestLife; fOffset += fLifeTime)
                    pxSource->EmitOverTime(fOffset, fDuration);
            }
            else
            {
                // A source that lasts at least as long as the effect leaves no gaps between loops,
                // so one continuous run over a particle life is enough.
                pxSource->EmitOverTime(0.0f, fLongestLife);
            }
        }
        m_uEntityFlags &= ~ENTITY_FLAG_PREWARM_PENDING;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::StartSound
//   One of the record's sounds (a random one when there are several), at a random pitch in its range.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Entity_Effect::StartSound()
{
    const Tevra_PFX_EffectSound* pxSound = m_pxTemplate->m_pxSound;
    if (!TEVRA_VERIFY(pxSound, "Missing sound information") || pxSound->m_uCount == 0)
        return;
    // With three sounds and a draw of 11, 11 >> 1 is 5 and 5 % 3 is 2, so the third is taken. A
    // single sound needs no draw, so the choice leaves the random stream where it was.
    const u32 uChoice = pxSound->m_uCount >= 2 ? (Tevra_Random::Next() >> 1) % pxSound->m_uCount : 0;
    const s32 eSoundID = Tevra_Sound_System::GetSoundIDFromNameHash(pxSound->m_puNameHashes[uChoice]);
    // An ID of 0 counts as no such sound, and the effect goes on silently.
    if (eSoundID == 0)
        return;
    m_iSoundHandle = Tevra_Sound_System::CreateSound3D(eSoundID, &m_xPosition, -1.0f, -1.0f);
    if (m_iSoundHandle == TEVRA_INVALID_HANDLE)
        return;
    Tevra_Sound_System::SetSoundPitch(m_iSoundHandle,
                                      Tevra_Random::GetFloatInRange(pxSound->m_fPitchMin, pxSound->m_fPitchMax));
    // Without this flag the volume and radii stay as CreateSound3D set them, and the record's
    // values go unused.
    if (m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_SOUND_RECORD_LEVELS)
    {
        Tevra_Sound_System::SetSoundVolume(m_iSoundHandle, pxSound->m_fVolume);
        Tevra_Sound_System::SetSoundRadii(m_iSoundHandle, pxSound->m_fInnerRadius, pxSound->m_fOuterRadius);
    }
    Tevra_Sound_System::PlaySound(m_iSoundHandle, m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_SOUND_LOOPS);
}

void Tevra_PFX_Entity_Effect::StopSound()
{
    if (m_iSoundHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::DestroySound(m_iSoundHandle);
}

void Tevra_PFX_Entity_Effect::ReleasePhotons()
{
    const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
    // Only slots below m_uNumPhotons are read; later ones may never have been written.
    for (u32 u = 0; u < m_uNumPhotons; ++u)
    {
        if (m_ppxPhotons[u] && rxServices.pfnReleasePhoton)
            rxServices.pfnReleasePhoton(m_ppxPhotons[u]);
        m_ppxPhotons[u] = nullptr;
    }
    m_uNumPhotons = 0;
    TEVRA_DELETE_ARRAY(m_ppxPhotons);
    m_uPhotonSlots = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::UpdatePhotons
//   One photon for the effect, or one for each live particle in the order of the sources.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Entity_Effect::UpdatePhotons()
{
    if (!m_ppxPhotons)
        return;
    const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
    const Tevra_Graph& rxColour = m_pxTemplate->m_xLightColourGraph;
    const Tevra_Graph& rxRadius = m_pxTemplate->m_xLightRadiusGraph;
    // The single light follows the effect's position and reads its graphs at the effect time.
    // Lights for particles read the same graphs at each particle's age.
    if (!(m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_PHOTON_PER_PARTICLE))
    {
        if (!TEVRA_VERIFY(m_uNumPhotons && m_ppxPhotons[0], "No photon"))
            return;
        const Tevra_Vector_4 xColour = rxColour.EvaluateColour(m_fEffectTime);
        if (rxServices.pfnSetPhoton)
            rxServices.pfnSetPhoton(m_ppxPhotons[0], m_xPosition, rxRadius.EvaluateFloat(m_fEffectTime),
                                    {xColour.x, xColour.y, xColour.z});
        return;
    }
    // Counts lights across all sources. Slot n goes to the nth live particle of this frame, so a
    // light is not tied to one particle and may pass to another when one dies.
    u32 uPhoton = 0;
    for (u32 uSource = 0; uSource < m_uNumSources; ++uSource)
    {
        const Tevra_PFX_Source* pxSource = m_ppxSources[uSource];
        if (!pxSource)
            continue;
        for (u32 u = 0; u < pxSource->GetNumParticles() && uPhoton < m_uPhotonSlots; ++u)
        {
            // The count is tested before the pointer, because a slot at or past m_uNumPhotons may
            // hold an unwritten value.
            if (uPhoton >= m_uNumPhotons || !m_ppxPhotons[uPhoton])
            {
                m_ppxPhotons[uPhoton] = rxServices.pfnCreatePhoton ? rxServices.pfnCreatePhoton() : nullptr;
                TEVRA_ASSERT(m_ppxPhotons[uPhoton], "Failed to create photon");
                if (uPhoton >= m_uNumPhotons)
                    m_uNumPhotons = uPhoton + 1;
                // uPhoton does not advance after a failure, so the next particle tries the same
                // slot and the used slots stay without gaps.
                if (!m_ppxPhotons[uPhoton])
                    continue;
            }
            const Tevra_PFX_Particle& rxParticle = pxSource->GetParticles()[u];
            const Tevra_Vector_4 xColour = rxColour.EvaluateColour(rxParticle.m_fAge);
            if (rxServices.pfnSetPhoton)
                rxServices.pfnSetPhoton(m_ppxPhotons[uPhoton], rxParticle.m_xPosition,
                                        rxRadius.EvaluateFloat(rxParticle.m_fAge), {xColour.x, xColour.y, xColour.z});
            ++uPhoton;
        }
    }
    // Gives back the surplus: with 8 lights last frame and 5 particles now, slots 5 to 7 are
    // released and the count becomes 5.
    for (u32 u = uPhoton; u < m_uNumPhotons; ++u)
    {
        if (m_ppxPhotons[u] && rxServices.pfnReleasePhoton)
            rxServices.pfnReleasePhoton(m_ppxPhotons[u]);
        m_ppxPhotons[u] = nullptr;
    }
    m_uNumPhotons = uPhoton;
}

void Tevra_PFX_Entity_Effect::End()
{
    // Only the state, light and sound are dealt with here. The sources are left as they are, which
    // is why SetStopped stops them itself.
    m_eState = (m_uEntityFlags & ENTITY_FLAG_KEEP_WHEN_FINISHED) ? STATE_FINISHED : STATE_DEAD;
    ReleasePhotons();
    StopSound();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::UpdateSweptWindow
//   Each time a particle life has passed, the window of positions starts again at the current position and the
//   culling box becomes the last window's (grown by the particle bounds). The window stays open while the
//   effect keeps moving.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Entity_Effect::UpdateSweptWindow()
{
    if (!(m_uEntityFlags & ENTITY_FLAG_SWEPT_BOX_ACTIVE))
        return;
    m_fWindowTimer += Tevra_Timers::GetGameFrameTime();
    if (m_fWindowTimer < m_fLongestParticleLife)
        return;
    // Two windows are kept because a particle emitted late in the old one can live on through most
    // of the new one.
    m_xPreviousSweptBox = m_xSweptBox;
    m_xSweptBox = PointBox(m_xPosition);
    m_fWindowTimer = 0.0f;
    // Equal boxes mean the old window was just the current point, so the effect has not moved for
    // a whole particle life and the tracking can rest until SetPosition starts it again.
    if (SameBox(m_xPreviousSweptBox, m_xSweptBox))
        m_uEntityFlags &= ~ENTITY_FLAG_SWEPT_BOX_ACTIVE;
    // The old window alone is enough, as it already holds the current point: after a move from X 0
    // to 10 it spans 0 to 10 and the new one is only 10.
    SetBoundingBox(GrownByBounds(m_xPreviousSweptBox, m_xParticleBounds));
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::Update
//   A stopping effect ends once its particles are gone and its sound is done: a looping sound ends with the
//   effect, a one-shot sound is heard out.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Entity_Effect::Update()
{
    // Also keeps the divisions by the life time below from meeting zero. An effect without a
    // positive life time never advances here, so it does not end by itself either.
    if (m_uNumSources == 0 || !(m_pxTemplate->m_fLifeTime > 0.0f))
        return;
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(m_uFlags));
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // Must come before the visibility query, since it may set a new culling box.
    UpdateSweptWindow();
    const u32 uVisible = GetVisibilityMask(false);

    // With a life time of 4 s, a frame of 0.02 s adds 0.005.
    m_fEffectTime += fFrameTime / m_pxTemplate->m_fLifeTime;
    if (m_fEffectTime > 1.0f)
    {
        // The state is tested too, so that a looping effect told to stop runs out instead of
        // starting again.
        if ((m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_LOOPING) && m_eState == STATE_ACTIVE)
        {
            Restart();
            // Restart sets the time to 0; the new loop is then given this one frame, and whatever
            // the old one overshot by is dropped.
            m_fEffectTime = fFrameTime / m_pxTemplate->m_fLifeTime;
        }
        else
        {
            m_eState = STATE_STOPPING;
        }
    }
    UpdatePhotons();

    // Back in seconds, to compare with the start delays: a life time of 4 at effect time 0.25
    // gives 1 s, so a source with a delay of 0.5 is updated and one with 1.5 still waits.
    const f32 fElapsed = m_pxTemplate->m_fLifeTime * m_fEffectTime;
    for (u32 u = 0; u < m_uNumSources; ++u)
        if (m_ppxSources[u] && m_pxTemplate->m_pxSources[u].m_fStartDelay < fElapsed)
            m_ppxSources[u]->Update(uVisible != 0);

    const bool bSound = m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_SOUND;
    if (bSound && m_iSoundHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::SetSoundPosition(m_iSoundHandle, m_xPosition, true);

    if (m_eState != STATE_STOPPING)
        return;
    if (bSound && m_iSoundHandle != TEVRA_INVALID_HANDLE)
    {
        // A looping sound would never finish by itself, so it is stopped here, before the
        // particles are gone. A one-shot sound still playing puts off the end to a later frame.
        if (m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_SOUND_LOOPS)
            StopSound();
        else if (Tevra_Sound_System::IsSoundPlaying(m_iSoundHandle))
            return;
    }
    // One live particle in any source keeps the effect in the stopping state for another frame.
    for (u32 u = 0; u < m_uNumSources; ++u)
        if (m_ppxSources[u] && m_ppxSources[u]->GetNumParticles())
            return;
    End();
}

void Tevra_PFX_Entity_Effect::Render()
{
    // The template may be null, because a dead effect stays in the system's table for a while.
    const bool bDrawNow = m_pxTemplate && (m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_DRAW_AT_ONCE);
    // Goes backwards, so source 0 is handed over last. Counting from the number of sources down to
    // 1 avoids an unsigned index that could never drop below 0.
    for (u32 u = m_uNumSources; u > 0; --u)
        if (m_ppxSources[u - 1])
            m_ppxSources[u - 1]->Render(bDrawNow);
}

bool Tevra_PFX_Entity_Effect::GetCollisionPlane(Tevra_Vector_3* pxPosition, Tevra_Vector_3* pxDirection) const
{
    if (!TEVRA_VERIFY(pxPosition && pxDirection, "Null pointers given to GetCollisionPlane"))
        return false;
    // False until SetCollisionPlane has been called, and the outputs are then left untouched.
    if (!(m_uEntityFlags & ENTITY_FLAG_COLLISION_PLANE))
        return false;
    *pxPosition = m_xPlanePoint;
    *pxDirection = m_xPlaneNormal;
    return true;
}

// The attractor is the effect's own position, so there always is one; whether particles feel it is
// up to the source template's flag, tested in UpdateParticles.
bool Tevra_PFX_Entity_Effect::GetGravityPosition(Tevra_Vector_3* pxPosition) const
{
    if (!TEVRA_VERIFY(pxPosition, "Null pointer given to GetGravityPosition"))
        return false;
    *pxPosition = m_xPosition;
    return true;
}

Tevra_PFX_Source* Tevra_PFX_Entity_Effect::GetSource(u32 uSourceNum)
{
    // Two limits are tested because fewer sources may have been built than the template lists, for
    // instance when the array could not be allocated. The source returned still belongs to the
    // effect and may be null.
    if (!m_pxTemplate || !Tevra_InputRefusal::Verify(uSourceNum < m_pxTemplate->m_uNumSources, "Source out of range") ||
        uSourceNum >= m_uNumSources)
        return nullptr;
    return m_ppxSources[uSourceNum];
}

void Tevra_PFX_Entity_Effect::SetCollisionPlane(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xNormal)
{
    // Both vectors are kept as given; the normal is not brought to unit length here.
    m_xPlanePoint = xPoint;
    m_xPlaneNormal = xNormal;
    m_uEntityFlags |= ENTITY_FLAG_COLLISION_PLANE;
}

// Puts each source at its entry's place about the position (the orientation, when given, turns them too).
void Tevra_PFX_Entity_Effect::PlaceSources(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation)
{
    // Offsets need turning even when only the position changes, so the current orientation stands
    // in when none is given.
    const Tevra_Matrix& rxTurn = pxOrientation ? *pxOrientation : m_xOrientation;
    for (u32 u = 0; u < m_uNumSources; ++u)
    {
        Tevra_PFX_Source* pxSource = m_ppxSources[u];
        if (!pxSource)
            continue;
        const Tevra_PFX_EffectSourceEntry& rxEntry = m_pxTemplate->m_pxSources[u];
        if (m_uEntityFlags & ENTITY_FLAG_VOLUME_GIVEN)
        {
            pxSource->SetPosition(xPosition);
            if (pxOrientation)
                pxSource->SetOrientation(*pxOrientation);
        }
        else
        {
            pxSource->SetPosition(xPosition + Turned(rxTurn, rxEntry.m_xOffset));
            if (pxOrientation)
                pxSource->SetOrientation(Times(*pxOrientation, rxEntry.m_xOrientation));
        }
        const Tevra_PFX_SourceTemplate* pxTemplate = pxSource->GetTemplate();
        // A moving source in effect space keeps the direction it already has; others get the
        // entry's direction turned anew.
        if (pxOrientation && pxTemplate && !(pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_EFFECT_SPACE) &&
            (pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_MOVING_SOURCE))
            pxSource->SetDirection(Turned(*pxOrientation, rxEntry.m_xDirection));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::SetPosition
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Entity_Effect::SetPosition(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation,
                                          bool bTeleport)
{
    if (!m_pxTemplate)
        return;
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(m_uFlags));
    // Taken before m_xPosition changes at the end of the function; the box and the particle shift
    // below depend on the old position.
    const Tevra_Vector_3 xDisplacement = xPosition - m_xPosition;
    if (xPosition != m_xPosition)
    {
        // The particles move with the effect, so none are left behind and a box about the new
        // position is enough.
        if (m_uFlags & FLAG_PARTICLES_TRAVEL)
        {
            SetBoundingBox(GrownByBounds(PointBox(xPosition), m_xParticleBounds));
        }
        else
        {
            if (!(m_uEntityFlags & ENTITY_FLAG_SWEPT_BOX_ACTIVE))
            {
                // The first move after a rest starts both windows at the old position, because the
                // particles alive now were emitted there.
                m_xSweptBox = m_xPreviousSweptBox = PointBox(m_xPosition);
                m_fWindowTimer = 0.0f;
                m_uEntityFlags |= ENTITY_FLAG_SWEPT_BOX_ACTIVE;
            }
            m_xSweptBox.AddPoint(xPosition);
            // Particles from either window may still be alive. Moving from X 0 to 4 with bounds of
            // -1 to 1 gives a culling box from -1 to 5.
            SetBoundingBox(GrownByBounds(Union(m_xSweptBox, m_xPreviousSweptBox), m_xParticleBounds));
        }
    }

    PlaceSources(xPosition, pxOrientation);

    const bool bEffectCarries = (m_uFlags & FLAG_PARTICLES_TRAVEL) ||
                                (m_pxTemplate->m_uFlags & Tevra_PFX_EffectTemplate::FLAG_PARTICLES_FOLLOW);
    for (u32 u = 0; u < m_uNumSources; ++u)
    {
        Tevra_PFX_Source* pxSource = m_ppxSources[u];
        if (!pxSource)
            continue;
        const Tevra_PFX_SourceTemplate* pxTemplate = pxSource->GetTemplate();
        // These particles are carried by hand: each gets the same displacement as the effect. The
        // others stay where they are in the world.
        if (bEffectCarries || (pxTemplate && (pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_EFFECT_SPACE)))
            pxSource->ShiftParticles(xDisplacement);
    }

    // A teleport clears the movement, though the box above has still been widened by the jump.
    // When the effect carries its particles, an ordinary move leaves the stored movement as it
    // was.
    if (bTeleport)
        m_xMovement = Tevra_Vector_3();
    else if (!bEffectCarries)
        m_xMovement = xDisplacement;

    m_xPosition = xPosition;
    if (pxOrientation)
        m_xOrientation = *pxOrientation;
}

void Tevra_PFX_Entity_Effect::SetStopped(bool bImmediately)
{
    if (!m_pxTemplate)
        return;
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(m_uFlags));
    // An immediate stop ends the effect in this call. Otherwise Update calls End later, once the
    // particles and the sound are done.
    if (bImmediately)
        End();
    else
        m_eState = STATE_STOPPING;
    for (u32 u = 0; u < m_uNumSources; ++u)
        if (m_ppxSources[u])
            m_ppxSources[u]->Stop(bImmediately);
}

void Tevra_PFX_Entity_Effect::Finish()
{
    // Ends the effect at once like an immediate SetStopped, but without telling the sources to
    // stop.
    if (m_pxTemplate)
        End();
}

void Tevra_PFX_Entity_Effect::Restart()
{
    if (!m_pxTemplate)
        return;
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(m_uFlags));
    // Set before Start, so that the light set up there reads its graphs at time 0.
    m_fEffectTime = 0.0f;
    for (u32 u = 0; u < m_uNumSources; ++u)
        if (m_ppxSources[u])
            m_ppxSources[u]->SetTime(0.0f);
    // Passing the orientation makes PlaceSources rebuild each source's orientation from its entry,
    // which undoes turns given to single attachment groups by SetSourceOrientation.
    PlaceSources(m_xPosition, &m_xOrientation);
    Start();
}

// The time given is a fraction of the effect's life, not seconds.
void Tevra_PFX_Entity_Effect::SetTime(f32 fTime)
{
    if (!m_pxTemplate)
        return;
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(m_uFlags));
    m_fEffectTime = fTime;
    for (u32 u = 0; u < m_uNumSources; ++u)
    {
        Tevra_PFX_Source* pxSource = m_ppxSources[u];
        // A source's time is a fraction of its own duration: with a life time of 4, an fTime of
        // 0.5 and a duration of 1, it is set to 2. Sources with a duration of 0 are passed over,
        // as the division would fail.
        if (pxSource && pxSource->GetTemplate() && pxSource->GetTemplate()->m_fDuration != 0.0f)
            pxSource->SetTime(m_pxTemplate->m_fLifeTime * fTime / pxSource->GetTemplate()->m_fDuration);
    }
}

void Tevra_PFX_Entity_Effect::SetSourceOrientation(const Tevra_Matrix& xOrientation, u32 uAttachmentGroup)
{
    if (!m_pxTemplate)
        return;
    for (u32 u = 0; u < m_uNumSources; ++u)
    {
        Tevra_PFX_Source* pxSource = m_ppxSources[u];
        const Tevra_PFX_EffectSourceEntry& rxEntry = m_pxTemplate->m_pxSources[u];
        // Only the sources of the given group turn, and they turn in place: their positions are
        // not touched here.
        if (!pxSource || rxEntry.m_uAttachmentGroup != uAttachmentGroup)
            continue;
        pxSource->SetOrientation((m_uEntityFlags & ENTITY_FLAG_VOLUME_GIVEN) ? xOrientation
                                                                             : Times(xOrientation, rxEntry.m_xOrientation));
    }
    // Group 0 also stands for the effect as a whole, so its orientation is kept for later
    // PlaceSources calls. Turns of other groups live only in their sources.
    if (uAttachmentGroup == 0)
        m_xOrientation = xOrientation;
}

void Tevra_PFX_Entity_Effect::SetSourceOrientation(const Tevra_Vector_3& xDirection, u32 uAttachmentGroup)
{
    Tevra_Matrix xOrientation;
    xOrientation.FromDirection(xDirection);
    SetSourceOrientation(xOrientation, uAttachmentGroup);
}

void Tevra_PFX_Entity_Effect::EmitParticles(u32 uSourceNum, u32 uCount)
{
    // A bad number emits nothing. The second check covers a source that the template lists but
    // that was not built.
    if (!m_pxTemplate || !TEVRA_VERIFY(uSourceNum < m_pxTemplate->m_uNumSources, "Source number out of range") ||
        !TEVRA_VERIFY(uSourceNum < m_uNumSources && m_ppxSources[uSourceNum], "Missing source"))
        return;
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(m_uFlags));
    Tevra_PFX_Source* pxSource = m_ppxSources[uSourceNum];
    for (u32 u = 0; u < uCount; ++u)
        pxSource->EmitParticle(0.0f);
}

u32 Tevra_PFX_Entity_Effect::GetNumParticles() const
{
    u32 uCount = 0;
    for (u32 u = 0; u < m_uNumSources; ++u)
        if (m_ppxSources[u])
            uCount += m_ppxSources[u]->GetNumParticles();
    return uCount;
}

void Tevra_PFX_Entity_Effect::SetVelocity(const Tevra_Vector_3& xVelocity)
{
    // Turns units per second into the movement of one frame: 5 per second at 0.02 s gives 0.1. The
    // position does not change, and a later SetPosition may overwrite the value.
    m_xMovement = xVelocity * Tevra_Timers::GetGameFrameTime();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Entity_Effect::ComputeBoundingBox
//   The particle bounds are everything every source can reach, relative to the position.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Entity_Effect::ComputeBoundingBox()
{
    Tevra_BoundingBox xReach;
    for (u32 u = 0; u < m_uNumSources; ++u)
        if (m_ppxSources[u])
            m_ppxSources[u]->ComputeExtent(xReach);
    // A minimum above the maximum means no source added anything, so the effect's own position
    // serves as its reach.
    if (xReach.MinX > xReach.MaxX)
        xReach = PointBox(m_xPosition);
    // The sources report world positions. At X 10, a reach of 8 to 13 becomes bounds of -2 to 3,
    // which can then be added to any later position without asking the sources again.
    xReach.Translate(Tevra_Vector_3() - m_xPosition);
    m_xParticleBounds = xReach;
    SetBoundingBox(GrownByBounds(PointBox(m_xPosition), m_xParticleBounds));
}
