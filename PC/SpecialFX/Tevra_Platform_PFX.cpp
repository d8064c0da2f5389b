#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_PFX_Outlines.h"
#include "PC/SpecialFX/Tevra_Platform_PFX_Vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
using Vertices = Tevra_Platform_PFX_Vertices;
using Outlines = Tevra_Platform_PFX_Outlines;

constexpr u32 HEAT_HAZE_VERTEX_SHADER = 33;
constexpr s32 HEAT_HAZE_PIXEL_SHADER = 13;
constexpr s32 DEPTH_LESS_EQUAL = 0;
constexpr s32 DEPTH_ALWAYS = 1;

// The layout of Tevra_PFX_Vertex (shader-table row 33 reads the same).
constexpr Tevra_D3DVertexElement PARTICLE_ELEMENTS[] = {
    {0, 0, Tevra_D3DDeclType::FLOAT3, 0, Tevra_D3DDeclUsage::POSITION, 0},
    {0, 12, Tevra_D3DDeclType::ARGB, 0, Tevra_D3DDeclUsage::COLOUR, 0},
    {0, 16, Tevra_D3DDeclType::FLOAT2, 0, Tevra_D3DDeclUsage::TEXCOORD, 0},
    {0, 24, Tevra_D3DDeclType::FLOAT2, 0, Tevra_D3DDeclUsage::TEXCOORD, 1},
    {0, 32, Tevra_D3DDeclType::FLOAT1, 0, Tevra_D3DDeclUsage::TEXCOORD, 2},
    TEVRA_D3DDECL_END};

// The normal pass: positions through world x view x projection, the colour, the atlas coordinates of the frame
// and of the next one, and the first frame's weight.
constexpr const char* VS_PARTICLES = "void main()\n"
                                     "{\n"
                                     "    gl_Position = TevraClipFromD3D(uWorldViewProjection * vec4(aPosition.xyz, 1.0));\n"
                                     "    vD0 = aColour0;\n"
                                     "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                     "    vT0 = vec4(aTexCoord0.xy, 0.0, 1.0);\n"
                                     "    vT1 = vec4(aTexCoord1.xy, 0.0, 1.0);\n"
                                     "    vT2 = vec4(aTexCoord2.x, 0.0, 0.0, 1.0);\n"
                                     "}\n";

// The particles' pixel programs: the atlas frame by the vertex colour, crossfaded with the next frame by set 2's
// weight where the template crossfades, the colour doubled where it is lit (so that light can brighten). Each
// template's draws bind the program of its two switches, so that a fragment reads only the textures it shows.
#define TEVRA_PARTICLE_PIXELS(read, lit)                                                                          \
    "void main()\n"                                                                                               \
    "{\n" read "    vec4 colour = texel * vD0;\n" lit "    TevraOutput(colour);\n"                                \
    "}\n"
#define TEVRA_PARTICLE_ONE_FRAME "    vec4 texel = texture(s0, vT0.xy);\n"
#define TEVRA_PARTICLE_CROSSFADE "    vec4 texel = mix(texture(s1, vT1.xy), texture(s0, vT0.xy), vT2.x);\n"
#define TEVRA_PARTICLE_LIT "    colour.rgb *= 2.0;\n"
constexpr u32 NUM_PARTICLE_PROGRAMS = 4;
constexpr const char* PS_PARTICLES[NUM_PARTICLE_PROGRAMS] = {
    TEVRA_PARTICLE_PIXELS(TEVRA_PARTICLE_ONE_FRAME, ""),
    TEVRA_PARTICLE_PIXELS(TEVRA_PARTICLE_ONE_FRAME, TEVRA_PARTICLE_LIT),
    TEVRA_PARTICLE_PIXELS(TEVRA_PARTICLE_CROSSFADE, ""),
    TEVRA_PARTICLE_PIXELS(TEVRA_PARTICLE_CROSSFADE, TEVRA_PARTICLE_LIT),
};
#undef TEVRA_PARTICLE_LIT
#undef TEVRA_PARTICLE_CROSSFADE
#undef TEVRA_PARTICLE_ONE_FRAME
#undef TEVRA_PARTICLE_PIXELS

// The program of a template's switches: lit first, crossfading second.
u32 ParticleProgram(bool bLit, bool bCrossfade)
{
    return (bLit ? 1u : 0u) | (bCrossfade ? 2u : 0u);
}

// What the pass made on the device; made when first needed, and made again on a new device.
struct DeviceObjects
{
    Tevra_Direct3D_Device* pxDevice = nullptr;
    Tevra_D3DHandle uVertexShader = 0;
    Tevra_D3DHandle auPixelShaders[NUM_PARTICLE_PROGRAMS] = {};
    Tevra_D3DHandle uDeclaration = 0;
    Tevra_D3DHandle uVertexBuffer = 0;
    Tevra_D3DHandle uIndexBuffer = 0;
    // The particles cut to their frames' outlines: up to eight corners each, drawn as fans.
    Tevra_D3DHandle uCutVertexBuffer = 0;
    Tevra_D3DHandle uCutIndexBuffer = 0;
    Tevra_D3DHandle uCapture = 0;
    u32 uCaptureSize = 0;
};
DeviceObjects s_xObjects;

// The indices given by SetTextureIndices; the registry's own indices of the two names win over them.
s32 s_iAtlasTexture = Tevra_Render_States::TEXTURE_NONE;
s32 s_iNoiseTexture = Tevra_Render_States::TEXTURE_NONE;
f32 s_fHeatHazePhase = 0.0f;
bool s_bPassOpen = false;
bool s_bHeatHazePassOpen = false;
bool s_bCallbacksAdded = false;
// Where the atlas's frames can show, and the atlas's texture index they were found from.
Outlines s_xOutlines;
s32 s_iOutlinedAtlas = Tevra_Render_States::TEXTURE_NONE;

// The heat haze's quads are held until the pass ends: the copy of the picture then covers only the rectangle they
// can read, and none is made when no quad was kept.
struct HazeDraw
{
    f32 afViewProjection[16]; // the camera's view x projection, column by column (vertex constants c0..c3)
    u32 uCamera;
    s32 iZFunc;
    u32 uFirstVertex;
    u32 uParticles;
};
std::vector<Tevra_PFX_Vertex> s_axHazeVertices;
std::vector<HazeDraw> s_axHazeDraws;

Tevra_Platform_PFX::BatchObserver s_pfnObserver = nullptr;
void* s_pObserverUser = nullptr;

using Tevra_Direct3D_Current::Device;

// The texture of the name as the registry knows it now (its index may change when it is released and asked for
// again), else the index given.
s32 LookUpTexture(const char* pcName, s32 iGiven)
{
    const s32 iIndex = Tevra_TextureManagement::FindTexture(Tevra_HashNameNoExtension(pcName));
    return iIndex != Tevra_TextureManagement::TEVRA_TEXTURE_NONE ? iIndex : iGiven;
}

// The atlas's texels as it is made, and its going.
void OnTexels(s32 iIndex, const u32* puTexels, u32 uWidth, u32 uHeight)
{
    if (!puTexels)
    {
        if (iIndex == s_iOutlinedAtlas)
        {
            s_xOutlines.SetAtlas(nullptr, 0, 0);
            s_iOutlinedAtlas = Tevra_Render_States::TEXTURE_NONE;
        }
        return;
    }
    if (iIndex != LookUpTexture(Tevra_Platform_PFX::ATLAS_TEXTURE, s_iAtlasTexture))
        return;
    s_xOutlines.SetAtlas(puTexels, uWidth, uHeight);
    s_iOutlinedAtlas = iIndex;
}

// True when the atlas drawn now is the one the outlines were found from, drawn from its first level.
bool OutlinesFit(s32 iAtlas)
{
    if (!s_xOutlines.IsKnown() || iAtlas != s_iOutlinedAtlas || !s_xObjects.uCutVertexBuffer ||
        !s_xObjects.uCutIndexBuffer)
        return false;
    const Tevra_D3DHandle uTexture = Tevra_Render_States::LookupTexture(iAtlas);
    return uTexture && Device()->GetAlphaCoverage(uTexture) != nullptr;
}

void ReleaseCapture()
{
    if (s_xObjects.uCapture && s_xObjects.pxDevice && s_xObjects.pxDevice == Device())
        Device()->ReleaseTexture(s_xObjects.uCapture);
    s_xObjects.uCapture = 0;
    s_xObjects.uCaptureSize = 0;
}

// The copy is made again at the back buffer's new size after a device reset.
void OnDeviceLost()
{
    ReleaseCapture();
}

void OnDeviceReset()
{
}

void ReleaseObjects()
{
    Tevra_Direct3D_Device* pxDevice = s_xObjects.pxDevice;
    if (pxDevice && pxDevice == Device())
    {
        ReleaseCapture();
        if (s_xObjects.uVertexShader)
            pxDevice->ReleaseVertexShader(s_xObjects.uVertexShader);
        for (Tevra_D3DHandle uPixelShader : s_xObjects.auPixelShaders)
            if (uPixelShader)
                pxDevice->ReleasePixelShader(uPixelShader);
        if (s_xObjects.uDeclaration)
            pxDevice->ReleaseVertexDeclaration(s_xObjects.uDeclaration);
        if (s_xObjects.uVertexBuffer)
            pxDevice->ReleaseBuffer(s_xObjects.uVertexBuffer);
        if (s_xObjects.uIndexBuffer)
            pxDevice->ReleaseBuffer(s_xObjects.uIndexBuffer);
        for (Tevra_D3DHandle uBuffer : {s_xObjects.uCutVertexBuffer, s_xObjects.uCutIndexBuffer})
            if (uBuffer)
                pxDevice->ReleaseBuffer(uBuffer);
    }
    s_xObjects = DeviceObjects();
}

// A fixed index buffer of uCount indices, filled by the builder.
template <u32 uCount>
Tevra_D3DHandle MakeIndexBuffer(Tevra_Direct3D_Device* pxDevice, void (*pfnBuild)(u16*))
{
    const Tevra_D3DHandle uBuffer = pxDevice->CreateIndexBuffer(uCount * sizeof(u16), false);
    if (u8* pucIndices = uBuffer ? pxDevice->LockBuffer(uBuffer, true) : nullptr)
    {
        u16 auIndices[uCount];
        pfnBuild(auIndices);
        std::memcpy(pucIndices, auIndices, sizeof(auIndices));
        pxDevice->UnlockBuffer(uBuffer);
    }
    return uBuffer;
}

// True when the device has everything the normal pass needs.
bool EnsureObjects()
{
    Tevra_Direct3D_Device* pxDevice = Device();
    if (!pxDevice)
        return false;
    if (s_xObjects.pxDevice != pxDevice)
    {
        // Objects of a device that is gone went with it.
        s_xObjects = DeviceObjects();
        s_xObjects.pxDevice = pxDevice;
        char acErrors[512] = {};
        s_xObjects.uVertexShader = pxDevice->CreateVertexShader(VS_PARTICLES, acErrors, sizeof(acErrors));
        TEVRA_ASSERT_FORMATTED(s_xObjects.uVertexShader, ("Particle vertex program: %s", acErrors));
        for (u32 u = 0; u < NUM_PARTICLE_PROGRAMS; ++u)
        {
            s_xObjects.auPixelShaders[u] = pxDevice->CreatePixelShader(PS_PARTICLES[u], acErrors, sizeof(acErrors));
            TEVRA_ASSERT_FORMATTED(s_xObjects.auPixelShaders[u], ("Particle pixel program: %s", acErrors));
        }
        s_xObjects.uDeclaration = pxDevice->CreateVertexDeclaration(PARTICLE_ELEMENTS);
        s_xObjects.uVertexBuffer = pxDevice->CreateVertexBuffer(Vertices::BATCH_VERTICES * sizeof(Tevra_PFX_Vertex), true);
        s_xObjects.uIndexBuffer = MakeIndexBuffer<Vertices::BATCH_PARTICLES * Vertices::INDICES_PER_PARTICLE>(
            pxDevice, &Vertices::BuildIndices);
        s_xObjects.uCutVertexBuffer =
            pxDevice->CreateVertexBuffer(Outlines::BATCH_VERTICES * sizeof(Tevra_PFX_Vertex), true);
        s_xObjects.uCutIndexBuffer = MakeIndexBuffer<Vertices::BATCH_PARTICLES * Outlines::INDICES_PER_PARTICLE>(
            pxDevice, &Outlines::BuildIndices);
    }
    return s_xObjects.uVertexShader && s_xObjects.auPixelShaders[0] && s_xObjects.auPixelShaders[1] &&
           s_xObjects.auPixelShaders[2] && s_xObjects.auPixelShaders[3] && s_xObjects.uDeclaration &&
           s_xObjects.uVertexBuffer && s_xObjects.uIndexBuffer;
}

// The square copy of the picture for the heat haze: its side is the largest power of two within the back
// buffer's width.
bool EnsureCapture()
{
    const u32 uSize = Vertices::GetCaptureSize(Device()->GetBackBufferWidth());
    if (s_xObjects.uCapture && s_xObjects.uCaptureSize == uSize)
        return true;
    ReleaseCapture();
    s_xObjects.uCapture = Device()->CreateTexture(uSize, uSize, eTevra_D3DFormat::X8R8G8B8, true);
    s_xObjects.uCaptureSize = s_xObjects.uCapture ? uSize : 0;
    return TEVRA_VERIFY(s_xObjects.uCapture, "Backbuffer capture texture missing");
}

// The current camera's view x projection, column by column (the haze's vertex constants c0..c3).
void GetHeatHazeTransform(f32 (&rafColumns)[16])
{
    const Tevra_D3DMatrix xViewProjection =
        Tevra_Direct3D::BuildViewMatrix().Multiply(Tevra_Direct3D::BuildProjectionMatrix());
    for (u32 uColumn = 0; uColumn < 4; ++uColumn)
        for (u32 uRow = 0; uRow < 4; ++uRow)
            rafColumns[uColumn * 4 + uRow] = xViewProjection.m[uRow][uColumn];
}

void SetSampler(u32 uStage, eTevra_D3DAddress eAddress)
{
    Device()->SetSamplerState(uStage, Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear,
                                                       eTevra_D3DFilter::None, eAddress, eAddress, 1});
}

// The pass's states and constants; the copy of the picture is made when the pass ends (DrawHeldHaze).
void BeginHeatHazePass()
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    if (!EnsureCapture())
        return;
    s_axHazeVertices.clear();
    s_axHazeDraws.clear();
    rxStates.RequestTextureIndex(1, LookUpTexture(Tevra_Platform_PFX::NOISE_TEXTURE, s_iNoiseTexture));
    Tevra_Direct3D_Shaders::SetVertexShader(HEAT_HAZE_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(HEAT_HAZE_PIXEL_SHADER);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);

    const f32 afPlacement[4] = {0.5f, -0.02f, -0.5f, 1.0f};
    const f32 afNoise[4] = {1.0f, 1.0f, Tevra_Random::GetFloatInRange(-Tevra_Platform_PFX::HEAT_HAZE_JITTER, Tevra_Platform_PFX::HEAT_HAZE_JITTER),
                            s_fHeatHazePhase};
    Device()->SetVertexShaderConstantF(4, afPlacement, 1);
    Device()->SetVertexShaderConstantF(5, afNoise, 1);
    s_fHeatHazePhase += Tevra_Timers::GetGameFrameTime() * Tevra_Platform_PFX::HEAT_HAZE_PHASE_RATE;
    if (s_fHeatHazePhase > 1.0f)
        s_fHeatHazePhase -= 1.0f;
    const f32 afDistortion[4] = {Tevra_Platform_PFX::HEAT_HAZE_DISTORTION_PIXELS / static_cast<f32>(Device()->GetBackBufferWidth()),
                                 Tevra_Platform_PFX::HEAT_HAZE_DISTORTION_PIXELS / static_cast<f32>(Device()->GetBackBufferHeight()),
                                 0.0f, 0.0f};
    Device()->SetPixelShaderConstantF(0, afDistortion, 1);
    SetSampler(1, eTevra_D3DAddress::Wrap);
    SetSampler(2, eTevra_D3DAddress::Clamp);
    s_bHeatHazePassOpen = true;
}

// The capture's texels [x0, x1) x [y0, y1) the held quads can read: their corners on the screen (u from clip x,
// v from clip y as the haze's vertex program maps them), widened by the farthest the noise moves a read and by
// the filter's reach. A corner at or behind the camera's plane can reach anywhere: the whole copy.
struct CaptureRect
{
    u32 uX0, uY0, uX1, uY1;
};
CaptureRect GetHazeCaptureRect(u32 uSize)
{
    const CaptureRect xWhole = {0, 0, uSize, uSize};
    f32 fMinU = 1.0f, fMinV = 1.0f, fMaxU = 0.0f, fMaxV = 0.0f;
    for (const HazeDraw& rxDraw : s_axHazeDraws)
    {
        const f32* pfC = rxDraw.afViewProjection;
        const u32 uEnd = rxDraw.uFirstVertex + rxDraw.uParticles * Vertices::VERTICES_PER_PARTICLE;
        for (u32 uVertex = rxDraw.uFirstVertex; uVertex < uEnd; ++uVertex)
        {
            const Tevra_PFX_Vertex& rxVertex = s_axHazeVertices[uVertex];
            const f32 fX = rxVertex.m_fX, fY = rxVertex.m_fY, fZ = rxVertex.m_fZ;
            const f32 fClipX = fX * pfC[0] + fY * pfC[1] + fZ * pfC[2] + pfC[3];
            const f32 fClipY = fX * pfC[4] + fY * pfC[5] + fZ * pfC[6] + pfC[7];
            const f32 fClipW = fX * pfC[12] + fY * pfC[13] + fZ * pfC[14] + pfC[15];
            if (!(fClipW > 1.0e-4f))
                return xWhole;
            const f32 fU = 0.5f + 0.5f * fClipX / fClipW;
            const f32 fV = 0.5f - 0.5f * fClipY / fClipW;
            if (!std::isfinite(fU) || !std::isfinite(fV))
                return xWhole;
            fMinU = std::min(fMinU, fU);
            fMaxU = std::max(fMaxU, fU);
            fMinV = std::min(fMinV, fV);
            fMaxV = std::max(fMaxV, fV);
        }
    }
    if (fMinU > fMaxU || fMinV > fMaxV)
        return CaptureRect{0, 0, 0, 0};
    // The noise moves a read by at most half the distortion; the filter reads one texel either side. Two texels
    // more cover the rounding of the rasteriser and the interpolation.
    const f32 fSize = static_cast<f32>(uSize);
    const f32 fMarginU = 0.5f * Tevra_Platform_PFX::HEAT_HAZE_DISTORTION_PIXELS * fSize /
                             static_cast<f32>(Device()->GetBackBufferWidth()) +
                         3.0f;
    const f32 fMarginV = 0.5f * Tevra_Platform_PFX::HEAT_HAZE_DISTORTION_PIXELS * fSize /
                             static_cast<f32>(Device()->GetBackBufferHeight()) +
                         3.0f;
    const auto Texel = [fSize](f32 fCoordinate) { return static_cast<u32>(std::clamp(fCoordinate, 0.0f, fSize)); };
    return CaptureRect{Texel(std::floor(std::clamp(fMinU, 0.0f, 1.0f) * fSize - fMarginU)),
                       Texel(std::floor(std::clamp(fMinV, 0.0f, 1.0f) * fSize - fMarginV)),
                       Texel(std::ceil(std::clamp(fMaxU, 0.0f, 1.0f) * fSize + fMarginU)),
                       Texel(std::ceil(std::clamp(fMaxV, 0.0f, 1.0f) * fSize + fMarginV))};
}

// One batch's polygons into the stream, drawn: quads (four corners, two triangles each), or polygons cut to
// their outlines (fans of eight corners, six triangles).
void DrawBatch(const Tevra_PFX_Vertex* pxVertices, u32 uKept, bool bCut = false)
{
    Tevra_Direct3D_Device* pxDevice = Device();
    const Tevra_D3DHandle uVertexBuffer = bCut ? s_xObjects.uCutVertexBuffer : s_xObjects.uVertexBuffer;
    const u32 uCorners = bCut ? Outlines::MAX_CORNERS : Vertices::VERTICES_PER_PARTICLE;
    u8* pucTarget = pxDevice->LockBuffer(uVertexBuffer, true);
    if (!pucTarget)
        return;
    std::memcpy(pucTarget, pxVertices, uKept * uCorners * sizeof(Tevra_PFX_Vertex));
    pxDevice->UnlockBuffer(uVertexBuffer);
    pxDevice->SetStreamSource(uVertexBuffer, sizeof(Tevra_PFX_Vertex));
    pxDevice->SetIndices(bCut ? s_xObjects.uCutIndexBuffer : s_xObjects.uIndexBuffer);
    pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleList, 0, 0, uKept * uCorners, 0,
                                   (uCorners - 2) * uKept);
}

// The held haze quads: the picture behind them copied, then each batch drawn with its camera as it was given.
void DrawHeldHaze()
{
    if (s_axHazeDraws.empty())
        return;
    const CaptureRect xRect = GetHazeCaptureRect(s_xObjects.uCaptureSize);
    if (xRect.uX0 < xRect.uX1 && xRect.uY0 < xRect.uY1 &&
        Device()->StretchBackBufferPart(s_xObjects.uCapture, xRect.uX0, xRect.uY0, xRect.uX1, xRect.uY1))
    {
        Tevra_Render_States& rxStates = Tevra_Render_States::Get();
        Device()->SetTexture(2, s_xObjects.uCapture);
        rxStates.MarkTextureStale(2);
        const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
        for (const HazeDraw& rxDraw : s_axHazeDraws)
        {
            if (Tevra_Camera::GetCurrentCameraIndex() != rxDraw.uCamera)
                Tevra_Camera::SetCurrentCamera(rxDraw.uCamera);
            Tevra_Direct3D::SetCameraViewport();
            Device()->SetVertexShaderConstantF(0, rxDraw.afViewProjection, 4);
            rxStates.RequestZFunc(rxDraw.iZFunc);
            DrawBatch(&s_axHazeVertices[rxDraw.uFirstVertex], rxDraw.uParticles);
        }
        if (uPreviousCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uPreviousCamera)
            Tevra_Camera::SetCurrentCamera(uPreviousCamera);
    }
    s_axHazeVertices.clear();
    s_axHazeDraws.clear();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_PFX::Initialise
//   Both textures are asked for in the group that lives for the whole run, so level resets keep them.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_PFX::Initialise()
{
    Tevra_PlatformTextureManagement::SetTexelObserver(&OnTexels);
    if (Tevra_TextureManagement::IsInitialised())
    {
        Tevra_TextureManagement::RequestTexture(ATLAS_TEXTURE, Tevra_TextureManagement::LOAD_GROUP_PERMANENT);
        Tevra_TextureManagement::RequestTexture(NOISE_TEXTURE, Tevra_TextureManagement::LOAD_GROUP_PERMANENT);
    }
    if (!s_bCallbacksAdded)
    {
        Tevra_Direct3D::AddDeviceCallbacks(&OnDeviceLost, &OnDeviceReset);
        s_bCallbacksAdded = true;
    }
    s_fHeatHazePhase = 0.0f;
}

void Tevra_Platform_PFX::Shutdown()
{
    if (s_bCallbacksAdded)
    {
        Tevra_Direct3D::RemoveDeviceCallbacks(&OnDeviceLost, &OnDeviceReset);
        s_bCallbacksAdded = false;
    }
    Tevra_PlatformTextureManagement::SetTexelObserver(nullptr);
    s_xOutlines.SetAtlas(nullptr, 0, 0);
    s_iOutlinedAtlas = Tevra_Render_States::TEXTURE_NONE;
    ReleaseObjects();
}

void Tevra_Platform_PFX::Reset()
{
}

bool Tevra_Platform_PFX::HasHeatHaze()
{
    return true;
}

void Tevra_Platform_PFX::SetTextureIndices(s32 iAtlas, s32 iNoise)
{
    s_iAtlasTexture = iAtlas;
    s_iNoiseTexture = iNoise;
}

u32 Tevra_Platform_PFX::GetCaptureSize()
{
    return s_xObjects.uCaptureSize;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_PFX::BeginRender
//   The atlas goes on stages 0 and 1 (stage 1 carries a cross-fade's second frame).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_PFX::BeginRender()
{
    s_bPassOpen = false;
    s_bHeatHazePassOpen = false;
    if (!EnsureObjects())
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    const s32 iAtlas = LookUpTexture(ATLAS_TEXTURE, s_iAtlasTexture);
    rxStates.RequestTextureIndex(0, iAtlas);
    rxStates.RequestTextureIndex(1, iAtlas);
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestCullMode(0);
    if (Tevra_PFX_System::IsHeatHazePass())
    {
        BeginHeatHazePass();
        s_bPassOpen = s_bHeatHazePassOpen;
        return;
    }
    Tevra_Direct3D_Device* pxDevice = Device();
    pxDevice->SetVertexDeclaration(s_xObjects.uDeclaration);
    pxDevice->SetVertexShader(s_xObjects.uVertexShader);
    pxDevice->SetPixelShader(s_xObjects.auPixelShaders[ParticleProgram(false, false)]);
    Tevra_Direct3D_Shaders::ForgetCurrent();
    SetSampler(0, eTevra_D3DAddress::Clamp);
    SetSampler(1, eTevra_D3DAddress::Clamp);
    s_bPassOpen = true;
}

void Tevra_Platform_PFX::EndRender()
{
    if (!Device() || !s_bPassOpen)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    if (s_bHeatHazePassOpen)
        DrawHeldHaze();
    rxStates.RequestZWriteEnable(true);
    if (s_bHeatHazePassOpen)
        rxStates.SetTexture(2, Tevra_Render_States::TEXTURE_NONE);
    // The next renderer sets up its own vertex processing; no shader of this pass stays selected.
    Device()->SetVertexShader(0);
    Device()->SetPixelShader(0);
    Tevra_Direct3D_Shaders::ForgetCurrent();
    s_bPassOpen = false;
    s_bHeatHazePassOpen = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_PFX::DrawParticles
//   For each camera that has the effect in view, in batches of 16 particles: one draw per batch of what it kept.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_PFX::DrawParticles(Tevra_PFX_Effect& rxEffect, const Tevra_PFX_Particle* pxParticles, u32 uCount,
                                       const Tevra_PFX_ParticleTemplate* pxTemplate, const Tevra_Vector_4& rxColour)
{
    if (!TEVRA_VERIFY(pxParticles, "Null particle pointer given") ||
        !TEVRA_VERIFY(pxTemplate, "Null particle template pointer given") || uCount == 0)
        return;
    const bool bDraw = s_bPassOpen && Device();
    // Blended by their alpha, particles are drawn over the parts of their frames that can show.
    const u32 uBlend = pxTemplate->m_uBlendMode;
    const bool bCut = bDraw && !s_bHeatHazePassOpen &&
                      (uBlend == Tevra_Render_States::BLEND_ALPHA || uBlend == Tevra_Render_States::BLEND_ADDITIVE) &&
                      !(pxTemplate->m_uFlags & Tevra_PFX_ParticleTemplate::FLAG_CROSSFADE) &&
                      OutlinesFit(LookUpTexture(ATLAS_TEXTURE, s_iAtlasTexture));
    const s32 iZFunc = (rxEffect.GetFlags() & Tevra_PFX_Effect::FLAG_DEPTH_ALWAYS) ? DEPTH_ALWAYS : DEPTH_LESS_EQUAL;
    if (bDraw)
    {
        Tevra_Render_States& rxStates = Tevra_Render_States::Get();
        if (!s_bHeatHazePassOpen)
        {
            const bool bLit = pxTemplate->m_uFlags & Tevra_PFX_ParticleTemplate::FLAG_LIT;
            const bool bCrossfade = (pxTemplate->m_uFlags & Tevra_PFX_ParticleTemplate::FLAG_CROSSFADE) &&
                                    pxTemplate->m_uNumTextureFrames >= 2;
            Device()->SetPixelShader(s_xObjects.auPixelShaders[ParticleProgram(bLit, bCrossfade)]);
            rxStates.RequestBlendMode(static_cast<s32>(pxTemplate->m_uBlendMode));
        }
        if (!s_bHeatHazePassOpen)
            rxStates.RequestZFunc(iZFunc);
    }

    const u32 uInView = rxEffect.GetVisibilityMask(true);
    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    Tevra_PFX_Vertex axVertices[Vertices::BATCH_VERTICES];
    Tevra_PFX_Vertex axCut[Outlines::BATCH_VERTICES];
    for (u32 uCamera = 0; uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        if (!((uInView >> uCamera) & 1))
            continue;
        Tevra_Camera::SetCurrentCamera(uCamera);
        f32 afViewProjection[16] = {};
        if (bDraw && s_bHeatHazePassOpen)
            GetHeatHazeTransform(afViewProjection);
        else if (bDraw)
            Tevra_Direct3D::SetCameraViewport();
        const Vertices::View xView = Vertices::GetCurrentView();
        for (u32 uFirst = 0; uFirst < uCount; uFirst += Vertices::BATCH_PARTICLES)
        {
            const u32 uLeft = uCount - uFirst;
            const u32 uBatch = uLeft < Vertices::BATCH_PARTICLES ? uLeft : Vertices::BATCH_PARTICLES;
            const u32 uKept =
                Vertices::BuildBatch(rxEffect, pxParticles + uFirst, uBatch, *pxTemplate, rxColour, xView, axVertices);
            if (uKept == 0)
                continue;
            if (s_pfnObserver)
                s_pfnObserver(axVertices, uKept * Vertices::VERTICES_PER_PARTICLE, *pxTemplate, uCamera, s_pObserverUser);
            if (bDraw && s_bHeatHazePassOpen)
            {
                HazeDraw xDraw = {{}, uCamera, iZFunc, static_cast<u32>(s_axHazeVertices.size()), uKept};
                std::memcpy(xDraw.afViewProjection, afViewProjection, sizeof(afViewProjection));
                s_axHazeDraws.push_back(xDraw);
                s_axHazeVertices.insert(s_axHazeVertices.end(), axVertices,
                                        axVertices + uKept * Vertices::VERTICES_PER_PARTICLE);
            }
            else if (bCut)
            {
                u32 uShown = 0;
                for (u32 uQuad = 0; uQuad < uKept; ++uQuad)
                    if (s_xOutlines.Cut(axVertices + uQuad * Vertices::VERTICES_PER_PARTICLE,
                                        axCut + uShown * Outlines::MAX_CORNERS))
                        ++uShown;
                if (uShown)
                    DrawBatch(axCut, uShown, true);
            }
            else if (bDraw)
                DrawBatch(axVertices, uKept);
            Tevra_Render::AddPolygons(2 * uKept, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
        }
    }
    if (uPreviousCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uPreviousCamera)
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
}

void Tevra_Platform_PFX::SetBatchObserver(BatchObserver pfnObserver, void* pUser)
{
    s_pfnObserver = pfnObserver;
    s_pObserverUser = pUser;
}
