#pragma once
// Records by 32-bit key (usually a name hash): an unbalanced binary search tree, keys compared unsigned, smaller
// keys to the left. Each node carries its key, a record pointer and a number: the handle taken from the tree's
// own handle list when it was made with one, otherwise the node's creation number 0, 1, 2, ...
//
// A traversal visits the left subtree, the right subtree, then the node. While one runs the tree's shape must
// hold still: additions and replacements are refused, and removals are queued (up to the capacity given at
// construction) and carried out when the outermost traversal ends. The tree never owns its records unless asked
// to delete them (DeleteAll).

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <type_traits>

template <class T = void> class Tevra_HashTree
{
public:
    class Node
    {
    public:
        u32 GetKey() const { return m_uKey; }
        s32 GetHandle() const { return m_iHandle; }
        T* GetRecord() const { return m_pxRecord; }

    private:
        friend class Tevra_HashTree;
        u32 m_uKey;
        s32 m_iHandle;
        T* m_pxRecord;
        Node* m_pxLeft;  // keys below
        Node* m_pxRight; // keys above
    };

    // uMaxDeferredRemovals: how many removals a traversal may queue. uHandleCount: the size of the handle list
    // that numbers the nodes (and limits their number), or 0 for creation numbers.
    explicit Tevra_HashTree(u32 uMaxDeferredRemovals = 16, u32 uHandleCount = 0)
        : m_uMaxDeferredRemovals(uMaxDeferredRemovals)
    {
        if (uHandleCount)
            m_pxHandleList = TEVRA_NEW Tevra_HandleList(uHandleCount);
    }
    ~Tevra_HashTree()
    {
        DestroyNode(m_pxRoot);
        m_pxRoot = nullptr;
        TEVRA_DELETE(m_pxHandleList);
        TEVRA_DELETE_ARRAY(m_puDeferredRemovals);
    }
    Tevra_HashTree(const Tevra_HashTree&) = delete;
    Tevra_HashTree& operator=(const Tevra_HashTree&) = delete;

    // The record of a key, or none.
    T* Find(u32 uKey) const
    {
        const Node* pxNode = FindNode(uKey);
        return pxNode ? pxNode->m_pxRecord : nullptr;
    }
    // The record of a name (by its name hash).
    T* FindByName(const char* szSearchName) const
    {
        if (!TEVRA_VERIFY(szSearchName, "No name to search for"))
            return nullptr;
        return Find(Tevra_HashName(szSearchName));
    }
    // The node's handle (or creation number) of a key, or -1.
    s32 FindHandle(u32 uKey) const
    {
        const Node* pxNode = FindNode(uKey);
        return pxNode ? pxNode->m_iHandle : TEVRA_INVALID_HANDLE;
    }

    // True with the node's handle when the key is present. Otherwise, when bAdd is set, makes the node at its
    // leaf and gives its new handle; the answer is then false, as it is without bAdd (handle -1). No node is made
    // during a traversal, when the handle list is full ("No more space!") or when memory runs out.
    bool FindOrAdd(u32 uKey, bool bAdd, s32& riHandle)
    {
        Node** ppxLink = FindLink(uKey);
        if (*ppxLink)
        {
            riHandle = (*ppxLink)->m_iHandle;
            return true;
        }
        riHandle = TEVRA_INVALID_HANDLE;
        if (bAdd)
            if (Node* pxNode = NewNodeAt(ppxLink, uKey, nullptr))
                riHandle = pxNode->m_iHandle;
        return false;
    }

    // Adds a record under a new key; false (nothing added) when the key is present or no node can be made.
    bool Add(u32 uKey, T* pxRecord)
    {
        Node** ppxLink = FindLink(uKey);
        if (*ppxLink)
            return false;
        return NewNodeAt(ppxLink, uKey, pxRecord) != nullptr;
    }

    // Sets the record of a key, adding the key when missing; refused during a traversal.
    bool Replace(u32 uKey, T* pxRecord)
    {
        if (!TEVRA_VERIFY(!m_uTraversalDepth, "Cannot replace a hash-tree node during a traversal."))
            return false;
        Node** ppxLink = FindLink(uKey);
        if (*ppxLink)
        {
            (*ppxLink)->m_pxRecord = pxRecord;
            return true;
        }
        return NewNodeAt(ppxLink, uKey, pxRecord) != nullptr;
    }

    // Removes a key's node (its record is untouched); during a traversal the removal is queued. False when the
    // key is absent or the queue is full.
    bool Remove(u32 uKey)
    {
        if (m_uTraversalDepth)
            return DeferRemoval(uKey);
        Node** ppxLink = FindLink(uKey);
        Node* pxNode = *ppxLink;
        if (!pxNode)
            return false;
        if (pxNode->m_pxLeft && pxNode->m_pxRight)
        {
            // Two subtrees: the smallest key of the right subtree takes this node's place in the order.
            Node** ppxSuccessorLink = &pxNode->m_pxRight;
            while ((*ppxSuccessorLink)->m_pxLeft)
                ppxSuccessorLink = &(*ppxSuccessorLink)->m_pxLeft;
            Node* pxSuccessor = *ppxSuccessorLink;
            *ppxSuccessorLink = pxSuccessor->m_pxRight;
            pxSuccessor->m_pxLeft = pxNode->m_pxLeft;
            pxSuccessor->m_pxRight = pxNode->m_pxRight;
            *ppxLink = pxSuccessor;
        }
        else
        {
            *ppxLink = pxNode->m_pxLeft ? pxNode->m_pxLeft : pxNode->m_pxRight;
        }
        FreeNode(pxNode);
        return true;
    }

    // Calls xFunction(node) for every node, children first. A function that returns bool stops the traversal by
    // returning false; the result is false when it was stopped.
    template <class F> bool Traverse(F&& xFunction)
    {
        ++m_uTraversalDepth;
        const bool bCompleted = TraverseNode(m_pxRoot, xFunction);
        if (--m_uTraversalDepth == 0)
            RunDeferredRemovals();
        return bCompleted;
    }

    // Frees every node; refused during a traversal. DeleteAll also deletes every record (made with TEVRA_NEW).
    void RemoveAll()
    {
        if (!TEVRA_VERIFY(!m_uTraversalDepth, "Cannot remove hash-tree nodes during a traversal."))
            return;
        DestroyNode(m_pxRoot);
        m_pxRoot = nullptr;
        m_uCreated = 0;
    }
    void DeleteAll()
    {
        static_assert(!std::is_void_v<T>, "records of unknown type cannot be deleted");
        if (!TEVRA_VERIFY(!m_uTraversalDepth, "Cannot remove hash-tree nodes during a traversal."))
            return;
        Traverse([](const Node& xNode) {
            T* pxRecord = xNode.m_pxRecord;
            TEVRA_DELETE(pxRecord);
        });
        RemoveAll();
    }

    u32 GetNodeCount() const { return m_uNodeCount; }
    bool IsTraversing() const { return m_uTraversalDepth != 0; }

private:
    const Node* FindNode(u32 uKey) const
    {
        const Node* pxNode = m_pxRoot;
        while (pxNode && pxNode->m_uKey != uKey)
            pxNode = uKey < pxNode->m_uKey ? pxNode->m_pxLeft : pxNode->m_pxRight;
        return pxNode;
    }

    // The link that holds the key's node, or the empty leaf link where it belongs.
    Node** FindLink(u32 uKey)
    {
        Node** ppxLink = &m_pxRoot;
        while (*ppxLink && (*ppxLink)->m_uKey != uKey)
            ppxLink = uKey < (*ppxLink)->m_uKey ? &(*ppxLink)->m_pxLeft : &(*ppxLink)->m_pxRight;
        return ppxLink;
    }

    Node* NewNodeAt(Node** ppxLink, u32 uKey, T* pxRecord)
    {
        if (!TEVRA_VERIFY(!m_uTraversalDepth, "Cannot add a hash-tree node during a traversal."))
            return nullptr;
        // The handle comes first: a node without one would answer later look-ups with -1.
        s32 iHandle = static_cast<s32>(m_uCreated);
        if (m_pxHandleList)
        {
            const bool bSuccess = m_pxHandleList->AllocateHandle(iHandle);
            TEVRA_ASSERT(bSuccess, "No more space!");
            if (!bSuccess)
                return nullptr;
        }
        void* pNode = Tevra_OperatorNew(sizeof(Node), __FILE__, __LINE__);
        if (!pNode)
        {
            if (m_pxHandleList)
                m_pxHandleList->FreeHandle(iHandle);
            return nullptr;
        }
        Node* pxNode = new (pNode) Node;
        pxNode->m_uKey = uKey;
        pxNode->m_iHandle = iHandle;
        pxNode->m_pxRecord = pxRecord;
        pxNode->m_pxLeft = nullptr;
        pxNode->m_pxRight = nullptr;
        *ppxLink = pxNode;
        ++m_uNodeCount;
        ++m_uCreated;
        return pxNode;
    }

    void FreeNode(Node* pxNode)
    {
        if (m_pxHandleList)
            m_pxHandleList->FreeHandle(pxNode->m_iHandle);
        --m_uNodeCount;
        pxNode->~Node();
        Tevra_OperatorDelete(pxNode);
    }

    // Destroys both subtrees, then frees the node.
    void DestroyNode(Node* pxNode)
    {
        if (!pxNode)
            return;
        DestroyNode(pxNode->m_pxLeft);
        DestroyNode(pxNode->m_pxRight);
        FreeNode(pxNode);
    }

    template <class F> static bool TraverseNode(Node* pxNode, F& xFunction)
    {
        if (!pxNode)
            return true;
        if (!TraverseNode(pxNode->m_pxLeft, xFunction) || !TraverseNode(pxNode->m_pxRight, xFunction))
            return false;
        if constexpr (std::is_same_v<decltype(xFunction(*pxNode)), bool>)
            return xFunction(*pxNode);
        else
            xFunction(*pxNode);
        return true;
    }

    bool DeferRemoval(u32 uKey)
    {
        if (!m_puDeferredRemovals && m_uMaxDeferredRemovals)
            m_puDeferredRemovals = TEVRA_NEW_ARRAY(u32, m_uMaxDeferredRemovals);
        if (!TEVRA_VERIFY(m_puDeferredRemovals && m_uNumDeferredRemovals < m_uMaxDeferredRemovals,
                          "Too many hash-tree removals during a traversal."))
            return false;
        m_puDeferredRemovals[m_uNumDeferredRemovals++] = uKey;
        return true;
    }

    void RunDeferredRemovals()
    {
        const u32 uCount = m_uNumDeferredRemovals;
        m_uNumDeferredRemovals = 0;
        for (u32 u = 0; u < uCount; ++u)
            Remove(m_puDeferredRemovals[u]);
    }

    Node* m_pxRoot = nullptr;
    Tevra_HandleList* m_pxHandleList = nullptr;
    u32 m_uNodeCount = 0;
    u32 m_uCreated = 0; // creation numbers: never reused while nodes remain
    u32 m_uTraversalDepth = 0;
    u32* m_puDeferredRemovals = nullptr;
    u32 m_uNumDeferredRemovals = 0;
    u32 m_uMaxDeferredRemovals = 0;
};
