/*
 * Loads the damage multipliers of the real weapons and passes them to the damage system as one
 * table. Process compares the remaining length with the exact size of that table, reads it into a
 * local array and hands it over only when each read succeeded. A refused chunk therefore never
 * changes part of the multipliers.
 */
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_WeaponDamageTable.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

// These two asserts tie the chunk's layout to the array below: the length check uses the chunk's
// constants, the read loops use the game's. If they drifted apart, the loops would read more or
// less than was checked.
static_assert(GLYNT_CHUNK_WEAP_RECORDS == GLYNT_NUM_REAL_WEAPONS, "one weap record per real weapon");
static_assert(GLYNT_CHUNK_WEAP_FACTORS == GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS, "three multipliers per weapon");

bool GLYNT_Chunk_WeaponDamageTable::Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& /*rxHeader*/)
{
    // The chunk has no count: its length is the only check that it holds the table the game expects.
    const s64 iLeft = static_cast<s64>(rxStream.GetChunkEnd()) - rxStream.Tell();
    // 49 records of 3 multipliers at 4 bytes make 588 bytes, and the match must be exact: 584 and
    // 592 are both refused.
    if (!Tevra_InputRefusal::Verify(iLeft == static_cast<s64>(GLYNT_CHUNK_WEAP_RECORDS * GLYNT_CHUNK_WEAP_FACTORS * 4),
                                    "weap chunk does not hold 49 records of three multipliers - not read"))
    {
        if (iLeft > 0)
            rxStream.Skip(static_cast<u32>(iLeft));
        return false;
    }
    f32 aafFactors[GLYNT_NUM_REAL_WEAPONS][GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS] = {};
    // The file order is weapon by weapon, with all multipliers of one weapon together, so the
    // weapon has to be the outer loop.
    for (auto& rafWeapon : aafFactors)
    {
        for (f32& rfFactor : rafWeapon)
            rxStream >> rfFactor;
    }
    // One check after the loops covers all the reads; on failure the local table is simply
    // dropped.
    if (!Tevra_InputRefusal::Verify(!rxStream.HasFailed(), "weap chunk could not be read - not taken"))
        return false;
    GLYNT_Damage_System::SetWeaponDamageFactors(aafFactors);
    return true;
}
