// Reflections and highlights on the real OpenGL device (SDL's offscreen driver on llvmpipe): a reflective and a
// glossy sphere drawn through shape instances, an object hierarchy with a glossy and a reflective node, and three
// skinned columns (reflective, glossy without a gloss map, glossy with one), each lit by the level's GI samples.

#include "RenderTestSupport.h"

#include "Independent/Animation/AnimationTestSupport.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_EnvironmentShading.h"
#include "PC/Rendering/Tevra_MeshConstants.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace HC = Tevra_HierarchyChunks;
namespace RC = Tevra_RenderContent;
using AnimationTestSupport::AxisAngle;
using Materials = Tevra_Material_System;

namespace
{
// IDs made up for these tests. LoadBall registers the shape and its mesh under one of them, and
// the shape instance finds both by the same number.
constexpr u32 MIRROR_BALL = 0xBA11;
constexpr u32 GLOSS_BALL = 0xB0B;
// The skin, the animation tracks and the column mesh are all built from this count, so that they
// agree on the number of bones.
constexpr u32 SHINE_BONES = 4;

// Makes a 16 by 16 image of squares uCell texels wide, which must not be 0. With a cell of 4,
// texel (5, 0) gives 1 + 0, which is odd, so it takes uB. With a cell of 16 both quotients are 0
// everywhere and the whole image is uA.
RC::Image ShineChecker(u32 uCell, u32 uA, u32 uB)
{
    RC::Image xImage{16, 16, std::vector<u32>(256)};
    for (u32 uY = 0; uY < 16; ++uY)
        for (u32 uX = 0; uX < 16; ++uX)
            xImage.xTexels[uY * 16 + uX] = ((uX / uCell + uY / uCell) % 2) ? uB : uA;
    return xImage;
}

// The sphere map: a sky brightening from blue at the top towards the horizon, with a yellow sun up and to the
// left, over a dark ground.
RC::Image Sky()
{
    RC::Image xImage{32, 32, std::vector<u32>(32 * 32)};
    for (u32 uY = 0; uY < 32; ++uY)
        for (u32 uX = 0; uX < 32; ++uX)
        {
            // Runs from 0 in the top row to 136 in row 17, the last row of sky.
            const u32 uLevel = uY * 8;
            // The sun is a block of 5 by 5 texels, and skips the sky colour below.
            if (uX >= 7 && uX < 12 && uY >= 6 && uY < 11)
            {
                xImage.xTexels[uY * 32 + uX] = 0xFFFFE040u;
                continue;
            }
            // Red and green rise with the row while blue stays at 0xF0: row 0 is 0xFF6090F0 and
            // row 17 is 0xFFA4B2F0. Neither sum passes 0xFF within the 18 rows of sky, so no
            // channel spills into the next. From row 18 on, the ground is one flat colour.
            xImage.xTexels[uY * 32 + uX] = uY < 18 ? 0xFF000000u | (0x60 + uLevel / 2) << 16 | (0x90 + uLevel / 4) << 8 | 0xF0
                                                   : 0xFF302818u;
        }
    return xImage;
}

// Starts the engine systems that drawing needs, then loads the textures and the light that both
// tests share. The Load functions put shapes, skins and animations through chunk files, as a level
// would, but hand the meshes straight to the renderers, tied to the loaded data by shape ID or by
// the hash of the skin's name. Each test loads its models first, then draws a single frame and
// compares it with a stored picture.
class ShinePictures : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Animation_System::Initialise();
        Tevra_Photon::Initialise();
        Tevra_GI_Solution::Initialise();
        Tevra_Shapes::Initialise();
        Materials::Initialise();
        Tevra_TextureManagement::Initialise();
        Tevra_EnvironmentShading::ForgetTextures();
        Tevra_Render::InstallRendererHooks();
        Tevra_EngineLinks::InstallRenderLinks();
        // Animations are drawn through these hooks, so without them neither the crane nor the
        // columns would appear. The two lambdas differ in that a character also passes on its fade
        // value.
        Tevra_Project_Hierarchy::Hooks xGame;
        xGame.pfnRenderCharacter = [](Tevra_Animation& rxAnimation, u32 uMask, u32 uFlags,
                                      const Tevra_Vector_3& rxCentre, f32 fRadius) {
            Tevra_Hierarchy_Render::DrawCharacter(rxAnimation, uMask, uFlags, rxCentre, fRadius,
                                                  rxAnimation.GetFadeValue());
        };
        xGame.pfnRenderObjectHierarchy = [](Tevra_Animation& rxAnimation, u32 uMask, u32 uFlags,
                                            const Tevra_Vector_3& rxCentre, f32 fRadius) {
            Tevra_Hierarchy_Render::DrawObjectHierarchy(rxAnimation, uMask, uFlags, rxCentre, fRadius);
        };
        Tevra_Project_Hierarchy::SetHooks(xGame);
        // All three shadow options are set to 0 so that the pictures depend on the reflections and
        // highlights alone.
        Tevra_Direct3D_UserOptions::SetObjectShadows(0);
        Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(0);
        Tevra_Direct3D_UserOptions::SetObjectHierarchyShadows(0);
        // Read before the next line changes it, so that TearDown can put back the setting it
        // found.
        m_bHighEnd = Tevra_Render::IsHighEndEnvironment();
        ASSERT_TRUE(Tevra_Render::SetHighEndEnvironment(true));
        Tevra_EnvironmentRenderer_HighEnd::SetPerPixelSpecular(true);
        // Comes last because it creates textures and loads a chunk file, which need the systems
        // started above. An ASSERT that fails inside it ends only that function, not SetUp.
        LoadTexturesAndLight();
    }
    // Undoes SetUp roughly backwards: first the hooks and the render settings, then the systems,
    // with file access and the device at the end because the others were started on top of them.
    void TearDown() override
    {
        Tevra_Project_Hierarchy::SetHooks({});
        Tevra_Render::SetHighEndEnvironment(m_bHighEnd);
        Tevra_Platform_Render::Reset();
        Tevra_EnvironmentShading::ForgetTextures();
        Tevra_TextureManagement::Shutdown();
        Materials::Shutdown();
        Tevra_Shapes::Shutdown();
        Tevra_GI_Solution::Shutdown();
        Tevra_Photon::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
        GLDeviceTest::TearDown();
    }

    // Ends the chunks, saves them and loads them back through the engine's own loader. The writer
    // must already hold all its chunks, since nothing may follow the end marker. The result is
    // false if either the save or the load fails.
    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        const std::string xPath = (m_xData.Path() / ("shine" + std::to_string(m_iFiles++) + ".tvx")).string();
        return rxWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // Creates the folders on the way, which the sphere map needs for its specialfx folder. A
    // failed write is not reported here.
    static void WriteImage(const std::filesystem::path& xPath, const RC::Image& rxImage)
    {
        std::filesystem::create_directories(xPath.parent_path());
        const std::vector<u8> xBytes = RC::MakeDDS(rxImage);
        std::ofstream(xPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(xBytes.data()), static_cast<std::streamsize>(xBytes.size()));
    }

    // The textures (the base textures' alpha marks how reflective each texel is), the sphere map, and light from
    // above, the left and the front over a grey ambient.
    void LoadTexturesAndLight()
    {
        const std::filesystem::path xGraphics = m_xData.Path() / "graphics";
        // The only texture with a visible pattern and with an alpha below 0xFF: 0xC0 is about
        // three quarters. The other three are one flat colour, so that any variation on them comes
        // from the lighting.
        WriteImage(xGraphics / "chrome.dds", ShineChecker(4, 0xC0383840u, 0xC0202028u));
        WriteImage(xGraphics / "paint.dds", ShineChecker(16, 0xFF902818u, 0xFF902818u));
        WriteImage(xGraphics / "gloss.dds", ShineChecker(16, 0xFFFFFFFFu, 0xFFFFFFFFu));
        WriteImage(xGraphics / "olive.dds", ShineChecker(16, 0xFF607030u, 0xFF607030u));
        WriteImage(xGraphics / "specialfx" / "spheremap1.dds", Sky());
        // Textures are requested with a .tga name although the files written above are .dds.
        m_iChrome = Tevra_TextureManagement::RequestTexture("\\chrome.tga", 3);
        m_iPaint = Tevra_TextureManagement::RequestTexture("\\paint.tga", 3);
        m_iGloss = Tevra_TextureManagement::RequestTexture("\\gloss.tga", 3);
        m_iOlive = Tevra_TextureManagement::RequestTexture("\\olive.tga", 3);
        // Asked for before the pending textures are loaded, so that the sphere map is loaded along
        // with the other four.
        ASSERT_GE(Tevra_MeshConstants::SphereMapTexture(), 0);
        Tevra_TextureManagement::LoadPendingTextures();

        Tevra_RenderChunks::GISolution xGI;
        // The negative factors make the light stronger towards negative x, y and z, which are
        // left, up and front here: y grows downwards, as the crane's arm on top of its post at y =
        // -1.4 shows.
        const f32 afLight[4] = {0.3f, -0.1f, -0.05f, -0.2f}; // constant, x, y, z
        // Each channel has four values in a row, so blue's constant is at index 8. All three
        // channels get the same four, which keeps the light grey.
        for (u32 uChannel = 0; uChannel < 3; ++uChannel)
            for (u32 k = 0; k < 4; ++k)
                xGI.afOffset[uChannel * 4 + k] = afLight[k];
        // Two samples with only their positions set, at opposite corners of a box that holds the
        // places where the tests put their objects.
        for (const Tevra_Vector_3& rxPoint : {Tevra_Vector_3(-20, -5, -20), Tevra_Vector_3(20, 0, 40)})
        {
            Tevra_RenderChunks::GISample xSample;
            xSample.xPosition = rxPoint;
            xGI.xSamples.push_back(xSample);
        }
        // The samples are replaced by the list that the tree builder returns, and it is that list
        // which gets written.
        xGI.xSamples = Tevra_RenderChunks::BuildGITree(xGI.xSamples);
        Tevra_ChunkWriter xChunks;
        Tevra_RenderChunks::WriteGISamples(xChunks, xGI);
        ASSERT_TRUE(Load(xChunks));
    }

    // A material of the texture and flags, with a gloss map when given.
    static s32 MakeMaterial(s32 iTexture, u32 uFlags, s32 iGlossMap = -1)
    {
        // The index returned here is what meshes store as their material, so materials have to be
        // made before the meshes that use them.
        const s32 iMaterial = Materials::CreateMaterial();
        Tevra_Material* pxMaterial = Materials::GetMaterial(iMaterial);
        pxMaterial->m_aiTextureIndex[0] = iTexture;
        // Stays at -1 when the caller gives no gloss map, as for the reflective materials and the
        // middle column.
        pxMaterial->m_aiSpecularMapIndex[0] = iGlossMap;
        pxMaterial->m_uFlags = uFlags;
        return iMaterial;
    }

    // Loads a ball in two steps: a shape chunk, then a sphere mesh added under the same ID.
    void LoadBall(u32 uShapeID, s32 iMaterial)
    {
        Tevra_RenderChunks::Shape xShape;
        xShape.uShapeID = uShapeID;
        Tevra_CollisionChunks::Mesh xMesh;
        // The box reaches 0.8 each way and so just encloses the sphere of radius 0.8 made below.
        xMesh.AddBox(Tevra_BoundingBox(-0.8f, 0.8f, -0.8f, 0.8f, -0.8f, 0.8f));
        xShape.xLOSMesh = xMesh;
        xShape.bRenderData = true;
        Tevra_ChunkWriter xChunks;
        Tevra_RenderChunks::WriteShape(xChunks, xShape);
        ASSERT_TRUE(Load(xChunks));
        const Tevra_MeshContent::ObjectLevel xBall =
            Tevra_MeshContent::MakeSphereLevel(Tevra_Vector_3(0, 0, 0), 0.8f, 12, 20, iMaterial);
        const Tevra_PlatformRenderObject::LevelData xLevel = xBall.Data();
        ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(uShapeID, &xLevel, 1));
    }

    // A two-node crane: a glossy post and, turned on top of it, a reflective arm.
    void LoadCrane()
    {
        HC::Skin xSkin = HC::MakeChainSkin("crane", 2);
        // The arm's bone sits at the top of the post, which is 1.4 high. The keys of its track
        // repeat this position, so that the arm turns without leaving the post.
        xSkin.xBones[1].xPosition = Tevra_Vector_3(0.0f, -1.4f, 0.0f);
        HC::Animation xSwing;
        xSwing.xName = "swing";
        xSwing.xTracks.resize(2);
        xSwing.xTracks[0].xKeys.push_back({AxisAngle(0.0f, {0, 1, 0}), Tevra_Vector_3(), 0.0f});
        xSwing.xTracks[0].xKeys.push_back({AxisAngle(0.0f, {0, 1, 0}), Tevra_Vector_3(), 1.0f});
        xSwing.xTracks[1].xKeys.push_back({AxisAngle(0.0f, {0, 1, 0}), Tevra_Vector_3(0, -1.4f, 0), 0.0f});
        // The arm turns by 1.6 radians between the keys at 0 and 1, so the test's step of 0.5
        // catches it about 0.8 radians round. The post's track has two equal keys and stands
        // still.
        xSwing.xTracks[1].xKeys.push_back({AxisAngle(1.6f, {0, 1, 0}), Tevra_Vector_3(0, -1.4f, 0), 1.0f});
        Tevra_ChunkWriter xWriter;
        HC::WriteSkin(xWriter, xSkin);
        HC::WriteSectionBoxes(xWriter, xSkin.xName, HC::MakeSectionBoxes(xSkin));
        HC::WriteAnimation(xWriter, xSwing);
        ASSERT_TRUE(Load(xWriter));
        const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName("crane");
        // The crane must not count as a character, or it would be drawn through the other hook and
        // need a skinned mesh.
        ASSERT_TRUE(pxSkin && !pxSkin->IsCharacter());
        Tevra_MeshContent::HierarchyMesh xMesh =
            Tevra_MeshContent::MakeNodeBoxes({Tevra_Vector_3(0.25f, 0.7f, 0.25f), Tevra_Vector_3(1.0f, 0.2f, 0.3f)});
        // Each box has 24 vertices, four for each of six faces, so the first 24 are the post and
        // the rest the arm. Moving the post by -0.7 puts its foot at y = 0 and its top at -1.4.
        // Moving the arm by 0.8 makes it reach from -0.2 to 1.8, out to one side of the post.
        for (u32 u = 0; u < xMesh.xVertices.size(); ++u)
        {
            if (u < 24)
                xMesh.xVertices[u].fY -= 0.7f;
            else
                xMesh.xVertices[u].fX += 0.8f;
        }
        // Strip 0 is the post and strip 1 the arm, in the order in which the boxes were given.
        xMesh.xStrips[0].m_iMaterial = MakeMaterial(m_iOlive, Materials::FLAG_BIT15, m_iGloss);
        xMesh.xStrips[1].m_iMaterial = MakeMaterial(m_iChrome, Materials::FLAG_REFLECTIVE);
        // The mesh is attached by the hash of the skin's name, which is why the skin is loaded and
        // looked up first.
        ASSERT_TRUE(Tevra_Platform_RenderObjectHierarchy::AddRenderData(
            pxSkin->NameHash, xMesh.xVertices.data(), static_cast<u32>(xMesh.xVertices.size()),
            xMesh.xIndices.data(), static_cast<u32>(xMesh.xIndices.size()), xMesh.xStrips.data(),
            static_cast<u32>(xMesh.xStrips.size())));
    }

    // A column skin of four bones one unit apart, bending with its animation, drawn in the material.
    void LoadColumn(const std::string& xName, s32 iMaterial)
    {
        HC::Skin xSkin = HC::MakeChainSkin(xName, SHINE_BONES);
        // One character section is what makes this skin a character, checked below, so that it
        // goes through the character hook instead of the object one.
        xSkin.iCharacterSections = 1;
        HC::Animation xBend;
        xBend.xName = xName + "_bend";
        for (u32 uBone = 0; uBone < SHINE_BONES; ++uBone)
        {
            HC::Track xTrack;
            // The root stays at the origin, and each further bone sits one unit along y from its
            // parent.
            const Tevra_Vector_3 xRest = uBone == 0 ? Tevra_Vector_3(0, 0, 0) : Tevra_Vector_3(0, 1, 0);
            // The turns add up along the chain. Half way through the animation each of the three
            // upper bones has turned about 0.25 radians, so the last one leans about 0.75.
            const f32 fTurn = uBone == 0 ? 0.0f : 0.5f;
            xTrack.xKeys.push_back({AxisAngle(0.0f, {0, 0, 1}), xRest, 0.0f});
            xTrack.xKeys.push_back({AxisAngle(fTurn, {0, 0, 1}), xRest, 1.0f});
            xBend.xTracks.push_back(xTrack);
        }
        Tevra_ChunkWriter xWriter;
        HC::WriteSkin(xWriter, xSkin);
        HC::WriteSectionBoxes(xWriter, xSkin.xName, HC::MakeSectionBoxes(xSkin));
        HC::WriteAnimation(xWriter, xBend);
        ASSERT_TRUE(Load(xWriter));
        const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName(xName.c_str());
        ASSERT_TRUE(pxSkin && pxSkin->IsCharacter());
        const Tevra_MeshContent::CharacterMesh xMesh = Tevra_MeshContent::MakeChainColumn(SHINE_BONES, 0.35f);
        // The strip only points at the mesh's indices, so xMesh has to live until AddRenderData
        // has returned.
        const Tevra_PlatformRenderCharacter::StripData xStrip = {
            xMesh.xIndices.data(), static_cast<u32>(xMesh.xIndices.size()), iMaterial, 0};
        ASSERT_TRUE(Tevra_PlatformRenderCharacter::AddRenderData(pxSkin->NameHash, xMesh.xVertices.data(),
                                                                 static_cast<u32>(xMesh.xVertices.size()), &xStrip, 1,
                                                                 nullptr, 0));
    }

    // Built with the fixture, before SetUp runs, and removed after TearDown, so the folder is
    // there for as long as the file system is in use.
    TempCurrentDirectory m_xData;
    bool m_bHighEnd = false;
    // Numbers the chunk files, shine0.tvx, shine1.tvx and so on, so that no load overwrites an
    // earlier file of the same test.
    s32 m_iFiles = 0;
    s32 m_iChrome = -1;
    s32 m_iPaint = -1;
    s32 m_iGloss = -1;
    s32 m_iOlive = -1;
};
} // namespace

// The mirror ball shows the sky above its middle and the ground below, over its own checker; the glossy ball a
// highlight towards the light above, left and in front; the crane's post a highlight, its arm the sky.
TEST_F(ShinePictures, ReflectiveAndGlossyObjectsAndAHierarchyMatchTheirReference)
{
    LoadBall(MIRROR_BALL, MakeMaterial(m_iChrome, Materials::FLAG_REFLECTIVE));
    LoadBall(GLOSS_BALL, MakeMaterial(m_iPaint, Materials::FLAG_BIT16, m_iGloss));
    LoadCrane();
    PictureDevice::PlaceCamera();
    Tevra_ShapeInstance xMirror(MIRROR_BALL);
    Tevra_ShapeInstance xGlossy(GLOSS_BALL);
    xMirror.SetTransform(Tevra_Vector_3(-1.5f, -0.9f, 2.0f), Tevra_Matrix::Identity);
    xGlossy.SetTransform(Tevra_Vector_3(1.5f, -0.9f, 2.0f), Tevra_Matrix::Identity);
    // No level modules are loaded in this test, so the balls are marked to be drawn without regard
    // to them.
    for (Tevra_ShapeInstance* pxInstance : {&xMirror, &xGlossy})
        pxInstance->m_uFlags |= Tevra_ShapeInstance::FLAG_IGNORE_MODULES;
    Tevra_Animation xCrane("crane");
    xCrane.SetPrimaryAnimationByName("swing", true, false, false);
    xCrane.AdvanceTime(0.5f);

    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    PictureDevice::DrawFloor();
    // For an animation, setting the transform also draws it: there is no separate render call, yet
    // the count below expects one hierarchy. It therefore has to come inside the frame and after
    // the clear. The balls are placed beforehand and drawn by Render.
    xCrane.SetTransform(Tevra_Vector_3(0.0f, 0.0f, 6.0f), Tevra_Matrix::Identity, 0);
    xMirror.Render(0);
    xGlossy.Render(0);
    EXPECT_EQ(Tevra_Hierarchy_System::GetNumberOfObjectHierarchiesRendered(), 1);
    // The picture is read before EndFrame, while the back buffer still holds this frame.
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/shine_objects.png"));
}

// Three bent columns: the left adds the sky's reflection over its base, the middle has a gloss where it faces
// the camera, the right the highlight of its gloss map.
TEST_F(ShinePictures, ReflectiveAndGlossySkinsMatchTheirReference)
{
    LoadColumn("mirror", MakeMaterial(m_iChrome, Materials::FLAG_REFLECTIVE));
    LoadColumn("sheen", MakeMaterial(m_iPaint, Materials::FLAG_BIT15));
    LoadColumn("glossy", MakeMaterial(m_iOlive, Materials::FLAG_BIT16, m_iGloss));
    PictureDevice::PlaceCamera();
    // Animations find their skins by name, so they can be made only after the three columns are
    // loaded.
    Tevra_Animation axColumns[3] = {Tevra_Animation("mirror"), Tevra_Animation("sheen"), Tevra_Animation("glossy")};
    // In the same order as the columns. LoadColumn names each animation after its skin with _bend
    // added.
    const char* const apcBends[3] = {"mirror_bend", "sheen_bend", "glossy_bend"};
    for (u32 u = 0; u < 3; ++u)
    {
        axColumns[u].SetPrimaryAnimationByName(apcBends[u], true, false, false);
        axColumns[u].AdvanceTime(0.5f);
    }

    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    PictureDevice::DrawFloor();
    // The glossy column turned a little, so that its front faces the half-way direction between the light and the
    // camera.
    Tevra_Matrix xTurned;
    AxisAngle(0.25f, {0, 1, 0}).ToMatrix(xTurned);
    // Places the columns at x = -2, 0 and 2 and draws them in the same call. Only the last one
    // gets the turned matrix.
    for (u32 u = 0; u < 3; ++u)
        axColumns[u].SetTransform(Tevra_Vector_3(-2.0f + 2.0f * static_cast<f32>(u), -3.0f, 3.0f),
                                  u == 2 ? xTurned : Tevra_Matrix::Identity, 0);
    // Shows that all three were drawn as characters, so a column that was culled or skipped is
    // reported apart from a difference in the picture.
    EXPECT_EQ(Tevra_Hierarchy_System::GetNumberOfCharactersRendered(), 3);
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/shine_skins.png"));
}
