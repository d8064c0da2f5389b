#pragma once
// The reader of the weapon damage multipliers ("weap", layout in GLYNT_ChunkFormat.h): three multipliers for each
// real weapon type, which the damage system applies to the damage of that weapon.

class Tevra_Chunk_Stream;
struct Tevra_Chunk_Header;

class GLYNT_Chunk_WeaponDamageTable
{
public:
    // Reads the body after its header into the damage system. A body of any other length than 49 records is
    // reported and not read; the multipliers keep their values. True when the table was taken.
    static bool Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader);
};
