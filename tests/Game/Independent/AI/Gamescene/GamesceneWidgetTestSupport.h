#pragma once
// Test support for the scripted-scene widgets: a host with the entity system's lists, in which widgets are made
// from the content writer's records through their makers, and their saved records read back the same way.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Widget.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace GamesceneWidgetTestSupport
{
using Maker = Tevra_Entity_Server* (*)(Tevra_Guid, Tevra_Chunk_Stream&);

// What the maker makes of the record (none when it refuses it).
template <class T> T* Make(Maker pfnMaker, Tevra_Guid uGuid, const GLYNT_GamesceneRecords::Record& rxRecord)
{
    Tevra_Chunk_MemoryStream xRecord(static_cast<u32>(rxRecord.size()), static_cast<const void*>(rxRecord.data()));
    Tevra_Entity_Server* pxMade = pfnMaker(uGuid, xRecord);
    T* pxWidget = dynamic_cast<T*>(pxMade);
    EXPECT_EQ(pxWidget != nullptr, pxMade != nullptr) << "the maker made another kind";
    return pxWidget;
}

// The widget's saved record: exactly the size it gives.
inline GLYNT_GamesceneRecords::Record Save(const GLYNT_Gamescene_Widget& rxWidget)
{
    GLYNT_GamesceneRecords::Record xBytes(rxWidget.GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    rxWidget.WriteChunkBuffer(xOut);
    EXPECT_EQ(static_cast<u32>(xOut.Tell()), xBytes.size());
    EXPECT_FALSE(xOut.HasFailed());
    return xBytes;
}

inline u32 WordAt(const GLYNT_GamesceneRecords::Record& rxRecord, u32 uOffset)
{
    u32 uWord = 0;
    for (u32 u = 0; u < 4; ++u)
        uWord |= static_cast<u32>(rxRecord.at(uOffset + u)) << (8 * u);
    return uWord;
}

inline void SetWordAt(GLYNT_GamesceneRecords::Record& rxRecord, u32 uOffset, u32 uWord)
{
    for (u32 u = 0; u < 4; ++u)
        rxRecord.at(uOffset + u) = static_cast<u8>(uWord >> (8 * u));
}
} // namespace GamesceneWidgetTestSupport

// Widgets live on the host: the network runs as a server, with the entity system's lists. Whatever a test makes
// goes with the entity system.
class GamesceneWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        ASSERT_TRUE(Tevra_Network::Start(false, true, AcceptAll, AcceptAll, 1, 8, 1, nullptr));
        Tevra_Entity_System::Init();
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }

    static bool AcceptAll(Tevra_Message*) { return true; }
};
