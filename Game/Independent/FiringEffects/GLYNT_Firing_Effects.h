#pragma once
// GLYNT_Firing_Effects: every shot this machine learns of, turned into what its players see and hear: the
// firer's muzzle flash and weapon sound, a tracer, the crack of a bullet passing close to an enemy, and at each
// hit blood or dust, a hole, an impact sound, a hit indicator and a jolt. The local weapon hands its own attack
// messages over as it sends them, the client dispatcher the ones the host relays, and NPC weapons call the
// per-shot routine with a record of their own.
//
// A burst whose message says so is stored and played out shot by shot, 0.075 s apart, so that one message still
// looks like automatic fire; the further hits of one bullet (after passing through something) play in the same
// frame as its first. Eight bursts can be stored at once; a ninth plays at once.
//
// Attack messages are read by the attack message's own reader (GLYNT_AttackMessage), which refuses data that
// does not hold exactly the records the header counts, more than 10 of them, or values out of range, before
// anything here looks at them.

#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;
struct GLYNT_AttackMessage;

// One shot: the hit record of the attack message (normal, position, entity hit, damage factor, material type or
// hit location, the firer's and the entity's positions).
using GLYNT_ShotData = GLYNT_Attack_Hit;

struct GLYNT_StoredShots
{
    static constexpr u32 iNUM_SHOTS_PER_BURST_FIRE = 10;

    f32 m_fTimer = 0.0f;           // seconds until the next shot plays
    u32 m_uWeaponType = 0;
    u32 m_uPendingShots = 0;       // 0: free
    Tevra_Guid m_uFirer = TEVRA_GUID_UNREGISTERED;
    u32 m_uNextShot = 0;
    bool m_bPrimaryFire = false;
    GLYNT_ShotData m_axShots[iNUM_SHOTS_PER_BURST_FIRE];

    bool IsFree() const { return m_uPendingShots == 0; }
    void Free();
};

class GLYNT_Firing_Effects
{
public:
    static constexpr u32 NUM_STORED_SHOTS = 8;
    static constexpr f32 SHOT_INTERVAL = 0.075f;
    static constexpr Tevra_Guid HIT_NOTHING = 1;   // a shot record's entity: nothing was hit
    static constexpr Tevra_Guid HIT_LEVEL = 0;
    static constexpr u32 PLAYER_STATE_PLAYING = 4;
    static constexpr s32 LAUNCH_SOUND = 1035;
    static constexpr s32 FIRST_CRACK_SOUND = 1650;

    // The attack message (0x8036): read as it lies when bUnpacked is set or message compression is off, else in
    // the compressed form; a message that fails the reader is reported and dropped. True when it was read.
    static bool HandleAttackMessage(const Tevra_Message* pxMessage, bool bUnpacked);
    // The same with the form given.
    static bool HandleAttackMessageAs(const Tevra_Message& xMessage, bool bCompressed);
    // The effects of an attack already read, from the firer, at the time.
    static void HandleAttack(const GLYNT_AttackMessage& xAttack, Tevra_Guid uFirer, f32 fTime);
    // One shot's effects; a subsequent pellet of a spread makes no flash or sound of its own.
    static void CreateShotEffects(const GLYNT_StoredShots& rxRecord, u32 uShot, f32 fTime, bool bSubsequentPellet);
    // A bullet from the muzzle to the hit: a map blip for each local enemy of the firer it passes within 5 m of,
    // and (8 times in 21) a crack for those within about 2.2 m.
    static void CreateNearMissEffects(const Tevra_Vector_3& xMuzzle, const Tevra_Vector_3& xHit, Tevra_Guid uFirer);
    // Once a frame: the stored bursts' next shots.
    static void UpdateStoredShots();
    // Frees every stored burst (a game starts, a level is left).
    static void Reset();

    static const GLYNT_StoredShots& GetStoredShots(u32 uRecord);
    // The impact-shake multiplier of a hit location (0..33; others give the group 9's 1.0).
    static f32 GetBodyPartShakeMultiplier(u32 uHitLocation);
};
