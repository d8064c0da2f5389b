#pragma once
// FNFO: file information. Body: the total size of the file's content (u32), which the outermost load uses as the
// loading bar's measure; version 1 adds a word that is not used.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_FileInfo
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
};
