/*
 * Builds water vertex packets and sets up the shaders, textures and constants they are drawn with.
 * A packet is filled between BeginPacket and EndPacket with exactly the number of vertices
 * promised, and only then can DrawPacket draw it. A pass starts with BeginRender for states and
 * pixel constants, then calls BeginCamera for each camera before its packets are drawn, and ends
 * with EndRender. The settings come from the current water controller, and a shared 1x1 black
 * texture, created beforehand, fills the stages for which the controller has no texture.
 */
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Water.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <bit>
#include <cmath>
#include <initializer_list>

namespace
{
using Tevra_Maths::TWO_PI;
constexpr u32 STAGE_REFLECTION = 1;
constexpr u32 STAGE_GLINT = 3;

// Zero means not created, which is what CreateBlackTexture and ReleaseBlackTexture test.
Tevra_D3DHandle s_uBlackTexture = 0;
// Notes the stages where SetStageTexture put the black texture directly on the device, so that
// EndRender unbinds those and leaves the rest alone.
bool s_abBlackOnStage[4] = {};

// Takes the pointer by reference and moves it past the four bytes written, so calls in a row lay
// out a vertex.
void WriteF32(u8*& rpucOut, f32 fValue)
{
    Tevra_WriteLE32(rpucOut, std::bit_cast<u32>(fValue));
    rpucOut += 4;
}

// Clamps before rounding, so 300 gives 255 and -5 gives 0. An unclamped 300 would spill into the
// neighbouring channel when PushVertex shifts the colours together. Halves round up: 127.5 becomes
// 128.
u32 RoundColour(f32 fValue)
{
    const f32 fClamped = fValue < 0.0f ? 0.0f : fValue > 255.0f ? 255.0f : fValue;
    return static_cast<u32>(std::lround(fClamped));
}

// A register is four floats, so register 3 starts at float 12. The array's size isn't checked; the
// caller must have room for the register.
void SetVector(f32* pfConstants, u32 uRegister, f32 fX, f32 fY, f32 fZ, f32 fW)
{
    pfConstants[uRegister * 4 + 0] = fX;
    pfConstants[uRegister * 4 + 1] = fY;
    pfConstants[uRegister * 4 + 2] = fZ;
    pfConstants[uRegister * 4 + 3] = fW;
}

// A matrix's columns as four registers (the shaders dot a row vector with each).
void SetTransposed(f32* pfConstants, u32 uRegister, const Tevra_D3DMatrix& rxMatrix)
{
    for (u32 uColumn = 0; uColumn < 4; ++uColumn)
        SetVector(pfConstants, uRegister + uColumn, rxMatrix.m[0][uColumn], rxMatrix.m[1][uColumn],
                  rxMatrix.m[2][uColumn], rxMatrix.m[3][uColumn]);
}

Tevra_D3DSampler Sampler(eTevra_D3DAddress eAddress)
{
    return Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear, eTevra_D3DFilter::None, eAddress,
                            eAddress, 1};
}

// Textures from the controller go through the state cache, while the black texture has no index
// there and is bound on the device itself. The cache is then told that its record of the stage is
// stale, or it could skip a later request for the texture it believes is still bound.
void SetStageTexture(u32 uStage, s32 iTexture, bool bUse)
{
    if (bUse)
    {
        Tevra_Render_States::Get().RequestTextureIndex(static_cast<s32>(uStage), iTexture);
        s_abBlackOnStage[uStage] = false;
        return;
    }
    Tevra_Direct3D::D3DDevice->SetTexture(uStage, s_uBlackTexture);
    Tevra_Render_States::Get().MarkTextureStale(uStage);
    s_abBlackOnStage[uStage] = true;
}
} // namespace

// Also covers a packet dropped while it is being filled, since ReleasePacket unlocks the buffer
// before releasing it.
Tevra_PlatformRenderWater_Packet::~Tevra_PlatformRenderWater_Packet()
{
    Tevra_PlatformRenderWater::ReleasePacket(*this);
}

// ---------------------------------------------------------------------------------------------------------------
// Packets
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PlatformRenderWater::BeginPacket(Tevra_PlatformRenderWater_Packet& rxPacket, u32 uVertexCount)
{
    // Lets a packet be used again: whatever it held is released first, even if the new request
    // then fails.
    ReleasePacket(rxPacket);
    // An empty packet is a success without a buffer. EndPacket accepts it, as 0 written equals 0
    // promised, and DrawPacket returns 0 for it.
    if (uVertexCount == 0)
        return true;
    if (!TEVRA_VERIFY(uVertexCount <= MAX_VERTICES, "Water packet has more vertices than one draw can take"))
        return false;
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    // Without a device the handle is 0 and the check below fails, so pxDevice is known to be valid
    // at the lock.
    rxPacket.m_uVertices = pxDevice ? pxDevice->CreateVertexBuffer(uVertexCount * VERTEX_BYTES, false) : 0;
    if (!TEVRA_VERIFY(rxPacket.m_uVertices, "Could not create water vertex buffer"))
        return false;
    // A pointer that isn't null marks the packet as locked and writable; PushVertex, DrawPacket
    // and ReleasePacket all go by it.
    rxPacket.m_pucNextVertexToWrite = pxDevice->LockBuffer(rxPacket.m_uVertices, false);
    if (!TEVRA_VERIFY(rxPacket.m_pucNextVertexToWrite, "Could not create water vertex buffer"))
    {
        ReleasePacket(rxPacket);
        return false;
    }
    rxPacket.m_uVertexCount = uVertexCount;
    return true;
}

void Tevra_PlatformRenderWater::PushVertex(Tevra_PlatformRenderWater_Packet& rxPacket, f32 fX, f32 fY, f32 fZ,
                                           f32 fRed, f32 fGreen, f32 fBlue, f32 fU, f32 fV)
{
    if (!TEVRA_VERIFY(rxPacket.m_pucNextVertexToWrite, "Water packet is not in a writable state!"))
        return;
    if (!TEVRA_VERIFY(rxPacket.m_uVerticesWritten < rxPacket.m_uVertexCount, "Water packet is already full"))
        return;
    // Works on a copy of the pointer and stores it back, together with the count, once the whole
    // vertex is written. Position takes 12 bytes, colour 4 and texture coordinates 8, so
    // VERTEX_BYTES must be 24.
    u8* pucOut = rxPacket.m_pucNextVertexToWrite;
    WriteF32(pucOut, fX);
    WriteF32(pucOut, fY);
    WriteF32(pucOut, fZ);
    // Packed as alpha, red, green, blue from the top byte down, with alpha always full: red 255,
    // green 128 and blue 0 give 0xFFFF8000.
    Tevra_WriteLE32(pucOut, 0xFF000000u | RoundColour(fRed) << 16 | RoundColour(fGreen) << 8 | RoundColour(fBlue));
    pucOut += 4;
    WriteF32(pucOut, fU);
    WriteF32(pucOut, fV);
    rxPacket.m_pucNextVertexToWrite = pucOut;
    ++rxPacket.m_uVerticesWritten;
}

bool Tevra_PlatformRenderWater::EndPacket(Tevra_PlatformRenderWater_Packet& rxPacket)
{
    // Unlocks whether or not the count is right. Clearing the pointer afterwards keeps
    // ReleasePacket from unlocking a second time and opens the packet to DrawPacket.
    if (rxPacket.m_pucNextVertexToWrite && Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->UnlockBuffer(rxPacket.m_uVertices);
    rxPacket.m_pucNextVertexToWrite = nullptr;
    // Too few vertices would leave part of the buffer unwritten, so the packet is emptied instead
    // of drawn in part. Too many can't occur, because PushVertex refuses them.
    if (!TEVRA_VERIFY(rxPacket.m_uVerticesWritten == rxPacket.m_uVertexCount,
                      "The number of vertices written isn't what you told me it'd be!"))
    {
        ReleasePacket(rxPacket);
        return false;
    }
    return true;
}

void Tevra_PlatformRenderWater::ReleasePacket(Tevra_PlatformRenderWater_Packet& rxPacket)
{
    if (rxPacket.m_uVertices && Tevra_Direct3D::D3DDevice)
    {
        // A buffer still being filled has to be unlocked before it is released.
        if (rxPacket.m_pucNextVertexToWrite)
            Tevra_Direct3D::D3DDevice->UnlockBuffer(rxPacket.m_uVertices);
        Tevra_Direct3D::D3DDevice->ReleaseBuffer(rxPacket.m_uVertices);
    }
    // The fields are cleared even without a device, so releasing twice, or reusing the packet,
    // does no harm.
    rxPacket.m_uVertices = 0;
    rxPacket.m_pucNextVertexToWrite = nullptr;
    rxPacket.m_uVertexCount = 0;
    rxPacket.m_uVerticesWritten = 0;
}

u32 Tevra_PlatformRenderWater::DrawPacket(const Tevra_PlatformRenderWater_Packet& rxPacket)
{
    // A triangle list uses three vertices each and drops the remainder: 7 vertices draw 2
    // triangles.
    const u32 uTriangles = rxPacket.m_uVertexCount / 3;
    // A pointer that isn't null means EndPacket hasn't run and the buffer is still locked, so
    // nothing is drawn. The return value is the number of triangles drawn, 0 in these cases.
    if (uTriangles == 0 || !rxPacket.m_uVertices || rxPacket.m_pucNextVertexToWrite || !Tevra_Direct3D::D3DDevice)
        return 0;
    Tevra_Direct3D::D3DDevice->SetStreamSource(rxPacket.m_uVertices, VERTEX_BYTES);
    Tevra_Direct3D::D3DDevice->DrawPrimitive(eTevra_D3DPrimitive::TriangleList, 0, uTriangles);
    return uTriangles;
}

// ---------------------------------------------------------------------------------------------------------------
// The black texture: stages 1 and 3 add nothing when the controller gives them no texture.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderWater::CreateBlackTexture()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    // Calling this again keeps the existing texture instead of making a second one.
    if (s_uBlackTexture || !pxDevice)
        return;
    s_uBlackTexture = pxDevice->CreateTexture(1, 1, eTevra_D3DFormat::A8R8G8B8, false);
    const u8 aucBlack[4] = {};
    TEVRA_ASSERT(s_uBlackTexture && pxDevice->UpdateTexture(s_uBlackTexture, aucBlack, 4),
                 "Failed to create 1x1 black spot texture");
}

void Tevra_PlatformRenderWater::ReleaseBlackTexture()
{
    if (s_uBlackTexture && Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->ReleaseTexture(s_uBlackTexture);
    // Cleared even when there is no device to release it on, so that CreateBlackTexture can make a
    // new one later.
    s_uBlackTexture = 0;
}

Tevra_D3DHandle Tevra_PlatformRenderWater::GetBlackTexture()
{
    return s_uBlackTexture;
}

u32 Tevra_PlatformRenderWater::ChooseVertexShader()
{
    // Exactly 1.1 still takes the V11 shader; only a higher version takes V20.
    return Tevra_Direct3D_Caps::GetVertexShaderVersion() > 1.1f ? VERTEX_SHADER_V20 : VERTEX_SHADER_V11;
}

s32 Tevra_PlatformRenderWater::ChoosePixelShader(u32 uFlags)
{
    // Below version 1.4 the cross-fade flag has no effect, as the basic shader is used either way.
    if (Tevra_Direct3D_Caps::GetPixelShaderVersion() < 1.4f)
        return PIXEL_SHADER_BASIC;
    return (uFlags & Tevra_Water_Controller::FLAG_CROSS_FADE) ? PIXEL_SHADER_CROSS_FADED : PIXEL_SHADER_ADDED;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderWater::BeginRender
//   Shaders, textures and states of the pass; the pixel constants. The vertex constants follow per camera.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderWater::BeginRender()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    const Tevra_Water_Controller* const pxController = Tevra_Water::GetController();
    // Without a controller nothing is set up, and BeginCamera returns early on the same test.
    if (!pxDevice || !pxController)
        return;
    Tevra_Direct3D_Shaders::SetVertexShader(ChooseVertexShader(), true);
    Tevra_Direct3D_Shaders::SetPixelShader(ChoosePixelShader(pxController->m_uFlags));

    f32 afPixel[4 * 4] = {};
    // Strengths are stored with 128 as full: 128 gives 1.0 and 64 gives 0.5.
    SetVector(afPixel, 0, pxController->m_fReflectionStrength / 128.0f, 0.0f, 0.0f, 0.0f);
    SetVector(afPixel, 1, pxController->m_fGlintStrength / 128.0f, 0.0f, 0.0f, 0.0f);
    SetVector(afPixel, 2, 0.0f, 0.0f, 0.0f, 1.0f);
    SetVector(afPixel, 3, 0.0f, 0.0f, 0.0f, pxController->m_fPixelAlphaParam);
    pxDevice->SetPixelShaderConstantF(0, afPixel, 4);

    SetStageTexture(0, pxController->m_iTexture0, true);
    SetStageTexture(STAGE_REFLECTION, pxController->m_iTexture1,
                    (pxController->m_uFlags & Tevra_Water_Controller::FLAG_TEXTURE1) != 0);
    SetStageTexture(STAGE_GLINT, pxController->m_iTexture3,
                    (pxController->m_uFlags & Tevra_Water_Controller::FLAG_TEXTURE3) != 0);

    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    rxStates.RequestCullMode(0);
    rxStates.RequestBlendMode(0);
    // Blending starts off for each pass, so water without FLAG_BLEND is drawn solid whatever was
    // drawn before it.
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestZEnable(true);
    rxStates.RequestZFunc(0);
    rxStates.RequestZWriteEnable(true);
    if (pxController->m_uFlags & Tevra_Water_Controller::FLAG_BLEND)
    {
        // Premultiplied water: colour + what lies behind x (1 - coverage). No preset has this pair.
        pxDevice->SetAlphaBlendEnable(true);
        // The factor for what lies behind is the source alpha itself, so the pixel's alpha has to
        // hold 1 - coverage already: an alpha of 0.25 keeps a quarter of the background.
        pxDevice->SetBlendFactors(eTevra_D3DBlend::One, eTevra_D3DBlend::SourceAlpha);
        // Blending was switched on directly on the device, so the cache is told, or it could drop
        // a later request to switch it off.
        rxStates.SetAlphaBlendEnable(true);
    }
    pxDevice->SetSamplerState(0, Sampler(eTevra_D3DAddress::Wrap));
    pxDevice->SetSamplerState(STAGE_REFLECTION, Sampler(eTevra_D3DAddress::Wrap));
    // Clamped, unlike the other two stages, so coordinates outside 0 to 1 take the texture's edge
    // and the glint isn't repeated. EndRender sets this stage back to wrap.
    pxDevice->SetSamplerState(STAGE_GLINT, Sampler(eTevra_D3DAddress::Clamp));
    pxDevice->SetFillMode(rxStates.GetFillMode());

    if (Tevra_Fog::IsFogEnabled())
    {
        pxDevice->SetFogColour(Tevra_Fog::GetFogColourARGB());
        pxDevice->SetFogEnable(true);
    }
    else
        pxDevice->SetFogEnable(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformRenderWater::BeginCamera
//   Vertex constants c0..c28 for the current camera (the shader texts in the table read them by these numbers).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformRenderWater::BeginCamera()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    const Tevra_Water_Controller* const pxController = Tevra_Water::GetController();
    if (!pxDevice || !pxController)
        return;
    const Tevra_Water_Controller& c = *pxController;
    constexpr u32 NUM_REGISTERS = 29;
    // Starts as zeros, so registers not filled below, such as 15, and 23 to 28 without fog, are
    // sent as 0 and keep nothing from the camera before.
    f32 af[NUM_REGISTERS * 4] = {};
    SetTransposed(af, 0, Tevra_Direct3D::BuildViewMatrix());
    SetTransposed(af, 4, Tevra_Direct3D::BuildProjectionMatrix());
    SetVector(af, 8, c.m_xWaveFrequencyX.x, c.m_xWaveFrequencyX.y, c.m_xWaveFrequencyX.z, c.m_fGlintStrength / 128.0f);
    SetVector(af, 9, c.m_xWaveAmplitude.x, c.m_xWaveAmplitude.y, c.m_xWaveAmplitude.z, 0.0f);
    SetVector(af, 10, c.m_xWaveFrequencyZ.x, c.m_xWaveFrequencyZ.y, c.m_xWaveFrequencyZ.z, c.m_fVertexAlpha / 128.0f);
    // A distance of 0 gives a factor of 0 instead of infinity; 200 gives 0.005.
    const auto Reciprocal = [](f32 f) { return f != 0.0f ? 1.0f / f : 0.0f; };
    SetVector(af, 11, Reciprocal(c.m_fWaveFadeDistance), Reciprocal(c.m_fDistance2), Reciprocal(c.m_fDistance3),
              c.m_fGlintHeightScale);
    SetVector(af, 12, Tevra_Water::GetWaveCycle(0), Tevra_Water::GetWaveCycle(1), Tevra_Water::GetWaveCycle(2), 0.0f);
    // The last value turns radians into a fraction of a full turn.
    SetVector(af, 13, 1.0f, 0.0f, -1.0f, 1.0f / TWO_PI);
    SetVector(af, 14, 1.5f, 0.5f, 3.0f, 2.0f);
    SetVector(af, 16, c.m_fReflectionStrength, c.m_fNormalY, c.m_fSkyV_Offset, c.m_fSkyV_Scale);

    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    // The angle of the orientation's third column in the x-z plane, so tilting the camera up or
    // down doesn't change it. Divided by TWO_PI below, a quarter turn becomes 0.25.
    const f32 fHeading = std::atan2(rxCamera.m_xOrientation.Get(0, 2), rxCamera.m_xOrientation.Get(2, 2));
    SetVector(af, 17, rxCamera.m_xPosition.x, rxCamera.m_xPosition.y, rxCamera.m_xPosition.z, fHeading / TWO_PI);
    // The last two values are the slope and constant of brightness over height, with the
    // normaliser multiplied in. A base of 100, 2 per unit of height and a normaliser of 0.01 give
    // -0.02 and 1.0, so height 10 comes to 0.8.
    SetVector(af, 18, std::sin(fHeading), std::cos(fHeading),
              -c.m_fBrightnessPerHeight * c.m_fBrightnessNormaliser, c.m_fBrightnessBase * c.m_fBrightnessNormaliser);

    // The weather system has no light of its own yet: the controller's direction serves both settings.
    Tevra_Matrix xLightBasis;
    xLightBasis.FromDirection(c.m_xLightDirection);
    // The first column of the light's basis times the U scale, with the offset last, so one dot
    // product with a vector whose w is 1 gives U. The next register does the same for V with the
    // second column.
    SetVector(af, 19, c.m_fGlintScaleU * xLightBasis.Get(0, 0), c.m_fGlintScaleU * xLightBasis.Get(1, 0),
              c.m_fGlintScaleU * xLightBasis.Get(2, 0), c.m_fGlintOffsetU);
    SetVector(af, 20, c.m_fGlintScaleV * xLightBasis.Get(0, 1), c.m_fGlintScaleV * xLightBasis.Get(1, 1),
              c.m_fGlintScaleV * xLightBasis.Get(2, 1), c.m_fGlintOffsetV);
    SetVector(af, 21, c.m_xLightDirection.x, c.m_xLightDirection.y, c.m_xLightDirection.z, 0.0f);
    // Slope and offset of a fade from 0 at the near depth to 1 at the far one. Near 10 and far 60
    // give 0.02 and -0.2, so depth 35 comes to 0.5. Equal depths give 0 for both instead of a
    // division by zero.
    const f32 fFadeRange = Reciprocal(c.m_fDepthFadeFar - c.m_fDepthFadeNear);
    SetVector(af, 22, fFadeRange, -c.m_fDepthFadeNear * fFadeRange, Tevra_Water::GetWaveCycle(3),
              Tevra_Water::GetWaveCycle(4));

    if (Tevra_Fog::IsFogEnabled())
    {
        const f32 fRange = Tevra_Fog::GetFogRangeReciprocal();
        const f32 fMaximum = Tevra_Fog::GetFogMaximum();
        if (Tevra_Fog::IsUsingFogGraph() && Tevra_Fog::HasFogGraph())
        {
            const f32 fX = Tevra_Fog::GetFogGraphPoint().x;
            const f32 fY = Tevra_Fog::GetFogGraphPoint().y;
            // The first two values turn distance into a fraction of the fog range, 0 at the fog's
            // start; the third is the fraction at which the graph bends.
            SetVector(af, 23, fRange, -Tevra_Fog::GetFogStart() * fRange, fX, 1.0f);
            SetVector(af, 24, Reciprocal(fX), 0.0f, 0.0f, 0.0f);
            // Maps the part beyond the bend onto 0 to 1. With the bend at 0.25 the values are
            // 1.333 and -0.333, so 0.25 gives 0 and 1 gives 1.
            SetVector(af, 25, Reciprocal(1.0f - fX), -fX * Reciprocal(1.0f - fX), 0.0f, 0.0f);
            // Read as cubics with the highest power first, this curve rises from 0 to the graph
            // point's y and the next from there to the maximum, with the same slope of half the
            // maximum where they meet. For y 0.6 and a maximum of 0.8 they are (-0.2, 0.2, 0.6, 0)
            // and (0.2, -0.4, 0.4, 0.6), which add up to 0.6 and 0.8 at their ends.
            SetVector(af, 26, 0.5f * (fMaximum - 2.0f * fY), 0.5f * (2.0f * fY - fMaximum), fY, 0.0f);
            SetVector(af, 27, 0.5f * (2.0f * fY - fMaximum), fMaximum - 2.0f * fY, 0.5f * fMaximum, fY);
        }
        else
        {
            // The bend is put at 2, beyond the range's end at 1, so the first curve serves
            // throughout. Its only coefficient is the maximum, which makes the fog a straight
            // line.
            SetVector(af, 23, fRange, -Tevra_Fog::GetFogStart() * fRange, 2.0f, 1.0f);
            SetVector(af, 24, 1.0f, 0.0f, 0.0f, 0.0f);
            SetVector(af, 26, 0.0f, 0.0f, fMaximum, 0.0f);
        }
        const Tevra_ColourRGBA xFog = Tevra_Fog::GetFogColour();
        SetVector(af, 28, xFog.r, xFog.g, xFog.b, 0.0f);
    }
    pxDevice->SetVertexShaderConstantF(0, af, NUM_REGISTERS);
}

void Tevra_PlatformRenderWater::EndRender()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    // Unbinds the black texture where it was used, so that it doesn't stay on a stage for later
    // draws, and marks the stage stale again because the cache wasn't involved.
    for (u32 uStage : {STAGE_REFLECTION, STAGE_GLINT})
        if (s_abBlackOnStage[uStage])
        {
            pxDevice->SetTexture(uStage, 0);
            Tevra_Render_States::Get().MarkTextureStale(uStage);
            s_abBlackOnStage[uStage] = false;
        }
    pxDevice->SetFogEnable(false);
    pxDevice->SetSamplerState(STAGE_GLINT, Sampler(eTevra_D3DAddress::Wrap));
    // Set outright, not requested, because BeginRender may have changed the blend factors on the
    // device without the cache knowing.
    Tevra_Render_States::Get().SetBlendMode(1);
}
