#pragma once
// Objects by 32-bit GUID: 2^n buckets (n <= 15) of singly linked nodes {object, next}; an object's bucket is
// GUID AND (bucket count - 1) and new nodes go to the front of their bucket. The list never owns its objects.
//
// T provides `u32 GetGuid() const`. Objects that provide `bool IsDestroyPending() const` (entities: flag bit 0)
// can be passed over by lookups and iterators; a list made with bAlwaysSkipDestroyed always passes over them.
// TEVRA_GUID_UNREGISTERED marks an object without a GUID: it is never found.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"

template <class T> class Tevra_HashedList
{
public:
    struct Node
    {
        T* m_pxObject;
        Node* m_pxNext;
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

    // Frees every node and the buckets; the objects are untouched.
    void Shutdown()
    {
        for (u32 u = 0; u < m_uBucketCount; ++u)
        {
            Node* pxNode = m_ppxBuckets[u];
            while (pxNode)
            {
                Node* pxNext = pxNode->m_pxNext;
                Tevra_OperatorDelete(pxNode);
                pxNode = pxNext;
            }
        }
        if (m_ppxBuckets)
            Tevra_OperatorDeleteArray(m_ppxBuckets);
        m_ppxBuckets = nullptr;
        m_uBucketCount = 0;
        m_uCount = 0;
    }

    // Puts the object at the front of its bucket and returns its node (none when the list has no buckets or no
    // node can be had). An object whose GUID is listed already is reported and listed all the same.
    Node* Add(T* pxObject)
    {
        if (!TEVRA_VERIFY(pxObject, "No object to add") || !TEVRA_VERIFY(m_ppxBuckets, "Hashed list not initialised"))
            return nullptr;
        if (pxObject->GetGuid() != TEVRA_GUID_UNREGISTERED)
            TEVRA_ASSERT(!FindObject(pxObject->GetGuid()), "object already exists in list");
        void* pNode = Tevra_OperatorNew(sizeof(Node), __FILE__, __LINE__);
        if (!TEVRA_VERIFY(pNode, "Out of memory"))
            return nullptr;
        Node*& rpxHead = m_ppxBuckets[BucketOf(pxObject->GetGuid())];
        Node* pxNode = new (pNode) Node{pxObject, rpxHead};
        rpxHead = pxNode;
        ++m_uCount;
        return pxNode;
    }

    // Unlinks the node that holds this very object; true when it was listed. A missing object asserts
    // "Node not found" unless bAssertIfMissing is false.
    bool Remove(T* pxObject, bool bAssertIfMissing = true)
    {
        bool bFound = false;
        if (pxObject && m_ppxBuckets)
        {
            Node** ppxLink = &m_ppxBuckets[BucketOf(pxObject->GetGuid())];
            while (*ppxLink && (*ppxLink)->m_pxObject != pxObject)
                ppxLink = &(*ppxLink)->m_pxNext;
            if (Node* pxNode = *ppxLink)
            {
                *ppxLink = pxNode->m_pxNext;
                Tevra_OperatorDelete(pxNode);
                --m_uCount;
                bFound = true;
            }
        }
        if (bAssertIfMissing)
            TEVRA_ASSERT(bFound, "Node not found");
        return bFound;
    }

    // The first object of the GUID's bucket with that GUID; none for GUID 999. Destroy-pending objects are
    // passed over when asked (or always, for lists made so).
    T* FindObject(u32 uGuid, bool bSkipDestroyed = false) const
    {
        if (uGuid == TEVRA_GUID_UNREGISTERED || !m_ppxBuckets)
            return nullptr;
        for (Node* pxNode = m_ppxBuckets[BucketOf(uGuid)]; pxNode; pxNode = pxNode->m_pxNext)
            if (pxNode->m_pxObject->GetGuid() == uGuid && !IsSkipped(pxNode->m_pxObject, bSkipDestroyed))
                return pxNode->m_pxObject;
        return nullptr;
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
    u32 BucketOf(u32 uGuid) const { return uGuid & (m_uBucketCount - 1); }

    bool IsSkipped(const T* pxObject, bool bSkipDestroyed) const
    {
        if constexpr (requires(const T& xObject) { xObject.IsDestroyPending(); })
            return (bSkipDestroyed || m_bAlwaysSkipDestroyed) && pxObject->IsDestroyPending();
        else
            return false;
    }

    Node** m_ppxBuckets = nullptr;
    u32 m_uBucketCount = 0;
    u32 m_uCount = 0;
    bool m_bAlwaysSkipDestroyed = false;
};
