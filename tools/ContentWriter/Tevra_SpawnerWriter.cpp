/*
 * Turns spawner records into flat byte vectors, one Write overload a record type. A version picks
 * which fields go out, and their order is the layout a reader has to follow. The target and point
 * list overloads write their own part first, then append the bytes of the plain overload for
 * xBase, which carries a version of its own.
 */
#include "tools/ContentWriter/Tevra_SpawnerWriter.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

Tevra_SpawnerWriter::Record Tevra_SpawnerWriter::Write(const Spawner& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.bActive ? 1u : 0u);
    xWriter.WriteS32(xRecord.aiParameters[0]);
    xWriter.WriteS32(xRecord.aiParameters[1]);
    // A version 0 record holds nine values; from version 1 these three more make twelve.
    if (xRecord.iVersion >= 1)
    {
        xWriter.WriteS32(xRecord.aiParameters[2]);
        xWriter.WriteS32(xRecord.aiParameters[3]);
        xWriter.WriteS32(0);
    }
    for (f32 fValue : xRecord.afParameters)
        xWriter.WriteF32(fValue);
    for (f32 fValue : xRecord.afPosition)
        xWriter.WriteF32(fValue);
    return xWriter.GetData();
}

Tevra_SpawnerWriter::Record Tevra_SpawnerWriter::Write(const TargetSpawner& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uTarget);
    xWriter.WriteF32(xRecord.fRadius);
    if (xRecord.iVersion >= 1)
        xWriter.WriteF32(xRecord.fCameraDistance);
    Record xOut = xWriter.GetData();
    const Record xBase = Write(xRecord.xBase);
    xOut.insert(xOut.end(), xBase.begin(), xBase.end());
    return xOut;
}

Tevra_SpawnerWriter::Record Tevra_SpawnerWriter::Write(const PointListSpawner& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    // An explicit uCount goes out as it is, even when it differs from the points that follow.
    xWriter.WriteU32(xRecord.uCount != 0xFFFFFFFF ? xRecord.uCount : static_cast<u32>(xRecord.xPoints.size()));
    if (xRecord.iVersion >= 1)
        xWriter.WriteU32(xRecord.bCheck ? 1u : 0u);
    for (const auto& rxPoint : xRecord.xPoints)
        for (f32 fValue : rxPoint)
            xWriter.WriteF32(fValue);
    // One -1 a point, after all the coordinates; this follows xPoints, not the count written
    // above.
    for (std::size_t u = 0; u < xRecord.xPoints.size(); ++u)
        xWriter.WriteS32(-1);
    Record xOut = xWriter.GetData();
    const Record xBase = Write(xRecord.xBase);
    xOut.insert(xOut.end(), xBase.begin(), xBase.end());
    return xOut;
}
