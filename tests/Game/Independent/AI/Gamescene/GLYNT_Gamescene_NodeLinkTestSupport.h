#pragma once
// Test support for node links and the path search: level records of node links and nodes from the content writer,
// a way to patch a word of a record (a count beyond the record's bytes), and a fixture with the server side of the
// entity system, in which widgets are made through their makers.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace GamesceneLinkTest
{
namespace Records = GLYNT_GamesceneRecords;

inline u32 Bits(f32 fValue)
{
    u32 uWord;
    std::memcpy(&uWord, &fValue, sizeof(uWord));
    return uWord;
}

// A track of n points along x, one unit apart from x = -1, with its distances: the curve runs from x = 0 to
// x = n - 3.
inline void SetStraightTrack(Records::NodeLink& rxLink, u32 uPoints)
{
    rxLink.xTrackPoints.clear();
    rxLink.xCumulativeDistances.clear();
    for (u32 u = 0; u < uPoints; ++u)
        rxLink.xTrackPoints.push_back({static_cast<f32>(u) - 1.0f, 0.0f, 0.0f});
    for (u32 u = 0; u + 1 < uPoints; ++u)
        rxLink.xCumulativeDistances.push_back(static_cast<f32>(u));
}

// A link in the newest version: a straight track of 4 points along x through (0, 0, 0) and (10, 0, 0) (length
// 10), one speed sample of 1.0, and 2 s from end to end at an even pace.
inline Records::NodeLink DefaultLink()
{
    Records::NodeLink xLink;
    xLink.xTrackPoints = {{-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}};
    xLink.xCumulativeDistances = {0.0f, 10.0f, 20.0f};
    xLink.fTimeScale = 0.2f;
    xLink.xDistanceTime = {{0.0f, 0.0f}, {1.0f, 2.0f}};
    return xLink;
}

// Overwrites the word uWordsOn words after the first place where the record holds the pattern's words.
inline void PatchAfter(Records::Record& rxRecord, const std::vector<u32>& rxPattern, u32 uWordsOn, u32 uValue)
{
    const std::size_t uPatternBytes = rxPattern.size() * 4;
    for (std::size_t uAt = 0; uAt + uPatternBytes <= rxRecord.size(); uAt += 4)
        if (std::memcmp(rxRecord.data() + uAt, rxPattern.data(), uPatternBytes) == 0)
        {
            ASSERT_LE(uAt + 4 * (uWordsOn + 1), rxRecord.size());
            std::memcpy(rxRecord.data() + uAt + 4 * uWordsOn, &uValue, 4);
            return;
        }
    FAIL() << "pattern not in the record";
}

// Widgets live on the server: the network runs as a host, with the entity system's lists.
class GamesceneWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        ASSERT_TRUE(Tevra_Network::Start(false, true, AcceptAll, AcceptAll, 1, 8, 1, nullptr));
        Tevra_Entity_System::Init();
        GLYNT_Gamescene_AStar::Reset();
    }
    void TearDown() override
    {
        GLYNT_Gamescene_AStar::Reset();
        for (Tevra_Entity_Server* pxWidget : m_xMade)
            TEVRA_DELETE(pxWidget);
        m_xMade.clear();
        Tevra_Entity_System::Shutdown();
        // The registries keep the storage they grew to while they held the test's widgets: it is given back, so
        // that the test leaves the engine as it found it.
        GLYNT_Gamescene_Widget::GetList().Initialise(GLYNT_Gamescene_Widget::LOG2_BUCKETS);
        GLYNT_Gamescene_NavWidget::GetList().Initialise(GLYNT_Gamescene_Widget::LOG2_BUCKETS);
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }

    static bool AcceptAll(Tevra_Message*) { return true; }

    // The maker's result for the record; what it makes is destroyed with the fixture.
    Tevra_Entity_Server* Make(Tevra_Entity_Server* (*pfnMaker)(Tevra_Guid, Tevra_Chunk_Stream&), Tevra_Guid uGuid,
                              const Records::Record& rxRecord)
    {
        Tevra_Chunk_MemoryStream xRecord(static_cast<u32>(rxRecord.size()), static_cast<const void*>(rxRecord.data()));
        Tevra_Entity_Server* pxMade = pfnMaker(uGuid, xRecord);
        if (pxMade)
            m_xMade.push_back(pxMade);
        return pxMade;
    }
    GLYNT_Gamescene_NodeLink* MakeLink(Tevra_Guid uGuid, const Records::NodeLink& rxRecord)
    {
        return dynamic_cast<GLYNT_Gamescene_NodeLink*>(
            Make(GLYNT_Gamescene_NodeLink::CreateFromChunk, uGuid, Records::Write(rxRecord)));
    }
    GLYNT_Gamescene_Node* MakeNode(Tevra_Guid uGuid, const Records::Node& rxRecord)
    {
        return dynamic_cast<GLYNT_Gamescene_Node*>(
            Make(GLYNT_Gamescene_Node::CreateFromChunk, uGuid, Records::Write(rxRecord)));
    }
    // Destroys one widget made here before the fixture ends.
    void Destroy(Tevra_Entity_Server* pxWidget)
    {
        for (auto xIt = m_xMade.begin(); xIt != m_xMade.end(); ++xIt)
            if (*xIt == pxWidget)
            {
                m_xMade.erase(xIt);
                break;
            }
        TEVRA_DELETE(pxWidget);
    }

    std::vector<Tevra_Entity_Server*> m_xMade;
};
} // namespace GamesceneLinkTest
