// The object-hierarchy renderer on a device that records its calls: strips drawn per node, blending by the
// animation's alpha, strips that do not fit the buffers refused, and shadow strips only while a shadow is open.

#include "RenderTestSupport.h"

#include "Independent/Animation/AnimationTestSupport.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace HC = Tevra_HierarchyChunks;

namespace
{
// SetUp loads a three-node skin named "crane" but no mesh. Each test adds the mesh under the same
// name, so it can choose the strips, and then draws single nodes between BeginRender and EndRender
// or between BeginShadow and EndShadow.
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
        // When an ASSERT fails in SetUp, the test body is not run, so the tests can rely on the
        // skin being loaded.
        ASSERT_TRUE(xWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the renderer first, then the animation system and
        // file access it was started after.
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
        // The extra strip brings no vertices or indices of its own. Its ranges are therefore
        // measured against the two boxes' buffers, 48 vertices and 68 indices.
        if (pxExtra)
            xMesh.xStrips.push_back(*pxExtra);
        ASSERT_TRUE(Tevra_Platform_RenderObjectHierarchy::AddRenderData(
            Tevra_HashName("crane"), xMesh.xVertices.data(), static_cast<u32>(xMesh.xVertices.size()),
            xMesh.xIndices.data(), static_cast<u32>(xMesh.xIndices.size()), xMesh.xStrips.data(),
            static_cast<u32>(xMesh.xStrips.size())));
    }

    void DrawNode(Tevra_Animation& rxAnimation, u16 uNode)
    {
        // BeginRender comes before the clear, so its calls are dropped. What remains in the list
        // comes from RenderStrips and EndRender.
        Tevra_Platform_RenderObjectHierarchy::BeginRender(rxAnimation);
        m_xDevice.Clear();
        Tevra_Platform_RenderObjectHierarchy::RenderStrips(rxAnimation, uNode, Tevra_Vector_3(0, 0, 5),
                                                           Tevra_Matrix::Identity, false);
        Tevra_Platform_RenderObjectHierarchy::EndRender();
    }

    TempFolder m_xFolder;
};
} // namespace

// Both nodes are drawn within one open render. Node 2 has no strips and must return before it
// sends anything, its transform included, which is why the whole call list is checked and not just
// the draws.
TEST_F(HierarchyRendererTest, EachNodeDrawsItsOwnStripsAndANodeWithoutStripsChangesNothing)
{
    AddCrane();
    Tevra_Animation xCrane("crane");
    Tevra_Platform_RenderObjectHierarchy::BeginRender(xCrane);
    m_xDevice.Clear();
    Tevra_Platform_RenderObjectHierarchy::RenderStrips(xCrane, 2, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity,
                                                       false);
    EXPECT_TRUE(m_xDevice.xCalls.empty());
    // The 32 triangles of a strip take 32 + 2 = 34 indices. Starting at 34, node 1's box uses
    // indices 34 to 67, exactly the second half of the 68.
    Tevra_Platform_RenderObjectHierarchy::RenderStrips(xCrane, 1, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity,
                                                       false);
    // Node 1's box: the second 24 vertices, from index 34 on.
    EXPECT_EQ(m_xDevice.Matching("DrawIndexedPrimitive"), std::vector<std::string>{"DrawIndexedPrimitive 4 0 24 24 34 32"});
    Tevra_Platform_RenderObjectHierarchy::EndRender();
    EXPECT_FALSE(Tevra_Platform_RenderObjectHierarchy::IsRenderOpen());
}

// While the render is open, alpha 0.5 selects blend mode 1 and turns the alpha test off; EndRender
// puts blend mode 0 back.
TEST_F(HierarchyRendererTest, AHalfSeeThroughHierarchyIsBlendedWithoutAlphaTest)
{
    AddCrane();
    Tevra_Animation xCrane("crane");
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    xCrane.SetFadeValue(0.5f, false);
    DrawNode(xCrane, 0);
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 1u);
    xCrane.SetFadeValue(0.5f, false);
    // DrawNode would already have ended the render, and with it the blend mode to be looked at, so
    // the render is opened by hand and the states are read before EndRender.
    Tevra_Platform_RenderObjectHierarchy::BeginRender(xCrane);
    Tevra_Platform_RenderObjectHierarchy::RenderStrips(xCrane, 0, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity,
                                                       false);
    EXPECT_EQ(rxStates.GetBlendMode(), 1);
    EXPECT_FALSE(rxStates.GetAlphaTestEnable());
    Tevra_Platform_RenderObjectHierarchy::EndRender();
    EXPECT_EQ(rxStates.GetBlendMode(), 0);
}

// The bad strip is the only one on node 2, so a count of zero draws means that this very strip was
// refused. The normal path and the shadow path are tried in turn, as each has to refuse it.
TEST_F(HierarchyRendererTest, AStripOutsideItsBuffersIsReportedAndNeverDrawn)
{
    struct Case
    {
        const char* pcMessage;
        Tevra_HierarchyStrip xStrip;
    };
    // A strip of n triangles needs n + 2 indices. In the first case 4 + 2 = 6 indices fit, but the
    // vertices end at 40 + 20 = 60. In the last, 0xFFFFFFFF + 2 wraps to 1 in 32 bits, and 60 + 1
    // = 61 would pass a plain comparison with 68, so the sum must not be formed in 32 bits.
    const Case axCases[] = {
        {"vertices out", {4, 0, -1, 40, 20, 2}},      // vertices 40..59 of 48
        {"indices out", {100, 0, -1, 0, 24, 2}},      // indices 0..101 of 68
        {"indices out", {0xFFFFFFFF, 60, -1, 0, 24, 2}}, // a count that would wrap
    };
    for (const Case& rxCase : axCases)
    {
        AddCrane(&rxCase.xStrip);
        Tevra_Animation xCrane("crane");
        // The capture begins after the mesh was added, so the message has to come from the
        // drawing. AddRenderData itself accepts the strip.
        AssertCapture xAsserts;
        DrawNode(xCrane, 2);
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage)) << rxCase.pcMessage;
        EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u) << rxCase.pcMessage;
        Tevra_Platform_RenderObjectHierarchy::BeginShadow(xCrane, Tevra_Vector_3(0, 0, 5));
        m_xDevice.Clear();
        Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(2, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity);
        Tevra_Platform_RenderObjectHierarchy::EndShadow();
        EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u) << rxCase.pcMessage;
        // Every case adds its mesh under the name "crane", so the previous one is removed first.
        // AddRenderData works again after Reset without another Initialise.
        Tevra_Platform_RenderObjectHierarchy::Reset();
    }
}

// The device is not cleared between the steps, so the counts run over the whole test: no draw from
// the refused call, then exactly one from the open shadow.
TEST_F(HierarchyRendererTest, ShadowStripsDrawOnlyWhileAShadowIsOpen)
{
    AddCrane();
    Tevra_Animation xCrane("crane");
    {
        // Limited to this block, so the capture covers just the call that is meant to assert.
        AssertCapture xAsserts;
        Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(0, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity);
        EXPECT_TRUE(xAsserts.HasMessage("No object setup, will skip"));
    }
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);
    Tevra_Platform_RenderObjectHierarchy::BeginShadow(xCrane, Tevra_Vector_3(0, 0, 5));
    Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(0, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity);
    Tevra_Platform_RenderObjectHierarchy::EndShadow();
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 1u);
    // One shadow, opened and closed, gives one stencil setup and one switch-off. A missing
    // switch-off would leave the stencil in force for later draws.
    EXPECT_EQ(m_xDevice.Count("SetStencil 1 2 0 0 0 5"), 1u);
    EXPECT_EQ(m_xDevice.Count("SetStencil 0"), 1u);
}

// A glossy strip and then a reflective one on the same node: each draws once with its own rows, the reflective
// strip after the glossy one gets its eye transform again (the glossy strip put the camera in its first
// register), and the node's plain rows are back afterwards.
TEST_F(HierarchyRendererTest, GlossyAndReflectiveStripsDrawWithTheirRowsAndTheirOwnConstants)
{
    using Materials = Tevra_Material_System;
    Materials::Initialise();
    const bool bHighEnd = Tevra_Render::IsHighEndEnvironment();
    ASSERT_TRUE(Tevra_Render::SetHighEndEnvironment(true));
    Tevra_EnvironmentRenderer_HighEnd::SetPerPixelSpecular(true);
    const s32 iGlossy = Materials::CreateMaterial();
    Materials::GetMaterial(iGlossy)->m_uFlags = Materials::FLAG_BIT15;
    Materials::GetMaterial(iGlossy)->m_aiSpecularMapIndex[0] = 7;
    const s32 iReflective = Materials::CreateMaterial();
    Materials::GetMaterial(iReflective)->m_uFlags = Materials::FLAG_REFLECTIVE;
    Tevra_MeshContent::HierarchyMesh xMesh =
        Tevra_MeshContent::MakeNodeBoxes({Tevra_Vector_3(0.5f, 0.5f, 0.5f), Tevra_Vector_3(0.2f, 0.2f, 0.2f)});
    // AddCrane offers no way to change the boxes' strips, so the mesh is built here and given its
    // materials before it is added.
    xMesh.xStrips[0].m_iMaterial = iGlossy;
    xMesh.xStrips[1].m_iMaterial = iReflective;
    // Moves the second box to node 0, so a single RenderStrips call draws both strips, the glossy
    // one first.
    xMesh.xStrips[1].m_uNodeKey = 0;
    ASSERT_TRUE(Tevra_Platform_RenderObjectHierarchy::AddRenderData(
        Tevra_HashName("crane"), xMesh.xVertices.data(), static_cast<u32>(xMesh.xVertices.size()),
        xMesh.xIndices.data(), static_cast<u32>(xMesh.xIndices.size()), xMesh.xStrips.data(),
        static_cast<u32>(xMesh.xStrips.size())));

    Tevra_Animation xCrane("crane");
    Tevra_Direct3D_Shaders::ForgetCurrent();
    DrawNode(xCrane, 0);
    EXPECT_EQ(ShaderRowsAtDraws(m_xDevice.xCalls), (std::vector<RowsAtDraw>{{8, 25}, {4, 1}}));
    // The search for the constants starts at the first draw, because a write before the glossy
    // strip would not show that the reflective one got its own. If nothing was drawn, the range is
    // empty and the check fails as it should.
    const auto itFirstDraw = std::find_if(m_xDevice.xCalls.begin(), m_xDevice.xCalls.end(), [](const std::string& rxCall) {
        return rxCall.rfind("DrawIndexedPrimitive", 0) == 0;
    });
    EXPECT_NE(std::find(itFirstDraw, m_xDevice.xCalls.end(), "SetVertexShaderConstantF 21 3"), m_xDevice.xCalls.end());
    // Vertex row 2 and no pixel shader are the plain rows the next strip or node expects to find.
    EXPECT_EQ(Tevra_Direct3D_Shaders::GetCurrentVertexShader(), 2u);
    EXPECT_EQ(Tevra_Direct3D_Shaders::GetCurrentPixelShader(), Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS);
    Tevra_Render::SetHighEndEnvironment(bHighEnd);
    // The mesh refers to materials by index, so it goes before they do. TearDown calls Reset once
    // more, so Reset has to put up with being repeated.
    Tevra_Platform_RenderObjectHierarchy::Reset();
    Materials::Shutdown();
}
