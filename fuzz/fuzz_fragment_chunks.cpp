// Fragment chunks: any bytes, loaded as a chunk file whose FRAG chunks fill the fragment types. Every type that
// loaded is then broken at a turned place, with and without a box and a velocity, and the level is reset. A
// malformed chunk must be refused without a crash, a read past its body, a hang or a leak.
//
// Seeds (fuzz/corpus/fragment_chunks): chunks the content writer made: a crate with fixed, random and main pieces,
// a whole-object type, a second type for the same shape, and a chunk whose count runs past its entries.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/Tevra_Chunk_Fragment.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "Independent/SpecialFX/Tevra_Project_Entity_Fragment.h"

#include <cmath>
#include <cstdlib>

namespace
{
u32 s_uPieces = 0;

void CountPiece(u32, const Tevra_Vector_3& xPosition, const Tevra_Matrix&, const Tevra_Vector_3&)
{
    ++s_uPieces;
    // Offsets are checked when read: a piece never starts at a place that is not a number.
    if (!std::isfinite(xPosition.x) || !std::isfinite(xPosition.y) || !std::isfinite(xPosition.z))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Fragment_System::Initialise();
    Tevra_Chunk_Fragment::RegisterChunkReader();
    Tevra_Project_Entity_Fragment::Hooks xHooks;
    xHooks.pfnCreatePiece = &CountPiece;
    Tevra_Project_Entity_Fragment::SetHooks(xHooks);
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    const Tevra_Matrix xTurn(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    const Tevra_BoundingBox xBox(-1.0f, 1.0f, -2.0f, 0.0f, -0.5f, 0.5f);
    const Tevra_Vector_3 xVelocity(0.0f, -3.0f, 4.0f);
    for (s32 iType = 0; iType < Tevra_Fragment_System::GetNumberOfFragmentTypes(); ++iType)
    {
        const Tevra_FragmentType* pxType = Tevra_Fragment_System::GetFragmentType(iType);
        if (!pxType)
            std::abort();
        // Counts come from the file: break only types of a sane size, so a huge count costs no time here.
        u64 uTotal = 0;
        for (s32 iEntry = 0; iEntry < pxType->m_iNumEntries; ++iEntry)
            uTotal += pxType->m_pxEntries[iEntry].m_uCount;
        if (uTotal > 1000)
            continue;
        Tevra_Fragment_System::SpawnFragments(*pxType, {1.0f, -2.0f, 3.0f}, xTurn, nullptr, nullptr, 2.0f);
        Tevra_Fragment_System::SpawnFragments(*pxType, {1.0f, -2.0f, 3.0f}, xTurn, &xBox, &xVelocity, 2.0f);
        Tevra_Fragment_System::GetMainFragmentShape(pxType->m_uShapeID);
    }
    Tevra_Fragment_System::ResetLevel();
    return 0;
}
