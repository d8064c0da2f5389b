#pragma once
// The resource-type stack: every loader pushes its resource type around the allocations it makes for one
// resource, and resource memory is allocated and released through this class while a type is pushed. The type
// values are the loaders' own numbers (6 fragments, 8 lighting solutions, 11 module reverb, ...); here they only
// mark that an allocation happens inside a resource scope.

#include "Independent/Core/Tevra_Types.h"

class Tevra_ResourceAllocator
{
public:
    static constexpr s32 RESOURCE_STACK_SIZE = 16;

    // Pushes a type; a full stack (16 types) reports and pushes nothing.
    static void PushResourceType(u32 uType);
    // Pops and returns the top type; an empty stack reports and returns 0.
    static u32 PopResourceType();
    static bool IsResourceStackInUse();

    // Stores in *ppOut a block of uCount x uElementSize bytes (an aligned tracked allocation), or null for 0
    // bytes. Returns false when the block could not be had (the size does not fit 32 bits or the heap is out of
    // memory); *ppOut is then null.
    static bool Allocate(void** ppOut, u32 uCount, u32 uElementSize, u32 uAlignment, const char* pcFile, s32 iLine,
                         u32 uExtra);
    // Frees the block and nulls the pointer; false when it was already null.
    static bool Deallocate(void** ppAddress, const char* pcFile, s32 iLine);

    // The same for typed pointers.
    template <class T>
    static bool Allocate(T** ppxOut, u32 uCount, u32 uElementSize, u32 uAlignment, const char* pcFile, s32 iLine,
                         u32 uExtra)
    {
        void* pBlock = nullptr;
        const bool bResult = Allocate(&pBlock, uCount, uElementSize, uAlignment, pcFile, iLine, uExtra);
        *ppxOut = static_cast<T*>(pBlock);
        return bResult;
    }
    template <class T> static bool Deallocate(T** ppxAddress, const char* pcFile, s32 iLine)
    {
        void* pBlock = *ppxAddress;
        const bool bResult = Deallocate(&pBlock, pcFile, iLine);
        *ppxAddress = static_cast<T*>(pBlock);
        return bResult;
    }
};

// The short form the containers and loaders use around the allocations of one resource.
class Tevra_ResourceStack
{
public:
    static void Push(u32 uGroup) { Tevra_ResourceAllocator::PushResourceType(uGroup); }
    static u32 Pop() { return Tevra_ResourceAllocator::PopResourceType(); }
};
