#pragma once
// GLYNT_ServerEntity_Claymore (classification 0x8011): the directional mine of weapon type 21. It arms 5 s after it
// is placed; armed, it explodes (explosion type 9) when a living human (its owner too) stands in front of it: within
// 4, no more than 2 above or below, on the forward side of it in x and z. Where the rules make placed explosives
// destructible it can be shot off (health 0) and goes silently after 1200 s.
//
// Its own saved word, in front of the projectile's: f32 arming delay.

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

class GLYNT_ServerEntity_Claymore : public GLYNT_ServerEntity_Projectile
{
public:
    static constexpr u32 SHAPE = 0xFDBD9CA8u;
    static constexpr f32 ARMING_DELAY = 5.0f;
    static constexpr f32 LIFETIME = 1200.0f;
    static constexpr f32 TRIGGER_RANGE = 4.0f;
    static constexpr f32 TRIGGER_HEIGHT = 2.0f;

    explicit GLYNT_ServerEntity_Claymore(Tevra_Guid uGuid);

    bool IsArmed() const { return m_fArmingDelay <= 0.0f; }
    // Whether a human at the offset from the mine sets it off.
    bool IsInTriggerZone(const Tevra_Vector_3& xOffset) const;

    void OnTimerExpired() override { Expire(); }
    void OnDestroyed() override;
    void Update() override;

protected:
    void FillCreateExtra(GLYNT_Projectile_CreateData& rxData) const override;
    u32 GetKindChunkSize() const override { return 4; }
    void WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadKindChunk(Tevra_Chunk_Stream& rxCursor) override;

private:
    f32 m_fArmingDelay = ARMING_DELAY;
};
