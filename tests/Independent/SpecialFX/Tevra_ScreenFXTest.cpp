// The full-screen passes' settings: the fade's alpha over time, the glow's colour, intensity threshold and camera
// values, the sun's place in the view, and the WTHR chunk that sets the weather and the glow.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/SpecialFX/Tevra_FullScreenSFX_System.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"
#include "Independent/SpecialFX/Tevra_WeatherFX.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ScreenFXChunks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
// The time the timers see, in nanoseconds. It moves when a test calls Frames, so fades run by
// exact steps however long the test really takes.
u64 s_uFadeClock = 0;
u64 FadeClock()
{
    return s_uFadeClock;
}

// Runs the screen effects on a clock of its own and without a device, so the tests look at
// settings and return values, not pixels. Frames drives the fades; Load feeds weather chunks
// through the chunk loader.
class Tevra_ScreenFXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_uFadeClock = 1000000000u;
        // The override comes before the timers start, so they take their first reading from the
        // false clock. A start on the real clock would make the first frame's step meaningless.
        Tevra_PlatformClock::SetCounterOverride(&FadeClock);
        Tevra_Timers::Initialise();
        Tevra_FileAccess::Initialise();
        Tevra_Camera::ResetTable();
        Tevra_FullScreenSFX_System::Initialise();
        Tevra_WeatherFX::Initialise();
    }
    void TearDown() override
    {
        Tevra_WeatherFX::Shutdown();
        Tevra_FullScreenSFX_System::Shutdown();
        // Glow, weather flags, sun position and glare colour are held statically, so they are put
        // back by hand; otherwise what one test sets could be seen by the next.
        Tevra_Glow_System::ResetSettings();
        Tevra_WeatherFX::SetFlags(0);
        Tevra_WeatherFX::SetSunPosition({});
        Tevra_WeatherFX::SetGlareColour({});
        Tevra_Camera::ResetTable();
        Tevra_FileAccess::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
        Tevra_Timers::Shutdown();
    }

    // The order inside a frame matters: the clock moves, the timers turn that into a frame time,
    // and the fade then uses it. With the update first, each fade would lag by a frame.
    static void Frames(u32 uCount, f32 fSeconds)
    {
        for (u32 u = 0; u < uCount; ++u)
        {
            // Worked out in f64, with 0.5 added because the cast cuts off the fraction: 0.125 s
            // adds 125000000.
            s_uFadeClock += static_cast<u64>(static_cast<f64>(fSeconds) * 1e9 + 0.5);
            Tevra_Timers::UpdateFrameTime();
            Tevra_FullScreenSFX_System::Update();
        }
    }
    // The colour is packed with alpha in the top byte, so 0x80FF0000 gives 0x80, which is 128.
    static u32 Alpha() { return Tevra_FullScreenSFX_System::GetFadeColour() >> 24; }

    // Returns void because ASSERT_TRUE can be used just in functions that do. The loader's own
    // result is dropped; the tests judge a load by the settings and the refusals it leaves.
    void Load(const Tevra_ChunkWriter& rxWriter)
    {
        const std::string xPath = m_xFolder / ("weather" + std::to_string(m_uFiles++) + ".tvx");
        ASSERT_TRUE(rxWriter.SaveToFile(xPath));
        Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
} // namespace

TEST_F(Tevra_ScreenFXTest, AFadeOutReachesItsColourAndHoldsItAFadeInEndsItself)
{
    Tevra_FullScreenSFX_System::RequestFade(Tevra_FullScreenSFX_System::FADE_OUT, 2.0f, 0xFF000000u);
    // Between the request and the first update the requested alpha stands.
    EXPECT_EQ(Alpha(), 255u);
    // 8 frames of 0.125 s make 1 s of the 2 s, so alpha is 255 x 0.5 = 127.5, rounded to 128. The
    // step is exact in binary, so no error builds up.
    Frames(8, 0.125f);
    EXPECT_EQ(Alpha(), 128u) << "half way through 2 s";
    Frames(8, 0.125f);
    EXPECT_EQ(Alpha(), 255u);
    EXPECT_TRUE(Tevra_FullScreenSFX_System::IsFadeFinished());
    Frames(4, 0.125f);
    // A finished fade-out stays in force and goes on covering the screen until another request
    // replaces it. A fade-in, further down, clears itself.
    EXPECT_EQ(Tevra_FullScreenSFX_System::GetFadeType(), Tevra_FullScreenSFX_System::FADE_OUT);

    // Back in with the same colour: accepted without a report, and gone once its time is up.
    {
        AssertCapture xAsserts;
        Tevra_FullScreenSFX_System::RequestFade(Tevra_FullScreenSFX_System::FADE_IN, 1.0f, 0xFF000000u);
        EXPECT_EQ(xAsserts.Count(), 0u);
    }
    Frames(4, 0.125f);
    // Half of the 1 s has gone, and a fade-in runs the other way: 255 x (1 - 0.5) = 127.5, again
    // rounded to 128.
    EXPECT_EQ(Alpha(), 128u);
    Frames(4, 0.125f);
    EXPECT_EQ(Tevra_FullScreenSFX_System::GetFadeType(), Tevra_FullScreenSFX_System::FADE_NONE);

    // A second request over a running fade is reported and still replaces it.
    Tevra_FullScreenSFX_System::RequestFade(Tevra_FullScreenSFX_System::FADE_OUT, 0.0f, 0x80FF0000u);
    // A duration of 0 must not be divided by; one update is enough to bring the full colour, with
    // its own alpha of 0x80.
    Frames(1, 0.125f);
    EXPECT_EQ(Tevra_FullScreenSFX_System::GetFadeColour(), 0x80FF0000u) << "no time: the full colour at once";
    AssertCapture xAsserts;
    // Unlike the fade-in above, this one has another colour than the fade in force. The request is
    // reported, yet it takes effect.
    Tevra_FullScreenSFX_System::RequestFade(Tevra_FullScreenSFX_System::FADE_IN, 1.0f, 0xFF00FF00u);
    EXPECT_TRUE(xAsserts.HasMessage("Fade already active"));
    EXPECT_EQ(Tevra_FullScreenSFX_System::GetFadeType(), Tevra_FullScreenSFX_System::FADE_IN);
}

TEST_F(Tevra_ScreenFXTest, GlowSettingsRoundTheColourAndKeepTheThreshold)
{
    // The components are rounded to bytes and read back as fractions: 0.5 x 255 = 127.5 becomes
    // 128, and 0.2 x 255 is 51. The 0 passed last does not come back, since w reads as 1.
    Tevra_Glow_System::SetGlowColour(0.5f, 0.2f, 1.0f, 0.0f);
    const Tevra_Vector_4 xColour = Tevra_Glow_System::GetGlowColour();
    EXPECT_FLOAT_EQ(xColour.x, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(xColour.y, 51.0f / 255.0f);
    EXPECT_FLOAT_EQ(xColour.z, 1.0f);
    EXPECT_EQ(xColour.w, 1.0f);

    // Without a device the pass draws nothing, but the threshold decides whether it is asked to.
    Tevra_Glow_System::SetGlowIntensity(0.0001f);
    EXPECT_TRUE(Tevra_Glow_System::Render());
    // The limit itself still counts as glowing: 0.0001 lets the pass run, and a value just below
    // it turns the pass off.
    Tevra_Glow_System::SetGlowIntensity(0.00009f);
    EXPECT_FALSE(Tevra_Glow_System::Render());

    AssertCapture xAsserts;
    // Camera 3 is the last valid index. With 4 the set and the get both report, which makes the
    // two asserts counted below.
    Tevra_Glow_System::SetCameraGlow(0.0f, 4);
    EXPECT_EQ(Tevra_Glow_System::GetCameraGlow(4), 0.0f);
    EXPECT_EQ(xAsserts.Count(), 2u);
    Tevra_Glow_System::SetCameraGlow(0.0f, 3);
    EXPECT_EQ(Tevra_Glow_System::GetCameraGlow(3), 0.0f);
    // Resetting the full-screen system also resets the cameras' glow, whose resting value is 1,
    // not 0.
    Tevra_FullScreenSFX_System::Reset();
    EXPECT_EQ(Tevra_Glow_System::GetCameraGlow(3), 1.0f);
}

TEST_F(Tevra_ScreenFXTest, TheSunOnTheViewAxisGlaresFullyAndOutsideTheConeNotAtAll)
{
    // The camera at the origin looks along +z.
    Tevra_Camera::SetProjectionVertical(Tevra_Camera::DEFAULT_VERTICAL_FOV, 1.0f);
    Tevra_WeatherFX::SetSunPosition({0.0f, 0.0f, 500.0f});
    f32 fIntensity = 0.0f, fX = 0.0f, fY = 0.0f;
    ASSERT_TRUE(Tevra_WeatherFX::GetSunScreenPosition(fIntensity, fX, fY));
    // Full glare is above 1, so code using the intensity must not take it for a fraction from 0 to
    // 1.
    EXPECT_FLOAT_EQ(fIntensity, 1.3671875f);
    // The position is a fraction of the view, and a sun straight ahead lies in its middle.
    EXPECT_NEAR(fX, 0.5f, 1e-4f);
    EXPECT_NEAR(fY, 0.5f, 1e-4f);

    // The cone follows the camera's vertical half angle, so a change of field of view moves its
    // edge. The test works the edge out from the same constant instead of fixing an angle.
    const f32 fCone = Tevra_Camera::GetCurrent().m_fHalfVerticalAngle * Tevra_WeatherFX::SUN_CONE_SCALE;
    // Sine for x and cosine for z keep the sun 500 away and change its angle alone. At 0.01 radian
    // inside the edge the glare is almost gone, so it does not jump when the sun leaves the cone.
    Tevra_WeatherFX::SetSunPosition({500.0f * std::sin(fCone - 0.01f), 0.0f, 500.0f * std::cos(fCone - 0.01f)});
    ASSERT_TRUE(Tevra_WeatherFX::GetSunScreenPosition(fIntensity, fX, fY));
    EXPECT_LT(fIntensity, 0.05f);
    Tevra_WeatherFX::SetSunPosition({500.0f * std::sin(fCone + 0.01f), 0.0f, 500.0f * std::cos(fCone + 0.01f)});
    EXPECT_FALSE(Tevra_WeatherFX::GetSunScreenPosition(fIntensity, fX, fY));
}

TEST(Tevra_Platform_WeatherFX, TheHalvingChainFollowsTheBackBuffer)
{
    // The sizes checked here fit sides cut down to a power of two: 1024 x 768 starts as 1024 x
    // 512. Halving 512 down to 1 takes 9 steps, which with the first level makes 10.
    EXPECT_EQ(Tevra_Platform_WeatherFX::GetChainLength(1024, 768), 10u);
    u32 uWidth = 0, uHeight = 0;
    Tevra_Platform_WeatherFX::GetLevelSize(1024, 768, 0, uWidth, uHeight);
    EXPECT_EQ(uWidth, 1024u);
    EXPECT_EQ(uHeight, 512u);
    Tevra_Platform_WeatherFX::GetLevelSize(1024, 768, 9, uWidth, uHeight);
    EXPECT_EQ(uWidth, 2u);
    EXPECT_EQ(uHeight, 1u);
    // By the same rule 640 x 480 starts as 512 x 256, and 256 halves 8 times, giving 9 levels.
    EXPECT_EQ(Tevra_Platform_WeatherFX::GetChainLength(640, 480), 9u);
}

TEST(Tevra_Platform_WeatherFX, TheGlareIsAddedOnlyWhereItsLevelsCanReach)
{
    using Rectangle = Tevra_Platform_WeatherFX::Rectangle;
    // A small disc in the top-left corner of 1024 x 768: its pixels (about 0..41 across, 3..44 down).
    Rectangle xSharp{};
    // The centre is 0.02 x 1024 = 20.5 across and 0.03 x 768 = 23 down, and the size 0.04 reaches
    // about 20.5 pixels to each side: half of 0.04 of the width, in both directions.
    ASSERT_TRUE(Tevra_Platform_WeatherFX::GetAddedRectangle(0.02f, 0.03f, 0.04f, 1024, 768, 0, 1.0f, 0.0f, xSharp));
    EXPECT_EQ(xSharp.uX0, 0u);
    EXPECT_EQ(xSharp.uY0, 0u);
    // The rectangle may be larger than the disc but must not cut it. The upper limits of 64 keep
    // it tight enough to be worth having.
    EXPECT_GE(xSharp.uX1, 41u);
    EXPECT_GE(xSharp.uY1, 44u);
    EXPECT_LT(xSharp.uX1, 64u);
    EXPECT_LT(xSharp.uY1, 64u);
    // Each halving and the larger read of a later level reach further, but a middle level stays in the corner.
    Rectangle xSoft{};
    // The last two values go together: 3/128 is half of the 3/64 taken from 1. As a scale and an
    // offset they leave the middle, 0.5, where it is.
    ASSERT_TRUE(Tevra_Platform_WeatherFX::GetAddedRectangle(0.02f, 0.03f, 0.04f, 1024, 768, 3, 1.0f - 3.0f / 64.0f,
                                                            3.0f / 128.0f, xSoft));
    EXPECT_GT(xSoft.uX1, xSharp.uX1);
    EXPECT_GT(xSoft.uY1, xSharp.uY1);
    EXPECT_LT(xSoft.uX1, 512u);
    // The smallest level is the disc's average over the whole screen.
    Rectangle xAverage{};
    // Level 9 is 2 x 1, so a single texel spreads over half the screen. The end values are one
    // past the last pixel, hence 1024 and 768.
    ASSERT_TRUE(Tevra_Platform_WeatherFX::GetAddedRectangle(0.02f, 0.03f, 0.04f, 1024, 768, 9, 1.0f - 5.0f / 64.0f,
                                                            5.0f / 128.0f, xAverage));
    EXPECT_EQ(xAverage.uX0, 0u);
    EXPECT_EQ(xAverage.uY0, 0u);
    EXPECT_EQ(xAverage.uX1, 1024u);
    EXPECT_EQ(xAverage.uY1, 768u);
    // A disc wholly off the screen, or at no place, changes nothing.
    Rectangle xNone{};
    // Half of 0.3 to the left of 1.2 is 1.05, still beyond the right edge at 1, so there is
    // nothing to add.
    EXPECT_FALSE(Tevra_Platform_WeatherFX::GetAddedRectangle(1.2f, 0.5f, 0.3f, 1024, 768, 0, 1.0f, 0.0f, xNone));
    EXPECT_FALSE(Tevra_Platform_WeatherFX::GetAddedRectangle(0.5f, -0.3f, 0.3f, 1024, 768, 5, 1.0f, 0.0f, xNone));
    // Comparisons with a NaN are false, so a plain test for lying outside the screen would let it
    // through; it has to be turned away as well.
    EXPECT_FALSE(Tevra_Platform_WeatherFX::GetAddedRectangle(std::nanf(""), 0.5f, 0.3f, 1024, 768, 0, 1.0f, 0.0f,
                                                             xNone));
}

TEST_F(Tevra_ScreenFXTest, WeatherChunksSetTheSunAndTheGlowAndBadOnesAreRefused)
{
    Tevra_ScreenFXChunks::Weather xWeather;
    // The two flags together are the 5 read back below.
    xWeather.uFlags = Tevra_WeatherFX::FLAG_SUN_GLARE | Tevra_WeatherFX::FLAG_PASS_2;
    xWeather.xSunPosition = Tevra_Vector_3(1.0f, -2.0f, 3.0f);
    xWeather.xGlareColour = Tevra_Vector_3(0.25f, 0.5f, 0.75f);
    // Alpha is in the top byte, then red 0xFF, green 0x33 and blue 0. The glow keeps these as 1,
    // 51/255 and 0.
    xWeather.uGlowColour = 0x80FF3300u;
    xWeather.fGlowIntensity = 0.3f;
    // Version 9 carries an old block of 24 + N x 36 bytes first, all skipped.
    xWeather.uOldEntries = 2;
    Tevra_ChunkWriter xWriter;
    // Two old entries make 24 + 2 x 36 = 96 bytes to step over. With a wrong step the sun and glow
    // values would be read out of the old block, and the checks below would fail.
    Tevra_ScreenFXChunks::WriteWeather(xWriter, xWeather, 9);
    xWriter.WriteEndMarker();
    Load(xWriter);
    EXPECT_EQ(Tevra_WeatherFX::GetFlags(), 5u);
    EXPECT_TRUE(Tevra_WeatherFX::IsSunGlareEnabled());
    EXPECT_TRUE(Tevra_WeatherFX::IsWeatherPass2Enabled());
    EXPECT_EQ(Tevra_WeatherFX::GetSunPosition().z, 3.0f);
    EXPECT_EQ(Tevra_WeatherFX::GetGlareColour().y, 0.5f);
    EXPECT_FLOAT_EQ(Tevra_Glow_System::GetGlowColour().x, 1.0f);
    EXPECT_FLOAT_EQ(Tevra_Glow_System::GetGlowColour().y, 51.0f / 255.0f);
    EXPECT_EQ(Tevra_Glow_System::GetGlowIntensity(), 0.3f);

    // Spans the three bad loads that follow, so the final count covers them together: two versions
    // and one overlong block.
    InputRefusalCapture xRefusals;
    // One version just below the accepted 9 and one above it, to pin the range from both sides.
    for (const s32 iVersion : {8, 11})
    {
        Tevra_ChunkWriter xBad;
        Tevra_ScreenFXChunks::Weather xOther = xWeather;
        // Other flags than those in force, so if a refused chunk were applied after all, the final
        // check would find 0 instead of 5.
        xOther.uFlags = 0;
        Tevra_ScreenFXChunks::WriteWeather(xBad, xOther, iVersion);
        xBad.WriteEndMarker();
        Load(xBad);
    }
    // An old block whose entries run past the chunk.
    {
        Tevra_ChunkWriter xBad;
        xWeather.uOldEntries = 1;
        Tevra_ScreenFXChunks::WriteWeather(xBad, xWeather, 9);
        // The count is changed after writing, because the writer would otherwise supply as many
        // entries as it says. 1000 entries would need 24 + 36000 bytes, where the block has 60.
        xBad.PatchU32(8 + 16, 1000u);
        xBad.WriteEndMarker();
        Load(xBad);
    }
    EXPECT_EQ(xRefusals.Count(), 3u);
    EXPECT_EQ(Tevra_WeatherFX::GetFlags(), 5u);
}
