#include "Independent/Entity/Tevra_Entity_PeriodicClientUpdateList.h"

#include "Independent/Core/Tevra_Prefetch.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <new>

namespace
{
constexpr s32 ENTRIES_PER_POOL_BLOCK = 64; // a pool per bucket: 3 KB blocks
// How many entries ahead of the one handled the walk brings each thing toward the cache (see PrefetchAhead).
constexpr u32 PREFETCH_CLIENT = 2;  // the client half, found through its slot
constexpr u32 PREFETCH_SLOT = 6;    // the client half's index slot
constexpr u32 PREFETCH_SERVER = 3;  // the server half
constexpr u32 PREFETCH_ENTRIES = 6; // the entries read; the one after them is brought in

u32 BucketOf(const Tevra_Entity_Server* pxEntity)
{
    return pxEntity->GetGuid() & (Tevra_Entity_PeriodicClientUpdateList::NUM_BUCKETS - 1);
}

// Millisecond stamps wrap: a time has come when the difference to it is not negative.
bool HasTimeCome(u32 uNow, u32 uTime)
{
    return static_cast<s32>(uNow - uTime) >= 0;
}
} // namespace

Tevra_Entity_PeriodicClientUpdateList::BucketPool::BucketPool() : Tevra_Mempool(ENTRIES_PER_POOL_BLOCK, sizeof(Entry))
{
}

Tevra_Entity_PeriodicClientUpdateList::Tevra_Entity_PeriodicClientUpdateList() = default;

Tevra_Entity_PeriodicClientUpdateList::~Tevra_Entity_PeriodicClientUpdateList()
{
    Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::Add
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity_PeriodicClientUpdateList::Add(Tevra_Entity_Server* pxEntity)
{
    if (!TEVRA_VERIFY(pxEntity, "no entity"))
        return false;
    TEVRA_ASSERT(!Find(pxEntity), "adding to list twice");
    const u32 uBucket = BucketOf(pxEntity);
    void* pEntry = m_axEntryPools[uBucket].Allocate();
    if (!pEntry)
        return false;
    Entry*& rpxHead = m_apxBuckets[uBucket];
    Entry* pxEntry = new (pEntry) Entry{pxEntity, 0, MODE_CONTINUOUS, uBucket, pxEntity->GetGuid(), rpxHead, nullptr,
                                        pxEntity->m_pxPeriodicEntry};
    if (rpxHead)
        rpxHead->m_pxPrev = pxEntry;
    rpxHead = pxEntry;
    pxEntity->m_pxPeriodicEntry = pxEntry;
    ++m_uCount;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::Remove
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity_PeriodicClientUpdateList::Remove(const Tevra_Entity_Server* pxEntity)
{
    Entry* pxEntry = pxEntity ? Find(pxEntity) : nullptr;
    if (!pxEntry)
        return false;
    Unlink(pxEntry);
    return true;
}

void Tevra_Entity_PeriodicClientUpdateList::Unlink(Entry* pxEntry)
{
    if (pxEntry == m_pxCursorEntry)
        AdvanceCursorPast(pxEntry);
    if (pxEntry->m_pxPrev)
        pxEntry->m_pxPrev->m_pxNext = pxEntry->m_pxNext;
    else
        m_apxBuckets[pxEntry->m_uBucket] = pxEntry->m_pxNext;
    if (pxEntry->m_pxNext)
        pxEntry->m_pxNext->m_pxPrev = pxEntry->m_pxPrev;
    // The entity's own chain holds one entry unless it was listed twice.
    Entry** ppxOwnLink = &pxEntry->m_pxEntity->m_pxPeriodicEntry;
    while (*ppxOwnLink != pxEntry)
        ppxOwnLink = &(*ppxOwnLink)->m_pxOlderOfEntity;
    *ppxOwnLink = pxEntry->m_pxOlderOfEntity;
    m_axEntryPools[pxEntry->m_uBucket].Free(pxEntry);
    --m_uCount;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::SetMode
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PeriodicClientUpdateList::SetMode(Tevra_Entity_Server* pxEntity, bool bContinuous)
{
    if (!TEVRA_VERIFY(pxEntity, "no entity"))
        return;
    Entry* pxEntry = Find(pxEntity);
    if (!pxEntry)
    {
        if (!TEVRA_VERIFY(Add(pxEntity), "AddToList failed"))
            return;
        pxEntry = Find(pxEntity);
    }
    if (bContinuous)
    {
        pxEntry->m_eMode = MODE_CONTINUOUS;
        pxEntry->m_uCounter = 0;
    }
    else
    {
        pxEntry->m_eMode = MODE_BURST;
        pxEntry->m_uCounter =
            Tevra_Network::IsExternalNetworkActive() ? BURST_PASSES_NETWORKED : BURST_PASSES_LOCAL;
    }
}

bool Tevra_Entity_PeriodicClientUpdateList::IsContinuous(const Tevra_Entity_Server* pxEntity) const
{
    const Entry* pxEntry = Find(pxEntity);
    return pxEntry && pxEntry->m_eMode == MODE_CONTINUOUS;
}

bool Tevra_Entity_PeriodicClientUpdateList::GetEntry(const Tevra_Entity_Server* pxEntity, eMode& reMode,
                                                     u32& ruCounter) const
{
    const Entry* pxEntry = Find(pxEntity);
    if (!pxEntry)
        return false;
    reMode = pxEntry->m_eMode;
    ruCounter = pxEntry->m_uCounter;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::SendSlice
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PeriodicClientUpdateList::SendSlice()
{
    if (m_uBudget == 0)
    {
        const f32 fFramesPerPass = Tevra_Timers::GetFrameRate() * PASS_SECONDS;
        m_uBudget = fFramesPerPass > 0.0f ? static_cast<u32>(static_cast<f32>(m_uCount) / fFramesPerPass + 0.5f) : m_uCount;
    }
    Process();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::SendAll
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PeriodicClientUpdateList::SendAll()
{
    m_uBudget = m_uCount;
    Process();
    m_uBudget = 0;
    m_uCursorBucket = 0;
    m_pxCursorEntry = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::Reset
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PeriodicClientUpdateList::Reset()
{
    for (Entry*& rpxHead : m_apxBuckets)
    {
        while (Entry* pxEntry = rpxHead)
        {
            rpxHead = pxEntry->m_pxNext;
            pxEntry->m_pxEntity->m_pxPeriodicEntry = nullptr;
            m_axEntryPools[pxEntry->m_uBucket].Free(pxEntry);
        }
    }
    m_uCursorBucket = 0;
    m_pxCursorEntry = nullptr;
    m_uBudget = 0;
    m_uCount = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::Process
//   Each entry uses one unit of the budget; the cursor moves past an entry before it is handled, so an entry that
//   leaves the list while it is handled (an ended burst) does not lose the pass its place.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PeriodicClientUpdateList::Process()
{
    u32 uUsed = 0;
    while (m_uCursorBucket < NUM_BUCKETS)
    {
        Entry* pxEntry = m_pxCursorEntry ? m_pxCursorEntry : m_apxBuckets[m_uCursorBucket];
        if (!pxEntry)
        {
            ++m_uCursorBucket;
            continue;
        }
        if (uUsed >= m_uBudget)
        {
            m_pxCursorEntry = pxEntry;
            return;
        }
        ++uUsed;
        AdvanceCursorPast(pxEntry);
        PrefetchAhead(pxEntry);
        Handle(pxEntry);
    }
    m_pxCursorEntry = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::PrefetchAhead
//   A large list's entries, their server halves and the client halves their updates reach are all cache misses.
//   The walk knows what comes next in the bucket, so while one entry is handled the next ones come toward the
//   cache, each some steps before it is read: an entry, then its server half and its client half's index slot,
//   then (two steps later, once the slot is there) the client half itself. Only entries linked now are read; a
//   hint for an entry that leaves meanwhile costs nothing.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PeriodicClientUpdateList::PrefetchAhead(const Entry* pxEntry)
{
    const Entry* apxAhead[PREFETCH_ENTRIES + 1] = {};
    for (u32 u = 0; u <= PREFETCH_ENTRIES && pxEntry; ++u)
        apxAhead[u] = pxEntry = pxEntry->m_pxNext;
    if (apxAhead[PREFETCH_CLIENT - 1])
        Tevra_Entity_System::PrefetchClientEntity(apxAhead[PREFETCH_CLIENT - 1]->m_uGuid);
    if (apxAhead[PREFETCH_SLOT - 1])
        Tevra_Entity_System::PrefetchClientSlot(apxAhead[PREFETCH_SLOT - 1]->m_uGuid);
    if (apxAhead[PREFETCH_SERVER - 1])
        Tevra_Prefetch(apxAhead[PREFETCH_SERVER - 1]->m_pxEntity);
    if (apxAhead[PREFETCH_ENTRIES])
        Tevra_Prefetch(apxAhead[PREFETCH_ENTRIES]);
}

void Tevra_Entity_PeriodicClientUpdateList::AdvanceCursorPast(const Entry* pxEntry)
{
    if (pxEntry->m_pxNext)
    {
        m_pxCursorEntry = pxEntry->m_pxNext;
    }
    else
    {
        ++m_uCursorBucket;
        m_pxCursorEntry = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PeriodicClientUpdateList::Handle
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PeriodicClientUpdateList::Handle(Entry* pxEntry)
{
    Tevra_Entity_Server* pxEntity = pxEntry->m_pxEntity;
    switch (pxEntry->m_eMode)
    {
    case MODE_CONTINUOUS:
        pxEntity->SendClientUpdate();
        break;
    case MODE_BURST:
        if (pxEntry->m_uCounter > 0)
            --pxEntry->m_uCounter;
        if (pxEntry->m_uCounter > 0)
        {
            pxEntity->SendClientUpdate();
        }
        else if (Tevra_Network::IsExternalNetworkActive())
        {
            const u32 uDelay = FIRST_HEARTBEAT_MIN_MS + (Tevra_Random::NextSecondary() >> 1) % FIRST_HEARTBEAT_SPREAD;
            pxEntry->m_eMode = MODE_HEARTBEAT;
            pxEntry->m_uCounter = Tevra_Timers::GetMSecsSinceStart() + uDelay;
            pxEntity->SendClientUpdate();
        }
        else
        {
            pxEntity->SendClientUpdate();
            Unlink(pxEntry);
        }
        break;
    case MODE_HEARTBEAT:
        if (HasTimeCome(Tevra_Timers::GetMSecsSinceStart(), pxEntry->m_uCounter))
        {
            pxEntry->m_uCounter += HEARTBEAT_MS;
            pxEntity->SendClientUpdate();
        }
        break;
    }
}

Tevra_Entity_PeriodicClientUpdateList::Entry* Tevra_Entity_PeriodicClientUpdateList::Find(
    const Tevra_Entity_Server* pxEntity) const
{
    return pxEntity ? pxEntity->m_pxPeriodicEntry : nullptr;
}
