/*
 * Forwards allocations and frees to Tevra_MemoryManagement, fixing the kind so that each
 * allocation has a matching free. The plain functions hand a null result back to their caller,
 * while the tagged operator new forms behind TEVRA_NEW and TEVRA_NEW_ALIGNED turn it into
 * std::bad_alloc.
 */
#include "Independent/Core/Memory/Tevra_New.h"

namespace
{
u32 ClampSize(std::size_t uSize)
{
    // Tracked blocks are described by 32-bit sizes; anything larger cannot be served.
    return uSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(uSize);
}
} // namespace

void* Tevra_OperatorNew(std::size_t uSize)
{
    return Tevra_MemoryManagement::Alloc(ClampSize(uSize), Tevra_MemoryManagement::KIND_NEW, 0, nullptr, 0, 0);
}

void* Tevra_OperatorNew(std::size_t uSize, const char* pcFile, s32 iLine)
{
    return Tevra_MemoryManagement::Alloc(ClampSize(uSize), Tevra_MemoryManagement::KIND_NEW, 0, pcFile, iLine, 0);
}

void Tevra_OperatorDelete(void* pAddress)
{
    Tevra_MemoryManagement::Free(pAddress, Tevra_MemoryManagement::KIND_DELETE);
}

// uSize already includes the count header added by Tevra_NewArray: ten 8-byte elements with a
// destructor ask for 16 + 80 = 96 bytes.
void* Tevra_OperatorNewArray(std::size_t uSize, const char* pcFile, s32 iLine, u32 uExtra)
{
    return Tevra_MemoryManagement::Alloc(ClampSize(uSize), Tevra_MemoryManagement::KIND_NEW_ARRAY, 0, pcFile, iLine,
                                         uExtra);
}

void Tevra_OperatorDeleteArray(void* pAddress)
{
    Tevra_MemoryManagement::Free(pAddress, Tevra_MemoryManagement::KIND_DELETE_ARRAY);
}

// bArray must tell how the block was allocated: true pairs with kind 4, false with kind 0.
void Tevra_OperatorDeleteAt(void* pAddress, const char* pcFile, s32 iLine, bool bArray)
{
    Tevra_MemoryManagement::Free(pAddress,
                                 bArray ? Tevra_MemoryManagement::KIND_DELETE_ARRAY : Tevra_MemoryManagement::KIND_DELETE,
                                 pcFile, iLine);
}

void* Tevra_OperatorNewAligned(std::size_t uSize, u32 uAlignment, const char* pcFile, s32 iLine, u32 uExtra)
{
    return Tevra_MemoryManagement::Alloc(ClampSize(uSize), Tevra_MemoryManagement::KIND_NEW_ALIGNED, uAlignment,
                                         pcFile, iLine, uExtra);
}

void Tevra_OperatorDeleteAligned(void* pAddress, const char* pcFile, s32 iLine)
{
    Tevra_MemoryManagement::Free(pAddress, Tevra_MemoryManagement::KIND_DELETE_ALIGNED, pcFile, iLine);
}

void* operator new(std::size_t uSize, Tevra_NewTag, const char* pcFile, int iLine)
{
    void* pBlock = Tevra_OperatorNew(uSize, pcFile, iLine);
    // This operator is not noexcept, so the new expression would run the constructor on a null
    // result without testing it.
    if (!pBlock)
        throw std::bad_alloc();
    return pBlock;
}

// A new expression calls this when the constructor throws, and finds it by the parameters after
// the first, which must keep matching those of operator new.
void operator delete(void* pAddress, Tevra_NewTag, const char* pcFile, int iLine) noexcept
{
    Tevra_OperatorDeleteAt(pAddress, pcFile, iLine);
}

void* operator new(std::size_t uSize, Tevra_NewAlignedTag xTag, const char* pcFile, int iLine)
{
    void* pBlock = Tevra_OperatorNewAligned(uSize, xTag.uAlignment, pcFile, iLine, 0);
    if (!pBlock)
        throw std::bad_alloc();
    return pBlock;
}

// The tag only selects this overload; its alignment is not needed to free the block.
void operator delete(void* pAddress, Tevra_NewAlignedTag, const char* pcFile, int iLine) noexcept
{
    Tevra_OperatorDeleteAligned(pAddress, pcFile, iLine);
}
