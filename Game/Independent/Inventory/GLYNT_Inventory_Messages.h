#pragma once
// The messages that keep a player's controlled inventory and the server inventory in step, and the frame's attack
// buffer. Message IDs are in Game/Independent/Network/GLYNT_MessageIds.h; data is little-endian.
//
//   ID      name            data                                              sender
//   0x802F  COLLECT_ITEM    u8 kind, u8 index, u16 count (4)                  server to the player's machine
//   0x8030  COLLECT_WEAPON  u32 type, u16 primary, u16 secondary loaded (8)   server to the player's machine
//   0x8031  CHANGE_WEAPON   u32 type, u16 pick-up swap flag 0/1, u16 0 (8)    controlled inventory to the server
//   0x8032  CHANGE_WEAPON_ACK  none                                           server
//   0x8033  RELOAD_START    none                                              weapon to the server
//   0x8034  RELOAD          u16 rounds loaded (2)                             controlled inventory to the server
//   0x8035  RELOAD_ACK      none                                              server
//   0x8036  ATTACK_MESSAGE  attack data (GLYNT_Attack_Data.h)                 weapon to the server, relayed
//   0x8037  SPECIAL_ATTACK  u32 special attack type (4)                       weapon to the server
//   0x8038  USE_START, 0x8039 USE_STOP  none                                  progress-bar item to the server
//   0x803A  RESET           inventory snapshot (below)                        server to the player's machine
//   0x8089  MEDIC_START, 0x808A MEDIC_STOP  u32 medic GUID (4)                syringe to the patient's machine
//   0x808B  PICKUP_WEAPON   u32 type, u16 rounds (0xFFFF random), u16 0 (8)   server player to its client;
//                           the controller's swap of a pickup sends the same form
//   0x808C  REQUEST_ITEM    u8 kind, u8 index, u16 amount (4)                 controlled inventory to the server
//   0x808D  GIVE_WEAPON     u32 type (4)                                      to the server inventory; the
//                           controller's weapon pickup sends the type followed by 0xFFFF 0xFFFF (8), so
//                           the server inventory reads the type and takes either size
//
// Attack message data: the attack word, then attacks-made records of its appended type (68, 32, 0 or 4 bytes each)
// in the plain form; or, while message compression is on, the bit-packed form of both, padded to whole bytes.
//
// Inventory snapshot (RESET), byte-packed:
//   0         u8   current weapon type (49: none)
//   1         u8   n: weapon entries (types whose held count or loaded rounds are not all 0, in type order)
//   2         u8   m: ammunition entries (types with a count above 0, in type order)
//   3         u8   k: special-item entries (0 or 1) in bits 0..6; bit 7 set: loaded rounds are u16
//   4         n x u8   weapon types
//   4+n       n x u8   held counts
//   4+2n      n x r    primary loaded rounds (r = 1 byte, or 2 with bit 7 of byte 3)
//   4+2n+rn   n x r    secondary loaded rounds
//   then      m x u8   ammunition types
//   then      m x u16  counts, not aligned
//   then      k x u8   special item index (0)
//   then      k x u8   special item count
// Size 4 + (2 + 2r) n + 3m + 2k. A snapshot is written with byte rounds unless a weapon holds 256 or more (the
// mounted guns hold 300): then the wide form keeps them whole.

#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

// ---- Small records ------------------------------------------------------------------------------------------

struct GLYNT_InventoryItemRecord // COLLECT_ITEM and REQUEST_ITEM
{
    static constexpr u32 SIZE = 4;
    u8 m_uKind = 0;
    u8 m_uIndex = 0;
    u16 m_uCount = 0;
    // A kind 0..2 with an index in its range.
    bool IsValid() const;
    void Write(Tevra_RecordWriter& xWriter) const;
    bool Read(Tevra_RecordReader& xReader);
};

struct GLYNT_InventoryCollectWeaponRecord // COLLECT_WEAPON
{
    static constexpr u32 SIZE = 8;
    u32 m_uType = 0;
    u16 m_uPrimaryLoaded = 0;
    u16 m_uSecondaryLoaded = 0;
    void Write(Tevra_RecordWriter& xWriter) const;
    bool Read(Tevra_RecordReader& xReader); // the type a real weapon
};

struct GLYNT_InventoryChangeWeaponRecord // CHANGE_WEAPON
{
    static constexpr u32 SIZE = 8;
    u32 m_uType = 0;
    u16 m_uPickUpSwap = 0;
    void Write(Tevra_RecordWriter& xWriter) const;
    bool Read(Tevra_RecordReader& xReader); // the type a real weapon, the flag 0 or 1
};

struct GLYNT_InventoryPickupWeaponRecord // PICKUP_WEAPON
{
    static constexpr u32 SIZE = 8;
    static constexpr u16 RANDOM_ROUNDS = 0xFFFF;
    u32 m_uType = 0;
    u16 m_uRounds = 0;
    void Write(Tevra_RecordWriter& xWriter) const;
    bool Read(Tevra_RecordReader& xReader); // the type a real weapon
};

struct GLYNT_InventoryValueRecord // RELOAD (u16), SPECIAL_ATTACK, MEDIC_START/STOP, GIVE_WEAPON (u32)
{
    u32 m_uValue = 0;
};

// ---- The attack message ---------------------------------------------------------------------------------------

struct GLYNT_AttackMessage
{
    static constexpr u32 MAX_RECORDS = 10;

    GLYNT_Attack_Data m_xWord;
    GLYNT_Attack_Hit m_axHits[MAX_RECORDS];
    GLYNT_Attack_Launch m_axLaunches[MAX_RECORDS];
    Tevra_Guid m_auGuids[MAX_RECORDS] = {};
    // Hit records dropped by a reader that could not place them (the word still counts them).
    u32 m_uDroppedHits = 0;

    // Records of the word's type (0 for type 2).
    u32 GetRecordCount() const;
    static u32 GetPlainRecordSize(u32 eType);
    u32 GetPlainSize() const;

    // The plain form into a buffer of exactly GetPlainSize bytes.
    bool WritePlain(u8* pBuffer, u32 uSize) const;
    // The compressed form; false when the packer overflowed. Hit records may record the entity position the
    // writer used (see GLYNT_Attack_Hit::WriteCompressed).
    bool WriteCompressed(Tevra_BitPacker& xPacker, bool bIncludePositions);
    // The packed size in bytes of the compressed form, computed by writing it.
    u32 GetCompressedSize(bool bIncludePositions);

    // Readers of another machine's data: false (nothing usable) unless the word is valid, it carries at most 10
    // records, the data holds exactly those records (the compressed form: with fewer than 8 bits left over) and
    // every record is in range. A compressed hit whose relative position cannot be placed is dropped from the
    // hits (counted in m_uDroppedHits) and the rest stands.
    bool ReadPlain(const u8* pData, u32 uSize);
    bool ReadCompressed(const u8* pData, u32 uSize);
    // Either form, as the message says (compressed while compression is on); the sender must be the owner's
    // machine. Refusals are reported (remote input gets the rate-limited report).
    static bool ReadMessage(const Tevra_Message& xMessage, Tevra_Guid uOwner, bool bCompressed,
                            GLYNT_AttackMessage& rxOut);
};

// What a weapon tells the attack buffer about the one who fires.
class GLYNT_Attack_Owner
{
public:
    virtual ~GLYNT_Attack_Owner() = default;
    virtual Tevra_Guid GetOwnerGuid() const = 0;
    // The ammo count the frame's first attack records.
    virtual u32 GetAmmoCountForAttack(const GLYNT_Attack_Data& xWord) const = 0;
    // After every attack message.
    virtual void OnAttackSent() {}
};

// ---- The attack buffer ----------------------------------------------------------------------------------------

class GLYNT_Inventory_Messages
{
public:
    // The frame's attacks: one word and up to 10 records (the one buffer of the program).
    static const GLYNT_AttackMessage& GetBuffer();
    // Clears rounds used and attacks made (the weapon does this at the start of its update).
    static void ClearBuffer();

    // The first attack of a frame copies the word and records the owner's ammo count; a later one must agree on
    // data type, weapon, delay and primary flags. Rounds are added when bCountRound is set, attacks always.
    static void BufferAttack(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack, Tevra_Guid uTarget,
                             bool bCountRound);
    // One record each: stored unless the buffer holds 10 already, then counted as an attack.
    static void BufferHit(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack,
                          const GLYNT_Attack_Hit& xHit, Tevra_Guid uTarget, bool bFirst);
    static void BufferLaunch(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack,
                             const GLYNT_Attack_Launch& xLaunch, Tevra_Guid uTarget);
    static void BufferGuid(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack, Tevra_Guid uGuid,
                           Tevra_Guid uTarget);

    // Sends the buffer (nothing when no attack was made) To = From = the owner, plain or compressed; a player's
    // own shots go to the local firing effects first. Then the owner's OnAttackSent and the buffer is cleared.
    static void SendAttackMessage(GLYNT_Attack_Owner& xOwner);

    // Hooks of systems that watch attacks: the local firing effects (given the plain message), and on the server
    // the AI's notice that an owner attacked a target.
    using LocalEffectsHook = void (*)(const Tevra_Message& xMessage);
    using AttackNoticeHook = void (*)(Tevra_Guid uOwner, Tevra_Guid uTarget);
    static void SetLocalEffectsHook(LocalEffectsHook pfnHook);
    static void SetAttackNoticeHook(AttackNoticeHook pfnHook);
};

// ---- The inventory snapshot -------------------------------------------------------------------------------------

struct GLYNT_InventorySnapshot
{
    struct Weapon
    {
        u8 m_uType = 0;
        u8 m_uHeld = 0;
        u16 m_uPrimaryLoaded = 0;
        u16 m_uSecondaryLoaded = 0;
    };
    struct Ammo
    {
        u8 m_uType = 0;
        u16 m_uCount = 0;
    };

    u8 m_uCurrentWeapon = GLYNT_NUM_REAL_WEAPONS;
    u32 m_uNumWeapons = 0;
    Weapon m_axWeapons[GLYNT_NUM_REAL_WEAPONS];
    u32 m_uNumAmmos = 0;
    Ammo m_axAmmos[GLYNT_NUM_AMMOS];
    u32 m_uNumSpecialItems = 0;
    u8 m_uSpecialItemCount = 0;

    // Whether the rounds need the wide form.
    bool NeedsWideRounds() const;
    u32 GetSize() const;
    // Writes exactly GetSize bytes; false when the buffer is not that size or an entry cannot be stored.
    bool Write(u8* pBuffer, u32 uSize) const;
    // Refuses (false) a snapshot whose size disagrees with its counts, whose types are out of range or not in
    // rising order, or whose counts exceed what an inventory may hold.
    bool Read(const u8* pData, u32 uSize);
    // The most rounds a weapon of a type can have loaded (items count themselves as one).
    static u32 GetMaxLoaded(u32 uType);
};
