#pragma once
// Objects grouped by 16-bit classification. Adding is O(1): a new object waits on a pending list, and every
// iteration first sorts the pending objects into their classifications. Iteration gives the objects in rising
// classification order and, within one classification, the most recently sorted first. The nodes come from the
// shared pools of Tevra_ClassifiedList_System, which must be initialised while a list holds nodes. The list
// never owns its objects.
//
// T provides `u16 GetClassification() const`; an object's classification must not change while it is listed.
//
// Removal finds the object's node by walking its classification and the pending list, unless the list is given a
// handle: a member of T (`Tevra_ClassifiedList_ObjectNode* T::*`) in which the list keeps the object's node while
// it is listed, so removal costs the same whatever the list holds. Through a handle an object is listed once: an
// object added again is reported and not listed twice.

#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"

template <class T, Tevra_ClassifiedList_ObjectNode* T::*HANDLE = nullptr> class Tevra_Classified_List
{
public:
    using ObjectNode = Tevra_ClassifiedList_ObjectNode;
    using ClassificationNode = Tevra_ClassifiedList_ClassificationNode;

    Tevra_Classified_List() = default;
    ~Tevra_Classified_List() { RemoveAll(); }
    Tevra_Classified_List(const Tevra_Classified_List&) = delete;
    Tevra_Classified_List& operator=(const Tevra_Classified_List&) = delete;

    // Pushes the object onto the pending list; false when no node can be had.
    bool Add(T* pxObject)
    {
        if (!TEVRA_VERIFY(pxObject, "No object to add"))
            return false;
        if constexpr (HANDLE != nullptr)
        {
            if (!TEVRA_VERIFY(!(pxObject->*HANDLE), "Object already listed"))
                return false;
        }
        ObjectNode* pxNode = Tevra_ClassifiedList_System::AllocObjectNode();
        if (!TEVRA_VERIFY(pxNode, "Out of memory"))
            return false;
        pxNode->m_pxObject = pxObject;
        pxNode->m_pxPrev = nullptr;
        pxNode->m_pxClassificationNode = nullptr;
        LinkAtFront(&m_pxPendingNodes, pxNode);
        if constexpr (HANDLE != nullptr)
            pxObject->*HANDLE = pxNode;
        return true;
    }

    // Takes the object out of its classification (freeing the classification node when that leaves it empty) or
    // out of the pending list. A miss asserts when asked and changes nothing.
    bool Remove(T* pxObject, bool bAssertIfMissing = true)
    {
        if (!pxObject)
            return false;
        ObjectNode* pxNode = NodeOf(pxObject);
        if (!pxNode)
        {
            if (bAssertIfMissing)
                TEVRA_FAIL("Trying to remove object, but we don't know about it?");
            return false;
        }
        ObjectNode** ppxHead = pxNode->m_pxClassificationNode ? &pxNode->m_pxClassificationNode->m_pxFirstObjectNode
                                                              : &m_pxPendingNodes;
        if (pxNode->m_pxPrev)
            pxNode->m_pxPrev->m_pxNext = pxNode->m_pxNext;
        else
            *ppxHead = pxNode->m_pxNext;
        if (pxNode->m_pxNext)
            pxNode->m_pxNext->m_pxPrev = pxNode->m_pxPrev;
        if constexpr (HANDLE != nullptr)
            pxObject->*HANDLE = nullptr;
        ClassificationNode* pxClassificationNode = pxNode->m_pxClassificationNode;
        Tevra_ClassifiedList_System::FreeNode(pxNode);
        if (pxClassificationNode && !pxClassificationNode->m_pxFirstObjectNode)
        {
            ClassificationNode** ppxClassLink = &m_pxClassificationNodes;
            while (*ppxClassLink != pxClassificationNode)
                ppxClassLink = &(*ppxClassLink)->m_pxNext;
            *ppxClassLink = pxClassificationNode->m_pxNext;
            Tevra_ClassifiedList_System::FreeNode(pxClassificationNode);
        }
        return true;
    }

    // Moves every pending object, from the front, to the front of its classification's object list, making the
    // classification node at its sorted place when missing.
    void Sort()
    {
        while (ObjectNode* pxNode = m_pxPendingNodes)
        {
            const u32 uClassId = static_cast<const T*>(pxNode->m_pxObject)->GetClassification();
            ClassificationNode* pxClassificationNode = nullptr;
            if (!m_pxClassificationNodes || uClassId < m_pxClassificationNodes->m_uClassification)
            {
                pxClassificationNode = NewClassificationNode(uClassId, m_pxClassificationNodes);
                if (pxClassificationNode)
                    m_pxClassificationNodes = pxClassificationNode;
            }
            else
            {
                ClassificationNode* pxLast = m_pxClassificationNodes;
                while (pxLast->m_pxNext && pxLast->m_pxNext->m_uClassification <= uClassId)
                    pxLast = pxLast->m_pxNext;
                if (pxLast->m_uClassification == uClassId)
                    pxClassificationNode = pxLast;
                else if ((pxClassificationNode = NewClassificationNode(uClassId, pxLast->m_pxNext)))
                    pxLast->m_pxNext = pxClassificationNode;
            }
            // Without a classification node the object stays pending for the next sort.
            if (!pxClassificationNode)
                return;
            TEVRA_ASSERT(pxClassificationNode->m_uClassification == uClassId, "No correct classification?");
            m_pxPendingNodes = pxNode->m_pxNext;
            if (m_pxPendingNodes)
                m_pxPendingNodes->m_pxPrev = nullptr;
            pxNode->m_pxClassificationNode = pxClassificationNode;
            LinkAtFront(&pxClassificationNode->m_pxFirstObjectNode, pxNode);
        }
    }

    // Frees every node; the objects are untouched.
    void RemoveAll()
    {
        // After the system's shut-down the nodes went with its pools.
        if (!Tevra_ClassifiedList_System::IsInitialised())
        {
            m_pxClassificationNodes = nullptr;
            m_pxPendingNodes = nullptr;
            return;
        }
        FreeObjectNodes(m_pxPendingNodes);
        m_pxPendingNodes = nullptr;
        while (ClassificationNode* pxClassificationNode = m_pxClassificationNodes)
        {
            m_pxClassificationNodes = pxClassificationNode->m_pxNext;
            FreeObjectNodes(pxClassificationNode->m_pxFirstObjectNode);
            Tevra_ClassifiedList_System::FreeNode(pxClassificationNode);
        }
    }

    bool IsEmpty() const { return !m_pxClassificationNodes && !m_pxPendingNodes; }

    // Sorts the list, then walks it in rising classification order. The current object may not be removed before
    // Next has moved past it.
    class Iterator
    {
    public:
        Iterator() = default;
        explicit Iterator(Tevra_Classified_List* pxList) { Begin(pxList); }

        void Begin(Tevra_Classified_List* pxList)
        {
            TEVRA_ASSERT(pxList, "No list to iterate");
            m_pxList = pxList;
            m_pxCurrentClassificationNode = nullptr;
            m_pxCurrentObjectNode = nullptr;
            if (!pxList)
                return;
            pxList->Sort();
            m_pxCurrentClassificationNode = pxList->m_pxClassificationNodes;
            if (m_pxCurrentClassificationNode)
                m_pxCurrentObjectNode = m_pxCurrentClassificationNode->m_pxFirstObjectNode;
        }

        void Next()
        {
            if (!m_pxCurrentObjectNode)
                return;
            m_pxCurrentObjectNode = m_pxCurrentObjectNode->m_pxNext;
            while (!m_pxCurrentObjectNode && m_pxCurrentClassificationNode)
            {
                m_pxCurrentClassificationNode = m_pxCurrentClassificationNode->m_pxNext;
                if (m_pxCurrentClassificationNode)
                    m_pxCurrentObjectNode = m_pxCurrentClassificationNode->m_pxFirstObjectNode;
            }
        }

        bool Done() const { return !m_pxCurrentObjectNode; }

        T* GetCurrent() const
        {
            if (!TEVRA_VERIFY(m_pxCurrentObjectNode, "No current object"))
                return nullptr;
            return static_cast<T*>(m_pxCurrentObjectNode->m_pxObject);
        }

    private:
        Tevra_Classified_List* m_pxList = nullptr;
        ClassificationNode* m_pxCurrentClassificationNode = nullptr;
        ObjectNode* m_pxCurrentObjectNode = nullptr;
    };

private:
    static ClassificationNode* NewClassificationNode(u32 uClassId, ClassificationNode* pxNext)
    {
        ClassificationNode* pxNode = Tevra_ClassifiedList_System::AllocClassificationNode();
        if (!TEVRA_VERIFY(pxNode, "Out of memory"))
            return nullptr;
        pxNode->m_uClassification = uClassId;
        pxNode->m_pxNext = pxNext;
        pxNode->m_pxFirstObjectNode = nullptr;
        return pxNode;
    }

    static void LinkAtFront(ObjectNode** ppxHead, ObjectNode* pxNode)
    {
        pxNode->m_pxPrev = nullptr;
        pxNode->m_pxNext = *ppxHead;
        if (*ppxHead)
            (*ppxHead)->m_pxPrev = pxNode;
        *ppxHead = pxNode;
    }

    // The node of the object: its handle, or else the first found in its classification, then in the pending list.
    ObjectNode* NodeOf(const T* pxObject) const
    {
        if constexpr (HANDLE != nullptr)
        {
            return pxObject->*HANDLE;
        }
        else
        {
            const u32 uClassId = pxObject->GetClassification();
            const ClassificationNode* pxClassificationNode = m_pxClassificationNodes;
            while (pxClassificationNode && pxClassificationNode->m_uClassification < uClassId)
                pxClassificationNode = pxClassificationNode->m_pxNext;
            if (pxClassificationNode)
                if (ObjectNode* pxNode = FindIn(pxClassificationNode->m_pxFirstObjectNode, pxObject))
                    return pxNode;
            return FindIn(m_pxPendingNodes, pxObject);
        }
    }

    static ObjectNode* FindIn(ObjectNode* pxNode, const T* pxObject)
    {
        while (pxNode && pxNode->m_pxObject != pxObject)
            pxNode = pxNode->m_pxNext;
        return pxNode;
    }

    static void FreeObjectNodes(ObjectNode* pxNode)
    {
        while (pxNode)
        {
            ObjectNode* pxNext = pxNode->m_pxNext;
            if constexpr (HANDLE != nullptr)
                static_cast<T*>(pxNode->m_pxObject)->*HANDLE = nullptr;
            Tevra_ClassifiedList_System::FreeNode(pxNode);
            pxNode = pxNext;
        }
    }

    ClassificationNode* m_pxClassificationNodes = nullptr;
    ObjectNode* m_pxPendingNodes = nullptr;
};
