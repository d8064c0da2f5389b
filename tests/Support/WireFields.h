#pragma once
// Little-endian fields at a byte offset, for tests that look into the bytes an engine wrote or forge bytes for
// it to read. The engine itself reads and writes such bytes only through its record cursors.

#include "Independent/Core/Tevra_Types.h"

inline u16 ReadField16(const u8* pcData)
{
    return static_cast<u16>(pcData[0] | (pcData[1] << 8));
}

inline u32 ReadField32(const u8* pcData)
{
    return static_cast<u32>(pcData[0]) | (static_cast<u32>(pcData[1]) << 8) | (static_cast<u32>(pcData[2]) << 16) |
           (static_cast<u32>(pcData[3]) << 24);
}

inline void WriteField16(u8* pcData, u16 uValue)
{
    pcData[0] = static_cast<u8>(uValue);
    pcData[1] = static_cast<u8>(uValue >> 8);
}

inline void WriteField32(u8* pcData, u32 uValue)
{
    WriteField16(pcData, static_cast<u16>(uValue));
    WriteField16(pcData + 2, static_cast<u16>(uValue >> 16));
}
