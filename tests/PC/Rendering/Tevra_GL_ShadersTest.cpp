#include "RenderTestSupport.h"

#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_GL_Device.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using Shaders = Tevra_Direct3D_Shaders;
using ShaderBindings = RecordedDeviceTest;
using ShaderRows = GLDeviceTest;

constexpr Tevra_D3DVertexElement SCREEN_QUAD[] = {
    {0, 0, Tevra_D3DDeclType::FLOAT3, 0, Tevra_D3DDeclUsage::POSITION, 0},
    {0, 12, Tevra_D3DDeclType::FLOAT2, 0, Tevra_D3DDeclUsage::TEXCOORD, 0},
    TEVRA_D3DDECL_END};

// The first written vertex-shader and pixel-shader rows.
u32 FirstWrittenVertexRow()
{
    for (u32 uRow = 0; uRow < Shaders::NUM_VERTEX_SHADERS; ++uRow)
        if (Shaders::IsVertexShaderWritten(uRow))
            return uRow;
    return Shaders::NUM_VERTEX_SHADERS;
}
} // namespace

TEST(ShaderDeclarations, EqualListsShareOneIndexAndTheRegistryKeepsItsOwnCopy)
{
    // The screen-quad rows registered this list already.
    const s32 iKnown = Shaders::RegisterVertexDeclaration(SCREEN_QUAD);
    ASSERT_GE(iKnown, 0);
    const u32 uCount = Shaders::GetVertexDeclarationCount();

    Tevra_D3DVertexElement axCopy[3] = {SCREEN_QUAD[0], SCREEN_QUAD[1], SCREEN_QUAD[2]};
    EXPECT_EQ(Shaders::RegisterVertexDeclaration(axCopy), iKnown);
    axCopy[1].uOffset = 16;
    const s32 iNew = Shaders::RegisterVertexDeclaration(axCopy);
    EXPECT_EQ(iNew, static_cast<s32>(uCount));
    // The caller's array may change or go: what was registered stays as it was.
    axCopy[1].uOffset = 12;
    EXPECT_EQ(Shaders::RegisterVertexDeclaration(axCopy), iKnown);
    axCopy[1].uOffset = 16;
    EXPECT_EQ(Shaders::RegisterVertexDeclaration(axCopy), iNew);

    // Fill the registry with distinct lists; the one after the last slot is refused.
    AssertCapture xAsserts;
    s32 iLast = iNew;
    for (u16 uOffset = 100; Shaders::GetVertexDeclarationCount() < TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS; ++uOffset)
    {
        axCopy[1].uOffset = uOffset;
        iLast = Shaders::RegisterVertexDeclaration(axCopy);
    }
    EXPECT_EQ(iLast, static_cast<s32>(TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS) - 1);
    EXPECT_EQ(xAsserts.Count(), 0u);
    axCopy[1].uOffset = 4000;
    EXPECT_EQ(Shaders::RegisterVertexDeclaration(axCopy), -1);
    EXPECT_TRUE(xAsserts.HasMessage("Maximum number of vertex formats reached!"));
    // Known lists are still found.
    EXPECT_EQ(Shaders::RegisterVertexDeclaration(SCREEN_QUAD), iKnown);
    EXPECT_EQ(Shaders::RegisterVertexDeclaration(nullptr), -1);
    EXPECT_TRUE(xAsserts.HasMessage("Null pointer passed in!"));
}

TEST_F(ShaderBindings, RepeatedRequestsCostNothingButARequestForNone)
{
    const u32 uRow = FirstWrittenVertexRow();
    ASSERT_LT(uRow, Shaders::NUM_VERTEX_SHADERS);
    Shaders::SetPixelShader(Shaders::PIXEL_SHADER_NONE);
    Shaders::SetPixelShader(Shaders::PIXEL_SHADER_NONE);
    EXPECT_EQ(m_xDevice.Matching("SetPixelShader"), (std::vector<std::string>{"SetPixelShader 0", "SetPixelShader 0"}));

    m_xDevice.Clear();
    Shaders::SetPixelShader(9);
    Shaders::SetPixelShader(9);
    EXPECT_EQ(m_xDevice.Matching("SetPixelShader"),
              std::vector<std::string>{"SetPixelShader " + std::to_string(Shaders::GetPixelShaderHandle(9))});

    m_xDevice.Clear();
    Shaders::SetVertexShader(uRow, true);
    Shaders::SetVertexShader(uRow, true);
    EXPECT_EQ(m_xDevice.Count("SetVertexShader"), 1u);
    EXPECT_EQ(m_xDevice.Count("SetVertexDeclaration"), 1u);
    // Software vertex processing is chosen on every request (and never needed here).
    EXPECT_EQ(m_xDevice.Matching("SetSoftwareVertexProcessing"),
              (std::vector<std::string>{"SetSoftwareVertexProcessing 0", "SetSoftwareVertexProcessing 0"}));

    // Fixed-function forgets the current shaders: the same row binds again.
    Shaders::SetFixedFunction(Tevra_Direct3D::QUAD_FVF);
    EXPECT_EQ(Shaders::GetCurrentVertexShader(), Shaders::VERTEX_SHADER_NONE);
    EXPECT_EQ(Shaders::GetCurrentPixelShader(), Shaders::PIXEL_SHADER_CURRENT_NONE);
    m_xDevice.Clear();
    Shaders::SetVertexShader(uRow, true);
    EXPECT_EQ(m_xDevice.Count("SetVertexShader"), 1u);
    EXPECT_EQ(m_xDevice.Count("SetVertexDeclaration"), 1u);
}

TEST_F(ShaderBindings, ARowWithoutAShaderIsReportedWhenSelected)
{
    u32 uEmptyRow = 0;
    while (Shaders::IsPixelShaderWritten(uEmptyRow))
        ++uEmptyRow;
    AssertCapture xAsserts;
    Shaders::SetPixelShader(static_cast<s32>(uEmptyRow));
    EXPECT_TRUE(xAsserts.HasMessage("Requesting a pixel shader that did not assemble"));
    EXPECT_EQ(m_xDevice.Matching("SetPixelShader"), std::vector<std::string>{"SetPixelShader 0"});
    Shaders::SetPixelShader(static_cast<s32>(Shaders::NUM_PIXEL_SHADERS));
    EXPECT_TRUE(xAsserts.HasMessage("Invalid pixel shader requested"));
}

TEST_F(ShaderRows, EveryWrittenRowCompilesAndLinksOnTheDevice)
{
    auto* pxDevice = static_cast<Tevra_GL_Device*>(Tevra_Direct3D::D3DDevice);
    u32 uVertexRows = 0;
    u32 uPixelRows = 0;
    // Each vertex row with the texture-stage combination, each pixel row with a screen-quad vertex row.
    const Tevra_D3DHandle uScreenQuad = Shaders::GetVertexShaderHandle(23);
    ASSERT_NE(uScreenQuad, 0u);
    for (u32 uRow = 0; uRow < Shaders::NUM_VERTEX_SHADERS; ++uRow)
    {
        if (!Shaders::IsVertexShaderWritten(uRow))
            continue;
        ++uVertexRows;
        ASSERT_NE(Shaders::GetVertexShaderHandle(uRow), 0u) << "vertex row " << uRow;
        EXPECT_TRUE(pxDevice->LinkProgram(Shaders::GetVertexShaderHandle(uRow), 0)) << "vertex row " << uRow;
    }
    for (u32 uRow = 0; uRow < Shaders::NUM_PIXEL_SHADERS; ++uRow)
    {
        if (!Shaders::IsPixelShaderWritten(uRow))
            continue;
        ++uPixelRows;
        ASSERT_NE(Shaders::GetPixelShaderHandle(uRow), 0u) << "pixel row " << uRow;
        EXPECT_TRUE(pxDevice->LinkProgram(uScreenQuad, Shaders::GetPixelShaderHandle(uRow))) << "pixel row " << uRow;
    }
    // The screen-pass rows, the particles' heat-haze pair, the water's rows, the environment's rows (the lit and
    // textured pixel rows 17 and 18 among them, and the rows that add photons in the ambient pass: vertex rows 62, 63,
    // pixel rows 35-52) and the mesh renderers' rows 0-4, 7-10, 12-16 and 19 with their pixel rows 1-3 and 25; the
    // sun disc's vertex row 36; the ground cover's and the trees' rows 38-41 with their pixel rows 19 and 20.
    EXPECT_EQ(uVertexRows, 57u);
    EXPECT_EQ(uPixelRows, 48u);

    // Every texture-stage combination, with the quads' vertex format; then with the white default texture in both
    // stages, which the combinations read as a constant.
    Shaders::SetFixedFunction(Tevra_Direct3D::QUAD_FVF);
    for (u32 uPreset = 0; uPreset < 18; ++uPreset)
    {
        pxDevice->SetTextureCombiner(uPreset);
        EXPECT_TRUE(pxDevice->LinkProgram(0, 0)) << "texture-stage preset " << uPreset;
    }
    pxDevice->SetTexture(0, Tevra_Direct3D::GetDefaultTexture());
    pxDevice->SetTexture(1, Tevra_Direct3D::GetDefaultTexture());
    for (u32 uPreset = 0; uPreset < 18; ++uPreset)
    {
        pxDevice->SetTextureCombiner(uPreset);
        EXPECT_TRUE(pxDevice->LinkProgram(0, 0)) << "texture-stage preset " << uPreset << " over white";
    }
    pxDevice->SetTexture(0, 0);
    pxDevice->SetTexture(1, 0);
}

TEST_F(ShaderRows, ARowThatDoesNotCompileIsReportedWithTheCompilersWords)
{
    // Row 10 has no text of its own yet: give it a broken one and make the device objects again.
    ASSERT_FALSE(Shaders::IsPixelShaderWritten(10));
    Shaders::Shutdown();
    Shaders::SetPixelShaderDefinition(10, "void main() { TevraOutput(undeclared); }", 1.1f);
    AssertCapture xAsserts;
    Shaders::Initialise();
    Shaders::SetPixelShaderDefinition(10, nullptr, 1.1f);
    ASSERT_EQ(xAsserts.Count(), 1u);
    EXPECT_NE(xAsserts.Entries()[0].xMessage.find("Errors in pixel shader 10:"), std::string::npos);
    EXPECT_NE(xAsserts.Entries()[0].xMessage.find("undeclared"), std::string::npos) << xAsserts.Entries()[0].xMessage;
    EXPECT_EQ(Shaders::GetPixelShaderHandle(10), 0u);
    EXPECT_NE(Shaders::GetPixelShaderHandle(9), 0u);
}
