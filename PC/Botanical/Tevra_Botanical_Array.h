#pragma once
// The tree renderer's two containers. Tevra_Botanical_Array: a fixed-size array whose storage exists exactly when
// its size is not 0, allocated once (clear it before allocating again) and checked on every access.
// Tevra_Direct3D_Botanicals_Game_Render_Cache: entries filled one by one in a pass up to the array's capacity, then
// emptied with Reset; resizing empties it.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <utility>

template <class T> class Tevra_Botanical_Array
{
public:
    Tevra_Botanical_Array() = default;
    ~Tevra_Botanical_Array() { Clear(); }
    Tevra_Botanical_Array(const Tevra_Botanical_Array&) = delete;
    Tevra_Botanical_Array& operator=(const Tevra_Botanical_Array&) = delete;

    // False (reported) when the array holds storage already or it cannot be had; 0 elements leave it empty.
    bool Allocate(u32 uCount)
    {
        if (!TEVRA_VERIFY(nullptr == m_ptArray && 0 == m_uArraySize,
                          "Tevra_Botanical_Array already has data in it. Please clear() it first."))
            return false;
        if (uCount == 0)
            return true;
        m_ptArray = TEVRA_NEW_ARRAY(T, uCount);
        if (!TEVRA_VERIFY(nullptr != m_ptArray, "Tevra_Botanical_Array failed to allocate its array."))
            return false;
        m_uArraySize = uCount;
        return true;
    }

    // An index outside the array is reported and answers the first element (the array must not be empty; an
    // empty one answers a spare element of its own).
    T& operator[](u32 uIndex)
    {
        if (!TEVRA_VERIFY(nullptr != m_ptArray, "Array has not be allocated."))
            return m_tSpare;
        if (!TEVRA_VERIFY(uIndex < m_uArraySize, "Trying to access an array item past the array's end."))
            return m_ptArray[0];
        return m_ptArray[uIndex];
    }
    const T& operator[](u32 uIndex) const { return const_cast<Tevra_Botanical_Array&>(*this)[uIndex]; }

    u32 Size() const
    {
        TEVRA_ASSERT(nullptr != m_ptArray || 0 == m_uArraySize,
                     "Tevra_Botanical_Array Mismatch in the data pointer and the size.");
        return m_uArraySize;
    }
    bool IsEmpty() const { return m_uArraySize == 0; }
    T* Data() { return m_ptArray; }
    const T* Data() const { return m_ptArray; }

    void Clear()
    {
        TEVRA_DELETE_ARRAY(m_ptArray);
        m_ptArray = nullptr;
        m_uArraySize = 0;
    }

    void Swap(Tevra_Botanical_Array& rxOther)
    {
        std::swap(m_ptArray, rxOther.m_ptArray);
        std::swap(m_uArraySize, rxOther.m_uArraySize);
    }

private:
    u32 m_uArraySize = 0;
    T* m_ptArray = nullptr;
    T m_tSpare = T();
};

template <class T> class Tevra_Direct3D_Botanicals_Game_Render_Cache
{
public:
    // The next entry; past the capacity it is reported and the last entry is handed out again (null when there is
    // no storage).
    T* Add()
    {
        const u32 uIndex = m_uSize;
        if (!TEVRA_VERIFY(uIndex < m_xArray.Size(), "Index out of Range"))
            return m_xArray.IsEmpty() ? nullptr : &m_xArray[m_xArray.Size() - 1];
        ++m_uSize;
        return &m_xArray[uIndex];
    }
    T& Get(u32 uIndex)
    {
        TEVRA_ASSERT(uIndex < m_xArray.Size(), "Index out of Range");
        return m_xArray[uIndex];
    }
    // Empties the cache and gives it room for uCount entries (the contents are not kept).
    void Resize(u32 uCount)
    {
        TEVRA_ASSERT(m_uSize <= uCount, "Size is smaller");
        m_xArray.Clear();
        m_xArray.Allocate(uCount);
        m_uSize = 0;
    }
    void Reset() { m_uSize = 0; }
    u32 GetSize() const { return m_uSize; }
    u32 GetCapacity() const { return m_xArray.Size(); }

private:
    u32 m_uSize = 0;
    Tevra_Botanical_Array<T> m_xArray;
};
