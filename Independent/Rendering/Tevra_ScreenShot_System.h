#pragma once
// Screenshots: on request, the next frame is saved as a 24-bit BMP file under the next free name
// "sshots\%08u.bmp" (existing files are never overwritten); and tiled high-resolution shots: the scene is drawn
// many times with sub-pixel camera offsets, each tile of the m x m picture averaged over a Poisson-disc set of
// samples and saved as "SShots\scr%05d.bmp", with a batch file that names the tiles for an outside joining tool.
//
// BMP file (little-endian): "BM", u32 file size (54 + row x height), two u16 zeros, u32 54 (offset of the pixels),
// u32 40, u32 width, u32 height (rows from the bottom), u16 1 plane, u16 24 bits, six u32 zeros, then the rows:
// blue, green, red per pixel, each row padded with zeros to a multiple of 4 bytes.

#include "Independent/Core/Tevra_Types.h"

class Tevra_ScreenShot_System
{
public:
    static constexpr u32 BMP_HEADER_BYTES = 54;
    static constexpr u32 MAX_SAMPLES = 128;
    static constexpr s32 MIN_MAGNIFICATION = 1;
    static constexpr s32 MAX_MAGNIFICATION = 16;

    static void Initialise();
    static void RequestScreenShot();
    static bool IsScreenShotRequested();
    // The per-frame step, after the frame is drawn and before it is shown.
    static void TakeScreenShot();
    // The current frame as a BMP file; false (reported on the debugger output) when it cannot be written.
    static bool WriteBitmap(const char* pcPath);
    // The 54 header bytes of a 24-bit picture of that size.
    static void MakeBitmapHeader(u8 aucHeader[BMP_HEADER_BYTES], u32 uWidth, u32 uHeight);

    // The high-resolution shot: pfnRender draws one whole frame (its screenshot step accumulates it).
    static void TakeHiResShot(void (*pfnRender)());
    static bool WriteTile(u32 uNumber);
    static bool WriteBatchFile(u32 uFirstTile, s32 iMagnification);
    static bool SetMagnification(s32 iMagnification);
    static bool SetSampling(f32 fSampledPixelWidth, f32 fMinDistance);
    static void GenerateSamples();
    static s32 GetMagnification();
    static f32 GetMinDistance();
    static f32 GetSampledPixelWidth();
    static u32 GetNumSamples();
    static void GetSample(u32 uIndex, f32& rfX, f32& rfY);
    // The camera's sub-pixel projection offset while a high-resolution shot renders; 0 otherwise.
    static void GetCameraOffset(f32& rfX, f32& rfY);
    static u32 GetShotCounter();
};
