#include "Independent/Core/Memory/Tevra_MemHeap.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstdint>
#include <cstring>

struct Tevra_MemHeap::BlockHeader
{
    u32 uNext;  // unit index of the next free block (free blocks only)
    u32 uUnits; // size in 8-byte units, this header included
};

namespace
{
constexpr u32 UNIT_BYTES = 8;
constexpr u32 HEADER_WORDS_BYTES = 2 * sizeof(u32);
static_assert(HEADER_WORDS_BYTES == UNIT_BYTES, "a heap block header is one 8-byte unit");

// The address the raw block of an aligned allocation is kept at, just before the caller's address.
constexpr u32 ALIGNED_SLOT_BYTES = sizeof(void*);
} // namespace

Tevra_MemHeap::Tevra_MemHeap(Tevra_MemHeap* pxFromHeap, u32 uBytes)
{
    if (!TEVRA_VERIFY(pxFromHeap, "must supply heap to init from"))
        return;
    if (!TEVRA_VERIFY(uBytes >= UNIT_BYTES, "mem heap bug"))
        return;
    void* pBlock = pxFromHeap->Alloc(uBytes);
    if (!TEVRA_VERIFY(pBlock, "Couldn't allocate memory for heap: please abort."))
        return;
    m_pxParent = pxFromHeap;
    Init(pBlock, uBytes);
}

Tevra_MemHeap::~Tevra_MemHeap()
{
    TEVRA_ASSERT(m_uOutstanding == 0, "all memory not yet freed but destroying heap");
    // The block taken from the parent goes back whole. (Handing back the free blocks one by one would give the
    // parent addresses it never handed out whenever an allocation was still outstanding.)
    if (m_pxParent && m_puBase)
        m_pxParent->Free(m_puBase);
}

Tevra_MemHeap::BlockHeader* Tevra_MemHeap::Block(u32 uUnit) const
{
    return reinterpret_cast<BlockHeader*>(m_puBase + static_cast<std::size_t>(uUnit) * UNIT_BYTES);
}

u32 Tevra_MemHeap::UnitOf(const BlockHeader* pxBlock) const
{
    return static_cast<u32>((reinterpret_cast<const u8*>(pxBlock) - m_puBase) / UNIT_BYTES);
}

void Tevra_MemHeap::Init(void* pHeapBase, u32 uBytes)
{
    if (!TEVRA_VERIFY(uBytes / UNIT_BYTES >= 1, "mem heap bug"))
        return;
    if (!TEVRA_VERIFY(pHeapBase && (reinterpret_cast<std::uintptr_t>(pHeapBase) & 3) == 0,
                      "heap base should be 4-byte aligned"))
        return;
    m_puBase = static_cast<u8*>(pHeapBase);
    m_uSize = uBytes / UNIT_BYTES * UNIT_BYTES;
    MakeOneFreeBlock();
}

void Tevra_MemHeap::Init()
{
    if (m_puBase)
        MakeOneFreeBlock();
}

void Tevra_MemHeap::MakeOneFreeBlock()
{
    BlockHeader* pxBlock = Block(0);
    pxBlock->uNext = 0;
    pxBlock->uUnits = m_uSize / UNIT_BYTES;
    m_uFreeBlock = 0;
    m_uFreeSize = m_uSize;
    m_uOutstanding = 0;
}

void* Tevra_MemHeap::Alloc(u32 uBytes)
{
    if (uBytes == 0)
        uBytes = 1;
    const u32 uUnits = (uBytes - 1) / UNIT_BYTES + 2; // ceil(n / 8) + 1, without overflow

    if (m_uFreeBlock == NO_BLOCK)
    {
        TEVRA_FAIL("out of memory");
        return nullptr;
    }

    u32 uPrev = m_uFreeBlock;
    for (u32 uBlock = Block(uPrev)->uNext;; uPrev = uBlock, uBlock = Block(uBlock)->uNext)
    {
        BlockHeader* pxBlock = Block(uBlock);
        if (pxBlock->uUnits >= uUnits)
        {
            if (pxBlock->uUnits == uUnits)
            {
                // An exact fit leaves the list; the list empties when it was its only block.
                if (uPrev == uBlock)
                {
                    m_uFreeBlock = NO_BLOCK;
                }
                else
                {
                    Block(uPrev)->uNext = pxBlock->uNext;
                    m_uFreeBlock = uPrev;
                }
            }
            else
            {
                // A larger block gives its tail.
                pxBlock->uUnits -= uUnits;
                uBlock += pxBlock->uUnits;
                pxBlock = Block(uBlock);
                pxBlock->uUnits = uUnits;
                m_uFreeBlock = uPrev;
            }
            ++m_uOutstanding;
            m_uFreeSize -= uUnits * UNIT_BYTES;
            return pxBlock + 1;
        }
        if (uBlock == m_uFreeBlock)
            break; // the walk is back at its start
    }

    Tevra_PlatformLogfile::DebugPrintf("Tevra_MemHeap::Alloc() failed to allocate %i bytes. Largest block is %i.\n",
                                       static_cast<int>(uBytes), static_cast<int>(GetLargestFree()));
    Tevra_PlatformLogfile::DebugPrintf("Total free memory is %i\n", static_cast<int>(GetTotalFree()));
    TEVRA_FAIL("out of memory");
    return nullptr;
}

void Tevra_MemHeap::Free(void* pAddress)
{
    if (!pAddress)
        return;

    // The header must lie on a unit of this heap and the block must end inside it.
    const std::uintptr_t uAddress = reinterpret_cast<std::uintptr_t>(pAddress);
    const std::uintptr_t uBase = reinterpret_cast<std::uintptr_t>(m_puBase);
    const bool bInRange = m_puBase && uAddress >= uBase + UNIT_BYTES && uAddress < uBase + m_uSize &&
                          (uAddress - uBase) % UNIT_BYTES == 0;
    if (!TEVRA_VERIFY(bInRange, "Free: block out of heap range"))
        return;
    const u32 uBlock = static_cast<u32>((uAddress - uBase) / UNIT_BYTES) - 1;
    BlockHeader* pxBlock = Block(uBlock);
    if (!TEVRA_VERIFY(pxBlock->uUnits != 0 && pxBlock->uUnits <= m_uSize / UNIT_BYTES - uBlock,
                      "Free: block out of heap range"))
        return;

    if (m_uFreeBlock == NO_BLOCK)
    {
        pxBlock->uNext = uBlock;
        m_uFreeBlock = uBlock;
        --m_uOutstanding;
        m_uFreeSize += pxBlock->uUnits * UNIT_BYTES;
        return;
    }

    // A block that is already on the free list is not freed again.
    u32 uFree = m_uFreeBlock;
    do
    {
        if (uFree == uBlock)
        {
            TEVRA_FAIL("Free: block has already been freed");
            return;
        }
        uFree = Block(uFree)->uNext;
    } while (uFree != m_uFreeBlock);

    // The free block after which this one lies in address order, wrapping at the highest address.
    u32 uBelow = m_uFreeBlock;
    for (;;)
    {
        const u32 uNext = Block(uBelow)->uNext;
        if (uBelow < uBlock && uBlock < uNext)
            break;
        if (uBelow >= uNext && (uBlock > uBelow || uBlock < uNext))
            break;
        uBelow = uNext;
    }
    BlockHeader* pxBelow = Block(uBelow);
    const u32 uAbove = pxBelow->uNext;

    // A block overlapping a free neighbour is not a block this heap handed out.
    const bool bStartsInBelow = uBelow < uBlock && uBlock < uBelow + pxBelow->uUnits;
    const bool bEndsInAbove = uAbove > uBlock && uBlock + pxBlock->uUnits > uAbove;
    if (bStartsInBelow || bEndsInAbove)
    {
        TEVRA_FAIL("Free error");
        return;
    }

    --m_uOutstanding;
    m_uFreeSize += pxBlock->uUnits * UNIT_BYTES;

    if (uBlock + pxBlock->uUnits == uAbove)
    {
        BlockHeader* pxAbove = Block(uAbove);
        pxBlock->uUnits += pxAbove->uUnits;
        if (uAbove == uBelow)
        {
            // The block above was the only free block: the merged block is the whole list.
            pxBlock->uNext = uBlock;
            m_uFreeBlock = uBlock;
            return;
        }
        pxBlock->uNext = pxAbove->uNext;
    }
    else
    {
        pxBlock->uNext = uAbove;
    }

    if (uBelow + pxBelow->uUnits == uBlock)
    {
        pxBelow->uUnits += pxBlock->uUnits;
        pxBelow->uNext = pxBlock->uNext;
    }
    else
    {
        pxBelow->uNext = uBlock;
    }
    m_uFreeBlock = uBelow;
}

void* Tevra_MemHeap::AllocAligned(u32 uBytes, u32 uAlignment)
{
    if (uAlignment == 0)
        uAlignment = 1;
    if (!TEVRA_VERIFY((uAlignment & (uAlignment - 1)) == 0, "alignment must be a power of two"))
        return nullptr;
    const u64 uTotal = static_cast<u64>(uBytes) + uAlignment + ALIGNED_SLOT_BYTES;
    if (uTotal > 0xFFFFFFFFu)
    {
        TEVRA_FAIL("out of memory");
        return nullptr;
    }
    u8* puRaw = static_cast<u8*>(Alloc(static_cast<u32>(uTotal)));
    if (!puRaw)
        return nullptr;
    // The first aligned address after the slot that keeps the raw address.
    const std::uintptr_t uFirst = reinterpret_cast<std::uintptr_t>(puRaw) + ALIGNED_SLOT_BYTES;
    const std::uintptr_t uAligned = (uFirst + uAlignment - 1) & ~static_cast<std::uintptr_t>(uAlignment - 1);
    u8* puUser = puRaw + (uAligned - reinterpret_cast<std::uintptr_t>(puRaw));
    std::memcpy(puUser - ALIGNED_SLOT_BYTES, &puRaw, sizeof(puRaw));
    return puUser;
}

void Tevra_MemHeap::FreeAligned(void* pAddress)
{
    if (!pAddress)
        return;
    const std::uintptr_t uAddress = reinterpret_cast<std::uintptr_t>(pAddress);
    const std::uintptr_t uBase = reinterpret_cast<std::uintptr_t>(m_puBase);
    // The slot must lie inside the heap before it is read.
    if (!TEVRA_VERIFY(m_puBase && uAddress >= uBase + UNIT_BYTES + ALIGNED_SLOT_BYTES && uAddress <= uBase + m_uSize,
                      "Free: block out of heap range"))
        return;
    void* pRaw;
    std::memcpy(&pRaw, static_cast<u8*>(pAddress) - ALIGNED_SLOT_BYTES, sizeof(pRaw));
    Free(pRaw);
}

u32 Tevra_MemHeap::GetTotalFree() const
{
    if (m_uFreeBlock == NO_BLOCK)
        return 0;
    u32 uTotal = 0;
    u32 uBlock = m_uFreeBlock;
    do
    {
        uTotal += (Block(uBlock)->uUnits - 1) * UNIT_BYTES;
        uBlock = Block(uBlock)->uNext;
    } while (uBlock != m_uFreeBlock);
    return uTotal;
}

u32 Tevra_MemHeap::GetLargestFree() const
{
    if (m_uFreeBlock == NO_BLOCK)
        return 0;
    u32 uLargest = 0;
    u32 uBlock = m_uFreeBlock;
    do
    {
        const u32 uBytes = (Block(uBlock)->uUnits - 1) * UNIT_BYTES;
        if (uBytes > uLargest)
            uLargest = uBytes;
        uBlock = Block(uBlock)->uNext;
    } while (uBlock != m_uFreeBlock);
    return uLargest;
}

u32 Tevra_MemHeap::GetFreeBlockCount() const
{
    if (m_uFreeBlock == NO_BLOCK)
        return 0;
    u32 uCount = 0;
    u32 uBlock = m_uFreeBlock;
    do
    {
        ++uCount;
        uBlock = Block(uBlock)->uNext;
    } while (uBlock != m_uFreeBlock);
    return uCount;
}
