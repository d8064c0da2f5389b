// The level's instanced trees: any bytes, loaded as a chunk file whose TRIS chunks give the instance sets and whose
// TRTY chunks the tree types (registered as they are read). Whatever loads must be laid out within its rules (every
// level drawn in 1 to 256 copies, every set of a type id the type cache can hold); then the level's trees go.
// Malformed data must be refused without a crash, a read out of bounds, a hang or a leak.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "PC/Botanical/Tevra_Chunk_Trees.h"
#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Chunk_Trees::RegisterChunkReaders();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x40000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    Tevra_Direct3D_Botanicals_Game_Render_Manager& rxManager =
        Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance();
    for (u32 u = 1; u <= Tevra_Direct3D_Botanicals_Game_Render_Manager::MAX_TREE_TYPE_ID && rxManager.GetTreeTypeCount();
         ++u)
    {
        const Tevra_Botanical_TreeType* pxType = rxManager.FindTreeType(u);
        if (!pxType)
            continue;
        FuzzSupport::Check(pxType->GetTreeId() == u);
        for (u32 uLevel = 0; uLevel < pxType->m_xGeometryA.Size(); ++uLevel)
        {
            const Tevra_Botanical_Geometry& rxLevel = pxType->m_xGeometryA[uLevel];
            FuzzSupport::Check(rxLevel.m_uPrimitiveCount == 0 ||
                               (rxLevel.m_uBufferInstances >= 1 && rxLevel.m_uBufferInstances <= 256));
        }
    }
    const auto& rxImposters = rxManager.GetImposterBuffers();
    FuzzSupport::Check(rxImposters.m_uIBSize == rxImposters.m_uVBSize / 4 * 6);
    rxManager.ReleaseAll();
    FuzzSupport::Check(!rxManager.HasInstanceSets() && rxManager.GetTreeTypeCount() == 0);
    return 0;
}
