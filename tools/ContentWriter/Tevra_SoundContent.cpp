/*
 * Builds WAVE images in memory, from given sample bytes or from a synthesised tone and noise, and
 * writes phonon records as a PHON chunk. MakeSynthesisedWave shows the whole path: Synthesise
 * yields float samples, EncodePcm turns them into bytes, MakePcmFormat describes those bytes, and
 * MakeWaveImage wraps both. The sample rate, channel count and bit depth must be the same at every
 * stage, since no stage can check another. WritePhonons is independent of this path and goes
 * through a Tevra_ChunkWriter.
 */
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include "Independent/Core/Tevra_RecordBytes.h"

#include <cmath>

namespace
{
void Put16(std::vector<u8>& rxOut, u32 uValue)
{
    rxOut.push_back(static_cast<u8>(uValue));
    rxOut.push_back(static_cast<u8>(uValue >> 8));
}

void Put32(std::vector<u8>& rxOut, u32 uValue)
{
    Put16(rxOut, uValue & 0xFFFF);
    Put16(rxOut, uValue >> 16);
}

// Writes exactly four bytes: a shorter id is filled with spaces and a longer one is cut.
void PutId(std::vector<u8>& rxOut, const std::string& xId)
{
    for (std::size_t u = 0; u < 4; ++u)
        rxOut.push_back(static_cast<u8>(u < xId.size() ? xId[u] : ' '));
}

// The stated size leaves out the 8-byte header and the pad byte: a 5-byte body is recorded as 5
// but takes 6. RIFF readers expect the next chunk at an even offset and would miss it without the
// pad.
void PutChunk(std::vector<u8>& rxOut, const std::string& xId, const std::vector<u8>& xBody)
{
    PutId(rxOut, xId);
    Put32(rxOut, static_cast<u32>(xBody.size()));
    rxOut.insert(rxOut.end(), xBody.begin(), xBody.end());
    if (xBody.size() & 1)
        rxOut.push_back(0);
}
} // namespace

std::vector<u8> Tevra_SoundContent::MakeWaveImage(const Tevra_WaveFormat& xFormat, const std::vector<u8>& xData,
                                                  const std::vector<u8>& xExtraFormatBytes,
                                                  const std::vector<ExtraChunk>& xChunksBeforeData)
{
    Tevra_WaveFormat xStored = xFormat;
    // The length always comes from the bytes supplied, replacing whatever cbSize the caller's
    // format held.
    xStored.cbSize = static_cast<u16>(xExtraFormatBytes.size());
    std::vector<u8> xFormatBody(xStored.GetWrittenSize());
    Tevra_RecordWriter xWriter(xFormatBody.data(), static_cast<u32>(xFormatBody.size()));
    xStored.Write(xWriter);
    // PCM has no extension, so extra bytes passed with it are left out of the image.
    if (xFormat.wFormatTag != TEVRA_WAVE_FORMAT_PCM)
        xFormatBody.insert(xFormatBody.end(), xExtraFormatBytes.begin(), xExtraFormatBytes.end());

    std::vector<u8> xBody;
    // The form type is part of the RIFF body and so is counted in its size. With 100 bytes of PCM
    // data that size is 4 + 24 + 108 = 136, and the image is 144 bytes long.
    PutId(xBody, "WAVE");
    PutChunk(xBody, "fmt ", xFormatBody);
    for (const ExtraChunk& rxChunk : xChunksBeforeData)
        PutChunk(xBody, rxChunk.xId, rxChunk.xBody);
    PutChunk(xBody, "data", xData);

    std::vector<u8> xImage;
    PutId(xImage, "RIFF");
    Put32(xImage, static_cast<u32>(xBody.size()));
    xImage.insert(xImage.end(), xBody.begin(), xBody.end());
    return xImage;
}

Tevra_WaveFormat Tevra_SoundContent::MakePcmFormat(u16 uChannels, u32 uSampleRate, u16 uBitsPerSample)
{
    Tevra_WaveFormat xFormat = {};
    xFormat.wFormatTag = TEVRA_WAVE_FORMAT_PCM;
    xFormat.nChannels = uChannels;
    xFormat.nSamplesPerSec = uSampleRate;
    // Bytes in one frame over all channels; the byte rate below depends on it. Stereo at 16 bits
    // gives 4, and at 44100 Hz 176400 bytes a second.
    xFormat.nBlockAlign = static_cast<u16>(uChannels * (uBitsPerSample / 8));
    xFormat.nAvgBytesPerSec = uSampleRate * xFormat.nBlockAlign;
    xFormat.wBitsPerSample = uBitsPerSample;
    return xFormat;
}

std::vector<u8> Tevra_SoundContent::EncodePcm(const std::vector<f32>& xSamples, u16 uBitsPerSample)
{
    std::vector<u8> xBytes;
    xBytes.reserve(xSamples.size() * (uBitsPerSample / 8));
    for (f32 fSample : xSamples)
    {
        // Clipping comes before scaling because 1.5 * 32767 would not fit in 16 bits and would
        // wrap to a negative sample.
        const f32 fClipped = fSample < -1.0f ? -1.0f : (fSample > 1.0f ? 1.0f : fSample);
        // Silence is 128 in 8 bits, and -1 and 1 map to 1 and 255, so 0 is not produced. Every
        // depth other than 8 is encoded as 16 bits.
        if (uBitsPerSample == 8)
            xBytes.push_back(static_cast<u8>(std::lround(fClipped * 127.0f) + 128));
        else
            Put16(xBytes, static_cast<u16>(static_cast<s16>(std::lround(fClipped * 32767.0f))));
    }
    return xBytes;
}

std::vector<f32> Tevra_SoundContent::Synthesise(const Synthesis& xSynthesis, u32 uSampleRate, u16 uChannels)
{
    const u32 uFrames = static_cast<u32>(std::lround(static_cast<f64>(xSynthesis.fSeconds) * uSampleRate));
    std::vector<f32> xSamples;
    xSamples.reserve(static_cast<std::size_t>(uFrames) * uChannels);
    // Xorshift never leaves zero, which would make the noise a constant -1, so a zero seed is
    // replaced.
    u32 uNoise = xSynthesis.uSeed ? xSynthesis.uSeed : 1;
    f64 fPhase = 0.0;
    const f64 fRate = uSampleRate;
    const f64 fEndHz = xSynthesis.fSweepHz > 0.0f ? xSynthesis.fSweepHz : xSynthesis.fToneHz;
    for (u32 u = 0; u < uFrames; ++u)
    {
        const f64 fTime = u / fRate;
        // Reaches exactly 1 on the last frame, where the sweep arrives at fEndHz. A single frame
        // would otherwise divide by zero.
        const f64 fProgress = uFrames > 1 ? static_cast<f64>(u) / (uFrames - 1) : 0.0;
        f64 fValue = 0.0;
        if (xSynthesis.fToneHz > 0.0f)
        {
            fValue += std::sin(fPhase);
            const f64 fHz = xSynthesis.fToneHz + (fEndHz - xSynthesis.fToneHz) * fProgress;
            // The phase is accumulated step by step so that the wave stays continuous while the
            // pitch moves. Taking the sine of frequency times time instead would overshoot: a
            // sweep from 200 to 400 Hz would end sounding at 600.
            fPhase += 2.0 * 3.14159265358979323846 * fHz / fRate;
        }
        if (xSynthesis.fNoise > 0.0f)
        {
            // A 32-bit xorshift: the same noise on every machine.
            uNoise ^= uNoise << 13;
            uNoise ^= uNoise >> 17;
            uNoise ^= uNoise << 5;
            // Maps the full 32-bit range onto -1..1 before scaling by the noise amplitude.
            fValue += xSynthesis.fNoise * (static_cast<f64>(uNoise) / 2147483647.5 - 1.0);
        }
        f64 fEnvelope = 1.0;
        if (xSynthesis.fAttack > 0.0f && fTime < xSynthesis.fAttack)
            fEnvelope = fTime / xSynthesis.fAttack;
        const f64 fLeft = xSynthesis.fSeconds - fTime;
        if (xSynthesis.fRelease > 0.0f && fLeft < xSynthesis.fRelease)
        {
            const f64 fFall = fLeft > 0.0 ? fLeft / xSynthesis.fRelease : 0.0;
            // Where attack and release overlap, the lower one wins. In a 0.1 s sound with 0.08 s
            // of each, at 0.06 s the attack gives 0.75 and the release 0.5, so 0.5 is used.
            fEnvelope = fFall < fEnvelope ? fFall : fEnvelope;
        }
        // Tone and noise are summed before scaling, so together they can reach (1 + fNoise) *
        // fPeak; EncodePcm clips what passes 1.
        const f32 fSample = static_cast<f32>(fValue * fEnvelope * xSynthesis.fPeak);
        for (u16 uChannel = 0; uChannel < uChannels; ++uChannel)
            xSamples.push_back(fSample);
    }
    return xSamples;
}

std::vector<u8> Tevra_SoundContent::MakeSynthesisedWave(const Synthesis& xSynthesis, u32 uSampleRate,
                                                        u16 uChannels, u16 uBitsPerSample)
{
    return MakeWaveImage(MakePcmFormat(uChannels, uSampleRate, uBitsPerSample),
                         EncodePcm(Synthesise(xSynthesis, uSampleRate, uChannels), uBitsPerSample));
}

// A negative iCount states the real number of records; another value is stated as it is, while the
// records still follow xPhonons.
void Tevra_SoundContent::WritePhonons(Tevra_ChunkWriter& rxWriter, const std::vector<PhononRecord>& xPhonons,
                                      s32 iVersion, s32 iFlags, s32 iCount)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("PHON"), iVersion, iFlags,
                        {iCount < 0 ? static_cast<u32>(xPhonons.size()) : static_cast<u32>(iCount)});
    const u32 uRecordBytes = Tevra_Chunk_Phonon::GetRecordBytes(iVersion);
    for (const PhononRecord& rxPhonon : xPhonons)
    {
        // Each record is first built in full in a scratch writer and then cut to the version's
        // length. The cut works only while the fields stay in the order in which versions added
        // them, so a new field belongs at the end. GetRecordBytes must not exceed the 31 words,
        // 124 bytes, gathered here, or the copy would read past them.
        Tevra_ChunkWriter xRecord(false);
        xRecord.WriteU32(rxPhonon.uSoundID);
        for (f32 fValue : rxPhonon.afPosition)
            xRecord.WriteF32(fValue);
        for (f32 fValue : {rxPhonon.fInnerRadius, rxPhonon.fOuterRadius, rxPhonon.fMinDelay, rxPhonon.fMaxDelay,
                           rxPhonon.fStartDelay, rxPhonon.fMinVolume, rxPhonon.fMaxVolume, rxPhonon.fMinPitch,
                           rxPhonon.fMaxPitch})
            xRecord.WriteF32(fValue);
        xRecord.WriteU32(rxPhonon.uFlags);
        for (f32 fValue : rxPhonon.afInnerHalfExtents)
            xRecord.WriteF32(fValue);
        for (f32 fValue : rxPhonon.afOuterHalfExtents)
            xRecord.WriteF32(fValue);
        xRecord.WriteU32(rxPhonon.uPhononID);
        for (f32 fValue : rxPhonon.afGateBox)
            xRecord.WriteF32(fValue);
        for (f32 fValue : rxPhonon.afOrientation)
            xRecord.WriteF32(fValue);
        // Each version's record ends before the fields of later versions.
        rxWriter.WriteBytes(xRecord.GetData().data(), uRecordBytes);
        // The name goes straight to the chunk after the cut, so it is kept whole at every version.
        // The same iFlags are in the chunk header, which tells a reader whether names follow.
        if (iFlags & Tevra_Chunk_Phonon::FLAG_NAMED)
            rxWriter.WriteString(rxPhonon.xName.c_str());
    }
    rxWriter.EndChunk();
}
