#include "Independent/SpecialFX/PFX/Tevra_RandTree.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"

Tevra_RandTree::~Tevra_RandTree()
{
    DestroyNode(m_pxRoot);
    m_pxRoot = nullptr;
}

void Tevra_RandTree::Resize(Node* pxNode)
{
    pxNode->m_uSize = SizeOf(pxNode->m_pxLeft) + SizeOf(pxNode->m_pxRight) + 1;
}

// True with probability 1 / uOutOf.
bool Tevra_RandTree::Chance(u32 uOutOf)
{
    return Tevra_Random::GetFloat() * static_cast<f32>(uOutOf) < 1.0f;
}

Tevra_RandTree::Node* Tevra_RandTree::MakeNode(u32 uKey)
{
    Node* pxNode = TEVRA_NEW Node;
    if (!pxNode)
        return nullptr;
    pxNode->m_uKey = uKey;
    pxNode->m_iValue = static_cast<s32>(m_uNumberOfNodes);
    pxNode->m_pxLeft = nullptr;
    pxNode->m_pxRight = nullptr;
    pxNode->m_uSize = 1;
    ++m_uNumberOfNodes;
    return pxNode;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_RandTree::Insert
//   At each node on the way down the new key becomes the root of that subtree with probability 1 / (size + 1);
//   otherwise it goes on down. The sizes of the nodes passed grow by one when a node was made below them.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_RandTree::Insert(u32 uKey, s32& riValue)
{
    bool bFound = false;
    riValue = -1;
    m_pxRoot = InsertAt(m_pxRoot, uKey, riValue, bFound);
    return bFound;
}

Tevra_RandTree::Node* Tevra_RandTree::InsertAt(Node* pxNode, u32 uKey, s32& riValue, bool& rbFound)
{
    if (!pxNode)
    {
        Node* pxNew = MakeNode(uKey);
        if (pxNew)
            riValue = pxNew->m_iValue;
        return pxNew;
    }
    if (pxNode->m_uKey == uKey)
    {
        rbFound = true;
        riValue = pxNode->m_iValue;
        return pxNode;
    }
    if (Chance(pxNode->m_uSize + 1))
        return InsertAtRoot(pxNode, uKey, riValue, rbFound);
    const u32 uBefore = m_uNumberOfNodes;
    if (uKey < pxNode->m_uKey)
        pxNode->m_pxLeft = InsertAt(pxNode->m_pxLeft, uKey, riValue, rbFound);
    else
        pxNode->m_pxRight = InsertAt(pxNode->m_pxRight, uKey, riValue, rbFound);
    if (m_uNumberOfNodes != uBefore)
        ++pxNode->m_uSize;
    return pxNode;
}

// Inserts the key into the proper side and rotates it up to the top of this subtree.
Tevra_RandTree::Node* Tevra_RandTree::InsertAtRoot(Node* pxNode, u32 uKey, s32& riValue, bool& rbFound)
{
    if (!pxNode)
    {
        Node* pxNew = MakeNode(uKey);
        if (pxNew)
            riValue = pxNew->m_iValue;
        return pxNew;
    }
    if (pxNode->m_uKey == uKey)
    {
        rbFound = true;
        riValue = pxNode->m_iValue;
        return pxNode;
    }
    const u32 uBefore = m_uNumberOfNodes;
    if (uKey < pxNode->m_uKey)
    {
        pxNode->m_pxLeft = InsertAtRoot(pxNode->m_pxLeft, uKey, riValue, rbFound);
        if (m_uNumberOfNodes == uBefore)
            return pxNode;
        // Right rotation: the new left child comes up.
        Node* pxTop = pxNode->m_pxLeft;
        pxNode->m_pxLeft = pxTop->m_pxRight;
        pxTop->m_pxRight = pxNode;
        Resize(pxNode);
        Resize(pxTop);
        return pxTop;
    }
    pxNode->m_pxRight = InsertAtRoot(pxNode->m_pxRight, uKey, riValue, rbFound);
    if (m_uNumberOfNodes == uBefore)
        return pxNode;
    // Left rotation: the new right child comes up.
    Node* pxTop = pxNode->m_pxRight;
    pxNode->m_pxRight = pxTop->m_pxLeft;
    pxTop->m_pxLeft = pxNode;
    Resize(pxNode);
    Resize(pxTop);
    return pxTop;
}

s32 Tevra_RandTree::Find(u32 uKey) const
{
    const Node* pxNode = m_pxRoot;
    while (pxNode && pxNode->m_uKey != uKey)
        pxNode = uKey < pxNode->m_uKey ? pxNode->m_pxLeft : pxNode->m_pxRight;
    return pxNode ? pxNode->m_iValue : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_RandTree::Join
//   Joins two trees whose keys are all below (a) and above (b) each other: the root of one of them stays on top,
//   chosen with odds in proportion to their sizes.
// ---------------------------------------------------------------------------------------------------------------
Tevra_RandTree::Node* Tevra_RandTree::Join(Node* pxA, Node* pxB)
{
    if (!pxA)
        return pxB;
    if (!pxB)
        return pxA;
    const u32 uSizeA = pxA->m_uSize;
    const u32 uSizeB = pxB->m_uSize;
    if (Tevra_Random::GetFloat() * static_cast<f32>(uSizeA + uSizeB) < static_cast<f32>(uSizeA))
    {
        pxA->m_pxRight = Join(pxA->m_pxRight, pxB);
        Resize(pxA);
        return pxA;
    }
    pxB->m_pxLeft = Join(pxA, pxB->m_pxLeft);
    Resize(pxB);
    return pxB;
}

Tevra_RandTree::Node* Tevra_RandTree::FindValueNode(Node* pxNode, s32 iValue)
{
    if (!pxNode)
        return nullptr;
    if (pxNode->m_iValue == iValue)
        return pxNode;
    Node* pxFound = FindValueNode(pxNode->m_pxLeft, iValue);
    return pxFound ? pxFound : FindValueNode(pxNode->m_pxRight, iValue);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_RandTree::Remove
//   The node gives way to the join of its subtrees; every node above it shrinks by one. Then the node holding the
//   former last value (the new count) takes the removed value, as the table's last entry takes the freed slot.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_RandTree::Remove(u32 uKey)
{
    s32 iValue = -1;
    m_pxRoot = RemoveAt(m_pxRoot, uKey, iValue);
    if (iValue < 0)
        return -1;
    if (Node* pxLast = FindValueNode(m_pxRoot, static_cast<s32>(m_uNumberOfNodes)))
        pxLast->m_iValue = iValue;
    return iValue;
}

Tevra_RandTree::Node* Tevra_RandTree::RemoveAt(Node* pxNode, u32 uKey, s32& riValue)
{
    if (!pxNode)
        return nullptr;
    if (pxNode->m_uKey == uKey)
    {
        riValue = pxNode->m_iValue;
        Node* pxJoined = Join(pxNode->m_pxLeft, pxNode->m_pxRight);
        TEVRA_DELETE(pxNode);
        --m_uNumberOfNodes;
        return pxJoined;
    }
    if (uKey < pxNode->m_uKey)
        pxNode->m_pxLeft = RemoveAt(pxNode->m_pxLeft, uKey, riValue);
    else
        pxNode->m_pxRight = RemoveAt(pxNode->m_pxRight, uKey, riValue);
    if (riValue >= 0)
        --pxNode->m_uSize;
    return pxNode;
}

void Tevra_RandTree::Clear()
{
    TEVRA_ASSERT(m_uNumberOfNodes == GetNumberOfNodesRecursive(), "Mis-match in stored and actual number of nodes");
    DestroyNode(m_pxRoot);
    m_pxRoot = nullptr;
    m_uNumberOfNodes = 0;
}

void Tevra_RandTree::DestroyNode(Node* pxNode)
{
    if (!pxNode)
        return;
    DestroyNode(pxNode->m_pxLeft);
    DestroyNode(pxNode->m_pxRight);
    TEVRA_DELETE(pxNode);
}

u32 Tevra_RandTree::CountNodes(const Node* pxNode)
{
    return pxNode ? 1 + CountNodes(pxNode->m_pxLeft) + CountNodes(pxNode->m_pxRight) : 0;
}

u32 Tevra_RandTree::GetNumberOfNodesRecursive() const
{
    return CountNodes(m_pxRoot);
}

// Keys of the subtree must lie in [uLow, uHigh).
bool Tevra_RandTree::CheckNode(const Node* pxNode, u64 uLow, u64 uHigh)
{
    if (!pxNode)
        return true;
    if (pxNode->m_uKey < uLow || pxNode->m_uKey >= uHigh || pxNode->m_uSize != CountNodes(pxNode))
        return false;
    return CheckNode(pxNode->m_pxLeft, uLow, pxNode->m_uKey) &&
           CheckNode(pxNode->m_pxRight, static_cast<u64>(pxNode->m_uKey) + 1, uHigh);
}

bool Tevra_RandTree::IsConsistent() const
{
    return CheckNode(m_pxRoot, 0, 0x100000000ull) && CountNodes(m_pxRoot) == m_uNumberOfNodes;
}
