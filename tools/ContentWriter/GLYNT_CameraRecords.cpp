/*
 * Builds each camera's record as a head followed by the record of the object it is based on. The
 * head goes through a writer made without the file tag, and the other record's bytes are appended
 * directly, with no length or padding between them.
 */
#include "tools/ContentWriter/GLYNT_CameraRecords.h"

#include <bit>

namespace
{
using Record = GLYNT_CameraRecords::Record;

void WriteHead(Tevra_ChunkWriter& rxWriter, s32 iVersion, const GLYNT_CameraRecords::CameraView& xView)
{
    rxWriter.WriteU32(static_cast<u32>(iVersion));
    if (iVersion != 0)
        return;
    rxWriter.WriteU32(xView.uTarget);
    rxWriter.WriteU32(static_cast<u32>(xView.iMode));
    // Floats are stored as their raw bits: 1.0 becomes 0x3F800000.
    rxWriter.WriteU32(std::bit_cast<u32>(xView.fValue));
    rxWriter.WriteU32(std::bit_cast<u32>(xView.fFieldOfView));
    rxWriter.WriteU32(std::bit_cast<u32>(xView.fZoom));
}

// Takes the head by value, so the result does not depend on the writer's lifetime.
Record Join(Record xHead, const Record& xTail)
{
    xHead.insert(xHead.end(), xTail.begin(), xTail.end());
    return xHead;
}
} // namespace

Record GLYNT_CameraRecords::Write(const HoverCam& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    WriteHead(xWriter, xRecord.iVersion, xRecord.xView);
    return Join(xWriter.GetData(), GLYNT_ContentChunks::GamePhysicalObjectRecord(xRecord.xPhysical));
}

Record GLYNT_CameraRecords::Write(const SurveilanceCamera& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    WriteHead(xWriter, xRecord.iVersion, xRecord.xView);
    return Join(xWriter.GetData(), GLYNT_LevelObjectRecords::Write(xRecord.xStatic));
}
