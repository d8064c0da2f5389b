// The graphics settings of the player's save file reach the window: a run that asks for no picture size of its own
// draws at the size the profile keeps; one that asks keeps its own. (The offscreen display takes any size.)

#include "Game/Independent/LoadAndSave/GLYNT_SaveFile.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

TEST(DisplaySettingsRun, TheSavedPictureSizeIsTheWindowsUnlessTheRunAsksForOne)
{
    GLYNT_SaveData xData;
    xData.SetDefaults();
    xData.m_xDisplay.m_uWidth = 800;
    xData.m_xDisplay.m_uHeight = 600;
    std::vector<unsigned char> xFile(GLYNT_SaveFile::FILE_SIZE);
    ASSERT_EQ(GLYNT_SaveFile::Encode(xData, xFile.data(), static_cast<u32>(xFile.size())), xFile.size());

    struct Case
    {
        const char* pcScreenSize;
        unsigned uWidth;
        unsigned uHeight;
    };
    for (const Case& rxCase : {Case{"", 800, 600}, Case{"320x240", 320, 240}})
    {
        ScriptRun xRun("Depot", "10 shot view\n11 quit\n", {"GLYNT_FRAME_RATE=30"},
                       RunOptions{rxCase.pcScreenSize, 120}, {{"Tolvarent/GLYNT/GLYNT_SaveFile.dat", xFile}});
        ASSERT_TRUE(xRun.EndedCleanly()) << rxCase.pcScreenSize;
        const Picture xShot = xRun.Shot("view");
        EXPECT_EQ(xShot.uWidth, rxCase.uWidth) << rxCase.pcScreenSize;
        EXPECT_EQ(xShot.uHeight, rxCase.uHeight) << rxCase.pcScreenSize;
    }
}
