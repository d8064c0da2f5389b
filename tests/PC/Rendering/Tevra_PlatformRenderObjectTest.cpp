// The object renderer's choices, on a device that records its calls: the level of detail by distance, and the
// drawing mode a see-through instance gets whatever its material says.

#include "RenderTestSupport.h"

#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"

#include <gtest/gtest.h>

namespace
{
using ObjectRendererTest = RecordedDeviceTest;
} // namespace

// A level holds from its own switch distance, inclusive, up to the next level's. With switches at
// 10 and 30, a distance of 9.999 still gives the first level, 10 the second and 30 the third. The
// last level has no upper end, so a distance of a million keeps it.
TEST(ObjectRenderer, ALevelIsUsedFromExactlyItsSwitchDistance)
{
    Tevra_ObjectLOD xFirst;
    Tevra_ObjectLOD* pxSecond = new Tevra_ObjectLOD;
    Tevra_ObjectLOD* pxThird = new Tevra_ObjectLOD;
    pxSecond->m_fLODDistance = 10.0f;
    pxThird->m_fLODDistance = 30.0f;
    xFirst.m_pxNextLOD = pxSecond;
    pxSecond->m_pxNextLOD = pxThird;
    const struct
    {
        f32 fDistance;
        const Tevra_ObjectLOD* pxLevel;
    } axCases[] = {{0.0f, &xFirst}, {9.999f, &xFirst}, {10.0f, pxSecond}, {29.9f, pxSecond}, {30.0f, pxThird},
                   {1e6f, pxThird}};
    for (const auto& rxCase : axCases)
        EXPECT_EQ(Tevra_PlatformRenderObject::SelectLevel(&xFirst, rxCase.fDistance), rxCase.pxLevel)
            << rxCase.fDistance;
    // The list owns its levels; the test's own were made with the plain allocator.
    xFirst.m_pxNextLOD = nullptr;
    // Both links are cut before the deletes, so no level still points at one that is being freed.
    pxSecond->m_pxNextLOD = nullptr;
    delete pxThird;
    delete pxSecond;
}

// The instance's alpha outranks the material's alpha flag. At 128/255, about 0.5, the first alpha
// reference set is 10; at 1 the same material gets 128.
TEST_F(ObjectRendererTest, ASeeThroughObjectIsBlendedWithReference10WhateverItsMaterial)
{
    // The fixture is a plain alias without a SetUp of its own, so the test starts the material
    // system and has to shut it down itself.
    Tevra_Material_System::Initialise();
    const s32 iMaterial = Tevra_Material_System::CreateMaterial();
    ASSERT_GE(iMaterial, 0);
    Tevra_Material_System::GetMaterial(iMaterial)->m_uFlags = Tevra_Material_System::FLAG_ALPHA;
    const Tevra_MeshContent::ObjectLevel xCube =
        Tevra_MeshContent::MakeBoxLevel(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0.5f, 0.5f, 0.5f), 0.0f, iMaterial);
    const Tevra_PlatformRenderObject::LevelData xLevel = xCube.Data();
    ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(0xAB, &xLevel, 1));
    // The shape is created with the key the render data was added under, which is how
    // GetRenderData finds the level.
    Tevra_Shape xShape(0xAB);
    const Tevra_ObjectLOD* pxLevel = Tevra_PlatformRenderObject::GetRenderData(xShape);
    ASSERT_TRUE(pxLevel);
    const f32 afOffset[2] = {0.0f, 0.0f};
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    for (const f32 fAlpha : {128.0f / 255.0f, 1.0f})
    {
        // The order matters: resetting the states can itself send an alpha reference of 10.
        // Cleared afterwards, the list starts with the draw's own reference, which is the one
        // xRefs.front() has to be.
        rxStates.Reset();
        m_xDevice.Clear();
        Tevra_PlatformRenderObject::RenderBasic(*pxLevel, Tevra_Vector_3(0, 0, 5), Tevra_Matrix::Identity, afOffset,
                                                fAlpha, Tevra_Vector_3(1, 1, 1), Tevra_Render_States::TEXTURE_NONE);
        ASSERT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 1u);
        // Blending is on for both (the material's texture is not alpha-blended, so alpha 1 tests at 128 instead).
        const std::vector<std::string> xRefs = m_xDevice.Matching("SetAlphaRef");
        ASSERT_FALSE(xRefs.empty());
        EXPECT_EQ(xRefs.front(), fAlpha < 1.0f ? "SetAlphaRef 10" : "SetAlphaRef 128") << fAlpha;
        // Blending must be switched on at least once for the see-through pass, and the call must
        // not appear at all at alpha 1.
        EXPECT_EQ(m_xDevice.Count("SetAlphaBlendEnable 1") > 0, fAlpha < 1.0f) << fAlpha;
    }
    // The render data names the material by index, so it is dropped before the material system
    // goes.
    Tevra_PlatformRenderObject::Reset();
    Tevra_Material_System::Shutdown();
}

// Reflections and highlights: a reflective material draws its base and its reflection in one pass (never the lit
// base twice); a self-illuminated one keeps its glow and no reflection; a gloss map draws the per-pixel highlight
// only while high-end rendering and its per-pixel specular are on.
TEST_F(ObjectRendererTest, ReflectiveAndGlossyMaterialsChooseTheirShadersInOneDraw)
{
    using Materials = Tevra_Material_System;
    Materials::Initialise();
    const bool bHighEnd = Tevra_Render::IsHighEndEnvironment();
    ASSERT_TRUE(Tevra_Render::SetHighEndEnvironment(true));
    // The table also fixes which feature wins. Self-illumination beats reflection, giving {1, -1},
    // and reflection beats the gloss map, giving {3, 1} even with map and per-pixel specular on.
    // FLAG_ALPHA changes only the second row of a reflective material, from 1 to 2. FLAG_BIT16
    // reaches {7, 25} only with both the map and per-pixel specular; without either one it draws
    // like the self-illuminated case.
    const struct
    {
        u32 uFlags;
        bool bGlossMap;
        bool bPerPixel;
        RowsAtDraw xRows;
    } axCases[] = {
        {Materials::FLAG_REFLECTIVE, false, true, {3, 1}},
        {Materials::FLAG_REFLECTIVE | Materials::FLAG_ALPHA, false, true, {3, 2}},
        {Materials::FLAG_REFLECTIVE | Materials::FLAG_SELF_ILLUMINATED, false, true, {1, -1}},
        {Materials::FLAG_REFLECTIVE | Materials::FLAG_BIT16, true, true, {3, 1}},
        {Materials::FLAG_BIT16, true, true, {7, 25}},
        {Materials::FLAG_BIT16, true, false, {1, -1}},
        {Materials::FLAG_BIT16, false, true, {1, -1}},
    };
    // Raised before each use, so the seven cases register shapes 0x101 to 0x107 and no case draws
    // the mesh of another.
    u32 uShape = 0x100;
    for (const auto& rxCase : axCases)
    {
        // The material index is built into the mesh, so each case makes its material first and
        // then a box that refers to it.
        const s32 iMaterial = Materials::CreateMaterial();
        Tevra_Material* pxMaterial = Materials::GetMaterial(iMaterial);
        pxMaterial->m_uFlags = rxCase.uFlags;
        pxMaterial->m_aiSpecularMapIndex[0] = rxCase.bGlossMap ? 7 : -1;
        const Tevra_MeshContent::ObjectLevel xCube = Tevra_MeshContent::MakeBoxLevel(
            Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0.5f, 0.5f, 0.5f), 0.0f, iMaterial);
        const Tevra_PlatformRenderObject::LevelData xLevel = xCube.Data();
        ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(++uShape, &xLevel, 1));
        Tevra_EnvironmentRenderer_HighEnd::SetPerPixelSpecular(rxCase.bPerPixel);
        ASSERT_EQ(Tevra_EnvironmentRenderer_HighEnd::GetPerPixelSpecular(), rxCase.bPerPixel);
        // States and shaders are put back before the clear, so the list holds nothing but the
        // draw. Forgetting the shaders also makes the draw set its rows again, even when the
        // previous case used the same ones.
        Tevra_Render_States::Get().Reset();
        Tevra_Direct3D_Shaders::ForgetCurrent();
        m_xDevice.Clear();
        const f32 afOffset[2] = {0.0f, 0.0f};
        // Find's result is dereferenced at once; the ASSERT on AddRenderData above is what makes
        // sure that there is something to find.
        Tevra_PlatformRenderObject::RenderBasic(*Tevra_PlatformRenderObject::Find(uShape), Tevra_Vector_3(0, 0, 5),
                                                Tevra_Matrix::Identity, afOffset, 1.0f, Tevra_Vector_3(1, 1, 1),
                                                Tevra_Render_States::TEXTURE_NONE);
        // Comparing with a list of one entry checks the number of draws along with the rows: a
        // second pass would make the list longer and fail.
        EXPECT_EQ(ShaderRowsAtDraws(m_xDevice.xCalls), std::vector<RowsAtDraw>{rxCase.xRows})
            << "flags " << rxCase.uFlags << (rxCase.bGlossMap ? ", gloss map" : "")
            << (rxCase.bPerPixel ? ", per-pixel" : "");
        // One past the last valid index stands for no pixel shader, so a draw that used one must
        // have switched it off again before returning.
        EXPECT_EQ(Tevra_Direct3D_Shaders::GetCurrentPixelShader(), Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS);
    }
    Tevra_EnvironmentRenderer_HighEnd::SetPerPixelSpecular(true);
    Tevra_Render::SetHighEndEnvironment(bHighEnd);
    Tevra_PlatformRenderObject::Reset();
    Materials::Shutdown();
}
