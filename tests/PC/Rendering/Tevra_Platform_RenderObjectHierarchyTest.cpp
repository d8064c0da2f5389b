// The object-hierarchy renderer on a device that records its calls: strips drawn per node, blending by the
// animation's alpha, strips that do not fit the buffers refused, and shadow strips only while a shadow is open.

#include "RenderTestSupport.h"

#include "Independent/Animation/AnimationTestSupport.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"

#include <gtest/gtest.h>

namespace HC = Tevra_HierarchyChunks;

namespace
{
class HierarchyRendererTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Animation_System::Initialise();
        Tevra_Platform_RenderObjectHierarchy::Initialise();
        Tevra_ChunkWriter xWriter;
        const HC::Skin xSkin = HC::MakeChainSkin("crane", 3);
        HC::WriteSkin(xWriter, xSkin);
        HC::WriteSectionBoxes(xWriter, xSkin.xName, HC::MakeSectionBoxes(xSkin));
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "crane.tvx";
        ASSERT_TRUE(xWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }
    void TearDown() override
    {
        Tevra_Platform_RenderObjectHierarchy::Reset();
        Tevra_Animation_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        RecordedDeviceTest::TearDown();
    }

    // Nodes 0 and 1 have a box each; node 2 has none. The last strip's range is as given.
    void AddCrane(const Tevra_HierarchyStrip* pxExtra = nullptr)
    {
        Tevra_MeshContent::HierarchyMesh xMesh =
            Tevra_MeshContent::MakeNodeBoxes({Tevra_Vector_3(0.5f, 0.5f, 0.5f), Tevra_Vector_3(0.2f, 0.2f, 0.2f)});
        if (pxExtra)
            xMesh.xStrips.push_back(*pxExtra);
        ASSERT_TRUE(Tevra_Platform_RenderObjectHierarchy::AddRenderData(
            Tevra_HashName("crane"), xMesh.xVertices.data(), static_cast<u32>(xMesh.xVertices.size()),
            xMesh.xIndices.data(), static_cast<u32>(xMesh.xIndices.size()), xMesh.xStrips.data(),
            static_cast<u32>(xMesh.xStrips.size())));
    }

    void DrawNode(Tevra_Animation& rxAnimation, u16 uNode)
    {
        Tevra_Platform_RenderObjectHierarchy::BeginRender(rxAnimation);
        m_xDevice.Clear();
        Tevra_Platform_RenderObjectHierarchy::RenderStrips(rxAnimation, uNode, Tevra_Vector_3(0, 0, 5),
                                                           Tevra_Matrix::Identity, false);
        Tevra_Platform_RenderObjectHierarchy::EndRender();
    }

    TempFolder m_xFolder;
};
} // namespace

TEST_F(HierarchyRendererTest, EachNodeDrawsItsOwnStripsAndANodeWithoutStripsChangesNothing)
{
    AddCrane();
    Tevra_Animation xCrane("crane");
    Tevra_Platform_RenderObjectHierarchy::BeginRender(xCrane);
    m_xDevice.Clear();
    Tevra_Platform_RenderObjectHierarchy::RenderStrips(xCrane, 2, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity,
                                                       false);
    EXPECT_TRUE(m_xDevice.xCalls.empty());
    Tevra_Platform_RenderObjectHierarchy::RenderStrips(xCrane, 1, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity,
                                                       false);
    // Node 1's box: the second 24 vertices, from index 34 on.
    EXPECT_EQ(m_xDevice.Matching("DrawIndexedPrimitive"), std::vector<std::string>{"DrawIndexedPrimitive 4 0 24 24 34 32"});
    Tevra_Platform_RenderObjectHierarchy::EndRender();
    EXPECT_FALSE(Tevra_Platform_RenderObjectHierarchy::IsRenderOpen());
}

TEST_F(HierarchyRendererTest, AHalfSeeThroughHierarchyIsBlendedWithoutAlphaTest)
{
    AddCrane();
    Tevra_Animation xCrane("crane");
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    xCrane.SetFadeValue(0.5f, false);
    DrawNode(xCrane, 0);
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 1u);
    xCrane.SetFadeValue(0.5f, false);
    Tevra_Platform_RenderObjectHierarchy::BeginRender(xCrane);
    Tevra_Platform_RenderObjectHierarchy::RenderStrips(xCrane, 0, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity,
                                                       false);
    EXPECT_EQ(rxStates.GetBlendMode(), 1);
    EXPECT_FALSE(rxStates.GetAlphaTestEnable());
    Tevra_Platform_RenderObjectHierarchy::EndRender();
    EXPECT_EQ(rxStates.GetBlendMode(), 0);
}

TEST_F(HierarchyRendererTest, AStripOutsideItsBuffersIsReportedAndNeverDrawn)
{
    struct Case
    {
        const char* pcMessage;
        Tevra_HierarchyStrip xStrip;
    };
    const Case axCases[] = {
        {"vertices out", {4, 0, -1, 40, 20, 2}},      // vertices 40..59 of 48
        {"indices out", {100, 0, -1, 0, 24, 2}},      // indices 0..101 of 68
        {"indices out", {0xFFFFFFFF, 60, -1, 0, 24, 2}}, // a count that would wrap
    };
    for (const Case& rxCase : axCases)
    {
        AddCrane(&rxCase.xStrip);
        Tevra_Animation xCrane("crane");
        AssertCapture xAsserts;
        DrawNode(xCrane, 2);
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage)) << rxCase.pcMessage;
        EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u) << rxCase.pcMessage;
        Tevra_Platform_RenderObjectHierarchy::BeginShadow(xCrane, Tevra_Vector_3(0, 0, 5));
        m_xDevice.Clear();
        Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(2, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity);
        Tevra_Platform_RenderObjectHierarchy::EndShadow();
        EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u) << rxCase.pcMessage;
        Tevra_Platform_RenderObjectHierarchy::Reset();
    }
}

TEST_F(HierarchyRendererTest, ShadowStripsDrawOnlyWhileAShadowIsOpen)
{
    AddCrane();
    Tevra_Animation xCrane("crane");
    {
        AssertCapture xAsserts;
        Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(0, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity);
        EXPECT_TRUE(xAsserts.HasMessage("No object setup, will skip"));
    }
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);
    Tevra_Platform_RenderObjectHierarchy::BeginShadow(xCrane, Tevra_Vector_3(0, 0, 5));
    Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(0, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity);
    Tevra_Platform_RenderObjectHierarchy::EndShadow();
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(m_xDevice.Count("SetStencil 1 2 0 0 0 5"), 1u);
    EXPECT_EQ(m_xDevice.Count("SetStencil 0"), 1u);
}
