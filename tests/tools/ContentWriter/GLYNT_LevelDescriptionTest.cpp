// The level statements of the content description: the chunks they write, in order, and the errors that name a
// bad line. What the game makes of the written level is tested where it plays the demo levels.

#include "tools/ContentWriter/GLYNT_LevelDescription.h"

#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/SpecialFX/Tevra_Chunk_Fragment.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "Support/NavigationTestSupport.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The four-character types of the file's chunks, in order.
std::vector<std::string> ChunkTypes(const std::vector<u8>& xFile)
{
    // The types are read straight from the file's bytes, so a test can compare the whole layout
    // with one expected list. Only the headers are looked at; the bodies are stepped over.
    std::vector<std::string> xTypes;
    std::size_t uAt = 8; // the magic
    // The loop goes on only while a full 16-byte header fits, which keeps the reads of type and
    // size inside the file. A file that holds just the magic gives an empty list.
    while (uAt + 16 <= xFile.size())
    {
        u32 uSize = 0;
        std::memcpy(&uSize, &xFile[uAt + 4], 4);
        // A size of 0 would leave uAt where it is, and the loop would not end.
        if (uSize == 0)
            break;
        // The type is four characters with no terminating zero, so the length is passed
        // explicitly.
        xTypes.emplace_back(reinterpret_cast<const char*>(&xFile[uAt]), 4);
        // A chunk's size counts its own header, so adding it alone lands on the next chunk's type.
        // A size that reaches past the file ends the loop, with that chunk's type already in the
        // list.
        uAt += uSize;
    }
    return xTypes;
}
} // namespace

// One description using most of the level statements is built in memory, then checked twice: the
// order of its chunk types as a whole, and a few words picked out of the first two chunks by
// offset.
TEST(GLYNT_LevelDescription, AMiniatureLevelWritesItsChunksInOrderAndItsSize)
{
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(R"(fnfo auto
materials
    material texture="\a.tga" type=0
    material texture="\b.tga" type=8
    material texture="\a.tga" type=6
end
environment name="Mini" render=1 links=1
    module name="One" region=0
        box -1 1 0 1 -1 1 material=1
    end
    module name="Two" offset=4,0,0 region=1
        box -1 1 0 1 -1 1 material=2
    end
end
prop name="box" box=-0.5,0.5,-1,0,-0.5,0.5 material=1
glob
weap
start index=0 at=0,0,0 yaw=90
door guid=100010 shape="box" closed=0,0,0 open=0,-2,0
messages
    message block=1 id=3 to=100010 delay=2
end
)")) << xDescription.xError;
    const std::vector<u8>& rxFile = xDescription.xWriter.GetData();
    // Comparing the whole list catches a missing, extra or swapped chunk alike. One statement can
    // write several chunks: the prop gives SHAP, SHPD and its own RSCF, while the earlier RSCF
    // comes from the environment block.
    EXPECT_EQ(ChunkTypes(rxFile), (std::vector<std::string>{"FNFO", "TEXT", "MTRL", "EMOD", "LBAB", "RSCF", "MLIN",
                                                            "SHAP", "SHPD", "RSCF", "glob", "weap", "STPS", "ENTI",
                                                            "SMSG"}));
    // The file's size in the FNFO body; two textures named once each.
    u32 uSize = 0;
    // The first body word lies after the 8 bytes of magic and the 16-byte chunk header, at byte
    // 24. FNFO is the first chunk, yet its word must count everything written after it.
    std::memcpy(&uSize, &rxFile[8 + 16], 4);
    EXPECT_EQ(uSize, rxFile.size());
    u32 uFileInfoSize = 0;
    // FNFO's own size word leads to the chunk behind it, TEXT, whose first body word is the
    // texture count.
    std::memcpy(&uFileInfoSize, &rxFile[8 + 4], 4);
    u32 uTextures = 0;
    std::memcpy(&uTextures, &rxFile[8 + uFileInfoSize + 16], 4);
    // Three materials name textures, but "\a.tga" is used by two of them (types 0 and 6), so the
    // count is 2 and not 3.
    EXPECT_EQ(uTextures, 2u);
}

// Each text must make Build return false and leave a message in xError that contains the expected
// part. Because a part is enough, most cases leave out the line number; those that give it also
// pin how lines are counted, from 1 and with the block's opening line included.
TEST(GLYNT_LevelDescription, BadLinesAreRefusedWithTheirLineAndReason)
{
    struct Case
    {
        const char* pcText;
        const char* pcError;
    };
    // Many cases sit just past a limit: kind 12 for 0..11, material type 16 for 0..15, withheld
    // type 49 for 0..48. The box cases with six numbers in wrong order have a minimum above its
    // maximum, as in box=1,0,0,1,0,1, where x runs from 1 to 0.
    const Case axCases[] = {
        {"door guid=5 closed=0,0,0 open=0,1,0\n", "line 1: door: a level object's GUID is 100000..149999"},
        {"door guid=100000 open=0,1,0\n", "line 1: door: missing or bad closed"},
        {"door guid=100000 closed=0,0,0 open=0,1,0 time=0\n", "door: the movement time must be above 0"},
        {"lift guid=100000 stops=0,0,0\n", "lift: stops="},
        {"item guid=100000 kind=12\n", "item: kind is 0..11"},
        {"pane guid=100000 width=0 height=1\n", "pane: width and height must be above 0"},
        {"trembler guid=100000 version=3\n", "trembler: version is 0..2 and health above 0"},
        {"trembler guid=100000 health=0\n", "trembler: version is 0..2 and health above 0"},
        {"prop name=\"p\" box=1,0,0,1,0,1\n", "prop: box="},
        {"prop name=\"p\" form=star box=0,1,0,1,0,1\n", "prop: form is box or cross"},
        {"start at=0,0,0\n", "start: missing or bad index"},
        {"start index=0 at=0,zero,0\n", "start: missing or bad at"},
        {"materials\n    material texture=\"a\" type=16\nend\n", "line 2: material: type is 0..15"},
        {"materials\nend\n", "materials needs a material"},
        {"messages\n    message block=0 id=3\nend\n", "message: missing or bad to"},
        {"characters\n", "characters: missing or bad skins"},
        {"fragment pieces=\"p:1\"\n", "fragment: missing or bad shape"},
        {"fragment shape=\"s\"\n", "fragment: a shape breaks into"},
        {"fragment shape=\"s\" pieces=\"p\"\n", "fragment: pieces=NAME:COUNT"},
        {"fragment shape=\"s\" pieces=\"p:0\"\n", "fragment: pieces=NAME:COUNT"},
        {"fragment shape=\"s\" pieces=\"p:65\"\n", "fragment: pieces=NAME:COUNT"},
        {"fragment shape=\"s\" pieces=\":3\"\n", "fragment: pieces=NAME:COUNT"},
        {"fragment shape=\"s\" pieces=\"p:2x\"\n", "fragment: pieces=NAME:COUNT"},
        {"fragment shape=\"s\" main=\"m\" box=0,1,0,1,0,1\n", "fragment: box="},
        {"fragment shape=\"s\" whole=1 box=0,1,1,0,0,1\n", "fragment: box="},
        {"fragment shape=\"s\" whole=1 box=0,1,0,1,0,1 seconds=0\n", "fragment: box="},
        {"pfx guid=100000 at=0,0,0\n", "pfx: missing or bad effect"},
        {"pfx guid=100000 effect=\"e\" facing=0,0,0\n", "pfx: facing is a direction"},
        {"armoury guid=100000 withheld=3,49\n", "armoury: withheld weapon types are 0..48"},
        {"txan name=\"t\" sequence=\"0,1:0,0\"\n", "txan: sequence=DURATION,FLAGS"},
        {"txan name=\"t\" sequence=\"1,1:0\"\n", "txan: sequence=DURATION,FLAGS"},
        {"messages\n    message block=0 id=26 to=100000 data=1,x\nend\n", "message: data=N,N"},
        {"debugobject guid=100000\n", "debugobject: missing or bad text"},
        {"sniffer guid=100000 watch=x\n", "sniffer: missing or bad watch"},
    };
    for (const Case& rxCase : axCases)
    {
        // A new description for each case keeps the error text and line count of one case out of
        // the next.
        Tevra_ContentDescription xDescription;
        EXPECT_FALSE(xDescription.Build(rxCase.pcText)) << rxCase.pcText;
        EXPECT_NE(xDescription.xError.find(rxCase.pcError), std::string::npos)
            << rxCase.pcText << " gave: " << xDescription.xError;
    }
}

// A breaking shape's FRAG chunk: the shape left standing first (flagged main, never thrown), then each piece with
// its count and no fixed place, so the pieces start anywhere within the broken shape.
TEST(GLYNT_LevelDescription, AFragmentLineWritesTheShapesPiecesAndWhatIsLeftStanding)
{
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build("fragment shape=\"crate\" main=\"stump\" pieces=\"plank:4,chip:6\"\n"
                                   "fragment shape=\"barrel\" whole=1\n"))
        << xDescription.xError;
    const std::vector<u8>& rxFile = xDescription.xWriter.GetData();
    ASSERT_EQ(ChunkTypes(rxFile), (std::vector<std::string>{"FRAG", "FRAG"}));
    struct Expected
    {
        const char* pcShape;
        u32 uFlags;
        u32 uCount;
    };
    // The order matters, as the entries are read back one after another. The shape left standing
    // comes first with a count of 0, and the pieces follow in the order the line names them.
    const Expected axCrate[] = {{"stump", Tevra_FragmentEntry::FLAG_MAIN_FRAGMENT, 0}, {"plank", 0, 4}, {"chip", 0, 6}};

    // The reader starts behind the magic, at the first chunk's header. Its reads are sequential,
    // so each check below depends on the ones before it having consumed the right number of bytes.
    Tevra_RecordReader xCrate(&rxFile[8], static_cast<u32>(rxFile.size() - 8));
    xCrate.Skip(4);
    const u32 uCrateSize = xCrate.ReadU32();
    EXPECT_EQ(xCrate.ReadS32(), TEVRA_CHUNK_FRAGMENT_VERSION);
    EXPECT_EQ(xCrate.ReadS32(), 0); // breaks into pieces
    EXPECT_EQ(xCrate.ReadU32(), Tevra_HashName("crate"));
    // The loop below reads three entries, so a different count stops the test here and not in the
    // middle of unrelated bytes.
    ASSERT_EQ(xCrate.ReadU32(), 3u);
    for (const Expected& rxExpected : axCrate)
    {
        Tevra_FragmentEntry xEntry;
        xEntry.Read(xCrate);
        EXPECT_EQ(xEntry.m_uFragmentShapeID, Tevra_HashName(rxExpected.pcShape)) << rxExpected.pcShape;
        EXPECT_EQ(xEntry.m_uFlags, rxExpected.uFlags) << rxExpected.pcShape;
        EXPECT_EQ(xEntry.m_uCount, rxExpected.uCount) << rxExpected.pcShape;
    }
    // The 16 bytes are the header (type, size, version, flag word), the 8 are the shape's hash and
    // the entry count, and the three entries follow.
    EXPECT_EQ(uCrateSize, 16u + 8u + 3u * Tevra_FragmentEntry::SIZE);

    // The second chunk is found through the first one's size. Skipping 12 bytes then passes its
    // type, size and version and stops at the flag word.
    Tevra_RecordReader xBarrel(&rxFile[8 + uCrateSize], static_cast<u32>(rxFile.size() - 8 - uCrateSize));
    xBarrel.Skip(12);
    EXPECT_EQ(xBarrel.ReadS32(), TEVRA_CHUNK_FRAGMENT_FLAG_WHOLE_OBJECT);
    EXPECT_EQ(xBarrel.ReadU32(), Tevra_HashName("barrel"));
    // A shape that breaks as a whole lists no entries, so its count is 0.
    EXPECT_EQ(xBarrel.ReadU32(), 0u);
}

// The navigation block writes the level's NAV1 (the reader takes it, its groups found), and a door names the
// connections through it as A>B, stored in its record as connection index words (the waypoint in the low 16 bits,
// the connection's place in its list in the high 16).
TEST(GLYNT_LevelDescription, TheNavigationBlockWritesTheGraphAndDoorsNameItsConnections)
{
    // Declared first, the guard is destroyed last, after all the reads of the navigation system
    // below.
    const NavigationGuard xGuard;
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build(R"(prop name="box" box=-0.5,0.5,-1,0,-0.5,0.5
navigation version=10
    waypoint at=0,0,0 radius=1
    waypoint at=3,0,0 radius=1
    waypoint at=6,0,0 radius=1 flags=1
    waypoint at=20,0,0 radius=2
    link from=0 to=1
    link from=1 to=2 cost=9 flags=0x10
    cover waypoint=1 at=3,0,1 type=1 a=2 indirect=0,2
end
door guid=100010 shape="box" closed=0,0,0 open=0,-2,0 connections=1>2,2>1,0x00050007
)")) << xDescription.xError;
    const std::vector<u8>& rxFile = xDescription.xWriter.GetData();
    EXPECT_EQ(ChunkTypes(rxFile), (std::vector<std::string>{"SHAP", "SHPD", "RSCF", "NAV1", "navd", "ENTI"}));

    // The NAV1 chunk as the game reads it.
    std::size_t uAt = 8;
    // The walk steps from chunk to chunk by size. If there is no NAV1 it runs to the end of the
    // file, which the assertion after it turns into a failure before anything is read there.
    while (uAt + 16 <= rxFile.size() && std::memcmp(&rxFile[uAt], "NAV1", 4) != 0)
        uAt += Tevra_ReadLE32(&rxFile[uAt + 4]);
    ASSERT_LT(uAt + 16, rxFile.size());
    EXPECT_EQ(Tevra_ReadLE32(&rxFile[uAt + 8]), 10u);
    // The chunk is copied with its header, since its size word covers both header and body.
    const std::vector<u8> xChunk(rxFile.begin() + static_cast<std::ptrdiff_t>(uAt),
                                 rxFile.begin() + static_cast<std::ptrdiff_t>(uAt + Tevra_ReadLE32(&rxFile[uAt + 4])));
    ASSERT_TRUE(ProcessNavigationChunk(xChunk));
    const Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    // The checks below dereference waypoints 0 to 3, so a wrong count has to stop the test first.
    ASSERT_EQ(rxNavigation.GetNumberOfWaypoints(), 4);
    // Each link joins its waypoints in both directions, so two links make four connections.
    EXPECT_EQ(rxNavigation.GetNumConnections(), 4u);
    EXPECT_EQ(rxNavigation.GetWaypoint(1)->m_ucNumConnections, 2);
    // Waypoint 1 got its connection to 0 from the first link and the one to 2 from the second, so
    // the latter is at place 1 in its list.
    EXPECT_EQ(rxNavigation.GetWaypoint(1)->m_pxConnections[1].m_usTargetWaypoint, 2);
    EXPECT_EQ(rxNavigation.GetWaypoint(1)->m_pxConnections[1].m_fCost, 9.0f);
    EXPECT_EQ(rxNavigation.GetWaypoint(1)->m_pxConnections[1].m_usFlags, 0x10);
    // The first link gives no cost, so it gets the distance between its waypoints: from 0,0,0 to
    // 3,0,0 is 3.
    EXPECT_EQ(rxNavigation.GetWaypoint(0)->m_pxConnections[0].m_fCost, 3.0f);
    EXPECT_EQ(rxNavigation.GetWaypoint(2)->m_usFlags, 1);
    // Waypoints 0..2 are joined, waypoint 3 stands alone.
    EXPECT_EQ(rxNavigation.GetWaypoint(0)->m_ucGroup, rxNavigation.GetWaypoint(2)->m_ucGroup);
    EXPECT_NE(rxNavigation.GetWaypoint(0)->m_ucGroup, rxNavigation.GetWaypoint(3)->m_ucGroup);
    EXPECT_EQ(rxNavigation.GetNumCoverpoints(1, 1), 1);

    // The game's navigation data follows: version 0, one coverpoint covering waypoints 0 and 2, the trailer.
    const std::size_t uData = uAt + Tevra_ReadLE32(&rxFile[uAt + 4]);
    ASSERT_EQ(std::memcmp(&rxFile[uData], "navd", 4), 0);
    const u8 aucData[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0x53, 0xA0, 0xFC, 0x01};
    // The size is asserted before the bytes are compared: 16 for the header and 20 for the data
    // make 36.
    ASSERT_EQ(Tevra_ReadLE32(&rxFile[uData + 4]), 16u + sizeof(aucData));
    EXPECT_EQ(std::memcmp(&rxFile[uData + 16], aucData, sizeof(aucData)), 0);

    // The door's record: the count, then 1>2 (waypoint 1's second), 2>1 (waypoint 2's first) and the word given.
    const u8 aucConnections[] = {3, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 7, 0, 5, 0};
    // The record is searched for the whole run of bytes, so the test does not depend on where in
    // the door's record the list lies, but the count and the words must be adjacent and in order.
    EXPECT_NE(std::search(rxFile.begin() + static_cast<std::ptrdiff_t>(uAt), rxFile.end(), std::begin(aucConnections),
                          std::end(aucConnections)),
              rxFile.end());
}

TEST(GLYNT_LevelDescription, BadNavigationLinesAreRefused)
{
    struct Case
    {
        const char* pcText;
        const char* pcError;
    };
    const Case axCases[] = {
        {"navigation version=12\nend\n", "navigation: version is 10 or 11"},
        {"navigation\nend\n", "navigation needs a waypoint"},
        {"navigation\n    waypoint at=0,0,0 radius=0\nend\n", "line 2: waypoint: radius above 0"},
        {"navigation\n    waypoint at=0,0,0 radius=1\n    link from=0 to=1\nend\n", "line 3: link: from and to"},
        {"navigation\n    waypoint at=0,0,0 radius=1\n    cover waypoint=0 at=0,0,0 indirect=0,0,0,0\nend\n",
         "line 3: cover: waypoint and indirect"},
        {"navigation\n    waypoint at=0,0,0 radius=1\n    cover waypoint=0 at=0,0,0 type=2\nend\n", "cover:"},
        {"navigation\n    path from=0 to=1\nend\n", "expected waypoint, link, cover or end"},
        {"navigation\n    waypoint at=0,0,0 radius=1\n    waypoint at=1,0,0 radius=1\nend\n"
         "door guid=100000 closed=0,0,0 open=0,1,0 connections=0>1\n",
         "line 5: door: connections are A>B"},
        {"door guid=100000 closed=0,0,0 open=0,1,0 connections=x\n", "door: connections are A>B"},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ContentDescription xDescription;
        // Build must report the failure itself; the message is then checked separately, so a line
        // refused for another reason also fails the test.
        EXPECT_FALSE(xDescription.Build(rxCase.pcText)) << rxCase.pcText;
        EXPECT_NE(xDescription.xError.find(rxCase.pcError), std::string::npos)
            << rxCase.pcText << " gave: " << xDescription.xError;
    }
}
