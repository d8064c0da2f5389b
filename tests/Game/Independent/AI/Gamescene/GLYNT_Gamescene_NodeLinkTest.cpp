// Node links: their records (versions, flags, orientation keys, the speed graph's forms, refusals), the track's
// evaluation by time and share of length, the transition into a link, the speed graph and the saved state.

#include "GLYNT_Gamescene_NodeLinkTestSupport.h"

#include "Independent/Core/Tevra_Graph.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Links = GamesceneLinkTestSupport;
namespace Records = GLYNT_GamesceneRecords;

namespace
{
// Base GUID for the links made here. Tests that make several links count up from it, so no two
// share a GUID, and it lies above the node and reference GUIDs used below, apart from 999999,
// which must find nothing.
constexpr Tevra_Guid LINK = 5000;

// Adds nothing to its base, whose set-up and tear-down empty the path search. The separate type
// gives these tests a suite name of their own.
class NodeLinkTest : public GamesceneLinkTest
{
};

// Compares axis by axis, so a failure names the component that is off. The checks are non-fatal
// and report a line in this helper, which is why table loops set a SCOPED_TRACE before calling it.
void ExpectNear(const Tevra_Vector_3& xActual, const Tevra_Vector_3& xExpected, f32 fTolerance = 1.0e-4f)
{
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}
} // namespace

TEST_F(NodeLinkTest, TheShareOfLengthFollowsTheTimeEntriesAndIsWholeFromTheTotalTimeOn)
{
    const GLYNT_Gamescene_NodeLink* pxLink = MakeLink(LINK, Links::DefaultLink());
    ASSERT_TRUE(pxLink);
    EXPECT_EQ(pxLink->GetClassification(), GLYNTEntityClass_GamesceneNodeLink);
    EXPECT_FLOAT_EQ(pxLink->GetTotalTime(), 2.0f);
    // The default link reaches share 1 at 2 s, so 0.5 s gives 0.5 / 2 = 0.25. Times before the
    // first entry or after the last are held at 0 and 1 rather than extrapolated.
    const struct
    {
        f32 fTime;
        f32 fProportion;
    } axCases[] = {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.5f}, {2.0f, 1.0f}, {2.5f, 1.0f}, {-1.0f, 0.0f}};
    for (const auto& rxCase : axCases)
        EXPECT_FLOAT_EQ(pxLink->GetDistanceProportionAtTime(rxCase.fTime), rxCase.fProportion) << rxCase.fTime << " s";

    // An actor whose step ends exactly on the total time stands at the link's end, not back at its start.
    Tevra_Vector_3 xPosition;
    // The return value is the time left over after the link's end, 0 while the actor is still on
    // it. At 2.5 s on a 2 s link it is 0.5, and the position stays at the end. The null pointer
    // means that no orientation is wanted.
    EXPECT_EQ(pxLink->GetPositionAtTime(2.0f, xPosition, nullptr), 0.0f);
    ExpectNear(xPosition, {10.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(pxLink->GetPositionAtTime(2.5f, xPosition, nullptr), 0.5f);
    ExpectNear(xPosition, {10.0f, 0.0f, 0.0f});
    EXPECT_EQ(pxLink->GetPositionAtTime(0.5f, xPosition, nullptr), 0.0f);
    ExpectNear(xPosition, {2.5f, 0.0f, 0.0f});

    // A 0.4 s link crossed in a 1 s step hands the remaining 0.6 s on to the next link.
    Records::NodeLink xShort = Links::DefaultLink();
    // Each entry holds the share of length first and the time second, so this link is complete at
    // 0.4 s and a time of 1.0 s leaves 0.6 s.
    xShort.xDistanceTime = {{0.0f, 0.0f}, {1.0f, 0.4f}};
    const GLYNT_Gamescene_NodeLink* pxShort = MakeLink(LINK + 2, xShort);
    ASSERT_TRUE(pxShort);
    EXPECT_FLOAT_EQ(pxShort->GetPositionAtTime(1.0f, xPosition, nullptr), 0.6f);
    ExpectNear(xPosition, {10.0f, 0.0f, 0.0f});

    // Uneven entries: slow for the first half of the time, then fast.
    Records::NodeLink xUneven = Links::DefaultLink();
    // A fifth of the length takes the first second and the other four fifths take the next.
    xUneven.xDistanceTime = {{0.0f, 0.0f}, {0.2f, 1.0f}, {1.0f, 2.0f}};
    const GLYNT_Gamescene_NodeLink* pxUneven = MakeLink(LINK + 1, xUneven);
    ASSERT_TRUE(pxUneven);
    // Shares are interpolated between neighbouring entries: 0.5 s is half of the first interval,
    // 0.5 * 0.2 = 0.1, and 1.5 s is half of the second, 0.2 + 0.5 * 0.8 = 0.6.
    EXPECT_FLOAT_EQ(pxUneven->GetDistanceProportionAtTime(0.5f), 0.1f);
    EXPECT_FLOAT_EQ(pxUneven->GetDistanceProportionAtTime(1.0f), 0.2f);
    EXPECT_FLOAT_EQ(pxUneven->GetDistanceProportionAtTime(1.5f), 0.6f);
}

TEST_F(NodeLinkTest, ATrackOfSeveralSegmentsIsWalkedSegmentBySegment)
{
    // Six points one unit apart along x: the curve runs from x = 0 to x = 3 over three segments.
    Records::NodeLink xRecord = Links::DefaultLink();
    Links::SetStraightTrack(xRecord, 6);
    // Seconds per unit of length. Only the track-point lookup below depends on it; positions by
    // share do not use time at all.
    xRecord.fTimeScale = 0.5f;
    const GLYNT_Gamescene_NodeLink* pxLink = MakeLink(LINK, xRecord);
    ASSERT_TRUE(pxLink);
    // The first and last points only shape the curve, so six points span n - 3 = 3 units. The
    // stored distances run on to 4, one segment past the curve's end, so the length is not simply
    // the last of them. Index -1 asks for the length itself.
    EXPECT_FLOAT_EQ(pxLink->GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(pxLink->GetCumulativeDistance(-1), 3.0f);
    EXPECT_FLOAT_EQ(pxLink->GetCumulativeDistance(0), 0.0f);
    EXPECT_FLOAT_EQ(pxLink->GetCumulativeDistance(4), 4.0f);

    // A share is turned into a distance along the whole curve: 0.9 * 3 = 2.7 lies in the third
    // segment. One third falls on the seam between the first two segments, and 1.5 is held at the
    // end.
    const struct
    {
        f32 fProportion;
        f32 fX;
    } axPositions[] = {{0.0f, 0.0f}, {0.5f, 1.5f}, {1.0f / 3.0f, 1.0f}, {0.9f, 2.7f}, {1.0f, 3.0f}, {1.5f, 3.0f}};
    for (const auto& rxCase : axPositions)
    {
        Tevra_Vector_3 xPosition;
        pxLink->GetPositionAtProportion(rxCase.fProportion, xPosition, nullptr);
        SCOPED_TRACE(rxCase.fProportion);
        ExpectNear(xPosition, {rxCase.fX, 0.0f, 0.0f});
    }

    // At 0.5 s per unit: the first track point of the segment the time has reached.
    const struct
    {
        // 0.75 s is 1.5 units, in the second segment, whose four points start at x = 0. A time
        // exactly on a seam still belongs to the earlier segment: 0.5 s is 1 unit and gives the
        // first segment's x = -1. Times past the end stay with the last segment.
        f32 fTime;
        f32 fX;
    } axTrackPoints[] = {{0.0f, -1.0f}, {0.5f, -1.0f}, {0.75f, 0.0f}, {1.25f, 1.0f}, {10.0f, 1.0f}};
    for (const auto& rxCase : axTrackPoints)
    {
        Tevra_Vector_3 xPoint;
        pxLink->GetTrackPointAtTime(rxCase.fTime, xPoint);
        EXPECT_FLOAT_EQ(xPoint.x, rxCase.fX) << rxCase.fTime << " s";
    }

    // Opened only now, so that the count covers this one call. Six points have five distances, 0
    // to 4, so index 5 is the first one out of range; it asserts and yields 0.
    AssertCapture xAsserts;
    EXPECT_FLOAT_EQ(pxLink->GetCumulativeDistance(5), 0.0f);
    EXPECT_EQ(xAsserts.Count(), 1u);
}

TEST_F(NodeLinkTest, TheTransitionIntoALinkTakesHalfAShortLinkAndJoinsItWithinItsLength)
{
    // The transition lasts min(1, total / 2) s. Both points are taken from the new link by time:
    // at 3 s in all they lie 1/3 and 2/3 of the way along 10 units, while at 1.5 s the second is
    // held at the link's end. The 2 s case is where the two limits meet.
    const struct
    {
        f32 fTotal;
        f32 fTransitionTime;
        f32 fFirstX;  // at min(1, total / 2) s
        f32 fSecondX; // at min(2, total) s
    } axCases[] = {
        {1.5f, 0.75f, 5.0f, 10.0f},
        {2.0f, 1.0f, 5.0f, 10.0f},
        {3.0f, 1.0f, 10.0f / 3.0f, 20.0f / 3.0f},
        {4.0f, 1.0f, 2.5f, 5.0f},
    };
    Tevra_Guid uGuid = LINK;
    for (const auto& rxCase : axCases)
    {
        Records::NodeLink xRecord = Links::DefaultLink();
        // Only the end time changes, so the pace stays even and x is 10 * time / total.
        xRecord.xDistanceTime = {{0.0f, 0.0f}, {1.0f, rxCase.fTotal}};
        const GLYNT_Gamescene_NodeLink* pxLink = MakeLink(uGuid++, xRecord);
        ASSERT_TRUE(pxLink);
        SCOPED_TRACE(rxCase.fTotal);
        EXPECT_FLOAT_EQ(pxLink->GetTransitionTime(), rxCase.fTransitionTime);
        Tevra_Vector_3 xFirst;
        Tevra_Vector_3 xSecond;
        pxLink->GetTransitionPoints(xFirst, xSecond);
        ExpectNear(xFirst, {rxCase.fFirstX, 0.0f, 0.0f});
        ExpectNear(xSecond, {rxCase.fSecondX, 0.0f, 0.0f});
    }
}

TEST_F(NodeLinkTest, OlderVersionsClearTheFlagsTheyDidNotHaveAndHaveNoPauseType)
{
    // Every flag but the orientation track's, which changes the record's layout.
    constexpr u32 ALL_FLAGS = 0xFFu & ~GLYNT_Gamescene_NodeLink::FLAG_ORIENTATION_TRACK;
    // Bits 0 to 2 came in with later versions: versions 1 and 2 lose all three, version 3 keeps
    // bit 0, version 4 keeps bits 0 and 1, and version 5 keeps everything. The pause type counts
    // from version 2 on.
    const struct
    {
        s32 iVersion;
        u32 uFlags;
        s32 iPauseType;
    } axCases[] = {
        {1, ALL_FLAGS & ~0x7u, 0},
        {2, ALL_FLAGS & ~0x7u, 2},
        {3, ALL_FLAGS & ~0x6u, 2},
        {4, ALL_FLAGS & ~0x4u, 2},
        {5, ALL_FLAGS, 2},
    };
    Tevra_Guid uGuid = LINK;
    for (const auto& rxCase : axCases)
    {
        Records::NodeLink xRecord = Links::DefaultLink();
        xRecord.iVersion = rxCase.iVersion;
        // Each case asks for the same flags and pause type, so a difference in the result comes
        // from the version alone.
        xRecord.uFlags = ALL_FLAGS;
        xRecord.uPauseType = 2;
        // This test makes no widgets with these GUIDs. A link stores its references as they are,
        // and making it does not require the other ends to exist.
        xRecord.uTarget = 77;
        xRecord.uSource = 76;
        xRecord.uGrantedLink = 78;
        const GLYNT_Gamescene_NodeLink* pxLink = MakeLink(uGuid++, xRecord);
        ASSERT_TRUE(pxLink) << "version " << rxCase.iVersion;
        EXPECT_EQ(pxLink->GetNodeLinkFlags(), rxCase.uFlags) << "version " << rxCase.iVersion;
        EXPECT_EQ(pxLink->GetPauseType(), rxCase.iPauseType) << "version " << rxCase.iVersion;
        EXPECT_EQ(pxLink->GetTargetWidget(), 77u);
        EXPECT_EQ(pxLink->GetSourceWidget(), 76u);
        EXPECT_EQ(pxLink->GetGrantedLink(), 78u);
    }
}

TEST_F(NodeLinkTest, OrientationKeysTurnTheActorOnlyWhenTheLinkHasThem)
{
    const GLYNT_Gamescene_NodeLink* pxPlain = MakeLink(LINK, Links::DefaultLink());
    ASSERT_TRUE(pxPlain);
    // An arbitrary marker value, compared exactly, so that any write to the orientation would
    // show.
    const Tevra_Quat xUntouched(0.1f, 0.2f, 0.3f, 0.4f);
    Tevra_Quat xOrientation = xUntouched;
    Tevra_Vector_3 xPosition;
    pxPlain->GetPositionAtTime(1.0f, xPosition, &xOrientation);
    EXPECT_TRUE(xOrientation == xUntouched);

    // Keys for points 1 and 2: none, then a quarter turn about y.
    Records::NodeLink xTurning = Links::DefaultLink();
    xTurning.uFlags = GLYNT_Gamescene_NodeLink::FLAG_ORIENTATION_TRACK;
    Tevra_Quat xQuarter;
    xQuarter.FromAxisAngle(1.5707964f, {0.0f, 1.0f, 0.0f});
    // One key for each point the curve passes through, not for the outer two: four track points
    // take two keys.
    xTurning.xOrientationKeys = {Tevra_Quat(), xQuarter};
    const GLYNT_Gamescene_NodeLink* pxTurning = MakeLink(LINK + 1, xTurning);
    ASSERT_TRUE(pxTurning);
    EXPECT_TRUE(pxTurning->HasOrientationTrack());
    // The variable still holds the marker from the plain link, so the match with the first key
    // proves that it was written.
    pxTurning->GetPositionAtTime(0.0f, xPosition, &xOrientation);
    EXPECT_TRUE(xOrientation == Tevra_Quat());
    pxTurning->GetPositionAtTime(1.0f, xPosition, &xOrientation);
    Tevra_Quat xEighth;
    // Halfway along, the turn is halfway between the keys: half of a quarter turn, or pi / 4.
    xEighth.FromAxisAngle(0.7853982f, {0.0f, 1.0f, 0.0f});
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; its
    // absolute value accepts both.
    EXPECT_NEAR(std::fabs(xOrientation.Dot(xEighth)), 1.0f, 1.0e-5f);
    // Its track point was still read where it belongs, after the keys came the distances.
    EXPECT_FLOAT_EQ(pxTurning->GetLength(), 10.0f);
    ExpectNear(xPosition, {5.0f, 0.0f, 0.0f});
}

TEST_F(NodeLinkTest, TheSpeedGraphIsReadInEachFormAsItsSamples)
{
    // Each form carries the same three samples. The control points and an extra word hold 9
    // instead, so a reader that mistook them for samples would give speeds the checks below
    // reject.
    auto Graph = [](u32 uForm, std::vector<std::pair<f32, f32>> xControlPoints) {
        Records::SpeedGraph xGraph;
        xGraph.uForm = uForm;
        xGraph.xControlPoints = std::move(xControlPoints);
        xGraph.auExtra = {3u, Links::Bits(0.0f), Links::Bits(9.0f)};
        xGraph.xSamples = {1.0f, 3.0f, 5.0f};
        return xGraph;
    };
    const struct
    {
        const char* pcName;
        Records::SpeedGraph xGraph;
    } axCases[] = {
        {"sampled", Graph(Records::GRAPH_FORM_SAMPLES, {})},
        {"control points", Graph(Records::GRAPH_FORM_POINTS, {{0.0f, 9.0f}, {1.0f, 9.0f}})},
        {"control points and three words", Graph(Records::GRAPH_FORM_POINTS_EXTRA, {{0.0f, 9.0f}})},
        {"counted control points", Graph(Records::GRAPH_FORM_COUNTED, {{0.5f, 9.0f}})},
    };
    Tevra_Guid uGuid = LINK;
    for (const auto& rxCase : axCases)
    {
        // Each form goes into an otherwise equal link, so the speeds expected below are the same
        // for all four.
        Records::NodeLink xRecord = Links::DefaultLink();
        xRecord.xSpeedGraph = rxCase.xGraph;
        // The time scale after the graph tells whether the graph was read to its end.
        xRecord.fTimeScale = 0.75f;
        const GLYNT_Gamescene_NodeLink* pxLink = MakeLink(uGuid++, xRecord);
        ASSERT_TRUE(pxLink) << rxCase.pcName;
        SCOPED_TRACE(rxCase.pcName);
        EXPECT_FLOAT_EQ(pxLink->GetTimeScale(), 0.75f);
        EXPECT_EQ(pxLink->GetSpeedGraph()->GetNumSamples(), 3u);
        // Halfway in time is halfway along: the middle sample; a quarter lies between the first two.
        EXPECT_FLOAT_EQ(pxLink->GetSpeedAtTime(1.0f), 3.0f);
        // 0.5 s of 2 s is a quarter of the way, which is 0.25 * 2 = 0.5 sample steps, midway
        // between 1 and 3. Past the total time the last sample holds.
        EXPECT_FLOAT_EQ(pxLink->GetSpeedAtTime(0.5f), 2.0f);
        EXPECT_FLOAT_EQ(pxLink->GetSpeedAtTime(5.0f), 5.0f);
        // ((1 + 5) / 2 + 3) / 2.
        EXPECT_FLOAT_EQ(pxLink->GetAverageSpeed(), 3.0f);
    }
    // A single sample has no interval to average over, so the average is that sample. The loop has
    // left uGuid at the first unused GUID.
    EXPECT_FLOAT_EQ(MakeLink(uGuid, Links::DefaultLink())->GetAverageSpeed(), 1.0f);
}

TEST_F(NodeLinkTest, ASavedLinkReadsBackInTheNewestVersionWithEverySampleOfItsSpeedGraph)
{
    Records::NodeLink xRecord = Links::DefaultLink();
    xRecord.iVersion = 1;
    // Both flags must lie outside the bits that version 1 clears, or the comparison with
    // xRecord.uFlags after the save would fail.
    xRecord.uFlags = GLYNT_Gamescene_NodeLink::FLAG_ORIENTATION_TRACK | GLYNT_Gamescene_NodeLink::FLAG_CONVOY;
    Links::SetStraightTrack(xRecord, 5);
    // Five track points need three keys. The middle one is a half turn about y, so the turn rises
    // and falls again along the link.
    xRecord.xOrientationKeys = {Tevra_Quat(), Tevra_Quat(0.0f, 1.0f, 0.0f, 0.0f), Tevra_Quat()};
    xRecord.xNav.xLinks = {61, 62};
    xRecord.xWidget.xPosition = {1.0f, 2.0f, 3.0f};
    xRecord.uTarget = 70;
    xRecord.uSource = 71;
    xRecord.uGrantedLink = 72;
    xRecord.fDistanceScale = 2.5f;
    xRecord.xSpeedGraph.xSamples = {4.0f, 6.0f, 8.0f};
    xRecord.xDistanceTime = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 3.0f}};
    const GLYNT_Gamescene_NodeLink* pxLink = MakeLink(LINK, xRecord);
    ASSERT_TRUE(pxLink);

    // For n = 5 points, m = 3 time entries, s = 3 samples and two navigation links: 56 bytes for
    // the navigation part, 4 + 160 + 24 = 188 for the track and 12 + 12 = 24 for the graph, 268 in
    // all. The size is that of the newest version, although the record read was version 1.
    const u32 uSize = pxLink->GetChunkBufferSize();
    // Without an orientation track: the navigation widget's part, 36 + 16n + 8m and the graph of 12 + 4s. With
    // one, 4 + 32n + 8m in place of 36 + 16n.
    EXPECT_EQ(uSize, 16u + 32u + 4u * 2u + 4u + 32u * 5u + 8u * 3u + 12u + 4u * 3u);
    // The saved bytes go through the same maker as any other record. The first link still exists,
    // so the copy needs a GUID of its own.
    const GLYNT_Gamescene_NodeLink* pxRead = MakeLink(LINK + 1, GamesceneWidgetTestSupport::Save(*pxLink));
    ASSERT_TRUE(pxRead);
    EXPECT_EQ(pxRead->GetNodeLinkFlags(), xRecord.uFlags);
    EXPECT_EQ(pxRead->GetTargetWidget(), 70u);
    EXPECT_EQ(pxRead->GetSourceWidget(), 71u);
    EXPECT_EQ(pxRead->GetGrantedLink(), 72u);
    EXPECT_FLOAT_EQ(pxRead->GetDistanceScale(), 2.5f);
    EXPECT_FLOAT_EQ(pxRead->GetTimeScale(), xRecord.fTimeScale);
    EXPECT_EQ(pxRead->GetNumberLinks(), 2u);
    EXPECT_EQ(pxRead->GetLink(1), 62u);
    EXPECT_FLOAT_EQ(pxRead->GetPosition().z, 3.0f);
    // Fatal, because the next line reads the point at index 4.
    ASSERT_EQ(pxRead->GetNumberOfTrackPoints(), 5);
    EXPECT_FLOAT_EQ(pxRead->GetTrackPoint(4).x, 3.0f);
    EXPECT_FLOAT_EQ(pxRead->GetLength(), 2.0f);
    ASSERT_EQ(pxRead->GetNumberOfDistanceTimeEntries(), 3u);
    EXPECT_FLOAT_EQ(pxRead->GetDistanceTimeEntry(1).m_fDistanceProportion, 0.5f);
    EXPECT_FLOAT_EQ(pxRead->GetTotalTime(), 3.0f);
    Tevra_Quat xOrientation;
    Tevra_Vector_3 xPosition;
    // Three quarters of a length of 2 is 1.5, the middle of the second segment. Between the half
    // turn and no turn lies a quarter turn, whose y component is sin(45 degrees) = sqrt(0.5), with
    // either sign.
    pxRead->GetPositionAtProportion(0.75f, xPosition, &xOrientation);
    EXPECT_NEAR(std::fabs(xOrientation.y), std::sqrt(0.5f), 1.0e-5f);
    // The pace along the link survives the save: all three samples come back.
    ASSERT_EQ(pxRead->GetSpeedGraph()->GetNumSamples(), 3u);
    EXPECT_FLOAT_EQ(pxRead->GetSpeedAtTime(0.0f), 4.0f);
    EXPECT_FLOAT_EQ(pxRead->GetSpeedAtTime(3.0f), 8.0f);
    // Both sides are ((4 + 8) / 2 + 6) / 2 = 6; losing a sample on the way would change the
    // result.
    EXPECT_FLOAT_EQ(pxRead->GetAverageSpeed(), pxLink->GetAverageSpeed());
    // The saved link saves the same bytes again.
    EXPECT_EQ(pxRead->GetChunkBufferSize(), uSize);
}

TEST_F(NodeLinkTest, ARecordItCannotTakeIsRefusedWithAReportAndNothingIsMade)
{
    // Marks in the record that patched counts are found by: the source GUID before the point count, the time
    // scale before the entry count, the graph's form and flags before its sample count.
    constexpr Tevra_Guid SOURCE = 4243;
    // Must equal the time scale DefaultLink sets. If the two drift apart, PatchAfter finds no
    // match and fails the test instead of leaving the record unspoiled.
    const u32 uTimeScale = Links::Bits(0.2f);
    // Some cases spoil a field before the record is written; others patch the bytes afterwards, so
    // that a count disagrees with the data behind it. The last ones probe separate parts of one
    // rule: times of -3 and -1 do rise but start below zero, and a share of 1.5 rises but passes
    // the end.
    const struct
    {
        const char* pcName;
        void (*pfnSpoil)(Records::NodeLink&);
        std::vector<u32> xPattern; // when set, the word uWordsOn words into the pattern becomes uPatch
        u32 uWordsOn;
        // The patched counts are far beyond the record. 0x40000000 samples of 4 bytes make 2^32
        // bytes, which a 32-bit product would wrap to 0 and so seem to fit.
        u32 uPatch;
        // Null marks the one case patched separately in the loop, since its pattern is built from
        // the record's own values.
        const char* pcReport;
    } axCases[] = {
        {"version 0", [](Records::NodeLink& rx) { rx.iVersion = 0; }, {}, 0, 0, "Please reexport"},
        {"a newer version", [](Records::NodeLink& rx) { rx.iVersion = 6; }, {}, 0, 0, "Invalid version number"},
        {"three track points", [](Records::NodeLink& rx) { Links::SetStraightTrack(rx, 3); }, {}, 0, 0, "at least 4 points"},
        {"one time entry", [](Records::NodeLink& rx) { rx.xDistanceTime.resize(1); }, {}, 0, 0, "should be at least 2"},
        {"points beyond the record", [](Records::NodeLink&) {}, {SOURCE}, 1, 400, "track point count does not fit"},
        {"entries beyond the record", [](Records::NodeLink&) {}, {uTimeScale}, 1, 0x10000000u,
         "distance/time entry count does not fit"},
        {"samples beyond the record", [](Records::NodeLink&) {}, {Records::GRAPH_FORM_SAMPLES, 1u}, 2, 0x40000000u,
         "speed graph sample count does not fit"},
        {"control points beyond the record",
         [](Records::NodeLink& rx) { rx.xSpeedGraph.uForm = Records::GRAPH_FORM_COUNTED; }, {}, 0, 0, nullptr},
        {"a graph without samples", [](Records::NodeLink& rx) { rx.xSpeedGraph.xSamples.clear(); }, {}, 0, 0,
         "no samples"},
        {"a graph of editor splines", [](Records::NodeLink& rx) { rx.xSpeedGraph.uFlags = 0; }, {}, 0, 0,
         "outside tools"},
        {"an unknown graph form", [](Records::NodeLink&) {}, {Records::GRAPH_FORM_SAMPLES, 1u}, 0, 10003u,
         "unknown speed graph form"},
        {"falling distances", [](Records::NodeLink& rx) { rx.xCumulativeDistances = {0.0f, 10.0f, 5.0f}; }, {}, 0, 0,
         "distances"},
        {"a negative distance", [](Records::NodeLink& rx) { rx.xCumulativeDistances = {-1.0f, 10.0f, 20.0f}; }, {},
         0, 0, "distances"},
        {"falling times",
         [](Records::NodeLink& rx) { rx.xDistanceTime = {{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 1.0f}}; }, {}, 0, 0,
         "rise in time"},
        {"a negative time", [](Records::NodeLink& rx) { rx.xDistanceTime = {{0.0f, -3.0f}, {1.0f, -1.0f}}; }, {}, 0, 0,
         "rise in time"},
        {"a share beyond the end", [](Records::NodeLink& rx) { rx.xDistanceTime = {{0.0f, 0.0f}, {1.5f, 2.0f}}; },
         {}, 0, 0, "rise in time"},
    };
    Tevra_Guid uGuid = LINK;
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Records::NodeLink xRecord = Links::DefaultLink();
        xRecord.uSource = SOURCE;
        // The order matters: fields are spoiled first, then written, and only then are words
        // patched in the finished bytes.
        rxCase.pfnSpoil(xRecord);
        Records::Record xBytes = Records::Write(xRecord);
        if (!rxCase.xPattern.empty())
            Links::PatchAfter(xBytes, rxCase.xPattern, rxCase.uWordsOn, rxCase.uPatch);
        // The distance scale, granted link and pause type stand directly before the graph, so
        // three words on from the first of them is the graph's first word.
        if (!rxCase.pcReport)
        {
            // The counted form's first word is its control-point count: 9999 pairs.
            Links::PatchAfter(xBytes, {Links::Bits(xRecord.fDistanceScale), xRecord.uGrantedLink, xRecord.uPauseType}, 3, 9999u);
        }
        // One capture per case, so a report from an earlier case cannot satisfy this one.
        InputRefusalCapture xRefusals;
        EXPECT_EQ(MakeLink(uGuid, xBytes), nullptr);
        const char* pcReport = rxCase.pcReport ? rxCase.pcReport : "control point count does not fit";
        EXPECT_TRUE(xRefusals.HasMessage(pcReport)) << xRefusals.Last();
        // The refused link left no trace: its GUID can be used again.
        EXPECT_EQ(GLYNT_Gamescene_NavWidget::FindEntity(uGuid), nullptr);
        ++uGuid;
    }
    // A record cut short anywhere is refused too.
    const Records::Record xWhole = Records::Write(Links::DefaultLink());
    // Runs from the empty record to one word short of the whole, in steps of a word. The full size
    // is left out because that record is valid.
    for (std::size_t uBytes = 0; uBytes < xWhole.size(); uBytes += 4)
    {
        InputRefusalCapture xRefusals;
        const Records::Record xCut(xWhole.begin(), xWhole.begin() + static_cast<std::ptrdiff_t>(uBytes));
        // A refused widget is destroyed at the frame's end: each try takes a GUID of its own.
        EXPECT_EQ(MakeLink(uGuid++, xCut), nullptr) << uBytes << " bytes";
        // Which report appears depends on where the cut falls, so only its presence is checked.
        EXPECT_GT(xRefusals.Count(), 0u) << uBytes << " bytes";
    }
}

TEST_F(NodeLinkTest, TheDirectionLooksFromTheSourceToTheTargetAndAMissingEndIsReported)
{
    // The ends differ in z alone, so the expected direction is exactly +z.
    Records::Node xSource;
    xSource.xWidget.xPosition = {1.0f, 0.0f, 1.0f};
    Records::Node xTarget;
    xTarget.xWidget.xPosition = {1.0f, 0.0f, 5.0f};
    ASSERT_TRUE(MakeNode(100, xSource));
    ASSERT_TRUE(MakeNode(101, xTarget));
    Records::NodeLink xRecord = Links::DefaultLink();
    xRecord.uSource = 100;
    xRecord.uTarget = 101;
    const GLYNT_Gamescene_NodeLink* pxLink = MakeLink(LINK, xRecord);
    ASSERT_TRUE(pxLink);
    EXPECT_EQ(GLYNT_Gamescene_NodeLink::FindEntity(LINK), pxLink);
    // GUID 100 exists but belongs to a node: this lookup finds node links only.
    EXPECT_EQ(GLYNT_Gamescene_NodeLink::FindEntity(100), nullptr);

    Tevra_Vector_3 xStart;
    Tevra_Matrix xRotation;
    EXPECT_TRUE(pxLink->GetDirection(xStart, xRotation));
    ExpectNear(xStart, {1.0f, 0.0f, 1.0f});
    // Forward (the third column) points along +z, towards the target.
    ExpectNear(xRotation.Transform({0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 1.0f});

    // Only the target is replaced; the source still exists, so the failure below comes from the
    // target alone.
    xRecord.uTarget = 999999;
    const GLYNT_Gamescene_NodeLink* pxDangling = MakeLink(LINK + 1, xRecord);
    ASSERT_TRUE(pxDangling);
    // Opened after the link is made, because a missing end is reported when the direction is asked
    // for, not when the link is created.
    InputRefusalCapture xRefusals;
    EXPECT_FALSE(pxDangling->GetDirection(xStart, xRotation));
    EXPECT_TRUE(xRefusals.HasMessage("target widget 999999 does not exist"));
    // The start still held (1, 0, 1) from the successful call, so this shows that a failed call
    // resets it to zero, even though the source could be found.
    ExpectNear(xStart, {0.0f, 0.0f, 0.0f});
}
