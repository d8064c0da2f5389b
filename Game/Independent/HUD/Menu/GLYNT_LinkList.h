#pragma once
// GLYNT_LinkList: the menu system's doubly linked list of pointers. The front is the first element, the back the
// last; each node is allocated on its own. A pointer is held at most once: adding one that is already there is
// reported and refused, so that no later removal frees a node twice.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Core/Memory/Tevra_New.h"

template <typename T>
class GLYNT_LinkList
{
public:
    class Node
    {
    public:
        Node* Next() const { return m_pxNext; }
        Node* Prev() const { return m_pxPrev; }
        T* Data() const { return m_pxData; }

    private:
        friend class GLYNT_LinkList;
        Node* m_pxNext = nullptr; // toward the back
        Node* m_pxPrev = nullptr; // toward the front
        T* m_pxData = nullptr;
    };

    GLYNT_LinkList() = default;
    GLYNT_LinkList(const GLYNT_LinkList&) = delete;
    GLYNT_LinkList& operator=(const GLYNT_LinkList&) = delete;
    ~GLYNT_LinkList() { Clear(); }

    Node* Front() const { return m_pxFront; }
    Node* Back() const { return m_pxBack; }
    bool IsEmpty() const { return m_pxFront == nullptr; }

    Node* Find(const T* pxData) const
    {
        for (Node* pxNode = m_pxFront; pxNode; pxNode = pxNode->m_pxNext)
        {
            if (pxNode->m_pxData == pxData)
                return pxNode;
        }
        return nullptr;
    }

    u32 GetCount() const
    {
        u32 uCount = 0;
        for (Node* pxNode = m_pxFront; pxNode; pxNode = pxNode->m_pxNext)
            ++uCount;
        return uCount;
    }

    // The adders answer false (after the report) when the pointer is already held.
    bool PushFront(T* pxNew) { return InsertBefore(m_pxFront, pxNew); }
    bool PushBack(T* pxNew) { return InsertAfter(m_pxBack, pxNew); }

    // A null node inserts at the front.
    bool InsertBefore(Node* pxNode, T* pxNew)
    {
        if (!TEVRA_VERIFY(!Find(pxNew), "Item already in the list."))
            return false;
        Node* pxPrev = pxNode ? pxNode->m_pxPrev : nullptr;
        Node* pxNext = pxNode ? pxNode : m_pxFront;
        return Link(pxPrev, pxNext, pxNew);
    }

    // A null node inserts at the back.
    bool InsertAfter(Node* pxNode, T* pxNew)
    {
        if (!TEVRA_VERIFY(!Find(pxNew), "Item already in the list."))
            return false;
        Node* pxPrev = pxNode ? pxNode : m_pxBack;
        Node* pxNext = pxNode ? pxNode->m_pxNext : nullptr;
        return Link(pxPrev, pxNext, pxNew);
    }

    void RemoveNode(Node* pxNode)
    {
        if (!pxNode)
            return;
        TEVRA_ASSERT(Find(pxNode->m_pxData) == pxNode, "Item not in the list.");
        Node* pxPrev = pxNode->m_pxPrev;
        Node* pxNext = pxNode->m_pxNext;
        CheckLink(pxPrev, pxNode);
        CheckLink(pxNode, pxNext);
        (pxPrev ? pxPrev->m_pxNext : m_pxFront) = pxNext;
        (pxNext ? pxNext->m_pxPrev : m_pxBack) = pxPrev;
        TEVRA_DELETE(pxNode);
    }

    // False (after the report) when the pointer is not held.
    bool Remove(const T* pxData)
    {
        Node* pxNode = Find(pxData);
        if (!TEVRA_VERIFY(pxNode, "Item not found in the list. Can't remove it."))
            return false;
        RemoveNode(pxNode);
        return true;
    }

    void Clear()
    {
        Node* pxNode = m_pxFront;
        while (pxNode)
        {
            Node* pxNext = pxNode->m_pxNext;
            TEVRA_DELETE(pxNode);
            pxNode = pxNext;
        }
        m_pxFront = nullptr;
        m_pxBack = nullptr;
    }

private:
    static void CheckLink(const Node* pxPrev, const Node* pxNext)
    {
        TEVRA_ASSERT(!pxNext || pxNext->m_pxPrev == pxPrev, "List with broken link.");
        TEVRA_ASSERT(!pxPrev || pxPrev->m_pxNext == pxNext, "List with broken link.");
    }

    bool Link(Node* pxPrev, Node* pxNext, T* pxNew)
    {
        CheckLink(pxPrev, pxNext);
        Node* pxNode = TEVRA_NEW Node;
        if (!TEVRA_VERIFY(pxNode, "Out of memory"))
            return false;
        pxNode->m_pxData = pxNew;
        pxNode->m_pxPrev = pxPrev;
        pxNode->m_pxNext = pxNext;
        (pxPrev ? pxPrev->m_pxNext : m_pxFront) = pxNode;
        (pxNext ? pxNext->m_pxPrev : m_pxBack) = pxNode;
        return true;
    }

    Node* m_pxBack = nullptr;
    Node* m_pxFront = nullptr;
};
