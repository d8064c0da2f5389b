// The game's screen effects: the heat-haze ramp on the host's two messages, the underwater filter as the sound
// system is told it, and the view tints of goggles and dark levels (the quads they queue).

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/SpecialFX/GLYNT_Platform_SFX_NightVision.h"
#include "Game/Independent/SpecialFX/GLYNT_SFX_HeatHaze.h"
#include "Game/Independent/SpecialFX/GLYNT_SFX_Underwater.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Sound/Tevra_Sound_System_State.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Support/CoreDataGuard.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The level's switches, sea height and tint, set as a level's glob chunk sets them.
void ScreenFXSetLevel(u32 uSwitches, f32 fSeaHeight = 0.0f, const f32 (&afTint)[4] = {0.0f, 0.0f, 0.0f, 0.0f})
{
    GLYNT_ContentChunks::GlobalParameters xParameters;
    xParameters.fSeaHeight = fSeaHeight;
    xParameters.uSwitches = uSwitches;
    for (u32 u = 0; u < 4; ++u)
        xParameters.afUnderwaterColour[u] = afTint[u];
    Tevra_ChunkWriter xWriter(false);
    ASSERT_TRUE(GLYNT_ContentChunks::WriteGlobalParameters(xWriter, xParameters, 5));
    xWriter.WriteEndMarker();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xWriter.GetSize()), xWriter.GetData().data());
    Tevra_Chunk_Header xHeader;
    ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
    ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_GlobalParameters::HEADER_BYTES));
    ASSERT_TRUE(GLYNT_GlobalParameters::ReadChunk(xStream, xHeader.m_iVersion));
    xStream.EndChunkRead(false);
}

std::vector<Tevra_Quad2D> s_xScreenFXQuads;

class GLYNT_SFX_ScreenEffectsTest : public GameFXTest
{
protected:
    void SetUp() override
    {
        GameFXTest::SetUp();
        GLYNT_SFX_HeatHaze::ResetLevels();
        GLYNT_Platform_SFX_NightVision::Reset();
        s_xScreenFXQuads.clear();
        Tevra_Direct3D::SetQuadSink([](const Tevra_Quad2D& rxQuad, void*) { s_xScreenFXQuads.push_back(rxQuad); },
                                    nullptr);
    }
    void TearDown() override
    {
        Tevra_Direct3D::SetQuadSink(nullptr, nullptr);
        GLYNT_SFX_HeatHaze::ResetLevels();
        GLYNT_Platform_SFX_NightVision::Reset();
        ScreenFXSetLevel(0);
        GameFXTest::TearDown();
    }

    // 0x800D or 0x800E as the client's dispatcher hands it over from the host.
    static bool HeatHazeMessage(u16 uId)
    {
        Tevra_Message xMessage;
        xMessage.Describe(uId, 0, TEVRA_GUID_CLIENT, 1000, 0.0f, nullptr, 0, false);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        return GLYNT_SFX_HeatHaze::HandleMessage(&xMessage);
    }

    CoreDataGuard m_xCoreData;
};
} // namespace

TEST_F(GLYNT_SFX_ScreenEffectsTest, HeatHazeRampsToItsTargetInOneSecondOnlyWhereTheLevelAllowsIt)
{
    ScreenFXSetLevel(GLYNT_GlobalParameters::SWITCH_HEAT_HAZE);
    EXPECT_TRUE(HeatHazeMessage(GLYNT_MSG_HEATHAZE_ON));
    EXPECT_FLOAT_EQ(GLYNT_SFX_HeatHaze::GetChangeLevelRate(), 1.0f);
    for (u32 u = 0; u < 10; ++u)
    {
        TimersFrame(0.3f / 3.0f);
        GLYNT_SFX_HeatHaze::Update();
        if (u == 4)
        {
            // Half way, the same target again does not restart the ramp.
            EXPECT_NEAR(GLYNT_SFX_HeatHaze::GetCurrentLevel(), 0.5f, 1e-4f);
            HeatHazeMessage(GLYNT_MSG_HEATHAZE_ON);
            EXPECT_FLOAT_EQ(GLYNT_SFX_HeatHaze::GetChangeLevelRate(), 1.0f);
        }
    }
    TimersFrame(0.1f);
    GLYNT_SFX_HeatHaze::Update();
    EXPECT_EQ(GLYNT_SFX_HeatHaze::GetCurrentLevel(), 1.0f) << "no overshoot";
    EXPECT_EQ(GLYNT_SFX_HeatHaze::GetChangeLevelRate(), 0.0f);

    // Off ramps down.
    HeatHazeMessage(GLYNT_MSG_HEATHAZE_OFF);
    EXPECT_FLOAT_EQ(GLYNT_SFX_HeatHaze::GetChangeLevelRate(), -1.0f);

    // A level without heat haze keeps every value at 0.
    ScreenFXSetLevel(0);
    HeatHazeMessage(GLYNT_MSG_HEATHAZE_ON);
    TimersFrame(0.5f);
    GLYNT_SFX_HeatHaze::Update();
    EXPECT_EQ(GLYNT_SFX_HeatHaze::GetCurrentLevel(), 0.0f);
    EXPECT_EQ(GLYNT_SFX_HeatHaze::GetTargetLevel(), 0.0f);
    EXPECT_EQ(GLYNT_SFX_HeatHaze::GetChangeLevelRate(), 0.0f);
}

TEST_F(GLYNT_SFX_ScreenEffectsTest, TheSoundSystemIsToldTheDeepestCamerasDepthBelowTheWater)
{
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
    Tevra_Sound_System::Initialise();
    GLYNT_Core_Data::Get().SetNumLocalPlayers(1);
    GLYNT_SFX_Underwater::CreateUnderwaterEQ();
    const s32 iHandle = GLYNT_SFX_Underwater::GetUnderwaterEQHandle();
    ASSERT_NE(iHandle, TEVRA_INVALID_HANDLE);
    ScreenFXSetLevel(GLYNT_GlobalParameters::SWITCH_SEA, 10.0f);

    struct Case
    {
        f32 fCameraY;
        s32 eType;
        f32 fLevel;
    };
    const Case axCases[] = {{12.0f, GLYNT_SFX_Underwater::EQ_TYPE_UNDERWATER, 1.0f},
                            {11.0f, GLYNT_SFX_Underwater::EQ_TYPE_UNDERWATER, 0.7f},
                            {10.5f, GLYNT_SFX_Underwater::EQ_TYPE_UNDERWATER, 0.35f},
                            {9.0f, GLYNT_SFX_Underwater::EQ_TYPE_OFF, 0.0f}};
    for (const Case& rxCase : axCases)
    {
        Tevra_Camera::SetPosition({0.0f, rxCase.fCameraY, 0.0f});
        GLYNT_SFX_Underwater::UpdateUnderwaterEQ();
        EXPECT_EQ(g_xSoundSystem.m_aeEQFilterType[iHandle], rxCase.eType) << rxCase.fCameraY;
        EXPECT_NEAR(g_xSoundSystem.m_afEQFilterLevel[iHandle], rxCase.fLevel, 1e-6f) << rxCase.fCameraY;
    }

    // The end of the game gives the filter back; without one the depth tells the sound system nothing.
    Tevra_Camera::SetPosition({0.0f, 11.0f, 0.0f});
    GLYNT_SFX_Underwater::DestroyUnderwaterEQ();
    EXPECT_EQ(GLYNT_SFX_Underwater::GetUnderwaterEQHandle(), TEVRA_INVALID_HANDLE);
    GLYNT_SFX_Underwater::UpdateUnderwaterEQ();
    EXPECT_EQ(g_xSoundSystem.m_aeEQFilterType[iHandle], GLYNT_SFX_Underwater::EQ_TYPE_OFF);

    // Two local players take no filter.
    GLYNT_Core_Data::Get().SetNumLocalPlayers(2);
    GLYNT_SFX_Underwater::CreateUnderwaterEQ();
    EXPECT_EQ(GLYNT_SFX_Underwater::GetUnderwaterEQHandle(), TEVRA_INVALID_HANDLE);
    Tevra_Sound_System::Shutdown();
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
}

TEST_F(GLYNT_SFX_ScreenEffectsTest, GogglesTintTheViewGreenAndADarkLevelTintsThoseWithout)
{
    const bool abGoggles[1] = {true};
    const bool abNone[1] = {false};
    EXPECT_FALSE(GLYNT_SFX_Underwater::IsViewTintNeeded(abNone, 1));
    EXPECT_TRUE(GLYNT_SFX_Underwater::IsViewTintNeeded(abGoggles, 1));

    // Goggles in an ordinary level: the green tint, then the night-vision passes and their three overlays.
    EXPECT_EQ(GLYNT_SFX_Underwater::RenderViewTint(abGoggles, 1), GLYNT_SFX_Underwater::GOGGLES_TINT);
    ASSERT_EQ(s_xScreenFXQuads.size(), 4u);
    EXPECT_EQ(s_xScreenFXQuads[0].m_auColour[0], GLYNT_SFX_Underwater::GOGGLES_TINT);
    EXPECT_TRUE(GLYNT_Platform_SFX_NightVision::IsActive());

    // A dark level: a player without goggles sees only the level's tint (rounded channels, alpha first).
    ScreenFXSetLevel(GLYNT_GlobalParameters::SWITCH_GLOW_AND_UNDERWATER, 0.0f, {0.1f, 0.2f, 0.3f, 0.5f});
    s_xScreenFXQuads.clear();
    EXPECT_TRUE(GLYNT_SFX_Underwater::IsViewTintNeeded(abNone, 1));
    EXPECT_EQ(GLYNT_SFX_Underwater::RenderViewTint(abNone, 1), 0x801A334Du);
    ASSERT_EQ(s_xScreenFXQuads.size(), 1u);
    EXPECT_FALSE(GLYNT_Platform_SFX_NightVision::IsActive()) << "no night-vision passes";

    // With goggles there, the paler green and the effect.
    s_xScreenFXQuads.clear();
    EXPECT_EQ(GLYNT_SFX_Underwater::RenderViewTint(abGoggles, 1), GLYNT_SFX_Underwater::DARK_GOGGLES_TINT);
    EXPECT_EQ(s_xScreenFXQuads.size(), 4u);
}

TEST(GLYNT_NightVisionScan, TheScanBandGrowsToTwoTextureHeightsInOneSecondAndScrolls)
{
    GLYNT_Platform_SFX_NightVision::Reset();
    const f32 fOffset = GLYNT_Platform_SFX_NightVision::GetScanOffset();
    EXPECT_EQ(GLYNT_Platform_SFX_NightVision::GetScanHeight(), 0.0f);
    for (u32 u = 0; u < 4; ++u)
        GLYNT_Platform_SFX_NightVision::StepScan(0.25f);
    EXPECT_FLOAT_EQ(GLYNT_Platform_SFX_NightVision::GetScanHeight(), 2.0f);
    GLYNT_Platform_SFX_NightVision::StepScan(0.25f);
    EXPECT_FLOAT_EQ(GLYNT_Platform_SFX_NightVision::GetScanHeight(), 2.0f);
    // It moves up by a sixteenth of a height a second, wrapping by the band's height below 0.
    const f32 fMoved = GLYNT_Platform_SFX_NightVision::GetScanOffset();
    EXPECT_TRUE(fMoved == fOffset - 0.078125f || fMoved > fOffset) << fMoved;
    EXPECT_GE(fMoved, 0.0f);
}
