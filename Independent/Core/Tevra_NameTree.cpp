/*
 * Maps names to indices through an unbalanced binary search tree. Add and Find descend by the same
 * Compare, so a name is found by the rule that placed it. The compare mode is set at construction
 * and must stay fixed while nodes exist, since their positions depend on it. Names added in sorted
 * order form one long chain, which lengthens searches and deepens the recursive walks.
 */
#include "Independent/Core/Tevra_NameTree.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

namespace
{
char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The part of a file name that identifies it: up to and including its last '.', or all of it.
std::size_t ComparedLength(const char* pcName)
{
    // "a.b.c" gives 4, the stop included, while "abc" without a stop gives its full 3.
    const char* pcLastStop = std::strrchr(pcName, '.');
    return pcLastStop ? static_cast<std::size_t>(pcLastStop - pcName) + 1 : std::strlen(pcName);
}
} // namespace

Tevra_NameTree::Tevra_NameTree(u32 uMaxNames, eCompare eMode) : m_uMaxNames(uMaxNames), m_eMode(eMode)
{
}

Tevra_NameTree::~Tevra_NameTree()
{
    RemoveAll();
}

int Tevra_NameTree::Compare(const char* pcName, const char* pcStored) const
{
    if (m_eMode == COMPARE_EXACT)
        return std::strcmp(pcName, pcStored);
    // Both names are cut at their last '.', so the order stays consistent whatever their extensions.
    const std::size_t uNameLength = ComparedLength(pcName);
    const std::size_t uStoredLength = ComparedLength(pcStored);
    for (std::size_t u = 0; u < uNameLength && u < uStoredLength; ++u)
    {
        // Compared as unsigned bytes, so that the order does not depend on whether char is signed.
        const unsigned char ucName = static_cast<unsigned char>(FoldCase(pcName[u]));
        const unsigned char ucStored = static_cast<unsigned char>(FoldCase(pcStored[u]));
        if (ucName != ucStored)
            return ucName < ucStored ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter comes first: "Anim" (4) sorts before
    // "Anim.dat" (5), so they are two names.
    return uNameLength == uStoredLength ? 0 : (uNameLength < uStoredLength ? -1 : 1);
}

bool Tevra_NameTree::Add(const char* pcName, bool bAddIfMissing, s32& riIndex)
{
    riIndex = TEVRA_INVALID_HANDLE;
    if (!TEVRA_VERIFY(pcName, "No name given"))
        return false;
    // Following the address of the link, not the node, leaves ppxLink at the null link where a new
    // node belongs, be it the root or a child.
    Node** ppxLink = &m_pxRoot;
    while (Node* pxNode = *ppxLink)
    {
        const int iOrder = Compare(pcName, pxNode->m_pcName);
        if (iOrder == 0)
        {
            riIndex = pxNode->m_iIndex;
            return true;
        }
        ppxLink = iOrder < 0 ? &pxNode->m_pxLeft : &pxNode->m_pxRight;
    }
    if (!bAddIfMissing)
        return false;
    // Checked after the search, so a full tree still finds the names it has.
    if (!TEVRA_VERIFY(m_uCount < m_uMaxNames, "No more space!"))
        return false;

    const std::size_t uLength = std::strlen(pcName);
    char* pcCopy = TEVRA_NEW_ARRAY(char, uLength + 1);
    void* pNode = pcCopy ? Tevra_OperatorNew(sizeof(Node), __FILE__, __LINE__) : nullptr;
    // A null pNode covers the failure of either allocation; the name copy is released here.
    if (!TEVRA_VERIFY(pNode, "Out of memory"))
    {
        TEVRA_DELETE_ARRAY(pcCopy);
        return false;
    }
    std::memcpy(pcCopy, pcName, uLength + 1);
    Node* pxNode = new (pNode) Node;
    pxNode->m_pcName = pcCopy;
    // The count before the increment is the new index, so indices have no gaps.
    pxNode->m_iIndex = static_cast<s32>(m_uCount++);
    pxNode->m_pxLeft = nullptr;
    pxNode->m_pxRight = nullptr;
    *ppxLink = pxNode;
    riIndex = pxNode->m_iIndex;
    // False also for a fresh name; a valid riIndex tells it apart from a failure.
    return false;
}

s32 Tevra_NameTree::Find(const char* pcName) const
{
    if (!pcName)
        return TEVRA_INVALID_HANDLE;
    for (const Node* pxNode = m_pxRoot; pxNode;)
    {
        const int iOrder = Compare(pcName, pxNode->m_pcName);
        if (iOrder == 0)
            return pxNode->m_iIndex;
        pxNode = iOrder < 0 ? pxNode->m_pxLeft : pxNode->m_pxRight;
    }
    return TEVRA_INVALID_HANDLE;
}

void Tevra_NameTree::DestroyNode(Node* pxNode)
{
    if (!pxNode)
        return;
    // The children go first, because their links are read from this node.
    DestroyNode(pxNode->m_pxLeft);
    DestroyNode(pxNode->m_pxRight);
    TEVRA_DELETE_ARRAY(pxNode->m_pcName);
    pxNode->~Node();
    Tevra_OperatorDelete(pxNode);
}

void Tevra_NameTree::RemoveAll()
{
    DestroyNode(m_pxRoot);
    m_pxRoot = nullptr;
    m_uCount = 0;
}

// Names added as b, a, c are visited as a, c, b: neither sorted nor in index order.
void Tevra_NameTree::VisitNode(const Node* pxNode, VisitFunction pfnVisit, void* pUser)
{
    if (!pxNode)
        return;
    VisitNode(pxNode->m_pxLeft, pfnVisit, pUser);
    VisitNode(pxNode->m_pxRight, pfnVisit, pUser);
    pfnVisit(*pxNode, pUser);
}

void Tevra_NameTree::TraverseRaw(VisitFunction pfnVisit, void* pUser) const
{
    VisitNode(m_pxRoot, pfnVisit, pUser);
}
