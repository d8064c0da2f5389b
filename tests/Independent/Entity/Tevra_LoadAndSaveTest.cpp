// The level into a save block and back: what a save holds, a level put back to its saved state, the game's own
// chunks through its hooks, and the walk's refusal of damaged blocks (nothing read past a chunk's bounds, nothing
// cleared for bytes that are no save at all).

#include "LogicTestSupport.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Startup/Tevra_LoadAndSave.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Tevra_LogicRecords;

constexpr u32 LAS_MMUG = Tevra_MakeChunkID("MMUG");
constexpr u32 LAS_GAME = Tevra_MakeChunkID("GAMX");
constexpr Tevra_Guid LAS_COUNTER = 100001;

// The game's chunk: one word, written by the save hook and read back by the load hook.
u32 s_uLasGameWord = 0;
u32 s_uLasGameWordRead = 0;

bool LasSaveGame(Tevra_SaveBlock& rxBlock)
{
    Tevra_Chunk_SaveBlockWriter xStream(&rxBlock);
    xStream.BeginWriteChunk(LAS_GAME, 0, 0);
    xStream << s_uLasGameWord;
    return xStream.EndWriteChunk();
}

bool LasLoadGame(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream)
{
    if (rxHeader.m_uType != LAS_GAME || !rxStream.GetNewChunkHeader(rxHeader, TEVRA_CHUNK_HEADER_BYTES))
        return false;
    rxStream >> s_uLasGameWordRead;
    return rxStream.EndChunkRead(true);
}

std::vector<u8> LasBytes(const Tevra_SaveBlock& rxBlock)
{
    return std::vector<u8>(rxBlock.GetStart(), rxBlock.GetStart() + rxBlock.GetUsed());
}

// A save block of the magic, the given chunks and (unless left out) the end marker.
std::vector<u8> LasBlock(const std::vector<std::vector<u8>>& xChunks, bool bEndMarker = true)
{
    std::vector<u8> xBytes(TEVRA_CHUNK_MAGIC, TEVRA_CHUNK_MAGIC + TEVRA_CHUNK_MAGIC_BYTES);
    for (const std::vector<u8>& xChunk : xChunks)
        xBytes.insert(xBytes.end(), xChunk.begin(), xChunk.end());
    if (bEndMarker)
        xBytes.insert(xBytes.end(), TEVRA_CHUNK_END_MARKER_BYTES, 0);
    return xBytes;
}

// A chunk with a 16-byte header whose size field says uSize, followed by uBody zero bytes.
std::vector<u8> LasChunk(u32 uType, s32 iSize, u32 uBody)
{
    std::vector<u8> xChunk(TEVRA_CHUNK_HEADER_BYTES + uBody, 0);
    Tevra_WriteLE32(xChunk.data(), uType);
    Tevra_WriteLE32(xChunk.data() + 4, static_cast<u32>(iSize));
    return xChunk;
}

class LoadAndSaveTest : public LogicTest
{
protected:
    void TearDown() override
    {
        Tevra_LoadAndSave::SetProjectHooks({});
        LogicTest::TearDown();
    }

    // A counted trigger that fires on its third trigger.
    void BuildCounter()
    {
        CountedTrigger xRecord;
        xRecord.xTrigger.auBlocks = {10, 11, 12, 13, 14};
        xRecord.iInitialCount = 3;
        xRecord.iCurrentCount = 3;
        Build(LAS_COUNTER, TevraEntityClass_CountedTrigger, Write(xRecord));
    }
    // The triggers that it took, one by one, until it fired (0: it did not within uMost).
    u32 TriggersUntilFired(u32 uMost)
    {
        TakeBlocks();
        for (u32 u = 1; u <= uMost; ++u)
        {
            Send(LAS_COUNTER, TEVRA_MSG_TRIGGER);
            if (!TakeBlocks().empty())
                return u;
        }
        return 0;
    }
};
} // namespace

// A level with nothing in it: the magic, the music's state and the end marker, nothing else.
TEST_F(LoadAndSaveTest, ASaveOfAnEmptyLevelHoldsTheMusicStateAndTheEndMarker)
{
    Tevra_GrowingSaveBlock xBlock;
    ASSERT_TRUE(Tevra_LoadAndSave::Save(xBlock));
    const std::vector<u8> xBytes = LasBytes(xBlock);
    ASSERT_EQ(xBytes.size(), 8u + 28u + 16u);
    EXPECT_EQ(Tevra_ReadLE32(xBytes.data() + 8), LAS_MMUG);
    EXPECT_EQ(Tevra_ReadLE32(xBytes.data() + 12), 28u);
    EXPECT_EQ(std::vector<u8>(xBytes.end() - 16, xBytes.end()), std::vector<u8>(16, 0));
    EXPECT_TRUE(Tevra_LoadAndSave::Load(xBlock, true));
}

// The counter is saved one trigger in; two more then fire it. Loaded back it has forgotten them: it fires on its
// second trigger again, not at once and not on the third.
TEST_F(LoadAndSaveTest, ALoadedLevelIsPutBackToWhereItWasSaved)
{
    BuildCounter();
    ASSERT_EQ(TriggersUntilFired(1), 0u);
    Tevra_GrowingSaveBlock xBlock;
    ASSERT_TRUE(Tevra_LoadAndSave::Save(xBlock));
    const std::vector<u8> xSaved = LasBytes(xBlock);
    EXPECT_EQ(TriggersUntilFired(5), 2u);

    ASSERT_TRUE(Tevra_LoadAndSave::Load(xBlock, true));
    ASSERT_NE(Tevra_Entity_System::FindServerEntity(LAS_COUNTER), nullptr);
    // The recorder saves nothing, so the load cleared it away with the level; it comes back to hear the blocks.
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 1u);
    TEVRA_NEW TestServerEntity(RECORDER_GUID);
    // A save made straight after the load is the same save.
    Tevra_GrowingSaveBlock xAgain;
    ASSERT_TRUE(Tevra_LoadAndSave::Save(xAgain));
    EXPECT_EQ(LasBytes(xAgain), xSaved);
    EXPECT_EQ(TriggersUntilFired(5), 2u);
}

// The game adds its chunk after the engine's and reads it back; a hook that fails fails the save.
TEST_F(LoadAndSaveTest, TheGamesChunksGoThroughItsHooks)
{
    Tevra_LoadAndSave::ProjectHooks xHooks;
    xHooks.pfnSave = &LasSaveGame;
    xHooks.pfnLoadUnknownChunk = &LasLoadGame;
    Tevra_LoadAndSave::SetProjectHooks(xHooks);
    s_uLasGameWord = 0x1234;
    s_uLasGameWordRead = 0;
    Tevra_GrowingSaveBlock xBlock;
    ASSERT_TRUE(Tevra_LoadAndSave::Save(xBlock));
    EXPECT_TRUE(Tevra_LoadAndSave::Load(xBlock, true));
    EXPECT_EQ(s_uLasGameWordRead, 0x1234u);

    xHooks.pfnSave = [](Tevra_SaveBlock&) { return false; };
    Tevra_LoadAndSave::SetProjectHooks(xHooks);
    Tevra_GrowingSaveBlock xFailed;
    EXPECT_FALSE(Tevra_LoadAndSave::Save(xFailed));
}

// A fixed block too small for the level: the save says it failed.
TEST_F(LoadAndSaveTest, ABlockTooSmallForTheLevelFailsTheSave)
{
    BuildCounter();
    Tevra_GrowingSaveBlock xWhole;
    ASSERT_TRUE(Tevra_LoadAndSave::Save(xWhole));
    AssertCapture xFull;
    for (u32 uSize : {16u, 48u, xWhole.GetUsed() - 8u})
    {
        Tevra_FixedSaveBlock xSmall(uSize);
        EXPECT_FALSE(Tevra_LoadAndSave::Save(xSmall)) << uSize;
    }
    EXPECT_TRUE(xFull.HasMessage("No more free space in save block!"));
    Tevra_FixedSaveBlock xEnough(xWhole.GetUsed());
    EXPECT_TRUE(Tevra_LoadAndSave::Save(xEnough));
}

// Bytes that are no save clear nothing; a damaged walk is refused with a report and never read past its bytes.
TEST_F(LoadAndSaveTest, DamagedBlocksAreRefused)
{
    BuildCounter();
    struct Case
    {
        const char* pcName;
        std::vector<u8> xBytes;
        const char* pcReport;
    };
    std::vector<u8> xForeign = LasBlock({});
    xForeign[0] = 'X';
    const Case axCases[] = {
        {"not a save", xForeign, "Not a valid Tevra file."},
        {"shorter than the magic", std::vector<u8>(TEVRA_CHUNK_MAGIC, TEVRA_CHUNK_MAGIC + 4), "Not a valid Tevra file."},
        {"a chunk of size 0", LasBlock({LasChunk(LAS_MMUG, 0, 12)}), "invalid size"},
        {"a chunk below its header", LasBlock({LasChunk(TEVRA_CHUNK_ENTI, 20, 8)}), "invalid size"},
        {"a chunk past the end", LasBlock({LasChunk(LAS_MMUG, 4000, 12)}), "invalid size"},
        {"no end marker", LasBlock({}, false), "without its end marker"},
        {"a chunk nobody reads", LasBlock({LasChunk(LAS_GAME, 16, 0)}), "refused"},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        InputRefusalCapture xRefusals;
        EXPECT_FALSE(Tevra_LoadAndSave::Load(rxCase.xBytes.data(), static_cast<u32>(rxCase.xBytes.size()), false));
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << xRefusals.Last();
    }

    // Foreign bytes leave the level alone even when asked to clear it first.
    InputRefusalCapture xRefusals;
    EXPECT_FALSE(Tevra_LoadAndSave::Load(xForeign.data(), static_cast<u32>(xForeign.size()), true));
    EXPECT_NE(Tevra_Entity_System::FindServerEntity(LAS_COUNTER), nullptr);
}
