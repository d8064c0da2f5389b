// Image files: any bytes decoded as a DDS, TGA or BMP file. A file that does not hold what its header says must
// be refused without a crash, a read out of bounds or a leak; an accepted one has texels for its whole size.

#include "FuzzSupport.h"

#include "PC/Rendering/Tevra_ImageDecoder.h"

// Every texel of an accepted image is read into this, so that a short texel buffer shows as a read out of bounds.
static volatile u32 s_uTexelSink;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000)
        return 0;
    Tevra_ImageDecoder xDecoder;
    if (xDecoder.Decode(pucData, static_cast<u32>(uSize)))
    {
        u32 uSum = 0;
        for (u32 u = 0; u < xDecoder.GetWidth() * xDecoder.GetHeight(); ++u)
            uSum += xDecoder.GetTexels()[u];
        s_uTexelSink = uSum;
    }
    return 0;
}
