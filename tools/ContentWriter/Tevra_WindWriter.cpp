/*
 * Builds byte records for nested wind kinds, innermost part first. Each larger kind calls the
 * overload for the struct it holds, then appends its own version and fields, so a volume comes out
 * as source, direction, box, with three independent version numbers.
 */
#include "tools/ContentWriter/Tevra_WindWriter.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

namespace
{
void Append(Tevra_WindWriter::Record& rxOut, const Tevra_WindWriter::Record& xPart)
{
    rxOut.insert(rxOut.end(), xPart.begin(), xPart.end());
}
} // namespace

Tevra_WindWriter::Record Tevra_WindWriter::Write(const WindSource& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(2);
    xWriter.WriteS32(xRecord.bActive ? 1 : 0);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteF32(xRecord.fStrength);
    // Version 0 ends at the strength; a version of 2 or more is written unchanged and still
    // carries the position.
    if (xRecord.iVersion >= 1)
        for (f32 fValue : xRecord.afPosition)
            xWriter.WriteF32(fValue);
    return xWriter.GetData();
}

Tevra_WindWriter::Record Tevra_WindWriter::Write(const DirectionalSource& xRecord)
{
    Record xOut = Write(xRecord.xWind);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    for (f32 fValue : xRecord.afDirection)
        xWriter.WriteF32(fValue);
    // Tests this part's own version, not the one inside xWind.
    if (xRecord.iVersion >= 1)
        for (f32 fValue : xRecord.afVariation)
            xWriter.WriteF32(fValue);
    Append(xOut, xWriter.GetData());
    return xOut;
}

Tevra_WindWriter::Record Tevra_WindWriter::Write(const DirectionalVolume& xRecord)
{
    Record xOut = Write(xRecord.xSource);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    // The box is written whatever the version.
    for (f32 fValue : xRecord.afBox)
        xWriter.WriteF32(fValue);
    Append(xOut, xWriter.GetData());
    return xOut;
}
