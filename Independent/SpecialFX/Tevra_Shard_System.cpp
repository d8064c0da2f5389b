/*
 * Keeps the live shard effects in a linked list, newest first, and owns the pools that shards and
 * effects come from. Update gathers game time in each effect and, once enough has built up, steps
 * its shards: move, restore edge lengths, adjust speeds, test for rest, add gravity. An effect
 * whose last shard has expired is flagged, and it is Render that later unlinks and frees it, so
 * both calls are needed for memory to come back. Initialise must come before any smash, since it
 * opens CreateEffect and installs the glass hook. The shard count covers shards from allocation
 * on, even before an effect holds them.
 */
#include "Independent/SpecialFX/Tevra_Shard_System.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Mempool.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/SpecialFX/Tevra_Platform_Shard.h"
#include "Independent/SpecialFX/Tevra_SFX_GlassSmash.h"

#include <cmath>
#include <new>

namespace
{
Tevra_Mempool s_xShardPool(Tevra_Shard_System::SHARDS_PER_BLOCK, static_cast<s32>(sizeof(Tevra_Shard)));
Tevra_Mempool s_xShardEffectPool(Tevra_Shard_System::EFFECTS_PER_BLOCK, static_cast<s32>(sizeof(Tevra_Shard_Effect)));
// Raised by AllocateShard and lowered by FreeShard; DestroyEffect and ResetLevel check their work
// against it.
s32 s_iNumberOfActiveShards = 0;
u32 s_uNumberOfShardEffects = 0;
Tevra_Shard_Effect* s_pxNewestShardEffect = nullptr;
bool s_bShardSystemInitialised = false;

// One vertex's move through the level; with no level loaded nothing is in the way.
void MoveShardPoint(Tevra_Vector_3& rxPoint, Tevra_Vector_3& rxVelocity, f32 fTime)
{
    // Point and velocity go in by reference, and a bounce can change both. StepShard relies on
    // this to spot collisions.
    if (Tevra_Dynamics_System::IsInitialised())
        Tevra_Dynamics_System::MovePointWithBounce(rxPoint, rxVelocity, fTime, Tevra_Shard_Effect::RESTITUTION);
    else
        rxPoint += rxVelocity * fTime;
}

// The order matches m_afRestLengths: entry 0 is edge 0-1, entry 1 is 1-2, entry 2 is 2-0.
constexpr u32 SHARD_EDGES[3][2] = {{0, 1}, {1, 2}, {2, 0}};
} // namespace

void Tevra_Shard::ComputeRestLengths()
{
    for (u32 u = 0; u < 3; ++u)
        m_afRestLengths[u] = (m_axPositions[SHARD_EDGES[u][1]] - m_axPositions[SHARD_EDGES[u][0]]).Magnitude();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Shard_Effect
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Shard_Effect::Create(Tevra_Shard** ppxShards, s32 iCount, f32 fFadeTime, u32 uFlags, u32 uColour,
                                s32 iTexture)
{
    m_fAccumulator = 0.0f;
    m_fAlpha = 0.0f;
    m_fFadeTime = fFadeTime;
    m_uFlags = uFlags;
    m_uColour = uColour;
    m_iTexture = iTexture;
    TEVRA_ASSERT(!IsReadyToBeDestroyed(),
                 "Error, created a shard effect that is ready to be destroyed immediately, check the flags you sent.");
    TEVRA_ASSERT(iCount > 0, "Error, created a shard effect with no shards");
    TEVRA_ASSERT(iCount <= MAX_SHARDS_PER_EFFECT, "Error, created a shard effect with too many shards");
    m_iNumberOfActiveShards = 0;
    m_xBoundingBox.Reset();
    for (s32 i = 0; i < iCount; ++i)
    {
        if (!ppxShards[i])
            continue;
        // The surplus goes back to the pool here, because the caller has handed over ownership and
        // will not free it.
        if (m_iNumberOfActiveShards == MAX_SHARDS_PER_EFFECT)
        {
            Tevra_Shard_System::FreeShard(ppxShards[i]);
            continue;
        }
        m_apxShards[m_iNumberOfActiveShards++] = ppxShards[i];
        // Built from the starting positions, so the effect can be tested against the cameras
        // before its first step.
        for (const Tevra_Vector_3& rxPoint : ppxShards[i]->m_axPositions)
            m_xBoundingBox.AddPoint(rxPoint);
    }
    // An effect with nothing in it is marked finished, and the next Render removes it.
    if (m_iNumberOfActiveShards == 0)
        m_uFlags |= FLAG_READY_TO_BE_DESTROYED;
}

// Clears the slots and the count, so a second call does nothing. ResetLevel depends on that, as
// DestroyEffect calls this again.
void Tevra_Shard_Effect::FreeShards()
{
    for (s32 i = 0; i < m_iNumberOfActiveShards; ++i)
    {
        TEVRA_ASSERT(m_apxShards[i] != nullptr, "m_apxShards[i]!=0");
        Tevra_Shard_System::FreeShard(m_apxShards[i]);
        m_apxShards[i] = nullptr;
    }
    m_iNumberOfActiveShards = 0;
}

u32 Tevra_Shard_Effect::GetFadedColour() const
{
    // m_fAlpha is how far the fade has gone: 0 leaves the colour as it is, 1 makes it invisible.
    // An alpha byte of 200 at a fade of 0.25 gives 150.
    const f32 fAlpha = static_cast<f32>(m_uColour >> 24) * (1.0f - m_fAlpha);
    const f32 fRounded = std::nearbyint(fAlpha);
    const u32 uAlpha = fRounded > 0.0f ? (fRounded >= 255.0f ? 255u : static_cast<u32>(fRounded)) : 0u;
    return (m_uColour & 0x00FFFFFFu) | (uAlpha << 24);
}

void Tevra_Shard_Effect::Update()
{
    if (IsReadyToBeDestroyed())
        return;
    if (!TEVRA_VERIFY(m_iNumberOfActiveShards > 0, "no shards to update!"))
    {
        m_uFlags |= FLAG_READY_TO_BE_DESTROYED;
        return;
    }
    m_fAccumulator += Tevra_Timers::GetGameFrameTime();
    // The threshold shrinks with the time scale, for instance to 0.02 at half speed. At scale 0 it
    // is 0 too, so the test for an empty accumulator is what keeps a zero time out of StepShard,
    // which divides by it.
    if (m_fAccumulator == 0.0f || m_fAccumulator < STEP_TIME * Tevra_Timers::GetGameTimeScale())
        return;
    // All the gathered time goes into one step rather than fixed slices: three frames of 1/60 s
    // give a step of 0.05 s, and one frame of 0.1 s gives a step of 0.1 s.
    const f32 fTime = m_fAccumulator;
    m_fAccumulator = 0.0f;
    Step(fTime);
}

void Tevra_Shard_Effect::Step(f32 fTime)
{
    m_xBoundingBox.Reset();
    for (s32 i = 0; i < m_iNumberOfActiveShards;)
    {
        Tevra_Shard& rxShard = *m_apxShards[i];
        // A waiting shard stays put but still ages and still counts towards the bounding box.
        if (rxShard.m_fDelay <= 0.0f)
            StepShard(rxShard, fTime);
        for (const Tevra_Vector_3& rxPoint : rxShard.m_axPositions)
            m_xBoundingBox.AddPoint(rxPoint);
        rxShard.m_fLife -= fTime;
        rxShard.m_fDelay -= fTime;
        if (rxShard.m_fLife <= 0.0f)
        {
            Tevra_Shard_System::FreeShard(&rxShard);
            // The last shard fills the gap and i is not advanced, so the shard moved here gets its
            // own step in this pass.
            m_apxShards[i] = m_apxShards[--m_iNumberOfActiveShards];
            m_apxShards[m_iNumberOfActiveShards] = nullptr;
            continue;
        }
        ++i;
    }
    if (m_iNumberOfActiveShards == 0)
    {
        m_uFlags |= FLAG_READY_TO_BE_DESTROYED;
        return;
    }
    // One shard's life stands for the whole effect, since shards of a smash start with the same
    // life and lose the same time. With a fade of 0.75 and 0.3 left, m_fAlpha is 0.6. A fade time
    // of 0 fails the comparison, so nothing is divided by it.
    const f32 fLife = m_apxShards[0]->m_fLife;
    m_fAlpha = m_fFadeTime > fLife ? (m_fFadeTime - fLife) / m_fFadeTime : 0.0f;
    m_fAlpha = m_fAlpha < 0.0f ? 0.0f : (m_fAlpha > 1.0f ? 1.0f : m_fAlpha);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Shard_Effect::StepShard
//   The vertices fly and bounce on their own; then each edge is put back to its length about its middle, so the
//   triangle keeps its shape; vertices that hit something lose their sideways speed.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Shard_Effect::StepShard(Tevra_Shard& rxShard, f32 fTime)
{
    Tevra_Vector_3 axStart[3];
    bool abCollided[3];
    for (u32 u = 0; u < 3; ++u)
    {
        // The start is kept for two later uses: spotting a collision and finding the direction
        // really travelled.
        axStart[u] = rxShard.m_axPositions[u];
        MoveShardPoint(rxShard.m_axPositions[u], rxShard.m_axVelocities[u], fTime);
        // Uses the velocity as it is after the move. In free flight it predicts the same point;
        // after a bounce the changed velocity leads elsewhere, and a gap of 0.001 or more counts
        // as a hit.
        const Tevra_Vector_3 xFree = axStart[u] + rxShard.m_axVelocities[u] * fTime;
        abCollided[u] = (rxShard.m_axPositions[u] - xFree).MagnitudeSquared() >= 1e-6f;
    }

    for (u32 uEdge = 0; uEdge < 3; ++uEdge)
    {
        Tevra_Vector_3& rxA = rxShard.m_axPositions[SHARD_EDGES[uEdge][0]];
        Tevra_Vector_3& rxB = rxShard.m_axPositions[SHARD_EDGES[uEdge][1]];
        const Tevra_Vector_3 xMiddle = (rxA + rxB) * 0.5f;
        Tevra_Vector_3 xAlong = rxB - rxA;
        // An edge shrunk to a point has no direction to stretch along, so it is left for this
        // step.
        if (xAlong.Normalise() == 0.0f)
            continue;
        const f32 fHalf = rxShard.m_afRestLengths[uEdge] * 0.5f;
        // The correction is phrased as a velocity that covers the distance in fTime, so it can go
        // through MoveShardPoint and be stopped by the level. An edge of length 1 stretched from 0
        // to 1.2 has its middle at 0.6, so its ends head for 0.1 and 1.1. Edges are handled in
        // turn and a later one shifts a vertex of an earlier one, so lengths are restored closely
        // rather than exactly.
        Tevra_Vector_3 xToA = (xMiddle - xAlong * fHalf - rxA) * (1.0f / fTime);
        Tevra_Vector_3 xToB = (xMiddle + xAlong * fHalf - rxB) * (1.0f / fTime);
        MoveShardPoint(rxA, xToA, fTime);
        MoveShardPoint(rxB, xToB, fTime);
    }

    for (u32 u = 0; u < 3; ++u)
    {
        Tevra_Vector_3& rxVelocity = rxShard.m_axVelocities[u];
        if (abCollided[u])
        {
            // y is the vertical axis, so the bounce height is left alone while sliding dies away.
            rxVelocity.x *= 0.5f;
            rxVelocity.z *= 0.5f;
            continue;
        }
        // A vertex in free flight takes the direction it really moved, edge corrections included,
        // and keeps its speed less 2.5% a second. This is how the pull of the edges gets into the
        // velocities. Without any movement the old velocity stays.
        Tevra_Vector_3 xDirection = rxShard.m_axPositions[u] - axStart[u];
        if (xDirection.Normalise() != 0.0f)
            rxVelocity = xDirection * (rxVelocity.Magnitude() * (1.0f - 0.025f * fTime));
    }

    for (const auto& rauEdge : SHARD_EDGES)
    {
        Tevra_Vector_3& rxA = rxShard.m_axVelocities[rauEdge[0]];
        Tevra_Vector_3& rxB = rxShard.m_axVelocities[rauEdge[1]];
        const Tevra_Vector_3 xDifference = rxB - rxA;
        // Vertices more than 10 apart in speed would tear at the triangle. Each gives way by a
        // quarter of the difference, which halves it, 12 becoming 6, and leaves their sum
        // unchanged.
        if (xDifference.MagnitudeSquared() > 100.0f)
        {
            rxA += xDifference * 0.25f;
            rxB -= xDifference * 0.25f;
        }
    }

    // Two vertices down and slow: the shard lies still for the rest of its life.
    u32 uTaken = 0;
    f32 fSpeedsSquared = 0.0f;
    // The first two vertices that hit something are enough; a third is not counted.
    for (u32 u = 0; u < 3 && uTaken < 2; ++u)
    {
        if (!abCollided[u])
            continue;
        fSpeedsSquared += rxShard.m_axVelocities[u].MagnitudeSquared();
        ++uTaken;
    }
    // Two vertices at 0.6 each sum to 0.72 and come to rest; at 0.7 each, 0.98, they carry on.
    // Step lowers delay and life by the same amount, so the delay lasts until the shard is freed.
    if (uTaken == 2 && fSpeedsSquared < 0.75f)
        rxShard.m_fDelay = rxShard.m_fLife;

    // Added last, so it acts from the next step on and does not disturb the rest test above.
    // Positive y points down.
    for (Tevra_Vector_3& rxVelocity : rxShard.m_axVelocities)
        rxVelocity.y += GRAVITY * fTime;
}

// The effect's bounding sphere against each active camera's view; the platform draws it for those that see it.
void Tevra_Shard_Effect::Render()
{
    if (!TEVRA_VERIFY(m_iNumberOfActiveShards > 0, "no shards to render!"))
        return;
    const Tevra_Vector_3 xCentre = m_xBoundingBox.GetCentre();
    const Tevra_Vector_3 xDiagonal(m_xBoundingBox.MaxX - m_xBoundingBox.MinX, m_xBoundingBox.MaxY - m_xBoundingBox.MinY,
                                   m_xBoundingBox.MaxZ - m_xBoundingBox.MinZ);
    // Half the box's diagonal, so the sphere encloses the whole box.
    const f32 fRadius = xDiagonal.Magnitude() * 0.5f;
    const u32 uCurrent = Tevra_Camera::GetCurrentCameraIndex();
    u32 uMask = 0;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras() && uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        if (!Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        // The frustum test works on the current camera, so each one is made current in turn and
        // the caller's is put back after the loop.
        Tevra_Camera::SetCurrentCamera(uCamera);
        if (Tevra_Camera::IsSphereInFrustum(xCentre, fRadius))
            uMask |= 1u << uCamera;
    }
    if (uCurrent < TEVRA_MAX_NO_OF_CAMERAS && uCurrent != Tevra_Camera::GetCurrentCameraIndex())
        Tevra_Camera::SetCurrentCamera(uCurrent);
    // Bit n of the mask stands for camera n; with no bit set the draw is skipped.
    if (uMask != 0)
        Tevra_Platform_Shard::DrawEffect(*this, GetFadedColour(), uMask);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Shard_System
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Shard_System::Initialise()
{
    // Resets the list and counts without freeing anything, so it belongs at the start or after
    // Shutdown, not while effects are live.
    s_iNumberOfActiveShards = 0;
    s_uNumberOfShardEffects = 0;
    s_pxNewestShardEffect = nullptr;
    s_bShardSystemInitialised = true;
    Tevra_SFX_GlassSmash::InstallGlassHook();
}

void Tevra_Shard_System::ResetLevel()
{
    // DestroyEffect moves the head on to the next older effect, which is what ends this loop.
    while (s_pxNewestShardEffect)
    {
        s_pxNewestShardEffect->FreeShards();
        DestroyEffect(s_pxNewestShardEffect);
    }
    TEVRA_ASSERT(s_iNumberOfActiveShards == 0, "!s_iNumberOfActiveShards");
    s_iNumberOfActiveShards = 0;
}

void Tevra_Shard_System::Shutdown()
{
    ResetLevel();
    Tevra_SFX_GlassSmash::RemoveGlassHook();
    s_bShardSystemInitialised = false;
}

bool Tevra_Shard_System::IsInitialised()
{
    return s_bShardSystemInitialised;
}

void Tevra_Shard_System::Update()
{
    // Nothing is unlinked here, so following m_pxOlder after the update is sound.
    for (Tevra_Shard_Effect* pxEffect = s_pxNewestShardEffect; pxEffect; pxEffect = pxEffect->m_pxOlder)
        if (!pxEffect->IsReadyToBeDestroyed())
            pxEffect->Update();
}

void Tevra_Shard_System::Render()
{
    for (Tevra_Shard_Effect* pxEffect = s_pxNewestShardEffect; pxEffect;)
    {
        // Fetched first, because DestroyEffect returns the effect's memory to the pool.
        Tevra_Shard_Effect* pxOlder = pxEffect->m_pxOlder;
        if (pxEffect->IsReadyToBeDestroyed())
        {
            pxEffect->FreeShards();
            DestroyEffect(pxEffect);
        }
        else
            pxEffect->Render();
        pxEffect = pxOlder;
    }
}

Tevra_Shard_Effect* Tevra_Shard_System::CreateEffect()
{
    // Before Initialise or after Shutdown the answer is null, and Smash then gives its shards
    // back.
    if (!s_bShardSystemInitialised)
        return nullptr;
    void* pMemory = s_xShardEffectPool.Allocate();
    if (!pMemory)
        return nullptr;
    Tevra_Shard_Effect* pxEffect = new (pMemory) Tevra_Shard_Effect();
    pxEffect->m_pxOlder = s_pxNewestShardEffect;
    if (s_pxNewestShardEffect)
        s_pxNewestShardEffect->m_pxNewer = pxEffect;
    s_pxNewestShardEffect = pxEffect;
    ++s_uNumberOfShardEffects;
    return pxEffect;
}

void Tevra_Shard_System::DestroyEffect(Tevra_Shard_Effect* pxEffect)
{
    if (!TEVRA_VERIFY(pxEffect != nullptr, "Invalid pointer!"))
        return;
    // Taken before the shards go, so the assertion can check that exactly this effect's own shards
    // left the count.
    const s32 iBefore = s_iNumberOfActiveShards;
    const s32 iOwn = pxEffect->m_iNumberOfActiveShards;
    pxEffect->FreeShards();
    TEVRA_ASSERT(iBefore == s_iNumberOfActiveShards + iOwn,
                 "iNumShards == Tevra_Shard_System::GetNumActiveShards() + m_iNumberOfActiveShards");
    // Without a newer neighbour this effect is the head, so the head pointer moves instead.
    if (pxEffect->m_pxNewer)
        pxEffect->m_pxNewer->m_pxOlder = pxEffect->m_pxOlder;
    else
        s_pxNewestShardEffect = pxEffect->m_pxOlder;
    if (pxEffect->m_pxOlder)
        pxEffect->m_pxOlder->m_pxNewer = pxEffect->m_pxNewer;
    --s_uNumberOfShardEffects;
    // The effect was built in pool memory with placement new, so its destructor is called by hand
    // before the block goes back.
    pxEffect->~Tevra_Shard_Effect();
    s_xShardEffectPool.Free(pxEffect);
}

Tevra_Shard* Tevra_Shard_System::AllocateShard()
{
    void* pMemory = s_xShardPool.Allocate();
    if (!pMemory)
        return nullptr;
    // Counted after the null check, so a failed allocation leaves the count right.
    ++s_iNumberOfActiveShards;
    return new (pMemory) Tevra_Shard();
}

void Tevra_Shard_System::FreeShard(Tevra_Shard* pxShard)
{
    // Null is accepted and leaves the count alone.
    if (!pxShard)
        return;
    --s_iNumberOfActiveShards;
    s_xShardPool.Free(pxShard);
}

s32 Tevra_Shard_System::GetNumActiveShards()
{
    return s_iNumberOfActiveShards;
}

u32 Tevra_Shard_System::GetNumEffects()
{
    return s_uNumberOfShardEffects;
}

const Tevra_Shard_Effect* Tevra_Shard_System::GetNewestEffect()
{
    return s_pxNewestShardEffect;
}

const Tevra_Shard_Effect* Tevra_Shard_System::GetOlderEffect(const Tevra_Shard_Effect* pxEffect)
{
    // Null in gives null out, so a walk through the list can end without a check of its own.
    return pxEffect ? pxEffect->m_pxOlder : nullptr;
}
