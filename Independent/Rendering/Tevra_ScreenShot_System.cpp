/*
 * Takes screen shots in two ways: a plain shot written straight to a numbered bitmap, and a
 * high-resolution one built from magnification x magnification tiles. Both go through
 * TakeScreenShot, which acts on a pending request and either writes a file or adds the screen to a
 * float buffer. For a high-resolution shot the game time is stopped and the caller's render
 * function runs once for each sample of each tile, with a camera offset it can read back through
 * GetCameraOffset. The captures are averaged into a tile bitmap, and a batch file is written at
 * the end to join the tiles. The settings, counters and buffer are shared by the whole file.
 */
#include "Independent/Rendering/Tevra_ScreenShot_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_DebugFileStream.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cmath>
#include <cstring>

namespace
{
using Platform = Tevra_Platform_ScreenShot_System;

// Indexed by the magnification less one: 4 reads entry 3, which is 0.25. Greater magnifications
// get closer spacing, which leaves room for more samples in a tile.
constexpr f32 MIN_DISTANCE_FOR_MAGNIFICATION[16] = {0.35f, 0.35f, 0.35f, 0.25f, 0.23f, 0.21f, 0.19f, 0.17f,
                                                    0.15f, 0.13f, 0.12f, 0.11f, 0.11f, 0.10f, 0.10f, 0.10f};
constexpr u32 MAX_REJECTIONS = 100;
constexpr u32 PATH_CHARS = 256;
constexpr char NO_FILE_MESSAGE[] = "Couldn't create output file. Check output dir exists.\n";

bool s_bRequested = false;
// Chooses what TakeScreenShot does with a request: false writes a bitmap, true adds to g_pfBuffer.
// It is set only while TakeHiResShot runs.
bool s_bAccumulate = false;
u32 s_uShotCounter = 0;
// Runs on from one high-resolution shot to the next, so later tiles do not reuse the numbers of
// earlier ones.
u32 s_uTileCounter = 0;
u32 s_uBatchCounter = 0;
s32 s_iMagnification = 2;
f32 s_fMinDistance = 0.35f;
f32 s_fSampledPixelWidth = 1.0f;
f32 s_afSamples[Tevra_ScreenShot_System::MAX_SAMPLES][2] = {};
u32 s_uNumSamples = 0;
// Three floats to a pixel, allocated and freed by TakeHiResShot. A pointer that is not null means
// such a shot is under way.
f32* g_pfBuffer = nullptr;
// Counts the captures that succeeded for the current tile, and is the divisor of their average.
u32 s_uAccumulated = 0;
f32 s_fCameraOffsetX = 0.0f;
f32 s_fCameraOffsetY = 0.0f;

// The shot's own random stream, so the same settings always give the same pattern.
struct ShotRandom
{
    u32 uX = 0xF1C4C68F;
    u32 uY = 0x0E3B3970;
    f32 Range(f32 fLow, f32 fHigh)
    {
        const u32 uV = (uX << 16) + static_cast<u32>(static_cast<s32>(static_cast<s16>(uX >> 16))) + uY;
        uX = uV;
        uY += uV;
        // The shift leaves 31 bits, which the factor brings to 0..1: a uV of 0x80000000 becomes
        // 0.5, the middle of the range. The largest values round up to 1 as floats, so fHigh
        // itself can come out.
        return fLow + static_cast<f32>(uV >> 1) * (1.0f / 2147483648.0f) * (fHigh - fLow);
    }
};

// A short write counts as a failure, just like one that writes nothing.
bool WriteAll(Tevra_DebugFileStream& rxStream, const void* pData, u32 uBytes)
{
    return rxStream.Write(uBytes, pData) == uBytes;
}
} // namespace

void Tevra_ScreenShot_System::Initialise()
{
    Platform::Initialise();
    s_bRequested = false;
    s_bAccumulate = false;
}

void Tevra_ScreenShot_System::RequestScreenShot()
{
    s_bRequested = true;
}

bool Tevra_ScreenShot_System::IsScreenShotRequested()
{
    return s_bRequested;
}

u32 Tevra_ScreenShot_System::GetShotCounter()
{
    return s_uShotCounter;
}

void Tevra_ScreenShot_System::MakeBitmapHeader(u8 aucHeader[BMP_HEADER_BYTES], u32 uWidth, u32 uHeight)
{
    // Cleared first, since the fields not set below must be zero; among them is the compression
    // field, where zero means plain, uncompressed rows.
    for (u32 u = 0; u < BMP_HEADER_BYTES; ++u)
        aucHeader[u] = 0;
    aucHeader[0] = 'B';
    aucHeader[1] = 'M';
    Tevra_WriteLE32(aucHeader + 2, BMP_HEADER_BYTES + Platform::GetRowBytes(uWidth) * uHeight);
    Tevra_WriteLE32(aucHeader + 10, BMP_HEADER_BYTES);
    Tevra_WriteLE32(aucHeader + 14, 40);
    Tevra_WriteLE32(aucHeader + 18, uWidth);
    // A positive height tells readers that the bottom row comes first. Neither WriteBitmap nor
    // WriteTile turns the rows over, so they have to be captured in that order.
    Tevra_WriteLE32(aucHeader + 22, uHeight);
    Tevra_WriteLE16(aucHeader + 26, 1);
    Tevra_WriteLE16(aucHeader + 28, 24);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ScreenShot_System::TakeScreenShot
//   A normal shot takes the first number whose file does not exist yet; the folder is made when missing.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ScreenShot_System::TakeScreenShot()
{
    // Runs on every call, whether or not a shot was requested.
    Platform::PreScreenShot();
    if (!s_bRequested)
        return;
    // Cleared before the work, so one request gives one attempt even if the capture or the file
    // fails.
    s_bRequested = false;
    if (!s_bAccumulate)
    {
        Platform::CreateFolder("sshots");
        char acPath[PATH_CHARS];
        // The counter moves on with each try and ends one past the number used. With files 0 and 1
        // present and the counter at 0, the shot becomes 00000002.bmp and the counter 3.
        do
            Tevra_String::Printf(acPath, "sshots\\%08u.bmp", PATH_CHARS, true, s_uShotCounter++);
        while (Tevra_PlatformFileAccess::FileExists(acPath));
        WriteBitmap(acPath);
        return;
    }
    if (!TEVRA_VERIFY(g_pfBuffer, "screen shot buffer not initialised"))
        return;
    u32 uWidth = 0, uHeight = 0;
    Platform::GetScreenDimensions(nullptr, nullptr, &uWidth, &uHeight);
    // Only a successful capture is counted, so a failed one does not darken the average.
    if (Platform::CaptureScreen(uWidth, uHeight, g_pfBuffer))
        ++s_uAccumulated;
}

bool Tevra_ScreenShot_System::WriteBitmap(const char* pcPath)
{
    u32 uWidth = 0, uHeight = 0;
    Platform::GetScreenDimensions(nullptr, nullptr, &uWidth, &uHeight);
    const u32 uRowBytes = Platform::GetRowBytes(uWidth);
    u8* pucRows = TEVRA_NEW_ARRAY(u8, static_cast<std::size_t>(uRowBytes) * uHeight);
    // The screen is captured before the file is opened, so a failed capture leaves no empty file
    // behind.
    if (!pucRows || !Platform::CaptureScreen(pucRows, uWidth, uHeight))
    {
        TEVRA_DELETE_ARRAY(pucRows);
        return false;
    }
    Tevra_DebugFileStream xStream;
    bool bWritten = false;
    if (!xStream.OpenForWriting(pcPath))
        Tevra_PlatformLogfile::DebugOutput(NO_FILE_MESSAGE);
    else
    {
        u8 aucHeader[BMP_HEADER_BYTES];
        MakeBitmapHeader(aucHeader, uWidth, uHeight);
        bWritten = WriteAll(xStream, aucHeader, BMP_HEADER_BYTES) && WriteAll(xStream, pucRows, uRowBytes * uHeight);
        // Close stands first so that it runs even after a failed write; the other way round, the
        // && would skip it.
        bWritten = xStream.Close() && bWritten;
        TEVRA_ASSERT(bWritten, "failed to write BMP file");
    }
    TEVRA_DELETE_ARRAY(pucRows);
    return bWritten;
}

// ---------------------------------------------------------------------------------------------------------------
// High-resolution shots
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ScreenShot_System::TakeHiResShot(void (*pfnRender)())
{
    // The time scale is set to 0 and the timers updated before the first render, so that all
    // samples of all tiles show the same moment. Without that, moving objects would smear and the
    // tiles would not meet.
    const f32 fSavedTimeScale = Tevra_Timers::GetGameTimeScale();
    Tevra_Timers::SetGameTimeScale(0.0f);
    Tevra_Timers::UpdateFrameTime();
    Platform::BeginHiResShot();
    // Samples are made here only if no setter has made them yet.
    if (s_uNumSamples == 0)
        GenerateSamples();
    u32 uWidth = 0, uHeight = 0;
    Platform::GetScreenDimensions(nullptr, nullptr, &uWidth, &uHeight);
    const std::size_t uFloats = static_cast<std::size_t>(uWidth) * uHeight * 3;
    if (TEVRA_VERIFY(!g_pfBuffer, "buffer alrady allocated!") && uFloats > 0 && pfnRender)
    {
        g_pfBuffer = TEVRA_NEW_ARRAY(f32, uFloats);
        if (g_pfBuffer)
        {
            s_bAccumulate = true;
            const u32 uFirstTile = s_uTileCounter;
            const s32 iM = s_iMagnification;
            for (s32 iRow = 0; iRow < iM; ++iRow)
                for (s32 iColumn = 0; iColumn < iM; ++iColumn)
                {
                    // The offsets run from high to low: at magnification 2, column 0 gets 0.5 and
                    // column 1 gets 0, and the rows do the same.
                    const f32 fTileX = 1.0f - static_cast<f32>(iColumn + 1) / static_cast<f32>(iM);
                    const f32 fTileY = 1.0f - static_cast<f32>(iRow + 1) / static_cast<f32>(iM);
                    for (std::size_t u = 0; u < uFloats; ++u)
                        g_pfBuffer[u] = 0.0f;
                    s_uAccumulated = 0;
                    for (u32 uSample = 0; uSample < s_uNumSamples; ++uSample)
                    {
                        // The sample is divided by the magnification to suit the smaller tile: at
                        // 2, a sample of 0.25 in column 0 gives 0.125 + 0.5 = 0.625.
                        s_fCameraOffsetX = s_afSamples[uSample][0] / static_cast<f32>(iM) + fTileX;
                        s_fCameraOffsetY = s_afSamples[uSample][1] / static_cast<f32>(iM) + fTileY;
                        // Set again for each sample, because TakeScreenShot clears it. The render
                        // function is expected to reach TakeScreenShot; if it does not, nothing is
                        // added to the buffer.
                        s_bRequested = true;
                        pfnRender();
                        Tevra_Timers::UpdateFrameTime();
                    }
                    // Guards the division: with no capture at all the tile stays at zero and is
                    // written black.
                    if (s_uAccumulated)
                        for (std::size_t u = 0; u < uFloats; ++u)
                            g_pfBuffer[u] /= static_cast<f32>(s_uAccumulated);
                    // The number is used up even if the write fails, so the tiles keep to one
                    // unbroken run, row by row, as the batch file expects.
                    WriteTile(s_uTileCounter++);
                }
            // Put back to zero so that ordinary frames are not shifted.
            s_fCameraOffsetX = s_fCameraOffsetY = 0.0f;
            s_bAccumulate = false;
            TEVRA_DELETE_ARRAY(g_pfBuffer);
            // The next shot checks for a null pointer before it allocates, and WriteTile relies on
            // it as well.
            g_pfBuffer = nullptr;
            WriteBatchFile(uFirstTile, iM);
        }
    }
    Platform::EndHiResShot();
    TEVRA_ASSERT(Tevra_Timers::GetGameTimeScale() == 0.0f, "game time scale was changed by game; screenshot will be broken");
    Tevra_Timers::SetGameTimeScale(fSavedTimeScale);
}

bool Tevra_ScreenShot_System::WriteTile(u32 uNumber)
{
    if (!g_pfBuffer)
        return false;
    Platform::CreateFolder("SShots");
    char acPath[PATH_CHARS];
    Tevra_String::Printf(acPath, "SShots\\scr%05d.bmp", PATH_CHARS, true, uNumber);
    Tevra_DebugFileStream xStream;
    if (!xStream.OpenForWriting(acPath))
    {
        Tevra_PlatformLogfile::DebugOutput("\nCouldn't create output file. Check output dir exists.\n");
        return false;
    }
    u32 uWidth = 0, uHeight = 0;
    Platform::GetScreenDimensions(nullptr, nullptr, &uWidth, &uHeight);
    u8 aucHeader[BMP_HEADER_BYTES];
    MakeBitmapHeader(aucHeader, uWidth, uHeight);
    const u32 uRowBytes = Platform::GetRowBytes(uWidth);
    u8* pucRows = TEVRA_NEW_ARRAY(u8, static_cast<std::size_t>(uRowBytes) * uHeight);
    bool bWritten = false;
    if (pucRows)
    {
        for (u32 uRow = 0; uRow < uHeight; ++uRow)
            for (u32 u = 0; u < uWidth * 3; ++u)
            {
                // Rounded first, then held to 0..255 so that the value fits a byte: 127.5 becomes
                // 128, and 300 becomes 255.
                const f32 fValue = std::round(g_pfBuffer[static_cast<std::size_t>(uRow) * uWidth * 3 + u]);
                pucRows[static_cast<std::size_t>(uRow) * uRowBytes + u] =
                    static_cast<u8>(fValue < 0.0f ? 0.0f : (fValue > 255.0f ? 255.0f : fValue));
            }
        bWritten = WriteAll(xStream, aucHeader, BMP_HEADER_BYTES) && WriteAll(xStream, pucRows, uRowBytes * uHeight);
    }
    bWritten = xStream.Close() && bWritten;
    TEVRA_ASSERT(bWritten, "failed to write BMP file");
    TEVRA_DELETE_ARRAY(pucRows);
    return bWritten;
}

// Writes a script that calls mkhires.exe on the tiles and deletes them if it succeeds. The script
// is named after the first tile and the picture after the batch counter: a second shot at
// magnification 2 gives makehires_004_X2.bat and hires_001_X2.bmp.
bool Tevra_ScreenShot_System::WriteBatchFile(u32 uFirstTile, s32 iMagnification)
{
    char acName[PATH_CHARS];
    Tevra_String::Printf(acName, "makehires_%03d_X%d.bat", PATH_CHARS, true, uFirstTile, iMagnification);
    char acPath[PATH_CHARS];
    Tevra_String::Printf(acPath, "sshots\\%s", PATH_CHARS, true, acName);
    Platform::CreateFolder("sshots");
    Tevra_DebugFileStream xStream;
    if (!xStream.OpenForWriting(acPath))
    {
        Tevra_PlatformLogfile::DebugOutput(NO_FILE_MESSAGE);
        return false;
    }
    char acLine[PATH_CHARS];
    bool bWritten = true;
    // The write is made even after an earlier one failed, but &= keeps the failure, so a single
    // check at the end is enough.
    auto Line = [&](const char* pcText) { bWritten &= WriteAll(xStream, pcText, static_cast<u32>(std::strlen(pcText))); };
    Line("@echo off\r\n");
    char acOutput[PATH_CHARS];
    Tevra_String::Printf(acOutput, "hires_%03d_X%d.bmp", PATH_CHARS, true, s_uBatchCounter++, iMagnification);
    Tevra_String::Printf(acLine, "mkhires.exe %d %d %s\r\n", PATH_CHARS, true, uFirstTile, iMagnification,
                         static_cast<const char*>(acOutput));
    Line(acLine);
    // The tiles are deleted only on a return of 0, so after an error they are still there for
    // another try.
    Line("if %errorlevel% == 0 goto delete_sourcefiles\r\n");
    Line("echo Error: mkhires.exe returned %errorlevel%\r\n");
    Line("goto exit\r\n");
    Line(":delete_sourcefiles\r\n");
    for (u32 u = 0; u < static_cast<u32>(iMagnification * iMagnification); ++u)
    {
        Tevra_String::Printf(acLine, "del scr%05d.bmp\r\n", PATH_CHARS, true, uFirstTile + u);
        Line(acLine);
    }
    Line("del ");
    Line(acName);
    Line("\r\n");
    Line(":exit\r\npause\r\n");
    return xStream.Close() && bWritten;
}

bool Tevra_ScreenShot_System::SetMagnification(s32 iMagnification)
{
    if (!TEVRA_VERIFY(iMagnification >= MIN_MAGNIFICATION && iMagnification <= MAX_MAGNIFICATION,
                      "invalid magnification"))
        return false;
    s_iMagnification = iMagnification;
    // Replaces any distance given to SetSampling, so a distance of one's own has to be set after
    // the magnification. The index relies on the magnification staying within the table's 16
    // entries.
    s_fMinDistance = MIN_DISTANCE_FOR_MAGNIFICATION[iMagnification - 1];
    GenerateSamples();
    return true;
}

bool Tevra_ScreenShot_System::SetSampling(f32 fSampledPixelWidth, f32 fMinDistance)
{
    // Both values are checked before either is stored, so a refused call leaves the old pattern in
    // place.
    if (!TEVRA_VERIFY(fSampledPixelWidth >= 1.0f && fSampledPixelWidth <= 2.0f, "invalid sampling width") ||
        !TEVRA_VERIFY(fMinDistance >= 0.01f && fMinDistance <= 1.0f, "invalid sampling width"))
        return false;
    s_fSampledPixelWidth = fSampledPixelWidth;
    s_fMinDistance = fMinDistance;
    GenerateSamples();
    return true;
}

// Throws random points into a square centred on zero and keeps those far enough from all kept
// before. The random stream starts afresh on each call, so equal settings give equal patterns. The
// first point has nothing to be compared with and is kept.
void Tevra_ScreenShot_System::GenerateSamples()
{
    ShotRandom xRandom;
    const f32 fHalf = s_fSampledPixelWidth * 0.5f;
    s_uNumSamples = 0;
    // Gives up after MAX_REJECTIONS misses in a row, not in total, since each kept point sets the
    // count back; the square is then taken as full.
    for (u32 uRejections = 0; uRejections < MAX_REJECTIONS && s_uNumSamples < MAX_SAMPLES;)
    {
        const f32 fX = xRandom.Range(-fHalf, fHalf);
        const f32 fY = xRandom.Range(-fHalf, fHalf);
        bool bAccepted = true;
        for (u32 u = 0; u < s_uNumSamples && bAccepted; ++u)
        {
            const f32 fDX = s_afSamples[u][0] - fX;
            const f32 fDY = s_afSamples[u][1] - fY;
            // With a kept point at (0, 0), a candidate at (0.3, 0.1) lies about 0.316 away: too
            // close for a distance of 0.35, but far enough for 0.25.
            bAccepted = std::sqrt(fDX * fDX + fDY * fDY) >= s_fMinDistance;
        }
        if (!bAccepted)
        {
            ++uRejections;
            continue;
        }
        uRejections = 0;
        s_afSamples[s_uNumSamples][0] = fX;
        s_afSamples[s_uNumSamples][1] = fY;
        ++s_uNumSamples;
    }
}

s32 Tevra_ScreenShot_System::GetMagnification()
{
    return s_iMagnification;
}

f32 Tevra_ScreenShot_System::GetMinDistance()
{
    return s_fMinDistance;
}

f32 Tevra_ScreenShot_System::GetSampledPixelWidth()
{
    return s_fSampledPixelWidth;
}

u32 Tevra_ScreenShot_System::GetNumSamples()
{
    return s_uNumSamples;
}

void Tevra_ScreenShot_System::GetSample(u32 uIndex, f32& rfX, f32& rfY)
{
    // An index past the last sample gives (0, 0), the centre, rather than a leftover of an
    // earlier, longer pattern.
    rfX = uIndex < s_uNumSamples ? s_afSamples[uIndex][0] : 0.0f;
    rfY = uIndex < s_uNumSamples ? s_afSamples[uIndex][1] : 0.0f;
}

void Tevra_ScreenShot_System::GetCameraOffset(f32& rfX, f32& rfY)
{
    rfX = s_fCameraOffsetX;
    rfY = s_fCameraOffsetY;
}
