// Water: the wave clocks, the WTCN and WTPK chunks written by the content writer and loaded through the chunk
// loader, packets and their refusals, which surfaces each camera draws (recording device), and a pool of water
// drawn on the real OpenGL device and compared with its reference picture.

#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_Water.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/RecordingDevice.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <cmath>
#include <vector>

namespace
{
using Tevra_RenderChunks::WaterVertex;

// A square of water (two triangles) at height y over x and z in x0..x1, z0..z1.
std::vector<WaterVertex> Square(f32 fX0, f32 fX1, f32 fZ0, f32 fZ1, f32 fY, f32 fRed, f32 fGreen, f32 fBlue)
{
    // The corners are shared by two triangles that meet along b to c and turn the same way. The
    // texture coordinates run from 0 to 4 whatever the size, so a texture repeats four times along
    // each side.
    const WaterVertex a{fX0, fY, fZ0, fRed, fGreen, fBlue, 0.0f, 0.0f};
    const WaterVertex b{fX1, fY, fZ0, fRed, fGreen, fBlue, 4.0f, 0.0f};
    const WaterVertex c{fX0, fY, fZ1, fRed, fGreen, fBlue, 0.0f, 4.0f};
    const WaterVertex d{fX1, fY, fZ1, fRed, fGreen, fBlue, 4.0f, 4.0f};
    return {a, c, b, b, c, d};
}

// Two modules side by side along x (0..10 and 10..20), each seeing only itself unless linked.
Tevra_CollisionChunks::Environment TwoPools()
{
    Tevra_CollisionChunks::Environment xEnvironment;
    xEnvironment.xName = "Pools";
    // The box is the same in both modules and local to each. The offset puts the second one at 10
    // to 20 along x.
    for (f32 fX : {0.0f, 10.0f})
    {
        Tevra_CollisionChunks::Module xModule;
        xModule.xName = "Pool";
        xModule.xOffset = Tevra_Vector_3(fX, 0.0f, 0.0f);
        xModule.xMesh.AddBox(Tevra_BoundingBox(0.0f, 10.0f, 0.0f, 4.0f, 0.0f, 10.0f));
        xEnvironment.xModules.push_back(xModule);
    }
    return xEnvironment;
}

// Runs the water code on a device that records its calls, so draws can be counted without a
// picture.
class WaterTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_Camera::ResetTable();
        // The device must exist before the water starts. The readers are registered last, so a
        // chunk cannot reach the water before it is initialised.
        ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&m_xDevice));
        Tevra_Water::Initialise();
        Tevra_Water::RegisterChunkReaders();
    }
    // Surfaces go before the water shuts down, and both chunk readers are set to null so that
    // later tests do not call into it. The device is released while m_xDevice, a member, still
    // exists.
    void TearDown() override
    {
        Tevra_Water::Reset();
        Tevra_Water::Shutdown();
        Tevra_Chunk_Loaders::RegisterChunkReader(Tevra_MakeChunkID("WTCN"), nullptr);
        Tevra_Chunk_Loaders::RegisterChunkReader(Tevra_MakeChunkID("WTPK"), nullptr);
        Tevra_Direct3D::ReleaseDevice();
        Tevra_Camera::ResetTable();
        CollisionTest::TearDown();
    }

    // Each packet is a pair of module index and vertices. The environment is written first because
    // the links and packets refer to its modules by index. Returns false if the environment cannot
    // be written or the chunks do not load.
    bool LoadWater(const std::vector<std::vector<u32>>& xLinks,
                   const std::vector<std::pair<s32, std::vector<WaterVertex>>>& xPackets)
    {
        Tevra_ChunkWriter xChunks(false);
        if (!Tevra_CollisionChunks::WriteEnvironment(xChunks, TwoPools()))
            return false;
        Tevra_RenderChunks::WriteModuleLinks(xChunks, xLinks);
        for (const auto& rxPacket : xPackets)
            Tevra_RenderChunks::WriteWaterPacket(xChunks, rxPacket.first, rxPacket.second);
        return LoadChunks(xChunks);
    }

    // The camera in module iModule, its visibility worked out from there.
    static void SeeFrom(s32 iModule)
    {
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        // Puts the camera at the middle of the module in x and z: module 1 gives x = 15. At y = -2
        // it is outside the box, which spans 0 to 4, so the module is given by index below.
        Tevra_Camera::SetPosition(Tevra_Vector_3(5.0f + 10.0f * static_cast<f32>(iModule), -2.0f, 5.0f));
        Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);
        Tevra_Module_System::UpdateModuleIndex(nullptr, &iModule);
    }

    RecordingDevice m_xDevice;
};
} // namespace

TEST_F(WaterTest, WaveClocksWrapOnceAndScrollClocksKeepTheirFraction)
{
    Tevra_Water_Controller& rxController = *Tevra_Water::GetController();
    rxController.m_fWaterCycleScale1 = 1.0f;
    rxController.m_fScrollSpeedU = 1.0f;
    // Clock 0 is a wave clock: 0.95 + 0.1 = 1.05, which wraps to 0.05. Clock 3 is a scroll clock:
    // 2.2 + 0.1 = 2.3, of which the fraction 0.3 is kept.
    Tevra_Water::SetWaveCycle(0, 0.95f);
    Tevra_Water::SetWaveCycle(3, 2.2f);
    Tevra_Water::UpdateWaveCycle(0.1f);
    EXPECT_NEAR(Tevra_Water::GetWaveCycle1(), 0.05f, 1e-5f);
    EXPECT_NEAR(Tevra_Water::GetWaveCycle(3), 0.3f, 1e-5f);

    // A step of a whole cycle or more is reported, and the clock still moves (wrapping once).
    rxController.SetDefaults();
    Tevra_Water::SetWaveCycle(0, 0.0f);
    InputRefusalCapture xRefusals;
    // The default rate makes 15 seconds a step of 1.05 cycles, that is 0.07 a second. One wrap
    // leaves 0.05.
    Tevra_Water::UpdateWaveCycle(15.0f);
    EXPECT_TRUE(xRefusals.HasMessage("Water cycle step"));
    EXPECT_NEAR(Tevra_Water::GetWaveCycle1(), 0.05f, 1e-5f);
}

TEST_F(WaterTest, TheBrightnessNormaliserKeepsTheCrestsAtFullBrightnessOrBelow)
{
    Tevra_Water_Controller& rxController = *Tevra_Water::GetController();
    // A step of zero leaves the clocks alone but works out the normaliser again from the
    // controller's present values, so it must follow each change to them.
    Tevra_Water::UpdateWaveCycle(0.0f);
    // The expected value is 1 / 1.14433, about 0.874: wave crests would go past full brightness,
    // so everything is scaled down to fit them.
    EXPECT_NEAR(rxController.m_fBrightnessNormaliser, 1.0f / (6.0f * 0.04811f * 0.5f + 1.0f), 1e-5f);
    rxController.m_xWaveAmplitude = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    rxController.m_fBrightnessBase = 0.5f;
    Tevra_Water::UpdateWaveCycle(0.0f);
    // Without waves a base of 0.5 stays below full brightness. The normaliser is then 1, not 1 /
    // 0.5 = 2: it darkens but does not brighten.
    EXPECT_FLOAT_EQ(rxController.m_fBrightnessNormaliser, 1.0f);
}

TEST_F(WaterTest, ControllerVersionsReadTheirBlockAndKeepWhatTheyDoNotCarry)
{
    // The fields are given values that differ from the ones expected when a version does not carry
    // them, so a field that was read can be told from one that was kept.
    Tevra_Water_Controller xWritten;
    xWritten.SetDefaults();
    xWritten.m_fScrollSpeedU = 0.2f;
    xWritten.m_fScrollSpeedV = 0.3f;
    xWritten.m_fGlintHeightScale = 2.0f;
    xWritten.m_fPixelAlphaParam = 0.5f;
    xWritten.m_fWaterCycleScale2 = 0.25f;
    xWritten.m_uFlags = 3;

    // Writes the given controller in the layout of one version and loads it over the live
    // controller. Nothing is reset between loads, so the order 2, 1, 3 below matters.
    const auto Load = [&](const Tevra_Water_Controller& rxController, s32 iVersion) {
        Tevra_ChunkWriter xChunks(false);
        Tevra_RenderChunks::WriteWaterController(xChunks, rxController, {}, iVersion);
        return LoadChunks(xChunks);
    };
    // A reference to the live controller, so each later load shows through it without fetching it
    // again.
    const Tevra_Water_Controller& rxRead = *Tevra_Water::GetController();
    ASSERT_TRUE(Load(xWritten, 2));
    EXPECT_FLOAT_EQ(rxRead.m_fScrollSpeedU, 0.2f);
    EXPECT_FLOAT_EQ(rxRead.m_fWaterCycleScale2, 0.25f);
    EXPECT_EQ(rxRead.m_uFlags, 3u);
    EXPECT_FLOAT_EQ(rxRead.m_fGlintHeightScale, 1.0f); // not in version 2
    // The chunk was written with an empty list of textures, so the index stays at -1, no texture.
    EXPECT_EQ(rxRead.m_iTexture0, -1);

    Tevra_Water_Controller xOlder = xWritten;
    // Version 1 does not carry the scroll speed, so this 9 must not arrive. The far fade distance
    // is in version 1, and its 44 shows that the chunk really was read.
    xOlder.m_fScrollSpeedU = 9.0f;
    xOlder.m_fDepthFadeFar = 44.0f;
    ASSERT_TRUE(Load(xOlder, 1));
    EXPECT_FLOAT_EQ(rxRead.m_fScrollSpeedU, 0.2f); // kept from the version 2 chunk
    EXPECT_FLOAT_EQ(rxRead.m_fScrollSpeedV, 0.3f);
    EXPECT_FLOAT_EQ(rxRead.m_fDepthFadeFar, 44.0f);

    ASSERT_TRUE(Load(xWritten, 3));
    EXPECT_FLOAT_EQ(rxRead.m_fGlintHeightScale, 2.0f);
    EXPECT_FLOAT_EQ(rxRead.m_fPixelAlphaParam, 0.5f);

    // Unknown versions and a block cut short change nothing.
    for (s32 iVersion : {0, 4})
    {
        // A new capture for each version, so the message of the first cannot satisfy the check for
        // the second.
        InputRefusalCapture xAsserts;
        Tevra_Water_Controller xOther = xWritten;
        // Had the chunk been read in spite of its version, the live value would turn from 0.25
        // into 0.9.
        xOther.m_fWaterCycleScale2 = 0.9f;
        Load(xOther, iVersion);
        EXPECT_TRUE(xAsserts.HasMessage("Unsupported chunk version.")) << iVersion;
        EXPECT_FLOAT_EQ(rxRead.m_fWaterCycleScale2, 0.25f) << iVersion;
    }
    InputRefusalCapture xAsserts;
    Tevra_ChunkWriter xCut(false);
    // The header claims version 3 but only 40 floats follow, too few for its block. Any part
    // applied before the shortage was noticed could leave 0.75 in the controller, so the old 0.25
    // shows that the block is taken whole or not at all.
    xCut.BeginChunk(Tevra_MakeChunkID("WTCN"), 3);
    for (u32 u = 0; u < 40; ++u)
        xCut.WriteF32(0.75f);
    xCut.EndChunk();
    LoadChunks(xCut);
    EXPECT_TRUE(xAsserts.HasMessage("cut short"));
    EXPECT_FLOAT_EQ(rxRead.m_fWaterCycleScale2, 0.25f);
}

TEST_F(WaterTest, EachCameraDrawsOnlyTheSurfacesOfModulesItCanSee)
{
    // The empty link lists leave each module seeing just itself. Packet positions are in world
    // space, unlike the module meshes, so the water of module 1 starts at x = 11. The last packet
    // is empty but still counts as a surface.
    ASSERT_TRUE(LoadWater({{}, {}}, {{0, Square(1, 9, 1, 9, 0, 40, 80, 120)},
                                     {1, Square(11, 19, 1, 9, 0, 40, 80, 120)},
                                     {1, {WaterVertex{11, 0, 1, 0, 0, 0, 0, 0}, WaterVertex{12, 0, 1, 0, 0, 0, 0, 0},
                                          WaterVertex{11, 0, 2, 0, 0, 0, 0, 0}}},
                                     {0, {}}}));
    EXPECT_EQ(Tevra_Water::GetNumberOfSurfaces(), 4u);
    SeeFrom(0);
    EXPECT_EQ(Tevra_Water::Render(), 2u); // the empty packet draws nothing
    SeeFrom(1);
    // Render returns triangles, not surfaces: six vertices make two and the packet of three makes
    // one.
    EXPECT_EQ(Tevra_Water::Render(), 3u);
    // The device has recorded both renders: one draw from module 0 and two from module 1. The
    // empty packet issued none.
    EXPECT_EQ(m_xDevice.Count("DrawPrimitive"), 3u);

    // A level's end takes every surface.
    Tevra_Water::Reset();
    EXPECT_EQ(Tevra_Water::GetNumberOfSurfaces(), 0u);
    EXPECT_EQ(Tevra_Water::Render(), 0u);
}

TEST_F(WaterTest, PacketsThatCannotBeDrawnWholeAreRefused)
{
    // uCount is what the packet's header claims and uVertices is what its body holds, so the two
    // can be made to disagree.
    struct Case
    {
        const char* pcName;
        s32 iVersion;
        u32 uCount;
        u32 uVertices;
        const char* pcMessage;
    };
    // The second case claims 9 vertices over a body of 6, so trusting the count would read beyond
    // the chunk. The third has a sound count and fails on its version alone.
    const Case axCases[] = {
        {"over one draw's limit", 0, 70000, 3, "too many vertices"},
        {"count beyond the body", 0, 9, 6, "shorter than its vertex count"},
        {"unknown version", 1, 6, 6, "Unrecognised version"},
    };
    for (const Case& rxCase : axCases)
    {
        AssertCapture xEnvironment;
        InputRefusalCapture xAsserts;
        Tevra_ChunkWriter xChunks(false);
        ASSERT_TRUE(Tevra_CollisionChunks::WriteEnvironment(xChunks, TwoPools()));
        std::vector<WaterVertex> xVertices = Square(1, 9, 1, 9, 0, 1, 2, 3);
        // Cuts the six vertices down to three for the first case and leaves them as they are for
        // the others.
        xVertices.resize(rxCase.uVertices, xVertices[0]);
        Tevra_RenderChunks::WriteWaterPacket(xChunks, 0, xVertices, rxCase.iVersion, rxCase.uCount);
        LoadChunks(xChunks);
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcMessage)) << rxCase.pcName;
        // A refused packet leaves no surface at all, not an empty one, which would have been
        // counted.
        EXPECT_EQ(Tevra_Water::GetNumberOfSurfaces(), 0u) << rxCase.pcName;
        // Each case loads the environment again, so both the surfaces and the modules are cleared
        // before the next.
        Tevra_Water::Reset();
        Tevra_Module_System::Reset();
    }
}

TEST_F(WaterTest, APacketWrittenShortOrPastItsCountIsNeverDrawnHalfWritten)
{
    Tevra_PlatformRenderWater_Packet xPacket;
    ASSERT_TRUE(Tevra_PlatformRenderWater::BeginPacket(xPacket, 3));
    AssertCapture xAsserts;
    // Two vertices go into a packet begun for three. EndPacket then reports the difference and
    // returns false, and the packet draws no triangles.
    Tevra_PlatformRenderWater::PushVertex(xPacket, 0, 0, 0, 10.4f, 10.6f, 300.0f, 0, 0);
    Tevra_PlatformRenderWater::PushVertex(xPacket, 1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(Tevra_PlatformRenderWater::EndPacket(xPacket));
    EXPECT_TRUE(xAsserts.HasMessage("The number of vertices written isn't what you told me it'd be!"));
    EXPECT_EQ(Tevra_PlatformRenderWater::DrawPacket(xPacket), 0u);

    // Past its count, and after it is closed, nothing more is written.
    xAsserts.Clear();
    // The same packet can be begun again after its failed end.
    ASSERT_TRUE(Tevra_PlatformRenderWater::BeginPacket(xPacket, 3));
    // The first three vertices fill the packet and the fourth is refused. The packet is still
    // whole, so EndPacket accepts it.
    for (u32 u = 0; u < 4; ++u)
        Tevra_PlatformRenderWater::PushVertex(xPacket, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(xAsserts.HasMessage("already full"));
    EXPECT_TRUE(Tevra_PlatformRenderWater::EndPacket(xPacket));
    // Closing ends the writing: this vertex is refused too, the count stays at 3, and the packet
    // draws its one triangle.
    Tevra_PlatformRenderWater::PushVertex(xPacket, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(xAsserts.HasMessage("Water packet is not in a writable state!"));
    EXPECT_EQ(xPacket.m_uVerticesWritten, 3u);
    EXPECT_EQ(Tevra_PlatformRenderWater::DrawPacket(xPacket), 1u);
}

// ---------------------------------------------------------------------------------------------------------------
// The picture: a pool of water over a dark floor, seen from above at a slant, its waves frozen at fixed clocks.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The size of the device opened for the picture and of the floor quad, so it has to agree with the
// reference picture.
constexpr s32 WIDTH = 160;
constexpr s32 HEIGHT = 120;
// Indices into s_auTextures, which the water's texture fields hold and LookUp turns into device
// handles.
constexpr s32 BASE_TEXTURE = 0;
constexpr s32 GLINT_TEXTURE = 1;
Tevra_D3DHandle s_auTextures[2] = {};

// Gives 0, no texture, for an index outside the table, such as the -1 of an unset texture field.
Tevra_D3DHandle LookUp(s32 iIndex)
{
    return iIndex >= 0 && iIndex < 2 ? s_auTextures[iIndex] : 0;
}

// Ripples: a blue-green base whose coverage swings in bands; a soft white spot for the glint.
void MakeTextures()
{
    std::vector<u32> xBase(32 * 32);
    std::vector<u32> xGlint(32 * 32);
    for (u32 uY = 0; uY < 32; ++uY)
        for (u32 uX = 0; uX < 32; ++uX)
        {
            // The wave runs from 0 to 1, which keeps alpha within 150 to 250 and green within 120
            // to 200. At texel 0, 0 the sine is 0 and the wave 0.5, so alpha is 200, green 160 and
            // the texel 0xC828A0C8.
            const f32 fWave = 0.5f + 0.5f * std::sin(0.4f * static_cast<f32>(uX) + 0.7f * static_cast<f32>(uY));
            const u32 uAlpha = 150u + static_cast<u32>(100.0f * fWave);
            const u32 uGreen = 120u + static_cast<u32>(80.0f * fWave);
            xBase[uY * 32 + uX] = uAlpha << 24 | 40u << 16 | uGreen << 8 | 200u;
            // The centre 15.5 lies between the four middle texels, which makes the spot
            // symmetrical. Distances are in units of 16 texels, so the spot fades to 0 at 8
            // texels; texel 15, 15 has a level of 232.
            const f32 fDX = (static_cast<f32>(uX) - 15.5f) / 16.0f;
            const f32 fDY = (static_cast<f32>(uY) - 15.5f) / 16.0f;
            // Held at 0 because beyond the spot the value is negative, and converting a negative
            // float to an unsigned integer is undefined.
            const f32 fSpot = std::fmax(0.0f, 1.0f - 2.0f * std::sqrt(fDX * fDX + fDY * fDY));
            const u32 uLevel = static_cast<u32>(255.0f * fSpot);
            xGlint[uY * 32 + uX] = 0xFF000000u | uLevel << 16 | uLevel << 8 | uLevel;
        }
    for (u32 u = 0; u < 2; ++u)
    {
        // Made in the order of BASE_TEXTURE and GLINT_TEXTURE, so each handle lands at the index
        // its constant names. A row is 32 texels of 4 bytes.
        s_auTextures[u] = Tevra_Direct3D::D3DDevice->CreateTexture(32, 32, eTevra_D3DFormat::A8R8G8B8, false);
        Tevra_Direct3D::D3DDevice->UpdateTexture(s_auTextures[u],
                                                 reinterpret_cast<const u8*>((u == 0 ? xBase : xGlint).data()),
                                                 32 * 4);
    }
}

class WaterPictureTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_Camera::ResetTable();
        // A fatal failure inside a helper returns from the helper alone. This check makes SetUp
        // stop too, before the textures are created on a device that did not open.
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(WIDTH, HEIGHT));
        MakeTextures();
        Tevra_Render_States::SetTextureLookup(&LookUp);
        Tevra_Water::Initialise();
        Tevra_Water::RegisterChunkReaders();
        Tevra_Fog::Initialise();
    }
    // The lookup is removed before the handles it gives out are released, and the textures go
    // while the device is still open. The checks on handle and device cover a SetUp that stopped
    // early.
    void TearDown() override
    {
        Tevra_Water::Reset();
        Tevra_Water::Shutdown();
        Tevra_Chunk_Loaders::RegisterChunkReader(Tevra_MakeChunkID("WTCN"), nullptr);
        Tevra_Chunk_Loaders::RegisterChunkReader(Tevra_MakeChunkID("WTPK"), nullptr);
        Tevra_Render_States::SetTextureLookup(nullptr);
        for (Tevra_D3DHandle& ruTexture : s_auTextures)
            if (ruTexture && Tevra_Direct3D::D3DDevice)
                Tevra_Direct3D::D3DDevice->ReleaseTexture(ruTexture);
        s_auTextures[0] = s_auTextures[1] = 0;
        PictureDevice::Close();
        Tevra_Fog::SetFogEnabled(false);
        CollisionTest::TearDown();
    }
};
} // namespace

TEST_F(WaterPictureTest, APoolOfWaterMatchesItsReference)
{
    // Gentle waves, a glint, premultiplied blending over the floor; the second module (not seen) holds water
    // that must not appear.
    Tevra_Water_Controller xController;
    xController.SetDefaults();
    xController.m_xWaveFrequencyX = Tevra_Vector_3(0.15f, 0.0f, 0.3f);
    xController.m_xWaveFrequencyZ = Tevra_Vector_3(0.0f, 0.2f, 0.1f);
    xController.m_xWaveAmplitude = Tevra_Vector_3(-4.0f, -3.0f, -1.0f);
    xController.m_fDepthFadeNear = 2.0f;
    xController.m_fDepthFadeFar = 14.0f;
    Tevra_ChunkWriter xChunks(false);
    ASSERT_TRUE(Tevra_CollisionChunks::WriteEnvironment(xChunks, TwoPools()));
    // With no links the camera's module sees just itself, which is what keeps the second pool out
    // of the picture.
    Tevra_RenderChunks::WriteModuleLinks(xChunks, {{}, {}});
    Tevra_RenderChunks::WriteWaterController(xChunks, xController, {});
    Tevra_RenderChunks::WriteWaterPacket(xChunks, 0, Square(0, 10, 0, 10, 1.0f, 255, 230, 210));
    // Pure red, so water from the wrong module would stand out in the picture, apart from changing
    // the triangle count.
    Tevra_RenderChunks::WriteWaterPacket(xChunks, 1, Square(10, 20, 0, 10, 1.0f, 255, 0, 0));
    ASSERT_TRUE(LoadChunks(xChunks));
    Tevra_Water_Controller& rxController = *Tevra_Water::GetController();
    // Set after the load because a controller chunk written without textures leaves the indices at
    // -1.
    rxController.m_iTexture0 = BASE_TEXTURE;
    rxController.m_iTexture3 = GLINT_TEXTURE;
    Tevra_Water::SetWaveCycle(0, 0.3f);
    Tevra_Water::SetWaveCycle(1, 0.6f);
    Tevra_Water::SetWaveCycle(2, 0.1f);
    // The clocks were set by hand. A step of zero keeps them there and refreshes the brightness
    // normaliser for the loaded waves.
    Tevra_Water::UpdateWaveCycle(0.0f);

    // Above the pool's near edge, looking along +z and down by 35 degrees (y runs down).
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Camera::SetPosition(Tevra_Vector_3(5.0f, -4.0f, -3.0f));
    const f32 fPitch = 0.6108652f;
    // 35 degrees gives a cosine of 0.819 and a sine of 0.574, so the forward column is 0, 0.574,
    // 0.819. Its y is positive and y runs down, so the camera looks down.
    const f32 fC = std::cos(fPitch);
    const f32 fS = std::sin(fPitch);
    // Columns: right, up (world y down), forward.
    Tevra_Camera::SetOrientation(Tevra_Matrix(1.0f, 0.0f, 0.0f, 0.0f, fC, fS, 0.0f, -fS, fC));
    // The camera is outside the pool, at z = -3, so its module is given by index.
    s32 iModule = 0;
    Tevra_Module_System::UpdateModuleIndex(nullptr, &iModule);

    Tevra_Render::BeginFrame();
    Tevra_Quad2D xFloor = {};
    xFloor.SetRectangle(0, 0, WIDTH, HEIGHT);
    xFloor.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xFloor.SetColours(0xFF403020, 0xFF403020, 0xFF201810, 0xFF201810);
    xFloor.m_iTexture = -1;
    xFloor.m_iBlend = 0;
    xFloor.Render(true);
    // The water is blended over the floor, so the floor must reach the device first and not wait
    // in its batch.
    Tevra_Direct3D::FlushPrimitiveBatches();
    // Two triangles are the square of module 0 alone; with the second pool visible there would be
    // four.
    EXPECT_EQ(Tevra_Water::Render(), 2u);
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/water_pool.png"));
}
