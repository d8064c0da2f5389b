// The content writer's cutscene block, read by the engine: the cutscene it writes loads with its actors, tracks and
// events and plays; the controller record follows it; bad lines are named.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_Event.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"
#include "tools/ContentWriter/Tevra_CutsceneDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A track line belongs to the actor line above it, and skin=0 and animation=0 pick the first skin
// and animation lines. The actors count from 0 in line order: camera 0, look 1, ranger 2. The
// checks below use these indices, so moving a line changes what they test.
const char* const CUTSCENE_DESCRIPTION_TEXT = R"(cutscene name="Walk" duration=6 flags=0xC controller=100400 options=5
    skin name="ranger_027"
    animation name="human_run"
    actor type=camera name="camera" target="look" fov=70
    track points=0,-2,-10;0,-2,-4 times=0,6
    actor type=marker name="look"
    track points=10,-1,-7
    actor type=character name="ranger" skin=0 animation=0 animflags=1
    track points=2,0,2;-1,0,4;-5,0,5 times=1,3,5
    event type=subtitle time=1 text="LINE_1" duration=2
    event type=cameratarget time=2 target="camera" name="ranger"
    event type=fade time=5 duration=1 fadeflags=3 flags=1
end
)";

class CutsceneDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Chunk_Cutscene::RegisterReaders(true);
    }
    void TearDown() override
    {
        // The cutscenes go first, while file access is still up; the rest undoes SetUp in reverse.
        Tevra_Cutscene_System::Reset();
        Tevra_Chunk_Cutscene::RegisterReaders(false);
        Tevra_FileAccess::Shutdown();
    }

    TempFolder m_xFolder;
};

// The chunk types of a written file, in order.
std::vector<std::string> CutsceneDescriptionChunkTypes(const std::vector<u8>& xFile)
{
    std::vector<std::string> xTypes;
    // The first chunk starts after 8 leading bytes.
    std::size_t uAt = 8;
    // The condition keeps the reads of the 4-byte type and 4-byte size inside the buffer.
    while (uAt + 16 <= xFile.size())
    {
        u32 uSize = 0;
        std::memcpy(&uSize, &xFile[uAt + 4], 4);
        // A size of 0 ends the list; without this stop uAt would never move on.
        if (uSize == 0)
            break;
        xTypes.emplace_back(reinterpret_cast<const char*>(&xFile[uAt]), 4);
        // The size counts from the chunk's own first byte, so a chunk at 8 with size 48 puts the
        // next at 56.
        uAt += uSize;
    }
    return xTypes;
}
} // namespace

TEST_F(CutsceneDescriptionTest, TheBlockWritesACutsceneThatLoadsAndPlaysAndItsController)
{
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(CUTSCENE_DESCRIPTION_TEXT)) << xDescription.xError;
    const std::vector<u8>& rxFile = xDescription.xWriter.GetData();
    // Each actor's chunk is followed by its track, then come the three events, and the
    // controller's record stands last.
    EXPECT_EQ(CutsceneDescriptionChunkTypes(rxFile),
              (std::vector<std::string>{"CUTS", "CTAC", "CTTR", "CTAC", "CTTR", "CTAC", "CTTR", "CTEV", "CTEV", "CTEV", "ENTI"}));

    const std::string xPath = m_xFolder / "walk.tvx";
    ASSERT_TRUE(xDescription.xWriter.SaveToFile(xPath));
    Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    EXPECT_EQ(Tevra_Cutscene_System::BuildLoadedCutscenes(), 1u);
    Tevra_Cutscene* pxCutscene = Tevra_Cutscene_System::FindCutsceneByName("Walk");
    ASSERT_NE(pxCutscene, nullptr);
    ASSERT_EQ(pxCutscene->GetNumberOfActors(), 3u);
    ASSERT_EQ(pxCutscene->GetNumberOfEvents(), 3u);
    EXPECT_TRUE(pxCutscene->ControlsCamera());
    EXPECT_EQ(pxCutscene->GetDuration(), 6.0f);
    EXPECT_EQ(pxCutscene->GetActor(2)->GetNumberOfTracks(), 1u);
    // The second event gives its target as "camera"; the name must have become the actor itself.
    EXPECT_EQ(pxCutscene->GetEvent(1)->GetTargetActor(), pxCutscene->GetActor(0));

    // Played: the subtitle shows from 1 s, and the camera turns from the marker to the ranger at 2 s (a step behind
    // him, as the camera moves before him). The skin is not loaded here: the ranger only follows his track.
    InputRefusalCapture xRefusals;
    // The capture above has to exist before Start, which is where the missing skin is refused.
    pxCutscene->Start();
    EXPECT_TRUE(xRefusals.HasMessage("no skin 'ranger_027'"));
    // The clock stops at 1.5 s: past the subtitle at 1 s, short of the camera's change of target
    // at 2 s.
    pxCutscene->Update(1.0f);
    pxCutscene->Update(0.5f);
    const Tevra_Vector_3 xEast = pxCutscene->GetActor(0)->GetOrientation().Transform({0.0f, 0.0f, 1.0f});
    // Between z -10 and -4 the marker is 10 away in x, 1 in y and at most 3 in z, so x is at least
    // 10 / sqrt(110), about 0.95.
    EXPECT_GT(xEast.x, 0.9f);
    f32 fFade = 0.0f;
    EXPECT_NE(pxCutscene->GetCurrentSubtitle(fFade), 0u);
    // The block gives degrees and the actor returns radians: 70 becomes about 1.22.
    EXPECT_NEAR(pxCutscene->GetActor(0)->GetCurrentFieldOfView(), 70.0f * 3.14159265f / 180.0f, 1e-5f);
    // The clock reaches 3 s, the time of the ranger's middle track point.
    pxCutscene->Update(1.5f);
    const Tevra_Vector_3 xToRanger = pxCutscene->GetActor(2)->GetPosition() - pxCutscene->GetActor(0)->GetPosition();
    const Tevra_Vector_3 xForward = pxCutscene->GetActor(0)->GetOrientation().Transform({0.0f, 0.0f, 1.0f});
    // Dividing by the distance leaves the cosine of the angle between view and ranger; 0.95 allows
    // about 18 degrees.
    EXPECT_GT(xForward.DotProduct(xToRanger) / xToRanger.Magnitude(), 0.95f);
    pxCutscene->Finish();
}

TEST(CutsceneDescription, TheControllerRecordKeepsEachVersionsLayout)
{
    const struct
    {
        s32 iVersion;
        // The record grows by 4 bytes at versions 1, 4 and 5. "Intro" takes 8 of the bytes: five
        // letters and a terminator, padded to a multiple of four.
        std::size_t uBytes;
    } axCases[] = {{0, 12}, {1, 16}, {3, 16}, {4, 20}, {5, 24}, {6, 24}};
    for (const auto& rxCase : axCases)
    {
        const std::vector<u8> xRecord =
            Tevra_CutsceneDescription::WriteControllerRecord(rxCase.iVersion, "Intro", 0x9, 12.5f, 0x21);
        EXPECT_EQ(xRecord.size(), rxCase.uBytes) << rxCase.iVersion;
    }
    // No name: the chunk string of none.
    const std::vector<u8> xNone = Tevra_CutsceneDescription::WriteControllerRecord(6, "", 1, 0.0f, 0);
    // The string shrinks from 8 bytes to 4, so 24 becomes 20; it starts at offset 4.
    ASSERT_EQ(xNone.size(), 20u);
    EXPECT_EQ(xNone[4], 0x00);
    EXPECT_EQ(xNone[5], 0xFF);
    EXPECT_EQ(xNone[6], 0xFF);
    EXPECT_EQ(xNone[7], 0x00);
}

TEST(CutsceneDescription, BadLinesAreNamed)
{
    const struct
    {
        const char* pcText;
        // Only a part of the message, looked up with find, so the rest of its wording may change.
        const char* pcError;
    } axCases[] = {
        {"cutscene name=\"A\"\n    track points=0,0,0\nend\n", "track: an actor comes first"},
        {"cutscene name=\"A\"\n    actor type=ghost name=\"x\"\nend\n", "actor: type is"},
        {"cutscene name=\"A\"\n    actor type=marker name=\"x\"\n    track points=0,0\nend\n", "track: points"},
        {"cutscene name=\"A\"\n    event type=dance time=1\nend\n", "event: unknown type"},
        {"cutscene name=\"A\"\n    actor type=character name=\"x\" skin=3\nend\n", "names a skin or animation"},
        {"cutscene name=\"A\" controllerversion=7\nend\n", "out of range"},
    };
    for (const auto& rxCase : axCases)
    {
        // A new description per case, so no error is carried over from the one before.
        Tevra_ContentDescription xDescription;
        EXPECT_FALSE(xDescription.Build(rxCase.pcText)) << rxCase.pcText;
        EXPECT_NE(xDescription.xError.find(rxCase.pcError), std::string::npos) << xDescription.xError;
    }
}
