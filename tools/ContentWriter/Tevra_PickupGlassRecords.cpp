/*
 * Serialises a pickup or a glass pane into a bare byte record: each overload fills a writer of its
 * own, version first, and returns its bytes for the caller to place.
 */
#include "tools/ContentWriter/Tevra_PickupGlassRecords.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

namespace Tevra_PickupGlassRecords
{
Record Write(const Pickup& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uValue);
    // The version tests build on each other, so a newer record only grows at its end: version 1
    // holds three words, version 2 four.
    if (xRecord.iVersion >= 1)
        xWriter.WriteU32(xRecord.uCollectAnimID);
    if (xRecord.iVersion >= 2)
        xWriter.WriteU32(xRecord.uCollectAnimValue);
    return xWriter.GetData();
}

Record Write(const Glass& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteF32(xRecord.fWidth);
    xWriter.WriteF32(xRecord.fHeight);
    for (const f32 fValue : xRecord.xOrientation.m)
        xWriter.WriteF32(fValue);
    xWriter.WriteF32(xRecord.xOrigin.x);
    xWriter.WriteF32(xRecord.xOrigin.y);
    xWriter.WriteF32(xRecord.xOrigin.z);
    xWriter.WriteU32(xRecord.uColour);
    for (const f32 fU : xRecord.afU)
        xWriter.WriteF32(fU);
    for (const f32 fV : xRecord.afV)
        xWriter.WriteF32(fV);
    // This sits before the texture name, so in version 3 the name directly follows the V
    // coordinates.
    if (xRecord.iVersion >= 4)
        xWriter.WriteS32(xRecord.iGlassValue);
    xWriter.WriteString(xRecord.xTextureName.empty() ? nullptr : xRecord.xTextureName.c_str(), true);
    return xWriter.GetData();
}
} // namespace Tevra_PickupGlassRecords
