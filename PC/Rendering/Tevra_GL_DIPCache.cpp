/*
 * Collects index ranges in a binary tree ordered by index and hands them back as merged runs.
 * Initialise sets the callback and zeroes the capacity, so SetStorage has to follow it before Add
 * can take a node. Add joins a range to a node it touches on the way down, and Flush joins what
 * still meets during an in-order walk. Flush leaves the tree as it was, so the user calls Clear
 * before collecting the next batch.
 */
#include "PC/Rendering/Tevra_GL_DIPCache.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Grows the vertex bounds alone; the callers move the index ends.
void Widen(Tevra_Direct3D_DIPCache::Range& rxRange, const Tevra_Direct3D_DIPCache::Range& rxWith)
{
    rxRange.uMinVertex = rxWith.uMinVertex < rxRange.uMinVertex ? rxWith.uMinVertex : rxRange.uMinVertex;
    rxRange.uMaxVertex = rxWith.uMaxVertex > rxRange.uMaxVertex ? rxWith.uMaxVertex : rxRange.uMaxVertex;
}
} // namespace

void Tevra_Direct3D_DIPCache::Initialise(DrawCallback pfnDraw, void* pUser)
{
    m_pfnDraw = pfnDraw;
    m_pUser = pUser;
    m_uBufferMaxCount = 0;
    m_uCount = 0;
    m_pxRoot = nullptr;
}

void Tevra_Direct3D_DIPCache::SetStorage(Node* pxNodes, Node** ppxStack, u32 uCapacity)
{
    m_pxNodes = pxNodes;
    m_ppxStack = ppxStack;
    m_uBufferMaxCount = uCapacity;
    Clear();
}

void Tevra_Direct3D_DIPCache::Clear()
{
    m_uCount = 0;
    m_pxRoot = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_DIPCache::Add
//   A range that ends where a node starts, or starts where it ends, joins that node; one that shares indices with
//   a node is refused. Otherwise it takes a new node below the last one it passed.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D_DIPCache::Add(const Range& rxRange)
{
    if (rxRange.uFirstIndex == rxRange.uEndIndex)
        return true;
    // ppxLink is the link last followed, so a new node is hung there whether it becomes the root
    // or a child.
    Node** ppxLink = &m_pxRoot;
    while (Node* pxNode = *ppxLink)
    {
        Range& rxNode = pxNode->xRange;
        // The test is strict so that touching ranges reach the join below: for a node 30..60 the
        // range 0..30 does not go left, and the node becomes 0..60.
        if (rxRange.uEndIndex < rxNode.uFirstIndex)
        {
            ppxLink = &pxNode->pxLeft;
            continue;
        }
        if (rxNode.uEndIndex >= rxRange.uFirstIndex)
        {
            if (rxRange.uEndIndex == rxNode.uFirstIndex)
                rxNode.uFirstIndex = rxRange.uFirstIndex;
            else if (rxRange.uFirstIndex == rxNode.uEndIndex)
                rxNode.uEndIndex = rxRange.uEndIndex;
            else
            {
                TEVRA_FAIL("Tevra_Direct3D_DIPCache overlapping draws, this is not supported");
                return false;
            }
            Widen(rxNode, rxRange);
            return true;
        }
        ppxLink = &pxNode->pxRight;
    }
    // Full storage refuses the range and leaves the tree unchanged.
    if (m_uCount >= m_uBufferMaxCount || !m_pxNodes)
        return false;
    Node* pxNew = &m_pxNodes[m_uCount++];
    *pxNew = Node{nullptr, nullptr, rxRange};
    *ppxLink = pxNew;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_DIPCache::Flush
//   An in-order walk keeps one run; a node that meets the run at either end extends it, any other hands the run
//   to the callback and starts the next.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D_DIPCache::Flush()
{
    // The run starts as 0..0, so a first node that starts at index 100 sends an empty run to the
    // callback ahead of its own.
    Range xRun = {0, 0, 0, 0};
    u32 uDepth = 0;
    Node* pxNode = m_pxRoot;
    while (pxNode || uDepth > 0)
    {
        while (pxNode)
        {
            if (!TEVRA_VERIFY(uDepth < m_uBufferMaxCount, "DIPCache has over flown"))
                return true;
            m_ppxStack[uDepth++] = pxNode;
            pxNode = pxNode->pxLeft;
        }
        pxNode = m_ppxStack[--uDepth];
        const Range& rxNode = pxNode->xRange;
        // Nodes can come to meet after they were added: with 0..10 and 20..30 in the tree, adding
        // 10..20 makes the first 0..20, and the two become one run 0..30 here.
        if (rxNode.uFirstIndex == xRun.uEndIndex)
        {
            xRun.uEndIndex = rxNode.uEndIndex;
            Widen(xRun, rxNode);
        }
        else if (rxNode.uEndIndex == xRun.uFirstIndex)
        {
            xRun.uFirstIndex = rxNode.uFirstIndex;
            Widen(xRun, rxNode);
        }
        else
        {
            if (m_pfnDraw)
                m_pfnDraw(xRun, m_pUser);
            xRun = rxNode;
        }
        pxNode = pxNode->pxRight;
    }
    if (m_pfnDraw)
        m_pfnDraw(xRun, m_pUser);
    return true;
}

bool Tevra_Direct3D_DIPCache::IsEmpty() const
{
    return !m_pxRoot || m_pxRoot->xRange.uFirstIndex == m_pxRoot->xRange.uEndIndex;
}
