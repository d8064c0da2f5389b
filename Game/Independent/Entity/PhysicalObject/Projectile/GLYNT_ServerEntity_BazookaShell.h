#pragma once
// GLYNT_ServerEntity_BazookaShell (classification 0x800D): the rocket of weapon types 22, 31 and 34. It does not
// fall: its speed ramps up over its first 2 s (type 22 from 40 to 80, the others from 20 to 50) and the host steers
// it. A player's shell flies straight with a small drift added to its angles in every update, so its curve depends
// on the frame rate. An NPC's shell takes the NPC's next specified shot: it homes onto the target for a hit (1.4
// times as fast), past it for a miss, or turns once toward a scripted shot target; homing gives up for good within
// 4 of the target or when the target leaves the 30-degree cone ahead. It explodes (explosion type 2) at the timer
// step after any contact, or after 10 s.
//
// Its own saved words, in front of the projectile's: s32 weapon type, s32 homing behaviour, u32 target GUID,
// f32 x 3 drift.

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"

enum eGLYNT_ProjectileHomingBehaviour : s32
{
    GLYNT_PROJECTILE_HOMING_BEHAVIOUR_UNDECIDED = 0,
    GLYNT_PROJECTILE_HOMING_BEHAVIOUR_NONE = 1,
    GLYNT_PROJECTILE_HOMING_BEHAVIOUR_HIT = 2,
    GLYNT_PROJECTILE_HOMING_BEHAVIOUR_TRY_TO_MISS = 3,
    GLYNT_PROJECTILE_HOMING_BEHAVIOUR_SHOT_TARGET = 4,
    GLYNT_PROJECTILE_HOMING_BEHAVIOUR_LOCKED = 5,
};

class GLYNT_ServerEntity_BazookaShell : public GLYNT_ServerEntity_Projectile
{
public:
    static constexpr u32 SHAPE = 0x7A817982u;
    static constexpr f32 FUSE = 10.0f;
    static constexpr f32 HOMING_MIN_DISTANCE = 4.0f;
    static constexpr f32 HOMING_CONE_COSINE = 0.866025f;
    static constexpr f32 STEER_BLEND = 0.3f;
    static constexpr f32 HIT_SPEED_FACTOR = 1.4f;

    explicit GLYNT_ServerEntity_BazookaShell(Tevra_Guid uGuid, s32 iWeaponType = 22);

    s32 GetWeaponType() const { return m_iWeaponType; }
    s32 GetHomingBehaviour() const { return m_eHomingBehaviour; }
    Tevra_Guid GetTarget() const { return m_uTarget; }
    const Tevra_Vector_3& GetDrift() const { return m_xDrift; }
    // The drive speed after the seconds of flight, for a behaviour.
    static f32 GetSpeed(s32 iWeaponType, f32 fFlightTime, s32 eBehaviour);

    bool IsThreat() const override { return true; }
    void OnTimerExpired() override;
    void OnDestroyed() override { OnTimerExpired(); }
    void Update() override;

protected:
    void FillCreateExtra(GLYNT_Projectile_CreateData& rxData) const override;
    u32 GetKindChunkSize() const override { return 6 * 4; }
    void WriteKindChunk(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadKindChunk(Tevra_Chunk_Stream& rxCursor) override;

private:
    void DecideHoming();
    void Drift();
    void Steer();
    void TurnTo(const Tevra_Matrix& xOrientation);

    s32 m_iWeaponType;
    s32 m_eHomingBehaviour = GLYNT_PROJECTILE_HOMING_BEHAVIOUR_UNDECIDED;
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xDrift;
};
