#pragma once
// Test support for node links and the path search: node-link records from the content writer with a plain
// default (a straight track, an even pace), a way to patch a word of a record (a count beyond the record's bytes),
// and a fixture that makes nodes and node links through their makers and empties the path search around each test.

#include "GamesceneWidgetTestSupport.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Memory/Tevra_New.h"

#include <cstring>
#include <vector>

namespace GamesceneLinkTestSupport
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
            GamesceneWidgetTestSupport::SetWordAt(rxRecord, static_cast<u32>(uAt + 4 * uWordsOn), uValue);
            return;
        }
    ADD_FAILURE() << "pattern not in the record";
}
} // namespace GamesceneLinkTestSupport

// Nodes and node links made through their makers on the host; the path search holds no records before or after
// each test.
class GamesceneLinkTest : public GamesceneWidgetTest
{
protected:
    void SetUp() override
    {
        GamesceneWidgetTest::SetUp();
        GLYNT_Gamescene_AStar::Reset();
    }
    void TearDown() override
    {
        GLYNT_Gamescene_AStar::Reset();
        GamesceneWidgetTest::TearDown();
    }

    static GLYNT_Gamescene_NodeLink* MakeLink(Tevra_Guid uGuid, const GLYNT_GamesceneRecords::Record& rxRecord)
    {
        return GamesceneWidgetTestSupport::Make<GLYNT_Gamescene_NodeLink>(GLYNT_Gamescene_NodeLink::CreateFromChunk,
                                                                          uGuid, rxRecord);
    }
    static GLYNT_Gamescene_NodeLink* MakeLink(Tevra_Guid uGuid, const GLYNT_GamesceneRecords::NodeLink& rxRecord)
    {
        return MakeLink(uGuid, GLYNT_GamesceneRecords::Write(rxRecord));
    }
    static GLYNT_Gamescene_Node* MakeNode(Tevra_Guid uGuid, const GLYNT_GamesceneRecords::Node& rxRecord)
    {
        return GamesceneWidgetTestSupport::Make<GLYNT_Gamescene_Node>(GLYNT_Gamescene_Node::CreateFromChunk, uGuid,
                                                                      GLYNT_GamesceneRecords::Write(rxRecord));
    }
    // Deletes a widget at once (the entity system would at the frame's end), so that the next search sees the
    // registry without it and its GUID can be made again.
    static void Destroy(Tevra_Entity_Server* pxWidget) { TEVRA_DELETE(pxWidget); }
};
