/*
 * Runs the sound system on a loopback output, so a test decides when samples are mixed and can
 * measure them. Both LoadSounds forms save a numbered resource file in the test's folder and pass
 * it to the chunk loader, as game content would be. Render then pulls frames from the device and
 * reduces them to one level for each channel, while PlaceListener sets the camera that the sound
 * is heard from.
 */
#include "SoundTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <cmath>

void SoundTest::SetUp()
{
    Tevra_FileAccess::Initialise();
    Tevra_Camera::ResetTable();
    Tevra_Timers::SetGameTimeScale(1.0f);
    // The output is chosen before the sound system starts, and TearDown puts the default back only
    // after it has shut down, so the system spends its whole life on the loopback device.
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
    Tevra_Sound_System::Initialise();
    // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
    ASSERT_TRUE(Tevra_DirectSound::HasDevice());
}

void SoundTest::TearDown()
{
    Tevra_Sound_System::Shutdown();
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
    Tevra_Camera::ResetTable();
    Tevra_FileAccess::Shutdown();
}

bool SoundTest::LoadSounds(const std::string& xDescription)
{
    Tevra_ContentDescription xFile;
    if (!xFile.Build(xDescription))
    {
        // Records the builder's own message, so a mistake in the description is not mistaken for a
        // failed load.
        ADD_FAILURE() << xFile.xError;
        return false;
    }
    const std::string xPath = m_xFolder / ("sounds" + std::to_string(m_uFiles++) + ".tvx");
    return xFile.xWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
}

bool SoundTest::LoadSounds(const std::vector<Sound>& xSounds, const std::vector<std::pair<s32, s32>>& xMappings,
                           const std::vector<Properties>& xProperties)
{
    Tevra_ChunkWriter xWriter;
    for (const Sound& rxSound : xSounds)
    {
        Tevra_SoundContent::Synthesis xSynthesis;
        xSynthesis.fSeconds = rxSound.fSeconds;
        // At 22050 samples a second, 441 Hz gives exactly 50 samples to a period.
        xSynthesis.fToneHz = 441.0f;
        Tevra_ContentChunks::WriteResource(
            xWriter, TEVRA_RESOURCE_SOUND, static_cast<u32>(rxSound.eSoundID), rxSound.pcName ? rxSound.pcName : "",
            Tevra_SoundContent::MakeSynthesisedWave(xSynthesis, 22050, rxSound.uChannels, 16));
    }
    if (!xMappings.empty())
    {
        // Written after the sounds, so the existing IDs that the mappings name come earlier in the
        // file.
        std::vector<std::pair<u32, u32>> xAliases;
        for (const auto& rxMapping : xMappings)
            xAliases.emplace_back(static_cast<u32>(rxMapping.first), static_cast<u32>(rxMapping.second));
        Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_SOUND_ALIASES, 0, "mappings",
                                           Tevra_ContentChunks::MakeSoundAliasesData(xAliases));
    }
    if (!xProperties.empty())
    {
        std::vector<Tevra_ContentChunks::SoundProperties> xEntries;
        for (const Properties& rxEntry : xProperties)
            xEntries.push_back({static_cast<u32>(rxEntry.eSoundID),
                                {rxEntry.afValues[0], rxEntry.afValues[1], rxEntry.afValues[2], rxEntry.afValues[3]}});
        Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_SOUND_PROPERTIES, 0, "properties",
                                           Tevra_ContentChunks::MakeSoundPropertiesData(xEntries));
    }
    xWriter.WriteEndMarker();
    const std::string xPath = m_xFolder / ("sounds" + std::to_string(m_uFiles++) + ".tvx");
    return xWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
}

// Samples are interleaved, left at 2u and right at 2u + 1, hence two for each frame. Each level is
// the square root of the mean square: a steady 0.5 gives 0.5, and a sine of peak 1 about 0.71.
// uFrames must be above 0, since the sums are divided by it.
StereoLevel SoundTest::Render(u32 uFrames)
{
    std::vector<f32> xSamples(static_cast<std::size_t>(uFrames) * 2);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(Tevra_DirectSound::RenderLoopback(xSamples.data(), uFrames));
    f64 fLeft = 0.0;
    f64 fRight = 0.0;
    for (u32 u = 0; u < uFrames; ++u)
    {
        fLeft += static_cast<f64>(xSamples[2 * u]) * xSamples[2 * u];
        fRight += static_cast<f64>(xSamples[2 * u + 1]) * xSamples[2 * u + 1];
    }
    return {static_cast<f32>(std::sqrt(fLeft / uFrames)), static_cast<f32>(std::sqrt(fRight / uFrames))};
}

void SoundTest::PlaceListener(const Tevra_Vector_3& xPosition)
{
    // The setters below take no camera index, so camera 0 has to be made current first.
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetPosition(xPosition);
    Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);
}
