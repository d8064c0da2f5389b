// Animation-table and texture-animation chunks: any bytes, loaded as a chunk file whose ATBL, ATEX and TXAN chunks
// fill the animation tables and the texture animations. What loaded under the seeds' names is then used: every
// place of the tables is looked up and every sequence of the texture animations is shown over a few frames. Then
// the level is reset. A malformed chunk must be refused without a crash, a read out of bounds, a hang or a leak,
// and what is accepted must be safe to use.

#include "FuzzSupport.h"

#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Project_AnimTable.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

namespace
{
// The seeds' weapon states: "rifle" is page 2, "knife" page 16; "wild" names a page past the last.
s32 ConvertState(u32 uStateHash)
{
    if (uStateHash == Tevra_HashName("rifle"))
        return 2;
    if (uStateHash == Tevra_HashName("knife"))
        return 16;
    return uStateHash == Tevra_HashName("wild") ? 40 : -1;
}

void LookUp(const char* pcTable)
{
    const Tevra_AnimTable* pxTable = Tevra_AnimTable_System::FindAnimTable(Tevra_HashName(pcTable));
    if (!pxTable)
        return;
    // One past each count too, to take the refusals' way.
    for (u32 uPage = 0; uPage <= TEVRA_MAX_ANIMTABLE_PAGES; ++uPage)
        for (u32 uPrimary = 0; uPrimary <= pxTable->GetNumberOfPrimaryStates() && uPrimary < 8; ++uPrimary)
            for (u32 uSecondary = 0; uSecondary <= pxTable->GetNumberOfSecondaryStates() && uSecondary < 8;
                 ++uSecondary)
                pxTable->GetAnimation(uPage, uPrimary, uSecondary);
}

void Show(const char* pcName)
{
    Tevra_TextureAnimation* pxTextureAnimation = Tevra_TextureAnimation::Find(Tevra_HashName(pcName));
    if (!pxTextureAnimation)
        return;
    // One past the count too (the file lacks that sequence); a negative index would be the program's mistake.
    for (s32 iSequence = 0; iSequence <= static_cast<s32>(pxTextureAnimation->m_uNumberOfSequences); ++iSequence)
    {
        Tevra_TextureAnimationState xState;
        xState.m_iSequence = iSequence;
        xState.m_fSpeed = -3.7f;
        for (u32 uFrame = 0; uFrame < 3; ++uFrame)
        {
            Tevra_Timers::UpdateFrameTime();
            Tevra_Vector_2 xOffset;
            u32 uFlags = 0x5A5A;
            Tevra_TextureAnimation::GetFrameOffset(pxTextureAnimation->m_uNameHash, &xState, xOffset);
            Tevra_TextureAnimation::GetFrameFlags(pxTextureAnimation->m_uNameHash, nullptr, uFlags);
            xState.m_fTime += 1.3f;
        }
        Tevra_TextureAnimation::SetSequence(pxTextureAnimation->m_xDefaultState, iSequence);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_FileAccess::Initialise();
    Tevra_Project_AnimTable::SetHooks({&ConvertState});
    Tevra_Animation_System::Initialise();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    for (const char* pcTable : {"master", "slave", "exported"})
        LookUp(pcTable);
    for (const char* pcName : {"water", "sign"})
        Show(pcName);
    Tevra_Animation_System::Reset();
    return 0;
}
