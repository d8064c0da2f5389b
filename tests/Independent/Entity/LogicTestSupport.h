#pragma once
// Test support for the level-logic kinds: a fixture on top of the entity fixture whose message blocks all report
// to one recorder entity, so that a test reads which blocks a logic entity sent, in order; and helpers that build
// entities from content-writer records through the engine's factory and save them back.
//
// Block b of set 0 (0..63) and of set 1 (30000..30007) holds one message: TEST_MSG to the recorder (GUID 100999)
// with the block's ID as its u32 data.

#include "EntityTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include "tools/ContentWriter/Tevra_LogicRecords.h"

#include <vector>

class Tevra_Entity_Server;

constexpr Tevra_Guid RECORDER_GUID = 100999;
constexpr u32 SET0_BLOCKS = 64;
constexpr u32 SET1_BLOCKS = 8;

class LogicTest : public EntityTest
{
public:
    // A message made on this machine To the entity, From the entity itself, with the data given.
    static void Send(Tevra_Guid uTo, u16 uMessageId, const std::vector<u8>& xData = {});
    static void SendWord(Tevra_Guid uTo, u16 uMessageId, u32 uWord);

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the halves of a record through the engine's factory (Tevra_Chunk_Entity::CreateEntity).
    void Build(Tevra_Guid uGuid, u16 uClassification, const Tevra_LogicRecords::Record& xRecord);
    template <class T> T* BuildServer(Tevra_Guid uGuid, u16 uClassification, const Tevra_LogicRecords::Record& xRecord)
    {
        Build(uGuid, uClassification, xRecord);
        return dynamic_cast<T*>(Tevra_Entity_System::FindServerEntity(uGuid));
    }

    // The saved ENTI chunk of a server half (header and body).
    static std::vector<u8> Save(Tevra_Entity_Server* pxEntity);
    // Saves the server half, deletes it, builds it again from the saved chunk; true when the second save is the
    // same bytes as the first. The rebuilt half is found by its GUID.
    bool RoundTrips(Tevra_Guid uGuid);

    // For kinds the engine's factory does not build (the game's factory does): the saved body builds a T (with
    // another GUID) whose saved body is the same. The copy is destroyed again.
    template <class T> static bool SavedBodyRebuilds(T* pxEntity, Tevra_Guid uCopyGuid)
    {
        const std::vector<u8> xSaved = Save(pxEntity);
        const std::vector<u8> xBody(xSaved.begin() + 24, xSaved.end());
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBody.size()), static_cast<const void*>(xBody.data()));
        T* pxCopy = TEVRA_NEW T(uCopyGuid, xStream);
        const std::vector<u8> xCopySaved = Save(pxCopy);
        pxCopy->Destroy();
        return std::vector<u8>(xCopySaved.begin() + 24, xCopySaved.end()) == xBody;
    }

    // The blocks that reached the recorder since the last call (or since set-up), in order; and who sent them.
    std::vector<u32> TakeBlocks();
    std::vector<Tevra_Guid> TakeSenders();

    // A frame of the given game time.
    void Step(f32 fSeconds);

private:
    std::vector<Tevra_Guid> m_xSenders;
};
