#pragma once
// GLYNT_Gamescene_KnowledgeStore: what a squad knows, one list of sense links per member. The senses of each member
// write into their own member's list (through the squad manager); the squad's strategies read the lists to choose
// targets. Links come from the sense-link pool and go back to it when they run out of lifetime, when the entity
// they name goes, or when the store is emptied. An empty pool leaves what was sensed unrecorded.
//
// The squad's bits of a link's flags word (the senses' own are the type, confirmed bit, strength and weighting
// bits, GLYNT_AI_SenseLink):
//
//   bit  4      heard loud                 bits 7-19   lifetime counter, in decay ticks of 0.2 s
//   bit  6      heard quiet                bits 20-22  kind of the sensed actor (GLYNT_ActorRules::GetActorKind)
//
// Saved form (part of the squad manager's create data), when the squad has members:
//
//   u32 mask                       bit i set: member i has links
//   for each member i in the mask, in member order:
//     u32 n                        1 or more
//     n x 24-byte link             next (written 0: the order of the list is the order of the records), flags,
//                                  x, y, z (floats), sensed guid
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_SenseLink;
class Tevra_Chunk_Stream;

class GLYNT_Gamescene_KnowledgeStore
{
public:
    static constexpr u32 MAX_MEMBERS = 32; // the member masks are 32 bits
    static constexpr u32 SAVED_LINK_BYTES = 24;
    static constexpr f32 DECAY_TICK_SECONDS = 0.2f;

    static constexpr u32 HEARD_LOUD_BIT = 1u << 4;
    static constexpr u32 HEARD_QUIET_BIT = 1u << 6;
    static constexpr u32 COUNTER_SHIFT = 7;
    static constexpr u32 COUNTER_MAX = 0x1FFFu;
    static constexpr u32 COUNTER_MASK = COUNTER_MAX << COUNTER_SHIFT;
    static constexpr u32 KIND_SHIFT = 20;
    static constexpr u32 KIND_MASK = 0x7u << KIND_SHIFT;

    // Lifetimes in ticks: 60 s for what was seen or heard loud, 30 s for what was heard quietly.
    static constexpr u32 COUNTER_SEEN = 300;
    static constexpr u32 COUNTER_HEARD_LOUD = 300;
    static constexpr u32 COUNTER_HEARD_QUIET = 150;

    // A store of the number of members (at most MAX_MEMBERS; more is the caller's fault and is cut).
    explicit GLYNT_Gamescene_KnowledgeStore(u32 uNumMembers);
    // Every link goes back to the pool.
    ~GLYNT_Gamescene_KnowledgeStore();
    GLYNT_Gamescene_KnowledgeStore(const GLYNT_Gamescene_KnowledgeStore&) = delete;
    GLYNT_Gamescene_KnowledgeStore& operator=(const GLYNT_Gamescene_KnowledgeStore&) = delete;

    u32 GetNumMembers() const { return m_uNumMembers; }

    // The head of the member's list (none when empty) and the number of links in it.
    GLYNT_AI_SenseLink* GetHead(u32 uMember) const;
    u32 GetNumLinks(u32 uMember) const;
    // A new link from the pool at the head of the member's list; none when the pool has none.
    GLYNT_AI_SenseLink* AddLink(u32 uMember);
    // The member's link about the entity, none when it has none.
    GLYNT_AI_SenseLink* FindLink(u32 uMember, Tevra_Guid uEntity) const;
    // Every link about the entity, in every member's list, goes back to the pool.
    void RemoveLinksAbout(Tevra_Guid uEntity);
    // Every link of the member goes back to the pool.
    void ClearMember(u32 uMember);
    // One decay tick: every link's counter falls by one; a link whose counter was 1 (or had none) goes.
    void Decay();

    // The member's best target seen from the position: of the links of type 5, the one of least weighted
    // distance (rbConfirmed true); without one, of the links of types 2 to 4 (rbConfirmed false). Types 0 and 1
    // are never chosen; ties keep the earlier link of the list. None when no link qualifies.
    const GLYNT_AI_SenseLink* FindBestTarget(u32 uMember, const Tevra_Vector_3& xFrom, bool& rbConfirmed) const;
    // Squared distance from the link's last known position to the point, times its kind's and its state's factors.
    static f32 GetWeightedDistance(const GLYNT_AI_SenseLink& xLink, const Tevra_Vector_3& xFrom);

    // ---- The squad's bits of a link -----------------------------------------------------------------------------
    static u32 GetCounter(const GLYNT_AI_SenseLink& xLink);
    static void SetCounter(GLYNT_AI_SenseLink& rxLink, u32 uCounter);
    // The counter rises to at least the value (never falls).
    static void RaiseCounter(GLYNT_AI_SenseLink& rxLink, u32 uCounter);
    static u32 GetKind(const GLYNT_AI_SenseLink& xLink);
    static void SetKind(GLYNT_AI_SenseLink& rxLink, u32 uKind);

    // ---- Saving ---------------------------------------------------------------------------------------------
    // The bytes Write writes: the mask and every member's links (nothing without members).
    u32 GetSaveSize() const;
    void Write(Tevra_Chunk_Stream& rxCursor) const;
    // Reads the saved lists into this (empty) store. A record that cannot be taken (a mask bit beyond the members,
    // a member with no links, a count beyond the record's bytes) is reported and given up: false. Links the pool
    // cannot give are read past and left out.
    bool Read(Tevra_Chunk_Stream& rxCursor);

private:
    struct MemberList
    {
        GLYNT_AI_SenseLink* m_pxHead = nullptr;
        u32 m_uNumLinksInList = 0;
    };

    bool IsMember(u32 uMember) const;
    // Once the link pool this store took its links from has been shut down, the lists are forgotten unwalked.
    void ForgetLinksOfAGonePool();
    // Unlinks and frees the link that follows pxPrevious (the head when pxPrevious is none); the next link.
    GLYNT_AI_SenseLink* FreeLink(MemberList& rxList, GLYNT_AI_SenseLink* pxPrevious, GLYNT_AI_SenseLink* pxLink);

    u32 m_uNumMembers = 0;
    MemberList m_axMembers[MAX_MEMBERS];
    u32 m_uPoolGeneration = 0; // the link pool's generation the lists' links come from
};
