/*
 * Keeps a singly linked list of pooled sense links for each squad member, ages the links, ranks
 * them as targets and saves them. AddLink puts a link at the head of a list; Decay,
 * RemoveLinksAbout and ClearMember take links out through FreeLink, which keeps chain, head and
 * count in step. Those calls first compare the pool generation with the one the store noted,
 * because links of a pool that has been shut down must not be followed or freed. Lifetime and kind
 * are packed into each link's flags word beside the senses' own bits, so they are changed through
 * the masked setters.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_KnowledgeStore.h"

#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
// How much nearer than it is a target seems, by the kind of actor it is (kinds 0 to 7): a helicopter is the last
// thing a soldier turns his rifle on, a boat or a wheeled vehicle nearly so.
constexpr f32 s_afKindFactor[8] = {1.0f, 1.0f, 1.0f, 100.0f, 4.0f, 9.0f, 0.0f, 0.0f};

// By the weighting bits the senses keep up to date: a target a friend aims at, a conspicuous one, one behind a
// player seem near; one that aims at the owner or that a player aims at seems far.
f32 StateFactor(u32 uFlags)
{
    // The first matching test wins, so the order is part of the rule: a target a friend aims at
    // gets 0.001 whatever other bits are set. The factors scale a squared distance, so 4.0 makes a
    // target seem twice as far and 0.02 about seven times nearer.
    if (uFlags & GLYNT_AI_SenseKnowledge::BIT_FRIEND_AIMS_AT_IT)
        return 0.001f;
    if (uFlags & GLYNT_AI_SenseKnowledge::BIT_CONSPICUOUS)
        return (uFlags & GLYNT_AI_SenseKnowledge::BIT_PLAYER_AIMS_AT_IT) ? 0.5f : 0.02f;
    if (uFlags & GLYNT_AI_SenseKnowledge::BIT_BEHIND_PLAYER)
        return 0.1f;
    if (uFlags & (GLYNT_AI_SenseKnowledge::BIT_PLAYER_AIMS_AT_IT | GLYNT_AI_SenseKnowledge::BIT_AIMS_AT_OWNER))
        return 4.0f;
    return 1.0f;
}
} // namespace

GLYNT_Gamescene_KnowledgeStore::GLYNT_Gamescene_KnowledgeStore(u32 uNumMembers)
{
    TEVRA_ASSERT(uNumMembers <= MAX_MEMBERS, "Too many members for a knowledge store");
    // The cut keeps every member index inside m_axMembers and every shift of 1u by a member index
    // below 32.
    m_uNumMembers = uNumMembers <= MAX_MEMBERS ? uNumMembers : MAX_MEMBERS;
    m_uPoolGeneration = GLYNT_AI_SenseLink::GetGeneration();
}

void GLYNT_Gamescene_KnowledgeStore::ForgetLinksOfAGonePool()
{
    if (m_uPoolGeneration == GLYNT_AI_SenseLink::GetGeneration())
        return;
    // The heads are dropped without FreeLink, since the records they point to went with the old
    // pool. Noting the new generation afterwards lets the store take links from the new pool.
    for (MemberList& rxList : m_axMembers)
        rxList = MemberList();
    m_uPoolGeneration = GLYNT_AI_SenseLink::GetGeneration();
}

GLYNT_Gamescene_KnowledgeStore::~GLYNT_Gamescene_KnowledgeStore()
{
    for (u32 u = 0; u < m_uNumMembers; ++u)
    {
        // ClearMember checks the pool generation itself, so a store that outlives its pool drops
        // its lists instead of freeing into it. A count other than 0 afterwards means it has
        // drifted from the chain.
        ClearMember(u);
        TEVRA_ASSERT(m_axMembers[u].m_uNumLinksInList == 0, "m_pxKnowledgeStore[i].m_uNumLinksInList == 0");
    }
}

bool GLYNT_Gamescene_KnowledgeStore::IsMember(u32 uMember) const
{
    return TEVRA_VERIFY(uMember < m_uNumMembers, "Invalid group index");
}

GLYNT_AI_SenseLink* GLYNT_Gamescene_KnowledgeStore::GetHead(u32 uMember) const
{
    return IsMember(uMember) ? m_axMembers[uMember].m_pxHead : nullptr;
}

u32 GLYNT_Gamescene_KnowledgeStore::GetNumLinks(u32 uMember) const
{
    return IsMember(uMember) ? m_axMembers[uMember].m_uNumLinksInList : 0u;
}

GLYNT_AI_SenseLink* GLYNT_Gamescene_KnowledgeStore::AddLink(u32 uMember)
{
    if (!IsMember(uMember))
        return nullptr;
    // Has to come before the new link is chained, or its m_pxNext could point to a record of the
    // old pool.
    ForgetLinksOfAGonePool();
    // An exhausted pool only means this piece of knowledge goes unrecorded.
    GLYNT_AI_SenseLink* pxLink = GLYNT_AI_SenseLink::Allocate();
    if (!pxLink)
        return nullptr;
    MemberList& rxList = m_axMembers[uMember];
    // Newest first. Nothing here looks for an earlier link about the same entity; with two of
    // them, FindLink returns the one nearer the head.
    pxLink->m_pxNext = rxList.m_pxHead;
    rxList.m_pxHead = pxLink;
    ++rxList.m_uNumLinksInList;
    return pxLink;
}

GLYNT_AI_SenseLink* GLYNT_Gamescene_KnowledgeStore::FindLink(u32 uMember, Tevra_Guid uEntity) const
{
    for (GLYNT_AI_SenseLink* pxLink = GetHead(uMember); pxLink; pxLink = pxLink->m_pxNext)
        if (pxLink->m_uGuid == uEntity)
            return pxLink;
    return nullptr;
}

GLYNT_AI_SenseLink* GLYNT_Gamescene_KnowledgeStore::FreeLink(MemberList& rxList, GLYNT_AI_SenseLink* pxPrevious,
                                                            GLYNT_AI_SenseLink* pxLink)
{
    // Read before the link is freed, because from then on its m_pxNext belongs to the pool.
    GLYNT_AI_SenseLink* pxNext = pxLink->m_pxNext;
    if (pxPrevious)
        pxPrevious->m_pxNext = pxNext;
    else
        rxList.m_pxHead = pxNext;
    TEVRA_ASSERT(rxList.m_uNumLinksInList != 0, "This shouldn't be zero here");
    // Keeps the count from wrapping round to 0xFFFFFFFF if it ever disagrees with the chain.
    if (rxList.m_uNumLinksInList != 0)
        --rxList.m_uNumLinksInList;
    GLYNT_AI_SenseLink::Free(pxLink);
    return pxNext;
}

void GLYNT_Gamescene_KnowledgeStore::RemoveLinksAbout(Tevra_Guid uEntity)
{
    ForgetLinksOfAGonePool();
    for (u32 u = 0; u < m_uNumMembers; ++u)
    {
        MemberList& rxList = m_axMembers[u];
        GLYNT_AI_SenseLink* pxPrevious = nullptr;
        for (GLYNT_AI_SenseLink* pxLink = rxList.m_pxHead; pxLink;)
        {
            if (pxLink->m_uGuid == uEntity)
            {
                // pxPrevious stays where it is, as the link returned now follows it. The walk goes
                // on after a match because a list may hold several links about one entity.
                pxLink = FreeLink(rxList, pxPrevious, pxLink);
                continue;
            }
            pxPrevious = pxLink;
            pxLink = pxLink->m_pxNext;
        }
    }
}

void GLYNT_Gamescene_KnowledgeStore::ClearMember(u32 uMember)
{
    if (!IsMember(uMember))
        return;
    ForgetLinksOfAGonePool();
    MemberList& rxList = m_axMembers[uMember];
    // Each call moves the head on to the next link, which ends the loop.
    while (rxList.m_pxHead)
        FreeLink(rxList, nullptr, rxList.m_pxHead);
}

void GLYNT_Gamescene_KnowledgeStore::Decay()
{
    ForgetLinksOfAGonePool();
    for (u32 u = 0; u < m_uNumMembers; ++u)
    {
        MemberList& rxList = m_axMembers[u];
        GLYNT_AI_SenseLink* pxPrevious = nullptr;
        for (GLYNT_AI_SenseLink* pxLink = rxList.m_pxHead; pxLink;)
        {
            // A link set to COUNTER_SEEN (300) is lowered to 1 by the first 299 ticks and freed by
            // the 300th, 60 s at 0.2 s a tick.
            const u32 uCounter = GetCounter(*pxLink);
            // A link made without a lifetime has none left either: it goes rather than wrapping round to the
            // counter's top and living half an hour.
            if (uCounter <= 1)
            {
                pxLink = FreeLink(rxList, pxPrevious, pxLink);
                continue;
            }
            SetCounter(*pxLink, uCounter - 1);
            pxPrevious = pxLink;
            pxLink = pxLink->m_pxNext;
        }
    }
}

f32 GLYNT_Gamescene_KnowledgeStore::GetWeightedDistance(const GLYNT_AI_SenseLink& xLink, const Tevra_Vector_3& xFrom)
{
    const f32 fX = xLink.m_xPosition.x - xFrom.x;
    const f32 fY = xLink.m_xPosition.y - xFrom.y;
    const f32 fZ = xLink.m_xPosition.z - xFrom.z;
    // No square root is taken, as only the order of the results matters. A conspicuous target of
    // kind 4 at 10 units weighs 100 * 4 * 0.02 = 8 and so beats a plain one of kind 0 at 3 units,
    // which weighs 9. The kind is a three-bit field, so it always falls inside the table.
    return (fX * fX + fY * fY + fZ * fZ) * s_afKindFactor[GetKind(xLink)] * StateFactor(xLink.m_uFlags);
}

const GLYNT_AI_SenseLink* GLYNT_Gamescene_KnowledgeStore::FindBestTarget(u32 uMember, const Tevra_Vector_3& xFrom,
                                                                          bool& rbConfirmed) const
{
    rbConfirmed = false;
    // Two winners are kept apart, because a seen target beats the others at any distance: one seen
    // at a weight of 900 is chosen over a blocked one at 4.
    const GLYNT_AI_SenseLink* pxBestSeen = nullptr;
    const GLYNT_AI_SenseLink* pxBestOther = nullptr;
    f32 fBestSeen = 0.0f;
    f32 fBestOther = 0.0f;
    for (const GLYNT_AI_SenseLink* pxLink = GetHead(uMember); pxLink; pxLink = pxLink->m_pxNext)
    {
        const u32 uType = pxLink->GetType();
        if (uType == GLYNT_VISIBILITY_DEAD || uType == GLYNT_VISIBILITY_NOT_ENEMY)
            continue;
        const f32 fWeighted = GetWeightedDistance(*pxLink, xFrom);
        if (uType == GLYNT_VISIBILITY_SEEN)
        {
            // The null test takes the first candidate whatever its weight; the starting 0.0 is no
            // bound. The strict comparison leaves a tie with the link found earlier.
            if (!pxBestSeen || fWeighted < fBestSeen)
            {
                pxBestSeen = pxLink;
                fBestSeen = fWeighted;
            }
        }
        else if (uType <= GLYNT_VISIBILITY_BLOCKED && (!pxBestOther || fWeighted < fBestOther))
        {
            pxBestOther = pxLink;
            fBestOther = fWeighted;
        }
    }
    if (pxBestSeen)
    {
        rbConfirmed = true;
        return pxBestSeen;
    }
    return pxBestOther;
}

u32 GLYNT_Gamescene_KnowledgeStore::GetCounter(const GLYNT_AI_SenseLink& xLink)
{
    return (xLink.m_uFlags & COUNTER_MASK) >> COUNTER_SHIFT;
}

void GLYNT_Gamescene_KnowledgeStore::SetCounter(GLYNT_AI_SenseLink& rxLink, u32 uCounter)
{
    // The field has 13 bits. Without the limit, 8192 shifted by 7 would set bit 20, the lowest bit
    // of the kind.
    if (uCounter > COUNTER_MAX)
        uCounter = COUNTER_MAX;
    rxLink.m_uFlags = (rxLink.m_uFlags & ~COUNTER_MASK) | (uCounter << COUNTER_SHIFT);
}

void GLYNT_Gamescene_KnowledgeStore::RaiseCounter(GLYNT_AI_SenseLink& rxLink, u32 uCounter)
{
    // A quiet sound (150) on a link that still has 280 ticks left changes nothing; on one with 40
    // it lifts the counter to 150.
    if (GetCounter(rxLink) < uCounter)
        SetCounter(rxLink, uCounter);
}

u32 GLYNT_Gamescene_KnowledgeStore::GetKind(const GLYNT_AI_SenseLink& xLink)
{
    return (xLink.m_uFlags & KIND_MASK) >> KIND_SHIFT;
}

void GLYNT_Gamescene_KnowledgeStore::SetKind(GLYNT_AI_SenseLink& rxLink, u32 uKind)
{
    // A kind beyond three bits is masked, not limited: 9 is stored as 1. The neighbouring bits
    // stay untouched either way.
    rxLink.m_uFlags = (rxLink.m_uFlags & ~KIND_MASK) | ((uKind << KIND_SHIFT) & KIND_MASK);
}

u32 GLYNT_Gamescene_KnowledgeStore::GetSaveSize() const
{
    if (m_uNumMembers == 0)
        return 0;
    // Counts what Write puts out. Lists of 3 links and 1 link take 4 + (4 + 72) + (4 + 24) = 108
    // bytes; a member without links adds nothing.
    u32 uBytes = 4;
    for (u32 u = 0; u < m_uNumMembers; ++u)
        if (m_axMembers[u].m_uNumLinksInList != 0)
            uBytes += 4 + m_axMembers[u].m_uNumLinksInList * SAVED_LINK_BYTES;
    return uBytes;
}

void GLYNT_Gamescene_KnowledgeStore::Write(Tevra_Chunk_Stream& rxCursor) const
{
    if (m_uNumMembers == 0)
        return;
    u32 uMask = 0;
    for (u32 u = 0; u < m_uNumMembers; ++u)
        if (m_axMembers[u].m_uNumLinksInList != 0)
            uMask |= 1u << u;
    rxCursor << uMask;
    for (u32 u = 0; u < m_uNumMembers; ++u)
    {
        const MemberList& rxList = m_axMembers[u];
        if (rxList.m_uNumLinksInList == 0)
            continue;
        // The count comes from the list's counter but the records from walking the chain. The two
        // have to agree, or Read would take the next member's data from the wrong place.
        rxCursor << rxList.m_uNumLinksInList;
        // The next link is where the record stands in the list, not an address.
        for (const GLYNT_AI_SenseLink* pxLink = rxList.m_pxHead; pxLink; pxLink = pxLink->m_pxNext)
            rxCursor << 0u << pxLink->m_uFlags << pxLink->m_xPosition << pxLink->m_uGuid;
    }
}

bool GLYNT_Gamescene_KnowledgeStore::Read(Tevra_Chunk_Stream& rxCursor)
{
    // Write puts out nothing for a store without members, not even a mask, so nothing may be taken
    // from the cursor here.
    if (m_uNumMembers == 0)
        return true;
    u32 uMask = 0;
    rxCursor >> uMask;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    // Shifting a 32-bit value by 32 is undefined, so a full store gets its mask directly. Five
    // members give 0x1F.
    const u32 uMembersMask = m_uNumMembers >= 32 ? 0xFFFFFFFFu : (1u << m_uNumMembers) - 1u;
    if (!Tevra_InputRefusal::Verify((uMask & ~uMembersMask) == 0,
                                    "Squad knowledge names member bits 0x%08X beyond its %u members", uMask,
                                    m_uNumMembers))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return false;
    }
    // A refusal partway through leaves the links read so far in their lists, where the destructor
    // gives them back.
    for (u32 u = 0; u < m_uNumMembers; ++u)
    {
        if ((uMask & (1u << u)) == 0)
            continue;
        u32 uCount = 0;
        rxCursor >> uCount;
        if (Tevra_EntityRecord::IsRefused(rxCursor))
            return false;
        const u32 uBytesLeft = Tevra_EntityRecord::GetBytesLeft(rxCursor);
        // Write sets a member's bit only when it has links, so a count of 0 contradicts the mask.
        // The size is multiplied in 64 bits so that a huge count cannot wrap round and seem to
        // fit.
        if (!Tevra_InputRefusal::Verify(uCount != 0, "Squad knowledge of member %u holds no links", u) ||
            !Tevra_InputRefusal::Verify(static_cast<u64>(uCount) * SAVED_LINK_BYTES <= uBytesLeft,
                                        "Squad knowledge of member %u: %u links do not fit the record", u, uCount))
        {
            Tevra_EntityRecord::Refuse(rxCursor);
            return false;
        }
        // The records stand in list order: each one is appended behind the last.
        MemberList& rxList = m_axMembers[u];
        // AddLink would not do here: it adds at the head, so records A, B, C would end up as C, B,
        // A and ties in FindBestTarget would fall differently after loading.
        GLYNT_AI_SenseLink* pxTail = rxList.m_pxHead;
        while (pxTail && pxTail->m_pxNext)
            pxTail = pxTail->m_pxNext;
        for (u32 uLink = 0; uLink < uCount; ++uLink)
        {
            u32 uNext = 0;
            u32 uFlags = 0;
            Tevra_Vector_3 xPosition;
            Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
            // The whole record is taken before a link is asked for, so the cursor stands at the
            // next record even when the pool has none to give.
            rxCursor >> uNext >> uFlags >> xPosition >> uGuid;
            if (Tevra_EntityRecord::IsRefused(rxCursor))
                return false;
            GLYNT_AI_SenseLink* pxLink = GLYNT_AI_SenseLink::Allocate();
            if (!pxLink)
                continue;
            pxLink->m_uFlags = uFlags;
            pxLink->m_xPosition = xPosition;
            pxLink->m_uGuid = uGuid;
            pxLink->m_pxNext = nullptr;
            if (pxTail)
                pxTail->m_pxNext = pxLink;
            else
                rxList.m_pxHead = pxLink;
            pxTail = pxLink;
            ++rxList.m_uNumLinksInList;
        }
    }
    return true;
}
