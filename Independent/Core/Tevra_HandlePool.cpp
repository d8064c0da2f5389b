/*
 * Maps integer handles to fixed-size slots in a chain of blocks, where a pool handle is the
 * block's base plus a local number from that block's list. Allocation takes the first block from
 * the head with room and adds a block only when all are full. Look-ups try the one-entry cache,
 * then search the chain, and releasing a handle has to clear a matching cache entry. Slots are raw
 * storage: constructing and destroying the objects is up to the caller.
 */
#include "Independent/Core/Tevra_HandlePool.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Debugging/Tevra_Assert.h"

Tevra_HandlePool::Tevra_HandlePool(s32 iObjectsPerBlock, s32 iObjectSize, s32 iFirstBaseHandle)
{
    TEVRA_ASSERT(iObjectSize > 0, "Invalid element size.");
    TEVRA_ASSERT(iObjectsPerBlock > 0, "Invalid element count.");
    TEVRA_ASSERT(iFirstBaseHandle >= 0, "Invalid handle");
    if (iObjectSize <= 0 || iObjectsPerBlock <= 0 || iFirstBaseHandle < 0)
        return; // an unusable pool: every Allocate gives none
    m_uObjectsPerBlock = static_cast<u32>(iObjectsPerBlock);
    m_uObjectSize = static_cast<u32>(iObjectSize);
    m_iFirstBaseHandle = iFirstBaseHandle;
}

Tevra_HandlePool::~Tevra_HandlePool()
{
    Destroy();
}

// Checks only the range, not whether the handle is in use, so callers have to establish that
// first.
void* Tevra_HandlePool::Block::GetObject(s32 iHandle, u32 uObjectSize) const
{
    if (!TEVRA_VERIFY(m_pxHandleList->IsValidHandle(iHandle), "Bad handle in tracking handle pool!"))
        return nullptr;
    return m_pucStorage + static_cast<std::size_t>(iHandle) * uObjectSize;
}

Tevra_HandlePool::Block* Tevra_HandlePool::CreateBlock()
{
    // The lowest range not covered by a block: the first base, then steps of N.
    s64 iBase = m_iFirstBaseHandle;
    // The chain is not sorted by base, so the search restarts at the head after each match. With N
    // = 16, first base 100 and blocks 116 then 100 in the chain, the base steps 100, 116, 132 and
    // stops at 132.
    for (bool bTaken = true; bTaken;)
    {
        bTaken = false;
        for (const Block* pxBlock = m_pxHeadOfPoolList; pxBlock; pxBlock = pxBlock->m_pxNext)
            if (pxBlock->m_iBaseHandle == iBase)
            {
                bTaken = true;
                iBase += m_uObjectsPerBlock;
                break;
            }
    }
    // The product is taken in 64 bits so that it cannot wrap before the limit test. The last
    // handle must also fit in an s32: a base of 2147483640 with N = 16 would end at 2147483655 and
    // is refused.
    const u64 uStorageSize = static_cast<u64>(m_uObjectsPerBlock) * m_uObjectSize;
    if (m_uObjectsPerBlock == 0 || uStorageSize > 0xFFFFFFFFu || iBase + m_uObjectsPerBlock - 1 > 0x7FFFFFFF)
        return nullptr;

    void* pBlock = Tevra_OperatorNew(sizeof(Block), __FILE__, __LINE__);
    u8* pucStorage = TEVRA_NEW_ARRAY(u8, static_cast<std::size_t>(uStorageSize));
    Tevra_TrackingHandleList* pxHandleList = nullptr;
    if (pBlock && pucStorage)
    {
        void* pList = Tevra_OperatorNew(sizeof(Tevra_TrackingHandleList), __FILE__, __LINE__);
        if (pList)
        {
            pxHandleList = new (pList) Tevra_TrackingHandleList(m_uObjectsPerBlock);
            // A list that could not get its tables reports size 0, which is how its failure shows
            // here.
            if (pxHandleList->GetSize() != m_uObjectsPerBlock)
                TEVRA_DELETE(pxHandleList);
        }
    }
    if (!pxHandleList)
    {
        TEVRA_DELETE_ARRAY(pucStorage);
        Tevra_OperatorDelete(pBlock);
        return nullptr;
    }
    // The block is returned unlinked; Allocate puts it in the chain.
    return new (pBlock) Block{pucStorage, pxHandleList, static_cast<s32>(iBase), nullptr};
}

void* Tevra_HandlePool::Allocate(s32& riHandle)
{
    riHandle = TEVRA_INVALID_HANDLE;
    Block* pxBlock = m_pxHeadOfPoolList;
    while (pxBlock && pxBlock->m_pxHandleList->GetCount() >= m_uObjectsPerBlock)
        pxBlock = pxBlock->m_pxNext;
    if (!pxBlock)
    {
        pxBlock = CreateBlock();
        if (!TEVRA_VERIFY(pxBlock, "Out of memory!"))
            return nullptr;
        // At the head, the new block is the first one the next Allocate tries.
        pxBlock->m_pxNext = m_pxHeadOfPoolList;
        m_pxHeadOfPoolList = pxBlock;
    }
    s32 iLocal = TEVRA_INVALID_HANDLE;
    if (!pxBlock->m_pxHandleList->AllocateHandle(iLocal))
        return nullptr;
    // Local handle 3 in a block with base 100 becomes 103.
    riHandle = pxBlock->m_iBaseHandle + iLocal;
    return pxBlock->GetObject(iLocal, m_uObjectSize);
}

Tevra_HandlePool::Block* Tevra_HandlePool::FindBlockForHandle(s32 iHandle) const
{
    // The upper bound is computed in 64 bits, since the end of the topmost block can be
    // 0x80000000, one past the largest s32.
    for (Block* pxBlock = m_pxHeadOfPoolList; pxBlock; pxBlock = pxBlock->m_pxNext)
        if (iHandle >= pxBlock->m_iBaseHandle &&
            static_cast<s64>(iHandle) < static_cast<s64>(pxBlock->m_iBaseHandle) + m_uObjectsPerBlock)
            return pxBlock;
    return nullptr;
}

void* Tevra_HandlePool::GetObjectFromHandle(s32 iHandle) const
{
    // This test has to precede the cache test: an empty cache holds the invalid handle too and
    // would match it.
    if (!TEVRA_VERIFY(iHandle != TEVRA_INVALID_HANDLE, "Invalid handle"))
        return nullptr;
    // A hit skips the in-use check, which holds only because Free and Destroy clear the entry.
    if (iHandle == m_iCachedHandle)
        return m_pCachedObject;
    const Block* pxBlock = FindBlockForHandle(iHandle);
    const s32 iLocal = pxBlock ? iHandle - pxBlock->m_iBaseHandle : TEVRA_INVALID_HANDLE;
    if (!TEVRA_VERIFY(pxBlock && pxBlock->m_pxHandleList->IsHandleInUse(iLocal),
                      "Handle does not correspond to any in list"))
        return nullptr;
    m_iCachedHandle = iHandle;
    m_pCachedObject = pxBlock->GetObject(iLocal, m_uObjectSize);
    return m_pCachedObject;
}

void Tevra_HandlePool::Free(s32 iHandle)
{
    if (!TEVRA_VERIFY(iHandle != TEVRA_INVALID_HANDLE, "Invalid handle"))
        return;
    // Without this, GetObjectFromHandle would go on answering for a freed handle from the cache.
    if (iHandle == m_iCachedHandle)
    {
        m_iCachedHandle = TEVRA_INVALID_HANDLE;
        m_pCachedObject = nullptr;
    }
    Block* pxBlock = FindBlockForHandle(iHandle);
    if (!TEVRA_VERIFY(pxBlock, "Handle does not correspond to any in list"))
        return;
    pxBlock->m_pxHandleList->FreeHandle(iHandle - pxBlock->m_iBaseHandle);
}

void Tevra_HandlePool::Destroy()
{
    m_iCachedHandle = TEVRA_INVALID_HANDLE;
    m_pCachedObject = nullptr;
    while (Block* pxBlock = m_pxHeadOfPoolList)
    {
        // The next link is read before the block that holds it is freed. Once the chain is empty
        // the pool can be used again, starting from its first base.
        m_pxHeadOfPoolList = pxBlock->m_pxNext;
        TEVRA_DELETE(pxBlock->m_pxHandleList);
        TEVRA_DELETE_ARRAY(pxBlock->m_pucStorage);
        pxBlock->~Block();
        Tevra_OperatorDelete(pxBlock);
    }
}

void Tevra_HandlePool::ForEachRaw(VisitFunction pfnVisit, void* pUser)
{
    // The walk reads the block again after its visits, so the visitor must not call Destroy. A
    // block added meanwhile goes to the head and is not visited.
    for (Block* pxBlock = m_pxHeadOfPoolList; pxBlock; pxBlock = pxBlock->m_pxNext)
        pxBlock->m_pxHandleList->ForEachHandle([&](s32 iLocal) {
            pfnVisit(pxBlock->m_iBaseHandle + iLocal, pxBlock->GetObject(iLocal, m_uObjectSize), pUser);
        });
}

u32 Tevra_HandlePool::GetNumBlocks() const
{
    u32 uBlocks = 0;
    for (const Block* pxBlock = m_pxHeadOfPoolList; pxBlock; pxBlock = pxBlock->m_pxNext)
        ++uBlocks;
    return uBlocks;
}

u32 Tevra_HandlePool::GetNumInUse() const
{
    u32 uInUse = 0;
    for (const Block* pxBlock = m_pxHeadOfPoolList; pxBlock; pxBlock = pxBlock->m_pxNext)
        uInUse += pxBlock->m_pxHandleList->GetCount();
    return uInUse;
}
