#pragma once
// The records a projectile sends its client halves, each with Write and Read beside its drawing. Offsets count from
// the first byte of the message's data; every field is little-endian; reserved bytes are written 0 and never read.
// Read refuses anything but one whole record of the kind's size.
//
// The state update (TEVRA_MSG_CLIENTUPDATE), 64 bytes (68 for hand grenades), and the head of the create data:
//   0   u32 game physical-object word, 0 (not read)
//   4   reserved
//   8   hand grenades only: u32 smoke burning (bit 0)
//   8   (12 for hand grenades) the engine physical object's state (56 bytes, Tevra_PhysicalObjectUpdate)
//
// The create data (GLYNT_MSG_CLIENTCREATE), 80 bytes, 84 for hand grenades, bazooka shells and claymores:
//   0   the state update above (64 or 68 bytes)
//   +0  reserved (4)
//   +4  f32 x 3 velocity, units per second
//   +16 bazooka shells: u8 1 when the shell is of weapon type 31, then 3 reserved
//       claymores: u32 owner GUID
//
// The update layouts: the game word (field 0, 1 bit, any change); for hand grenades the smoke word (field 1, 1 bit,
// any change); then the engine's ten fields.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

struct GLYNT_Projectile_UpdateData
{
    static constexpr u32 SIZE = 64;
    static constexpr u32 GRENADE_SIZE = 68;

    // Which layout: with the grenade's smoke word or without.
    bool m_bHasSmokeWord = false;
    bool m_bSmokeBurning = false;
    Tevra_PhysicalObjectUpdate m_xObject;

    static u32 SizeFor(u16 uClassification);
    u32 GetSize() const { return m_bHasSmokeWord ? GRENADE_SIZE : SIZE; }
    void Write(Tevra_RecordWriter& rxWriter) const;
    bool ReadPart(Tevra_RecordReader& rxReader);
    bool Read(Tevra_RecordReader& rxReader) { return ReadPart(rxReader) && rxReader.IsAtEnd(); }
};

struct GLYNT_Projectile_CreateData
{
    static constexpr u32 EXTRA_BYTES = 4;

    u16 m_uClassification = 0;
    GLYNT_Projectile_UpdateData m_xState;
    Tevra_Vector_3 m_xVelocity;
    bool m_bWeaponType31 = false;                     // bazooka shells
    Tevra_Guid m_uOwner = TEVRA_GUID_UNREGISTERED;    // claymores

    // The kind's create data size; 0 for a classification that is no projectile.
    static u32 SizeFor(u16 uClassification);
    explicit GLYNT_Projectile_CreateData(u16 uClassification);
    u32 GetSize() const { return SizeFor(m_uClassification); }
    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

namespace GLYNT_ClientUpdateMessage_Projectile
{
// Whether the classification is one of the seven projectile kinds.
bool IsProjectile(u16 uClassification);
// True when the pair is a projectile's (and its layout now exists).
bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
} // namespace GLYNT_ClientUpdateMessage_Projectile
