#pragma once
// The readers of the animation-table chunks (layouts in Tevra_AnimationChunkFormat.h): ATBL, one page of a table,
// possibly a slave page that starts as a copy of a master table's page, and ATEX, a whole exported table. Both fill
// Tevra_AnimTable_System. A failed chunk leaves what was stored before the failure; every refusal is reported.
//
// Each reader comes in two forms: the loader's (the body read from the open file) and one over a body already in
// memory. Both take the header as the loader read it.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_AnimationTable
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

class Tevra_Chunk_ExportedAnimationTable
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};
