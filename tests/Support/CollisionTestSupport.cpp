/*
 * Builds small collision worlds for tests. SetUp starts the engine systems the tests need,
 * LoadEnvironment turns a described level into chunks and loads them through a real file, and
 * AddBody and Step put bodies into the world and move time forward. Shapes and bodies are listed
 * at file level so that TearDown can free whatever a test leaves behind.
 */
#include "Support/CollisionTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include <memory>
#include <vector>

namespace
{
// Bodies are given plain pointers to these boxes. Holding each box through a unique_ptr keeps its
// address fixed when the vector grows.
std::vector<std::unique_ptr<Tevra_Collision_Box>> s_xShapes;
std::vector<Tevra_Dynamic_Object*> s_xBodies;
} // namespace

void CollisionTest::SetUp()
{
    Tevra_FileAccess::Initialise();
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
}

void CollisionTest::TearDown()
{
    // Bodies go back while the dynamics system is still running, and their shapes are destroyed
    // only after its shutdown, so no body is left pointing at a dead box.
    for (Tevra_Dynamic_Object*& rpxBody : s_xBodies)
        Tevra_Dynamics_System::FreeBlock(rpxBody);
    s_xBodies.clear();
    Tevra_Dynamics_System::Shutdown();
    Tevra_EngineLinks::RemoveDynamicsLinks();
    s_xShapes.clear();
    Tevra_Module_System::Shutdown();
    Tevra_EngineLinks::RemoveLevelLinks();
    Tevra_Environment_System::Shutdown();
    Tevra_FileAccess::Shutdown();
}

bool CollisionTest::LoadChunks(Tevra_ChunkWriter& rxWriter)
{
    Tevra_ChunkWriter xFile;
    xFile.WriteBytes(rxWriter.GetData().data(), rxWriter.GetSize());
    xFile.WriteEndMarker();
    // The counter gives each load its own file, level0.pc then level1.pc, so a test can load
    // several in turn.
    const std::string xPath = m_xFolder / ("level" + std::to_string(m_uFiles++) + ".pc");
    if (!xFile.SaveToFile(xPath))
        return false;
    return Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
}

bool CollisionTest::LoadEnvironment(const Tevra_CollisionChunks::Environment& rxEnvironment)
{
    Tevra_ChunkWriter xChunks(false);
    if (!Tevra_CollisionChunks::WriteEnvironment(xChunks, rxEnvironment))
        return false;
    return LoadChunks(xChunks);
}

Tevra_Dynamic_Object* CollisionTest::AddBody(const Tevra_BoundingBox& xShape, const Tevra_Vector_3& xPosition,
                                             u16 usExtraFlags)
{
    s_xShapes.push_back(std::make_unique<Tevra_Collision_Box>(xShape));
    Tevra_Dynamic_Object* pxBody = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxBody, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    if (!pxBody)
        return nullptr;
    // If no block was available the function has already returned null; the unused box simply
    // stays in the list until TearDown.
    pxBody->SetCollisionObject(s_xShapes.back().get());
    pxBody->SetPosition(xPosition);
    // The extra flags are added to those the new body already has.
    pxBody->SetFlags(static_cast<u16>(pxBody->GetFlags() | usExtraFlags));
    s_xBodies.push_back(pxBody);
    return pxBody;
}

void CollisionTest::FreeBody(Tevra_Dynamic_Object*& rpxBody)
{
    // Taken off the list first, so that TearDown does not free the same body again.
    std::erase(s_xBodies, rpxBody);
    Tevra_Dynamics_System::FreeBlock(rpxBody);
}

void CollisionTest::Step(f32 fTimeStep, u32 uFrames)
{
    for (u32 u = 0; u < uFrames; ++u)
        Tevra_Dynamics_System::Update(fTimeStep);
}

Tevra_CollisionChunks::Environment MakeLevel(const std::vector<Tevra_BoundingBox>& xBlocks, bool bFloor)
{
    Tevra_CollisionChunks::Environment xEnvironment;
    xEnvironment.xName = "Test";
    Tevra_CollisionChunks::Module xModule;
    xModule.xName = "Ground";
    if (bFloor)
        xModule.xMesh.AddBox(Tevra_BoundingBox(-20.0f, 20.0f, 0.0f, 1.0f, -20.0f, 20.0f));
    for (const Tevra_BoundingBox& rxBlock : xBlocks)
        xModule.xMesh.AddBox(rxBlock);
    xEnvironment.xModules.push_back(xModule);
    return xEnvironment;
}

Tevra_BoundingBox HumanBox()
{
    return Tevra_BoundingBox(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f);
}
