#pragma once
// GLYNT_ServerEntity_Grenade (classification 0x8009): a thrown hand grenade of one of four types, which choose its
// shape, fuse and what happens when the fuse runs out:
//   25 fragmentation   5 s     explosion type 1; NPCs are warned 1.0 s and 0.5 s before (each with chance 0.6)
//   26 flash           5 s     explosion type 6
//   27 smoke           3.5 s   the smoke starts (no explosion); the grenade goes 40 s after the throw
//   49                 5 s     explosion type 0 (nothing)
// Another type is reported and treated as type 25. The first contact shortens the fuse (to 1 s for smoke, 2 s for
// the exploding types, 3.5 s when the grenade hit something in its first 0.2 s; type 49 keeps its fuse); a bounce
// keeps 35 % of the speed and turns back the axes that reversed, and after a reversal it is never faster than 6.
//
// Its own saved words, in front of the projectile's: s32 grenade type, f32 x 3 previous velocity, f32 smoke time.

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

class GLYNT_ServerEntity_Grenade : public GLYNT_ServerEntity_Projectile
{
public:
    static constexpr s32 TYPE_FRAG = 25;
    static constexpr s32 TYPE_FLASH = 26;
    static constexpr s32 TYPE_SMOKE = 27;
    static constexpr s32 TYPE_DUD = 49;
    static constexpr f32 BOUNCE = 0.35f;
    static constexpr f32 MAX_SPEED_AFTER_BOUNCE = 6.0f;
    static constexpr f32 SMOKE_LIFETIME = 40.0f;
    static constexpr f32 EARLY_CONTACT_AGE = 0.2f;
    static constexpr f32 WARNING_CHANCE_ABOVE = 0.4f;

    explicit GLYNT_ServerEntity_Grenade(Tevra_Guid uGuid, s32 iGrenadeType = TYPE_FRAG);

    s32 GetGrenadeType() const { return m_iGrenadeType; }
    f32 GetSmokeTime() const { return m_fSmokeTime; }
    // The fuse at creation and the explosion of a type (another type: those of type 25).
    static f32 GetFuse(s32 iGrenadeType);
    static s32 GetExplosionType(s32 iGrenadeType);
    static u32 GetShape(s32 iGrenadeType);

    bool IsThreat() const override { return m_iGrenadeType != TYPE_SMOKE && m_iGrenadeType != TYPE_DUD; }
    bool UsesHorizontalDrag() const override { return true; }
    void OnTimerExpired() override;
    void OnDestroyed() override { OnTimerExpired(); }
    void OnContact() override;
    void Update() override;
    // A smoke grenade is seen as its cloud.
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const override;

protected:
    bool IsSmokeBurning() const override { return (GetProjectileFlags() & FLAG_SMOKE) != 0; }
    u32 GetKindChunkSize() const override { return 5 * 4; }
    void WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadKindChunk(Tevra_Chunk_Stream& rxCursor) override;

private:
    void SetGrenadeType(s32 iGrenadeType);
    void DampBounce();

    s32 m_iGrenadeType = TYPE_FRAG;
    Tevra_Vector_3 m_xPreviousVelocity;
    f32 m_fSmokeTime = 0.0f;
};
