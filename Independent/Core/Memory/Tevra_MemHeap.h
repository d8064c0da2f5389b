#pragma once
// A first-fit heap over one fixed block of memory, given by the caller or taken from a parent heap. The network's
// simulated-connection buffer keeps its delayed datagrams in one.
//
// The memory is cut into 8-byte units. Every block starts with a one-unit header of two 32-bit words: the next
// free block (as a unit index from the heap's base, so that the header stays 8 bytes on every platform) and the
// block's size in units, header included. A request of n bytes takes ceil(n / 8) + 1 units. The free blocks form
// a circular list ordered by address; freeing merges a block with the free blocks it touches.

#include "Independent/Core/Tevra_Types.h"

class Tevra_MemHeap
{
public:
    // An empty heap: nothing can be allocated until Init(base, bytes).
    Tevra_MemHeap() = default;
    // A heap whose memory is one block taken from another heap; the block goes back to it on destruction.
    Tevra_MemHeap(Tevra_MemHeap* pxFromHeap, u32 uBytes);
    ~Tevra_MemHeap();
    Tevra_MemHeap(const Tevra_MemHeap&) = delete;
    Tevra_MemHeap& operator=(const Tevra_MemHeap&) = delete;

    // Makes the heap one free block over the given memory (4-byte aligned; the size is rounded down to a multiple
    // of 8). The memory stays the caller's.
    void Init(void* pHeapBase, u32 uBytes);
    // Frees everything at once: the heap becomes one free block over its memory again.
    void Init();

    // The block's address, 8-byte steps from the base; null (after an assertion) when no free block is big enough.
    void* Alloc(u32 uBytes);
    // Returns a block; null does nothing. Addresses that are not outstanding blocks of this heap are reported and
    // left alone.
    void Free(void* pAddress);

    // A block whose address is a multiple of the alignment (a power of two); free it with FreeAligned.
    void* AllocAligned(u32 uBytes, u32 uAlignment);
    void FreeAligned(void* pAddress);

    // Statistics over the free list: usable bytes ((units - 1) x 8) in total, of the largest block, and the number
    // of free blocks.
    u32 GetTotalFree() const;
    u32 GetLargestFree() const;
    u32 GetFreeBlockCount() const;

    u32 GetOutstandingCount() const { return m_uOutstanding; }

private:
    struct BlockHeader;
    static constexpr u32 NO_BLOCK = 0xFFFFFFFFu;

    BlockHeader* Block(u32 uUnit) const;
    u32 UnitOf(const BlockHeader* pxBlock) const;
    void MakeOneFreeBlock();

    Tevra_MemHeap* m_pxParent = nullptr;
    u32 m_uFreeBlock = NO_BLOCK; // a block of the free list (the search starts after it); NO_BLOCK when none
    u32 m_uSize = 0;             // bytes, a multiple of 8
    u32 m_uFreeSize = 0;         // bytes in free blocks, headers included
    u32 m_uOutstanding = 0;      // blocks handed out and not freed
    u8* m_puBase = nullptr;
};
