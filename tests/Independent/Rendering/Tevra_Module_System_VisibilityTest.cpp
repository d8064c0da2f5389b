// The module links (MLIN, written by the content writer) and what the module store makes of them per camera:
// which modules hold a point, which the camera sees through its module's links and its frustum, and the module
// lists handed to callers.

#include "Support/CollisionTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Mesh/Tevra_Environment_System.h"
#include "Independent/Rendering/Tevra_Chunk_ModuleLinking.h"
#include "Independent/Rendering/Tevra_Module_System.h"
#include "Support/AssertCapture.h"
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

    // Three slabs along x: 0..10 and 10..20 share a face, 40..50 stands apart. Links as given.
    bool LoadLevel(const std::vector<std::vector<u32>>& xLinks, s32 iVersion = TEVRA_CHUNK_MODULE_LINKING_VERSION)
    {
        Environment xEnvironment;
        xEnvironment.xName = "Slabs";
        for (f32 fX : {0.0f, 10.0f, 40.0f})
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
        AssertCapture xAsserts;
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
