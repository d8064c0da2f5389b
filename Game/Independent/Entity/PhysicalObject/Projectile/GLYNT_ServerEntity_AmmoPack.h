#pragma once
// GLYNT_ServerEntity_AmmoPack (classification 0x801C): a box of ammunition a supplying character throws (weapon type
// 50), normally an NPC to the player it serves. It is delivered to that player when within 0.5 of him (a player up
// to 2 above the pack counts as level with it), when it starts to move away from him, or when it touches anything;
// without such a player, to the first living player within 0.5, or to the first living player once it touches
// anything. A pack that goes before anyone took it (a level restart) still gives its ammunition to its player.
// A bounce keeps the dynamics' reflected speed on the bounced axes and 15 % of the rest, so the pack stops sliding.
//
// Its own saved words, in front of the projectile's: f32 x 3 previous velocity, u32 flags (bit 0 collected).

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

class GLYNT_ServerEntity_AmmoPack : public GLYNT_ServerEntity_Projectile
{
public:
    static constexpr f32 BOUNCE = 0.15f;
    static constexpr f32 REACH_SQUARED = 0.25f;
    static constexpr f32 LEVEL_HEIGHT = 2.0f;
    static constexpr f32 FAR_AWAY = 1e30f;
    static constexpr u32 FLAG_COLLECTED = 1u;

    explicit GLYNT_ServerEntity_AmmoPack(Tevra_Guid uGuid);
    ~GLYNT_ServerEntity_AmmoPack() override;

    static u32 GetShape();
    // The squared distance the delivery rule measures from the pack to a player at the offset.
    static f32 DeliveryDistanceSquared(const Tevra_Vector_3& xOffset);
    bool IsCollected() const { return (m_uFlags & FLAG_COLLECTED) != 0; }
    // The player the owning NPC serves, when it is a server player (999: none).
    Tevra_Guid FindRecipient() const;

    void Update() override;
    void OnDestroyed() override { OnTimerExpired(); }

protected:
    u32 GetKindChunkSize() const override { return 4 * 4; }
    void WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadKindChunk(Tevra_Chunk_Stream& rxCursor) override;

private:
    void DampBounce();
    bool IsTouching() const;
    void Deliver(Tevra_Guid uPlayer);

    Tevra_Vector_3 m_xPreviousVelocity;
    f32 m_fLastDistanceSquared = FAR_AWAY;
    u32 m_uFlags = 0;
};
