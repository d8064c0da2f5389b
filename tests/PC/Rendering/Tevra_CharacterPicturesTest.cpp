// Skinned characters drawn on the real OpenGL device (SDL's offscreen driver on llvmpipe): a four-bone column
// skinned by the vertex program, posed by its animation halfway through, lit by the level's GI samples, with its
// planar shadow on the floor; and a see-through copy beside it.

#include "RenderTestSupport.h"

#include "Independent/Animation/AnimationTestSupport.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>

namespace HC = Tevra_HierarchyChunks;
using AnimationTestSupport::AxisAngle;

namespace
{
// Skin, animation tracks and column mesh are all built from this count, so that they agree on the
// bones.
constexpr u32 BONES = 4;

// The floor: y = 0, straight down from anywhere above it.
bool FloorBelow(const Tevra_Vector_3& rxStart, const Tevra_Vector_3& rxDirection, f32 fLength, f32& rfDistance,
                s16& riMaterial)
{
    // World y grows downwards, so a point above the floor has a negative y. A level or rising
    // direction is refused here, which also keeps the division below away from zero. From y = -3.3
    // straight down, the distance is 3.3.
    if (rxDirection.y <= 0.0f || rxStart.y > 0.0f || -rxStart.y > fLength)
        return false;
    rfDistance = -rxStart.y / rxDirection.y;
    riMaterial = 1;
    return true;
}

// The game's hook has no fade argument, so the fade value is read from the animation at the moment
// of drawing. This is how the 0.4 set on the see-through copy reaches the renderer.
void DrawCharacterThroughTheRenderer(Tevra_Animation& rxAnimation, u32 uMask, u32 uFlags,
                                     const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    Tevra_Hierarchy_Render::DrawCharacter(rxAnimation, uMask, uFlags, rxCentre, fRadius, rxAnimation.GetFadeValue());
}

// What the game installs: characters go to the renderer's drawing hook.
class CharacterPictures : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        // The device comes first, as the renderer parts set up below draw on it.
        GLDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Animation_System::Initialise();
        Tevra_Photon::Initialise();
        Tevra_GI_Solution::Initialise();
        Tevra_Render::InstallRendererHooks();
        Tevra_EngineLinks::InstallRenderLinks();
        Tevra_Project_Hierarchy::Hooks xGame;
        xGame.pfnRenderCharacter = &DrawCharacterThroughTheRenderer;
        xGame.pfnRenderObjectHierarchy = [](Tevra_Animation& rxAnimation, u32 uMask, u32 uFlags,
                                            const Tevra_Vector_3& rxCentre, f32 fRadius) {
            Tevra_Hierarchy_Render::DrawObjectHierarchy(rxAnimation, uMask, uFlags, rxCentre, fRadius);
        };
        Tevra_Project_Hierarchy::SetHooks(xGame);
        // The ground test and the game hooks are static settings that outlive the fixture, so
        // TearDown takes both out again before it shuts the systems down.
        Tevra_Animation::SetGroundTest(&FloorBelow);
        // Both kinds of shadow are switched on because the two tests draw one of each: the
        // column's and the crane's.
        Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(1);
        Tevra_Direct3D_UserOptions::SetObjectHierarchyShadows(1);
    }
    void TearDown() override
    {
        Tevra_Animation::SetGroundTest(nullptr);
        Tevra_Project_Hierarchy::SetHooks({});
        Tevra_Platform_Render::Reset();
        Tevra_GI_Solution::Shutdown();
        Tevra_Photon::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
        GLDeviceTest::TearDown();
    }

    // Closes the writer with the end marker, so the caller must have written all its chunks
    // before. The counter gives each file its own name: a test that loads the column and then the
    // crane writes character0.tvx and character1.tvx. A failed save returns false without trying
    // to load.
    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / ("character" + std::to_string(m_iFiles++) + ".tvx");
        return rxWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // The column's skin (a chain of four bones one unit apart, down from its root), its animation (every bone
    // below the root turning about z from 0 to 0.6 over the second), its mesh, and light from above-left.
    void LoadColumn()
    {
        HC::Skin xSkin = HC::MakeChainSkin("column", BONES);
        // Makes this skin a character. The crane below leaves the field alone and is checked to be
        // an object hierarchy instead.
        xSkin.iCharacterSections = 1;
        HC::Animation xBend;
        xBend.xName = "bend";
        for (u32 uBone = 0; uBone < BONES; ++uBone)
        {
            HC::Track xTrack;
            // Key positions are relative to the parent bone: the root stays at its origin and each
            // further bone sits one unit below the one before, as in the skin.
            const Tevra_Vector_3 xRest = uBone == 0 ? Tevra_Vector_3(0, 0, 0) : Tevra_Vector_3(0, 1, 0);
            const f32 fTurn = uBone == 0 ? 0.0f : 0.6f;
            xTrack.xKeys.push_back({AxisAngle(0.0f, {0, 0, 1}), xRest, 0.0f});
            xTrack.xKeys.push_back({AxisAngle(fTurn, {0, 0, 1}), xRest, 1.0f});
            xBend.xTracks.push_back(xTrack);
        }
        Tevra_RenderChunks::GISolution xGI;
        const f32 afLight[4] = {0.28f, 0.14f, -0.18f, -0.06f}; // constant, x, y, z
        // Four coefficients per channel lie one channel after another, so channel 2 starts at
        // index 8. It is scaled by 0.8, which makes its constant 0.28 * 0.8 = 0.224 and tints the
        // light slightly.
        for (u32 uChannel = 0; uChannel < 3; ++uChannel)
            for (u32 k = 0; k < 4; ++k)
                xGI.afOffset[uChannel * 4 + k] = afLight[k] * (uChannel == 2 ? 0.8f : 1.0f);
        // Two opposite corners of a box that holds the places where both tests put their models.
        // The samples are given a position only; the light's values are those in the offset above.
        for (const Tevra_Vector_3& rxPoint : {Tevra_Vector_3(-20, -5, -20), Tevra_Vector_3(20, 0, 40)})
        {
            Tevra_RenderChunks::GISample xSample;
            xSample.xPosition = rxPoint;
            xGI.xSamples.push_back(xSample);
        }
        xGI.xSamples = Tevra_RenderChunks::BuildGITree(xGI.xSamples);

        Tevra_ChunkWriter xWriter;
        HC::WriteSkin(xWriter, xSkin);
        HC::WriteSectionBoxes(xWriter, xSkin.xName, HC::MakeSectionBoxes(xSkin));
        HC::WriteAnimation(xWriter, xBend);
        Tevra_RenderChunks::WriteGISamples(xWriter, xGI);
        ASSERT_TRUE(Load(xWriter));
        // The mesh is stored under the skin's name hash, so the skin has to be loaded and found
        // before its render data can be added.
        const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName("column");
        ASSERT_TRUE(pxSkin && pxSkin->IsCharacter());

        const Tevra_MeshContent::CharacterMesh xMesh = Tevra_MeshContent::MakeChainColumn(BONES, 0.3f);
        // The strip points into the mesh's own index list, so the mesh must stay alive through the
        // call below.
        const Tevra_PlatformRenderCharacter::StripData xStrip = {xMesh.xIndices.data(),
                                                                  static_cast<u32>(xMesh.xIndices.size()), -1, 0};
        ASSERT_TRUE(Tevra_PlatformRenderCharacter::AddRenderData(pxSkin->NameHash, xMesh.xVertices.data(),
                                                                 static_cast<u32>(xMesh.xVertices.size()), &xStrip, 1,
                                                                 nullptr, 0));
    }

    // The camera 3 above the floor and 6 back, looking along +z and down a little.
    static void PlaceCamera() { PictureDevice::PlaceCamera({0.0f, -3.0f, -6.0f}, {0.0f, 0.25f, 1.0f}); }

    TempFolder m_xFolder;
    s32 m_iFiles = 0;
};
} // namespace

TEST_F(CharacterPictures, APosedSkinWithItsShadowAndASeeThroughCopyMatchTheirReference)
{
    LoadColumn();
    PlaceCamera();
    Tevra_Animation xSolid("column");
    Tevra_Animation xGhost("column");
    // Both columns get the same pose, half a second into the one-second bend, so that they differ
    // in placing, fade and lighting only.
    for (Tevra_Animation* pxAnimation : {&xSolid, &xGhost})
    {
        pxAnimation->SetPrimaryAnimationByName("bend", true, false, false);
        pxAnimation->AdvanceTime(0.5f);
    }
    // Set before the transform, because SetTransform is what draws the character and the hook
    // reads the fade then.
    xGhost.SetFadeValue(0.4f, false);

    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    // The floor is drawn before the characters, so that the shadow has a surface to fall on and
    // the see-through copy has something behind it to blend with.
    PictureDevice::DrawFloor(-8.0f);
    Tevra_Matrix xTurned;
    AxisAngle(0.5f, {0, 1, 0}).ToMatrix(xTurned);
    // The root is 3.3 above the floor and the unbent chain reaches three units down from it, which
    // puts the last bone's origin 0.3 above the floor.
    xSolid.SetTransform(Tevra_Vector_3(-1.2f, -3.3f, 2.0f), xTurned, 0);
    // The copy lit flat in blue, without a shadow.
    xGhost.SetTransform(Tevra_Vector_3(1.6f, -3.3f, 1.0f), Tevra_Matrix::Identity,
                        Tevra_Hierarchy_System::RENDER_FLAT_COLOUR | Tevra_Render::RENDER_NO_SHADOW | 0x3060C0);
    EXPECT_EQ(Tevra_Hierarchy_System::GetNumberOfCharactersRendered(), 2);
    // Read before EndFrame, while the finished frame is still in the back buffer.
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/characters.png"));
}

TEST_F(CharacterPictures, AnObjectHierarchyWithItsNodesAndShadowMatchesItsReference)
{
    // A two-node crane: a post and, turned on top of it, an arm; its light from the level's samples.
    LoadColumn(); // for the light
    HC::Skin xSkin = HC::MakeChainSkin("crane", 2);
    // The arm's node sits at the top of the post. The same offset is repeated in the arm's keys
    // below, since the animation gives its own bone positions; change them together.
    xSkin.xBones[1].xPosition = Tevra_Vector_3(0.0f, -1.6f, 0.0f);
    HC::Animation xSwing;
    xSwing.xName = "swing";
    // One track per bone. The post's two keys are equal, so it stands still while the arm turns
    // from 0 to 1.2 about the upright axis.
    xSwing.xTracks.resize(2);
    xSwing.xTracks[0].xKeys.push_back({AxisAngle(0.0f, {0, 1, 0}), Tevra_Vector_3(), 0.0f});
    xSwing.xTracks[0].xKeys.push_back({AxisAngle(0.0f, {0, 1, 0}), Tevra_Vector_3(), 1.0f});
    xSwing.xTracks[1].xKeys.push_back({AxisAngle(0.0f, {0, 1, 0}), Tevra_Vector_3(0, -1.6f, 0), 0.0f});
    xSwing.xTracks[1].xKeys.push_back({AxisAngle(1.2f, {0, 1, 0}), Tevra_Vector_3(0, -1.6f, 0), 1.0f});
    Tevra_ChunkWriter xWriter;
    HC::WriteSkin(xWriter, xSkin);
    HC::WriteSectionBoxes(xWriter, xSkin.xName, HC::MakeSectionBoxes(xSkin));
    HC::WriteAnimation(xWriter, xSwing);
    ASSERT_TRUE(Load(xWriter));
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName("crane");
    ASSERT_TRUE(pxSkin && !pxSkin->IsCharacter());
    Tevra_MeshContent::HierarchyMesh xMesh =
        Tevra_MeshContent::MakeNodeBoxes({Tevra_Vector_3(0.2f, 0.8f, 0.2f), Tevra_Vector_3(1.1f, 0.12f, 0.15f)});
    // The post rises from its node's origin; the arm reaches out from the node at its top.
    for (u32 u = 0; u < xMesh.xVertices.size(); ++u)
    {
        // The first 24 vertices are the post's box, six faces of four. Moved up by its half height
        // of 0.8 it spans y from -1.6 to 0, ending where the arm's node is. The arm, 1.1 to either
        // side, moves by 0.9 and spans x from -0.2 to 2.0, so it still overlaps the post.
        if (u < 24)
            xMesh.xVertices[u].fY -= 0.8f;
        else
            xMesh.xVertices[u].fX += 0.9f;
    }
    ASSERT_TRUE(Tevra_Platform_RenderObjectHierarchy::AddRenderData(
        pxSkin->NameHash, xMesh.xVertices.data(), static_cast<u32>(xMesh.xVertices.size()), xMesh.xIndices.data(),
        static_cast<u32>(xMesh.xIndices.size()), xMesh.xStrips.data(), static_cast<u32>(xMesh.xStrips.size())));
    EXPECT_TRUE(Tevra_Render::IsSkinOpaque(*pxSkin));

    PlaceCamera();
    Tevra_Animation xCrane("crane");
    xCrane.SetPrimaryAnimationByName("swing", true, false, false);
    xCrane.AdvanceTime(0.5f);
    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    PictureDevice::DrawFloor(-8.0f);
    // At y = 0 the post's foot stands on the floor. As with the characters, setting the transform
    // draws the crane, so it belongs between BeginFrame and the reading of the picture.
    xCrane.SetTransform(Tevra_Vector_3(-0.5f, 0.0f, 2.5f), Tevra_Matrix::Identity, 0);
    // One only: the column was loaded for its light and has no animation here that could draw it.
    EXPECT_EQ(Tevra_Hierarchy_System::GetNumberOfObjectHierarchiesRendered(), 1);
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/hierarchy.png"));
}
