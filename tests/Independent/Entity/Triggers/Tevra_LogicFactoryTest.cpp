/*
 * Writes a level file holding one record for each entry of a table of entity kinds, loads it
 * through the chunk loaders and checks the entities that result. The table pairs each GUID and
 * class with its record and with whether a client entity is expected, so the same rows drive both
 * the writing and the checking. A damaged record and a start position go in midway, which shows
 * that loading carries on past a refusal.
 */
#include "../LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"

namespace
{
using namespace Tevra_LogicRecords;

class LogicFactoryTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        Tevra_FileAccess::Initialise();
    }
    // Closes in the reverse order of SetUp: file access was started last but is stopped after the
    // base fixture, so it is still there while the entities are torn down.
    void TearDown() override
    {
        LogicTest::TearDown();
        Tevra_FileAccess::Shutdown();
    }
    TempFolder m_xFolder;
};

struct Kind
{
    Tevra_Guid uGuid;
    u16 uClassification;
    Record xRecord;
    // True where FindClientEntity must also find an entity under the GUID; false means that it
    // must find none.
    bool bClientHalf;
};

// Kinds that hold lists get one element each, so that loading and saving pass through their
// element code too. GUIDs must be unique, as the test looks each entity up by its own.
std::vector<Kind> EveryKind()
{
    SplitterBlock xSplitter;
    xSplitter.uFlags = 4;
    xSplitter.xOutputs = {{40, 1, 2, 0.5f}};
    LogicTrigger xLogic;
    xLogic.xInputs = {{200001, 1}};
    Template xTemplate;
    xTemplate.xTableA = {{1, 2}};
    ClientVolumeTrigger xClientVolume;
    xClientVolume.xAdvanced.xVolumes = {{Tevra_BoundingBox(0, 1, 0, 1, 0, 1), Tevra_Quat()}};
    TimelineTrigger xTimeline;
    xTimeline.xEvents = {{1, 0.5f, 3, 1}};
    ClockTrigger xClock;
    xClock.uFlags = 8;
    return {
        {100001, TevraEntityClass_TimeTrigger, Write(TimeTrigger()), false},
        {100002, TevraEntityClass_SplitterBlock, Write(xSplitter), false},
        {100003, TevraEntityClass_CountedTrigger, Write(CountedTrigger()), false},
        {100004, TevraEntityClass_Template, Write(xTemplate), false},
        {100005, TevraEntityClass_LookAtTrigger, Write(LookAtTrigger()), true},
        {100006, TevraEntityClass_ClockTrigger, Write(xClock), false},
        {100007, TevraEntityClass_LogicTrigger, Write(xLogic), false},
        {100008, TevraEntityClass_ClientVolumeTrigger, Write(xClientVolume), true},
        {100009, TevraEntityClass_StartPoint, Write(StartPoint()), false},
        {100010, TevraEntityClass_TimelineTrigger, Write(xTimeline), false},
    };
}
} // namespace

// A writer-built level with a record of every kind the engine builds, a bad record among them and start positions:
// every good record becomes its kind (with its client half where it has one), the bad one is reported and
// refused, and the rest of the level loads. Every kind's saved state builds the same kind again.
TEST_F(LogicFactoryTest, ALevelOfEveryKindLoadsAndItsSavedStatesRoundTrip)
{
    Tevra_ChunkWriter xWriter;
    const std::vector<Kind> xKinds = EveryKind();
    for (std::size_t u = 0; u < xKinds.size(); ++u)
    {
        Tevra_EntityChunks::WriteEntity(xWriter, xKinds[u].uGuid, xKinds[u].uClassification, xKinds[u].xRecord);
        // Index 4 is the fifth of ten kinds, so five good records come before the bad one and five
        // after it.
        if (u == 4)
        {
            LogicTrigger xBad;
            // Claims 268,435,456 inputs in a record that holds none, so the count cannot fit.
            xBad.iCount = 1u << 28;
            Tevra_EntityChunks::WriteEntity(xWriter, 100050, TevraEntityClass_LogicTrigger, Write(xBad));
            StartPosition xPosition;
            // Only index 1 is written, yet two positions are expected below: the number follows
            // the highest index, 1 + 1 = 2.
            xPosition.iIndex = 1;
            WriteStartPosition(xWriter, xPosition);
        }
    }
    xWriter.WriteEndMarker();
    const std::string xPath = m_xFolder / "level.tvx";
    ASSERT_TRUE(xWriter.SaveToFile(xPath));
    {
        InputRefusalCapture xCapture;
        EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        EXPECT_TRUE(xCapture.HasMessage("Bad record for entity type 38 (Guid 100050) - refused"));
        EXPECT_EQ(xCapture.Count(), 2u); // the count, then the refusal
    }
    // Refusal must also leave nothing registered under the GUID.
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100050), nullptr);
    EXPECT_EQ(Tevra_StartPositions::GetNumberOfEnvironmentPositions(), 2u);
    for (const Kind& rxKind : xKinds)
    {
        SCOPED_TRACE(rxKind.uClassification);
        const Tevra_Entity_Server* pxServer = Tevra_Entity_System::FindServerEntity(rxKind.uGuid);
        // Stops the test here, since the next check reads through the pointer.
        ASSERT_NE(pxServer, nullptr);
        EXPECT_EQ(pxServer->GetClassification(), rxKind.uClassification);
        EXPECT_EQ(Tevra_Entity_System::FindClientEntity(rxKind.uGuid) != nullptr, rxKind.bClientHalf);
        EXPECT_TRUE(RoundTrips(rxKind.uGuid));
    }
}
