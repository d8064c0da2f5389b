#include "../LogicTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Triggers/Tevra_ClientEntity_ClientVolumeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_AdvancedVolumeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_CountedVolumeTrigger.h"
#include "Independent/Entity/Triggers/Tevra_TriggerVolume.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <cmath>

namespace
{
using namespace Tevra_LogicRecords;
using VolumeTriggersTest = LogicTest;

const Tevra_BoundingBox UNIT_BOX(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);

Tevra_Quat AboutY(f32 fRadians)
{
    Tevra_Quat xRotation;
    xRotation.FromAxisAngle(fRadians, Tevra_Vector_3(0.0f, 1.0f, 0.0f));
    return xRotation;
}

Trigger VolumeBlocks()
{
    Trigger xTrigger;
    xTrigger.auBlocks = {10, 11, 12, 13, 14};
    return xTrigger;
}

// The game's kind of occupancy: a point the test moves.
class PointVolumeTrigger : public Tevra_ServerEntity_AdvancedVolumeTrigger
{
public:
    PointVolumeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
        : Tevra_Entity_Server(uGuid, TevraEntityClass_AdvancedVolumeTrigger),
          Tevra_ServerEntity_AdvancedVolumeTrigger(uGuid, rxRecord)
    {
    }
    bool IsVolumeOccupied() override { return IsPointInside(m_xOccupant); }
    Tevra_Vector_3 m_xOccupant = Tevra_Vector_3(5.0f, 5.0f, 5.0f);
};

// The game's kind of counting.
class CountingVolumeTrigger : public Tevra_ServerEntity_CountedVolumeTrigger
{
public:
    CountingVolumeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
        : Tevra_Entity_Server(uGuid, TevraEntityClass_CountedVolumeTrigger),
          Tevra_ServerEntity_CountedVolumeTrigger(uGuid, rxRecord)
    {
    }
    u32 CountOccupiers() override { return m_uCount; }
    u32 m_uCount = 0;
};

template <class T> T* MakeVolumeTrigger(Tevra_Guid uGuid, const Record& xRecord)
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
    return TEVRA_NEW T(uGuid, xStream);
}
} // namespace

// A point on a face is inside; a turned volume holds what its turned box holds, not what the unturned one holds.
// Boxes that only touch at a face overlap; a gap separates them, along an axis or along a turned box's axis.
TEST_F(VolumeTriggersTest, VolumesTestPointsAndBoxes)
{
    Tevra_TriggerVolume xVolume{UNIT_BOX, Tevra_Quat()};
    EXPECT_TRUE(xVolume.TestPoint(Tevra_Vector_3(1.0f, 0.5f, 0.5f)));
    EXPECT_TRUE(xVolume.TestPoint(Tevra_Vector_3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(xVolume.TestPoint(Tevra_Vector_3(1.001f, 0.5f, 0.5f)));

    // A 4 x 1 x 1 bar turned a quarter turn about y runs along z.
    const Tevra_TriggerVolume xBar{Tevra_BoundingBox(-2.0f, 2.0f, 0.0f, 1.0f, -0.5f, 0.5f), AboutY(1.5707964f)};
    EXPECT_FALSE(xBar.TestPoint(Tevra_Vector_3(1.8f, 0.5f, 0.0f)));
    EXPECT_TRUE(xBar.TestPoint(Tevra_Vector_3(0.0f, 0.5f, 1.8f)));

    EXPECT_TRUE(xVolume.Intersects(Tevra_BoundingBox(1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f)));
    EXPECT_FALSE(xVolume.Intersects(Tevra_BoundingBox(1.01f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(xBar.Intersects(Tevra_BoundingBox(-0.2f, 0.2f, 0.0f, 1.0f, 1.9f, 2.5f)));
    EXPECT_FALSE(xBar.Intersects(Tevra_BoundingBox(1.0f, 1.5f, 0.0f, 1.0f, -0.2f, 0.2f)));
    // A box off the edge of a volume turned 45 degrees (a diamond whose edge runs along x + z = 1.707): the axes of
    // the unturned box do not separate them, the turned volume's own axis does.
    const Tevra_TriggerVolume xDiamond{UNIT_BOX, AboutY(0.7853982f)};
    EXPECT_FALSE(xDiamond.Intersects(Tevra_BoundingBox(1.0f, 1.3f, 0.0f, 1.0f, 1.0f, 1.3f)));
    EXPECT_TRUE(xDiamond.Intersects(Tevra_BoundingBox(0.8f, 1.3f, 0.0f, 1.0f, 0.8f, 1.3f)));
}

// The engine's own advanced volume trigger never fires; the game's kind fires once on entry, stays quiet while the
// occupant stays, un-fires on exit and fires again on re-entry. With flag bit 1 the exit deactivates it, and a
// re-entry does nothing until it is activated again.
TEST_F(VolumeTriggersTest, AnOccupantFiresOnEntryAndUnFiresOnExit)
{
    AdvancedVolumeTrigger xRecord;
    xRecord.xTrigger = VolumeBlocks();
    xRecord.xVolumes = {{UNIT_BOX, Tevra_Quat()}};
    MakeVolumeTrigger<Tevra_ServerEntity_AdvancedVolumeTrigger>(100001, Write(xRecord));
    Frame();
    EXPECT_TRUE(TakeBlocks().empty());

    PointVolumeTrigger* pxTrigger = MakeVolumeTrigger<PointVolumeTrigger>(100002, Write(xRecord));
    const Tevra_Vector_3 xInside(0.5f, 0.5f, 0.5f);
    const Tevra_Vector_3 xOutside(3.0f, 0.5f, 0.5f);
    struct Step
    {
        Tevra_Vector_3 xOccupant;
        std::vector<u32> xBlocks;
    };
    for (const Step& rxStep : {Step{xInside, {12}}, Step{xInside, {}}, Step{xOutside, {14}}, Step{xOutside, {}},
                               Step{xInside, {12}}})
    {
        pxTrigger->m_xOccupant = rxStep.xOccupant;
        Frame();
        EXPECT_EQ(TakeBlocks(), rxStep.xBlocks);
    }

    xRecord.uFlags = Tevra_TriggerVolumeSet::FLAG_UNTRIGGER_DEACTIVATES;
    PointVolumeTrigger* pxOnce = MakeVolumeTrigger<PointVolumeTrigger>(100003, Write(xRecord));
    for (const Tevra_Vector_3& xOccupant : {xInside, xOutside, xInside})
    {
        pxOnce->m_xOccupant = xOccupant;
        Frame();
    }
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{12, 14, 11}));
    EXPECT_FALSE(pxOnce->IsActive());
    Send(100003, TEVRA_MSG_ACTIVATE);
    Frame();
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{10, 12}));
}

// Every version of the advanced record: 0 (one box, no GUID), 1 (one box), 2 (volumes; flag bit 1 cleared), 3; a
// newer version is reported and read as version 3, not as version 0. A count that does not fit is refused.
TEST_F(VolumeTriggersTest, AdvancedRecordsOfEveryVersion)
{
    for (const s32 iVersion : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(iVersion);
        AdvancedVolumeTrigger xRecord;
        xRecord.xTrigger = VolumeBlocks();
        xRecord.iVersion = iVersion;
        xRecord.uListTypes = 5;
        xRecord.uFlags = 2;
        xRecord.uSpecificGuid = 1234;
        xRecord.xVolumes = {{UNIT_BOX, Tevra_Quat()}, {Tevra_BoundingBox(5, 6, 5, 6, 5, 6), AboutY(0.5f)}};
        const Record xBytes = Write(xRecord);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        InputRefusalCapture xCapture;
        Tevra_ServerEntity_AdvancedVolumeTrigger xTrigger(200000 + static_cast<u32>(iVersion), xStream);
        EXPECT_EQ(xCapture.Count() > 0, iVersion == 4);
        EXPECT_FALSE(xStream.HasFailed());
        EXPECT_EQ(static_cast<u32>(xStream.Tell()), static_cast<u32>(xBytes.size()));
        const Tevra_TriggerVolumeSet& rxVolumes = xTrigger.GetVolumes();
        EXPECT_EQ(rxVolumes.m_uListTypes, 5u);
        EXPECT_EQ(rxVolumes.m_uFlags, iVersion == 2 ? 0u : 2u);
        EXPECT_EQ(rxVolumes.m_uSpecificGuid, iVersion == 0 ? 999u : 1234u);
        EXPECT_EQ(rxVolumes.m_uNumberOfVolumes, iVersion >= 2 ? 2u : 1u);
        EXPECT_TRUE(xTrigger.IsPointInside(Tevra_Vector_3(1.0f, 1.0f, 1.0f)));
    }

    ClientVolumeTrigger xBad;
    xBad.xAdvanced.xVolumes = {{UNIT_BOX, Tevra_Quat()}};
    xBad.xAdvanced.iCount = 0x80000000; // read as a negative s32
    InputRefusalCapture xCapture;
    Build(100001, TevraEntityClass_ClientVolumeTrigger, Write(xBad));
    EXPECT_TRUE(xCapture.HasMessage("trigger volume count -2147483648 does not fit the record"));
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100001), nullptr);
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(100001), nullptr);
}

// Counted volume: up step 2 sends the count-up block once on 0, 1, 2; up step 3 and target 3 send the count-up
// then the target block in one update; a count falling from 4 to 0 with down step 3 sends the count-down block.
TEST_F(VolumeTriggersTest, CountedVolumesFireOnCountChanges)
{
    struct Case
    {
        u32 uUp;
        u32 uDown;
        u32 uTarget;
        std::vector<u32> xCounts;
        std::vector<u32> xBlocks;
    };
    const Case axCases[] = {
        {2, 0, 99, {0, 1, 2}, {20}},
        {3, 0, 3, {2, 3}, {20, 22}},
        {0, 3, 99, {4, 0}, {21}},
        {0, 0, 2, {1, 2, 2, 3, 2}, {22, 14, 22}},
    };
    Tevra_Guid uGuid = 100001;
    for (const Case& rxCase : axCases)
    {
        CountedVolumeTrigger xRecord;
        xRecord.xTrigger = VolumeBlocks();
        xRecord.uUpStep = rxCase.uUp;
        xRecord.uDownStep = rxCase.uDown;
        xRecord.uTarget = rxCase.uTarget;
        xRecord.xVolumes = {{UNIT_BOX, Tevra_Quat()}};
        xRecord.xBlocks = {20, 21, 22};
        CountingVolumeTrigger* pxTrigger = MakeVolumeTrigger<CountingVolumeTrigger>(uGuid, Write(xRecord));
        pxTrigger->m_uCount = rxCase.xCounts[0];
        Frame();
        TakeBlocks();
        for (std::size_t u = 1; u < rxCase.xCounts.size(); ++u)
        {
            pxTrigger->m_uCount = rxCase.xCounts[u];
            Frame();
        }
        EXPECT_EQ(TakeBlocks(), rxCase.xBlocks) << rxCase.uUp << " " << rxCase.uDown;
        EXPECT_EQ(pxTrigger->GetChunkBufferSize(), 24u + 48u + 40u);
        EXPECT_TRUE(SavedBodyRebuilds(pxTrigger, uGuid + 100));
        pxTrigger->Destroy();
        ++uGuid;
    }

    // The engine's factory does not build it.
    InputRefusalCapture xCapture;
    Build(100010, TevraEntityClass_CountedVolumeTrigger, Write(CountedVolumeTrigger()));
    EXPECT_TRUE(xCapture.HasMessage("Unknown entity type"));
}

// A client volume trigger: the server half relays activation to its client halves; the client half fires on its
// machine when an active camera in use enters (split screen: any of them), and un-fires when it leaves or when it
// is deactivated while occupied.
TEST_F(VolumeTriggersTest, ClientVolumesCountTheMachinesCameras)
{
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetNumberOfCameras(2);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetPosition(Tevra_Vector_3(10.0f, 0.0f, 0.0f));
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Camera::SetPosition(Tevra_Vector_3(20.0f, 0.0f, 0.0f));

    ClientVolumeTrigger xRecord;
    xRecord.xAdvanced.xTrigger = VolumeBlocks();
    xRecord.xAdvanced.xVolumes = {{Tevra_BoundingBox(-1, 1, -1, 1, -1, 1), Tevra_Quat()}};
    Build(100001, TevraEntityClass_ClientVolumeTrigger, Write(xRecord));
    const auto* pxClient =
        dynamic_cast<Tevra_ClientEntity_ClientVolumeTrigger*>(Tevra_Entity_System::FindClientEntity(100001));
    ASSERT_NE(pxClient, nullptr);
    Frame();
    EXPECT_TRUE(TakeBlocks().empty());

    // The second camera walks in: the client half sends its block (the server half sends none).
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.5f, 0.0f, 0.0f));
    Frame();
    Frame();
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{12});
    EXPECT_EQ(TakeSenders(), std::vector<Tevra_Guid>{100001u});

    // Deactivated on the server: relayed, the client half sends its deactivate block and un-fires next update.
    Send(100001, TEVRA_MSG_DEACTIVATE);
    Frame();
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{11, 14}));
    EXPECT_FALSE(pxClient->IsOccupied());

    Send(100001, TEVRA_MSG_ACTIVATE);
    Frame();
    EXPECT_EQ(TakeBlocks(), (std::vector<u32>{10, 12}));
    Tevra_Camera::SetActive(false);
    Frame();
    EXPECT_EQ(TakeBlocks(), std::vector<u32>{14});
    EXPECT_TRUE(RoundTrips(100001));
    Tevra_Camera::ResetTable();
}
