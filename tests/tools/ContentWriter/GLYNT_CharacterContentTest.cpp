// The humans' figure as the content writer makes it, loaded and placed by the engine as a human's body is: where a
// placed figure holds its rifle. The tracer of another player's shot starts at the "muzzle" marker and his held
// rifle hangs at "gun", so both must be in front of his chest, on his right, and the muzzle at the rifle's end.

#include "tools/ContentWriter/GLYNT_CharacterContent.h"

#include "Game/Independent/Animation/GLYNT_Project_AnimTable.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Animation/Tevra_Project_AnimTable.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "Support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
f32 Dot(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return xA.x * xB.x + xA.y * xB.y + xA.z * xB.z;
}

Tevra_Vector_3 Column(const Tevra_Matrix& xMatrix, u32 uColumn)
{
    return {xMatrix.Get(0, uColumn), xMatrix.Get(1, uColumn), xMatrix.Get(2, uColumn)};
}

class CharacterContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Project_AnimTable::Hooks xTableHooks;
        xTableHooks.pfnConvertState = &GLYNT_Project_AnimTable::ConvertState;
        Tevra_Project_AnimTable::SetHooks(xTableHooks);
        Tevra_Animation_System::Initialise();
        Tevra_ChunkWriter xWriter;
        GLYNT_CharacterContent::Write(xWriter, {"ranger_player"});
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "characters.tvx";
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }

    void TearDown() override
    {
        Tevra_Animation_System::Shutdown();
        Tevra_Project_AnimTable::SetHooks({});
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    TempFolder m_xFolder;
};
} // namespace

// Standing at (19.15, 0, 0), as the player whose tracer started 0.8 m to his left and past the wall he faced: the
// muzzle is 0.5 to 0.7 m ahead of his eye's line, a little to his right and below his eye, the barrel pointing
// the way he faces; the grip is in front of his chest on the same side; and his right eye is on his right.
TEST_F(CharacterContentTest, APlacedFigureHoldsItsRifleInFrontOfTheRightSideOfItsChest)
{
    const Tevra_Vector_3 xFeet(19.15f, 0.0f, 0.0f);
    for (const f32 fYaw : {1.5707963f, 0.0f, -2.4f})
    {
        SCOPED_TRACE(fYaw);
        Tevra_Matrix xFacing;
        Tevra_Euler_3(0.0f, fYaw, 0.0f).ToMatrix(xFacing);
        const Tevra_Vector_3 xRight = Column(xFacing, 0);
        const Tevra_Vector_3 xAhead = Column(xFacing, 2);
        Tevra_Animation xBody("ranger_player");
        ASSERT_NE(xBody.GetSkin(), nullptr);
        xBody.SetPrimaryAnimationByName(GLYNT_CharacterContent::IDLE_ANIMATION, true, false, false);
        xBody.Update(xFeet, xFacing, 0.5f, Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD |
                                               Tevra_Hierarchy_System::RENDER_BUILD_ONLY);

        Tevra_Vector_3 xMuzzle, xGun, xLeftEye, xRightEye;
        Tevra_Matrix xBarrel, xGrip, xEye;
        ASSERT_TRUE(xBody.GetMarkerPointByName("muzzle", xMuzzle, xBarrel, true));
        ASSERT_TRUE(xBody.GetMarkerPointByName("gun", xGun, xGrip, true));
        ASSERT_TRUE(xBody.GetMarkerPointByName("eye_l", xLeftEye, xEye, true));
        ASSERT_TRUE(xBody.GetMarkerPointByName("eye_r", xRightEye, xEye, true));
        const Tevra_Vector_3 xFromFeet = xMuzzle - xFeet;
        EXPECT_GE(Dot(xFromFeet, xAhead), 0.5f);
        EXPECT_LE(Dot(xFromFeet, xAhead), 0.7f);
        EXPECT_GE(Dot(xFromFeet, xRight), 0.05f);
        EXPECT_LE(Dot(xFromFeet, xRight), 0.3f);
        // y points down: the muzzle at chest height, well below the eye at 1.7 m.
        EXPECT_GT(-xFromFeet.y, 1.1f);
        EXPECT_LT(-xFromFeet.y, 1.5f);
        EXPECT_GT(Dot(Column(xBarrel, 2), xAhead), 0.95f);

        const Tevra_Vector_3 xGripFromFeet = xGun - xFeet;
        EXPECT_GE(Dot(xGripFromFeet, xAhead), 0.1f);
        EXPECT_LE(Dot(xGripFromFeet, xAhead), 0.35f);
        EXPECT_GE(Dot(xGripFromFeet, xRight), 0.05f);
        EXPECT_LE(Dot(xGripFromFeet, xRight), 0.25f);

        EXPECT_GT(Dot(xRightEye - xLeftEye, xRight), 0.0f);
    }
}

// The held rifle ("M16_M203", hung at "gun") is drawn: its geometry lies on a bone that carries some (a model whose
// only bone is its root has an empty box, and no camera ever sees it), and the barrel ends where the figure's
// muzzle marker is.
TEST_F(CharacterContentTest, TheHeldRiflesBarrelEndsAtTheFiguresMuzzle)
{
    Tevra_Animation xRifle(GLYNT_CharacterContent::RIFLE_SKIN);
    ASSERT_NE(xRifle.GetSkin(), nullptr);
    EXPECT_GT(xRifle.GetSkin()->m_fBoundingRadius, 0.0f);
    EXPECT_LT(xRifle.GetSkin()->m_fBoundingRadius, 1.0f);

    // The figure's muzzle in the frame of its "gun" marker, at rest.
    Tevra_Animation xBody("ranger_player");
    xBody.Update(Tevra_Vector_3(), Tevra_Matrix(), 0.0f,
                 Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD | Tevra_Hierarchy_System::RENDER_BUILD_ONLY);
    Tevra_Vector_3 xMuzzle, xGun;
    Tevra_Matrix xBarrel, xGrip;
    ASSERT_TRUE(xBody.GetMarkerPointByName("muzzle", xMuzzle, xBarrel, true));
    ASSERT_TRUE(xBody.GetMarkerPointByName("gun", xGun, xGrip, true));
    const Tevra_Vector_3 xAlongGrip = xGrip.TransformTransposed(xMuzzle - xGun);

    // The rifle's drawn corners: the farthest forward make the end of the barrel, and the muzzle is on it.
    const Tevra_PCResourceChunks::Character xDrawn = GLYNT_CharacterContent::MakeRifle();
    std::vector<Tevra_PlatformRenderCharacter::Vertex> xVertices(xDrawn.xVertices.size() /
                                                                 sizeof(Tevra_PlatformRenderCharacter::Vertex));
    ASSERT_FALSE(xVertices.empty());
    std::memcpy(xVertices.data(), xDrawn.xVertices.data(), xVertices.size() * sizeof(xVertices[0]));
    f32 fEnd = -1.0f;
    for (const auto& rxVertex : xVertices)
        fEnd = std::max(fEnd, rxVertex.afPosition[2]);
    f32 afLow[2] = {1.0f, 1.0f};
    f32 afHigh[2] = {-1.0f, -1.0f};
    for (const auto& rxVertex : xVertices)
        if (rxVertex.afPosition[2] == fEnd)
            for (u32 u = 0; u < 2; ++u)
            {
                afLow[u] = std::min(afLow[u], rxVertex.afPosition[u]);
                afHigh[u] = std::max(afHigh[u], rxVertex.afPosition[u]);
            }
    EXPECT_NEAR(xAlongGrip.z, fEnd, 0.01f);
    EXPECT_GE(xAlongGrip.x, afLow[0]);
    EXPECT_LE(xAlongGrip.x, afHigh[0]);
    EXPECT_GE(xAlongGrip.y, afLow[1]);
    EXPECT_LE(xAlongGrip.y, afHigh[1]);
}
