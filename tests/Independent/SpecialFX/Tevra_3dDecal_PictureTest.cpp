// 3D bullet holes drawn on the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120: three holes
// of the game's three kinds on a wall in front of the camera, each a dark hole, a lighter cap and a thin blend
// plate pulled towards the viewer, drawn in the three sorted batches; read back and compared with the reference.

#include "Game/Independent/SpecialFX/GLYNT_3dDecal_Templates.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/SpecialFX/Tevra_3dDecal.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/CollisionTestSupport.h"
#include "Support/PictureCompare.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// The near face of the collision box, the drawn quad and the three decal positions all use this
// value. They must agree, because a decal is placed on the collision wall but seen against the
// quad.
constexpr f32 WALL_Z = 5.0f;
constexpr s32 WIDTH = 160;
constexpr s32 HEIGHT = 120;

// SetUp opens a window and a device and starts the engine systems, LoadLevel fills in the wall and
// the shapes, and the test draws one frame by hand. TearDown undoes the global state, since these
// systems are static and outlive the fixture.
class Tevra_3dDecal_PictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_VirtualScreen::Set(WIDTH, HEIGHT);
        // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test body but still runs
        // TearDown, so the shutdown calls there can follow a partial start.
        ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
        ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
        Tevra_FileAccess::Initialise();
        Tevra_Module_System::Initialise();
        Tevra_EngineLinks::InstallLevelLinks();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        Tevra_Photon::Initialise();
        Tevra_GI_Solution::Initialise();
        Tevra_Shapes::Initialise();
        Tevra_Render::InstallRendererHooks();
        Tevra_EngineLinks::InstallRenderLinks();
        Tevra_3dDecal_System::Initialise();
        // The decal system gets its templates through this function pointer, so the game's table
        // has to be installed before the first decal is created.
        Tevra_3dDecal_System::SetTemplateLookup(&GLYNT_3dDecal_Templates::Get3dDecalTemplate);
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetNumberOfCameras(1);
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        // The camera stands 3 m in front of the wall, at half its height: up is negative y, and
        // the wall runs from y = 0 to y = -3. One active camera matters, as the layers are not
        // pulled forward when there are two.
        Tevra_Camera::SetPosition({0.0f, -1.5f, 2.0f});
        Tevra_Camera::SetActive(true);
    }
    void TearDown() override
    {
        Tevra_3dDecal_System::SetTemplateLookup(nullptr);
        Tevra_3dDecal_System::Shutdown();
        Tevra_Platform_Render::Reset();
        Tevra_Shapes::Shutdown();
        Tevra_GI_Solution::Shutdown();
        Tevra_Photon::Shutdown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Module_System::Shutdown();
        Tevra_EngineLinks::RemoveLevelLinks();
        Tevra_Environment_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        Tevra_Camera::ResetTable();
        // The device goes after the systems that drew with it and before the window it was created
        // for.
        Tevra_Direct3D::ReleaseDevice();
        Tevra_Windows::DestroyMainWindow();
        Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    }

    // Copies the caller's chunks into a second writer, closes them with the end marker and loads
    // them through the ordinary file loader. It returns false if either saving or loading fails,
    // and a failed save skips the load.
    bool Load(Tevra_ChunkWriter& rxChunks)
    {
        Tevra_ChunkWriter xFile;
        xFile.WriteBytes(rxChunks.GetData().data(), rxChunks.GetSize());
        xFile.WriteEndMarker();
        // The counter gives each call its own name, decals0.pc and then decals1.pc, so a second
        // load in one test does not overwrite the first file.
        const std::string xPath = m_xFolder / ("decals" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // The wall (collision only; it is drawn as a quad) and the nine decal shapes: each kind's hole, cap and blend
    // a little wider than the one before, all thin along the normal (the shape's z).
    void LoadLevel()
    {
        Tevra_ChunkWriter xChunks(false);
        ASSERT_TRUE(Tevra_CollisionChunks::WriteEnvironment(
            xChunks, MakeLevel({Tevra_BoundingBox(-5.0f, 5.0f, -3.0f, 0.0f, WALL_Z, 6.0f)})));
        // Holes and caps share a suffix per kind, while the blends have names of their own, the
        // first being blend_08. The full path is hashed into the shape ID, so a changed letter
        // here gives a shape the game's templates do not find.
        const char* apcSuffix[3] = {"", "_b", "_c"};
        const char* apcBlend[3] = {"blend_08", "blend_b", "blend_c"};
        for (u32 uKind = 0; uKind < 3; ++uKind)
        {
            const std::string xBase = "objects\\3ddecals\\3d_decal_";
            const std::string axNames[3] = {xBase + "hole" + apcSuffix[uKind] + ".TVX",
                                            xBase + "cap" + apcSuffix[uKind] + ".TVX",
                                            xBase + apcBlend[uKind] + ".TVX"};
            const f32 afHalf[3] = {0.06f, 0.1f, 0.16f};
            for (u32 uLayer = 0; uLayer < 3; ++uLayer)
            {
                // Each kind is a quarter of the base size larger than the one before: the first
                // hole has a half width of 0.06, the second cap 0.1 * 1.25 = 0.125 and the third
                // blend 0.16 * 1.5 = 0.24.
                const f32 fHalf = afHalf[uLayer] * (1.0f + 0.25f * static_cast<f32>(uKind));
                Tevra_RenderChunks::Shape xShape;
                xShape.uShapeID = Tevra_HashName(axNames[uLayer].c_str());
                Tevra_CollisionChunks::Mesh xMesh;
                xMesh.AddBox(Tevra_BoundingBox(-fHalf, fHalf, -fHalf, fHalf, -0.02f, 0.02f));
                xShape.xLOSMesh = xMesh;
                xShape.bRenderData = true;
                Tevra_RenderChunks::WriteShape(xChunks, xShape);
                // Three layers per kind, so the blend of the last kind lands at 2 * 3 + 2 = 8, the
                // end of the array.
                m_axShapes[uKind * 3 + uLayer] = {xShape.uShapeID, fHalf};
            }
        }
        ASSERT_TRUE(Load(xChunks));
        for (const ShapeSize& rxShape : m_axShapes)
        {
            // The visible plate takes its width from the collision shape but is thinner, 0.005
            // against 0.02, and is registered under the same shape ID.
            const Tevra_MeshContent::ObjectLevel xPlate = Tevra_MeshContent::MakeBoxLevel(
                Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(rxShape.fHalf, rxShape.fHalf, 0.005f), 0.0f);
            const Tevra_PlatformRenderObject::LevelData xLevel = xPlate.Data();
            ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(rxShape.uShapeID, &xLevel, 1));
        }
    }

    // The wall's face: a sandy quad at z = 5.
    static void DrawWall()
    {
        // The layout has to match the XYZ and DIFFUSE vertex format set below: three floats, then
        // a 32-bit colour. The stride passed to the draw call is this struct's size.
        struct Vertex
        {
            f32 fX, fY, fZ;
            u32 uColour;
        };
        // In strip order, the two upper corners come first and the two lower ones after, giving
        // two triangles. The lower corners are darker, so the wall is shaded from top to bottom.
        const Vertex axWall[4] = {{-5, -3, WALL_Z, 0xFFC8B890}, {5, -3, WALL_Z, 0xFFC8B890},
                                  {-5, 0, WALL_Z, 0xFF988860}, {5, 0, WALL_Z, 0xFF988860}};
        Tevra_Direct3D::SetCameraViewport();
        Tevra_Direct3D_Shaders::SetFixedFunction(Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE);
        Tevra_Render_States::Get().RequestTextureStageMode(17);
        Tevra_Render_States::Get().RequestCullMode(0);
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axWall, sizeof(Vertex));
    }

    struct ShapeSize
    {
        u32 uShapeID = 0;
        f32 fHalf = 0.0f;
    };
    ShapeSize m_axShapes[9];
    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
} // namespace

TEST_F(Tevra_3dDecal_PictureTest, ThreeKindsOfHoleOnAWallMatchTheirReference)
{
    LoadLevel();
    const Tevra_Vector_3 xNormal(0.0f, 0.0f, -1.0f);
    // The holes are about a metre apart because overlapping decals are refused. These are ASSERTs
    // since the loop below dereferences slots 0 to 2.
    ASSERT_TRUE(Tevra_3dDecal_System::Create3dDecal({-1.0f, -1.6f, WALL_Z}, xNormal, 0, 0.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_TRUE(Tevra_3dDecal_System::Create3dDecal({0.0f, -1.2f, WALL_Z}, xNormal, 1, 0.6f, 1.0f, 1.0f, 1.0f));
    ASSERT_TRUE(Tevra_3dDecal_System::Create3dDecal({1.0f, -1.7f, WALL_Z}, xNormal, 2, 0.0f, 1.5f, 1.0f, 1.0f));
    // Layers told apart by flat colours: a dark hole (under the cap here: both are flat plates), a grey cap and a
    // see-through reddish blend over it.
    for (u32 uSlot = 0; uSlot < 3; ++uSlot)
    {
        Tevra_3dDecal& rxDecal = *Tevra_3dDecal_System::GetDecal(uSlot);
        const u32 auColours[3] = {0xFF101010, 0xFF707070, 0xFFA04030};
        Tevra_ShapeInstance* apxLayers[3] = {&rxDecal.GetHole(), &rxDecal.GetCap(), &rxDecal.GetBlend()};
        for (u32 uLayer = 0; uLayer < 3; ++uLayer)
        {
            apxLayers[uLayer]->SetColour(auColours[uLayer]);
            // The flags are added with OR so that those set when the decal was created stay.
            apxLayers[uLayer]->m_uFlags |= Tevra_ShapeInstance::FLAG_FLAT_COLOUR | Tevra_ShapeInstance::FLAG_IGNORE_MODULES;
        }
        // The blend's colour has a full alpha byte, so its transparency comes from this opacity.
        rxDecal.GetBlend().m_fOpacity = 0.5f;
    }
    Tevra_3dDecal_System::Update();

    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    DrawWall();
    // As in the frame: holes and caps early, the blends after the entities.
    Tevra_3dDecal_System::RenderHolesAndCaps();
    // Blends come last because they mix with what is already in the buffer: the wall, the holes
    // and the caps.
    Tevra_3dDecal_System::RenderBlends();
    // The picture is read while the frame is still open, and compared after EndFrame so that a
    // mismatch cannot leave the frame unfinished.
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Independent/SpecialFX/Pictures/3d_decals.png"));
}
