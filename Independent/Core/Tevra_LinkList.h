#pragma once
// A doubly linked list of values: every element holds a copy of its value and links towards the back and the
// front. Elements come from the tracked allocator; a failed allocation asserts "Out of memory" and leaves the list
// as it was. The list never owns what its values point at.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Types.h"


// Reports a failed element allocation (the expression names the end that was to receive it).
void Tevra_LinkList_ReportOutOfMemory(bool bBack);

template <class T> class Tevra_LinkList
{
public:
    class Element
    {
    public:
        Element* GetNext() const { return m_pxNext; } // towards the back
        Element* GetPrev() const { return m_pxPrev; } // towards the front
        T& GetValue() { return m_xValue; }
        const T& GetValue() const { return m_xValue; }

    private:
        friend class Tevra_LinkList;
        Element(const T& xValue) : m_xValue(xValue) {}
        Element* m_pxNext = nullptr;
        Element* m_pxPrev = nullptr;
        T m_xValue;
    };

    Tevra_LinkList() = default;
    ~Tevra_LinkList() { RemoveAll(); }
    Tevra_LinkList(const Tevra_LinkList&) = delete;
    Tevra_LinkList& operator=(const Tevra_LinkList&) = delete;

    Element* AddFront(const T& xValue)
    {
        Element* pxElement = NewElement(xValue, false);
        if (pxElement)
            LinkAfter(nullptr, pxElement);
        return pxElement;
    }

    Element* AddBack(const T& xValue)
    {
        Element* pxElement = NewElement(xValue, true);
        if (pxElement)
            LinkAfter(m_pxBack, pxElement);
        return pxElement;
    }

    // Inserts behind an element; a null element means the front.
    Element* InsertAfter(Element* pxAfter, const T& xValue)
    {
        Element* pxElement = NewElement(xValue, pxAfter != nullptr);
        if (pxElement)
            LinkAfter(pxAfter, pxElement);
        return pxElement;
    }

    // The first element from the front whose value equals xValue, or none.
    Element* Find(const T& xValue) const
    {
        for (Element* pxElement = m_pxFront; pxElement; pxElement = pxElement->m_pxNext)
            if (pxElement->m_xValue == xValue)
                return pxElement;
        return nullptr;
    }

    // Unlinks and frees an element of this list.
    void Remove(Element* pxElement)
    {
        if (!pxElement)
            return;
        (pxElement->m_pxPrev ? pxElement->m_pxPrev->m_pxNext : m_pxFront) = pxElement->m_pxNext;
        (pxElement->m_pxNext ? pxElement->m_pxNext->m_pxPrev : m_pxBack) = pxElement->m_pxPrev;
        --m_uCount;
        pxElement->~Element();
        Tevra_OperatorDelete(pxElement);
    }

    void RemoveAll()
    {
        while (m_pxFront)
            Remove(m_pxFront);
    }

    Element* GetFront() const { return m_pxFront; }
    Element* GetBack() const { return m_pxBack; }
    u32 GetCount() const { return m_uCount; }
    bool IsEmpty() const { return !m_pxFront; }

private:
    static Element* NewElement(const T& xValue, bool bBack)
    {
        void* pElement = Tevra_OperatorNew(sizeof(Element), __FILE__, __LINE__);
        if (!pElement)
        {
            Tevra_LinkList_ReportOutOfMemory(bBack);
            return nullptr;
        }
        return new (pElement) Element(xValue);
    }

    void LinkAfter(Element* pxAfter, Element* pxElement)
    {
        pxElement->m_pxPrev = pxAfter;
        pxElement->m_pxNext = pxAfter ? pxAfter->m_pxNext : m_pxFront;
        (pxElement->m_pxNext ? pxElement->m_pxNext->m_pxPrev : m_pxBack) = pxElement;
        (pxAfter ? pxAfter->m_pxNext : m_pxFront) = pxElement;
        ++m_uCount;
    }

    Element* m_pxFront = nullptr;
    Element* m_pxBack = nullptr;
    u32 m_uCount = 0;
};
