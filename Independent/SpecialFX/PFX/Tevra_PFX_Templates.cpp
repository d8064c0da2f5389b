/*
 * Manages the arrays that particle, effect and sound templates own, and works out how long a
 * particle lives and which atlas frames it shows. Each call that sets a count drops the old array
 * first and raises the count only once the new one exists, so a count above 0 means an array of
 * that length. Frame lookups take an age normalised to the particle's life and pick by frame rate
 * or by start time. The start-time searches run from the last frame backwards and so need frames
 * stored in ascending start order.
 */
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
// The frame index at frame position x (frames since birth) of a rate-driven animation of uCount frames: wrapped
// when looping, held at the last frame otherwise. A position that is negative or not a number gives frame 0.
u32 FrameAtPosition(f32 fPosition, u32 uCount, bool bLoop)
{
    // Written as a negation so that a NaN, which fails every ordered comparison, returns here and
    // never reaches the integer casts below.
    if (!(fPosition > 0.0f))
        return 0;
    const f32 fWhole = std::floor(fPosition);
    if (bLoop)
    {
        // Wrapping happens in floating point because a large position may not fit a u32. With 4
        // frames, position 9.6 becomes 9 and then 1; an infinite position gives NaN, fails the
        // range test and yields 0.
        const f32 fWrapped = std::fmod(fWhole, static_cast<f32>(uCount));
        return fWrapped >= 0.0f && fWrapped < static_cast<f32>(uCount) ? static_cast<u32>(fWrapped) : 0;
    }
    // The count must be at least 1, or uCount - 1 would wrap. With 4 frames, 2.7 gives frame 2,
    // and anything from 3 up gives frame 3.
    return fWhole < static_cast<f32>(uCount - 1) ? static_cast<u32>(fWhole) : uCount - 1;
}

// The stand-in when a template has no frames at all: the whole atlas.
const Tevra_PFX_TextureFrame s_xWholeAtlas;
} // namespace

// ---- Particle templates ---------------------------------------------------------------------------------------

Tevra_PFX_ParticleTemplate::Tevra_PFX_ParticleTemplate() = default;

Tevra_PFX_ParticleTemplate::~Tevra_PFX_ParticleTemplate()
{
    TEVRA_DELETE_ARRAY(m_pxTextureFrames);
}

bool Tevra_PFX_ParticleTemplate::SetNumTextureFrames(u32 uCount)
{
    TEVRA_DELETE_ARRAY(m_pxTextureFrames);
    // Cleared before the allocation, so a failure leaves a template with no frames, for which
    // GetTextureFrame returns the whole atlas.
    m_uNumTextureFrames = 0;
    if (uCount == 0)
        return true;
    m_pxTextureFrames = TEVRA_NEW_ARRAY(Tevra_PFX_TextureFrame, uCount);
    if (!m_pxTextureFrames)
        return false;
    m_uNumTextureFrames = uCount;
    return true;
}

f32 Tevra_PFX_ParticleTemplate::GetParticleLife(f32 fSeed) const
{
    if (!(m_uFlags & FLAG_RANDOM_LIFE))
        return m_fLife;
    // The fraction of ten times the seed is the share of the variation, so a seed always gives the
    // same life. Seed 0.37 gives 3.7 and then 0.7; with life 2 and variation 1 the particle lives
    // 2.7.
    const f32 fTen = 10.0f * fSeed;
    return m_fLife + m_fLifeVariation * (fTen - std::floor(fTen));
}

f32 Tevra_PFX_ParticleTemplate::GetLongestLife() const
{
    // An upper bound as long as the variation is not negative, since the share in GetParticleLife
    // stays below 1.
    return (m_uFlags & FLAG_RANDOM_LIFE) ? m_fLife + m_fLifeVariation : m_fLife;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_ParticleTemplate::GetTextureFrame
//   Rate-driven frames count frames from birth at the template's life; otherwise the last frame whose start time
//   the age has reached is shown.
// ---------------------------------------------------------------------------------------------------------------
const Tevra_PFX_TextureFrame& Tevra_PFX_ParticleTemplate::GetTextureFrame(f32 fAge) const
{
    if (!TEVRA_VERIFY(m_uNumTextureFrames && m_pxTextureFrames, "Particle template without texture frames"))
        return s_xWholeAtlas;
    // Rate times life times age is the number of frames since birth: at rate 10, life 2 and age
    // 0.25 the position is 5.
    if (m_uFlags & FLAG_FRAMES_AT_FRAME_RATE)
        return m_pxTextureFrames[FrameAtPosition(m_fFrameRate * m_fLife * fAge, m_uNumTextureFrames,
                                                 m_uFlags & FLAG_FRAMES_LOOP)];
    // Stopping at 1 keeps the unsigned counter from wrapping and makes frame 0 the answer when no
    // later frame has started, whatever its own start time. With starts 0, 0.3 and 0.6, age 0.5
    // shows frame 1.
    for (u32 u = m_uNumTextureFrames - 1; u >= 1; --u)
        if (m_pxTextureFrames[u].m_fStartTime <= fAge)
            return m_pxTextureFrames[u];
    return m_pxTextureFrames[0];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_ParticleTemplate::GetCrossfadeFrames
//   The weight is the first frame's share: 1 at the moment it starts, falling to 0 when the next one starts.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_ParticleTemplate::GetCrossfadeFrames(f32 fAge, const Tevra_PFX_TextureFrame*& rpxFirst,
                                                    const Tevra_PFX_TextureFrame*& rpxSecond, f32& rfFirstWeight) const
{
    if (!TEVRA_VERIFY(m_uNumTextureFrames >= 2 && m_pxTextureFrames, "can't crossfade with less than 2 frames"))
    {
        // Both pointers are set even here, so the caller always has two frames to read.
        rpxFirst = rpxSecond = &GetTextureFrame(fAge);
        rfFirstWeight = 1.0f;
        return;
    }
    const u32 uCount = m_uNumTextureFrames;
    if (m_uFlags & FLAG_FRAMES_AT_FRAME_RATE)
    {
        const f32 fPosition = m_fFrameRate * m_fLife * fAge;
        const bool bLoop = m_uFlags & FLAG_FRAMES_LOOP;
        const u32 uFirst = FrameAtPosition(fPosition, uCount, bLoop);
        // The second frame wraps or holds by the same rule as the first. With 4 frames at position
        // 3.25, looping blends frame 3 into frame 0 at weight 0.75; without looping both are frame
        // 3.
        const u32 uSecond = FrameAtPosition(fPosition + 1.0f, uCount, bLoop);
        const f32 fFraction = fPosition > 0.0f ? fPosition - std::floor(fPosition) : 0.0f;
        rpxFirst = &m_pxTextureFrames[uFirst];
        rpxSecond = &m_pxTextureFrames[uSecond];
        // An infinite position makes the fraction NaN, which the range test turns into 0, so the
        // weight stays between 0 and 1.
        rfFirstWeight = 1.0f - (fFraction >= 0.0f && fFraction <= 1.0f ? fFraction : 0.0f);
        return;
    }
    // From the last start time on there is no next frame to fade to, so both are the last one.
    if (fAge >= m_pxTextureFrames[uCount - 1].m_fStartTime)
    {
        rpxFirst = rpxSecond = &m_pxTextureFrames[uCount - 1];
        rfFirstWeight = 0.0f;
        return;
    }
    for (u32 u = uCount - 1; u >= 1; --u)
    {
        const f32 fThisFrameTime = m_pxTextureFrames[u - 1].m_fStartTime;
        // An age exactly at a frame's start falls to the pair before it, with weight 0, which
        // shows that same frame in full as the second.
        if (!(fThisFrameTime < fAge))
            continue;
        const f32 fNextFrameTime = m_pxTextureFrames[u].m_fStartTime;
        const f32 fCrossfadeDuration = fNextFrameTime - fThisFrameTime;
        const f32 fCrossfadeTime = fNextFrameTime - fAge;
        rpxFirst = &m_pxTextureFrames[u - 1];
        rpxSecond = &m_pxTextureFrames[u];
        // Frames that do not follow one another in time show the first alone.
        if (!TEVRA_VERIFY(fNextFrameTime > fThisFrameTime, "non-sequential frame times") ||
            !TEVRA_VERIFY(fCrossfadeTime <= fCrossfadeDuration, "frame time mix-up"))
        {
            rfFirstWeight = 1.0f;
            return;
        }
        // With starts 0.2 and 0.6, age 0.3 leaves 0.3 of a 0.4 fade, so the first frame weighs
        // 0.75.
        rfFirstWeight = fCrossfadeTime / fCrossfadeDuration;
        return;
    }
    // Reached when the age is not past the first frame's start, such as age 0 with a start of 0.
    rpxFirst = rpxSecond = &m_pxTextureFrames[0];
    rfFirstWeight = 1.0f;
}

// ---- Effect templates -----------------------------------------------------------------------------------------

Tevra_PFX_EffectSound::~Tevra_PFX_EffectSound()
{
    TEVRA_DELETE_ARRAY(m_puNameHashes);
}

bool Tevra_PFX_EffectSound::SetCount(u32 uCount)
{
    // The old hashes are not carried over; the caller fills the new array after each call.
    TEVRA_DELETE_ARRAY(m_puNameHashes);
    m_uCount = 0;
    if (uCount == 0)
        return true;
    m_puNameHashes = TEVRA_NEW_ARRAY(u32, uCount);
    if (!m_puNameHashes)
        return false;
    m_uCount = uCount;
    return true;
}

Tevra_PFX_EffectTemplate::Tevra_PFX_EffectTemplate() = default;

Tevra_PFX_EffectTemplate::~Tevra_PFX_EffectTemplate()
{
    TEVRA_DELETE_ARRAY(m_pxSources);
    // The template owns its sound, so one sound object must not be given to two templates.
    TEVRA_DELETE(m_pxSound);
}

bool Tevra_PFX_EffectTemplate::SetNumSources(u32 uCount)
{
    TEVRA_DELETE_ARRAY(m_pxSources);
    // As with texture frames, a failed allocation leaves an effect template with no sources, not a
    // count without an array.
    m_uNumSources = 0;
    if (uCount == 0)
        return true;
    m_pxSources = TEVRA_NEW_ARRAY(Tevra_PFX_EffectSourceEntry, uCount);
    if (!m_pxSources)
        return false;
    m_uNumSources = uCount;
    return true;
}

void Tevra_PFX_EffectTemplate::RemoveInstance()
{
    // The count is unsigned, so taking one from 0 would wrap to 4294967295; the release is
    // reported and ignored instead.
    if (!TEVRA_VERIFY(GetNumInstances(), "this PFX template says it has no instances but we're destroying one"))
        return;
    --m_uNumInstances;
}
