#pragma once
// Glass shards: the triangles a smashed pane breaks into. Each shard is three free vertices that fly, bounce off
// the level (restitution 0.5), are pulled back to their edge lengths so the triangle stays whole, slow down, fall
// (13 m/s/s, y down) and come to rest on the floor. The shards of one smash live and fade together as one effect:
// they all go 5 s after the smash, fading over the last 0.75 s.
//
// Effects step in slices of about 0.04 s of game time (scaled as the game time is: a time scale of 0 stops them),
// whatever the frame rate. Shards and effects come from pools (blocks of 64 shards, 8 effects), so a running
// smash allocates nothing per frame. Main thread only.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_Shard
{
    f32 m_fLife = 0.0f;
    Tevra_Vector_3 m_axPositions[3];
    Tevra_Vector_3 m_axVelocities[3];
    f32 m_fDelay = 0.0f; // does not move while above 0
    f32 m_afU[3] = {};
    f32 m_afV[3] = {};
    f32 m_afRestLengths[3] = {}; // edges 0-1, 1-2, 2-0

    void ComputeRestLengths();
};

class Tevra_Shard_Effect
{
public:
    static constexpr s32 MAX_SHARDS_PER_EFFECT = 64;
    static constexpr u32 FLAG_READY_TO_BE_DESTROYED = 0x1;
    static constexpr f32 STEP_TIME = 0.04f;
    static constexpr f32 GRAVITY = 13.0f;
    static constexpr f32 RESTITUTION = 0.5f;

    // Takes the shards (at most 64; more are reported and given back).
    void Create(Tevra_Shard** ppxShards, s32 iCount, f32 fFadeTime, u32 uFlags, u32 uColour, s32 iTexture);
    void Update();
    void Render();
    // Gives every shard back to the pool.
    void FreeShards();

    bool IsReadyToBeDestroyed() const { return (m_uFlags & FLAG_READY_TO_BE_DESTROYED) != 0; }
    s32 GetNumShards() const { return m_iNumberOfActiveShards; }
    const Tevra_Shard& GetShard(s32 iIndex) const { return *m_apxShards[iIndex]; }
    f32 GetAlpha() const { return m_fAlpha; }
    u32 GetColour() const { return m_uColour; }
    // The colour drawn: the effect's with its alpha byte faded by m_fAlpha.
    u32 GetFadedColour() const;
    s32 GetTexture() const { return m_iTexture; }
    const Tevra_BoundingBox& GetBoundingBox() const { return m_xBoundingBox; }

private:
    friend class Tevra_Shard_System;
    void Step(f32 fTime);
    void StepShard(Tevra_Shard& rxShard, f32 fTime);

    u32 m_uFlags = 0;
    Tevra_BoundingBox m_xBoundingBox;
    f32 m_fFadeTime = 0.0f;
    f32 m_fAccumulator = 0.0f;
    Tevra_Shard* m_apxShards[MAX_SHARDS_PER_EFFECT] = {};
    s32 m_iNumberOfActiveShards = 0;
    u32 m_uColour = 0xFFFFFFFFu;
    s32 m_iTexture = -1;
    f32 m_fAlpha = 0.0f;
    // The live effects, newest first.
    Tevra_Shard_Effect* m_pxNewer = nullptr;
    Tevra_Shard_Effect* m_pxOlder = nullptr;
};

class Tevra_Shard_System
{
public:
    static constexpr s32 SHARDS_PER_BLOCK = 64;
    static constexpr s32 EFFECTS_PER_BLOCK = 8;

    // Also gives the glass panes their smash effect.
    static void Initialise();
    static void Shutdown();
    static void ResetLevel();
    static bool IsInitialised();
    // Steps every live effect, newest first.
    static void Update();
    // Draws every live effect; one that has finished goes instead.
    static void Render();

    static Tevra_Shard_Effect* CreateEffect();
    static void DestroyEffect(Tevra_Shard_Effect* pxEffect);
    static Tevra_Shard* AllocateShard();
    static void FreeShard(Tevra_Shard* pxShard);

    static s32 GetNumActiveShards();
    static u32 GetNumEffects();
    // The newest live effect (then each one's older), for reports and tests.
    static const Tevra_Shard_Effect* GetNewestEffect();
    static const Tevra_Shard_Effect* GetOlderEffect(const Tevra_Shard_Effect* pxEffect);
};
