#pragma once
// The reader of the animation-template chunk ("antm", layout in GLYNT_ChunkFormat.h): it replaces every template of
// GLYNT_AnimationTemplate_System with those of the chunk. Counts are checked against the chunk before they are
// believed. A template of an unknown type, or one cut short, ends the chunk: the templates before it are kept, its
// slot and those after it stay empty.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;
class Tevra_Chunk_FileReader;

class GLYNT_Chunk_AnimTemplates
{
public:
    // The game's chunk hook calls it with the header read.
    static bool Process(Tevra_Chunk_FileReader& rxStream, const Tevra_Chunk_Header& rxHeader);
    // The body in memory; false when the chunk was refused or ended early (reported).
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};
