/*
 * Turns door, lift and switch structs into byte vectors, with one Write overload per kind. Each
 * overload fills its own chunk writer field by field, starting with the version word, and returns
 * the bytes. Order and width are the whole format, so a field moved here must move in the reader
 * too.
 */
#include "tools/ContentWriter/Tevra_DoorLiftSwitchRecords.h"

namespace Tevra_DoorLiftSwitchRecords
{
namespace
{
void WriteVector(Tevra_ChunkWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}

// A negative count stands for the real number: -1 with three entries gives 3, while 0 or 500 goes
// out as given. The callers write all their entries either way.
s32 CountOf(s64 iCount, std::size_t uEntries)
{
    return static_cast<s32>(iCount < 0 ? static_cast<s64>(uEntries) : iCount);
}
} // namespace

Record Write(const Door& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    WriteVector(xWriter, xRecord.xClosedPosition);
    WriteVector(xWriter, xRecord.xOpenPosition);
    xWriter.WriteF32(xRecord.fMovementTime);
    xWriter.WriteU32(xRecord.uFlags);
    for (u32 uSound : xRecord.auSounds)
        xWriter.WriteU32(uSound);
    xWriter.WriteS32(CountOf(xRecord.iGroupCount, xRecord.xGroup.size()));
    for (u32 uMember : xRecord.xGroup)
        xWriter.WriteU32(uMember);
    xWriter.WriteS32(CountOf(xRecord.iConnectionCount, xRecord.xConnections.size()));
    // Each word is split low half first: 0x00020005 gives 5, then 2.
    for (u32 uConnection : xRecord.xConnections)
    {
        xWriter.WriteU16(static_cast<u16>(uConnection & 0xFFFF));
        xWriter.WriteU16(static_cast<u16>(uConnection >> 16));
    }
    return xWriter.GetData();
}

Record Write(const Lift& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteS32(CountOf(xRecord.iStopCount, xRecord.xStops.size()));
    xWriter.WriteF32(xRecord.fSpeed);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(xRecord.uTargetStop);
    xWriter.WriteF32(xRecord.fPosition);
    // Version 1 goes straight from the position to the sounds.
    if (xRecord.iVersion >= 2)
    {
        xWriter.WriteF32(xRecord.fLastPosition);
        xWriter.WriteF32(xRecord.fStuckTime);
    }
    for (u32 uSound : xRecord.auSounds)
        xWriter.WriteU32(uSound);
    // The stops come last, though their count stands near the start.
    for (const Tevra_Vector_3& xStop : xRecord.xStops)
        WriteVector(xWriter, xStop);
    return xWriter.GetData();
}

Record Write(const Switch& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteF32(xRecord.fTimeSinceUse);
    xWriter.WriteU32(xRecord.auSounds[0]);
    xWriter.WriteU32(xRecord.auSounds[1]);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU16(xRecord.uUseBlock);
    xWriter.WriteU16(xRecord.uOffBlock);
    return xWriter.GetData();
}
} // namespace Tevra_DoorLiftSwitchRecords
