#pragma once
// Tracked object allocation. Engine objects are made and destroyed through these helpers so that every block
// carries its source position and kind:
//   Foo* p = TEVRA_NEW Foo(args);          TEVRA_DELETE(p);           (kinds 0 / 1)
//   u8* a = TEVRA_NEW_ARRAY(u8, n);        TEVRA_DELETE_ARRAY(a);     (kinds 4 / 5; elements value-initialised)
//   Foo* q = TEVRA_NEW_ALIGNED(64) Foo();  TEVRA_DELETE_ALIGNED(q);   (kinds 2 / 3)
// The deleting helpers destroy the object, free it with the matching kind and null the pointer. An object that
// is deleted through a base class pointer needs a virtual destructor, as with plain delete.

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include <new>
#include <type_traits>

void* Tevra_OperatorNew(std::size_t uSize);
void* Tevra_OperatorNew(std::size_t uSize, const char* pcFile, s32 iLine);
void Tevra_OperatorDelete(void* pAddress);
void* Tevra_OperatorNewArray(std::size_t uSize, const char* pcFile, s32 iLine, u32 uExtra);
void Tevra_OperatorDeleteArray(void* pAddress);
// Frees with kind 1 (or 5 for an array): the clean-up when a constructor throws.
void Tevra_OperatorDeleteAt(void* pAddress, const char* pcFile, s32 iLine, bool bArray = false);
void* Tevra_OperatorNewAligned(std::size_t uSize, u32 uAlignment, const char* pcFile, s32 iLine, u32 uExtra);
void Tevra_OperatorDeleteAligned(void* pAddress, const char* pcFile = nullptr, s32 iLine = 0);

// Element constructor for the array helpers that leave construction to the caller.
template <class T> inline T* Tevra_EmptyConstructor(T* pxObject)
{
    return pxObject;
}

struct Tevra_NewTag
{
};
struct Tevra_NewAlignedTag
{
    u32 uAlignment;
};

void* operator new(std::size_t uSize, Tevra_NewTag, const char* pcFile, int iLine);
void operator delete(void* pAddress, Tevra_NewTag, const char* pcFile, int iLine) noexcept;
void* operator new(std::size_t uSize, Tevra_NewAlignedTag xTag, const char* pcFile, int iLine);
void operator delete(void* pAddress, Tevra_NewAlignedTag xTag, const char* pcFile, int iLine) noexcept;

#define TEVRA_NEW new (Tevra_NewTag{}, __FILE__, __LINE__)
#define TEVRA_NEW_ALIGNED(alignment) new (Tevra_NewAlignedTag{alignment}, __FILE__, __LINE__)

namespace Tevra_NewDetail
{
// The address the object's block starts at (the most-derived object for a polymorphic type).
template <class T> inline void* BlockOf(T* pxObject)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<void*>(pxObject);
    else
        return const_cast<void*>(static_cast<const void*>(pxObject));
}

// Arrays of types with a destructor keep their element count in a header before the first element.
template <class T> constexpr std::size_t ArrayHeader()
{
    if constexpr (std::is_trivially_destructible_v<T>)
        return 0;
    else
        return alignof(T) > 16 ? alignof(T) : 16;
}
} // namespace Tevra_NewDetail

template <class T> inline void Tevra_Delete(T*& rpxObject)
{
    if (!rpxObject)
        return;
    void* pBlock = Tevra_NewDetail::BlockOf(rpxObject);
    rpxObject->~T();
    Tevra_MemoryManagement::Free(pBlock, Tevra_MemoryManagement::KIND_DELETE);
    rpxObject = nullptr;
}

template <class T> inline void Tevra_DeleteAligned(T*& rpxObject)
{
    if (!rpxObject)
        return;
    void* pBlock = Tevra_NewDetail::BlockOf(rpxObject);
    rpxObject->~T();
    Tevra_MemoryManagement::Free(pBlock, Tevra_MemoryManagement::KIND_DELETE_ALIGNED);
    rpxObject = nullptr;
}

template <class T> inline T* Tevra_NewArray(std::size_t uCount, const char* pcFile, s32 iLine)
{
    static_assert(alignof(T) <= 16, "over-aligned arrays need the aligned allocation");
    constexpr std::size_t uHeader = Tevra_NewDetail::ArrayHeader<T>();
    if (uCount > (0xFFFFFFFFu - uHeader) / sizeof(T))
        return nullptr;
    void* pBlock = Tevra_OperatorNewArray(uHeader + uCount * sizeof(T), pcFile, iLine, 0);
    if (!pBlock)
        return nullptr;
    T* pxElements = reinterpret_cast<T*>(static_cast<char*>(pBlock) + uHeader);
    if constexpr (uHeader != 0)
        *static_cast<std::size_t*>(pBlock) = uCount;
    for (std::size_t u = 0; u < uCount; ++u)
        new (pxElements + u) T();
    return pxElements;
}

template <class T> inline void Tevra_DeleteArray(T*& rpxElements)
{
    if (!rpxElements)
        return;
    constexpr std::size_t uHeader = Tevra_NewDetail::ArrayHeader<T>();
    void* pBlock = reinterpret_cast<char*>(rpxElements) - uHeader;
    if constexpr (uHeader != 0)
    {
        const std::size_t uCount = *static_cast<std::size_t*>(pBlock);
        for (std::size_t u = uCount; u > 0; --u)
            rpxElements[u - 1].~T();
    }
    Tevra_OperatorDeleteArray(pBlock);
    rpxElements = nullptr;
}

#define TEVRA_DELETE(pointer) Tevra_Delete(pointer)
#define TEVRA_DELETE_ALIGNED(pointer) Tevra_DeleteAligned(pointer)
#define TEVRA_NEW_ARRAY(type, count) Tevra_NewArray<type>((count), __FILE__, __LINE__)
#define TEVRA_DELETE_ARRAY(pointer) Tevra_DeleteArray(pointer)
