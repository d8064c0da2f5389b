#pragma once
// GLYNT_ServerEntity_Projectile: the host's half of everything a weapon throws, launches or places (hand grenades,
// launched grenades, bazooka shells, claymores, satchel charges, ammo packs, medipacks). On the engine's projectile
// object (owner, spin, countdown, contact report) it keeps the flight bookkeeping every kind shares, keeps a new
// projectile out of the walls in front of its firer, holds the number of live projectiles to 64 and lets a
// projectile fired from a vehicle pass through that vehicle until it is clear of it.
//
// Create is the factory the inventory calls: it builds the kind for a classification at the firer, sends its create
// message to every client and, when that makes 64 or more live projectiles, destroys the oldest (its client halves
// told). A firer that no longer exists gets no projectile: nothing is made, the refusal is reported and 999 answered.
//
// Dynamics block: no-obstacle (0x80) while the projectile may not block others (fired from a vehicle it is still
// inside, or resting untouched by a holder), excluded (0x20) while a holder keeps it still; the firer's block is
// never collided with.
//
// Saved state (the chunk buffer), after the kind's own words, little-endian:
//   0  u32 flags (bit 0 touched something, bit 1 the grenade's smoke)    4  f32 x 3 velocity
//   16 f32 x 3 last position     28 u32 holder GUID     32 f32 age     36 u32 vehicle GUID
//   40 the engine projectile object's 48 bytes, then the game physical object's record

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_ProjectileObject.h"

class GLYNT_ServerEntity_Projectile : public GLYNT_ServerEntity_PhysicalObject,
                                      public virtual Tevra_ServerEntity_ProjectileObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 3;
    static constexpr u32 MAX_LIVE_PROJECTILES = 64;
    static constexpr f32 PLACEMENT_MARGIN = 0.01f;
    static constexpr f32 HORIZONTAL_DRAG = 0.2f;
    static constexpr u32 OWN_WORDS = 10;
    static constexpr u16 BLOCK_IGNORE_BIT = 0x8;

    enum : u32
    {
        FLAG_TOUCHED = 1u << 0,
        FLAG_SMOKE = 1u << 1,
    };

    // What the projectiles ask of systems beside them. Every hook may be left empty: the projectile then does
    // without (no NPC warned, no ammunition given).
    struct Hooks
    {
        // A player takes an ammo pack's ammunition.
        void (*pfnCollectAmmoPack)(Tevra_Guid uPlayer) = nullptr;
        // Whether a player may take a medipack, and whether it took this one. Empty: a player below full health
        // may, and taking one heals it to full.
        bool (*pfnCanCollectMedipack)(Tevra_Guid uPlayer) = nullptr;
        bool (*pfnUseMedipack)(Tevra_Guid uPlayer, Tevra_Guid uMedipack) = nullptr;
        // The game rules make placed explosives destructible (claymores, satchel charges and medipacks expire).
        bool (*pfnAreExplosivesDestructible)() = nullptr;
        // A player's current weapon and its weapon timer (the detonator's threat window); false: not a player.
        bool (*pfnGetPlayerWeapon)(Tevra_Guid uPlayer, s32& riWeaponType, f32& rfWeaponTimer) = nullptr;
        // An NPC's scripted shot target for a missed specified shot (999: none) and a shot target's position.
        Tevra_Guid (*pfnGetScriptedShotTarget)(Tevra_Guid uNPC) = nullptr;
        bool (*pfnGetShotTargetPosition)(Tevra_Guid uShotTarget, Tevra_Vector_3& rxPosition) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    // The explosions a projectile sets off when it goes off: the blast on the host, then the message that shows it
    // on every client. The game's start-up installs the explosion system's; left empty, a projectile that goes off
    // only disappears.
    struct ExplosionHooks
    {
        void (*pfnExplode)(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType,
                           u32 uWeaponType) = nullptr;
        void (*pfnSendExplosionMessage)(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                        u32 uExplosionType) = nullptr;
    };
    static void SetExplosionHooks(const ExplosionHooks& xHooks);

    // The factory: the kind of the classification at the position, facing the orientation (its third column is
    // the launch direction), at the speed, owned by the firer (999: none), fired from the vehicle (999: none); the
    // weapon type goes to the kinds that use it. Its GUID, or 999 when nothing was made.
    static Tevra_Guid Create(u16 uClassification, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                             f32 fSpeed, Tevra_Guid uFirer, Tevra_Guid uVehicle, s32 iWeaponType);

    ~GLYNT_ServerEntity_Projectile() override;

    // ---- The projectile queries -------------------------------------------------------------------------------
    // Civilians near a threat react to it.
    virtual bool IsThreat() const { return false; }
    virtual bool UsesHorizontalDrag() const { return false; }
    virtual void OnContact();

    // ---- The game physical object ------------------------------------------------------------------------------
    s32 GetTeam() const { return 0; }
    bool OnLevelRestart() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    void SendClientUpdate() override;

    // ---- The engine parts -----------------------------------------------------------------------------------
    void OnCollision() override { OnContact(); }
    // Every kind's update ends with this.
    void Update() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    u32 GetProjectileFlags() const { return m_uFlags; }
    const Tevra_Vector_3& GetMeasuredVelocity() const { return m_xVelocity; }
    f32 GetAge() const { return m_fAge; }
    Tevra_Guid GetVehicleGuid() const { return m_uVehicle; }
    // The holder is the vehicle that carries a charge lying on it (999: none).
    Tevra_Guid GetHolderGuid() const { return m_uHolder; }
    void SetHolderGuid(Tevra_Guid uHolder) { m_uHolder = uHolder; }
    // Moved by the vehicle that carries it: put at the position whatever lies there, turned by the vehicle's turn,
    // and its last position shifted by the same movement, so that it neither sweeps through the world on its way
    // nor measures the ride as a speed of its own.
    void MoveWithCarrier(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xTurn);
    // The engine projectile object's owner.
    Tevra_Guid GetOwner() const { return GetFirerGuid(); }

    static GLYNT_ServerEntity_Projectile* FindProjectile(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_Projectile>& GetList();
    // The live (not destroy-pending) projectiles.
    static u32 CountLive();
    // Every satchel charge the owner placed starts its countdown.
    static void DetonateSatchels(Tevra_Guid uOwner);
    // The claymores, satchel charges and medipacks the owner placed go, and every client is told.
    static void RemoveOwnedDevices(Tevra_Guid uOwner);

protected:
    // A kind builds its engine bases itself (a new run-time GUID unless one is given) and passes its classification.
    GLYNT_ServerEntity_Projectile(Tevra_Guid uGuid, u16 uClassification);

    // A grenade's smoke word of the update record.
    virtual bool IsSmokeBurning() const { return false; }
    // What a kind adds to its create data.
    virtual void FillCreateExtra(struct GLYNT_Projectile_CreateData& /*rxData*/) const {}
    // The kind's own words of the saved state, in front of the shared ones.
    virtual u32 GetKindChunkSize() const { return 0; }
    virtual void WriteKindChunk(Tevra_Chunk_Stream& /*rxCursor*/) const {}
    virtual void ReadKindChunk(Tevra_Chunk_Stream& /*rxCursor*/) {}

    // The explosion of a kind where it is, owned by its owner, told to the clients, then its removal (nothing when
    // already going).
    void Explode(s32 iExplosionType, s32 iWeaponType);
    void SetFlag(u32 uFlag, bool bSet) { m_uFlags = bSet ? (m_uFlags | uFlag) : (m_uFlags & ~uFlag); }
    // The block's bounce coefficient, when it has a block.
    void SetBounce(f32 fBounce);
    // A placed kind (claymore, satchel charge, medipack) takes its shape and extents, and its block the bounce.
    // Where the rules make placed explosives destructible it goes silently after the lifetime and the answer is
    // true; otherwise it stays.
    bool SetUpPlaced(u32 uShape, s32 iExtentsKind, f32 fBounce, f32 fLifetime);
    // The kind goes silently, its client halves told (nothing when already going).
    void Expire();
    // A placed charge goes off: its wired destroyed events, then its explosion.
    void GoOff(s32 iExplosionType, s32 iWeaponType);
    // The forward axis: the third orientation column; (0, 0, 1) without a block.
    Tevra_Vector_3 GetForward() const;
    // A server player (its link found) that is alive and not going.
    static bool IsLivingPlayer(const GLYNT_ServerEntity_PhysicalObject& rxObject);

private:
    void PlaceAtFirer(Tevra_Vector_3& rxPosition, const Tevra_Dynamic_Object* pxFirerBlock) const;
    void UpdateVehicleClearance();
    static void EnforceLiveLimit(GLYNT_ServerEntity_Projectile* pxNew);

    u32 m_uFlags = 0;
    Tevra_Vector_3 m_xVelocity;
    Tevra_Vector_3 m_xLastPosition;
    Tevra_Guid m_uHolder = TEVRA_GUID_UNREGISTERED;
    f32 m_fAge = 0.0f;
    Tevra_Guid m_uVehicle = TEVRA_GUID_UNREGISTERED;
    bool m_bListed = false;
};
