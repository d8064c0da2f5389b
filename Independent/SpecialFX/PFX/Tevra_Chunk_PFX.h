#pragma once
// The readers of the particle template chunks FXPT, FXST and FXET (layouts in Tevra_PFX_ChunkFormat.h). Each
// builds its template and offers it to Tevra_PFX_System, which keeps the first template of a name.
//
// A chunk is read whole and every count in it is checked against the bytes left before any storage is made for
// it. A chunk of a version newer than the reader knows, or one that is cut short, malformed or longer than its
// data, is reported and refused: the tables are left as they were and nothing outside the chunk is read.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_PFX
{
public:
    // The loader's readers (the body is read from the open file). True when the chunk was understood, whether or
    // not its template was kept; false for a refused chunk.
    static bool ReadParticleTemplate(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ReadSourceTemplate(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ReadEffectTemplate(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

    // The same from a body in memory.
    static bool ReadParticleTemplate(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ReadSourceTemplate(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ReadEffectTemplate(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);

    // Installs (or with false removes) the three readers in the chunk loader.
    static void RegisterReaders(bool bRegister);
};
