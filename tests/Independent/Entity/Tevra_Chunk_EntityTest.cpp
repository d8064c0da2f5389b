#include "EntityTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityExtension.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"

#include <string>
#include <vector>

namespace
{
constexpr u16 SAVING_CLASS = 0x8003;
// A kind whose record is checked as the game's kinds check theirs: a version (1), a word count and the words.
constexpr u16 CHECKED_CLASS = 0x8004;

// A kind that saves a version word and a value, as a chunk buffer or to a stream; it may announce a wrong size.
class SavingEntity : public TestServerEntity
{
public:
    SavingEntity(Tevra_Guid uGuid, u32 uValue, bool bStream)
        : Tevra_Entity_Server(uGuid, SAVING_CLASS), TestServerEntity(uGuid, SAVING_CLASS), m_uValue(uValue),
          m_bStream(bStream)
    {
    }
    bool UsesChunkBuffer() const override { return !m_bStream; }
    u32 GetChunkBufferSize() const override { return m_uAnnounced; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override { rxCursor << u32(1) << m_uValue; }
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { rxStream << u32(1) << m_uValue; }

    u32 m_uValue;
    bool m_bStream;
    u32 m_uAnnounced = 8;
};

// An extension whose level data is one word.
class DataExtension : public Tevra_EntityExtension
{
public:
    explicit DataExtension(u32 uWord) : m_uWord(uWord) {}
    void WriteData(Tevra_Chunk_Stream& rxStream) const override { rxStream << m_uWord; }
    bool HandleMessage(Tevra_Message*) override { return false; }
    void Update() override {}
    u32 m_uWord;
};

// The game's factory of the test kinds: the test kind's record is one word (kept as its owner), the saving kind's
// a version and a value.
bool CreateServer(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    const Tevra_Guid uGuid = rxHeader.GetWord(TEVRA_CHUNK_ENTI_GUID_OFFSET);
    const u16 uClassification = static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET));
    u32 uWord = 0;
    switch (uClassification)
    {
    case TEST_SERVER_CLASS:
    case TevraEntityClass_Glass:
        rxRecord >> uWord;
        (TEVRA_NEW TestServerEntity(uGuid, uClassification))->m_uOwner = uWord;
        return true;
    case SAVING_CLASS:
    {
        u32 uVersion = 0;
        rxRecord >> uVersion >> uWord;
        TEVRA_NEW SavingEntity(uGuid, uWord, false);
        return true;
    }
    case CHECKED_CLASS:
    {
        s32 iVersion = 0;
        s32 iCount = 0;
        if (Tevra_EntityRecord::ReadVersion(rxRecord, 1, 1, iVersion, "Unknown checked record version"))
        {
            rxRecord >> iCount;
            if (Tevra_EntityRecord::CheckCount(rxRecord, iCount, 4, "checked word"))
                rxRecord.Skip(static_cast<u32>(iCount) * 4);
        }
        if (Tevra_EntityRecord::IsRefused(rxRecord))
            Tevra_EntityRecord::ReportBadRecord(uClassification, uGuid);
        else
            TEVRA_NEW TestServerEntity(uGuid, uClassification);
        return true;
    }
    default:
        return false;
    }
}

bool CreateClient(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream&)
{
    const u16 uClassification = static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET));
    if (uClassification != TEST_SERVER_CLASS && uClassification != TevraEntityClass_Glass &&
        uClassification != SAVING_CLASS)
        return false;
    TEVRA_NEW TestClientEntity();
    return true;
}

std::vector<u8> Word(u32 uValue)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(uValue);
    return xWriter.GetData();
}

class Tevra_Chunk_EntityTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Project_Chunk_Entity::Hooks xHooks;
        xHooks.pfnCreateServerEntity = CreateServer;
        xHooks.pfnCreateClientEntity = CreateClient;
        Tevra_Project_Chunk_Entity::SetHooks(xHooks);
    }

    void TearDown() override
    {
        Tevra_Project_Chunk_Entity::SetHooks({});
        EntityTest::TearDown();
        Tevra_FileAccess::Shutdown();
    }

    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "entities.tvx";
        EXPECT_TRUE(rxWriter.SaveToFile(xPath));
        return Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // A level file of the test kind's records.
    bool LoadEntities(std::initializer_list<std::pair<Tevra_Guid, u16>> xRecords)
    {
        Tevra_ChunkWriter xWriter;
        for (const auto& [uGuid, uClassification] : xRecords)
            Tevra_EntityChunks::WriteEntity(xWriter, uGuid, uClassification, Word(uGuid + 1));
        return Load(xWriter);
    }

    static Tevra_StaticMessage_System& Messages() { return *Tevra_StaticMessage_System::GetCurrentHandler(); }

    TempFolder m_xFolder;
};
} // namespace

// A level file's records become server and client halves with their GUIDs; a second record of a GUID, a
// classification nobody builds and the old volume trigger are refused with a report, and the load goes on.
TEST_F(Tevra_Chunk_EntityTest, LevelRecordsBuildBothHalvesAndRefuseDuplicatesAndUnknownKinds)
{
    InputRefusalCapture xCapture;
    EXPECT_TRUE(LoadEntities({{100001, TEST_SERVER_CLASS},
                              {100001, TEST_SERVER_CLASS},
                              {100002, TevraEntityClass_DirectionalWindSource},
                              {100003, TevraEntityClass_VolumeTrigger},
                              {100004, TEST_SERVER_CLASS}}));
    EXPECT_TRUE(xCapture.HasMessage("Entity with Guid 100001 already exists - ignoring subsequent occurences of this "
                                    "entity."));
    EXPECT_TRUE(xCapture.HasMessage("Unknown entity type"));
    EXPECT_TRUE(xCapture.HasMessage("The old volume trigger class is now redundant"));

    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 2u);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 2u);
    const TestServerEntity* pxEntity = dynamic_cast<TestServerEntity*>(Tevra_Entity_System::FindServerEntity(100004));
    ASSERT_NE(pxEntity, nullptr);
    EXPECT_EQ(pxEntity->GetClassification(), TEST_SERVER_CLASS);
    EXPECT_EQ(pxEntity->m_uOwner, 100005u); // the first record word
    EXPECT_NE(Tevra_Entity_System::FindClientEntity(100004), nullptr);
    EXPECT_EQ(Tevra_Entity_System::GetNextEntityFileGuid(), 100005u);
    EXPECT_EQ(Tevra_Entity_System::GetPendingClientGuid(), TEVRA_GUID_UNREGISTERED);
}

// A level file with one bad record between two good ones: the bad record is refused with a report (never an
// assertion, which would stop the program in a dialog) and the records around it are built.
TEST_F(Tevra_Chunk_EntityTest, BadRecordsAreReportedAndTheRestOfTheLevelLoads)
{
    auto Checked = [](s32 iVersion, s32 iCount, u32 uWords) {
        Tevra_ChunkWriter xWriter(false);
        xWriter.WriteS32(iVersion);
        xWriter.WriteS32(iCount);
        for (u32 u = 0; u < uWords; ++u)
            xWriter.WriteU32(u);
        return xWriter.GetData();
    };
    const struct
    {
        const char* pcName;
        Tevra_Guid uGuid;
        u16 uClassification;
        std::vector<u8> xRecord;
        std::vector<std::string> xReports;
    } axCases[] = {
        {"cut short", 100002, CHECKED_CLASS, {1, 0}, {"Bad record for entity type 32772 (Guid 100002) - refused"}},
        {"count past the end",
         100002,
         CHECKED_CLASS,
         Checked(1, 1000, 2),
         {"checked word count 1000 does not fit the record",
          "Bad record for entity type 32772 (Guid 100002) - refused"}},
        {"negative count",
         100002,
         CHECKED_CLASS,
         Checked(1, -1, 0),
         {"checked word count -1 does not fit the record"}},
        {"unknown version",
         100002,
         CHECKED_CLASS,
         Checked(7, 0, 0),
         {"Unknown checked record version (version 7)", "Bad record for entity type 32772 (Guid 100002) - refused"}},
        {"unknown type", 100002, 0x8077, Checked(1, 0, 0), {"Unknown entity type (classification 32887, Guid 100002)"}},
        // The level designers' debug object and message sniffer are the game factory's to build, not the engine's.
        {"debug object", 100002, TevraEntityClass_DebugObject, Checked(1, 0, 0),
         {"Unknown entity type (classification 29, Guid 100002)"}},
        {"message sniffer", 100002, TevraEntityClass_MessageSniffer, Checked(1, 0, 0),
         {"Unknown entity type (classification 30, Guid 100002)"}},
        {"duplicate GUID",
         100001,
         CHECKED_CLASS,
         Checked(1, 0, 0),
         {"Entity with Guid 100001 already exists - ignoring subsequent occurences of this entity."}},
    };
    for (const auto& rxCase : axCases)
    {
        InputRefusalCapture xCapture;
        Tevra_ChunkWriter xWriter;
        Tevra_EntityChunks::WriteEntity(xWriter, 100001, CHECKED_CLASS, Checked(1, 2, 2));
        Tevra_EntityChunks::WriteEntity(xWriter, rxCase.uGuid, rxCase.uClassification, rxCase.xRecord);
        Tevra_EntityChunks::WriteEntity(xWriter, 100003, CHECKED_CLASS, Checked(1, 0, 0));
        EXPECT_TRUE(Load(xWriter)) << rxCase.pcName;
        for (const std::string& rxReport : rxCase.xReports)
            EXPECT_TRUE(xCapture.HasMessage(rxReport)) << rxCase.pcName << ": " << rxReport;
        EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 2u) << rxCase.pcName;
        EXPECT_NE(Tevra_Entity_System::FindServerEntity(100001), nullptr) << rxCase.pcName;
        EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100002), nullptr) << rxCase.pcName;
        EXPECT_NE(Tevra_Entity_System::FindServerEntity(100003), nullptr) << rxCase.pcName;
        Tevra_Entity_System::Reset();
    }
}

// GUIDs that name destinations or nobody, and the range never given out, are reported.
TEST_F(Tevra_Chunk_EntityTest, RecordsWithoutAnEntityGuidAreRefused)
{
    AssertCapture xCapture;
    InputRefusalCapture xRefusals;
    EXPECT_TRUE(LoadEntities({{2, TEST_SERVER_CLASS}, {999, TEST_SERVER_CLASS}, {195000, TEST_SERVER_CLASS}}));
    EXPECT_TRUE(xRefusals.HasMessage("Entity record with a GUID that names no entity (2)"));
    EXPECT_TRUE(xRefusals.HasMessage("Entity record with a GUID that names no entity (999)"));
    EXPECT_TRUE(xRefusals.HasMessage("Unexpected tools guid value being registered (195000)"));
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 1u);
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(2), nullptr);
}

// Which halves a machine builds: both in a single-player game, only the client half on a client (glass also its
// server half there), only the server half on a dedicated server.
TEST_F(Tevra_Chunk_EntityTest, EachMachineBuildsItsOwnHalves)
{
    struct Case
    {
        eRole eNetworkRole;
        u32 uServerHalves;
        u32 uClientHalves;
    };
    for (const Case& xCase : {Case{eRole::SinglePlayer, 2, 2}, Case{eRole::Client, 1, 2}, Case{eRole::Dedicated, 2, 0}})
    {
        StartNetwork(xCase.eNetworkRole);
        EXPECT_TRUE(LoadEntities({{100001, TEST_SERVER_CLASS}, {100002, TevraEntityClass_Glass}}));
        EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), xCase.uServerHalves);
        EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), xCase.uClientHalves);
        // A second load on a client refuses the GUIDs it has.
        if (xCase.eNetworkRole == eRole::Client)
        {
            InputRefusalCapture xCapture;
            EXPECT_TRUE(LoadEntities({{100001, TEST_SERVER_CLASS}}));
            EXPECT_TRUE(xCapture.HasMessage("Entity with Guid 100001 already exists"));
            EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 2u);
        }
        Tevra_Entity_System::Reset();
    }
}

// A record's extension data is read by the project's hook, and the kind's record follows it.
TEST_F(Tevra_Chunk_EntityTest, ExtensionDataPrecedesTheKindsRecord)
{
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnCreateServerExtensionFromData = [](u16, Tevra_Chunk_Stream& rxStream) -> Tevra_EntityExtension* {
        u32 uWord = 0;
        rxStream >> uWord;
        return TEVRA_NEW DataExtension(uWord);
    };
    xHooks.pfnCreateClientExtensionFromData = xHooks.pfnCreateServerExtensionFromData;
    Tevra_Project_Entity::SetHooks(xHooks);

    Tevra_ChunkWriter xWriter;
    Tevra_ChunkWriter xBody(false);
    xBody.WriteU32(0xE7);
    xBody.WriteU32(0x1234);
    Tevra_EntityChunks::WriteEntity(xWriter, 100001, TEST_SERVER_CLASS, xBody.GetData(), true);
    // Version 0: the flag is not read, so the whole body is the record.
    Tevra_EntityChunks::WriteEntity(xWriter, 100002, TEST_SERVER_CLASS, xBody.GetData(), true, 0);
    EXPECT_TRUE(Load(xWriter));

    const TestServerEntity* pxFirst = dynamic_cast<TestServerEntity*>(Tevra_Entity_System::FindServerEntity(100001));
    ASSERT_NE(pxFirst, nullptr);
    EXPECT_EQ(pxFirst->m_uOwner, 0x1234u);
    ASSERT_NE(pxFirst->GetExtension(), nullptr);
    EXPECT_EQ(static_cast<const DataExtension*>(pxFirst->GetExtension())->m_uWord, 0xE7u);
    ASSERT_NE(Tevra_Entity_System::FindClientEntity(100001)->GetExtension(), nullptr);
    const TestServerEntity* pxSecond = dynamic_cast<TestServerEntity*>(Tevra_Entity_System::FindServerEntity(100002));
    ASSERT_NE(pxSecond, nullptr);
    EXPECT_EQ(pxSecond->m_uOwner, 0xE7u);
    EXPECT_EQ(pxSecond->GetExtension(), nullptr);
}

// Every SMSG format: the set index from format 2, the delay from 3, the reserved word of 4, no data in 0.
TEST_F(Tevra_Chunk_EntityTest, StaticMessageFormatsFillTheirSets)
{
    struct Case
    {
        u32 uFormat;
        u32 uSet;
        bool bPadded;
        bool bReserved;
        f32 fDelay;
        u16 uDataSize;
    };
    const Case axCases[] = {
        {0, 0, false, false, 0.0f, 0}, {1, 0, true, false, 0.0f, 5}, {2, 1, false, false, 0.0f, 5},
        {3, 1, true, false, 2.5f, 5},  {4, 0, true, true, 2.5f, 5},  {4, 1, false, false, 2.5f, 5},
    };
    for (const Case& xCase : axCases)
    {
        Tevra_StaticMessage_System::Reset();
        Tevra_EntityChunks::StaticMessage xMessage;
        xMessage.uMessageId = 0x8020;
        xMessage.uTo = 100001;
        xMessage.fDelay = 2.5f;
        xMessage.xData = {1, 2, 3, 4, 5};
        Tevra_ChunkWriter xWriter;
        Tevra_EntityChunks::WriteStaticMessages(xWriter, xCase.uSet, {{}, {xMessage, xMessage}, {}, {}, {xMessage}},
                                                xCase.uFormat, xCase.bPadded, xCase.bReserved);
        EXPECT_TRUE(Load(xWriter)) << xCase.uFormat;

        const u16 uBlockId = static_cast<u16>(g_ausFirstBlockID[xCase.uSet] + 4);
        EXPECT_EQ(Messages().GetNumberOfMessageBlocks(xCase.uSet), 5u) << xCase.uFormat;
        EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(static_cast<u16>(g_ausFirstBlockID[xCase.uSet] + 1)), 2u);
        const Tevra_StaticMessage* pxMessage = Messages().GetMessage(uBlockId, 0);
        ASSERT_NE(pxMessage, nullptr) << xCase.uFormat;
        EXPECT_EQ(pxMessage->m_uMessageId, 0x8020);
        EXPECT_EQ(pxMessage->m_uTo, 100001u);
        EXPECT_EQ(pxMessage->m_fDelay, xCase.fDelay) << xCase.uFormat;
        EXPECT_EQ(pxMessage->m_uDataSize, xCase.uDataSize) << xCase.uFormat;
        if (xCase.uDataSize)
        {
            EXPECT_EQ(pxMessage->m_pucData[4], 5u);
        }
    }
}

// A chunk whose set, count or records do not fit is refused, and leaves its set empty.
TEST_F(Tevra_Chunk_EntityTest, MalformedStaticMessagesAreRefused)
{
    Tevra_EntityChunks::StaticMessage xMessage;
    xMessage.uMessageId = 0x8020;
    xMessage.xData = {1, 2, 3, 4, 5, 6, 7, 8};

    InputRefusalCapture xCapture;
    Tevra_ChunkWriter xUnknownSet;
    Tevra_EntityChunks::WriteStaticMessages(xUnknownSet, 2, {{xMessage}});
    EXPECT_TRUE(Load(xUnknownSet));
    EXPECT_TRUE(xCapture.HasMessage("Unknown message set index"));

    // The block count claims more blocks than the chunk holds bytes.
    Tevra_ChunkWriter xCount;
    Tevra_EntityChunks::WriteStaticMessages(xCount, 0, {{xMessage}});
    xCount.PatchU32(8 + 16, 0x00FFFFFF);
    EXPECT_TRUE(Load(xCount));
    EXPECT_TRUE(xCapture.HasMessage("message counts run past the chunk"));

    // The last record's data is cut short.
    Tevra_ChunkWriter xCut;
    Tevra_EntityChunks::WriteStaticMessages(xCut, 0, {{xMessage}, {xMessage}});
    std::vector<u8>& rxData = xCut.GetData();
    rxData.resize(rxData.size() - 4);
    xCut.PatchU32(8 + 4, static_cast<u32>(rxData.size() - 8));
    EXPECT_TRUE(Load(xCut));
    EXPECT_TRUE(xCapture.HasMessage("static message records run past the end of the chunk"));
    EXPECT_EQ(Messages().GetNumberOfMessageBlocks(0), 0u);

    // A second set for the same index replaces the first.
    xCapture.Clear();
    Tevra_ChunkWriter xTwice;
    Tevra_EntityChunks::WriteStaticMessages(xTwice, 0, {{xMessage}});
    Tevra_EntityChunks::WriteStaticMessages(xTwice, 0, {{}, {xMessage}});
    EXPECT_TRUE(Load(xTwice));
    EXPECT_TRUE(xCapture.HasMessage("Static messages have already been allocated."));
    EXPECT_EQ(Messages().GetNumberOfMessageBlocks(0), 2u);
    EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(0), 0u);

    // A newer version is reported and read as the newest one.
    xCapture.Clear();
    Messages().ClearSet(0);
    Tevra_ChunkWriter xNewer;
    Tevra_EntityChunks::WriteStaticMessages(xNewer, 0, {{xMessage}}, TEVRA_CHUNK_STATICMESSAGES_VERSION + 1);
    EXPECT_TRUE(Load(xNewer));
    EXPECT_TRUE(xCapture.HasMessage("Unknown chunk version 5 for static messages"));
    EXPECT_EQ(Messages().GetNumberOfMessagesInBlock(0), 1u);
}

// Server halves saved into a save block come back from it: as a chunk buffer or through a stream; a kind with
// nothing to save leaves no chunk; a kind that writes more than it announced is stopped and reported.
TEST_F(Tevra_Chunk_EntityTest, SavedServerHalvesLoadBack)
{
    SavingEntity* pxBuffer = TEVRA_NEW SavingEntity(100001, 0xAB, false);
    SavingEntity* pxStream = TEVRA_NEW SavingEntity(100002, 0xCD, true);
    SavingEntity* pxNothing = TEVRA_NEW SavingEntity(100003, 0xEF, false);
    pxNothing->m_uAnnounced = 0;
    SavingEntity* pxWrong = TEVRA_NEW SavingEntity(100004, 0x12, false);
    pxWrong->m_uAnnounced = 4;

    Tevra_GrowingSaveBlock xSave;
    EXPECT_TRUE(Tevra_Chunk_Entity::WriteEntity(pxBuffer, xSave));
    EXPECT_TRUE(Tevra_Chunk_Entity::WriteEntity(pxStream, xSave));
    const u32 uUsed = xSave.GetUsed();
    EXPECT_TRUE(Tevra_Chunk_Entity::WriteEntity(pxNothing, xSave));
    EXPECT_EQ(xSave.GetUsed(), uUsed);
    {
        AssertCapture xCapture;
        EXPECT_TRUE(Tevra_Chunk_Entity::WriteEntity(pxWrong, xSave));
        EXPECT_TRUE(xCapture.HasMessage("GetChunkBufferSize returned incorrect value"));
        EXPECT_EQ(xSave.GetUsed(), uUsed + 24 + 4);
    }
    xSave.WriteEndMarker();

    Tevra_Entity_System::Reset();
    const std::string xPath = m_xFolder / "save.tvx";
    ASSERT_TRUE(xSave.WriteToFile(xPath.c_str(), false));
    {
        AssertCapture xCapture; // the wrong kind's record is cut short
        EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }
    for (const auto& [uGuid, uValue] : {std::pair<Tevra_Guid, u32>{100001, 0xAB}, {100002, 0xCD}})
    {
        const SavingEntity* pxLoaded = dynamic_cast<SavingEntity*>(Tevra_Entity_System::FindServerEntity(uGuid));
        ASSERT_NE(pxLoaded, nullptr) << uGuid;
        EXPECT_EQ(pxLoaded->m_uValue, uValue);
    }
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(100003), nullptr);
}

// The delayed messages of a saved game: no chunk while none waits; written and read back in order; a count above
// the table's 100 entries is reported and cannot overflow it; an unknown version is not read.
TEST_F(Tevra_Chunk_EntityTest, DelayedMessageStateRoundTripsAndKeepsToTheTable)
{
    Tevra_GrowingSaveBlock xEmpty;
    Tevra_Chunk_SaveBlockWriter xEmptyStream(&xEmpty);
    const u32 uMagicOnly = xEmpty.GetUsed();
    EXPECT_TRUE(Tevra_Chunk_Entity::WriteStaticMessageState(xEmptyStream));
    EXPECT_EQ(xEmpty.GetUsed(), uMagicOnly);

    for (u32 u = 0; u < 3; ++u)
        Messages().RestoreDelayedMessage({static_cast<u16>(u), static_cast<u16>(u + 1), 1.5f + u, 100000 + u});
    Tevra_GrowingSaveBlock xSave;
    Tevra_Chunk_SaveBlockWriter xStream(&xSave);
    EXPECT_TRUE(Tevra_Chunk_Entity::WriteStaticMessageState(xStream));

    auto ReadBack = [&](const u8* pucChunk, u32 uBytes) {
        Tevra_Chunk_MemoryStream xReader(uBytes, static_cast<const void*>(pucChunk));
        Tevra_Chunk_Header xHeader;
        EXPECT_TRUE(xReader.GetNewChunkID(xHeader));
        EXPECT_TRUE(xReader.GetNewChunkHeader(xHeader, TEVRA_CHUNK_SMGM_HEADER_BYTES));
        const bool bRead = Tevra_Chunk_Entity::ReadStaticMessageState(xHeader, xReader);
        xReader.EndChunkRead(false);
        return bRead;
    };
    Messages().ClearDelayedMessages();
    EXPECT_TRUE(ReadBack(xSave.GetStart() + TEVRA_CHUNK_MAGIC_BYTES, xSave.GetUsed() - TEVRA_CHUNK_MAGIC_BYTES));
    ASSERT_EQ(Messages().GetNumberOfPendingDelayedMessages(), 3u);
    EXPECT_EQ(Messages().GetPendingDelayedMessage(2).m_uSender, 100002u);
    EXPECT_EQ(Messages().GetPendingDelayedMessage(2).m_fSecondsLeft, 3.5f);
    EXPECT_EQ(Messages().GetPendingDelayedMessage(1).m_uMessageIndex, 2u);

    AssertCapture xCapture;
    InputRefusalCapture xRefusals;
    std::vector<Tevra_EntityChunks::DelayedMessage> xMany(120, {1, 0, 2.0f, 100000});
    Tevra_ChunkWriter xTooMany(false);
    Tevra_EntityChunks::WriteStaticMessageState(xTooMany, xMany);
    EXPECT_TRUE(ReadBack(xTooMany.GetData().data(), static_cast<u32>(xTooMany.GetSize())));
    EXPECT_TRUE(xRefusals.HasMessage("Delayed message queue should have been cleared out before loading"));
    EXPECT_TRUE(xRefusals.HasMessage("Too many messages in save block (120)"));
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_EQ(Messages().GetNumberOfPendingDelayedMessages(), 100u);

    Messages().ClearDelayedMessages();
    Tevra_ChunkWriter xNewer(false);
    Tevra_EntityChunks::WriteStaticMessageState(xNewer, xMany, 1);
    EXPECT_FALSE(ReadBack(xNewer.GetData().data(), static_cast<u32>(xNewer.GetSize())));
    EXPECT_TRUE(xRefusals.HasMessage("Unknown chunk version 1 for in game static message system"));
    EXPECT_EQ(Messages().GetNumberOfPendingDelayedMessages(), 0u);
}
