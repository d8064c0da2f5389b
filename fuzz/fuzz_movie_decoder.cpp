// The movie layer on any bytes: the decoder takes files, so each input is written to a file of the target's own and
// opened by its path (FFmpeg finds the container from the content, among the movie formats the game opens); every
// frame is decoded to the end or to the damage, then the movie is rewound and its first frame decoded again; its
// first sound track is decoded the same way. The seeds are the start of the build's counting movie (with and without
// its sound track), whole and with flipped bytes.

#include "FuzzSupport.h"

#include "PC/Rendering/Tevra_MovieDecoder.h"
#include "PC/Sound/Tevra_StreamDecoder.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string s_xPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    // One FFmpeg log for sound and pictures alike.
    Tevra_StreamDecoder::SilenceLibraryLog();
    FuzzSupport::AbortOnAssert();
    s_xPath = "/tmp/fuzz_movie_decoder_" + std::to_string(static_cast<long>(::getpid())) + ".mkv";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x40000)
        return 0;
    std::FILE* pxFile = std::fopen(s_xPath.c_str(), "wb");
    if (!pxFile)
        return 0;
    const bool bWritten = std::fwrite(pucData, 1, uSize, pxFile) == uSize;
    std::fclose(pxFile);
    if (bWritten)
    {
        Tevra_MovieDecoder xDecoder;
        if (xDecoder.Open(s_xPath.c_str()))
        {
            std::vector<u32> xTexels(static_cast<size_t>(xDecoder.GetWidth()) * xDecoder.GetHeight());
            // At most two seconds of pictures: the damage shows in the first frames.
            for (u32 u = 0; u < 60 && xDecoder.DecodeNext(xTexels.data()); ++u)
            {
            }
            if (xDecoder.Rewind())
                xDecoder.DecodeNext(xTexels.data());
        }
        Tevra_StreamDecoder xSound;
        if (xSound.OpenMovieSound(s_xPath.c_str(), 0))
        {
            s16 asSamples[4096 * Tevra_StreamDecoder::OUTPUT_CHANNELS];
            for (u32 u = 0; u < 16 && xSound.Read(asSamples, 4096) > 0; ++u)
            {
            }
            if (xSound.Rewind())
                xSound.Read(asSamples, 4096);
        }
    }
    std::remove(s_xPath.c_str());
    return 0;
}
