// Frames of 2D quads on the OpenGL device (SDL's offscreen driver; Mesa's llvmpipe where there is no GPU), at
// 640 x 480: each iteration is one whole frame (begin, the quads, the flush, end and present, then one pixel read
// back so that the frame is finished before the next begins).
//   BM_QuadsThroughTheBatches: the quads go through the eight batches, as the interface draws them.
//   BM_QuadsOneDrawEach:       the peer: the same quads, states and vertices, one draw per quad in the order they
//                              come (what drawing without the batches costs).
// The quads are 12 x 12 pixels at seeded places, with eight keys (four textures by two blend presets) in turn.
// Reported as "quads/s"; the argument is the quads per frame.

#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr s32 QUAD_SCREEN_WIDTH = 640;
constexpr s32 QUAD_SCREEN_HEIGHT = 480;
constexpr u32 NUM_TEXTURES = 4;

struct Scene
{
    std::vector<Tevra_Quad2D> xQuads;
};

// Texture index i is device texture s_auTextures[i]: the interface's quads name their textures by index.
Tevra_D3DHandle s_auTextures[NUM_TEXTURES] = {};

// The device on the main window, headless unless the caller chose a video driver.
bool StartDevice(benchmark::State& rxState)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Tevra_VirtualScreen::Set(QUAD_SCREEN_WIDTH, QUAD_SCREEN_HEIGHT);
    if (!Tevra_Windows::CreateMainWindow(false) || !Tevra_Direct3D::CreateDevice())
    {
        rxState.SkipWithError(Tevra_Direct3D::GetCreateFailure());
        Tevra_Windows::DestroyMainWindow();
        return false;
    }
    return true;
}

void StopDevice()
{
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Windows::DestroyMainWindow();
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
}

Scene MakeScene(u32 uQuads)
{
    Scene xScene;
    u32 auTexels[16];
    for (u32 uTexture = 0; uTexture < NUM_TEXTURES; ++uTexture)
    {
        for (u32 u = 0; u < 16; ++u)
            auTexels[u] = 0xFF000000u | (0x3F << (uTexture * 6)) | (u * 0x0F0F0F);
        s_auTextures[uTexture] = Tevra_Direct3D::D3DDevice->CreateTexture(4, 4, eTevra_D3DFormat::A8R8G8B8, false);
        Tevra_Direct3D::D3DDevice->UpdateTexture(s_auTextures[uTexture], reinterpret_cast<const u8*>(auTexels), 16);
    }
    Tevra_Render_States::SetTextureLookup([](s32 iIndex) -> Tevra_D3DHandle {
        return iIndex >= 0 && iIndex < static_cast<s32>(NUM_TEXTURES) ? s_auTextures[iIndex] : 0u;
    });
    u32 uSeed = 12345;
    const auto Next = [&uSeed]() {
        uSeed = uSeed * 1664525u + 1013904223u;
        return uSeed >> 8;
    };
    for (u32 uQuad = 0; uQuad < uQuads; ++uQuad)
    {
        Tevra_Quad2D xQuad = {};
        xQuad.SetRectangle(static_cast<f32>(Next() % (QUAD_SCREEN_WIDTH - 12)),
                           static_cast<f32>(Next() % (QUAD_SCREEN_HEIGHT - 12)), 12.0f, 12.0f);
        xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xQuad.SetColours(0xFFFFFFFF, 0xC0FFFFFF, 0xFFC0C0C0, 0x80FFFFFF);
        xQuad.m_iTexture = static_cast<s32>(uQuad % NUM_TEXTURES);
        xQuad.m_iBlend = (uQuad / NUM_TEXTURES) % 2 ? 5 : 1;
        xScene.xQuads.push_back(xQuad);
    }
    return xScene;
}

void ReleaseScene()
{
    Tevra_Render_States::SetTextureLookup(nullptr);
    for (Tevra_D3DHandle& ruTexture : s_auTextures)
    {
        Tevra_Direct3D::D3DDevice->ReleaseTexture(ruTexture);
        ruTexture = 0;
    }
}

// The end of a frame: the picture is shown and one pixel read back, which waits for the drawing to finish.
void FinishFrame()
{
    Tevra_Render::EndFrame();
    u8 aucPixel[4];
    Tevra_Direct3D::D3DDevice->SetRenderTarget(0);
    benchmark::DoNotOptimize(Tevra_Direct3D::D3DDevice->ReadPixels(0, 0, 1, 1, aucPixel));
}

void BM_QuadsThroughTheBatches(benchmark::State& rxState)
{
    if (!StartDevice(rxState))
        return;
    Scene xScene = MakeScene(static_cast<u32>(rxState.range(0)));
    for (auto _ : rxState)
    {
        Tevra_Render::BeginFrame();
        for (Tevra_Quad2D xQuad : xScene.xQuads)
            xQuad.Render(false);
        FinishFrame();
    }
    rxState.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(rxState.iterations()) * static_cast<double>(xScene.xQuads.size()),
                           benchmark::Counter::kIsRate);
    ReleaseScene();
    StopDevice();
}

void BM_QuadsOneDrawEach(benchmark::State& rxState)
{
    if (!StartDevice(rxState))
        return;
    Scene xScene = MakeScene(static_cast<u32>(rxState.range(0)));
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // The vertices as the batches write them, two triangles a quad.
    struct Vertex
    {
        f32 fX, fY, fZ, fRhw;
        u32 uColour;
        f32 fU, fV;
    };
    static const u32 s_auCorners[6] = {0, 1, 2, 2, 3, 0};
    for (auto _ : rxState)
    {
        Tevra_Render::BeginFrame();
        Tevra_Direct3D_Shaders::SetFixedFunction(Tevra_Direct3D::QUAD_FVF);
        rxStates.RequestCullMode(0);
        rxStates.RequestZWriteEnable(false);
        for (const Tevra_Quad2D& rxQuad : xScene.xQuads)
        {
            Vertex axVertices[6];
            for (u32 u = 0; u < 6; ++u)
            {
                const u32 uCorner = s_auCorners[u];
                axVertices[u] = Vertex{rxQuad.m_afX[uCorner], rxQuad.m_afY[uCorner], 0.0f, Tevra_Direct3D::QUAD_RHW,
                                       rxQuad.m_auColour[uCorner], rxQuad.m_afU[uCorner], rxQuad.m_afV[uCorner]};
            }
            rxStates.RequestTextureIndex(0, rxQuad.m_iTexture);
            rxStates.RequestBlendMode(rxQuad.m_iBlend);
            Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 2, axVertices,
                                                       sizeof(Vertex));
        }
        FinishFrame();
    }
    rxState.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(rxState.iterations()) * static_cast<double>(xScene.xQuads.size()),
                           benchmark::Counter::kIsRate);
    ReleaseScene();
    StopDevice();
}

BENCHMARK(BM_QuadsThroughTheBatches)->Arg(256)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsOneDrawEach)->Arg(256)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
} // namespace
