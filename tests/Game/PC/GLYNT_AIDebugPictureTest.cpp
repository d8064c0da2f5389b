// The AI debug display as a developer sees it: the real program, headless, on Depot at 640 x 480, 30 frames a second
// and a fixed random seed. The script places an NPC 7 m ahead of the player and a little to his left, which walks
// a step to the waypoint it stands by (its free AI's go-to), and types "AI 1", "AIShowViewCone 1" and
// "AIShowLinks 1" into the console; two seconds later the frame is compared with tests/Game/PC/Pictures/:
//
//   aidebug.png  Depot from start position 3, looking west along the partition: the updating counts in the top left
//                corner in white (four NPCs updating: this one with free AI, Depot's three soldiers on rails, out of
//                view by the north wall); the NPC, an olive figure left of the middle, with
//                "Guid: 200000" in white and "IDLE" in green at its feet, its four view cones as faint white lines
//                spread from its feet, its orientation as a yellow line from a metre up its body; the green links of
//                the waypoints round the point the player looks at on the floor; under the HUD and the rifle.
//
// The picture may differ from the stored one in at most 100 pixels by more than 8 levels, far fewer than the
// overlay draws (without it the picture differs in some 10,500), so that the picture fails when the overlay is
// missing; the texts' own places are checked as well.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
const PictureTolerance AIDEBUG_TOLERANCE = {8, 100.0 / (640.0 * 480.0)};

// The pixels of a rectangle of the picture that pass the test.
template <class Test>
unsigned CountPixels(const Picture& rxPicture, unsigned uLeft, unsigned uTop, unsigned uRight, unsigned uBottom,
                     Test xTest)
{
    unsigned uCount = 0;
    for (unsigned uY = uTop; uY < uBottom && uY < rxPicture.uHeight; ++uY)
        for (unsigned uX = uLeft; uX < uRight && uX < rxPicture.uWidth; ++uX)
        {
            const unsigned char* pucPixel = &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
            uCount += xTest(pucPixel[0], pucPixel[1], pucPixel[2]) ? 1u : 0u;
        }
    return uCount;
}

bool IsWhite(unsigned char ucR, unsigned char ucG, unsigned char ucB)
{
    return ucR > 200 && ucG > 200 && ucB > 200;
}
} // namespace

TEST(ReferencePictures, TheAIDebugDisplayShowsAnNPCsGuidStateViewConesTheCountsAndTheLinks)
{
    ScriptRun xRun("Depot",
                   "0 npc 8.64 0 -1.79 to 8.64 0 -1.79\n2 console AI 1\n2 console AIShowViewCone 1\n2 console AIShowLinks 1\n"
                   "60 report\n60 shot aidebug\n61 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    for (const char* pcLine : {"console \"AI 1\" done.", "console \"AIShowViewCone 1\" done.",
                               "console \"AIShowLinks 1\" done."})
        EXPECT_NE(xOutput.find(pcLine), std::string::npos) << pcLine << "\n" << xOutput;
    // The NPC stands where the picture shows it, its go-to done.
    EXPECT_NE(xOutput.find("Run report 60 npc 200000: at 8.64 -0.00 -1.79 started 1 walking 0 reached 1"),
              std::string::npos)
        << xOutput;

    const Picture xPicture = xRun.Shot("aidebug");
    ASSERT_EQ(xPicture.uWidth, 640u);
    // The counts in the corner, the NPC's GUID in white and its state in green at its feet.
    EXPECT_GT(CountPixels(xPicture, 15, 15, 215, 190, IsWhite), 1500u);
    EXPECT_GT(CountPixels(xPicture, 200, 350, 330, 372, IsWhite), 250u);
    EXPECT_GT(CountPixels(xPicture, 200, 370, 260, 390,
                          [](unsigned char ucR, unsigned char ucG, unsigned char ucB)
                          { return ucG > 200 && ucR < 100 && ucB < 100; }),
              80u);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/PC/Pictures/aidebug.png", AIDEBUG_TOLERANCE));
}
