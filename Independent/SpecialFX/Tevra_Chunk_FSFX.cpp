/*
 * Turns one post-effect chunk into a template held by the Tevra_FSFX_System singleton.
 * RegisterChunkReader ties the chunk ID to Process, which loads the body and hands it to Parse;
 * Parse checks the version and lets AddTemplate pull the fields from the reader.
 */
#include "Independent/SpecialFX/Tevra_Chunk_FSFX.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/Tevra_FSFX.h"

bool Tevra_Chunk_FSFX::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    // The result is true even when the body is unreadable or Parse refuses it, so it says nothing
    // about a template being added.
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Post-effect chunk could not be read"))
        return true;
    Parse(rxHeader, xBody.GetBytes(), xBody.GetSize());
    return true;
}

bool Tevra_Chunk_FSFX::Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    if (!Tevra_InputRefusal::Verify(rxHeader.m_iVersion > 0 && rxHeader.m_iVersion <= TEVRA_CHUNK_FSFX_VERSION,
                                    "Wrong post-effect chunk version %d - refusing it.",
                                    static_cast<int>(rxHeader.m_iVersion)))
        return false;
    Tevra_FSFX_System* pxSystem = Tevra_FSFX_System::GetInstance();
    if (!pxSystem)
        return false;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    pxSystem->AddTemplate(xReader);
    // This check only reports: the template has been added by now, so Parse still returns true.
    Tevra_InputRefusal::Verify(!xReader.Failed(), "Post-effect template runs past its chunk; its last blocks are lost.");
    return true;
}

void Tevra_Chunk_FSFX::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_FSX2, &Tevra_Chunk_FSFX::Process);
}
