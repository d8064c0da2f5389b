#pragma once
// RUDE: words the multiplayer chat masks. Header: the common 16 bytes, then s32 word count (20 bytes). Then the
// words, each NUL-terminated and padded with NULs to a multiple of 4 bytes (4 for an empty one). Each word's name
// hash goes into the chat's word list (Tevra_Multiplayer_Comms_System::AddWord), once however often it comes and
// whatever its capitals. The version is not tested.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_RudeWords
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The words of a body; false (after a report) when the count runs past it.
    static bool Parse(u32 uCount, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
};
