#pragma once
// Element pool: fixed-size elements carved from blocks of N elements, so that small records stay off the
// general heap. Each block threads its free elements into a list through their first word (so an element is at
// least one pointer wide) and counts the elements it has handed out. A block is freed as soon as it holds no
// element, so an idle pool holds no memory. Beside the chain, the blocks are kept in address order, so that a
// free finds its element's block by a binary search however many blocks the pool has (that table goes with the
// last block), and the blocks that have a free element are linked apart, so that an allocation takes one at once
// however many full blocks the pool has.
//
// Elements are placed at multiples of the element size from a 16-byte aligned base: a size that is a multiple of
// the stored type's alignment (any sizeof) keeps every element aligned for that type.

#include "Independent/Core/Tevra_Types.h"

#include <cstdint>

class Tevra_Mempool
{
public:
    Tevra_Mempool(s32 numberOfElements, s32 sizeOfElement);
    ~Tevra_Mempool();
    Tevra_Mempool(const Tevra_Mempool&) = delete;
    Tevra_Mempool& operator=(const Tevra_Mempool&) = delete;

    // A free element of the block that last came to have one (a new block, or a full one an element was given
    // back to); a new block at the head of the chain when none has. Null ("Out of memory!") when no block can be
    // had.
    void* Allocate();
    // Returns an element to its block; the block is freed when that leaves it empty. Null does nothing; an
    // address that is no element of this pool asserts "Element not found in memory pool!" and changes nothing.
    void Free(void* pElement);
    // Frees every block; refused with an assertion while the head block still has elements handed out.
    void Reset();

    u32 GetNumBlocks() const;
    u32 GetNumAllocated() const;
    u32 GetElementsPerBlock() const { return m_uElementsPerBlock; }
    u32 GetElementSize() const { return m_uElementSize; }

private:
    struct Block
    {
        u8* m_pucStorage;
        u8* m_pucFreeHead;
        u32 m_uNumberOfAllocatedBlocks; // elements handed out from this block
        Block* m_pxNext;
        Block* m_pxPrev;
        // The links of the blocks that have a free element, the latest to have one first.
        Block* m_pxNextWithRoom;
        Block* m_pxPrevWithRoom;
    };

    Block* CreateBlock();
    // Frees a block's storage and every block chained behind it.
    void DestroyBlock(Block* pxBlock);
    // The block whose storage holds the address, or none.
    Block* FindBlock(std::uintptr_t uAddress) const;
    // The index in address order a block with this storage has, or would have.
    u32 AddressIndex(const u8* pucStorage) const;
    bool InsertByAddress(Block* pxBlock);
    void RemoveByAddress(Block* pxBlock);
    void ReleaseAddressTable();
    void LinkWithRoom(Block* pxBlock);
    void UnlinkWithRoom(Block* pxBlock);

    Block* m_pxHeadOfPoolList = nullptr;
    Block* m_pxHeadWithRoom = nullptr;
    Block** m_ppxByAddress = nullptr; // every block, in rising storage address
    u32 m_uBlockCount = 0;
    u32 m_uByAddressCapacity = 0;
    u32 m_uElementsPerBlock = 0;
    u32 m_uElementSize = 0;
};
