// Screenshots from the real OpenGL device: the numbered file of a frame, read back by the image decoder and
// compared with the back buffer; rows padded to 4 bytes at an odd width; existing files kept; the tiles and batch
// file of a high-resolution shot. And the header and the sample pattern, which need no device.

#include "RenderTestSupport.h"

#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_ImageDecoder.h"
#include "PC/Rendering/Tevra_Screenshot.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"
#include "Support/TempCurrentDirectory.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
using SS = Tevra_ScreenShot_System;
using ScreenShots = GLDeviceTest;

// A file that is missing or can't be opened gives an empty vector, so the size checks in the tests
// report it. Binary mode keeps every byte as written, including the \r\n line ends that the batch
// file test compares.
std::vector<u8> ReadFile(const std::filesystem::path& xPath)
{
    std::ifstream xFile(xPath, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(xFile), std::istreambuf_iterator<char>());
}

// Fills the given area with a quad of a different colour at each corner, so that a shot with
// flipped rows, mirrored columns or swapped channels can't match the back buffer.
void DrawScene(u32 uWidth, u32 uHeight)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(0.0f, 0.0f, static_cast<f32>(uWidth), static_cast<f32>(uHeight));
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
    xQuad.m_iTexture = -1;
    xQuad.m_iBlend = 0;
    xQuad.Render(true);
}
} // namespace

TEST(ScreenShotFiles, HeadersAndSamplesNeedNoDevice)
{
    u8 aucHeader[SS::BMP_HEADER_BYTES];
    SS::MakeBitmapHeader(aucHeader, 1024, 768);
    // Offset 2 holds the size of the whole file: 1024 * 3 = 3072 bytes a row, already a multiple
    // of 4, times 768 rows is 2359296, plus the 54 bytes of header.
    EXPECT_EQ(Tevra_ReadLE32(aucHeader + 2), 2359350u);
    SS::MakeBitmapHeader(aucHeader, 13, 7);
    EXPECT_EQ(Tevra_ReadLE32(aucHeader + 2), 54u + 40u * 7u) << "rows of 39 bytes are padded to 40";
    // Offset 28 holds the bits per pixel: three bytes of colour and no alpha.
    EXPECT_EQ(Tevra_ReadLE16(aucHeader + 28), 24u);

    AssertCapture xAsserts;
    EXPECT_FALSE(SS::SetMagnification(17));
    // The refused 17 must leave the setting as it was. This expects the value 2 to be in force
    // when the test starts.
    EXPECT_EQ(SS::GetMagnification(), 2);
    ASSERT_TRUE(SS::SetMagnification(4));
    EXPECT_FLOAT_EQ(SS::GetMinDistance(), 0.25f);
    // The pattern is the same every time, within the sampled pixel, its points at least the distance apart.
    const u32 uCount = SS::GetNumSamples();
    // With fewer than two samples the pair loop below would run no checks and still pass, so the
    // test stops here if the pattern is too small.
    ASSERT_GT(uCount, 4u);
    f32 fFirstX, fFirstY;
    SS::GetSample(0, fFirstX, fFirstY);
    // Generating again with the same settings must give the same pattern, so the values are
    // compared exactly, not within a tolerance.
    SS::GenerateSamples();
    EXPECT_EQ(SS::GetNumSamples(), uCount);
    f32 fX, fY;
    SS::GetSample(0, fX, fY);
    EXPECT_EQ(fX, fFirstX);
    // Starting v at u + 1 visits each pair once and never measures a sample against itself, where
    // the distance would be 0.
    for (u32 u = 0; u < uCount; ++u)
        for (u32 v = u + 1; v < uCount; ++v)
        {
            f32 fX1, fY1, fX2, fY2;
            SS::GetSample(u, fX1, fY1);
            SS::GetSample(v, fX2, fY2);
            EXPECT_GE(std::hypot(fX1 - fX2, fY1 - fY2), 0.25f);
            EXPECT_LE(std::fabs(fX1), 0.5f);
        }
    EXPECT_FALSE(SS::SetSampling(2.5f, 0.3f));
    // The sampling settings are static and outlive the test, so the magnification goes back to the
    // 2 that the check near the top expects.
    SS::SetMagnification(2);
}

TEST_F(ScreenShots, AShotIsTheFrameAsABitmapUnderTheNextFreeNumber)
{
    TempCurrentDirectory xFolder;
    Tevra_FileAccess::Initialise();
    std::filesystem::create_directories(xFolder.Path() / "sshots");
    // The counter is static and may have been moved on by earlier tests in the same process, so
    // the expected names are worked out from its present value and not from 0.
    const u32 uFirst = SS::GetShotCounter();
    char acTaken[16];
    // Blocks the second number. If the counter stands at 5, the first shot becomes 00000005.bmp,
    // 00000006.bmp is already taken, and the second shot must go to 00000007.bmp.
    std::snprintf(acTaken, sizeof(acTaken), "%08u.bmp", uFirst + 1);
    std::ofstream(xFolder.Path() / "sshots" / acTaken).close(); // an empty file already there is kept

    Tevra_Render::BeginFrame();
    DrawScene(WIDTH, HEIGHT);
    // The quad may still be waiting in a batch. It has to reach the back buffer before the read on
    // the next line, or the reference picture would lack it.
    Tevra_Direct3D::FlushPrimitiveBatches();
    const Picture xFrame = PictureCompare::ReadBackBuffer();
    // Each request is paired with its own take. Both pairs fall in one frame, so two files come
    // from the same picture.
    SS::RequestScreenShot();
    SS::TakeScreenShot();
    SS::RequestScreenShot();
    SS::TakeScreenShot();
    Tevra_Render::EndFrame();

    char acName[16];
    std::snprintf(acName, sizeof(acName), "%08u.bmp", uFirst);
    const std::vector<u8> xFile = ReadFile(xFolder.Path() / "sshots" / acName);
    // The sum has no term for padding, so it holds only while WIDTH * 3 is a multiple of 4. It is
    // an ASSERT because the lines below index into the file.
    ASSERT_EQ(xFile.size(), 54u + WIDTH * 3 * HEIGHT);
    EXPECT_TRUE(std::filesystem::is_empty(xFolder.Path() / "sshots" / acTaken));
    std::snprintf(acName, sizeof(acName), "%08u.bmp", uFirst + 2);
    EXPECT_TRUE(std::filesystem::exists(xFolder.Path() / "sshots" / acName));

    Tevra_ImageDecoder xDecoder;
    ASSERT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size())));
    ASSERT_EQ(xDecoder.GetWidth(), static_cast<u32>(WIDTH));
    u32 uDiffering = 0;
    // The decoder packs a texel with red in bits 16 to 23 and blue in the lowest byte, while the
    // picture stores red, green, blue and alpha as separate bytes. Alpha is not compared, as the
    // file has none. Counting the differences gives one failure instead of one for each pixel.
    for (u32 u = 0; u < WIDTH * HEIGHT; ++u)
    {
        const u32 uTexel = xDecoder.GetTexels()[u];
        const u8* puc = &xFrame.xRGBA[u * 4];
        uDiffering += ((uTexel >> 16) & 0xFF) != puc[0] || ((uTexel >> 8) & 0xFF) != puc[1] || (uTexel & 0xFF) != puc[2];
    }
    EXPECT_EQ(uDiffering, 0u);
    // The first pixel in the file is the bottom-left one of the screen (blue, green, red).
    const u8* pucBottomLeft = &xFrame.xRGBA[(HEIGHT - 1) * WIDTH * 4];
    EXPECT_EQ(xFile[54], pucBottomLeft[2]);
    EXPECT_EQ(xFile[56], pucBottomLeft[0]);
    Tevra_FileAccess::Shutdown();
}

TEST_F(ScreenShots, OddWidthsPadTheirRowsAndNumberedFilesStopAt9999)
{
    TempCurrentDirectory xFolder;
    Tevra_FileAccess::Initialise();
    // 13 pixels take 39 bytes, so each row needs exactly one byte of padding.
    ASSERT_TRUE(Tevra_Direct3D::D3DDevice->ResizeBackBuffer(13, 7));
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF336699, 1.0f, 0);
    ASSERT_TRUE(Tevra_Screenshot::SaveNumbered(7));
    // The file name has four digits for the number, as in Tevra0007.bmp, so 10000 has no name and
    // must be refused.
    EXPECT_FALSE(Tevra_Screenshot::SaveNumbered(10000));
    Tevra_Render::EndFrame();
    const std::vector<u8> xFile = ReadFile(xFolder.Path() / "Screenshots" / "Tevra0007.bmp");
    ASSERT_EQ(xFile.size(), 54u + 40u * 7u);
    for (u32 uRow = 0; uRow < 7; ++uRow)
    {
        // A row starts at 54 + uRow * 40, with colour in bytes 0 to 38 and padding in byte 39. For
        // row 6 that is byte 333, the last of the 334. The clear colour 0xFF336699 puts blue 0x99
        // first and red 0x33 third.
        EXPECT_EQ(xFile[54 + uRow * 40 + 39], 0) << "padding of row " << uRow;
        EXPECT_EQ(xFile[54 + uRow * 40 + 0], 0x99);
        EXPECT_EQ(xFile[54 + uRow * 40 + 2], 0x33);
    }
    // Offset 34 is the size of the pixel data with its padding, 40 * 7 = 280.
    EXPECT_EQ(Tevra_ReadLE32(xFile.data() + 34), 280u);
    EXPECT_EQ(Tevra_ReadLE32(xFile.data() + 38), 13u);
    Tevra_ImageDecoder xDecoder;
    EXPECT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size())));
    Tevra_FileAccess::Shutdown();
}

TEST_F(ScreenShots, AHighResolutionShotWritesItsTilesAndABatchFileThatRemovesThem)
{
    TempCurrentDirectory xFolder;
    Tevra_FileAccess::Initialise();
    Tevra_Timers::Initialise();
    ASSERT_TRUE(SS::SetMagnification(2));
    // A lambda without captures can still reach a static. The count is set to 0 on its own line
    // because a static's initialiser would run only once, even if the test is repeated in the same
    // process.
    static u32 s_uFrames;
    s_uFrames = 0;
    SS::TakeHiResShot([] {
        ++s_uFrames;
        Tevra_Render::BeginFrame();
        DrawScene(WIDTH, HEIGHT);
        SS::TakeScreenShot();
        Tevra_Render::EndFrame();
    });
    // Magnification 2 splits the picture into 2 * 2 = 4 tiles, and the callback draws one whole
    // frame for each sample of each tile.
    EXPECT_EQ(s_uFrames, 4 * SS::GetNumSamples());
    for (u32 u = 0; u < 4; ++u)
    {
        char acName[16];
        std::snprintf(acName, sizeof(acName), "scr%05u.bmp", u);
        // Each tile is as large as the back buffer. A missing tile reads as 0 bytes and fails here
        // under its own name.
        EXPECT_EQ(ReadFile(xFolder.Path() / "SShots" / acName).size(), 54u + WIDTH * 3 * HEIGHT) << acName;
    }
    // "sshots" and "SShots" are one folder to the engine: the first made gives its spelling.
    const std::vector<u8> xBatch = ReadFile(xFolder.Path() / "SShots" / "makehires_000_X2.bat");
    const std::string xText(xBatch.begin(), xBatch.end());
    // The script deletes the tiles and itself only after mkhires.exe returns 0. After an error it
    // jumps to exit, which leaves the tiles in place for another try.
    EXPECT_EQ(xText, "@echo off\r\nmkhires.exe 0 2 hires_000_X2.bmp\r\nif %errorlevel% == 0 goto delete_sourcefiles\r\n"
                     "echo Error: mkhires.exe returned %errorlevel%\r\ngoto exit\r\n:delete_sourcefiles\r\n"
                     "del scr00000.bmp\r\ndel scr00001.bmp\r\ndel scr00002.bmp\r\ndel scr00003.bmp\r\n"
                     "del makehires_000_X2.bat\r\n:exit\r\npause\r\n");
    Tevra_Timers::Shutdown();
    Tevra_FileAccess::Shutdown();
}
