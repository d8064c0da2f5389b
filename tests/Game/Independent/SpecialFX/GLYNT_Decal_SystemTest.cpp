// The game's decal templates by the IDs callers pass, and its decals drawn on the real OpenGL device (SDL's
// offscreen driver on llvmpipe) at 160 x 120 from the demo's decal textures: blood, bullet holes and a pair of
// footprints multiplied onto a plain wall, compared with their reference picture.

#include "Game/Independent/SpecialFX/GLYNT_Decal_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/SpecialFX/Tevra_DecalTemplate.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_EffectsContent.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A wall 4 m in front of the camera, facing it: two triangles.
Tevra_CollisionPolygon s_axWall[2];

// Stands in for the level's collision query: it ignores the box and hands out both triangles. The
// caller gets a pointer into the array, so the array has to be static.
u32 Wall(const Tevra_BoundingBox&, const Tevra_CollisionPolygon** ppxPolygons)
{
    *ppxPolygons = s_axWall;
    return 2;
}
} // namespace

TEST(GLYNT_Decal_System, IdsTwentyAndTwentyOneStandForBloodAndARandomHoleAndAnUnknownIdForBlood)
{
    // A fixed start of the random sequence makes the 300 draws below the same on each run.
    Tevra_Random::Reset();
    const Tevra_DecalTemplate* pxBlood = GLYNT_Decal_System::GetDecalTemplate(0);
    EXPECT_EQ(GLYNT_Decal_System::GetDecalTemplate(GLYNT_Decal_System::DECAL_BLOOD_AGAIN), pxBlood);
    std::set<const Tevra_DecalTemplate*> xHoles;
    // With 15 holes equally likely, 300 draws leave one out less than once in ten million runs.
    for (u32 u = 0; u < 300; ++u)
        xHoles.insert(GLYNT_Decal_System::GetDecalTemplate(GLYNT_Decal_System::DECAL_RANDOM_HOLE));
    EXPECT_EQ(xHoles.size(), 15u) << "every bullet hole, and only those";
    // The set is ordered by address, so its ends match IDs 1 and 15 if the templates lie in memory
    // in the order of their IDs. Fifteen different ones between those ends are then exactly 1 to
    // 15.
    EXPECT_EQ(*xHoles.begin(), GLYNT_Decal_System::GetDecalTemplate(1));
    EXPECT_EQ(*xHoles.rbegin(), GLYNT_Decal_System::GetDecalTemplate(15));

    AssertCapture xAsserts;
    // 20 and 21 are the two special IDs, so 22 is the first one past them; it is reported and
    // still yields a usable template.
    EXPECT_EQ(GLYNT_Decal_System::GetDecalTemplate(22), pxBlood);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid decal ID"));
}

TEST(GLYNT_Decal_System, DecalsMatchTheirReference)
{
    // A fatal failure inside Open would just return from Open; the wrapper makes it end this test
    // too.
    ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(160, 120));
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_FileAccess::Initialise();
    Tevra_Material_System::Initialise();
    Tevra_TextureManagement::Initialise();
    Tevra_TiledTextureManagement::Initialise();
    {
        TempCurrentDirectory xFolder;
        // The files have to be in the current folder before the decal system starts, because the
        // blood texture is expected to be loaded right after that.
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(xFolder.Path().string(), GLYNT_EffectsContent::MakeFiles()));
        Tevra_Decal_System::ProjectHooks xHooks;
        GLYNT_Decal_System::FillHooks(xHooks);
        // The game's hooks go in before Initialise, so they are in place while it runs.
        Tevra_Decal_System::SetProjectHooks(xHooks);
        Tevra_Decal_System::Initialise();
        EXPECT_GE(Tevra_TextureManagement::GetLoaded(GLYNT_Decal_System::GetDecalTemplate(0)->m_iTexture), 1);

        const Tevra_Vector_3 xNormal(0.0f, 0.0f, -1.0f);
        // The two triangles share the diagonal from (3, -3) to (-3, 3) and make a square of 6 x 6
        // m. The normal points along -z, back to the camera.
        s_axWall[0].SetWithNormal({-3.0f, -3.0f, 4.0f}, {3.0f, -3.0f, 4.0f}, {-3.0f, 3.0f, 4.0f}, xNormal);
        s_axWall[1].SetWithNormal({3.0f, -3.0f, 4.0f}, {3.0f, 3.0f, 4.0f}, {-3.0f, 3.0f, 4.0f}, xNormal);
        Tevra_Decal_System::SetPolygonSource(&Wall);
        // Reset again so that draws made during the setup can't change the picture.
        Tevra_Random::Reset();
        Tevra_Decal_System::CreateDecal({-1.2f, -0.4f, 4.0f}, xNormal, 0, 2.0f, 0.0f);
        // The IDs are 1, 4, 7, 10 and 13, all bullet holes. They run to the right from x = 0.2 to
        // 1.2, with y switching between -0.9 and -0.6.
        for (u32 u = 0; u < 5; ++u)
            Tevra_Decal_System::CreateDecal({0.2f + 0.25f * static_cast<f32>(u), -0.9f + 0.3f * static_cast<f32>(u % 2), 4.0f},
                                            xNormal, 1 + 3 * u, 3.0f, 0.0f);
        Tevra_Decal_System::CreateDecal({0.4f, 0.8f, 4.0f}, xNormal, 16, 1.0f, 0.0f);
        Tevra_Decal_System::CreateDecal({0.9f, 0.6f, 4.0f}, xNormal, 17, 1.0f, 0.3f);

        Tevra_Render::BeginFrame();
        // The visible wall is just this clear colour; its triangles are not drawn. The decals
        // multiply what is behind them, so on black they would not show.
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF8C7C68, 1.0f, 0);
        Tevra_Decal_System::Render();
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/SpecialFX/Pictures/decals.png"));
    }
    Tevra_Decal_System::ResetLevel();
    // The source and hooks are global, so they are put back before another test can meet them.
    Tevra_Decal_System::SetPolygonSource(nullptr);
    Tevra_Decal_System::SetProjectHooks({});
    // The systems go down in the reverse order of their start, and the device closes last because
    // the textures live on it.
    Tevra_TiledTextureManagement::ReleaseAllTiles();
    Tevra_TextureManagement::Shutdown();
    Tevra_Material_System::Shutdown();
    Tevra_FileAccess::Shutdown();
    PictureDevice::Close();
}
