/*
 * Turns hazard structs into the bytes of their level records. Each Write puts the fields out in
 * the reader's order, so the order of the calls is the format. Parts shared with the engine come
 * from Tevra_LogicRecords and are joined to the game's own words as finished byte runs. Versions
 * and counts go out unchecked, which lets a test build a record the reader must refuse.
 */
#include "tools/ContentWriter/GLYNT_HazardRecords.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

namespace GLYNT_HazardRecords
{
namespace
{
void WriteHazardVector(Tevra_ChunkWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}

void AppendHazardBytes(Record& rxRecord, const Record& xPart)
{
    rxRecord.insert(rxRecord.end(), xPart.begin(), xPart.end());
}

// Any negative count, not just -1, gives the number of entries; others are cut to 32 bits.
u32 HazardCount(s64 iCount, std::size_t uEntries)
{
    return static_cast<u32>(iCount < 0 ? static_cast<s64>(uEntries) : iCount);
}
} // namespace

Record Write(const DamageVolume& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    Record xOut = xWriter.GetData();
    AppendHazardBytes(xOut, Tevra_LogicRecords::Write(xRecord.xEngine));
    return xOut;
}

Record Write(const MultiDamageVolume& xRecord)
{
    Record xOut = Tevra_LogicRecords::Write(xRecord.xEngine);
    // The version word comes last here, so without it the record simply ends after the engine's
    // part.
    if (xRecord.bGameWord)
    {
        Tevra_ChunkWriter xWriter(false);
        xWriter.WriteU32(xRecord.uVersion);
        AppendHazardBytes(xOut, xWriter.GetData());
    }
    return xOut;
}

Record Write(const Explosion& xRecord)
{
    Record xOut = Tevra_LogicRecords::Write(xRecord.xTrigger);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    WriteHazardVector(xWriter, xRecord.xPosition);
    // Only exactly 2 adds the longer fields; a version of 3 is laid out like 0 or 1.
    if (xRecord.uVersion == 2)
    {
        for (const f32 fValue : {xRecord.xOrientation.x, xRecord.xOrientation.y, xRecord.xOrientation.z,
                                 xRecord.xOrientation.w})
            xWriter.WriteF32(fValue);
    }
    xWriter.WriteU16(xRecord.uExplosionType);
    xWriter.WriteU16(xRecord.uDirectional);
    if (xRecord.uVersion == 2)
        xWriter.WriteF32(xRecord.fChainRadius);
    AppendHazardBytes(xOut, xWriter.GetData());
    return xOut;
}

Record Write(const Minefield& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteF32(xRecord.fRadius);
    // The count does not steer the loop: iCount 5 with two mines writes 5, then two positions.
    xWriter.WriteU32(HazardCount(xRecord.iCount, xRecord.xMines.size()));
    for (const Tevra_Vector_3& rxMine : xRecord.xMines)
        WriteHazardVector(xWriter, rxMine);
    return xWriter.GetData();
}

Record Write(const Mortarfield& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteU32(HazardCount(xRecord.iCount, xRecord.xPoints.size()));
    for (const f32 fValue : {xRecord.fElapsed, xRecord.fShotTimer, xRecord.fDuration, xRecord.fMeanInterval,
                             xRecord.fAggression})
        xWriter.WriteF32(fValue);
    for (const Tevra_Vector_3& rxPoint : xRecord.xPoints)
        WriteHazardVector(xWriter, rxPoint);
    // Rounds up to a multiple of four, so that what follows stays word aligned: 5 points give 8
    // bytes, 4 give 4, none gives none.
    const std::size_t uPadded = (xRecord.xPoints.size() + 3u) & ~std::size_t(3);
    // A point without a material gets 0, as does the padding.
    for (std::size_t u = 0; u < uPadded; ++u)
        xWriter.WriteU8(u < xRecord.xPoints.size() && u < xRecord.xMaterials.size() ? xRecord.xMaterials[u] : 0);
    if (xRecord.xHeader.bPresent)
    {
        xWriter.WriteS32(xRecord.xHeader.iVersion);
        xWriter.WriteS32(xRecord.xHeader.bActive ? 1 : 0);
    }
    return xWriter.GetData();
}
} // namespace GLYNT_HazardRecords
