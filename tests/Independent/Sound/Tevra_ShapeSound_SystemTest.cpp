/*
 * Checks the one-shots that hits and shapes start. The fixture loads one mono sound and a
 * hand-built table that ties shape keys to sound IDs, then the tests play by sound ID or by shape
 * key and read back active sounds and voice frequencies.
 */
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_ShapeSound_System.h"
#include "SoundTestSupport.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>

namespace
{
constexpr s32 THUD = 7200;

class ShapeSoundTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(LoadSounds({{THUD, 1, 0.3f, "thud"}}));
        PlaceListener(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        Frame();
        Tevra_Chunk_Header xHeader;
        xHeader.m_auExtension[0] = 3;
        xHeader.m_uHeaderBytes = 20;
        // Three records of three words: the shape key first and the sound ID last. 0xBEEF carries
        // ID 0 and 0xDEAD an ID that was not loaded, so both have a record yet must stay silent.
        const u32 auBody[] = {0xC0FFEE, 0, THUD, 0xBEEF, 0, 0, 0xDEAD, 0, 9999};
        Tevra_Shapes::ClearShapeSounds();
        ASSERT_TRUE(Tevra_Shapes::ParseShapeSound(xHeader, reinterpret_cast<const u8*>(auBody), sizeof(auBody)));
    }
    void TearDown() override
    {
        Tevra_Shapes::ClearShapeSounds();
        SoundTest::TearDown();
    }
};
} // namespace

// Each hit plays a one-shot of its own, pitched within [0.9, 1.1), which frees itself when it ends.
TEST_F(ShapeSoundTest, EachHitPlaysItsOwnOneShotWithAPitchNearOne)
{
    for (u32 u = 0; u < 40; ++u)
        ASSERT_TRUE(Tevra_ShapeSound_System::PlaySoundAtPosition(THUD, Tevra_Vector_3(1.0f, 0.0f, 0.0f)));
    Frame();
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 40);
    // Each voice's frequency over the sound's own 22050 Hz rate.
    f32 fLowest = 2.0f;
    f32 fHighest = 0.0f;
    for (s32 iVoice = 0; iVoice < Tevra_DirectSound::MAX_VOICES; ++iVoice)
    {
        const Tevra_DirectSound::VoiceInfo xInfo = Tevra_DirectSound::GetVoiceInfo(iVoice);
        if (!xInfo.bInUse)
            continue;
        const f32 fPitch = static_cast<f32>(xInfo.uFrequency) / 22050.0f;
        fLowest = std::min(fLowest, fPitch);
        fHighest = std::max(fHighest, fPitch);
    }
    // The slack covers a frequency cut to whole hertz: one hertz is 1/22050, about 0.00005. The
    // spread check below proves that the hits do not share one pitch.
    EXPECT_GE(fLowest, 0.9f - 1e-4f);
    EXPECT_LT(fHighest, 1.1f);
    EXPECT_GT(fHighest - fLowest, 0.05f);
    // Half a second of output outlasts the 0.3 s sound even at pitch 0.9, where it runs 0.33 s.
    Render(22050);
    Frames(2);
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 0);
}

TEST_F(ShapeSoundTest, OnlyAShapeWithASoundPlays)
{
    struct Case
    {
        u32 uShapeKey;
        s32 iSounds;
    };
    // A shape with a sound; one whose sound ID is 0; one whose sound is not loaded; one without a record.
    for (const Case& rxCase : {Case{0xC0FFEE, 1}, Case{0xBEEF, 0}, Case{0xDEAD, 0}, Case{0x1234, 0}})
    {
        Tevra_ShapeSound_System::PlayShapeSound(rxCase.uShapeKey, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), rxCase.iSounds) << std::hex << rxCase.uShapeKey;
        // Lets the one-shot end and be freed, so the next case counts from zero.
        Render(22050);
        Frames(2);
    }
}
