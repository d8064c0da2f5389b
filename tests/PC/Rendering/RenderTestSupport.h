#pragma once
// Test support for the render layers: a fixture whose device records its calls (no OpenGL), and a fixture with
// the real OpenGL device on the main window (SDL's offscreen driver on llvmpipe), its back buffer at a small
// size. Both leave the camera table, the screen and the device as they found them.

#include "Support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

class RecordedDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingDevice m_xDevice;
};

// The shader-table rows bound at each indexed draw of the recorded calls: the vertex row, and the pixel row or -1
// for none.
struct RowsAtDraw
{
    s32 iVertexRow;
    s32 iPixelRow;
    bool operator==(const RowsAtDraw&) const = default;
};
std::vector<RowsAtDraw> ShaderRowsAtDraws(const std::vector<std::string>& xCalls);
void PrintTo(const RowsAtDraw& rxRows, std::ostream* pxOut);

class GLDeviceTest : public ::testing::Test
{
protected:
    static constexpr s32 WIDTH = 160;
    static constexpr s32 HEIGHT = 120;

    void SetUp() override;
    void TearDown() override;
};
