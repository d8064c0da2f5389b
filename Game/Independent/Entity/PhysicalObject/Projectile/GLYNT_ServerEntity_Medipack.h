#pragma once
// GLYNT_ServerEntity_Medipack (classification 0x8023): a first-aid kit a character throws (weapon type 35). The
// first player in the list who may take it and stands within reach (|d|^2 < 0.7 with the height halved) is offered
// it; the thrower only once it is 1.5 s old. A player who refuses leaves it to the next. Where the rules make placed
// explosives destructible an untaken kit goes after 120 s. The healing is the player's.
//
// Its own saved word, in front of the projectile's: f32 countdown (kept, never started).

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

class GLYNT_ServerEntity_Medipack : public GLYNT_ServerEntity_Projectile
{
public:
    static constexpr f32 REACH_SQUARED = 0.7f;
    static constexpr f32 OWNER_DELAY = 1.5f;
    static constexpr f32 LIFETIME = 120.0f;

    explicit GLYNT_ServerEntity_Medipack(Tevra_Guid uGuid);

    static u32 GetShape();
    // Whether a player at the offset from the kit can reach it.
    static bool IsWithinReach(const Tevra_Vector_3& xOffset);

    void Update() override;
    void OnDestroyed() override { Expire(); }
    void OnTimerExpired() override { Expire(); }

protected:
    u32 GetKindChunkSize() const override { return 4; }
    void WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadKindChunk(Tevra_Chunk_Stream& rxCursor) override;

private:
    // True when a player took the kit.
    bool OfferToPlayers();

    f32 m_fCountdown = 0.0f;
};
