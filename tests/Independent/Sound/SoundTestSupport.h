#pragma once
// Test support for sound: a fixture that starts the sound system on OpenAL Soft's loopback device (nothing plays
// by itself; the test mixes samples when it wants them, so every run hears the same), loads sounds from resource
// files built with the content writer, and measures what the left and right channels carry.

#include "Independent/Sound/Tevra_Sound_System.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>
#include <utility>
#include <string>
#include <vector>

// The loudness of a stretch of stereo output.
struct StereoLevel
{
    f32 fLeft;  // root mean square of the left channel
    f32 fRight;
    f32 Total() const { return fLeft + fRight; }
};

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a resource file made from a content description (Tevra_ContentDescription.h); false when it did not
    // load.
    bool LoadSounds(const std::string& xDescription);
    // Loads a resource file of sounds (ID, channels, seconds of a 441 Hz tone at 22050 Hz), then the mappings
    // (new ID, existing ID) and properties (ID, pitch, volume, inner and outer radius) given.
    struct Sound
    {
        s32 eSoundID;
        u16 uChannels;
        f32 fSeconds;
        const char* pcName;
    };
    struct Properties
    {
        s32 eSoundID;
        f32 afValues[4];
    };
    bool LoadSounds(const std::vector<Sound>& xSounds, const std::vector<std::pair<s32, s32>>& xMappings = {},
                    const std::vector<Properties>& xProperties = {});
    // One frame of the sound system.
    void Frame() { Tevra_Sound_System::Update(); }
    void Frames(u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            Frame();
    }
    // Mixes the next frames of the output and measures them.
    StereoLevel Render(u32 uFrames = 2048);
    // Camera 0 (the listener) at a position, looking along the identity orientation (+x right, +z ahead).
    void PlaceListener(const Tevra_Vector_3& xPosition);

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
