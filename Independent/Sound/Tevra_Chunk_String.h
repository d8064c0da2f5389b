#pragma once
// The sound chunks' strings: NUL-terminated and padded to 4 bytes, read a word at a time, at most the chunk stream's
// longest string. A string without its NUL in time fails the reader.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_RecordBytes.h"

#include <string>

inline std::string Tevra_Chunk_ReadPaddedString(Tevra_RecordReader& rxReader)
{
    std::string xText;
    for (u32 uWord = 0; uWord * 4 < TEVRA_STREAM_MAX_STRING_BYTES; ++uWord)
    {
        const u32 uValue = rxReader.ReadU32();
        if (rxReader.Failed())
            return {};
        for (u32 u = 0; u < 4; ++u)
        {
            const char cChar = static_cast<char>((uValue >> (8 * u)) & 0xFF);
            if (cChar == '\0')
                return xText;
            xText += cChar;
        }
    }
    rxReader.Fail();
    return {};
}
