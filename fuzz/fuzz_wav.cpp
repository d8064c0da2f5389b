// RIFF WAVE images: any bytes opened by the WAVE reader and read to the end of their data in pieces whose sizes
// the bytes choose, then loaded as sound data by the device layer (on OpenAL Soft's null device) and unloaded.
// A malformed image must be refused without a crash, a read out of bounds, a hang or a leak.

#include "FuzzSupport.h"

#include "Independent/Sound/Tevra_Wav.h"
#include "PC/Sound/Tevra_OpenAL.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    setenv("ALSOFT_DRIVERS", "null", 0);
    Tevra_DirectSound::Initialise();
    std::atexit([] { Tevra_DirectSound::Shutdown(); });
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0xFFFFFFFFu)
        return 0;
    const u32 uImageSize = static_cast<u32>(uSize);
    Tevra_WavReader xReader;
    if (xReader.OpenFromMemory(pucData, uImageSize))
    {
        const Tevra_WaveFormat* pxFormat = xReader.GetFormat();
        const u32 uExtra = xReader.GetFormatSize() - Tevra_WaveFormat::BYTES;
        volatile u32 uSum = pxFormat->nChannels;
        for (u32 u = 0; u < uExtra; ++u)
            uSum = uSum + xReader.GetExtraFormatBytes()[u];
        std::vector<u8> xPiece(uSize > 0 ? pucData[0] % 61 + 1 : 1);
        u32 uRead = 0;
        u32 uTotal = 0;
        while (xReader.Read(static_cast<u32>(xPiece.size()), xPiece.data(), uRead) && uRead > 0)
            uTotal += uRead;
        if (uTotal != xReader.GetDataSize())
            std::abort();
    }
    xReader.Close();
    if (Tevra_DirectSound::LoadSoundFromMemory(pucData, uImageSize, 7))
        Tevra_DirectSound::UnloadSound(7);
    return 0;
}
