// The level's collision data: any bytes, loaded as a chunk file whose EMOD chunks build the environment, its
// modules and their collision meshes, and whose LBAB chunks load the module and polygon trees. Whatever loaded is
// then walked as the dynamics world walks it (every module in a box, every polygon of each module's tree) and a
// body is swept through it; then the level is reset. Malformed data must be refused without a crash, a read out
// of bounds, a hang or a leak.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x40000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());

    // The same bytes as a bare collision mesh (a shape's or a skin's).
    {
        Tevra_Chunk_MemoryStream xCursor(static_cast<u32>(uSize), static_cast<const void*>(pucData));
        Tevra_CollisionMesh xMesh(xCursor);
        Tevra_CollisionPolygon axPolygons[16];
        Tevra_CollisionPolygon* pxCursor = axPolygons;
        xMesh.GetPolygons(16, pxCursor, Tevra_Vector_3(), nullptr);
    }

    const Tevra_BoundingBox xEverything(-1e6f, 1e6f, -1e6f, 1e6f, -1e6f, 1e6f);
    Tevra_Module_System::ForEachModuleInBox(xEverything, [&](s32 iModule) {
        Tevra_Module_System::QueryModuleTree(iModule, xEverything, [](u32) {});
    });
    Tevra_Dynamic_Object* pxBody = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxBody, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    if (pxBody)
    {
        pxBody->SetFlag(Tevra_Dynamic_Object::FLAG_STEP_UP, true);
        pxBody->SetDriveVelocity(Tevra_Vector_3(3.0f, 0.0f, 2.0f));
        pxBody->SetPosition(Tevra_Vector_3(0.0f, -2.0f, 0.0f));
        Tevra_Dynamics_System::Update(0.1f);
        Tevra_Dynamics_System::FreeBlock(pxBody);
    }

    Tevra_Dynamics_System::ResetLevel();
    Tevra_Module_System::Reset();
    Tevra_Environment_System::ResetLevel();
    return 0;
}
