/*
 * Checks how start positions are gathered from two sources: chunks in a level file and start-point
 * entities. One test writes chunks to a temporary level, loads it through the chunk loaders and
 * reads the resulting list. The other fills that list directly, builds entities beside it and asks
 * GetStartPosition, which combines the two. The list is static and outlives a single load, so a
 * later load writes into what an earlier one left until the entity system is reset.
 */
#include "../LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Entity/Spawners/Tevra_ServerEntity_StartPoint.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"

namespace
{
using namespace Tevra_LogicRecords;

class StartPositionsTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        Tevra_FileAccess::Initialise();
    }
    void TearDown() override
    {
        // The base is torn down first, while file access is still running; Load depends on file
        // access, so SetUp starts it before any test body.
        LogicTest::TearDown();
        Tevra_FileAccess::Shutdown();
    }

    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        // The end marker is added here, so a writer is handed to Load once, after its last chunk.
        rxWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "level.tvx";
        EXPECT_TRUE(rxWriter.SaveToFile(xPath));
        return Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // Place and extra value follow from the arguments, so an entry can be traced to its chunk:
    // index 3 carries 30. The orientation is not the identity, which lets a test see that it was
    // really read.
    static StartPosition At(s32 iIndex, f32 fX, s32 iVersion = 3)
    {
        StartPosition xPosition;
        xPosition.iVersion = iVersion;
        xPosition.iIndex = iIndex;
        xPosition.iExtra = iIndex * 10;
        xPosition.xPosition = Tevra_Vector_3(fX, 0.0f, 1.0f);
        xPosition.xOrientation = Tevra_Matrix(0, 0, 1, 0, 1, 0, -1, 0, 0);
        return xPosition;
    }

    TempFolder m_xFolder;
};
} // namespace

// STPS chunks in any order give every entry (the list grows and keeps what it read); an entry never written
// stays at the default place; version 1 always writes entry 0; negative and huge indices are refused, and the
// chunks after them still load.
TEST_F(StartPositionsTest, ChunksInAnyOrderFillTheList)
{
    Tevra_ChunkWriter xWriter;
    // Starting with 3 makes the list grow past entries that have not been read yet; 0 to 2 then
    // fill in behind it.
    for (const s32 iIndex : {3, 0, 1, 2})
        WriteStartPosition(xWriter, At(iIndex, static_cast<f32>(iIndex)));
    WriteStartPosition(xWriter, At(-1, 9.0f));
    // MAX_START_POSITIONS is itself the first index too high, so together with -1 this accounts
    // for the two refusals counted below.
    WriteStartPosition(xWriter, At(static_cast<s32>(Tevra_StartPositions::MAX_START_POSITIONS), 9.0f));
    WriteStartPosition(xWriter, At(6, 6.0f, 2));
    {
        InputRefusalCapture xCapture;
        EXPECT_TRUE(Load(xWriter));
        EXPECT_EQ(xCapture.Count(), 2u);
        EXPECT_TRUE(xCapture.HasMessage("Invalid start position index"));
    }
    // The highest index accepted is 6, which makes seven entries; 4 and 5 were never written.
    ASSERT_EQ(Tevra_StartPositions::GetNumberOfEnvironmentPositions(), 7u);
    for (u32 u = 0; u < 4; ++u)
    {
        const Tevra_StartPosition* pxEntry = Tevra_StartPositions::GetEnvironmentPosition(u);
        ASSERT_NE(pxEntry, nullptr);
        EXPECT_EQ(pxEntry->m_xPosition, Tevra_Vector_3(static_cast<f32>(u), 0.0f, 1.0f));
        EXPECT_EQ(pxEntry->m_uValue, u * 10);
        EXPECT_EQ(pxEntry->m_xOrientation.Get(0, 2), 1.0f);
    }
    EXPECT_EQ(Tevra_StartPositions::GetEnvironmentPosition(4)->m_xPosition, Tevra_Vector_3(0.0f, -0.2f, 0.0f));
    EXPECT_EQ(Tevra_StartPositions::GetEnvironmentPosition(6)->m_uValue, 0u); // version 2 has no extra

    // The chunk says index 5, but its version sends it to entry 0, replacing the x = 0 left there
    // by the first load with 7.
    Tevra_ChunkWriter xVersion1;
    WriteStartPosition(xVersion1, At(5, 7.0f, 1));
    EXPECT_TRUE(Load(xVersion1));
    EXPECT_EQ(Tevra_StartPositions::GetEnvironmentPosition(0)->m_xPosition, Tevra_Vector_3(7.0f, 0.0f, 1.0f));

    // The level's reset forgets them.
    Tevra_Entity_System::Reset();
    EXPECT_EQ(Tevra_StartPositions::GetNumberOfEnvironmentPositions(), 0u);
}

// Start-point entities: enabled and disabled by ACTIVATE and DEACTIVATE, deaf to DESTRUCT; they stand in for the
// environment's list while any lives, the i-th enabled one first, then the list's entry, then the default place.
TEST_F(StartPositionsTest, StartPointEntitiesComeBeforeTheEnvironmentsList)
{
    for (const s32 iIndex : {0, 1, 2})
    {
        // The list's entries lie at x = 50, 51 and 52, far from the entities below, so each answer
        // shows its source.
        StartPosition xPosition = At(iIndex, 50.0f + iIndex);
        Tevra_StartPositions::SetEnvironmentPosition(iIndex, {xPosition.xPosition, xPosition.xOrientation, 0});
    }
    EXPECT_EQ(Tevra_StartPositions::GetNumberOfStartPositions(), 3u);

    StartPoint xPoint;
    xPoint.xPosition = Tevra_Vector_3(1.0f, 2.0f, 3.0f);
    Build(100001, TevraEntityClass_StartPoint, Write(xPoint));
    xPoint.xPosition = Tevra_Vector_3(4.0f, 5.0f, 6.0f);
    Build(100002, TevraEntityClass_StartPoint, Write(xPoint));
    // The entities replace the list's count instead of adding to it: two, not five.
    EXPECT_EQ(Tevra_StartPositions::GetNumberOfStartPositions(), 2u);

    Send(100001, TEVRA_MSG_DEACTIVATE);
    // The message is handed straight to the entity so that the return value can be seen, which
    // also leaves the test to free it.
    Tevra_Message* pxDestruct = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, 0);
    EXPECT_FALSE(Tevra_Entity_System::FindServerEntity(100002)->HandleMessage(pxDestruct));
    Tevra_Network::FreeMessage(pxDestruct);

    Tevra_StartPosition xPosition;
    // With 100001 disabled, 100002 is the first enabled point and answers for index 0. Index 1
    // finds no second one and takes the list's entry 1, at x = 51, not its entry 0.
    ASSERT_TRUE(Tevra_StartPositions::GetStartPosition(0, xPosition));
    EXPECT_EQ(xPosition.m_xPosition, Tevra_Vector_3(4.0f, 5.0f, 6.0f));
    ASSERT_TRUE(Tevra_StartPositions::GetStartPosition(1, xPosition));
    EXPECT_EQ(xPosition.m_xPosition, Tevra_Vector_3(51.0f, 0.0f, 1.0f));
    // Index 5 is beyond both sources: the call returns false but still fills in the default place.
    EXPECT_FALSE(Tevra_StartPositions::GetStartPosition(5, xPosition));
    EXPECT_EQ(xPosition.m_xPosition, Tevra_Vector_3(0.0f, -0.2f, 0.0f));

    Send(100001, TEVRA_MSG_ACTIVATE);
    const Tevra_ServerEntity_StartPoint* pxPoint =
        dynamic_cast<Tevra_ServerEntity_StartPoint*>(Tevra_Entity_System::FindServerEntity(100001));
    ASSERT_NE(pxPoint, nullptr);
    EXPECT_TRUE(pxPoint->IsEnabled());
    EXPECT_EQ(pxPoint->GetFlags(), 1u);
    EXPECT_TRUE(RoundTrips(100001));

    // A record of another version keeps the defaults.
    xPoint.iVersion = 1;
    InputRefusalCapture xCapture;
    // xPoint still holds (4, 5, 6), so a default position afterwards shows that nothing was taken
    // from the record. The entity is built all the same and starts enabled.
    Build(100003, TevraEntityClass_StartPoint, Write(xPoint));
    EXPECT_TRUE(xCapture.HasMessage("Unrecognised chunk version for start point"));
    pxPoint = dynamic_cast<Tevra_ServerEntity_StartPoint*>(Tevra_Entity_System::FindServerEntity(100003));
    ASSERT_NE(pxPoint, nullptr);
    EXPECT_EQ(pxPoint->GetPosition(), Tevra_Vector_3());
    EXPECT_TRUE(pxPoint->IsEnabled());
}
