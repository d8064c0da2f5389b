#pragma once
// Tevra_Entity_PeriodicClientUpdateList: decides when each server half sends its state to its client halves
// (Tevra_Entity_Server::SendClientUpdate). The network front drives it on the server every frame: a full pass
// every 0.09 s, and in the frames between, slices of about equal size, so that one pass is spread over about a
// tenth of a second. With few entries the slice budget rounds to 0 and the whole pass waits for the full call.
//
// Each entry has a mode:
//   continuous  sends on every pass;
//   burst       counts its passes down (5 while other machines take part, else 1) and sends on each; at 0 it
//               becomes a heartbeat when other machines take part (the first beat 100 to 5000 ms later, drawn
//               from the secondary random stream so that the beats of many entities spread out), and otherwise
//               leaves the list;
//   heartbeat   sends when its time has come, then waits 5000 ms.
//
// 32 buckets of linked entries (bucket = GUID & 31, new entries at the head); a pass walks the buckets in order
// from a cursor that survives between slices. An entry removed while it is the cursor moves the cursor on. Each
// entity (listed in the entity system's list only) holds its newest entry, and each entry the entity's next older
// one, so that finding and removing an entity's entry costs the same whatever the list holds. Entries come from
// pools, one per bucket. Main thread only.

#include "Independent/Core/Tevra_Mempool.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Entity_Server;
struct Tevra_Entity_PeriodicClientUpdateList_Entry;

class Tevra_Entity_PeriodicClientUpdateList
{
public:
    static constexpr u32 NUM_BUCKETS = 32;
    static constexpr u32 BURST_PASSES_NETWORKED = 5;
    static constexpr u32 BURST_PASSES_LOCAL = 1;
    static constexpr u32 HEARTBEAT_MS = 5000;
    static constexpr u32 FIRST_HEARTBEAT_MIN_MS = 100;
    static constexpr u32 FIRST_HEARTBEAT_SPREAD = 4901; // so the first beat comes 100..5000 ms after the burst
    static constexpr f32 PASS_SECONDS = 0.1f;           // a pass is spread over the frames of this time

    enum eMode : u32
    {
        MODE_CONTINUOUS = 0,
        MODE_BURST = 1,
        MODE_HEARTBEAT = 2,
    };

    Tevra_Entity_PeriodicClientUpdateList();
    ~Tevra_Entity_PeriodicClientUpdateList();
    Tevra_Entity_PeriodicClientUpdateList(const Tevra_Entity_PeriodicClientUpdateList&) = delete;
    Tevra_Entity_PeriodicClientUpdateList& operator=(const Tevra_Entity_PeriodicClientUpdateList&) = delete;

    // A new continuous entry at the head of the entity's bucket. An entity listed already is reported ("adding to
    // list twice") and listed again. False when no entry could be had.
    bool Add(Tevra_Entity_Server* pxEntity);
    // Unlinks one entry of the entity; false when it had none (no error).
    bool Remove(const Tevra_Entity_Server* pxEntity);
    // Continuous, or a new burst; an absent entity is added first ("AddToList failed" when it cannot be).
    void SetMode(Tevra_Entity_Server* pxEntity, bool bContinuous);
    // Whether the entity has an entry in continuous mode.
    bool IsContinuous(const Tevra_Entity_Server* pxEntity) const;
    // The entity's entry: its mode and counter (passes left, or the millisecond time of the next beat).
    bool GetEntry(const Tevra_Entity_Server* pxEntity, eMode& reMode, u32& ruCounter) const;

    // The next slice of the current pass: the budget (count / (frame rate x 0.1), rounded) is worked out once per
    // pass.
    void SendSlice();
    // The rest of the current pass; the next pass then starts from the first bucket.
    void SendAll();
    // Empties the list (every server half has left it already).
    void Reset();

    u32 GetCount() const { return m_uCount; }

private:
    using Entry = Tevra_Entity_PeriodicClientUpdateList_Entry;

    Entry* Find(const Tevra_Entity_Server* pxEntity) const;
    void Process();
    void Handle(Entry* pxEntry);
    static void PrefetchAhead(const Entry* pxEntry);
    // Moves the cursor to the entry after this one (the next bucket's head after a bucket's last entry).
    void AdvanceCursorPast(const Entry* pxEntry);
    void Unlink(Entry* pxEntry);

    Entry* m_apxBuckets[NUM_BUCKETS] = {};
    u32 m_uCursorBucket = 0;         // NUM_BUCKETS: the pass is complete
    Entry* m_pxCursorEntry = nullptr; // none: the head of the cursor bucket
    u32 m_uBudget = 0;               // 0: not yet worked out for this pass
    u32 m_uCount = 0;

    // Entries come from one pool per bucket, so that a bucket's entries lie side by side and the hardware streams
    // them in as the walk meets them; one shared pool would put a bucket's entries 32 apart.
    struct BucketPool : Tevra_Mempool
    {
        BucketPool();
    };
    BucketPool m_axEntryPools[NUM_BUCKETS];
};

struct Tevra_Entity_PeriodicClientUpdateList_Entry
{
    Tevra_Entity_Server* m_pxEntity;
    u32 m_uCounter;
    Tevra_Entity_PeriodicClientUpdateList::eMode m_eMode;
    u32 m_uBucket; // the bucket it was linked into
    u32 m_uGuid;   // the entity's GUID when it was added: only a hint for the walk's prefetching
    Tevra_Entity_PeriodicClientUpdateList_Entry* m_pxNext;
    Tevra_Entity_PeriodicClientUpdateList_Entry* m_pxPrev;
    Tevra_Entity_PeriodicClientUpdateList_Entry* m_pxOlderOfEntity; // the entity's next older entry
};
