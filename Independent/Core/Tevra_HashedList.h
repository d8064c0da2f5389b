#pragma once
// Objects by 32-bit GUID: 2^n buckets (n <= 15) of linked nodes {object, GUID, links}; an object's bucket is
// GUID AND (bucket count - 1) and new nodes go to the front of their bucket. The list never owns its objects.
//
// The buckets give the walking order. Lookups by GUID go through an index beside them, sized to the number of
// GUIDs listed (it doubles as the list grows), so a lookup costs the same with ten objects or ten thousand
// whatever the bucket count: an open-addressed table from each listed GUID to the newest object with that GUID
// and the number of nodes that have it. A slot is 16 bytes and holds the object itself, so a lookup that hits
// reads one slot and then the object, never a node; the newest node of each slot is kept in a second array of the
// same length that only adding and removing read. Each slot and node keeps the GUID its object had when it was
// added, so a lookup that misses never reads an object; an object's GUID must not change while it is listed.
//
// Nodes come from blocks the list keeps: a removed node goes on a free list for the next add, and the blocks
// are given back when the list is shut down (or initialised again), so adding and removing cost no trip to the
// heap once the list has held that many objects.
//
// T provides `u32 GetGuid() const`. Objects that provide `bool IsDestroyPending() const` (entities: flag bit 0)
// can be passed over by lookups and iterators; a list made with bAlwaysSkipDestroyed always passes over them.
// TEVRA_GUID_UNREGISTERED marks an object without a GUID: it is never found.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_Poison.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Prefetch.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"

template <class T> class Tevra_HashedList
{
public:
    struct Node
    {
        T* m_pxObject;
        Node* m_pxNext;
        Node* m_pxPrev;
        u32 m_uGuid; // the object's GUID when it was added
    };

    // An empty list without buckets: Initialise gives it its size.
    Tevra_HashedList() = default;
    explicit Tevra_HashedList(u32 uLog2HashSize, bool bAlwaysSkipDestroyed = false)
        : m_bAlwaysSkipDestroyed(bAlwaysSkipDestroyed)
    {
        Initialise(uLog2HashSize);
    }
    ~Tevra_HashedList() { Shutdown(); }
    Tevra_HashedList(const Tevra_HashedList&) = delete;
    Tevra_HashedList& operator=(const Tevra_HashedList&) = delete;

    // Allocates 2^n cleared buckets (n is limited to 15). A list that was in use is emptied first.
    void Initialise(u32 uLog2HashSize)
    {
        TEVRA_ASSERT(uLog2HashSize <= 15, "Unexpected hash size (actual size == 1<<hashSize)");
        if (uLog2HashSize > 15)
            uLog2HashSize = 15;
        Shutdown();
        const u32 uBuckets = 1u << uLog2HashSize;
        void* pBuckets = Tevra_OperatorNewArray(uBuckets * sizeof(Node*), __FILE__, __LINE__, 0);
        if (!TEVRA_VERIFY(pBuckets, "Out of memory"))
            return;
        m_ppxBuckets = static_cast<Node**>(pBuckets);
        for (u32 u = 0; u < uBuckets; ++u)
            m_ppxBuckets[u] = nullptr;
        m_uBucketCount = uBuckets;
    }

    // Frees every node, the buckets and the index; the objects are untouched.
    void Shutdown()
    {
        while (NodeBlock* pxBlock = m_pxNodeBlocks)
        {
            m_pxNodeBlocks = pxBlock->m_pxNext;
            TEVRA_UNPOISON(pxBlock, NODE_BLOCK_HEADER + pxBlock->m_uNodes * sizeof(Node));
            Tevra_OperatorDeleteArray(pxBlock);
        }
        m_pxFreeNodes = nullptr;
        m_uNextBlockNodes = FIRST_BLOCK_NODES;
        if (m_ppxBuckets)
            Tevra_OperatorDeleteArray(m_ppxBuckets);
        if (m_pxIndex)
            Tevra_OperatorDeleteArray(m_pxIndex);
        m_ppxBuckets = nullptr;
        m_uBucketCount = 0;
        m_uCount = 0;
        m_pxIndex = nullptr;
        m_ppxIndexNodes = nullptr;
        m_uIndexSlots = 0;
        m_uIndexUsed = 0;
    }

    // Puts the object at the front of its bucket and returns its node (none when the list has no buckets or no
    // node can be had). An object whose GUID is listed already is reported and listed all the same.
    Node* Add(T* pxObject)
    {
        if (!TEVRA_VERIFY(pxObject, "No object to add") || !TEVRA_VERIFY(m_ppxBuckets, "Hashed list not initialised"))
            return nullptr;
        const u32 uGuid = pxObject->GetGuid();
        IndexSlot* pxSlot = nullptr;
        if (uGuid != TEVRA_GUID_UNREGISTERED)
        {
            if (!TEVRA_VERIFY(ReserveIndexSlot(), "Out of memory"))
                return nullptr;
            // One probe finds the GUID's slot, or the empty slot it would take.
            pxSlot = SlotFor(uGuid);
            // One being destroyed may still be listed: a level's record (or a save's) can bring its GUID back.
            if (pxSlot->m_pxNewest)
                TEVRA_ASSERT(!FindObject(pxObject->GetGuid(), true), "object already exists in list");
        }
        void* pNode = TakeNode();
        if (!TEVRA_VERIFY(pNode, "Out of memory"))
            return nullptr;
        Node*& rpxHead = m_ppxBuckets[BucketOf(uGuid)];
        Node* pxNode = new (pNode) Node{pxObject, rpxHead, nullptr, uGuid};
        if (rpxHead)
            rpxHead->m_pxPrev = pxNode;
        rpxHead = pxNode;
        ++m_uCount;
        if (pxSlot)
        {
            // The new node is at the front of its bucket: the newest with its GUID.
            if (pxSlot->m_pxNewest)
            {
                ++pxSlot->m_uNodes;
            }
            else
            {
                pxSlot->m_uGuid = uGuid;
                pxSlot->m_uNodes = 1;
                ++m_uIndexUsed;
            }
            SetNewest(pxSlot, pxNode);
        }
        return pxNode;
    }

    // Unlinks the node that holds this very object; true when it was listed. A missing object asserts
    // "Node not found" unless bAssertIfMissing is false.
    bool Remove(T* pxObject, bool bAssertIfMissing = true)
    {
        IndexSlot* pxSlot = nullptr;
        Node* pxNode = pxObject && m_ppxBuckets ? NodeOf(pxObject, &pxSlot) : nullptr;
        if (pxNode)
        {
            if (pxNode->m_pxPrev)
                pxNode->m_pxPrev->m_pxNext = pxNode->m_pxNext;
            else
                m_ppxBuckets[BucketOf(pxNode->m_uGuid)] = pxNode->m_pxNext;
            if (pxNode->m_pxNext)
                pxNode->m_pxNext->m_pxPrev = pxNode->m_pxPrev;
            if (pxNode->m_uGuid != TEVRA_GUID_UNREGISTERED)
            {
                if (!pxSlot || pxSlot->m_uGuid != pxNode->m_uGuid)
                    pxSlot = FindSlot(pxNode->m_uGuid);
                IndexRemove(pxSlot, pxNode);
            }
            GiveNode(pxNode);
            --m_uCount;
        }
        if (bAssertIfMissing)
            TEVRA_ASSERT(pxNode != nullptr, "Node not found");
        return pxNode != nullptr;
    }

    // The newest object listed with that GUID; none for GUID 999. Destroy-pending objects are passed over when
    // asked (or always, for lists made so).
    T* FindObject(u32 uGuid, bool bSkipDestroyed = false) const
    {
        if (uGuid == TEVRA_GUID_UNREGISTERED || !m_ppxBuckets)
            return nullptr;
        const IndexSlot* pxSlot = FindSlot(uGuid);
        if (!pxSlot)
            return nullptr;
        if (!IsSkipped(pxSlot->m_pxNewest, bSkipDestroyed))
            return pxSlot->m_pxNewest;
        Node* pxNode = NewestNodeOf(pxSlot);
        // Older nodes with the same GUID follow the newest in its bucket.
        for (u32 uLeft = pxSlot->m_uNodes - 1; uLeft > 0; --uLeft)
        {
            pxNode = NextWithGuid(pxNode);
            if (!IsSkipped(pxNode->m_pxObject, bSkipDestroyed))
                return pxNode->m_pxObject;
        }
        return nullptr;
    }

    // Hints for a walk that knows the GUIDs it will look up soon, to hide the cache misses of a large list: the
    // first brings the GUID's index slot toward the cache, the second (best a step later, once the slot is
    // there) the newest object listed with it. Neither changes anything.
    void PrefetchSlot(u32 uGuid) const
    {
        if (m_pxIndex)
            Tevra_Prefetch(&m_pxIndex[HomeOf(uGuid)]);
    }
    void PrefetchObject(u32 uGuid) const
    {
        if (const IndexSlot* pxSlot = FindSlot(uGuid))
            Tevra_Prefetch(pxSlot->m_pxNewest);
    }

    u32 GetCount() const { return m_uCount; }
    u32 GetBucketCount() const { return m_uBucketCount; }

    // Walks the buckets in index order and each chain front to back. The current object may not be removed
    // before Next has moved past it.
    class Iterator
    {
    public:
        Iterator() = default;
        Iterator(const Tevra_HashedList* pxList, bool bSkipDestroyed = false) { Begin(pxList, bSkipDestroyed); }

        void Begin(const Tevra_HashedList* pxList, bool bSkipDestroyed = false)
        {
            TEVRA_ASSERT(pxList, "No list to iterate");
            m_pxList = pxList;
            m_bSkipDestroyed = bSkipDestroyed;
            m_uBucket = 0;
            m_pxCurrentNode = nullptr;
            if (!pxList || !pxList->m_ppxBuckets)
                return;
            m_pxCurrentNode = pxList->m_ppxBuckets[0];
            SettleOnVisible();
        }

        void Next()
        {
            if (!m_pxCurrentNode)
                return;
            m_pxCurrentNode = m_pxCurrentNode->m_pxNext;
            SettleOnVisible();
        }

        bool Done() const { return !m_pxCurrentNode; }

        T* GetCurrent() const
        {
            if (!TEVRA_VERIFY(m_pxCurrentNode, "No current node"))
                return nullptr;
            return m_pxCurrentNode->m_pxObject;
        }

    private:
        // Moves forward from the current position (which may be the end of a chain) to the next node to visit.
        void SettleOnVisible()
        {
            for (;;)
            {
                while (m_pxCurrentNode)
                {
                    if (!m_pxList->IsSkipped(m_pxCurrentNode->m_pxObject, m_bSkipDestroyed))
                        return;
                    m_pxCurrentNode = m_pxCurrentNode->m_pxNext;
                }
                if (++m_uBucket >= m_pxList->m_uBucketCount)
                    return;
                m_pxCurrentNode = m_pxList->m_ppxBuckets[m_uBucket];
            }
        }

        const Tevra_HashedList* m_pxList = nullptr;
        u32 m_uBucket = 0;
        Node* m_pxCurrentNode = nullptr;
        bool m_bSkipDestroyed = false;
    };

private:
    // One listed GUID: the object of the newest node with it and how many nodes have it. An empty slot has no
    // object. The newest node itself is at the same position of the node array (m_ppxIndexNodes).
    struct IndexSlot
    {
        T* m_pxNewest;
        u32 m_uGuid;
        u32 m_uNodes;
    };
    static_assert(sizeof(IndexSlot) == 16 || sizeof(void*) != 8, "index slots are meant to be 16 bytes");

    Node* NewestNodeOf(const IndexSlot* pxSlot) const { return m_ppxIndexNodes[pxSlot - m_pxIndex]; }
    void SetNewest(IndexSlot* pxSlot, Node* pxNode)
    {
        pxSlot->m_pxNewest = pxNode->m_pxObject;
        m_ppxIndexNodes[pxSlot - m_pxIndex] = pxNode;
    }

    // A block of nodes taken from the heap at once; the nodes follow the header.
    struct NodeBlock
    {
        NodeBlock* m_pxNext;
        u32 m_uNodes;
    };
    static constexpr u32 NODE_BLOCK_HEADER = (sizeof(NodeBlock) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

    static constexpr u32 FIRST_INDEX_SLOTS = 64;
    static constexpr u32 FIRST_BLOCK_NODES = 16;
    static constexpr u32 MAX_BLOCK_NODES = 1024;

    // A node from the free list; when it is empty, a new block (each twice the last, up to MAX_BLOCK_NODES) fills
    // it. Null when the heap has no block to give.
    void* TakeNode()
    {
        if (!m_pxFreeNodes)
        {
            const u32 uNodes = m_uNextBlockNodes;
            void* pBlock = Tevra_OperatorNewArray(NODE_BLOCK_HEADER + uNodes * sizeof(Node), __FILE__, __LINE__, 0);
            if (!pBlock)
                return nullptr;
            NodeBlock* pxBlock = static_cast<NodeBlock*>(pBlock);
            pxBlock->m_pxNext = m_pxNodeBlocks;
            pxBlock->m_uNodes = uNodes;
            m_pxNodeBlocks = pxBlock;
            if (m_uNextBlockNodes < MAX_BLOCK_NODES)
                m_uNextBlockNodes *= 2;
            // Threaded in address order, so that a fresh list's nodes follow one another.
            Node* pxNodes = reinterpret_cast<Node*>(static_cast<char*>(pBlock) + NODE_BLOCK_HEADER);
            for (u32 u = uNodes; u-- > 0;)
                GiveNode(&pxNodes[u]);
        }
        Node* pxNode = m_pxFreeNodes;
        TEVRA_UNPOISON(pxNode, sizeof(Node));
        m_pxFreeNodes = pxNode->m_pxNext;
        return pxNode;
    }

    // A free node is poisoned for the address sanitizer, so that a removed node read through a stale pointer
    // (an iterator left on it) is caught as a freed one would be.
    void GiveNode(Node* pxNode)
    {
        pxNode->m_pxObject = nullptr;
        pxNode->m_pxNext = m_pxFreeNodes;
        m_pxFreeNodes = pxNode;
        TEVRA_POISON(pxNode, sizeof(Node));
    }

    u32 BucketOf(u32 uGuid) const { return uGuid & (m_uBucketCount - 1); }

    // The slot a GUID's probe starts at (Fibonacci hashing spreads runs of consecutive GUIDs).
    u32 HomeOf(u32 uGuid) const { return (uGuid * 0x9E3779B1u) >> m_uIndexShift; }

    bool IsSkipped(const T* pxObject, bool bSkipDestroyed) const
    {
        if constexpr (requires(const T& xObject) { xObject.IsDestroyPending(); })
            return (bSkipDestroyed || m_bAlwaysSkipDestroyed) && pxObject->IsDestroyPending();
        else
            return false;
    }

    // The next node of the same bucket, after pxNode, with pxNode's GUID; there must be one.
    static Node* NextWithGuid(Node* pxNode)
    {
        const u32 uGuid = pxNode->m_uGuid;
        do
            pxNode = pxNode->m_pxNext;
        while (pxNode->m_uGuid != uGuid);
        return pxNode;
    }

    const IndexSlot* FindSlot(u32 uGuid) const
    {
        if (!m_pxIndex)
            return nullptr;
        const u32 uMask = m_uIndexSlots - 1;
        for (u32 uSlot = HomeOf(uGuid);; uSlot = (uSlot + 1) & uMask)
        {
            const IndexSlot& rxSlot = m_pxIndex[uSlot];
            if (!rxSlot.m_pxNewest)
                return nullptr;
            if (rxSlot.m_uGuid == uGuid)
                return &rxSlot;
        }
    }

    IndexSlot* FindSlot(u32 uGuid)
    {
        return const_cast<IndexSlot*>(static_cast<const Tevra_HashedList*>(this)->FindSlot(uGuid));
    }

    // The GUID's slot, or the empty slot that ends its probe; the index must exist and have an empty slot.
    IndexSlot* SlotFor(u32 uGuid)
    {
        const u32 uMask = m_uIndexSlots - 1;
        for (u32 uSlot = HomeOf(uGuid);; uSlot = (uSlot + 1) & uMask)
        {
            IndexSlot& rxSlot = m_pxIndex[uSlot];
            if (!rxSlot.m_pxNewest || rxSlot.m_uGuid == uGuid)
                return &rxSlot;
        }
    }

    // The node that holds this very object, found by its GUID; a node whose object's GUID has changed since it
    // was added is looked for along the bucket of the GUID the object has now. *ppxSlot is the index slot of
    // the object's GUID when there is one.
    Node* NodeOf(const T* pxObject, IndexSlot** ppxSlot)
    {
        const u32 uGuid = pxObject->GetGuid();
        if (uGuid != TEVRA_GUID_UNREGISTERED)
        {
            if (IndexSlot* pxSlot = FindSlot(uGuid))
            {
                *ppxSlot = pxSlot;
                Node* pxNode = NewestNodeOf(pxSlot);
                for (u32 uLeft = pxSlot->m_uNodes;;)
                {
                    if (pxNode->m_pxObject == pxObject)
                        return pxNode;
                    if (--uLeft == 0)
                        break;
                    pxNode = NextWithGuid(pxNode);
                }
            }
        }
        for (Node* pxNode = m_ppxBuckets[BucketOf(uGuid)]; pxNode; pxNode = pxNode->m_pxNext)
            if (pxNode->m_pxObject == pxObject)
                return pxNode;
        return nullptr;
    }

    // Makes sure the index has room for one more GUID at most two thirds full, doubling it when not. (Linear
    // probing stays short at that load, and the table stays half the size a half-full one would have.) The slots
    // and the node array are one allocation, the nodes after the slots.
    bool ReserveIndexSlot()
    {
        if (m_pxIndex && (m_uIndexUsed + 1) * 3 <= m_uIndexSlots * 2)
            return true;
        const u32 uSlots = m_pxIndex ? m_uIndexSlots * 2 : FIRST_INDEX_SLOTS;
        void* pIndex = Tevra_OperatorNewArray(uSlots * (sizeof(IndexSlot) + sizeof(Node*)), __FILE__, __LINE__, 0);
        if (!pIndex)
            return false;
        IndexSlot* pxOld = m_pxIndex;
        Node** ppxOldNodes = m_ppxIndexNodes;
        const u32 uOldSlots = m_uIndexSlots;
        m_pxIndex = static_cast<IndexSlot*>(pIndex);
        m_ppxIndexNodes = reinterpret_cast<Node**>(m_pxIndex + uSlots);
        m_uIndexSlots = uSlots;
        m_uIndexShift = 32 - static_cast<u32>(__builtin_ctz(uSlots));
        for (u32 u = 0; u < uSlots; ++u)
        {
            m_pxIndex[u] = IndexSlot{nullptr, 0, 0};
            m_ppxIndexNodes[u] = nullptr;
        }
        for (u32 u = 0; u < uOldSlots; ++u)
        {
            if (pxOld[u].m_pxNewest)
            {
                IndexSlot* pxSlot = EmptySlotFor(pxOld[u].m_uGuid);
                *pxSlot = pxOld[u];
                m_ppxIndexNodes[pxSlot - m_pxIndex] = ppxOldNodes[u];
            }
        }
        if (pxOld)
            Tevra_OperatorDeleteArray(pxOld);
        return true;
    }

    IndexSlot* EmptySlotFor(u32 uGuid)
    {
        const u32 uMask = m_uIndexSlots - 1;
        u32 uSlot = HomeOf(uGuid);
        while (m_pxIndex[uSlot].m_pxNewest)
            uSlot = (uSlot + 1) & uMask;
        return &m_pxIndex[uSlot];
    }

    // Forgets a node that is still linked into its bucket; pxSlot is its GUID's slot.
    void IndexRemove(IndexSlot* pxSlot, Node* pxNode)
    {
        if (!pxSlot)
            return;
        if (--pxSlot->m_uNodes > 0)
        {
            if (NewestNodeOf(pxSlot) == pxNode)
                SetNewest(pxSlot, NextWithGuid(pxNode));
            return;
        }
        // The last node with the GUID: the slot empties, and the slots after it in the same run move back so
        // that every probe still reaches its GUID before an empty slot.
        const u32 uMask = m_uIndexSlots - 1;
        u32 uHole = static_cast<u32>(pxSlot - m_pxIndex);
        for (u32 uSlot = (uHole + 1) & uMask; m_pxIndex[uSlot].m_pxNewest; uSlot = (uSlot + 1) & uMask)
        {
            const u32 uHome = HomeOf(m_pxIndex[uSlot].m_uGuid);
            // The entry may fill the hole when its home is not between the hole and itself (cyclically).
            const bool bStays =
                uHole <= uSlot ? (uHole < uHome && uHome <= uSlot) : (uHole < uHome || uHome <= uSlot);
            if (bStays)
                continue;
            m_pxIndex[uHole] = m_pxIndex[uSlot];
            m_ppxIndexNodes[uHole] = m_ppxIndexNodes[uSlot];
            uHole = uSlot;
        }
        m_pxIndex[uHole] = IndexSlot{nullptr, 0, 0};
        m_ppxIndexNodes[uHole] = nullptr;
        --m_uIndexUsed;
    }

    Node** m_ppxBuckets = nullptr;
    u32 m_uBucketCount = 0;
    u32 m_uCount = 0;
    IndexSlot* m_pxIndex = nullptr;
    Node** m_ppxIndexNodes = nullptr;
    u32 m_uIndexSlots = 0;
    u32 m_uIndexShift = 32;
    u32 m_uIndexUsed = 0;
    NodeBlock* m_pxNodeBlocks = nullptr;
    Node* m_pxFreeNodes = nullptr;
    u32 m_uNextBlockNodes = FIRST_BLOCK_NODES;
    bool m_bAlwaysSkipDestroyed = false;
};
