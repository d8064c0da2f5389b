// The scripted-scene widgets' records as the content writer lays them out (each version's fields in their places),
// the statements that write them into a level, and the lines those statements refuse.

#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"

#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace GLYNT_GamesceneRecords;

u32 Word(const Record& xRecord, std::size_t uIndex)
{
    u32 uWord = 0;
    if ((uIndex + 1) * 4 <= xRecord.size())
        std::memcpy(&uWord, &xRecord[uIndex * 4], 4);
    return uWord;
}

f32 Float(const Record& xRecord, std::size_t uIndex)
{
    const u32 uWord = Word(xRecord, uIndex);
    f32 fValue = 0.0f;
    std::memcpy(&fValue, &uWord, 4);
    return fValue;
}

// The ENTI chunks of a written level: GUID, classification and record.
struct Entity
{
    u32 uGuid = 0;
    u16 uClass = 0;
    Record xRecord;
};

std::vector<Entity> Entities(const std::vector<u8>& xFile)
{
    std::vector<Entity> xEntities;
    std::size_t uAt = 8; // the magic
    while (uAt + 16 <= xFile.size())
    {
        u32 uType = 0, uSize = 0;
        std::memcpy(&uType, &xFile[uAt], 4);
        std::memcpy(&uSize, &xFile[uAt + 4], 4);
        if (uSize == 0 || uAt + uSize > xFile.size())
            break;
        if (uType == TEVRA_CHUNK_ENTI)
        {
            Entity xEntity;
            u32 uClassWord = 0;
            std::memcpy(&xEntity.uGuid, &xFile[uAt + TEVRA_CHUNK_ENTI_GUID_OFFSET], 4);
            std::memcpy(&uClassWord, &xFile[uAt + TEVRA_CHUNK_ENTI_CLASS_OFFSET], 4);
            xEntity.uClass = static_cast<u16>(uClassWord);
            xEntity.xRecord.assign(xFile.begin() + uAt + TEVRA_CHUNK_ENTI_HEADER_BYTES, xFile.begin() + uAt + uSize);
            xEntities.push_back(xEntity);
        }
        uAt += uSize;
    }
    return xEntities;
}

std::vector<Entity> Build(const std::string& xText)
{
    Tevra_ContentDescription xDescription;
    EXPECT_TRUE(xDescription.Build(xText)) << xDescription.xError;
    return Entities(xDescription.xWriter.GetData());
}

constexpr std::size_t WIDGET_WORDS = 4;

NodeLink StraightLink(u32 uPoints)
{
    NodeLink xLink;
    for (u32 u = 0; u < uPoints; ++u)
        xLink.xTrackPoints.emplace_back(0.0f, 0.0f, static_cast<f32>(u));
    xLink.xDistanceTime = {{0.0f, 0.0f}, {1.0f, 2.0f}};
    return xLink;
}
} // namespace

// Every version of every part has its own size: fields a version lacks are not written, so each old layout is
// what its reader expects. The newest sizes are those the widgets' own chunk buffers have.
TEST(GLYNT_GamesceneRecords, EachVersionWritesItsOwnFields)
{
    struct Case
    {
        const char* pcPart;
        s32 iVersion;
        std::size_t uPartBytes;
    };
    // Node parts behind a version-4 navigation widget without links (32 bytes).
    const Case axNodes[] = {{"node", 0, 24}, {"node", 1, 36}, {"node", 2, 32}, {"node", 3, 32},
                            {"node", 4, 40}, {"node", 5, 48}, {"node", 6, 48}};
    for (const Case& rxCase : axNodes)
    {
        Node xNode;
        xNode.iVersion = rxCase.iVersion;
        EXPECT_EQ(Write(xNode).size(), WIDGET_WORDS * 4 + 32 + rxCase.uPartBytes) << rxCase.iVersion;
    }
    const Case axNav[] = {{"nav", 0, 16}, {"nav", 1, 16}, {"nav", 2, 20}, {"nav", 3, 24}, {"nav", 4, 32}};
    for (const Case& rxCase : axNav)
    {
        Node xNode;
        xNode.xNav.iVersion = rxCase.iVersion;
        xNode.xNav.xLinks = {100100, 100101};
        EXPECT_EQ(Write(xNode).size(), WIDGET_WORDS * 4 + rxCase.uPartBytes + 8 + 48) << rxCase.iVersion;
    }
    const Case axStarts[] = {{"start", 0, 20}, {"start", 1, 24}, {"start", 2, 28}, {"start", 3, 32},
                             {"start", 4, 36}, {"start", 5, 36}, {"start", 6, 40}, {"start", 7, 40},
                             {"start", 8, 44}, {"start", 9, 48}};
    for (const Case& rxCase : axStarts)
    {
        StartPoint xPoint;
        xPoint.iVersion = rxCase.iVersion;
        EXPECT_EQ(Write(xPoint, 100000).size(), WIDGET_WORDS * 4 + 32 + 48 + rxCase.uPartBytes) << rxCase.iVersion;
    }
    const Case axSquads[] = {{"squad", 0, 16}, {"squad", 1, 20}, {"squad", 2, 24}, {"squad", 3, 28},
                             {"squad", 4, 28}};
    for (const Case& rxCase : axSquads)
    {
        SquadManager xSquad;
        xSquad.iVersion = rxCase.iVersion;
        xSquad.xMembers = {100001, 100003};
        xSquad.xKnowledge = {{}, {SenseLink(), SenseLink()}};
        // The group part (8 + 4n), the squad's words, one list count and two 24-byte links.
        EXPECT_EQ(Write(xSquad).size(), WIDGET_WORDS * 4 + 16 + rxCase.uPartBytes + 4 + 48) << rxCase.iVersion;
    }
    Attractor xAttractor;
    EXPECT_EQ(Write(xAttractor).size(), WIDGET_WORDS * 4 + 32 + 48 + 24);
    EXPECT_EQ(Write(ShotTarget()).size(), WIDGET_WORDS * 4);
    // A squad without members has no knowledge mask.
    SquadManager xEmpty;
    EXPECT_EQ(Write(xEmpty).size(), WIDGET_WORDS * 4 + 8 + 24);
}

// A node link's part is 36 + 16n + 8m bytes and the graph (16 for one sample), or 4 + 32n + 8m and the graph with
// an orientation track; the versions before 2 lose the pause type, version 0 both graphs.
TEST(GLYNT_GamesceneRecords, ANodeLinkIsLaidOutAsItsReaderReadsIt)
{
    NodeLink xLink = StraightLink(5);
    const std::size_t uNav = 32;
    EXPECT_EQ(Write(xLink).size(), WIDGET_WORDS * 4 + uNav + 36 + 16 * 5 + 8 * 2 + 16);
    xLink.uFlags = NODE_LINK_FLAG_ORIENTATION;
    xLink.xOrientationKeys.assign(3, Tevra_Quat());
    EXPECT_EQ(Write(xLink).size(), WIDGET_WORDS * 4 + uNav + 4 + 32 * 5 + 8 * 2 + 16);
    xLink = StraightLink(4);
    xLink.iVersion = 1;
    EXPECT_EQ(Write(xLink).size(), WIDGET_WORDS * 4 + uNav + 32 + 16 * 4 + 8 * 2 + 16);
    xLink.iVersion = 0;
    EXPECT_EQ(Write(xLink).size(), WIDGET_WORDS * 4 + uNav + 24 + 16 * 4);

    // The fields in order after the navigation widget: version, flags, target, source, the points, distances.
    xLink = StraightLink(4);
    xLink.uTarget = 100200;
    xLink.uSource = 100201;
    xLink.uPauseType = 2;
    xLink.fTimeScale = 0.5f;
    const Record xRecord = Write(xLink);
    const std::size_t uPart = WIDGET_WORDS + uNav / 4;
    EXPECT_EQ(Word(xRecord, uPart), 5u);
    EXPECT_EQ(Word(xRecord, uPart + 2), 100200u);
    EXPECT_EQ(Word(xRecord, uPart + 3), 100201u);
    EXPECT_EQ(Word(xRecord, uPart + 4), 4u);
    EXPECT_EQ(Float(xRecord, uPart + 5 + 3 * 3 + 2), 3.0f); // the last point's z
    const std::size_t uDistances = uPart + 5 + 12;
    EXPECT_FLOAT_EQ(Float(xRecord, uDistances), 0.0f);
    EXPECT_NEAR(Float(xRecord, uDistances + 1), 1.0f, 1e-5f); // the one segment, points 1 to 2
    EXPECT_EQ(Word(xRecord, uDistances + 5), 2u);             // the pause type after scale and granted link
    EXPECT_EQ(Word(xRecord, uDistances + 6), GRAPH_FORM_SAMPLES);
    EXPECT_EQ(Word(xRecord, uDistances + 7), 1u); // samples present
    EXPECT_EQ(Word(xRecord, uDistances + 8), 1u); // one sample
    EXPECT_EQ(Float(xRecord, uDistances + 10), 0.5f);
    EXPECT_EQ(Word(xRecord, uDistances + 11), 2u);
    EXPECT_EQ(Float(xRecord, uDistances + 15), 2.0f);
}

// The speed graph's four forms: samples only, control points with or without three more words, and the oldest
// form whose first word is the count.
TEST(GLYNT_GamesceneRecords, TheSpeedGraphIsWrittenInEachForm)
{
    struct Case
    {
        u32 uForm;
        std::vector<u32> xExpected;
    };
    const Case axCases[] = {
        {GRAPH_FORM_SAMPLES, {10002, 1, 2}},
        {GRAPH_FORM_POINTS, {10000, 1, 0, 0, 2}},
        {GRAPH_FORM_POINTS_EXTRA, {10001, 1, 0, 0, 7, 8, 9, 2}},
        {GRAPH_FORM_COUNTED, {1, 0, 0, 2}},
    };
    for (const Case& rxCase : axCases)
    {
        NodeLink xLink = StraightLink(4);
        xLink.xSpeedGraph.uForm = rxCase.uForm;
        xLink.xSpeedGraph.xControlPoints = {{0.0f, 0.0f}};
        xLink.xSpeedGraph.auExtra = {7, 8, 9};
        xLink.xSpeedGraph.xSamples = {1.0f, 0.5f};
        const Record xRecord = Write(xLink);
        const std::size_t uGraph = WIDGET_WORDS + 8 + 5 + 12 + 3 + 3;
        for (std::size_t u = 0; u < rxCase.xExpected.size(); ++u)
            EXPECT_EQ(Word(xRecord, uGraph + u), rxCase.xExpected[u]) << rxCase.uForm << " word " << u;
        EXPECT_EQ(Float(xRecord, uGraph + rxCase.xExpected.size() + 1), 0.5f) << rxCase.uForm;
    }
}

// Old start points keep the block word's high half for versions that have it, and the spawned GUID is the start
// point's own plus 1 unless the record says otherwise.
TEST(GLYNT_GamesceneRecords, AStartPointsOldFieldsGoWhereTheirVersionPutsThem)
{
    StartPoint xPoint;
    xPoint.iVersion = 4;
    xPoint.uKilledBlock = 7;
    xPoint.uSpecifiedShots = 0x21;
    xPoint.uWeapon = 8;
    const Record xOld = Write(xPoint, 100050);
    const std::size_t uPart = WIDGET_WORDS + 8 + 12;
    EXPECT_EQ(Word(xOld, uPart + 4), 7u); // no shots before version 5
    EXPECT_EQ(Word(xOld, uPart + 5), 100051u);
    EXPECT_EQ(Word(xOld, uPart + 6), 8u);
    EXPECT_EQ(Word(xOld, uPart + 8), 0x2D2DB4B4u); // 180, 180, 45, 45

    xPoint.iVersion = 5;
    xPoint.uSpawnedGuid = 150000;
    const Record xNewer = Write(xPoint, 100050);
    EXPECT_EQ(Word(xNewer, uPart + 4), 0x00210007u);
    EXPECT_EQ(Word(xNewer, uPart + 5), 150000u);
}

// A straight, evenly spaced track measures its own spacing, and the last distance goes on straight to the point
// that only shapes the end.
TEST(GLYNT_GamesceneRecords, DistancesAreMeasuredAlongTheCurve)
{
    const std::vector<f32> xStraight = MeasureDistances(StraightLink(6).xTrackPoints);
    ASSERT_EQ(xStraight.size(), 5u);
    for (std::size_t u = 0; u < xStraight.size(); ++u)
        EXPECT_NEAR(xStraight[u], static_cast<f32>(u), 1e-4f) << u;
    EXPECT_TRUE(MeasureDistances(StraightLink(3).xTrackPoints).empty());

    // A bent segment is longer than its chord.
    const std::vector<f32> xBent =
        MeasureDistances({Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(1, 0, 0), Tevra_Vector_3(1, 0, 1),
                          Tevra_Vector_3(2, 0, 3)});
    EXPECT_GT(xBent[1], 1.0f);
    EXPECT_LT(xBent[1], 1.2f);
}

// Every widget statement writes its entity under its class, and its keys reach their fields.
TEST(GLYNT_GamesceneRecords, TheStatementsWriteEachWidgetUnderItsClass)
{
    const std::vector<Entity> xEntities = Build(R"(
scenenode guid=100100 at=1,0,2 yaw=90 flags=1 arrive=3 links=100110 wait=2 waittime=1.5 arcs=45,30
scenestart guid=100102 at=0,0,-4 actor=2 skin=3 weapon=30 flags=0x14 links=100111 nodeflags=4
attractor guid=100104 at=5,0,5 targettype=1 targetguid=100106 range=12 rangemode=1
scenelink guid=100110 from=100100 to=100104 points=1,0,0;1,0,2;1,0,5;1,0,8;1,0,9 speed=1.5
squad guid=100106 at=0,0,0 members=100102 flags=4 radius=15 knowledge=0,0x80001AD,100000,1,0,2
shottarget guid=100108 at=3,-1,3
scenestart guid=100112 at=0,0,0 version=0 nodeversion=3 navversion=1
)");
    ASSERT_EQ(xEntities.size(), 7u);
    const u16 auClasses[] = {GLYNTEntityClass_GamesceneNode,       GLYNTEntityClass_GamesceneStartPoint,
                             GLYNTEntityClass_GamesceneAttractor,  GLYNTEntityClass_GamesceneNodeLink,
                             GLYNTEntityClass_GamesceneSquadManager, GLYNTEntityClass_GamesceneWidget2,
                             GLYNTEntityClass_GamesceneStartPoint};
    for (std::size_t u = 0; u < xEntities.size(); ++u)
        EXPECT_EQ(xEntities[u].uClass, auClasses[u]) << u;

    // The node: position, navigation part (flags 0, wait 2, one link, wait time), then its own part in radians.
    const Record& rxNode = xEntities[0].xRecord;
    EXPECT_EQ(Float(rxNode, 1), 1.0f);
    EXPECT_EQ(Word(rxNode, 6), 2u);
    EXPECT_EQ(Word(rxNode, 7), 1u);
    EXPECT_EQ(Word(rxNode, 8), 100110u);
    EXPECT_EQ(Float(rxNode, 9), 1.5f);
    EXPECT_EQ(static_cast<s32>(Word(rxNode, 10)), -1);
    EXPECT_EQ(Word(rxNode, 13), 6u);
    EXPECT_EQ(Word(rxNode, 14), 1u);
    EXPECT_EQ(Word(rxNode, 15), 0xFFFF0003u);
    EXPECT_NEAR(Float(rxNode, 17), 1.5707963f, 1e-6f);
    EXPECT_EQ(Word(rxNode, 19), GUID_NONE);
    EXPECT_NEAR(Float(rxNode, 23), 0.7853982f, 1e-6f);
    EXPECT_NEAR(Float(rxNode, 24), 0.5235988f, 1e-6f);

    // The start point's own part after its 48-byte node part.
    const Record& rxStart = xEntities[1].xRecord;
    const std::size_t uStart = WIDGET_WORDS + 9 + 12;
    EXPECT_EQ(Word(rxStart, WIDGET_WORDS + 9), 6u);
    EXPECT_EQ(Word(rxStart, WIDGET_WORDS + 10), 4u);
    EXPECT_EQ(Word(rxStart, uStart), 9u);
    EXPECT_EQ(Word(rxStart, uStart + 1), 2u);
    EXPECT_EQ(Word(rxStart, uStart + 2), 3u);
    EXPECT_EQ(Word(rxStart, uStart + 3), 0x14u);
    EXPECT_EQ(Word(rxStart, uStart + 5), 100103u);
    EXPECT_EQ(Word(rxStart, uStart + 6), 30u);

    // The attractor's part after its node part.
    const Record& rxAttractor = xEntities[2].xRecord;
    const std::size_t uAttractor = WIDGET_WORDS + 8 + 12;
    EXPECT_EQ(Word(rxAttractor, uAttractor + 1), 1u); // active
    EXPECT_EQ(Word(rxAttractor, uAttractor + 2), 1u);
    EXPECT_EQ(Word(rxAttractor, uAttractor + 3), 100106u);
    EXPECT_EQ(Word(rxAttractor, uAttractor + 4), 1u);
    EXPECT_EQ(Float(rxAttractor, uAttractor + 5), 12.0f);

    // The link stands at its curve's start, is 6 m long (points 1 to 3) and is walked in 6 / 1.5 s; the last
    // distance goes on to the point that shapes the end.
    const Record& rxLink = xEntities[3].xRecord;
    EXPECT_EQ(Float(rxLink, 3), 2.0f);
    const std::size_t uLink = WIDGET_WORDS + 8;
    EXPECT_EQ(Word(rxLink, uLink + 2), 100104u);
    EXPECT_EQ(Word(rxLink, uLink + 3), 100100u);
    const std::size_t uDistances = uLink + 5 + 15;
    EXPECT_NEAR(Float(rxLink, uDistances + 2), 6.0f, 1e-3f);
    EXPECT_NEAR(Float(rxLink, uDistances + 3), 7.0f, 1e-3f);
    const std::size_t uTimes = uDistances + 4 + 3 + 4;
    EXPECT_NEAR(Float(rxLink, uTimes), 1.0f / 1.5f, 1e-6f);
    EXPECT_EQ(Word(rxLink, uTimes + 1), 2u);
    EXPECT_NEAR(Float(rxLink, uTimes + 5), 4.0f, 1e-3f);

    // The squad: one member whose one saved link has its next word written as 0.
    const Record& rxSquad = xEntities[4].xRecord;
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 1), 1u);
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 4), 4u);
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 5), 0xFFFFFFFFu);
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 6), 1u); // the mask
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 7), 1u);
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 8), 0u);
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 9), 0x80001ADu);
    EXPECT_EQ(Word(rxSquad, WIDGET_WORDS + 13), 100000u);
    EXPECT_EQ(Float(rxSquad, WIDGET_WORDS + 14), 15.0f);

    EXPECT_EQ(xEntities[5].xRecord.size(), WIDGET_WORDS * 4);
    // An old start point: navigation widget 1, node 3 and start point 0 are 16 + 32 + 20 bytes.
    EXPECT_EQ(xEntities[6].xRecord.size(), WIDGET_WORDS * 4 + 16 + 32 + 20);
}

TEST(GLYNT_GamesceneRecords, BadWidgetLinesAreRefused)
{
    struct Case
    {
        const char* pcText;
        const char* pcError;
    };
    const Case axCases[] = {
        {"scenenode guid=99 at=0,0,0\n", "scenenode: a level object's GUID is 100000..149999"},
        {"scenenode guid=100000\n", "scenenode: missing or bad at"},
        {"scenenode guid=100000 at=0,0,0 arcs=10\n", "arcs: two angles"},
        {"scenenode guid=100000 at=0,0,0 arrive=70000\n", "arrive and leave are message blocks"},
        {"scenenode guid=100000 at=0,0,0 links=1,x\n", "scenenode: missing or bad links"},
        {"scenestart guid=100000 at=0,0,0 turret=1,2,3\n", "turret=A,B,C,D"},
        {"scenestart guid=100000 at=0,0,0 template=x\n", "missing or bad template"},
        {"scenelink guid=100000 from=1 to=2 points=0,0,0;0,0,1;0,0,2\n", "at least four points"},
        {"scenelink guid=100000 to=2 points=0,0,0;0,0,1;0,0,2;0,0,3\n", "scenelink: missing or bad from"},
        {"scenelink guid=100000 from=1 to=2 points=0,0,0;0,0,1;0,0,2;0,0,3 keys=0,0,0,1\n", "one orientation"},
        {"scenelink guid=100000 from=1 to=2 points=0,0,0;0,0,1;0,0,2;0,0,3 graph=9\n", "graph is 10000"},
        {"scenelink guid=100000 from=1 to=2 points=0,0,0;0,0,1;0,0,2;0,0,3 speed=0\n", "speed must be above 0"},
        {"scenelink guid=100000 from=1 to=2 points=0,0,0;0,0,1;0,0,2;0,0,3 distances=0,1\n", "distances=D"},
        {"squad guid=100000 at=0,0,0 members=100001 knowledge=1,0,5,0,0,0\n", "knowledge=MEMBER"},
        {"squad guid=100000 at=0,0,0 members=100001 knowledge=0,0,5,0,0\n", "knowledge=MEMBER"},
        {"shottarget guid=100000\n", "shottarget: missing or bad at"},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ContentDescription xDescription;
        EXPECT_FALSE(xDescription.Build(rxCase.pcText)) << rxCase.pcText;
        EXPECT_NE(xDescription.xError.find(rxCase.pcError), std::string::npos)
            << rxCase.pcText << " gave: " << xDescription.xError;
    }
}
