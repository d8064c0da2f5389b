/*
 * Builds entities and message-block sets from chunks made in memory, saves entities back to bytes,
 * and turns the recorder's events into lists of block IDs. The chunk headers are taken apart here
 * and handed with the body to Tevra_Chunk_Entity. SetUp must run before a test sends anything,
 * because it loads both block sets and creates the recorder they report to. Messages from Send
 * then arrive with the network's update, and TakeBlocks drains g_xEntityEvents, the log the
 * recorder's messages are read from.
 */
#include "LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include "tools/ContentWriter/Tevra_EntityChunks.h"

#include <cstring>

namespace
{
// The common header and GUID and class words of an ENTI chunk in memory.
Tevra_Chunk_Header EntityHeader(const std::vector<u8>& xChunk)
{
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = Tevra_ReadLE32(xChunk.data());
    xHeader.m_iSize = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 4));
    xHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 8));
    xHeader.m_iFlags = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 12));
    xHeader.m_auExtension[0] = Tevra_ReadLE32(xChunk.data() + TEVRA_CHUNK_ENTI_GUID_OFFSET);
    xHeader.m_auExtension[1] = Tevra_ReadLE32(xChunk.data() + TEVRA_CHUNK_ENTI_CLASS_OFFSET);
    xHeader.m_uHeaderBytes = TEVRA_CHUNK_ENTI_HEADER_BYTES;
    return xHeader;
}

// xChunk must begin at the ENTI header and hold at least that many bytes: the header is read
// without a length check, and the unsigned body length would wrap for a shorter chunk.
void CreateFromChunk(const std::vector<u8>& xChunk)
{
    const Tevra_Chunk_Header xHeader = EntityHeader(xChunk);
    Tevra_Chunk_Entity::CreateEntity(xHeader, xChunk.data() + TEVRA_CHUNK_ENTI_HEADER_BYTES,
                                     static_cast<u32>(xChunk.size()) - TEVRA_CHUNK_ENTI_HEADER_BYTES);
}

// One SMSG set whose every block reports its ID to the recorder.
void LoadReportingBlocks(u32 uSet, u32 uBlocks)
{
    std::vector<std::vector<Tevra_EntityChunks::StaticMessage>> xBlocks;
    for (u32 u = 0; u < uBlocks; ++u)
    {
        // Block 2 of set 1, whose IDs start at 30000, reports 30002, so one ID tells both the set
        // and the block.
        const u32 uBlockId = g_ausFirstBlockID[uSet] + u;
        Tevra_EntityChunks::StaticMessage xMessage;
        xMessage.uMessageId = TEST_MSG;
        xMessage.uTo = RECORDER_GUID;
        xMessage.xData = LittleEndian32({uBlockId});
        xBlocks.push_back({xMessage});
    }
    Tevra_ChunkWriter xWriter(false);
    Tevra_EntityChunks::WriteStaticMessages(xWriter, uSet, xBlocks);
    const std::vector<u8>& xChunk = xWriter.GetData();
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = TEVRA_CHUNK_SMSG;
    xHeader.m_iSize = static_cast<s32>(xChunk.size());
    xHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 8));
    xHeader.m_iFlags = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 12));
    xHeader.m_auExtension[0] = Tevra_ReadLE32(xChunk.data() + TEVRA_CHUNK_SMSG_COUNT_OFFSET);
    xHeader.m_uHeaderBytes = TEVRA_CHUNK_SMSG_HEADER_BYTES;
    ASSERT_TRUE(Tevra_Chunk_Entity::ReadStaticMessages(xHeader, xChunk.data() + TEVRA_CHUNK_SMSG_HEADER_BYTES,
                                                       static_cast<u32>(xChunk.size()) - TEVRA_CHUNK_SMSG_HEADER_BYTES));
}
} // namespace

void LogicTest::SetUp()
{
    EntityTest::SetUp();
    Tevra_Timers::SetGameTimeScale(1.0f);
    LoadReportingBlocks(0, SET0_BLOCKS);
    LoadReportingBlocks(1, SET1_BLOCKS);
    TEVRA_NEW TestServerEntity(RECORDER_GUID);
    // Cleared last, so that events logged during set-up do not turn up in a test's first
    // TakeBlocks.
    g_xEntityEvents.clear();
}

void LogicTest::TearDown()
{
    EntityTest::TearDown();
}

void LogicTest::Build(Tevra_Guid uGuid, u16 uClassification, const Tevra_LogicRecords::Record& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    Tevra_EntityChunks::WriteEntity(xWriter, uGuid, uClassification, xRecord);
    CreateFromChunk(xWriter.GetData());
}

std::vector<u8> LogicTest::Save(Tevra_Entity_Server* pxEntity)
{
    Tevra_GrowingSaveBlock xSave;
    EXPECT_TRUE(Tevra_Chunk_Entity::WriteEntity(pxEntity, xSave));
    // The magic bytes at the front are dropped, so the result begins at the chunk header, where
    // CreateFromChunk reads the type word.
    return std::vector<u8>(xSave.GetStart() + TEVRA_CHUNK_MAGIC_BYTES, xSave.GetStart() + xSave.GetUsed());
}

bool LogicTest::RoundTrips(Tevra_Guid uGuid)
{
    Tevra_Entity_Server* pxEntity = Tevra_Entity_System::FindServerEntity(uGuid);
    if (!pxEntity)
        return false;
    const std::vector<u8> xFirst = Save(pxEntity);
    if (xFirst.size() < TEVRA_CHUNK_ENTI_HEADER_BYTES)
        return false;
    // The client half goes too: the saved chunk builds both again.
    pxEntity->Destroy();
    if (Tevra_Entity_Client* pxClient = Tevra_Entity_System::FindClientEntity(uGuid))
        pxClient->Destroy();
    // The GUID must be free before the same chunk builds it again, so the deletions are carried
    // out now and not left to a later frame.
    Tevra_Entity_System::DeletePendingEntities();
    CreateFromChunk(xFirst);
    Tevra_Entity_Server* pxRebuilt = Tevra_Entity_System::FindServerEntity(uGuid);
    return pxRebuilt && Save(pxRebuilt) == xFirst;
}

std::vector<u32> LogicTest::TakeBlocks()
{
    std::vector<u32> xBlocks;
    // Refilled in step with xBlocks: sender i sent block i of the list returned here.
    m_xSenders.clear();
    for (const EntityEvent& xEvent : g_xEntityEvents)
    {
        if (xEvent.xWhat != "message" || xEvent.uGuid != RECORDER_GUID || xEvent.xData.size() < 4)
            continue;
        xBlocks.push_back(Tevra_ReadLE32(xEvent.xData.data()));
        m_xSenders.push_back(xEvent.uFrom);
    }
    // The whole log goes, events of other entities included, so a test that needs those must read
    // them first.
    g_xEntityEvents.clear();
    return xBlocks;
}

std::vector<Tevra_Guid> LogicTest::TakeSenders()
{
    // Holds what the last TakeBlocks found, so that call comes first; reading it does not empty
    // it.
    return m_xSenders;
}

void LogicTest::Send(Tevra_Guid uTo, u16 uMessageId, const std::vector<u8>& xData)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
    ASSERT_NE(pxMessage, nullptr);
    // An empty vector's data() may be null, which memcpy does not accept even for zero bytes.
    if (!xData.empty())
        std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(uTo);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void LogicTest::SendWord(Tevra_Guid uTo, u16 uMessageId, u32 uWord)
{
    Send(uTo, uMessageId, LittleEndian32({uWord}));
}

void LogicTest::Step(f32 fSeconds)
{
    // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0166 s becomes 17.1 and so
    // 17 ms, where plain truncation gives 16. The time must not be negative, as the result is
    // unsigned.
    Frame(static_cast<u32>(fSeconds * 1000.0f + 0.5f));
}
