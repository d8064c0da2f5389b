#pragma once
// Test support for node links and the path search: create-data records of node links and plain nodes as the level
// editor writes them (32-bit little-endian words, the widget part, the navigation-widget part, then the kind's
// part), and a fixture with the server side of the entity system, in which widgets are made through their
// makers.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace GamesceneLinkTest
{
inline u32 Bits(f32 fValue)
{
    u32 uWord;
    std::memcpy(&uWord, &fValue, sizeof(uWord));
    return uWord;
}

// The widget and navigation-widget parts in their newest versions.
struct NavWidgetRecord
{
    Tevra_Vector_3 xPosition;
    u32 uFlags = 0;
    s32 iWaitType = 0;
    std::vector<Tevra_Guid> xLinks;

    void Write(std::vector<u32>& rxWords) const
    {
        rxWords.insert(rxWords.end(), {0u, Bits(xPosition.x), Bits(xPosition.y), Bits(xPosition.z)});
        rxWords.insert(rxWords.end(), {4u, uFlags, static_cast<u32>(iWaitType), static_cast<u32>(xLinks.size())});
        rxWords.insert(rxWords.end(), xLinks.begin(), xLinks.end());
        // Wait time, no animation template, no special action.
        rxWords.insert(rxWords.end(), {Bits(0.0f), 0xFFFFFFFFu, 0u, TEVRA_GUID_UNREGISTERED});
    }
};

// A node in the newest version of its part, facing yaw 0, with nobody standing at it.
inline std::vector<u32> NodeRecord(const NavWidgetRecord& rxNavWidget)
{
    std::vector<u32> xWords;
    rxNavWidget.Write(xWords);
    xWords.insert(xWords.end(), {6u, 0u, 0xFFFFFFFFu, Bits(0.0f), Bits(0.0f), Bits(0.0f), TEVRA_GUID_UNREGISTERED, 0u,
                                 Bits(0.0f), Bits(0.0f), Bits(GLYNT_Gamescene_Node::DEFAULT_ARC),
                                 Bits(GLYNT_Gamescene_Node::DEFAULT_ARC)});
    return xWords;
}

// A node link's record. By default: version 5, a straight track of 4 points along x through (0, 0, 0) and
// (10, 0, 0) (length 10), one speed sample of 1.0, and 2 s from end to end at an even pace.
struct LinkRecord
{
    NavWidgetRecord xNavWidget;
    s32 iVersion = GLYNT_Gamescene_NodeLink::NODELINK_VERSION;
    u32 uFlags = 0;
    Tevra_Guid uTarget = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid uSource = TEVRA_GUID_UNREGISTERED;
    std::vector<Tevra_Vector_3> xPoints = {{-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f},
                                           {20.0f, 0.0f, 0.0f}};
    std::vector<Tevra_Quat> xKeys; // written with flag bit 6
    std::vector<f32> xDistances = {0.0f, 10.0f, 20.0f};
    f32 fDistanceScale = 1.0f;
    Tevra_Guid uGranted = TEVRA_GUID_UNREGISTERED;
    s32 iPauseType = 0;
    // The speed graph record as written, from its form word on.
    std::vector<u32> xSpeedGraph = {GLYNT_Gamescene_NodeLink::GRAPH_FORM_SAMPLES, 1u, 1u, Bits(1.0f)};
    f32 fTimeScale = 0.2f;
    std::vector<GLYNT_Gamescene_NodeLink::DistanceTimeEntry> xEntries = {{0.0f, 0.0f}, {1.0f, 2.0f}};
    // The counts written, when they are to differ from what the record holds (-1: the true count).
    s64 iPointCount = -1;
    s64 iEntryCount = -1;

    // A track of n points along x, one unit apart from x = -1, with its distances.
    void SetStraightTrack(u32 uPoints)
    {
        xPoints.clear();
        xDistances.clear();
        for (u32 u = 0; u < uPoints; ++u)
            xPoints.push_back({static_cast<f32>(u) - 1.0f, 0.0f, 0.0f});
        for (u32 u = 0; u + 1 < uPoints; ++u)
            xDistances.push_back(static_cast<f32>(u));
    }

    std::vector<u32> Words() const
    {
        std::vector<u32> xWords;
        xNavWidget.Write(xWords);
        xWords.insert(xWords.end(), {static_cast<u32>(iVersion), uFlags, uTarget, uSource,
                                     static_cast<u32>(iPointCount >= 0 ? iPointCount : xPoints.size())});
        for (const Tevra_Vector_3& rxPoint : xPoints)
            xWords.insert(xWords.end(), {Bits(rxPoint.x), Bits(rxPoint.y), Bits(rxPoint.z)});
        for (const Tevra_Quat& rxKey : xKeys)
            xWords.insert(xWords.end(), {Bits(rxKey.x), Bits(rxKey.y), Bits(rxKey.z), Bits(rxKey.w)});
        for (const f32 fDistance : xDistances)
            xWords.push_back(Bits(fDistance));
        xWords.insert(xWords.end(), {Bits(fDistanceScale), uGranted});
        if (iVersion >= 2)
            xWords.push_back(static_cast<u32>(iPauseType));
        if (iVersion >= 1)
        {
            xWords.insert(xWords.end(), xSpeedGraph.begin(), xSpeedGraph.end());
            xWords.insert(xWords.end(),
                          {Bits(fTimeScale), static_cast<u32>(iEntryCount >= 0 ? iEntryCount : xEntries.size())});
            for (const auto& rxEntry : xEntries)
                xWords.insert(xWords.end(), {Bits(rxEntry.m_fDistanceProportion), Bits(rxEntry.m_fCumulativeTime)});
        }
        return xWords;
    }
};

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
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }

    static bool AcceptAll(Tevra_Message*) { return true; }

    // The maker's result for the record; what it makes is destroyed with the fixture.
    Tevra_Entity_Server* Make(Tevra_Entity_Server* (*pfnMaker)(Tevra_Guid, Tevra_Chunk_Stream&), Tevra_Guid uGuid,
                              const std::vector<u32>& rxWords)
    {
        Tevra_Chunk_MemoryStream xRecord(static_cast<u32>(rxWords.size() * 4), static_cast<const void*>(rxWords.data()));
        Tevra_Entity_Server* pxMade = pfnMaker(uGuid, xRecord);
        if (pxMade)
            m_xMade.push_back(pxMade);
        return pxMade;
    }
    GLYNT_Gamescene_NodeLink* MakeLink(Tevra_Guid uGuid, const LinkRecord& rxRecord)
    {
        return dynamic_cast<GLYNT_Gamescene_NodeLink*>(
            Make(GLYNT_Gamescene_NodeLink::CreateFromChunk, uGuid, rxRecord.Words()));
    }
    GLYNT_Gamescene_Node* MakeNode(Tevra_Guid uGuid, const NavWidgetRecord& rxRecord)
    {
        return dynamic_cast<GLYNT_Gamescene_Node*>(
            Make(GLYNT_Gamescene_Node::CreateFromChunk, uGuid, NodeRecord(rxRecord)));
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
