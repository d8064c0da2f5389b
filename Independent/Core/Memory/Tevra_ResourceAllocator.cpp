/*
 * Keeps one stack of resource types in file-level variables and gives out aligned, tracked memory
 * while a type is on it. A caller pushes a type, allocates or frees, then pops, so pushes and pops
 * must balance. Allocate and Deallocate assert that the stack is in use and go through
 * Tevra_MemoryManagement, without passing the type on.
 */
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
u32 s_auResourceStack[Tevra_ResourceAllocator::RESOURCE_STACK_SIZE];
// Index of the top entry, not a count: -1 means empty and 15 means full.
s32 s_iResourceStackTop = -1;
} // namespace

void Tevra_ResourceAllocator::PushResourceType(u32 uType)
{
    if (s_iResourceStackTop >= RESOURCE_STACK_SIZE - 1)
    {
        TEVRA_FAIL("Run out of resource stack space - is a resource being pushed but not popped?");
        return;
    }
    s_auResourceStack[++s_iResourceStackTop] = uType;
}

u32 Tevra_ResourceAllocator::PopResourceType()
{
    if (s_iResourceStackTop < 0)
    {
        TEVRA_FAIL("Run out of resource stack space - is a resource being popped but not pushed?");
        return 0;
    }
    return s_auResourceStack[s_iResourceStackTop--];
}

bool Tevra_ResourceAllocator::IsResourceStackInUse()
{
    return s_iResourceStackTop >= 0 && s_iResourceStackTop < RESOURCE_STACK_SIZE;
}

bool Tevra_ResourceAllocator::Allocate(void** ppOut, u32 uCount, u32 uElementSize, u32 uAlignment,
                                       const char* pcFile, s32 iLine, u32 uExtra)
{
    TEVRA_ASSERT(IsResourceStackInUse(),
                 "Invalid resource-stack index, have you remember to push your resource-type before allocating?");
    *ppOut = nullptr;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass for an empty
    // request.
    const u64 uBytes = static_cast<u64>(uCount) * uElementSize;
    if (uBytes == 0)
        return true;
    if (!TEVRA_VERIFY(uBytes <= 0xFFFFFFFFu, "resource allocation too large"))
        return false;
    *ppOut = Tevra_MemoryManagement::Alloc(static_cast<u32>(uBytes), Tevra_MemoryManagement::KIND_NEW_ALIGNED,
                                           uAlignment, pcFile, iLine, uExtra);
    return *ppOut != nullptr;
}

bool Tevra_ResourceAllocator::Deallocate(void** ppAddress, const char* pcFile, s32 iLine)
{
    TEVRA_ASSERT(IsResourceStackInUse(),
                 "Invalid resource-stack index, have you remember to push your resource-type before allocating?");
    if (!*ppAddress)
        return false;
    // The kind must pair with the KIND_NEW_ALIGNED used in Allocate.
    Tevra_MemoryManagement::Free(*ppAddress, Tevra_MemoryManagement::KIND_DELETE_ALIGNED, pcFile, iLine);
    *ppAddress = nullptr;
    return true;
}
