#pragma once
// The armoury's records, with Write and Read beside their drawings. Little-endian; reserved bytes are written 0
// and never read. Read refuses anything but one whole record.
//
// The armoury keeps one byte per real weapon type (0..48): 0 offered, 1 not offered (left out by the level or
// taken). Stored and sent as two bit words: bit n % 32 of word n / 32 set when type n is not offered; only bits
// 0..16 of the second word are used (types 32..48), the rest are ignored.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

namespace GLYNT_ArmouryTable
{
constexpr u32 NUM_WEAPONS = 49; // GLYNT_NUM_REAL_WEAPONS
constexpr u32 NUM_WORDS = 2;
constexpr u32 BITS_PER_WORD = 32;
static_assert(BITS_PER_WORD * NUM_WORDS >= NUM_WEAPONS, "Error: need to expand Armoury chunk!");

void ToWords(const u8 (&aucTable)[NUM_WEAPONS], u32 (&auWords)[NUM_WORDS]);
void FromWords(const u32 (&auWords)[NUM_WORDS], u8 (&aucTable)[NUM_WEAPONS]);
} // namespace GLYNT_ArmouryTable

// Create (GLYNT_MSG_CLIENTCREATE), 84 bytes:
//   0  the static object's create data (76 bytes)     76 u32 bit word 0     80 u32 bit word 1
struct GLYNT_Armoury_CreateData
{
    static constexpr u32 SIZE = 84;

    GLYNT_StaticObject_CreateData m_xStatic;
    u32 m_auWords[GLYNT_ArmouryTable::NUM_WORDS] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// GLYNT_MSG_ARMOURY_TAKEWEAPONS (0x8059), 12 bytes: three s32 weapon types, the loadout a player took. Types
// outside 1..48 mark nothing (an empty slot goes as 0).
struct GLYNT_Armoury_TakeWeaponsData
{
    static constexpr u32 SIZE = 12;
    static constexpr u32 NUM_SLOTS = 3;

    s32 m_aiWeapons[NUM_SLOTS] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    // Marks the loadout's weapons not offered.
    void Apply(u8 (&aucTable)[GLYNT_ArmouryTable::NUM_WEAPONS]) const;
};
