// The stream layer on any bytes: the decoder opens them (FFmpeg finds the container from the content), reads the
// sound to its end or to the damage, rewinds and reads again. Cut and bit-flipped FLAC files are the seeds.

#include "FuzzSupport.h"

#include "PC/Sound/Tevra_StreamDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_StreamDecoder::SilenceLibraryLog();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x40000)
        return 0;
    Tevra_StreamDecoder xDecoder;
    if (!xDecoder.OpenMemory(pucData, static_cast<u32>(uSize)))
        return 0;
    static s16 s_asFrames[4096 * 2];
    // At most a minute of sound: a stream is no longer than that here.
    for (u32 u = 0; u < 700 && xDecoder.Read(s_asFrames, 4096) > 0; ++u)
    {
    }
    if (xDecoder.Rewind())
        xDecoder.Read(s_asFrames, 4096);
    return 0;
}
