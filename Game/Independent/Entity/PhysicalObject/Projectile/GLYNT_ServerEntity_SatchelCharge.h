#pragma once
// GLYNT_ServerEntity_SatchelCharge (classification 0x800F): the charge the satchel weapon places. Its owner sets it
// off with the detonator: Detonate starts a countdown of 0.6 to 1.6 s (drawn anew by each call), at whose end the
// charge explodes (explosion type 8). Where the rules make placed explosives destructible, a charge shot to 0
// health explodes and an untouched one goes silently after 1200 s. It is a threat to civilians only while its owner
// is about to fire the detonator (0.5 to 3 s into using it).
//
// Its own saved word, in front of the projectile's: f32 detonation countdown (0: not detonating).

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

class GLYNT_ServerEntity_SatchelCharge : public GLYNT_ServerEntity_Projectile
{
public:
    static constexpr u32 SHAPE = 0x9F844C64u;
    static constexpr f32 LIFETIME = 1200.0f;
    static constexpr f32 MIN_DELAY = 0.6f;
    static constexpr s32 DETONATOR = 20;

    explicit GLYNT_ServerEntity_SatchelCharge(Tevra_Guid uGuid);

    void Detonate();
    f32 GetCountdown() const { return m_fCountdown; }

    bool IsThreat() const override;
    void OnTimerExpired() override { Expire(); }
    void OnDestroyed() override;
    void Update() override;

protected:
    u32 GetKindChunkSize() const override { return 4; }
    void WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadKindChunk(Tevra_Chunk_Stream& rxCursor) override;

private:
    f32 m_fCountdown = 0.0f;
};
