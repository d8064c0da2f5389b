/*
 * Copies the back buffer into memory and writes it to disk as a bitmap. SaveNumbered builds the
 * file name and hands over to SaveBackBuffer, which captures the whole picture before it opens the
 * file, so a failed capture creates nothing on disk.
 */
#include "PC/Rendering/Tevra_Screenshot.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Independent/FileAccess/Tevra_DebugFileStream.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cstdio>

bool Tevra_Screenshot::SaveNumbered(u32 uNumber)
{
    // Keeps the name at four digits: 42 gives Tevra0042.bmp, while 10000 would need a fifth.
    if (uNumber > MAX_NUMBER)
        return false;
    Tevra_Platform_ScreenShot_System::CreateFolder("Screenshots");
    char acPath[64];
    Tevra_String::Printf(acPath, "Screenshots//Tevra%04u.bmp", sizeof(acPath), true, uNumber);
    return SaveBackBuffer(acPath);
}

bool Tevra_Screenshot::SaveBackBuffer(const char* pcPath)
{
    u32 uWidth = 0, uHeight = 0;
    Tevra_Platform_ScreenShot_System::GetScreenDimensions(nullptr, nullptr, &uWidth, &uHeight);
    const u32 uRowBytes = Tevra_Platform_ScreenShot_System::GetRowBytes(uWidth);
    u8* pucRows = TEVRA_NEW_ARRAY(u8, static_cast<std::size_t>(uRowBytes) * uHeight);
    if (!pucRows || !Tevra_Platform_ScreenShot_System::CaptureScreen(pucRows, uWidth, uHeight))
    {
        TEVRA_DELETE_ARRAY(pucRows);
        return false;
    }
    u8 aucHeader[Tevra_ScreenShot_System::BMP_HEADER_BYTES];
    Tevra_ScreenShot_System::MakeBitmapHeader(aucHeader, uWidth, uHeight);
    // Patched into the finished header, so these writes must come after MakeBitmapHeader.
    Tevra_WriteLE32(aucHeader + 34, uRowBytes * uHeight);
    Tevra_WriteLE32(aucHeader + 38, uWidth);
    Tevra_WriteLE32(aucHeader + 42, uHeight);
    Tevra_DebugFileStream xStream;
    bool bWritten = xStream.OpenForWriting(pcPath);
    if (bWritten)
    {
        bWritten = xStream.Write(sizeof(aucHeader), aucHeader) == sizeof(aucHeader) &&
                   xStream.Write(uRowBytes * uHeight, pucRows) == uRowBytes * uHeight;
        // Close stands first so that it runs even after a failed write; a failing close also makes
        // the save fail.
        bWritten = xStream.Close() && bWritten;
        char acResolved[Tevra_PlatformPath::MAX_PATH_CHARS];
        // std::remove takes the platform's own path, so the name is resolved before the partial
        // file is deleted.
        if (!bWritten && Tevra_PlatformPath::Resolve(pcPath, acResolved, sizeof(acResolved)))
            std::remove(acResolved);
    }
    TEVRA_DELETE_ARRAY(pucRows);
    return bWritten;
}
