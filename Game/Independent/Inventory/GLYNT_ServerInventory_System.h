#pragma once
// GLYNT_ServerInventory_System: the host's inventory of a player, an NPC or an AI-driven vehicle. It keeps plain
// counts (each weapon type held with its loaded rounds, four ammunition pools, the special item, the current
// weapon) and is the authority over them: the owner's client only asks (weapon change, reload, items) and reports
// (the attack message); every claim is checked here and refused without changing a count when it does not hold.
// It applies the damage of validated shots, launches projectiles, detonates the owner's satchel charges, heals
// with the syringe, and tells the owner's machine what it was given (COLLECT_ITEM, COLLECT_WEAPON).
//
// What the host saw happen and the client may then claim: a weapon pickup the host saw the owner take is granted
// here (GrantPickup); the client's pick-up swap (CHANGE_WEAPON with the pick-up flag), GIVE_WEAPON and
// REQUEST_ITEM from the owner's machine are honoured only against such a grant. The host's own messages (the
// console's give-weapon, the AI's) need none.
//
// Another machine's attack is bounded by what its firer can do: a projectile starts within reach of where the
// host has the firer (his eye and his weapon's muzzle, and the lag of the host's copy of his position), and only
// from a weapon that launches one; a round hits one victim once (a shotgun's pellets are rounds of their own and
// may each hit); a weapon whose rounds the host does not count (the knife, a rifle's butt, the mounted guns, the
// thrown rock and ammunition bag) attacks no faster than its fire interval. Sent times must be finite.
//
// The syringe: a medic's steps are timed here. A step (10 points) counts only after the syringe's use time has
// passed since USE_START, and the final dose only after a further use time; a final dose on a hostile patient is
// refused (the client should never send it).
//
// Save block (312 bytes, little-endian, no alignment; the timers are not saved):
//   0    u16 x 4        ammunition counts
//   8    s32            current weapon type
//   12   u16            special-item count
//   14   49 x {u16 held, u16 primary loaded, u16 secondary loaded}
//   308  s32            refill flag

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"

struct GLYNT_Attack_Hit;
struct GLYNT_Attack_Launch;
struct GLYNT_AttackMessage;
struct GLYNT_InventorySnapshot;
class GLYNT_ServerInventory_System;

// The host's world as the server inventory needs it: facts about NPCs and turrets held by other systems, the
// projectile factory, the satchel charges, sounds and the multiplayer statistics. The game installs one; every
// operation has a neutral default.
class GLYNT_ServerInventory_World
{
public:
    virtual ~GLYNT_ServerInventory_World() = default;
    // An NPC's combat skill: how its AK47 hits scale (against players only for the better two).
    enum eCombatSkill : s32
    {
        COMBAT_SKILL_NOT_AN_NPC = -1,
        COMBAT_SKILL_ORDINARY = 0,   // x 1
        COMBAT_SKILL_GOOD = 1,       // x 1.5 against a player
        COMBAT_SKILL_DEADLY = 2,     // x 2 against a player
        COMBAT_SKILL_POOR = 3,       // x 0.5
    };
    // An NPC's combat skill (COMBAT_SKILL_NOT_AN_NPC: not an NPC) and its flag bits (bit 3 player hits only, bit
    // 4 no damage).
    virtual s32 GetNPCCombatSkill(Tevra_Guid /*uNPC*/) const { return COMBAT_SKILL_NOT_AN_NPC; }
    virtual u32 GetNPCFlags(Tevra_Guid /*uNPC*/) const { return 0; }
    virtual bool IsCivilian(Tevra_Guid /*uHuman*/) const { return false; }
    // The GUID that controls a gun turret (999: none).
    virtual Tevra_Guid GetControllingGuid(Tevra_Guid /*uTurret*/) const { return TEVRA_GUID_UNREGISTERED; }
    // The level's sea level; false when the level has no sea.
    virtual bool GetSeaLevel(f32& /*rfSeaLevel*/) const { return false; }
    virtual void CreateProjectile(u16 /*uClassification*/, const Tevra_Vector_3& /*xStart*/,
                                  const Tevra_Vector_3& /*xDirection*/, f32 /*fSpeed*/, Tevra_Guid /*uOwner*/,
                                  Tevra_Guid /*uTarget*/, GLYNT_Weapon_Type /*eWeapon*/)
    {
    }
    virtual void DetonateSatchels(Tevra_Guid /*uOwner*/) {}
    virtual void PlaySound(u32 /*uSoundId*/, f32 /*fVolume*/, Tevra_Guid /*uOwner*/) {}
    virtual void AddBulletSound(u32 /*uList*/, Tevra_Guid /*uFirer*/, const Tevra_Vector_3& /*xFirer*/,
                                const Tevra_Vector_3& /*xHit*/)
    {
    }
    virtual void RecordShotStats(Tevra_Guid /*uPlayer*/, GLYNT_Weapon_Type /*eWeapon*/, u32 /*uAttacks*/,
                                 bool /*bSecondary*/)
    {
    }
    virtual void RecordItemStats(Tevra_Guid /*uMedic*/, Tevra_Guid /*uPatient*/, f32 /*fAmount*/, bool /*bHealed*/,
                                 bool /*bRevived*/, bool /*bSilentKill*/, bool /*bFinishedOff*/)
    {
    }

    static GLYNT_ServerInventory_World& Get();
    // Null restores the neutral one.
    static void Set(GLYNT_ServerInventory_World* pxWorld);
};

class GLYNT_ServerInventory_System : public GLYNT_Inventory_System, public GLYNT_ActorInventory
{
public:
    static constexpr u32 SAVE_BLOCK_SIZE = 312;
    static constexpr f32 NEVER = 1e30f;
    static constexpr f32 RELOAD_SECONDS = 1.0f;
    static constexpr f32 USE_SECONDS = 2.7f;           // the claymore's fire interval
    static constexpr f32 SPECIAL_ATTACK_SECONDS = 0.5f;
    static constexpr f32 KNIFE_STAB_SECONDS = 1.4f;
    static constexpr f32 MEDIC_RANGE_SQUARED = 36.0f;  // 6 m
    static constexpr u32 GIVE_WEAPON_SOUND = 1524;
    // How long a pickup the host saw taken may still be claimed by the client.
    static constexpr f32 GRANT_SECONDS = 5.0f;
    // How far from the host's position of its firer another machine's projectile may start: the eye (1.7 m above
    // the body), a hand-held weapon's launch point (under 1 m from the eye) and the lag of the position the host
    // has; a vehicle's gun sits several metres from its gunner's seat.
    static constexpr f32 LAUNCH_REACH = 5.0f;
    static constexpr f32 MOUNTED_LAUNCH_REACH = 12.0f;
    // Uncounted attacks: each round costs the weapon's fire interval (the special attack's time for the thrown
    // items, which have no fire record) from a credit that the host's clock fills, up to one interval and this
    // window (the rounds of one slow client frame and the network's jitter arriving together).
    static constexpr f32 ATTACK_RATE_WINDOW = 0.25f;

    struct WeaponCount
    {
        u16 usNumHeld = 0;
        u16 usPrimaryLoadedAmmo = 0;
        u16 usSecondaryLoadedAmmo = 0;
    };

    explicit GLYNT_ServerInventory_System(Tevra_Guid uOwner);
    ~GLYNT_ServerInventory_System() override = default;

    // ---- The shared interface ----
    void Reset() override;
    u32 GetLoadedAmmo(bool bPrimary) const override;
    u32 GetAmmoForCurrentWeapon() const override;
    u32 GetAmmo(s32 eAmmoType) const override;
    // True when the message is one of the inventory messages (refused claims included).
    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool Has(s32 iKind, s32 iIndex) const override { return GetCount(iKind, iIndex) != 0; }
    bool AddItem(s32 iKind, s32 iIndex, u32 uCount, bool bShowInHud) override;
    bool AddWeapon(GLYNT_Weapon_Type eType, s32 iLoaded, bool bShowInHud) override;
    u32 GetCount(s32 iKind, s32 iIndex) const;

    // ---- What its actor asks ----
    s32 GetHeldWeaponType() const override { return m_eCurrentWeapon; }
    void UpdateInventory(f32 fFrameTime) override { Update(fFrameTime); }
    GLYNT_InventoryTimers GetTimers() const override;
    // The inventory snapshot of the counts (RESET's and the respawn request's).
    void FillSnapshot(GLYNT_InventorySnapshot& rxSnapshot) const;
    u32 WriteSnapshot(u8* pBuffer, u32 uSize) const override;
    // An NPC's kit: the weapon with its rounds loaded, single items (each one more of that weapon type: the
    // grenades are their own ammunition) and the primary weapon, which it then holds. The rounds of slot 0 and 1
    // are the held weapon's primary and secondary loaded rounds.
    bool GiveWeapon(s32 iWeapon, u32 uRounds) override;
    bool GiveItems(s32 iItem, u32 uCount) override;
    void SetPrimaryWeapon(s32 iWeapon) override;
    s32 GetPrimaryWeapon() const override { return m_iPrimaryWeapon; }
    // Only the mounted guns (23, 24, 34): held with a full magazine, or no longer held; nobody is told (the
    // player's own machine takes the gun as it seats him).
    void HoldMountedWeapon(s32 iWeapon, bool bHeld) override;
    bool GetSlotRounds(u32 uSlot, u32& ruRounds) const override;
    void SetSlotRounds(u32 uSlot, u32 uRounds) override;

    // ---- The host's own operations ----
    void Update(f32 fFrameTime);
    // An ammunition refill of a player from its loadout (asserts without one).
    void RefillFromLoadout(const GLYNT_PlayerInfo* pxInfo);
    // The pool moves into the inventory as far as it fits; the pool keeps the rest. The client is told.
    void TransferAmmo(s32 eAmmoType, u32& ruPool);
    void TransferSpecialItem(s32 iIndex, u32& ruPool);
    void TransferWeapon(GLYNT_Weapon_Type eType, u32& ruRounds);
    // A medic at a health pickup takes a medipack.
    bool TakeMedipack();
    // The host saw the owner take a pickup holding this weapon with these rounds: the client may claim it for a
    // while (GIVE_WEAPON, the pick-up swap, or ammunition of the weapon's kind up to the rounds).
    void GrantPickup(GLYNT_Weapon_Type eType, u32 uRounds);
    void SetCurrentWeapon(GLYNT_Weapon_Type eType) { m_eCurrentWeapon = eType; }

    void ApplyBullet(const GLYNT_Attack_Hit& xHit, bool bPrimary);
    void CreateProjectile(const GLYNT_Attack_Launch& xLaunch, GLYNT_Weapon_Type eWeapon);
    void DetonateSatchels();
    // iMode: 33 the final dose, 35 a step.
    void ApplyMedikit(Tevra_Guid uPatient, s32 iMode);

    // A new inventory filled from a loadout tells its owner nothing: the respawn carries the whole snapshot.
    void FillSilentlyFromLoadout(const GLYNT_PlayerInfo* pxInfo);

    // ---- Save data ----
    static u32 GetChunkBufferSize_Internal() { return SAVE_BLOCK_SIZE; }
    static u32 GetChunkBufferSize() { return (SAVE_BLOCK_SIZE + 3u) & ~3u; }
    void SaveChunk(Tevra_RecordWriter& rxWriter) const;
    // Refuses (false, nothing changed) a block whose values an inventory cannot hold.
    bool LoadChunk(Tevra_RecordReader& rxReader);
    // The block in its actor's record, padded to whole words.
    u32 GetSaveSize() const override { return GetChunkBufferSize(); }
    void Save(Tevra_Chunk_Stream& rxStream) const override;
    bool Load(Tevra_Chunk_Stream& rxStream) override;

    // ---- Queries ----
    GLYNT_Weapon_Type GetCurrentWeapon() const { return m_eCurrentWeapon; }
    const WeaponCount& GetWeaponEntry(GLYNT_Weapon_Type eType) const;
    u32 GetSpecialItems() const { return m_ausSpecialItemsInventory[0]; }
    f32 GetLastAttackTime() const { return m_fLastAttackTime; }
    f32 GetReloadTimer() const { return m_fReloadTimer; }
    f32 GetUseTimer() const { return m_fUseTimer; }
    f32 GetSpecialAttackTimer() const { return m_fSpecialAttackTimer; }
    s32 GetSpecialAttackType() const { return m_iSpecialAttackType; }
    f32 GetTimeSinceLastShot() const { return m_fTimeSinceLastShot; }
    f32 GetTimeSinceDetonatorSelected() const { return m_fTimeSinceDetonatorSelected; }
    s32 GetRefillFlag() const { return m_iRefillFlag; }

private:
    bool HandleChangeWeapon(const Tevra_Message& rxMessage);
    bool HandleReload(const Tevra_Message& rxMessage);
    bool HandleRequestItem(const Tevra_Message& rxMessage);
    bool HandleGiveWeapon(const Tevra_Message& rxMessage);
    bool HandleAttack(Tevra_Message* pxMessage);
    // The counter the attack's ammunition check uses; null when the weapon needs none.
    u16* GetAttackCounter(const GLYNT_AttackMessage& xAttack);
    // Another machine's launches: each from a weapon that launches one and within reach of the firer.
    bool AreLaunchesPossible(const GLYNT_AttackMessage& xAttack) const;
    // Spends the credit of an uncounted weapon's rounds (its hits and its launches apart: the twin gun launches a
    // shell beside its bullets); false (nothing spent) when they come too fast.
    bool TakeAttackRate(GLYNT_Weapon_Type eWeapon, bool bLaunch, u32 uRounds);
    void Reply(u16 uMessageId, const Tevra_Message& rxRequest);
    void SendToOwner(u16 uMessageId, const u8* pData, u32 uSize);
    bool TakeGrant(GLYNT_Weapon_Type eType, u32* puRounds);
    bool TakeAmmoGrant(s32 eAmmoType, u32 uAmount);
    // bRewrite: the records were cut, so even the plain form is written again.
    void Relay(const Tevra_Message& rxMessage, GLYNT_AttackMessage& rxAttack, bool bCompressed, bool bRewrite);

    u16 m_ausAmmosInventory[GLYNT_NUM_AMMOS] = {};
    bool m_bSilent = false;
    GLYNT_Weapon_Type m_eCurrentWeapon = GLYNT_WEAPON_EMPTYHANDS;
    f32 m_fLastAttackTime = -NEVER;
    f32 m_fReloadTimer = 0.0f;
    f32 m_fUseTimer = 0.0f;
    f32 m_fSpecialAttackTimer = 0.0f;
    f32 m_fTimeSinceLastShot = NEVER;
    f32 m_fTimeSinceDetonatorSelected = NEVER;
    s32 m_iSpecialAttackType = 0;
    s32 m_iRefillFlag = 1;
    s32 m_iPrimaryWeapon = -1;
    u16 m_ausSpecialItemsInventory[GLYNT_NUM_SPECIALITEMS] = {};
    WeaponCount m_axWeaponsInventory[GLYNT_NUM_REAL_WEAPONS];
    // The syringe: seconds since USE_START (NEVER while not in use) and the steps given since.
    f32 m_fUseElapsed = NEVER;
    u32 m_uMedicSteps = 0;
    // Pickups the host saw taken, per weapon type: seconds left to claim them and their rounds.
    f32 m_afGrantTime[GLYNT_NUM_REAL_WEAPONS] = {};
    u32 m_auGrantRounds[GLYNT_NUM_REAL_WEAPONS] = {};
    // Seconds of uncounted attacks each weapon type may still make, hits [0] and launches [1] (see TakeAttackRate).
    // Kept over a reset: it measures time, not what is held.
    f32 m_afAttackCredit[2][GLYNT_NUM_WEAPONS];
};
