#pragma once
// Free handle numbers: a list of n small integers 0 .. n - 1 split into a used part and a free part.
//
// The entries below the count are the handles in use; the entries from the count upward form a stack of free
// handles, so a freed handle is the next one handed out. At construction entry i holds i and the count is 0, so
// handles are first given out in ascending order. A position table beside the entries makes the in-use test and
// a free O(1): a handle that is not in use (freed twice, or never taken) is refused, so no handle is ever handed
// out twice.
//
// Tevra_TrackingHandleList is the variant the handle pools use; both keep their used part exact. They differ in
// what a free of an unknown handle says, and the plain list quietly ignores a free of -1.

#include "Independent/Core/Tevra_Types.h"

class Tevra_HandleList
{
public:
    explicit Tevra_HandleList(u32 uSize);
    virtual ~Tevra_HandleList();
    Tevra_HandleList(const Tevra_HandleList&) = delete;
    Tevra_HandleList& operator=(const Tevra_HandleList&) = delete;

    // Returns the handle to its free stack (it is the next one handed out). -1 does nothing.
    virtual void FreeHandle(s32 iHandle);

    // The top of the free stack moves into the used part; false with -1 when none is left.
    bool AllocateHandle(s32& riHandle);

    // 0 <= handle < size.
    bool IsValidHandle(s32 iHandle) const { return iHandle >= 0 && static_cast<u32>(iHandle) < m_uSize; }
    bool IsHandleInUse(s32 iHandle) const;

    u32 GetCount() const { return m_uCount; }
    u32 GetSize() const { return m_uSize; }

    // Calls the function with each handle in use, the last taken first, so it may free the handle it is given.
    template <class F> void ForEachHandle(F&& xFunction)
    {
        for (u32 u = m_uCount; u > 0; --u)
            if (u - 1 < m_uCount)
                xFunction(m_piHandles[u - 1]);
    }

    // Walks the handles in use, the last taken first.
    class Iterator
    {
    public:
        void Begin(const Tevra_HandleList& xList);
        void Next() { --m_iIterationIndex; }
        bool Done() const { return m_iIterationIndex < 0; }
        s32 GetCurrent() const;

    private:
        const Tevra_HandleList* m_pxList = nullptr;
        s32 m_iIterationIndex = -1;
    };

protected:
    // Moves an in-use handle to the top of the free stack: the last in-use entry takes its place.
    void Release(s32 iHandle);

private:
    s32* m_piHandles = nullptr;   // used part [0, count), free stack [count, size)
    s32* m_piPositions = nullptr; // where each handle stands in m_piHandles
    u32 m_uCount = 0;
    u32 m_uSize = 0;
};

class Tevra_TrackingHandleList : public Tevra_HandleList
{
public:
    explicit Tevra_TrackingHandleList(u32 uSize) : Tevra_HandleList(uSize) {}

    // A handle that is not in use asserts "Handle not found in active list" and changes nothing.
    void FreeHandle(s32 iHandle) override;
};
