#pragma once
// Little-endian access to stored words, for the readers and writers of every file and compressed form.

#include "Independent/Core/Tevra_Types.h"

inline u32 Tevra_ReadLE32(const u8* pucBytes)
{
    return static_cast<u32>(pucBytes[0]) | static_cast<u32>(pucBytes[1]) << 8 | static_cast<u32>(pucBytes[2]) << 16 |
           static_cast<u32>(pucBytes[3]) << 24;
}

inline u16 Tevra_ReadLE16(const u8* pucBytes)
{
    return static_cast<u16>(pucBytes[0] | pucBytes[1] << 8);
}

inline void Tevra_WriteLE32(u8* pucBytes, u32 uValue)
{
    pucBytes[0] = static_cast<u8>(uValue);
    pucBytes[1] = static_cast<u8>(uValue >> 8);
    pucBytes[2] = static_cast<u8>(uValue >> 16);
    pucBytes[3] = static_cast<u8>(uValue >> 24);
}

inline void Tevra_WriteLE16(u8* pucBytes, u16 uValue)
{
    pucBytes[0] = static_cast<u8>(uValue);
    pucBytes[1] = static_cast<u8>(uValue >> 8);
}
