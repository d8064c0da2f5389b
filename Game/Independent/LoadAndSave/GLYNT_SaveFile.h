#pragma once
// The save file's contents: a 32-bit version word (28) followed by the 15,304-byte save record, little-endian.
// A file of another version, of another size, or whose record holds a count, index or text out of range is
// refused as a whole: nothing of it is used.

#include "Independent/Core/Tevra_Types.h"

struct GLYNT_SaveData;

class GLYNT_SaveFile
{
public:
    static constexpr s32 VERSION = 28;
    static constexpr u32 FILE_SIZE = 4 + 15304;

    // Writes the file's bytes into pBuffer (at least FILE_SIZE bytes); returns the size written, 0 when the
    // buffer is too small.
    static u32 Encode(const GLYNT_SaveData& rxData, u8* pBuffer, u32 uBufferSize);
    // Fills rxData from a whole file only when the file is sound; otherwise leaves rxData untouched and
    // returns false.
    static bool Decode(const u8* pData, u32 uSize, GLYNT_SaveData& rxData);
};
