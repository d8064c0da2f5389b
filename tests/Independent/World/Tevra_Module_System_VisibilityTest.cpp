// The module links (MLIN, written by the content writer) and what the module store makes of them per camera:
// which modules hold a point, which the camera sees through its module's links and its frustum, and the module
// lists handed to callers.

#include "Support/CollisionTestSupport.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Chunk_ModuleLinking.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <vector>

namespace
{
using namespace Tevra_CollisionChunks;

class ModuleVisibilityTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetActive(true);
        Tevra_Camera::SetProjectionVertical(1.0f, 1.0f);
        Tevra_Module_System::SetModuleLinking(true);
    }
    void TearDown() override
    {
        Tevra_Module_System::SetModuleLinking(true);
        Tevra_Camera::ResetTable();
        CollisionTest::TearDown();
    }

    // Slabs along x, 10 wide, at the given offsets: by default 0..10 and 10..20 share a face and 40..50 stands
    // apart. Links as given, one list per slab.
    bool LoadLevel(const std::vector<std::vector<u32>>& xLinks, s32 iVersion = TEVRA_CHUNK_MODULE_LINKING_VERSION,
                   const std::vector<f32>& xOffsets = {0.0f, 10.0f, 40.0f})
    {
        Environment xEnvironment;
        xEnvironment.xName = "Slabs";
        for (f32 fX : xOffsets)
        {
            Module xModule;
            xModule.xName = "Slab";
            xModule.xOffset = Tevra_Vector_3(fX, 0.0f, 0.0f);
            xModule.xMesh.AddBox(Tevra_BoundingBox(0.0f, 10.0f, 0.0f, 4.0f, 0.0f, 10.0f));
            xEnvironment.xModules.push_back(xModule);
        }
        Tevra_ChunkWriter xChunks(false);
        if (!WriteEnvironment(xChunks, xEnvironment))
            return false;
        Tevra_RenderChunks::WriteModuleLinks(xChunks, xLinks, iVersion);
        return LoadChunks(xChunks);
    }

    // The camera at a point looking along +x (bForward) or -x.
    static void PlaceCamera(const Tevra_Vector_3& xPosition, bool bForward)
    {
        Tevra_Camera::SetPosition(xPosition);
        // Columns: right, up, forward.
        const f32 fS = bForward ? 1.0f : -1.0f;
        Tevra_Camera::SetOrientation(Tevra_Matrix(0.0f, 0.0f, fS, 0.0f, 1.0f, 0.0f, -fS, 0.0f, 0.0f));
    }

    static std::vector<bool> Visible()
    {
        std::vector<bool> xVisible;
        for (s32 i = 0; i < Tevra_Module_System::GetNumberOfModules(); ++i)
            xVisible.push_back(Tevra_Module_System::IsModuleVisible(i));
        return xVisible;
    }
};

const std::vector<std::vector<u32>> LINKED_PAIR = {{1}, {0}, {}};
} // namespace

TEST_F(ModuleVisibilityTest, LinksDecideWhatTheCameraSeesAndTheFrustumCutsIt)
{
    ASSERT_TRUE(LoadLevel(LINKED_PAIR));
    EXPECT_TRUE(Tevra_Module_System::AreLinksLoaded());
    EXPECT_TRUE(Tevra_Module_System::IsModuleLinked(0, 1));
    EXPECT_TRUE(Tevra_Module_System::IsModuleLinked(2, 2));
    EXPECT_FALSE(Tevra_Module_System::IsModuleLinked(0, 2));

    // Looking along +x from the first slab: both linked slabs are in view, the far one is not linked.
    PlaceCamera(Tevra_Vector_3(1.0f, 2.0f, 5.0f), true);
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(Tevra_Module_System::IsCameraInModule(0));
    EXPECT_TRUE(Tevra_Module_System::IsCameraInModule(1));

    // Turned round: the linked slab's whole sphere is behind the camera (z + r < 0) and is dropped, although
    // it counts as holding the camera.
    PlaceCamera(Tevra_Vector_3(1.0f, 2.0f, 5.0f), false);
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Tevra_Module_System::IsCameraInModule(1));

    // A given module: it and its links are visible, with no frustum test.
    s32 iModule = 1;
    Tevra_Module_System::UpdateModuleIndex(nullptr, &iModule);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(Tevra_Module_System::IsCameraInModule(1));

    // With linking off every module is visible wherever the camera stands.
    Tevra_Module_System::SetModuleLinking(false);
    PlaceCamera(Tevra_Vector_3(100.0f, 2.0f, 5.0f), true);
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, true}));
}

TEST_F(ModuleVisibilityTest, PointAndBoxLookupsFollowHintsAndVisibility)
{
    ASSERT_TRUE(LoadLevel(LINKED_PAIR));
    const Tevra_Vector_3 xOnSharedFace(10.0f, 2.0f, 5.0f);
    const s32 iByTree = Tevra_Module_System::IsPointInModule(xOnSharedFace, -1);
    EXPECT_TRUE(iByTree == 0 || iByTree == 1);
    // A valid hint holding the point wins over the tree's answer.
    EXPECT_EQ(Tevra_Module_System::IsPointInModule(xOnSharedFace, 0), 0);
    EXPECT_EQ(Tevra_Module_System::IsPointInModule(xOnSharedFace, 1), 1);
    EXPECT_EQ(Tevra_Module_System::IsPointInModule(Tevra_Vector_3(30.0f, 2.0f, 5.0f), 0), -1);
    EXPECT_EQ(Tevra_Module_System::IsPointInModule(Tevra_Vector_3(45.0f, 2.0f, 5.0f), 99), 2);

    // Only modules visible for the current camera are found for a box.
    PlaceCamera(Tevra_Vector_3(1.0f, 2.0f, 5.0f), true);
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    s32 iLastKnown = -1;
    EXPECT_FALSE(Tevra_Module_System::FindModuleContaining(Tevra_BoundingBox(44, 46, 1, 2, 4, 6), iLastKnown));
    EXPECT_EQ(iLastKnown, -1);
    EXPECT_TRUE(Tevra_Module_System::FindModuleContaining(Tevra_BoundingBox(14, 16, 1, 2, 4, 6), iLastKnown));
    EXPECT_EQ(iLastKnown, 1);
    s32 iSpawn = -1;
    EXPECT_TRUE(Tevra_Module_System::FindModuleForSpawn(Tevra_Vector_3(5.0f, 2.0f, 5.0f), iSpawn));
    EXPECT_EQ(iSpawn, 0);
    EXPECT_FALSE(Tevra_Module_System::FindModuleForSpawn(Tevra_Vector_3(45.0f, 2.0f, 5.0f), iSpawn));
    EXPECT_TRUE(Tevra_Module_System::IsModuleVisibleInAnyCamera(0));
    EXPECT_FALSE(Tevra_Module_System::IsModuleVisibleInAnyCamera(2));
}

TEST_F(ModuleVisibilityTest, BadLinkChunksLeaveNoLinks)
{
    struct Case
    {
        const char* pcName;
        std::vector<std::vector<u32>> xLinks;
        s32 iVersion;
        const char* pcMessage;
    };
    const Case axCases[] = {
        {"out of date", LINKED_PAIR, 0, "out of date"},
        {"unknown version", LINKED_PAIR, 2, "Unknown version number"},
        {"link beyond the table", {{1}, {7}, {}}, 1, "beyond the module table"},
        {"module count differs", {{1}, {0}}, 1, "Number of modules changed"},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        InputRefusalCapture xAsserts;
        LoadLevel(rxCase.xLinks, rxCase.iVersion);
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage));
        EXPECT_FALSE(Tevra_Module_System::AreLinksLoaded());
        for (s32 i = 0; i < Tevra_Module_System::GetNumberOfModules(); ++i)
            EXPECT_EQ(Tevra_Module_System::GetModuleInfo(i)->m_iNumLinks, 0);
        Tevra_Module_System::Reset();
        Tevra_Environment_System::Shutdown();
    }
}

TEST_F(ModuleVisibilityTest, ModuleListsReportOverflow)
{
    ASSERT_TRUE(LoadLevel(LINKED_PAIR));
    {
        AssertCapture xAsserts;
        Tevra_Module_System::SetClippingListLength(17);
        EXPECT_TRUE(xAsserts.HasMessage("over bounds"));
    }
    s32 aiList[Tevra_Module_System::MAX_VARIABLE_LENGTH_CLIPPING_COUNT];
    Tevra_Module_System::AddToClippingList(2);
    Tevra_Module_System::AddToClippingList(0);
    EXPECT_TRUE(Tevra_Module_System::GetClippingList(aiList));
    EXPECT_EQ(aiList[0], 2);
    EXPECT_EQ(aiList[1], 0);
    EXPECT_EQ(aiList[2], -1);
    for (s32 i = 0; i < 17; ++i)
        Tevra_Module_System::AddToClippingList(i % 3);
    EXPECT_FALSE(Tevra_Module_System::GetClippingList(aiList));
    EXPECT_EQ(aiList[0], -1);

    s32 aiShape[Tevra_Module_System::TEVRA_MAX_SHAPE_MODULES];
    for (s32 i = 0; i < 5; ++i)
        Tevra_Module_System::AddToShapeModuleList(1);
    EXPECT_FALSE(Tevra_Module_System::GetShapeModuleList(aiShape));
    Tevra_Module_System::AddToShapeModuleList(1);
    EXPECT_TRUE(Tevra_Module_System::GetShapeModuleList(aiShape));
    EXPECT_EQ(aiShape[0], 1);
    EXPECT_EQ(aiShape[1], -1);
}

// An animated object asks whether it stands in a module the camera sees; the modules its box overlaps are
// remembered until it has both moved and let the list age, and a box over more modules than the list holds is
// answered from all of them.
TEST_F(ModuleVisibilityTest, AnimatedObjectsRememberTheirModules)
{
    Tevra_Timers::Initialise();
    Tevra_Animation_System::Initialise();
    struct ShutDown
    {
        ~ShutDown()
        {
            Tevra_Animation_System::Shutdown();
            Tevra_Timers::Shutdown();
        }
    } xShutDown;
    {
        Tevra_ChunkWriter xSkins(false);
        const Tevra_HierarchyChunks::Skin xCrate = Tevra_HierarchyChunks::MakeChainSkin("crate", 1);
        Tevra_HierarchyChunks::WriteSkin(xSkins, xCrate);
        Tevra_HierarchyChunks::WriteSectionBoxes(xSkins, "crate", Tevra_HierarchyChunks::MakeSectionBoxes(xCrate));
        Tevra_HierarchyChunks::Skin xWall = Tevra_HierarchyChunks::MakeChainSkin("wall", 1);
        Tevra_HierarchyChunks::WriteSkin(xSkins, xWall);
        Tevra_HierarchyChunks::WriteSectionBoxes(xSkins, "wall", {{Tevra_BoundingBox(0.0f, 95.0f, 0.0f, 1.0f, 4.0f, 6.0f), 1}});
        ASSERT_TRUE(LoadChunks(xSkins));
    }
    const auto IsSeen = [](Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition) {
        return Tevra_Render::IsAnimationInVisibleModule(rxAnimation, rxPosition, Tevra_Matrix());
    };
    const Tevra_Vector_3 xNear(5.0f, 2.0f, 5.0f);
    const Tevra_Vector_3 xFar(45.0f, 2.0f, 5.0f);

    // No level modules: everything is seen.
    Tevra_Animation xCrate("crate");
    EXPECT_TRUE(IsSeen(xCrate, xFar));

    ASSERT_TRUE(LoadLevel(LINKED_PAIR));
    PlaceCamera(Tevra_Vector_3(1.0f, 2.0f, 5.0f), true);
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    EXPECT_TRUE(IsSeen(xCrate, xNear));
    EXPECT_EQ(xCrate.GetModuleCache().aiModules[0], 0);
    EXPECT_EQ(xCrate.GetModuleCache().aiModules[1], -1);
    // Moved into the unseen slab within the list's life: still answered from the remembered slab.
    EXPECT_TRUE(IsSeen(xCrate, xFar));
    for (s32 i = 0; i < Tevra_Animation::ModuleCache::VALID_FRAMES; ++i)
        Tevra_Timers::UpdateFrameTime();
    EXPECT_FALSE(IsSeen(xCrate, xFar));
    EXPECT_EQ(xCrate.GetModuleCache().aiModules[0], 2);
    // Standing still keeps the list however old it gets.
    for (s32 i = 0; i < 2 * Tevra_Animation::ModuleCache::VALID_FRAMES; ++i)
        Tevra_Timers::UpdateFrameTime();
    EXPECT_FALSE(IsSeen(xCrate, xFar + Tevra_Vector_3(0.05f, 0.0f, 0.0f)));
    EXPECT_EQ(xCrate.GetModuleCache().aiModules[0], 2);
    // Between the slabs there is no module: nothing is remembered and nothing is seen.
    for (s32 i = 0; i < Tevra_Animation::ModuleCache::VALID_FRAMES; ++i)
        Tevra_Timers::UpdateFrameTime();
    EXPECT_FALSE(IsSeen(xCrate, Tevra_Vector_3(30.0f, 2.0f, 5.0f)));
    EXPECT_TRUE(xCrate.GetModuleCache().IsEmpty());
    Tevra_Module_System::Reset();
    Tevra_Environment_System::Shutdown();

    // Ten slabs side by side, the camera's slab alone visible, seen by a wall over all ten: the list overflows,
    // so the answer comes from every slab the wall touches and nothing is remembered.
    std::vector<f32> xOffsets;
    std::vector<std::vector<u32>> xLinks;
    for (s32 i = 0; i < 10; ++i)
    {
        xOffsets.push_back(10.0f * static_cast<f32>(i));
        xLinks.push_back({});
    }
    ASSERT_TRUE(LoadLevel(xLinks, TEVRA_CHUNK_MODULE_LINKING_VERSION, xOffsets));
    PlaceCamera(Tevra_Vector_3(95.0f, 2.0f, 5.0f), false);
    s32 iModule = 9;
    Tevra_Module_System::UpdateModuleIndex(nullptr, &iModule);
    ASSERT_TRUE(Tevra_Module_System::IsModuleVisible(9));
    ASSERT_FALSE(Tevra_Module_System::IsModuleVisible(0));
    Tevra_Animation xWall("wall");
    EXPECT_TRUE(IsSeen(xWall, Tevra_Vector_3()));
    EXPECT_TRUE(xWall.GetModuleCache().IsEmpty());
}
