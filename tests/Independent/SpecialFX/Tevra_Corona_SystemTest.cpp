// Coronas: the pool's handles, the brightness by distance, facing and depth, which cameras see a corona, the
// refresh rule, and the level's static coronas from CRNA chunks.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"
#include "Independent/SpecialFX/Tevra_StaticCorona_System.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ScreenFXChunks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The camera stands at the origin looking along +z.
const Tevra_Vector_3 CORONA_CAMERA(0.0f, 0.0f, 0.0f);
const Tevra_Vector_3 CORONA_FORWARD(0.0f, 0.0f, 1.0f);

// The corona sits on the camera's axis, so its distance and its depth are both fZ. With the
// default size of 0.5, a test chooses the near fade or the far fade by fZ alone.
Tevra_Corona CoronaAt(f32 fZ, u32 uFlags = 0, f32 fSize = 0.5f)
{
    Tevra_Corona xCorona;
    xCorona.m_xPosition = Tevra_Vector_3(0.0f, 0.0f, fZ);
    xCorona.m_xDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f); // facing away from the camera
    xCorona.m_uFlags = uFlags;
    xCorona.m_fSize = fSize;
    return xCorona;
}

class Tevra_Corona_SystemTest : public ::testing::Test
{
protected:
    // The camera table and the corona pool are static state, so each test starts from a reset
    // table and a freshly initialised pool, and TearDown undoes this in reverse order.
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Camera::ResetTable();
        Tevra_Corona_System::Initialise();
    }
    void TearDown() override
    {
        Tevra_Corona_System::Shutdown();
        Tevra_Camera::ResetTable();
        Tevra_FileAccess::Shutdown();
    }

    // Writes the coronas to a chunk file of their own and sends it through the real loader. iCount
    // lets a test hand the writer a count that disagrees with xCoronas, as 1000 for one corona.
    // The ASSERT inside leaves only this helper, so the calling test runs on if the save fails.
    void Load(const std::vector<Tevra_StaticCorona>& xCoronas, s32 iVersion, s32 iCount = -1)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ScreenFXChunks::WriteCoronas(xWriter, xCoronas, iVersion, iCount);
        xWriter.WriteEndMarker();
        // The running number gives each load in a test its own file name, so a later load doesn't
        // write over an earlier file.
        const std::string xPath = m_xFolder / ("crna" + std::to_string(m_uFiles++) + ".tvx");
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
} // namespace

TEST_F(Tevra_Corona_SystemTest, BrightnessFadesWithDistanceFacingAndDepth)
{
    struct Case
    {
        const char* pcWhat;
        Tevra_Corona xCorona;
        f32 fBrightness;
    };
    // The far fade runs from 60 m to 75 m: at 67.5 m, 7.5 of its 15 m are left, so 255 * 0.5 =
    // 127.5. The near fade is depth over size: 0.25 / 0.5 gives the same half. A directional
    // corona seen from behind keeps a floor of 64 instead of going dark.
    const Case axCases[] = {
        {"full at 60 m", CoronaAt(60.0f), 255.0f},
        {"half way to 75 m", CoronaAt(67.5f), 127.5f},
        {"no distance limit", CoronaAt(70.0f, Tevra_Corona::FLAG_NO_DISTANCE_LIMIT), 255.0f},
        {"directional, seen from behind", CoronaAt(10.0f, Tevra_Corona::FLAG_DIRECTIONAL), 64.0f},
        {"its size beyond its depth", CoronaAt(0.25f), 127.5f},
        {"no near fade", CoronaAt(0.25f, Tevra_Corona::FLAG_NO_NEAR_FADE), 255.0f},
        {"behind the camera", CoronaAt(-1.0f), 0.0f},
    };
    for (const Case& rxCase : axCases)
        EXPECT_NEAR(Tevra_Corona_System::ComputeBrightness(rxCase.xCorona, CORONA_CAMERA, CORONA_FORWARD), rxCase.fBrightness, 0.01f)
            << rxCase.pcWhat;
    // Facing the camera: 64 + 191.
    Tevra_Corona xFacing = CoronaAt(10.0f, Tevra_Corona::FLAG_DIRECTIONAL);
    xFacing.m_xDirection = Tevra_Vector_3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(Tevra_Corona_System::ComputeBrightness(xFacing, CORONA_CAMERA, CORONA_FORWARD), 255.0f, 0.01f);
}

TEST_F(Tevra_Corona_SystemTest, CamerasSeeCoronasWithinSeventyFiveMetresAndTheFrustum)
{
    // Only the position is set here; the view direction is the one ResetTable left in SetUp.
    Tevra_Camera::SetPosition(CORONA_CAMERA);
    EXPECT_EQ(Tevra_Corona_System::FindCameras(CoronaAt(74.9f)), 1u);
    EXPECT_EQ(Tevra_Corona_System::FindCameras(CoronaAt(75.0f)), 0u) << "exactly 75 m is culled";
    EXPECT_EQ(Tevra_Corona_System::FindCameras(CoronaAt(75.0f, Tevra_Corona::FLAG_NO_DISTANCE_LIMIT)), 1u);
    EXPECT_EQ(Tevra_Corona_System::FindCameras(CoronaAt(-0.4f)), 1u) << "its sphere still reaches the view";
    // With a radius of 0.5 the sphere ends at z = -0.1, still behind the camera, while the one at
    // -0.4 reached z = 0.1.
    EXPECT_EQ(Tevra_Corona_System::FindCameras(CoronaAt(-0.6f)), 0u);
    // At 50 m to the side and 5 m ahead the corona is about 50.2 m away, well within 75 m, so it
    // is the frustum that must reject it.
    Tevra_Corona xAside = CoronaAt(5.0f);
    xAside.m_xPosition.x = 50.0f;
    EXPECT_EQ(Tevra_Corona_System::FindCameras(xAside), 0u);
}

TEST_F(Tevra_Corona_SystemTest, HandlesComeBackFromTheStartAfterAResetAndRefreshRulesTheDraw)
{
    s32 iFirst = Tevra_Corona_System::CreateCorona();
    EXPECT_EQ(iFirst, 0);
    Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(iFirst);
    ASSERT_NE(pxCorona, nullptr);
    EXPECT_EQ(pxCorona->m_uFlags, 0u);
    // Both flags differ from the zero of a new corona, so the clone check can't pass on defaults,
    // and the pass below has a refresh to use up.
    pxCorona->m_uFlags = Tevra_Corona::FLAG_NEEDS_REFRESH | Tevra_Corona::FLAG_REFRESHED;
    pxCorona->m_fSize = 2.0f;
    s32 iClone = Tevra_Corona_System::CloneCorona(iFirst);
    ASSERT_NE(iClone, -1);
    EXPECT_EQ(Tevra_Corona_System::GetCorona(iClone)->m_fSize, 2.0f);
    EXPECT_EQ(Tevra_Corona_System::GetCorona(iClone)->m_uFlags, pxCorona->m_uFlags);

    // A pass clears the refresh; without a new one the corona is passed over from then on.
    Tevra_Corona_System::Render();
    EXPECT_EQ(pxCorona->m_uFlags, Tevra_Corona::FLAG_NEEDS_REFRESH);

    // The handle is taken by reference and set to -1, so the caller isn't left with a handle to a
    // destroyed corona.
    Tevra_Corona_System::DestroyCorona(iClone);
    EXPECT_EQ(iClone, -1);
    // Twenty more coronas move the pool well past its first handle, so getting 0 after the reset
    // shows that handles start over. pxCorona must not be used after that reset.
    for (u32 u = 0; u < 20; ++u)
        Tevra_Corona_System::CreateCorona();
    Tevra_Corona_System::ResetLevel();
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 0u);
    EXPECT_EQ(Tevra_Corona_System::CreateCorona(), 0);
}

TEST_F(Tevra_Corona_SystemTest, StaticCoronasFromTheLevelOwnAPooledCoronaEach)
{
    Tevra_StaticCorona xLamp;
    xLamp.m_afPosition[1] = -2.8f;
    xLamp.m_iTexture = -1;
    xLamp.m_uFlags = Tevra_StaticCorona::FLAG_NO_NEAR_FADE;
    Tevra_StaticCorona xNone = xLamp; // no texture: no corona
    xNone.m_iTexture = -1;
    for (const s32 iVersion : {0, 1, 2})
    {
        // The reset empties the static array, so the size of 2 checked below comes from this
        // version's load alone.
        Tevra_Corona_System::ResetLevel();
        Load({xLamp, xNone}, iVersion);
        ASSERT_EQ(Tevra_StaticCorona_System::GetArraySize(), 2) << "version " << iVersion;
        const Tevra_StaticCorona* pxEntry = Tevra_StaticCorona_System::GetCorona(0);
        ASSERT_NE(pxEntry, nullptr);
        EXPECT_EQ(pxEntry->m_afPosition[1], -2.8f);
        // Both entries have texture -1, so loading them takes no corona from the pool and the
        // handle stays at -1.
        EXPECT_EQ(pxEntry->m_iCoronaHandle, -1);
    }

    // With a texture the entry shows through a pooled corona that takes its place and flags.
    Tevra_StaticCorona* pxEntry = Tevra_StaticCorona_System::GetCorona(1);
    ASSERT_NE(pxEntry, nullptr);
    // The entries still here are from the version 2 load, because the loop resets at the start of
    // a turn and not at its end. Going from texture -1 to 7 is what makes UpdateCorona take a
    // pooled corona.
    pxEntry->m_iTexture = 7;
    Tevra_StaticCorona_System::UpdateCorona(*pxEntry);
    const Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(pxEntry->m_iCoronaHandle);
    ASSERT_NE(pxCorona, nullptr);
    EXPECT_EQ(pxCorona->m_iTexture, 7);
    EXPECT_EQ(pxCorona->m_xPosition.y, -2.8f);
    // The static entry's flag arrives as the pool's own flag of that name, and UpdateCorona adds
    // the refresh mark itself.
    EXPECT_EQ(pxCorona->m_uFlags, Tevra_Corona::FLAG_NO_NEAR_FADE | Tevra_Corona::FLAG_REFRESHED);
    // One reset of the corona system empties the static array as well as the pool, so pxEntry and
    // pxCorona are both stale from here on.
    Tevra_Corona_System::ResetLevel();
    EXPECT_EQ(Tevra_StaticCorona_System::GetArraySize(), 0);
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 0u);

    // A count the body cannot hold, and a version this build does not know, are refused.
    InputRefusalCapture xRefusals;
    Load({xLamp}, 2, 1000);
    Load({xLamp}, 3);
    EXPECT_EQ(xRefusals.Count(), 2u);
    // Neither refused file leaves an entry behind, not even the one corona that the first file
    // does hold.
    EXPECT_EQ(Tevra_StaticCorona_System::GetArraySize(), 0);
}
