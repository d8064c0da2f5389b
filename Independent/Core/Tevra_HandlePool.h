#pragma once
// Handle pool: the handle-addressed form of the element pool. Objects live in blocks of N; every block owns a
// tracking handle list of N local handles and a base handle, so a block covers the handles base .. base + N - 1.
// Outside this pool an object is named by its handle only; a one-entry cache makes repeated look-ups of the same
// handle cheap. Blocks stay until the pool is destroyed, so a handle's block does not move.
//
// Tevra_MempoolFactory_Template<T> below makes typed pools of this kind: it constructs and destroys the objects.

#include "Independent/Core/Tevra_Types.h"

#include <new>
#include <type_traits>
#include <utility>

class Tevra_TrackingHandleList;

class Tevra_HandlePool
{
public:
    // The first block covers uFirstBaseHandle .. uFirstBaseHandle + N - 1; later blocks follow in steps of N.
    Tevra_HandlePool(s32 iObjectsPerBlock, s32 iObjectSize, s32 iFirstBaseHandle = 0);
    ~Tevra_HandlePool();
    Tevra_HandlePool(const Tevra_HandlePool&) = delete;
    Tevra_HandlePool& operator=(const Tevra_HandlePool&) = delete;

    // An object's storage (uninitialised) and its handle; null and -1 ("Out of memory!") when no block can be
    // had. When every block is full a new one goes to the head of the chain at the lowest free range.
    void* Allocate(s32& riHandle);
    // The object of a handle in use, or null: -1 asserts "Invalid handle"; a handle in no block or not in use
    // asserts "Handle does not correspond to any in list".
    void* GetObjectFromHandle(s32 iHandle) const;
    // Releases a handle; a handle that is not in use asserts and changes nothing.
    void Free(s32 iHandle);
    // Frees every block (the objects are not destroyed: the typed pool does that first).
    void Destroy();

    // Calls xFunction(handle, object) for every handle in use, block by block from the head, within a block
    // from the last handle taken to the first. The function may free the handle it is given.
    using VisitFunction = void (*)(s32 iHandle, void* pObject, void* pUser);
    void ForEachRaw(VisitFunction pfnVisit, void* pUser);
    template <class F> void ForEach(F&& xFunction)
    {
        ForEachRaw([](s32 iHandle, void* pObject,
                      void* pUser) { (*static_cast<std::remove_reference_t<F>*>(pUser))(iHandle, pObject); },
                   &xFunction);
    }

    u32 GetNumBlocks() const;
    u32 GetNumInUse() const;

private:
    struct Block
    {
        u8* m_pucStorage;
        Tevra_TrackingHandleList* m_pxHandleList;
        s32 m_iBaseHandle;
        Block* m_pxNext;

        // The object of a local handle; a handle outside 0 .. N - 1 asserts and gives none.
        void* GetObject(s32 iHandle, u32 uObjectSize) const;
    };

    Block* FindBlockForHandle(s32 iHandle) const;
    Block* CreateBlock();

    Block* m_pxHeadOfPoolList = nullptr;
    u32 m_uObjectsPerBlock = 0;
    u32 m_uObjectSize = 0;
    s32 m_iFirstBaseHandle = 0;
    mutable s32 m_iCachedHandle = TEVRA_INVALID_HANDLE;
    mutable void* m_pCachedObject = nullptr;
};

// A typed handle pool: Create constructs a T in the pool and gives its handle, Destroy destroys it.
template <class T> class Tevra_MempoolFactory_Template
{
public:
    Tevra_MempoolFactory_Template(s32 iObjectsPerBlock, s32 iFirstBaseHandle = 0)
        : m_xPool(iObjectsPerBlock, static_cast<s32>(sizeof(T)), iFirstBaseHandle)
    {
        static_assert(alignof(T) <= 16, "pool storage is 16-byte aligned");
    }
    ~Tevra_MempoolFactory_Template() { DestroyAll(); }

    // The handle of a new object made from the arguments; -1 when the pool cannot grow.
    template <class... Args> s32 Create(Args&&... xArgs)
    {
        s32 iHandle = TEVRA_INVALID_HANDLE;
        void* pStorage = m_xPool.Allocate(iHandle);
        if (!pStorage)
            return TEVRA_INVALID_HANDLE;
        new (pStorage) T(std::forward<Args>(xArgs)...);
        return iHandle;
    }
    T* Get(s32 iHandle) const { return static_cast<T*>(m_xPool.GetObjectFromHandle(iHandle)); }
    void Destroy(s32 iHandle)
    {
        if (T* pxObject = Get(iHandle))
        {
            pxObject->~T();
            m_xPool.Free(iHandle);
        }
    }
    // Destroys every object and frees every block.
    void DestroyAll()
    {
        m_xPool.ForEach([&](s32 iHandle, void* pObject) {
            static_cast<T*>(pObject)->~T();
            m_xPool.Free(iHandle);
        });
        m_xPool.Destroy();
    }
    template <class F> void ForEach(F&& xFunction)
    {
        m_xPool.ForEach([&](s32 iHandle, void* pObject) { xFunction(iHandle, static_cast<T*>(pObject)); });
    }
    u32 GetNumInUse() const { return m_xPool.GetNumInUse(); }

private:
    Tevra_HandlePool m_xPool;
};
