// The spawner bases: a target spawner's choice of waypoint (behind a camera, none too near one, clear of live
// objects) and its records; a point-list spawner's choice (nothing next to a live object, the point at 2 m), its records
// (every version, and a version or count it cannot read refused without a read past it), growing and shrinking its
// list, and activation.

#include "../EntityTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"
#include "Independent/Entity/Spawners/Tevra_Entity_Spawner.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_SpawnerWriter.h"

namespace
{
// Base for the GUIDs in these tests: other entities take small offsets from it, so that those
// alive together do not share one. SPAWNER + 50 is deliberately given to no entity.
constexpr Tevra_Guid SPAWNER = 100700;

// A kind that spawns nothing: the bases leave what and when to their kinds.
class QuietSpawner : public Tevra_Entity_PointListSpawner
{
public:
    // Tevra_Entity_Server is a virtual base, so the most derived class must construct it itself;
    // the spawner base's own call for it is ignored here.
    explicit QuietSpawner(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS), Tevra_Entity_PointListSpawner(uGuid) {}
    void Update() override {}
};

class QuietTargetSpawner : public Tevra_Entity_TargetSpawner
{
public:
    explicit QuietTargetSpawner(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS), Tevra_Entity_TargetSpawner(uGuid)
    {
    }
    void Update() override {}
};

// The level's waypoints for the target spawner's search, walked in order as the navigation's tree would.
std::vector<Tevra_Vector_3> s_xSpawnerWaypoints;

// Stands in for the navigation's search. It is a plain function because SetWaypointSearch takes
// its address, which is why the waypoints sit in a file-level list instead of being passed in.
bool SearchTestWaypoints(const Tevra_BoundingBox& xBox, Tevra_Entity_TargetSpawner::WaypointTest pfnTest,
                         Tevra_Vector_3& rxFound)
{
    // The box is tested before the spawner's own test, and the first waypoint to pass both ends
    // the walk, so the order of the list decides the result. rxFound is left untouched when
    // nothing passes.
    for (const Tevra_Vector_3& rxWaypoint : s_xSpawnerWaypoints)
        if (xBox.ContainsPoint(rxWaypoint) && pfnTest(rxWaypoint))
        {
            rxFound = rxWaypoint;
            return true;
        }
    return false;
}

class SpawnerTest : public EntityTest
{
protected:
    // A spawner read from the record; none when the record was given up.
    QuietSpawner* Read(const Tevra_SpawnerWriter::PointListSpawner& xRecord, Tevra_Guid uGuid = SPAWNER)
    {
        const std::vector<u8> xBytes = Tevra_SpawnerWriter::Write(xRecord);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        // The entity has to exist before its record can be read, so a refusal is known only once
        // there is already a spawner to get rid of.
        auto* pxSpawner = TEVRA_NEW QuietSpawner(uGuid);
        pxSpawner->ReadChunkBuffer(xStream);
        if (!Tevra_EntityRecord::IsRefused(xStream))
            return pxSpawner;
        // The caller receives null for a refused record and could not destroy the entity itself,
        // so it is done here.
        pxSpawner->Destroy();
        return nullptr;
    }
};
} // namespace

TEST_F(SpawnerTest, APointIsGivenOnlyWithNoLiveObjectWithinTwoMetres)
{
    Tevra_SpawnerWriter::PointListSpawner xRecord;
    // With the visibility check off, cameras have no say and the object's distance and health
    // decide the cases.
    xRecord.bCheck = false;
    xRecord.xPoints = {{5.0f, 0.0f, 5.0f}};
    QuietSpawner* pxSpawner = Read(xRecord);
    ASSERT_NE(pxSpawner, nullptr);
    auto* pxObject = TEVRA_NEW Tevra_ServerEntity_StaticObject(false, SPAWNER + 1);
    pxObject->SetHealth(10.0f);
    // The limit is exclusive: 1.9 m refuses the point, exactly 2.0 m gives it. The last case
    // repeats 1.9 m with no health left, where the object no longer counts as live.
    const struct
    {
        f32 fDistance;
        f32 fHealth;
        bool bGiven;
    } axCases[] = {{1.9f, 10.0f, false}, {2.0f, 10.0f, true}, {1.9f, 0.0f, true}};
    for (const auto& rxCase : axCases)
    {
        // The object is moved along x alone, so its distance from the point at x = 5 is fDistance
        // itself: 1.9 puts it at 6.9.
        pxObject->SetPosition({5.0f + rxCase.fDistance, 0.0f, 5.0f});
        pxObject->SetHealth(rxCase.fHealth);
        Tevra_Vector_3 xAt;
        EXPECT_EQ(pxSpawner->GetSpawnPosition(xAt), rxCase.bGiven) << rxCase.fDistance << " / " << rxCase.fHealth;
        if (rxCase.bGiven)
            EXPECT_EQ(xAt, Tevra_Vector_3(5.0f, 0.0f, 5.0f));
    }
}

TEST_F(SpawnerTest, RecordsOfEveryVersionLoadAndOthersAreRefusedWithoutReadingPastThem)
{
    // Version 1 round-trips; version 0 of both parts (check on; parameter 3 becomes 1).
    Tevra_SpawnerWriter::PointListSpawner xRecord;
    xRecord.bCheck = false;
    xRecord.xPoints = {{1.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 4.0f}};
    xRecord.xBase.bActive = true;
    xRecord.xBase.aiParameters = {7, 8, 9, 10};
    QuietSpawner* pxSpawner = Read(xRecord);
    ASSERT_NE(pxSpawner, nullptr);
    EXPECT_EQ(pxSpawner->GetNumberOfPoints(), 2u);
    EXPECT_TRUE(pxSpawner->IsActive());
    EXPECT_EQ(pxSpawner->GetParameter(3), 10);
    // The buffer takes its size from the spawner, so the comparison with the writer's bytes checks
    // GetChunkBufferSize as well as the contents.
    std::vector<u8> xSaved(pxSpawner->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    pxSpawner->WriteChunkBuffer(xOut);
    EXPECT_EQ(xSaved, Tevra_SpawnerWriter::Write(xRecord));

    // The copy still has bCheck false and 9 as its third parameter, so the values expected below
    // must come from the version 0 reading and not from the fields set above.
    Tevra_SpawnerWriter::PointListSpawner xOld = xRecord;
    xOld.iVersion = 0;
    xOld.xBase.iVersion = 0;
    QuietSpawner* pxOld = Read(xOld, SPAWNER + 1);
    ASSERT_NE(pxOld, nullptr);
    EXPECT_TRUE(pxOld->ChecksVisibility());
    // Indices count from zero: 2 is the third parameter, 9 in xRecord, which comes back as 1 from
    // a version 0 base.
    EXPECT_EQ(pxOld->GetParameter(2), 1);
    EXPECT_EQ(pxOld->GetPoint(1), Tevra_Vector_3(3.0f, 0.0f, 4.0f));

    // An unknown list version, an unknown base version, and a count the record cannot hold.
    Tevra_SpawnerWriter::PointListSpawner xNewer = xRecord;
    xNewer.iVersion = 2;
    Tevra_SpawnerWriter::PointListSpawner xNewerBase = xRecord;
    xNewerBase.xBase.iVersion = 2;
    Tevra_SpawnerWriter::PointListSpawner xHuge = xRecord;
    // The count is overstated while the record still holds two points, so a reader that trusted it
    // would run far past the end.
    xHuge.uCount = 1000000;
    // Raised before every read, so the three bad records use SPAWNER + 11 to SPAWNER + 13 and
    // cannot clash with the two spawners still alive.
    Tevra_Guid uGuid = SPAWNER + 10;
    for (const auto* pxBad : {&xNewer, &xNewerBase, &xHuge})
    {
        // A new capture for each record makes each one report its own refusal; a shared count
        // would let the first report cover for the others.
        InputRefusalCapture xCapture;
        EXPECT_EQ(Read(*pxBad, ++uGuid), nullptr);
        EXPECT_GT(xCapture.Count(), 0u);
    }
}

TEST_F(SpawnerTest, TheListGrowsAtTheSpawnersPlaceAndActivationSwitchesIt)
{
    Tevra_SpawnerWriter::PointListSpawner xRecord;
    xRecord.xPoints = {{1.0f, 0.0f, 2.0f}};
    // The spawner stands well away from its single point, so an added point placed at the spawner
    // can be told from a copy of the existing one.
    xRecord.xBase.afPosition = {9.0f, 0.0f, 9.0f};
    QuietSpawner* pxSpawner = Read(xRecord);
    ASSERT_NE(pxSpawner, nullptr);
    pxSpawner->SetNumberOfPoints(3);
    EXPECT_EQ(pxSpawner->GetNumberOfPoints(), 3u);
    EXPECT_EQ(pxSpawner->GetPoint(0), Tevra_Vector_3(1.0f, 0.0f, 2.0f));
    // Growing from one point to three keeps entry 0 and starts the new entries at the spawner's
    // position.
    EXPECT_EQ(pxSpawner->GetPoint(2), Tevra_Vector_3(9.0f, 0.0f, 9.0f));
    pxSpawner->SetNumberOfPoints(1);
    EXPECT_EQ(pxSpawner->GetNumberOfPoints(), 1u);

    EXPECT_FALSE(pxSpawner->IsActive());
    SendTestMessage(SPAWNER, SPAWNER, TEVRA_MSG_ACTIVATE);
    // The switch is checked after the network update, which is what delivers the message sent
    // above.
    Tevra_Network::Update();
    EXPECT_TRUE(pxSpawner->IsActive());
    SendTestMessage(SPAWNER, SPAWNER, TEVRA_MSG_DEACTIVATE);
    Tevra_Network::Update();
    EXPECT_FALSE(pxSpawner->IsActive());
}

// One camera at the origin looking along +z unless a case turns it; the target at (0, 0, 20), radius 30.
TEST_F(SpawnerTest, ATargetSpawnerTakesTheFirstWaypointACameraHasBehindItNoneTooNearAndClear)
{
    Tevra_Camera::ResetTable();
    // The search is a static setting shared by target spawners, so it is cleared again at the end
    // of the test.
    Tevra_Entity_TargetSpawner::SetWaypointSearch(&SearchTestWaypoints);
    auto* pxTarget = TEVRA_NEW Tevra_ServerEntity_StaticObject(false, SPAWNER + 1);
    pxTarget->SetPosition({0.0f, 0.0f, 20.0f});
    auto* pxSpawner = TEVRA_NEW QuietTargetSpawner(SPAWNER);
    pxSpawner->SetTarget(SPAWNER + 1, 30.0f, 5.0f);
    // The target at z = 20 with radius 30 reaches back to z = -10: -6 is inside it, -11 is 31 m
    // away. The waypoint (3, -8, -4) is over 9 m from the camera in space but exactly 5 m across
    // the ground, so height is ignored and the camera limit, unlike the 2 m one, is inclusive.
    const struct
    {
        const char* pcName;
        std::vector<Tevra_Vector_3> xWaypoints;
        bool bSecondCamera; // a second, inactive camera first in the table
        bool bGiven;
        Tevra_Vector_3 xAt;
    } axCases[] = {
        {"in front of the camera", {{0.0f, 0.0f, 10.0f}}, false, false, {}},
        {"behind it", {{0.0f, 0.0f, -6.0f}}, false, true, {0.0f, 0.0f, -6.0f}},
        {"behind but within 5 m across the ground", {{3.0f, -8.0f, -4.0f}}, false, false, {}},
        {"the first taken of several", {{0.0f, 0.0f, 9.0f}, {1.0f, 0.0f, -7.0f}, {0.0f, 0.0f, -8.0f}}, false, true,
         {1.0f, 0.0f, -7.0f}},
        {"outside the target's radius", {{0.0f, 0.0f, -11.0f}}, false, false, {}},
        {"an inactive camera passed over", {{0.0f, 0.0f, -6.0f}}, true, true, {0.0f, 0.0f, -6.0f}},
    };
    for (const auto& rxCase : axCases)
    {
        s_xSpawnerWaypoints = rxCase.xWaypoints;
        // Undoes the previous case's cameras, or a second camera would carry over into the cases
        // after it.
        Tevra_Camera::ResetTable();
        if (rxCase.bSecondCamera)
        {
            // Camera 0 stands on the waypoint, which would refuse it, but is switched off.
            Tevra_Camera::SetNumberOfCameras(2);
            // The camera setters act on the current camera, so camera 0 is selected before it is
            // moved and switched off.
            Tevra_Camera::SetCurrentCamera(0);
            Tevra_Camera::SetPosition({0.0f, 0.0f, -6.0f});
            Tevra_Camera::SetActive(false);
            // Camera 1 stays as SetNumberOfCameras made it and is the one expected to judge the
            // waypoint.
            Tevra_Camera::SetCurrentCamera(1);
        }
        Tevra_Vector_3 xAt;
        EXPECT_EQ(pxSpawner->GetSpawnPosition(xAt), rxCase.bGiven) << rxCase.pcName;
        if (rxCase.bGiven)
            EXPECT_EQ(xAt, rxCase.xAt) << rxCase.pcName;
    }
    Tevra_Camera::ResetTable();

    // A live object within 2 m of the waypoint taken gives nothing; without the target, nothing.
    s_xSpawnerWaypoints = {{0.0f, 0.0f, -6.0f}};
    auto* pxStander = TEVRA_NEW Tevra_ServerEntity_StaticObject(false, SPAWNER + 2);
    pxStander->SetHealth(10.0f);
    // The waypoint is at z = -6, so this is 1.5 m away and blocks it; the move to -8 below makes
    // it exactly 2 m, which is clear.
    pxStander->SetPosition({0.0f, 0.0f, -7.5f});
    Tevra_Vector_3 xAt;
    EXPECT_FALSE(pxSpawner->GetSpawnPosition(xAt));
    pxStander->SetPosition({0.0f, 0.0f, -8.0f});
    EXPECT_TRUE(pxSpawner->GetSpawnPosition(xAt));
    // Radius and distance are unchanged and the waypoint was given a moment ago, so the missing
    // target alone explains the refusal.
    pxSpawner->SetTarget(SPAWNER + 50, 30.0f, 5.0f);
    EXPECT_FALSE(pxSpawner->GetSpawnPosition(xAt));
    Tevra_Entity_TargetSpawner::SetWaypointSearch(nullptr);
}

TEST_F(SpawnerTest, TargetSpawnerRecordsOfEveryVersionLoadAndOthersAreRefused)
{
    // Unlike the fixture's Read, this returns the spawner even when its record is refused, because
    // the last case looks at the state a refusal leaves behind.
    const auto ReadTarget = [](const Tevra_SpawnerWriter::TargetSpawner& xRecord, Tevra_Guid uGuid,
                               bool& rbRefused) {
        const std::vector<u8> xBytes = Tevra_SpawnerWriter::Write(xRecord);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        auto* pxSpawner = TEVRA_NEW QuietTargetSpawner(uGuid);
        pxSpawner->ReadChunkBuffer(xStream);
        rbRefused = Tevra_EntityRecord::IsRefused(xStream);
        return pxSpawner;
    };
    Tevra_SpawnerWriter::TargetSpawner xRecord;
    xRecord.uTarget = 100123;
    xRecord.fRadius = 12.0f;
    xRecord.fCameraDistance = 7.0f;
    xRecord.xBase.bActive = true;
    // Starts as true so that the first check for false can pass only if ReadTarget wrote it.
    bool bRefused = true;
    QuietTargetSpawner* pxSpawner = ReadTarget(xRecord, SPAWNER, bRefused);
    EXPECT_FALSE(bRefused);
    EXPECT_EQ(pxSpawner->GetTarget(), 100123u);
    EXPECT_EQ(pxSpawner->GetCameraDistance(), 7.0f);
    EXPECT_TRUE(pxSpawner->IsActive());
    std::vector<u8> xSaved(pxSpawner->GetChunkBufferSize());
    // The size is pinned as a number too, since the byte comparison below would still pass if
    // spawner and writer changed together.
    EXPECT_EQ(xSaved.size(), 64u);
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    pxSpawner->WriteChunkBuffer(xOut);
    EXPECT_EQ(xSaved, Tevra_SpawnerWriter::Write(xRecord));

    Tevra_SpawnerWriter::TargetSpawner xOld = xRecord;
    // Only this part's version goes back to 0; the base part keeps the version it has in xRecord.
    xOld.iVersion = 0;
    QuietTargetSpawner* pxOld = ReadTarget(xOld, SPAWNER + 1, bRefused);
    EXPECT_FALSE(bRefused);
    EXPECT_EQ(pxOld->GetRadius(), 12.0f);
    // xRecord asks for 7 m, but a version 0 record ends up with 5 m, while its radius of 12 is
    // still read.
    EXPECT_EQ(pxOld->GetCameraDistance(), 5.0f);

    Tevra_SpawnerWriter::TargetSpawner xNewer = xRecord;
    xNewer.iVersion = 2;
    // Created after the good reads, so the count belongs to the newer record alone.
    InputRefusalCapture xCapture;
    QuietTargetSpawner* pxNewer = ReadTarget(xNewer, SPAWNER + 2, bRefused);
    EXPECT_TRUE(bRefused);
    EXPECT_GT(xCapture.Count(), 0u);
    // The record names target 100123, yet none of it reaches the spawner: a refused version leaves
    // it without a target.
    EXPECT_EQ(pxNewer->GetTarget(), Tevra_Entity_TargetSpawner::NO_TARGET);
}
