/*
 * Hands out fixed-size elements from blocks that are created on demand and freed once empty. A
 * live block sits in the chain of blocks and in the address table, and also in the with-room list
 * while it has a free element. Allocate works from the with-room list; Free finds the block
 * through the address table and then updates the same structures. The steps that create or remove
 * a block must keep all three in agreement.
 */
#include "Independent/Core/Tevra_Mempool.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

namespace
{
// The free-list link lives in the first word of a free element. Element sizes need not be multiples of a
// pointer's alignment, so the link is copied rather than dereferenced.
u8* ReadLink(const u8* pucElement)
{
    u8* pucNext;
    std::memcpy(&pucNext, pucElement, sizeof(pucNext));
    return pucNext;
}

void WriteLink(u8* pucElement, u8* pucNext)
{
    std::memcpy(pucElement, &pucNext, sizeof(pucNext));
}
} // namespace

Tevra_Mempool::Tevra_Mempool(s32 numberOfElements, s32 sizeOfElement)
{
    using u_char = u8;
    TEVRA_ASSERT(sizeOfElement > 0, "Invalid element size.");
    TEVRA_ASSERT(numberOfElements > 0, "Invalid element count.");
    TEVRA_ASSERT(sizeOfElement >= static_cast<int>(sizeof(u_char*)), "Elements are too small.");
    // The sizes keep their initial zeros on this path, and CreateBlock turns a storage size of 0
    // into a null block.
    if (numberOfElements <= 0 || sizeOfElement <= 0)
        return; // an unusable pool: every Allocate gives none
    // A smaller element could not hold its free-list link.
    m_uElementSize = static_cast<u32>(sizeOfElement) < sizeof(u8*) ? static_cast<u32>(sizeof(u8*))
                                                                    : static_cast<u32>(sizeOfElement);
    m_uElementsPerBlock = static_cast<u32>(numberOfElements);
}

Tevra_Mempool::~Tevra_Mempool()
{
    // DestroyBlock follows m_pxNext, so passing the head frees the whole chain, and pointers to
    // elements still handed out go stale.
    DestroyBlock(m_pxHeadOfPoolList);
    m_pxHeadOfPoolList = nullptr;
    ReleaseAddressTable();
}

// Gives a block that belongs to no list or table yet; Allocate links it in.
Tevra_Mempool::Block* Tevra_Mempool::CreateBlock()
{
    // Multiplied in 64 bits so that a large product cannot wrap: 65536 elements of 65536 bytes
    // would come to 0 in 32 bits, but here exceed the limit and are refused.
    const u64 uStorageSize = static_cast<u64>(m_uElementsPerBlock) * m_uElementSize;
    if (uStorageSize == 0 || uStorageSize > 0xFFFFFFFFu)
        return nullptr;
    void* pBlock = Tevra_OperatorNew(sizeof(Block), __FILE__, __LINE__);
    if (!pBlock)
        return nullptr;
    u8* pucStorage = TEVRA_NEW_ARRAY(u8, static_cast<std::size_t>(uStorageSize));
    if (!pucStorage)
    {
        // No Block has been constructed in this memory yet, so it is released without a destructor
        // call.
        Tevra_OperatorDelete(pBlock);
        return nullptr;
    }
    // The storage is threaded into a free list in address order; the last element links to none.
    for (u32 u = 0; u < m_uElementsPerBlock; ++u)
    {
        u8* pucElement = pucStorage + static_cast<std::size_t>(u) * m_uElementSize;
        // With 3 elements of 16 bytes the links run from offset 0 to 16, from 16 to 32, and from
        // 32 to null.
        WriteLink(pucElement, u + 1 < m_uElementsPerBlock ? pucElement + m_uElementSize : nullptr);
    }
    return new (pBlock) Block{pucStorage, pucStorage, 0, nullptr, nullptr, nullptr, nullptr};
}

// Finds the first table entry whose storage does not start below the given address. With storages
// at 100, 200 and 300, address 200 gives 1, 250 gives 2 and 350 gives 3, the end of the table.
u32 Tevra_Mempool::AddressIndex(const u8* pucStorage) const
{
    const auto uAddress = reinterpret_cast<std::uintptr_t>(pucStorage);
    u32 uLow = 0;
    u32 uHigh = m_uBlockCount;
    while (uLow < uHigh)
    {
        const u32 uMiddle = (uLow + uHigh) / 2;
        if (reinterpret_cast<std::uintptr_t>(m_ppxByAddress[uMiddle]->m_pucStorage) < uAddress)
            uLow = uMiddle + 1;
        else
            uHigh = uMiddle;
    }
    return uLow;
}

bool Tevra_Mempool::InsertByAddress(Block* pxBlock)
{
    if (m_uBlockCount == m_uByAddressCapacity)
    {
        // The capacity runs 8, 16, 32 and so on. The old table stays in place until the new one is
        // filled, so a failed allocation leaves the pool unchanged.
        const u32 uCapacity = m_uByAddressCapacity ? m_uByAddressCapacity * 2 : 8;
        void* pTable = Tevra_OperatorNewArray(uCapacity * sizeof(Block*), __FILE__, __LINE__, 0);
        if (!pTable)
            return false;
        Block** ppxTable = static_cast<Block**>(pTable);
        for (u32 u = 0; u < m_uBlockCount; ++u)
            ppxTable[u] = m_ppxByAddress[u];
        if (m_ppxByAddress)
            Tevra_OperatorDeleteArray(m_ppxByAddress);
        m_ppxByAddress = ppxTable;
        m_uByAddressCapacity = uCapacity;
    }
    const u32 uIndex = AddressIndex(pxBlock->m_pucStorage);
    // Moves from the top down, so that each entry is copied before its slot is overwritten.
    for (u32 u = m_uBlockCount; u > uIndex; --u)
        m_ppxByAddress[u] = m_ppxByAddress[u - 1];
    m_ppxByAddress[uIndex] = pxBlock;
    ++m_uBlockCount;
    return true;
}

// Reads the block's storage pointer to find its entry, so it has to run before the block is
// destroyed.
void Tevra_Mempool::RemoveByAddress(Block* pxBlock)
{
    const u32 uIndex = AddressIndex(pxBlock->m_pucStorage);
    if (uIndex >= m_uBlockCount || m_ppxByAddress[uIndex] != pxBlock)
        return;
    for (u32 u = uIndex + 1; u < m_uBlockCount; ++u)
        m_ppxByAddress[u - 1] = m_ppxByAddress[u];
    if (--m_uBlockCount == 0)
        ReleaseAddressTable();
}

void Tevra_Mempool::ReleaseAddressTable()
{
    if (m_ppxByAddress)
        Tevra_OperatorDeleteArray(m_ppxByAddress);
    m_ppxByAddress = nullptr;
    m_uBlockCount = 0;
    m_uByAddressCapacity = 0;
}

Tevra_Mempool::Block* Tevra_Mempool::FindBlock(std::uintptr_t uAddress) const
{
    // The last block starting at or below the address is the only one that can hold it.
    u32 uLow = 0;
    u32 uHigh = m_uBlockCount;
    // Unlike AddressIndex, this counts the blocks starting at or below the address. With 64-byte
    // storages at 100 and 200, address 230 gives 2 and lies in the second block; address 170 gives
    // 1 but is past 164, so no block holds it.
    while (uLow < uHigh)
    {
        const u32 uMiddle = (uLow + uHigh) / 2;
        if (reinterpret_cast<std::uintptr_t>(m_ppxByAddress[uMiddle]->m_pucStorage) <= uAddress)
            uLow = uMiddle + 1;
        else
            uHigh = uMiddle;
    }
    // The address lies below the first block, or the pool has no blocks.
    if (uLow == 0)
        return nullptr;
    Block* pxBlock = m_ppxByAddress[uLow - 1];
    const std::size_t uStorageSize = static_cast<std::size_t>(m_uElementsPerBlock) * m_uElementSize;
    return uAddress < reinterpret_cast<std::uintptr_t>(pxBlock->m_pucStorage) + uStorageSize ? pxBlock : nullptr;
}

// The block must not be in the list already, as its two links are overwritten.
void Tevra_Mempool::LinkWithRoom(Block* pxBlock)
{
    pxBlock->m_pxPrevWithRoom = nullptr;
    pxBlock->m_pxNextWithRoom = m_pxHeadWithRoom;
    if (m_pxHeadWithRoom)
        m_pxHeadWithRoom->m_pxPrevWithRoom = pxBlock;
    m_pxHeadWithRoom = pxBlock;
}

void Tevra_Mempool::UnlinkWithRoom(Block* pxBlock)
{
    if (pxBlock->m_pxPrevWithRoom)
        pxBlock->m_pxPrevWithRoom->m_pxNextWithRoom = pxBlock->m_pxNextWithRoom;
    else
        m_pxHeadWithRoom = pxBlock->m_pxNextWithRoom;
    if (pxBlock->m_pxNextWithRoom)
        pxBlock->m_pxNextWithRoom->m_pxPrevWithRoom = pxBlock->m_pxPrevWithRoom;
    pxBlock->m_pxNextWithRoom = nullptr;
    pxBlock->m_pxPrevWithRoom = nullptr;
}

void* Tevra_Mempool::Allocate()
{
    Block* pxBlock = m_pxHeadWithRoom;
    if (!pxBlock)
    {
        pxBlock = CreateBlock();
        if (pxBlock && !InsertByAddress(pxBlock))
        {
            // The new block's m_pxNext is still null, so this frees that block alone.
            DestroyBlock(pxBlock);
            pxBlock = nullptr;
        }
        if (!TEVRA_VERIFY(pxBlock, "Out of memory!"))
            return nullptr;
        pxBlock->m_pxNext = m_pxHeadOfPoolList;
        if (m_pxHeadOfPoolList)
            m_pxHeadOfPoolList->m_pxPrev = pxBlock;
        m_pxHeadOfPoolList = pxBlock;
        LinkWithRoom(pxBlock);
    }
    // Blocks in the with-room list have a non-null free head, so no check is needed here.
    u8* pucElement = pxBlock->m_pucFreeHead;
    pxBlock->m_pucFreeHead = ReadLink(pucElement);
    ++pxBlock->m_uNumberOfAllocatedBlocks;
    // A block that gave out its last element leaves the list. With one element per block, that
    // happens in the same call that created it.
    if (!pxBlock->m_pucFreeHead)
        UnlinkWithRoom(pxBlock);
    return pucElement;
}

void Tevra_Mempool::Free(void* pElement)
{
    if (!pElement)
        return;
    u8* pucElement = static_cast<u8*>(pElement);
    // Addresses are compared as integers: the element may belong to no block at all.
    const auto uAddress = reinterpret_cast<std::uintptr_t>(pucElement);
    Block* pxBlock = FindBlock(uAddress);
    // An address inside a block but between elements would thread a bad link into the free list.
    const bool bFound =
        pxBlock && (uAddress - reinterpret_cast<std::uintptr_t>(pxBlock->m_pucStorage)) % m_uElementSize == 0;
    if (!TEVRA_VERIFY(bFound, "Element not found in memory pool!"))
        return;

    // A null free head means the block was full and so out of the with-room list. This must be
    // tested before the element is pushed below.
    if (!pxBlock->m_pucFreeHead)
        LinkWithRoom(pxBlock);
    WriteLink(pucElement, pxBlock->m_pucFreeHead);
    // The element freed last is the first one this block gives out again.
    pxBlock->m_pucFreeHead = pucElement;
    if (--pxBlock->m_uNumberOfAllocatedBlocks == 0)
    {
        // The block is in the with-room list at this point, either from before or through the link
        // made above.
        UnlinkWithRoom(pxBlock);
        if (pxBlock->m_pxPrev)
            pxBlock->m_pxPrev->m_pxNext = pxBlock->m_pxNext;
        else
            m_pxHeadOfPoolList = pxBlock->m_pxNext;
        if (pxBlock->m_pxNext)
            pxBlock->m_pxNext->m_pxPrev = pxBlock->m_pxPrev;
        // Cut off from its successors first, because DestroyBlock would otherwise free them too.
        pxBlock->m_pxNext = nullptr;
        RemoveByAddress(pxBlock);
        DestroyBlock(pxBlock);
    }
}

void Tevra_Mempool::Reset()
{
    if (m_pxHeadOfPoolList)
    {
        // Free removes a block once it is empty, so a chained block has at least one element out
        // and looking at the head answers for the whole pool.
        TEVRA_ASSERT(!m_pxHeadOfPoolList->m_uNumberOfAllocatedBlocks,
                     "Resetting a non-empty pool! Must clear up allocations before reset!");
        if (m_pxHeadOfPoolList->m_uNumberOfAllocatedBlocks)
            return;
    }
    DestroyBlock(m_pxHeadOfPoolList);
    m_pxHeadOfPoolList = nullptr;
    m_pxHeadWithRoom = nullptr;
    ReleaseAddressTable();
}

// Leaves the with-room list and the address table alone; the callers bring those up to date.
void Tevra_Mempool::DestroyBlock(Block* pxBlock)
{
    while (pxBlock)
    {
        // Read before the block is released, as the link lives inside it.
        Block* pxNext = pxBlock->m_pxNext;
        TEVRA_DELETE_ARRAY(pxBlock->m_pucStorage);
        // The block was built by placement new, so its destructor is called by hand before the
        // memory goes back.
        pxBlock->~Block();
        Tevra_OperatorDelete(pxBlock);
        pxBlock = pxNext;
    }
}

u32 Tevra_Mempool::GetNumBlocks() const
{
    u32 uBlocks = 0;
    for (const Block* pxBlock = m_pxHeadOfPoolList; pxBlock; pxBlock = pxBlock->m_pxNext)
        ++uBlocks;
    return uBlocks;
}

// Adds up the counts block by block, so the cost grows with the number of blocks and not of
// elements.
u32 Tevra_Mempool::GetNumAllocated() const
{
    u32 uAllocated = 0;
    for (const Block* pxBlock = m_pxHeadOfPoolList; pxBlock; pxBlock = pxBlock->m_pxNext)
        uAllocated += pxBlock->m_uNumberOfAllocatedBlocks;
    return uAllocated;
}
