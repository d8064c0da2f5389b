#pragma once
// GLYNT_ServerEntity_M203Grenade (classification 0x8019): the grenade of the under-barrel launchers (weapon types 2
// and 4). It flies nose first along its path and explodes at the timer step after its first contact, or after 10 s
// in the air: explosion type 5 in a campaign game, 18 in multiplayer.
//
// Its own saved word, in front of the projectile's: s32 weapon type.

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

class GLYNT_ServerEntity_M203Grenade : public GLYNT_ServerEntity_Projectile
{
public:
    static constexpr u32 SHAPE = 0x2103286Bu;
    static constexpr f32 FUSE = 10.0f;
    static constexpr f32 CONTACT_FUSE = 0.01f;

    explicit GLYNT_ServerEntity_M203Grenade(Tevra_Guid uGuid, s32 iWeaponType = 2);

    s32 GetWeaponType() const { return m_iWeaponType; }
    bool IsThreat() const override { return true; }
    bool UsesHorizontalDrag() const override { return true; }
    void OnTimerExpired() override;
    void OnDestroyed() override { OnTimerExpired(); }
    void Update() override;

protected:
    u32 GetKindChunkSize() const override { return 4; }
    void WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadKindChunk(Tevra_Chunk_Stream& rxCursor) override;

private:
    s32 m_iWeaponType;
};
