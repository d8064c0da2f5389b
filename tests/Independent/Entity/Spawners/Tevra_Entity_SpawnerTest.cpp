// The spawner bases: a point-list spawner's choice (nothing next to a live object, the point at 2 m), its records
// (every version, and a version or count it cannot read refused without a read past it), growing and shrinking its
// list, and activation.

#include "../EntityTestSupport.h"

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
constexpr Tevra_Guid SPAWNER = 100700;

// A kind that spawns nothing: the bases leave what and when to their kinds.
class QuietSpawner : public Tevra_Entity_PointListSpawner
{
public:
    explicit QuietSpawner(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TEST_SERVER_CLASS), Tevra_Entity_PointListSpawner(uGuid) {}
    void Update() override {}
};

class SpawnerTest : public EntityTest
{
protected:
    // A spawner read from the record; none when the record was given up.
    QuietSpawner* Read(const Tevra_SpawnerWriter::PointListSpawner& xRecord, Tevra_Guid uGuid = SPAWNER)
    {
        const std::vector<u8> xBytes = Tevra_SpawnerWriter::Write(xRecord);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        auto* pxSpawner = TEVRA_NEW QuietSpawner(uGuid);
        pxSpawner->ReadChunkBuffer(xStream);
        if (!Tevra_EntityRecord::IsRefused(xStream))
            return pxSpawner;
        pxSpawner->Destroy();
        return nullptr;
    }
};
} // namespace

TEST_F(SpawnerTest, APointIsGivenOnlyWithNoLiveObjectWithinTwoMetres)
{
    Tevra_SpawnerWriter::PointListSpawner xRecord;
    xRecord.bCheck = false;
    xRecord.xPoints = {{5.0f, 0.0f, 5.0f}};
    QuietSpawner* pxSpawner = Read(xRecord);
    ASSERT_NE(pxSpawner, nullptr);
    auto* pxObject = TEVRA_NEW Tevra_ServerEntity_StaticObject(false, SPAWNER + 1);
    pxObject->SetHealth(10.0f);
    const struct
    {
        f32 fDistance;
        f32 fHealth;
        bool bGiven;
    } axCases[] = {{1.9f, 10.0f, false}, {2.0f, 10.0f, true}, {1.9f, 0.0f, true}};
    for (const auto& rxCase : axCases)
    {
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
    std::vector<u8> xSaved(pxSpawner->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    pxSpawner->WriteChunkBuffer(xOut);
    EXPECT_EQ(xSaved, Tevra_SpawnerWriter::Write(xRecord));

    Tevra_SpawnerWriter::PointListSpawner xOld = xRecord;
    xOld.iVersion = 0;
    xOld.xBase.iVersion = 0;
    QuietSpawner* pxOld = Read(xOld, SPAWNER + 1);
    ASSERT_NE(pxOld, nullptr);
    EXPECT_TRUE(pxOld->ChecksVisibility());
    EXPECT_EQ(pxOld->GetParameter(2), 1);
    EXPECT_EQ(pxOld->GetPoint(1), Tevra_Vector_3(3.0f, 0.0f, 4.0f));

    // An unknown list version, an unknown base version, and a count the record cannot hold.
    Tevra_SpawnerWriter::PointListSpawner xNewer = xRecord;
    xNewer.iVersion = 2;
    Tevra_SpawnerWriter::PointListSpawner xNewerBase = xRecord;
    xNewerBase.xBase.iVersion = 2;
    Tevra_SpawnerWriter::PointListSpawner xHuge = xRecord;
    xHuge.uCount = 1000000;
    Tevra_Guid uGuid = SPAWNER + 10;
    for (const auto* pxBad : {&xNewer, &xNewerBase, &xHuge})
    {
        InputRefusalCapture xCapture;
        EXPECT_EQ(Read(*pxBad, ++uGuid), nullptr);
        EXPECT_GT(xCapture.Count(), 0u);
    }
}

TEST_F(SpawnerTest, TheListGrowsAtTheSpawnersPlaceAndActivationSwitchesIt)
{
    Tevra_SpawnerWriter::PointListSpawner xRecord;
    xRecord.xPoints = {{1.0f, 0.0f, 2.0f}};
    xRecord.xBase.afPosition = {9.0f, 0.0f, 9.0f};
    QuietSpawner* pxSpawner = Read(xRecord);
    ASSERT_NE(pxSpawner, nullptr);
    pxSpawner->SetNumberOfPoints(3);
    EXPECT_EQ(pxSpawner->GetNumberOfPoints(), 3u);
    EXPECT_EQ(pxSpawner->GetPoint(0), Tevra_Vector_3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(pxSpawner->GetPoint(2), Tevra_Vector_3(9.0f, 0.0f, 9.0f));
    pxSpawner->SetNumberOfPoints(1);
    EXPECT_EQ(pxSpawner->GetNumberOfPoints(), 1u);

    EXPECT_FALSE(pxSpawner->IsActive());
    SendTestMessage(SPAWNER, SPAWNER, TEVRA_MSG_ACTIVATE);
    Tevra_Network::Update();
    EXPECT_TRUE(pxSpawner->IsActive());
    SendTestMessage(SPAWNER, SPAWNER, TEVRA_MSG_DEACTIVATE);
    Tevra_Network::Update();
    EXPECT_FALSE(pxSpawner->IsActive());
}
