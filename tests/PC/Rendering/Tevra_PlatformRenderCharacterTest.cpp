// The character renderer and the per-camera drawing of skins, on a device that records its calls: the skinning
// row by bone count, depth writes and blending by alpha, and when a skin casts its planar shadow.

#include "RenderTestSupport.h"

#include "Independent/Animation/AnimationTestSupport.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace HC = Tevra_HierarchyChunks;

namespace
{
// Floor plane at height 0 for a world whose y axis points down, so a start above the floor has a
// negative y. From y = -2 with a direction of (0, 1, 0) the distance is 2 and the material 1. Rays
// going level or up, starts beneath the floor and floors higher than the length away all report no
// hit and leave both results untouched.
bool FloorBelowCharacter(const Tevra_Vector_3& rxStart, const Tevra_Vector_3& rxDirection, f32 fLength,
                         f32& rfDistance, s16& riMaterial)
{
    // The direction test comes first for a reason of its own: past it, rxDirection.y is above
    // zero, so the division below has a valid divisor.
    if (rxDirection.y <= 0.0f || rxStart.y > 0.0f || -rxStart.y > fLength)
        return false;
    rfDistance = -rxStart.y / rxDirection.y;
    riMaterial = 1;
    return true;
}

// Starts the systems a skin needs, in the order they are later shut down in reverse, and installs
// the hook and ground test that stand in for the game. Tests call LoadSkin first, then create an
// animation named "figure", then Draw it and inspect the calls it returns.
class CharacterRendererTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Animation_System::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_Render::InstallRendererHooks();
        Tevra_EngineLinks::InstallRenderLinks();
        Tevra_Project_Hierarchy::Hooks xGame;
        // The fade value is handed on as the drawing's alpha. That is how SetFadeValue in a test
        // reaches the renderer.
        xGame.pfnRenderCharacter = [](Tevra_Animation& rxAnimation, u32 uMask, u32 uFlags,
                                      const Tevra_Vector_3& rxCentre, f32 fRadius) {
            Tevra_Hierarchy_Render::DrawCharacter(rxAnimation, uMask, uFlags, rxCentre, fRadius,
                                                  rxAnimation.GetFadeValue());
        };
        Tevra_Project_Hierarchy::SetHooks(xGame);
        Tevra_Animation::SetGroundTest(&FloorBelowCharacter);
        // Tests switch this option off and leave it so. Setting it here gives every test of the
        // fixture the same start, with skin shadows on.
        Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(1);
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
    }
    void TearDown() override
    {
        // The ground test and the hooks are installed through static functions and would outlast
        // the fixture, so they are taken out before the systems beneath them shut down.
        Tevra_Animation::SetGroundTest(nullptr);
        Tevra_Project_Hierarchy::SetHooks({});
        Tevra_Platform_Render::Reset();
        Tevra_Material_System::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
        RecordedDeviceTest::TearDown();
    }

    // A two-bone character skin with its column mesh of the material.
    void LoadSkin(s32 iMaterial = -1)
    {
        // The name "figure" ties the parts together: the skin is written under it, the render data
        // is added under its hash, and the tests create their animation with it. Changing one
        // means changing all three.
        HC::Skin xSkin = HC::MakeChainSkin("figure", 2);
        xSkin.iCharacterSections = 1;
        Tevra_ChunkWriter xWriter;
        HC::WriteSkin(xWriter, xSkin);
        HC::WriteSectionBoxes(xWriter, xSkin.xName, HC::MakeSectionBoxes(xSkin));
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "figure.tvx";
        // A failing ASSERT leaves only this function, not the test that called it. It also needs a
        // function returning void, so LoadSkin cannot hand back a result.
        ASSERT_TRUE(xWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        const Tevra_MeshContent::CharacterMesh xMesh = Tevra_MeshContent::MakeChainColumn(2, 0.2f);
        // The strip points straight into xMesh's index array, so xMesh has to stay alive and
        // unchanged until AddRenderData has returned.
        const Tevra_PlatformRenderCharacter::StripData xStrip = {
            xMesh.xIndices.data(), static_cast<u32>(xMesh.xIndices.size()), iMaterial, 0};
        ASSERT_TRUE(Tevra_PlatformRenderCharacter::AddRenderData(Tevra_HashName("figure"), xMesh.xVertices.data(),
                                                                 static_cast<u32>(xMesh.xVertices.size()), &xStrip, 1,
                                                                 nullptr, 0));
    }

    // Places the figure a distance in front of the camera, 2 above the floor; returns the drawing's calls.
    std::vector<std::string> Draw(Tevra_Animation& rxAnimation, f32 fDistance, u32 uFlags = 0)
    {
        // The clear comes before the reset, so whatever the reset sends to the device is part of
        // the returned calls. The reset itself makes each drawing start from the same held states,
        // whatever the one before left.
        m_xDevice.Clear();
        Tevra_Render_States::Get().Reset();
        Tevra_Timers::UpdateFrameTime();
        // There is no separate render call: the drawing happens inside SetTransform, and the calls
        // are complete when it returns. A y of -2 is 2 above the floor at 0.
        rxAnimation.SetTransform(Tevra_Vector_3(0.0f, -2.0f, fDistance), Tevra_Matrix::Identity, uFlags);
        return m_xDevice.xCalls;
    }

    TempFolder m_xFolder;
};

// The depth-write state in force at the first draw.
std::string DepthWritesAtDraw(const std::vector<std::string>& xCalls)
{
    // Returned when a draw comes before any depth-write call, in which case the device still has
    // the state from before the list.
    std::string xState = "unchanged";
    for (const std::string& rxCall : xCalls)
    {
        // Searching backwards from position 0 can match only at the very beginning, so this asks
        // whether the call starts with the name. Later settings replace earlier ones until the
        // first draw ends the search.
        if (rxCall.rfind("SetZWriteEnable", 0) == 0)
            xState = rxCall;
        if (rxCall.rfind("DrawIndexedPrimitive", 0) == 0)
            return xState;
    }
    return "no draw";
}
} // namespace

// Row 10 is taken at version 1.1 with up to 28 bones. One bone more gives row 9, and so does
// version 2.0 even for 4 bones, so both the count and the version have to allow row 10.
TEST(CharacterRenderer, TheSkinningRowFollowsTheBoneCountAndTheDevice)
{
    const struct
    {
        u32 uBones;
        f32 fVersion;
        u32 uRow;
    } axCases[] = {{28, 1.1f, 10}, {29, 1.1f, 9}, {4, 1.1f, 10}, {4, 2.0f, 9}, {64, 3.0f, 9}};
    for (const auto& rxCase : axCases)
        EXPECT_EQ(Tevra_PlatformRenderCharacter::SelectSkinningRow(rxCase.uBones, rxCase.fVersion), rxCase.uRow)
            << rxCase.uBones << " bones, version " << rxCase.fVersion;
}

// The two choices are independent. At alpha 0.4 depth writes are off; at alpha 1 they are on
// again, yet blending is still switched on once, because the material carries FLAG_ALPHA.
TEST_F(CharacterRendererTest, AlphaDecidesDepthWritesAndTheMaterialDecidesBlending)
{
    const s32 iAlphaMaterial = Tevra_Material_System::CreateMaterial();
    ASSERT_GE(iAlphaMaterial, 0);
    Tevra_Material_System::GetMaterial(iAlphaMaterial)->m_uFlags = Tevra_Material_System::FLAG_ALPHA;
    LoadSkin(iAlphaMaterial);
    Tevra_Animation xFigure("figure");
    // At 10 units the skin is near enough for a shadow, whose calls would mix with the skin's own
    // in the counts below.
    Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(0);

    xFigure.SetFadeValue(0.4f, false);
    EXPECT_EQ(DepthWritesAtDraw(Draw(xFigure, 10.0f)), "SetZWriteEnable 0");
    xFigure.SetFadeValue(1.0f, false);
    std::vector<std::string> xCalls = Draw(xFigure, 10.0f);
    EXPECT_EQ(DepthWritesAtDraw(xCalls), "SetZWriteEnable 1");
    EXPECT_EQ(m_xDevice.Count("SetAlphaBlendEnable 1"), 1u);
    EXPECT_TRUE(Tevra_Render::SkinUsesAlpha(*xFigure.GetSkin()));
    EXPECT_FALSE(Tevra_Render::IsSkinOpaque(*xFigure.GetSkin()));
}

// The shadow's cut-off lies between 20 and 30 units. Each shadow shows up twice in the calls, as a
// second indexed draw and as one stencil setup, so a near skin counts 2 draws and a far or
// refusing one 1.
TEST_F(CharacterRendererTest, ANearSkinCastsItsPlanarShadowAndAFarOrRefusingOneDoesNot)
{
    LoadSkin();
    Tevra_Animation xFigure("figure");
    const struct
    {
        const char* pcWhat;
        f32 fDistance;
        u32 uFlags;
        u32 uShadows;
    } axCases[] = {
        {"20 units away", 20.0f, 0, 1},
        {"30 units away", 30.0f, 0, 0},
        {"near, refusing shadows", 20.0f, Tevra_Render::RENDER_NO_SHADOW, 0},
    };
    for (const auto& rxCase : axCases)
    {
        Draw(xFigure, rxCase.fDistance, rxCase.uFlags);
        EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 1u + rxCase.uShadows) << rxCase.pcWhat;
        EXPECT_EQ(m_xDevice.Count("SetStencil 1 2 0 0 0 5"), rxCase.uShadows) << rxCase.pcWhat;
    }
    // Shadows of skins switched off: none even near.
    Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(0);
    Draw(xFigure, 20.0f);
    // Only the leading part of the call is given here, so a stencil setup with other trailing
    // arguments would be counted too.
    EXPECT_EQ(m_xDevice.Count("SetStencil 1"), 0u);
    // No camera in the mask: nothing drawn, no shadow.
    Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(1);
    m_xDevice.Clear();
    // Draw has no parameter for the camera mask, so the hierarchy system is called directly here.
    Tevra_Hierarchy_System::RenderAnimation(xFigure, Tevra_Vector_3(0, -2, 20), Tevra_Matrix::Identity, 0, 0,
                                            Tevra_Vector_3(0, -2, 20), 1.0f, true);
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);
}

// Glossy and reflective skins: a gloss map gives the per-pixel highlight while high-end rendering and its per-pixel
// specular are on, else the gloss facing the camera; a reflective skin adds its reflection in a second draw, which
// leaves every bone's registers as the first draw had them.
TEST_F(CharacterRendererTest, GlossyAndReflectiveSkinsChooseTheirRowsAndKeepTheirBones)
{
    using Materials = Tevra_Material_System;
    const s32 iMaterial = Materials::CreateMaterial();
    LoadSkin(iMaterial);
    Tevra_Animation xFigure("figure");
    // A shadow would be a further draw and add an entry to the rows compared below.
    Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(0);
    // The high-end setting outlives the fixture, so its value is kept here and put back at the
    // end.
    const bool bHighEnd = Tevra_Render::IsHighEndEnvironment();
    ASSERT_TRUE(Tevra_Render::SetHighEndEnvironment(true));
    // xRows holds one pair of shader rows per draw, so its length also fixes the number of draws:
    // two for the reflective skin, one for the others. With the gloss map set, FLAG_BIT16 gives
    // {16, 25}; with per-pixel specular off it falls back to {14, 3}, the pair FLAG_BIT15 gets
    // without a map.
    const struct
    {
        u32 uFlags;
        bool bGlossMap;
        bool bPerPixel;
        std::vector<RowsAtDraw> xRows;
    } axCases[] = {
        {Materials::FLAG_REFLECTIVE, false, true, {{9, -1}, {12, -1}}},
        {Materials::FLAG_BIT15, false, true, {{14, 3}}},
        {Materials::FLAG_BIT16, true, true, {{16, 25}}},
        {Materials::FLAG_BIT16, true, false, {{14, 3}}},
    };
    for (const auto& rxCase : axCases)
    {
        // The mesh was built once with the material's index, so changing the material in place is
        // enough for the next draw to choose anew.
        Materials::GetMaterial(iMaterial)->m_uFlags = rxCase.uFlags;
        Materials::GetMaterial(iMaterial)->m_aiSpecularMapIndex[0] = rxCase.bGlossMap ? 7 : -1;
        Tevra_EnvironmentRenderer_HighEnd::SetPerPixelSpecular(rxCase.bPerPixel);
        // The rows are read back from recorded calls. A shader still remembered from the previous
        // case might not be set again and would then be missing from the list.
        Tevra_Direct3D_Shaders::ForgetCurrent();
        const std::vector<std::string> xCalls = Draw(xFigure, 10.0f);
        EXPECT_EQ(ShaderRowsAtDraws(xCalls), rxCase.xRows) << "flags " << rxCase.uFlags;
        // Between the two draws of the reflective skin nothing is written into the bones' registers (12 on).
        bool bAfterFirstDraw = false;
        for (const std::string& rxCall : xCalls)
        {
            // Stays true once the first draw has been seen, so the check covers all later constant
            // writes, including any after a second draw.
            bAfterFirstDraw = bAfterFirstDraw || rxCall.rfind("DrawIndexedPrimitive", 0) == 0;
            u32 uStart = 0;
            u32 uCount = 0;
            if (bAfterFirstDraw && std::sscanf(rxCall.c_str(), "SetVertexShaderConstantF %u %u", &uStart, &uCount) == 2)
            {
                // A write must end at or before the first bone register or begin behind the last
                // one, with three registers per bone. With bones from 12 on, a write of 2
                // registers at 10 covers 10 and 11 and passes, while 3 at 10 would touch 12 and
                // fail.
                EXPECT_TRUE(uStart + uCount <= Tevra_PlatformRenderCharacter::FIRST_BONE_REGISTER ||
                            uStart >= Tevra_PlatformRenderCharacter::FIRST_BONE_REGISTER +
                                          3 * Tevra_PlatformRenderCharacter::MAX_RENDER_BONES)
                    << rxCall;
            }
        }
    }
    // The last case left per-pixel specular off, so it is switched on again for the tests that
    // follow.
    Tevra_EnvironmentRenderer_HighEnd::SetPerPixelSpecular(true);
    Tevra_Render::SetHighEndEnvironment(bHighEnd);
}
