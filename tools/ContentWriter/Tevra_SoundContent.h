#pragma once
// Sound content: RIFF WAVE images as the engine's reader takes them (Independent/Sound/Tevra_Wav.h shares the
// format's constants), and sounds synthesised in code: a tone (optionally sweeping), noise, or both, shaped by a
// linear attack and release. Samples are deterministic: the same description gives the same bytes everywhere.

#include "Independent/Sound/Tevra_Chunk_Phonon.h"
#include "Independent/Sound/Tevra_Wav.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace Tevra_SoundContent
{
// A chunk of a WAVE image other than "fmt " and "data" (a "fact" or "LIST" chunk, for instance).
struct ExtraChunk
{
    std::string xId; // four characters
    std::vector<u8> xBody;
};

// A whole image: "RIFF", "WAVE", the "fmt " chunk (16 bytes for PCM; 18 plus the extra bytes otherwise), the
// extra chunks in order, then the "data" chunk. Odd chunk bodies get their pad byte.
std::vector<u8> MakeWaveImage(const Tevra_WaveFormat& xFormat, const std::vector<u8>& xData,
                              const std::vector<u8>& xExtraFormatBytes = {},
                              const std::vector<ExtraChunk>& xChunksBeforeData = {});

// The PCM format of the given layout (8-bit samples are unsigned, 16-bit signed).
Tevra_WaveFormat MakePcmFormat(u16 uChannels, u32 uSampleRate, u16 uBitsPerSample);

// Interleaved samples in -1..1 as PCM bytes of 8 or 16 bits (values outside the range are clipped).
std::vector<u8> EncodePcm(const std::vector<f32>& xSamples, u16 uBitsPerSample);

// What a synthesised sound is made of. Every channel carries the same signal.
struct Synthesis
{
    f32 fSeconds = 0.5f;
    f32 fToneHz = 0.0f;  // 0: no tone
    f32 fSweepHz = 0.0f; // the tone's frequency at the end (0: it stays at fToneHz)
    f32 fNoise = 0.0f;   // noise amplitude 0..1
    f32 fAttack = 0.0f;  // seconds from silence to the peak
    f32 fRelease = 0.0f; // seconds from the peak down to silence at the end
    f32 fPeak = 0.5f;    // the loudest sample
    u32 uSeed = 1;       // of the noise
};

// The samples of a synthesised sound, interleaved over the channels.
std::vector<f32> Synthesise(const Synthesis& xSynthesis, u32 uSampleRate, u16 uChannels);

// A synthesised sound as a PCM WAVE image.
std::vector<u8> MakeSynthesisedWave(const Synthesis& xSynthesis, u32 uSampleRate, u16 uChannels,
                                    u16 uBitsPerSample);

// PHON: one record a phonon, each written to its version's length (the fields of later versions left out), each
// followed by its name when the chunk's flags carry bit 0.
struct PhononRecord
{
    u32 uSoundID = 0;
    f32 afPosition[3] = {};
    f32 fInnerRadius = 1.0f;
    f32 fOuterRadius = 10.0f;
    f32 fMinDelay = 0.0f;
    f32 fMaxDelay = 0.0f;
    f32 fStartDelay = 0.0f;
    f32 fMinVolume = 1.0f;
    f32 fMaxVolume = 1.0f;
    f32 fMinPitch = 1.0f;
    f32 fMaxPitch = 1.0f;
    u32 uFlags = 0x10;
    f32 afInnerHalfExtents[3] = {5.0f, 5.0f, 5.0f};
    f32 afOuterHalfExtents[3] = {10.0f, 10.0f, 10.0f};
    u32 uPhononID = 999;
    f32 afGateBox[6] = {};
    f32 afOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::string xName;
};
void WritePhonons(Tevra_ChunkWriter& rxWriter, const std::vector<PhononRecord>& xPhonons,
                  s32 iVersion = TEVRA_PHONON_CHUNK_VERSION, s32 iFlags = 0, s32 iCount = -1);
} // namespace Tevra_SoundContent
