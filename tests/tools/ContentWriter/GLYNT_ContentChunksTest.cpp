/*
 * Checks the bytes of mission and animation-template chunks at two levels. The mission layout is
 * first compared with a table written out by hand, which ties the writer to fixed offsets. The
 * description tests then build the same chunks from text and compare them with direct writer
 * calls, so they show that the parser fills the structures properly but would not notice a layout
 * error shared by both sides. Malformed descriptions must make Build fail with an error that names
 * the line.
 */
#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(GLYNT_ContentChunks, MissionDataFollowsItsLayout)
{
    GLYNT_ContentChunks::MissionData xMission;
    xMission.uMissionID = 0x01020304;
    xMission.pcName = "Dock";
    xMission.uCategoryMask = 0x13;
    xMission.bUnnumbered = true;
    xMission.uCampaignOrder = 5;
    xMission.axDisplayNames[1] = u"Qu\u00e9";
    // With false the data starts at the chunk's own header, so the table below can begin with
    // 'misd'.
    Tevra_ChunkWriter xWriter(false);
    ASSERT_TRUE(GLYNT_ContentChunks::WriteMissionData(xWriter, xMission));

    // The name takes its terminator and padding: "Dock" is 5 bytes, stored as 8. A display name is
    // a count of 16-bit units, then the units with no terminator or padding, so language 1 takes 4
    // + 6 bytes and what follows it is unaligned.
    const std::vector<u8> xExpected = {
        'm', 'i', 's', 'd', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, // header (size patched below), version 1
        4, 3, 2, 1,                                             // identity
        'D', 'o', 'c', 'k', 0, 0, 0, 0,                         // name, padded to words
        0x13, 0, 0, 0,                                          // category mask
        1,                                                      // unnumbered
        5, 0, 0, 0,                                             // campaign order
        0, 0, 0, 0,                                             // language 0: none
        3, 0, 0, 0, 'Q', 0, 'u', 0, 0xE9, 0,                   // language 1
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // languages 2..7
    };
    std::vector<u8> xPatched = xExpected;
    // The size at offset 4 counts the header too: 16 + 59 = 75 bytes here. Patching one byte is
    // enough only while the total stays below 256.
    xPatched[4] = static_cast<u8>(xExpected.size());
    EXPECT_EQ(xWriter.GetData(), xPatched);
}

TEST(GLYNT_ContentChunks, DescriptionWritesMissionData)
{
    // Display names go to languages by their position, so the empty second line keeps language 1
    // free and "Hafen" lands at index 2.
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(R"(misd id=7 name="Harbour" mask=0x1C order=2
    "Harbour"
    ""
    "Hafen"
end
misd id=8 mask=1 unnumbered=1
end
)")) << xDescription.xError;

    Tevra_ChunkWriter xExpected;
    GLYNT_ContentChunks::MissionData xHarbour;
    xHarbour.uMissionID = 7;
    xHarbour.pcName = "Harbour";
    xHarbour.uCategoryMask = 0x1C;
    xHarbour.uCampaignOrder = 2;
    xHarbour.axDisplayNames[0] = u"Harbour";
    xHarbour.axDisplayNames[2] = u"Hafen";
    GLYNT_ContentChunks::WriteMissionData(xExpected, xHarbour);
    GLYNT_ContentChunks::MissionData xNameless;
    xNameless.uMissionID = 8;
    xNameless.uCategoryMask = 1;
    xNameless.bUnnumbered = true;
    GLYNT_ContentChunks::WriteMissionData(xExpected, xNameless);
    // Build ends its data with the end marker, so the expected data needs one as well.
    xExpected.WriteEndMarker();
    EXPECT_EQ(xDescription.xWriter.GetData(), xExpected.GetData());

    const std::pair<const char*, const char*> axErrors[] = {
        {"misd mask=1\nend\n", "line 1: misd id=N"},
        {"misd id=1 mask=1\n\"1\"\n\"2\"\n\"3\"\n\"4\"\n\"5\"\n\"6\"\n\"7\"\n\"8\"\n\"9\"\nend\n",
         "line 10: a mission has 8 display names at most"},
    };
    for (const auto& [pcText, pcError] : axErrors)
    {
        Tevra_ContentDescription xBad;
        EXPECT_FALSE(xBad.Build(pcText));
        // rfind from position 0 matches only at the start, so a message may go on after the
        // expected text.
        EXPECT_EQ(xBad.xError.rfind(pcError, 0), 0u) << xBad.xError;
    }
}

TEST(GLYNT_ContentChunks, DescriptionWritesAnimationTemplates)
{
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(R"(antm
template type=static id=4 name="Stand"
entry anim="idle" flags=0x3 loop=0 fidget=5 rate=0.5
template type=fidgets id=5 name="Fidgets" min=2 max=6 total=3
entry anim="scratch" weight=3 version=1
end
)")) << xDescription.xError;

    GLYNT_ContentChunks::AnimTemplateEntry xIdle;
    xIdle.xAnimation = "idle";
    xIdle.uFlags = 3;
    xIdle.uFidgetTemplateID = 5;
    xIdle.fRate = 0.5f;
    GLYNT_ContentChunks::AnimTemplateEntry xScratch;
    xScratch.xAnimation = "scratch";
    xScratch.fFidgetWeight = 3.0f;
    xScratch.uVersion = 1;
    Tevra_ChunkWriter xExpected;
    // The text's static and fidgets types become 0 and 3. The idle entry names fidget template 5
    // before that template is described, and the second template line closes the first without an
    // end.
    GLYNT_ContentChunks::WriteAnimTemplates(xExpected, {{0, {}, "Stand", 4, {xIdle}},
                                                         {3, {}, "Fidgets", 5, {xScratch}, 2.0f, 6.0f, 3.0f}});
    xExpected.WriteEndMarker();
    EXPECT_EQ(xDescription.xWriter.GetData(), xExpected.GetData());

    const std::pair<const char*, const char*> axErrors[] = {
        {"antm\nentry anim=\"idle\"\nend\n", "line 2: an entry belongs to a template"},
        {"antm\ntemplate type=walking id=1 name=\"x\"\nend\n", "line 2: template type="},
        {"antm\ntemplate type=static id=1 name=\"x\"\nentry flags=1\nend\n", "line 3: entry anim="},
    };
    for (const auto& [pcText, pcError] : axErrors)
    {
        Tevra_ContentDescription xBad;
        EXPECT_FALSE(xBad.Build(pcText));
        EXPECT_EQ(xBad.xError.rfind(pcError, 0), 0u) << xBad.xError;
    }
}
