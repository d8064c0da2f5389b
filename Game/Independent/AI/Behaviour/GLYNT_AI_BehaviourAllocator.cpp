/*
 * Keeps one memory block per behaviour type and builds behaviours in them through a table of
 * constructors shared by all strategies. Creating destroys the block's old behaviour, looks up the
 * constructor and builds in place. The caller's slot and the block's own record then point at the
 * same object, so destruction has to go through the allocator to clear both.
 */
#include "Game/Independent/AI/Behaviour/GLYNT_AI_Behaviour.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

namespace
{
// The count is in max_align_t units, so the array has the strictest standard alignment. With a
// 16-byte max_align_t, 512 bytes make 32 of them.
constexpr std::size_t BLOCK_WORDS = GLYNT_AI_BehaviourAllocator::BLOCK_SIZE / sizeof(std::max_align_t);
static_assert(BLOCK_WORDS * sizeof(std::max_align_t) == GLYNT_AI_BehaviourAllocator::BLOCK_SIZE,
              "the block is a whole number of aligned words");

GLYNT_AI_BehaviourAllocator::Constructor s_apfnConstructors[GLYNT_AI_NUM_BEHAVIOURS] = {};
// An ID without a constructor is reported once per ID, not on every strategy that asks for it.
bool s_abMissingReported[GLYNT_AI_NUM_BEHAVIOURS] = {};
} // namespace

void GLYNT_AI_BehaviourAllocator::SetConstructor(u32 uBehaviourID, Constructor pfnConstructor)
{
    if (!TEVRA_VERIFY(uBehaviourID < GLYNT_AI_NUM_BEHAVIOURS, "Unhandled behaviour"))
        return;
    s_apfnConstructors[uBehaviourID] = pfnConstructor;
    // A changed constructor makes a later absence worth reporting again.
    s_abMissingReported[uBehaviourID] = false;
}

GLYNT_AI_BehaviourAllocator::Constructor GLYNT_AI_BehaviourAllocator::GetConstructor(u32 uBehaviourID)
{
    return uBehaviourID < GLYNT_AI_NUM_BEHAVIOURS ? s_apfnConstructors[uBehaviourID] : nullptr;
}

GLYNT_AI_BehaviourAllocator::GLYNT_AI_BehaviourAllocator()
{
    for (void*& rpBlock : m_apBlocks)
    {
        std::max_align_t* pxWords = TEVRA_NEW_ARRAY(std::max_align_t, BLOCK_WORDS);
        rpBlock = pxWords;
    }
}

GLYNT_AI_BehaviourAllocator::~GLYNT_AI_BehaviourAllocator()
{
    for (u32 uType = 0; uType < GLYNT_AI_NUM_BEHAVIOUR_TYPES; ++uType)
    {
        // The behaviour lives inside the block, so its destructor must run before the memory is
        // freed.
        if (m_apxBuilt[uType])
            m_apxBuilt[uType]->~GLYNT_AI_Behaviour();
        std::max_align_t* pxWords = static_cast<std::max_align_t*>(m_apBlocks[uType]);
        TEVRA_DELETE_ARRAY(pxWords);
    }
}

void GLYNT_AI_BehaviourAllocator::CreateBehaviour(GLYNT_AI_Behaviour** ppxSlot, u32 uBehaviourID, u32 uBehaviourType,
                                                  GLYNT_AI_Strategy* pxParentStrategy)
{
    if (!ppxSlot)
        return;
    *ppxSlot = nullptr;
    const bool bTypeValid =
        uBehaviourType == GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT || uBehaviourType == GLYNT_AI_BEHAVIOUR_TYPE_COMBAT;
    if (!TEVRA_VERIFY(bTypeValid, "Invalid behaviour type"))
        return;
    if (!TEVRA_VERIFY(pxParentStrategy, "Sanity check"))
        return;
    // This also bounds the table index used below: an ID of 10 or more has the invalid type and
    // cannot match.
    if (!TEVRA_VERIFY(GLYNT_AI_Behaviour::GetTypeOfID(uBehaviourID) == uBehaviourType, "Unhandled behaviour"))
        return;
    if (!m_apBlocks[uBehaviourType])
        return; // the block could not be allocated

    // Whatever is still built in the block goes first: the block holds one behaviour at a time.
    if (m_apxBuilt[uBehaviourType])
    {
        // This happens before the constructor lookup, so an ID without a constructor leaves the
        // block empty.
        m_apxBuilt[uBehaviourType]->~GLYNT_AI_Behaviour();
        m_apxBuilt[uBehaviourType] = nullptr;
    }

    const Constructor pfnConstructor = s_apfnConstructors[uBehaviourID];
    if (!pfnConstructor)
    {
        if (!s_abMissingReported[uBehaviourID])
        {
            s_abMissingReported[uBehaviourID] = true;
            Tevra_PlatformLogfile::DebugPrintf("AI: no behaviour %u is built into this game; the slot stays empty\n",
                                             static_cast<unsigned>(uBehaviourID));
        }
        return;
    }
    GLYNT_AI_Behaviour* pxBehaviour = pfnConstructor(m_apBlocks[uBehaviourType], pxParentStrategy);
    m_apxBuilt[uBehaviourType] = pxBehaviour;
    *ppxSlot = pxBehaviour;
}

void GLYNT_AI_BehaviourAllocator::DestroyBehaviour(GLYNT_AI_Behaviour** ppxSlot)
{
    if (!ppxSlot || !*ppxSlot)
        return;
    // The pointer is matched against the blocks. One that was not built here is not destroyed; its
    // slot is just cleared.
    for (GLYNT_AI_Behaviour*& rpxBuilt : m_apxBuilt)
    {
        if (rpxBuilt == *ppxSlot)
        {
            // Placement new needs an explicit destructor call; the block stays for the next
            // behaviour.
            rpxBuilt->~GLYNT_AI_Behaviour();
            rpxBuilt = nullptr;
            break;
        }
    }
    *ppxSlot = nullptr;
}

const void* GLYNT_AI_BehaviourAllocator::GetBlock(u32 uBehaviourType) const
{
    return uBehaviourType < GLYNT_AI_NUM_BEHAVIOUR_TYPES ? m_apBlocks[uBehaviourType] : nullptr;
}
