#pragma once
// The platform half of the screenshots: the picture's size, the finished frame read back from the device as
// 24-bit rows (bottom row first, blue, green, red, each row padded with zeros to a multiple of 4 bytes) or added
// into a floating-point accumulation buffer, the device state a tiled high-resolution shot needs, and the
// folders the files go into.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_ScreenShot_System
{
public:
    static void Initialise() {}
    // The per-frame hook, run once each frame is drawn and before it is shown: it calls the function a scripted
    // run installs to save chosen frames (none is installed normally).
    static void PreScreenShot();
    static void PostScreenShot() {}
    using FrameHook = void (*)();
    static void SetFrameHook(FrameHook pfnHook);

    // The frame as RGBA rows from the top into pucRGBA (width x height x 4 bytes), opaque as the window shows it.
    // Queued quads are drawn first. False, the buffer untouched, without a device or when the device cannot read
    // the frame.
    static bool ReadFrame(u8* pucRGBA, u32 uWidth, u32 uHeight);

    // The back buffer's size (each out-parameter may be null).
    static void GetScreenDimensions(u32* puX, u32* puY, u32* puWidth, u32* puHeight);
    // Bytes of one bitmap row of a width: 3 per pixel, padded to a multiple of 4.
    static u32 GetRowBytes(u32 uWidth);
    // The frame as bitmap rows into pucRows (GetRowBytes(width) x height bytes). Queued quads are drawn first.
    // False, the buffer untouched, without a device or when the device cannot read the frame.
    static bool CaptureScreen(u8* pucRows, u32 uWidth, u32 uHeight);
    // Adds the frame's blue, green and red values (0..255) to the buffer, 3 floats per pixel, bottom row first.
    static bool CaptureScreen(u32 uWidth, u32 uHeight, f32* pfBuffer);
    // Full-detail texture sampling for the tiles of a high-resolution shot, and back.
    static void BeginHiResShot();
    static void EndHiResShot();
    // Makes a folder below the program's folder (an existing one is fine).
    static bool CreateFolder(const char* pcPath);
};
