#pragma once
// The five words of a camera's view as level records, saved games and create messages carry them, in this order:
//   0  u32 target GUID     4  s32 mode     8  f32 (the game camera's)     12 f32 field of view (radians)
//   16 f32 zoom
// They are carried as they stand: the game camera that shows the view decides what its values mean.

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace GLYNT_CameraViewRecord
{
constexpr u32 SIZE = 20;

inline void Write(Tevra_RecordWriter& rxWriter, const GLYNT_CameraView& xView)
{
    rxWriter.WriteU32(xView.m_uTarget);
    rxWriter.WriteS32(xView.m_iMode);
    rxWriter.WriteF32(xView.m_fValue);
    rxWriter.WriteF32(xView.m_fFieldOfView);
    rxWriter.WriteF32(xView.m_fZoom);
}

inline void Read(Tevra_RecordReader& rxReader, GLYNT_CameraView& rxView)
{
    rxView.m_uTarget = rxReader.ReadU32();
    rxView.m_iMode = rxReader.ReadS32();
    rxView.m_fValue = rxReader.ReadF32();
    rxView.m_fFieldOfView = rxReader.ReadF32();
    rxView.m_fZoom = rxReader.ReadF32();
}

inline void Write(Tevra_Chunk_Stream& rxStream, const GLYNT_CameraView& xView)
{
    rxStream << xView.m_uTarget << xView.m_iMode << xView.m_fValue << xView.m_fFieldOfView << xView.m_fZoom;
}

// Nothing is taken from a record read past its end (false).
inline bool Read(Tevra_Chunk_Stream& rxStream, GLYNT_CameraView& rxView)
{
    GLYNT_CameraView xRead;
    rxStream >> xRead.m_uTarget >> xRead.m_iMode >> xRead.m_fValue >> xRead.m_fFieldOfView >> xRead.m_fZoom;
    if (Tevra_EntityRecord::IsRefused(rxStream))
        return false;
    rxView = xRead;
    return true;
}
} // namespace GLYNT_CameraViewRecord
