#pragma once
// GLYNT_AI_Behaviour: the acting layer of an actor whose AI follows a strategy. A behaviour is a small object that
// runs every frame and drives the actor's movement or its weapon; a strategy holds at most one of each behaviour
// type and replaces them as it thinks.
//
// Behaviours are built in place in two fixed-size blocks that each strategy owns (GLYNT_AI_BehaviourAllocator), one
// per behaviour type, so that changing behaviour ten times a second never allocates. Every behaviour class must fit
// its block: the allocator checks that at compile time (a class that grows past BLOCK_SIZE stops the build), and a
// behaviour must own nothing that needs releasing beyond what its destructor does.
//
// The allocator's factory builds a behaviour by its ID through the constructor installed for that ID
// (InstallConstructor<T>, at the game's start-up); an ID with none gives no behaviour, reported once.
//
// Saved data: a behaviour writes its own words first and the root's flags word last, and reads them back in the
// same order. A load answers false on a value it cannot take (saved games are outside input): the record is refused.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <cstddef>
#include <new>
#include <type_traits>

class GLYNT_AI_Strategy;
struct GLYNT_AI_Message;
class Tevra_Chunk_Stream;

// The behaviour types: the index of a strategy's behaviour slots.
enum eGLYNT_AI_BehaviourType : u32
{
    GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT = 0,
    GLYNT_AI_BEHAVIOUR_TYPE_COMBAT = 1,
    GLYNT_AI_NUM_BEHAVIOUR_TYPES = 2,
};

// The behaviour IDs (saved as 32-bit words).
enum eGLYNT_AI_BehaviourID : u32
{
    GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE = 0,
    GLYNT_AI_BEHAVIOUR_COMBAT_IDLE = 1,
    GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD = 2,
    GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET = 3,
    GLYNT_AI_BEHAVIOUR_COMBAT_LOOK_AT = 4,
    GLYNT_AI_BEHAVIOUR_COMBAT_USING_GUNTURRET = 5,
    GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK = 6,
    GLYNT_AI_BEHAVIOUR_COMBAT_TURRET_SCAN = 7,
    GLYNT_AI_BEHAVIOUR_COMBAT_HUMAN_SCAN = 8,
    GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE = 9,
    GLYNT_AI_BEHAVIOUR_NONE = 10,
    GLYNT_AI_NUM_BEHAVIOURS = 10,
};

class GLYNT_AI_Behaviour
{
public:
    // m_uBehaviourFlags: bit 0 is the root's; the other bits belong to the subclasses.
    enum : u32
    {
        FLAG_FINISHED = 1u << 0, // the behaviour has done its job: the strategy may leave it
    };
    static constexpr u32 ROOT_SAVE_SIZE = 4;

    // The type of an ID (0 movement, 1 combat); GLYNT_AI_NUM_BEHAVIOUR_TYPES for none or an ID out of range.
    static u32 GetTypeOfID(u32 uBehaviourID);

    explicit GLYNT_AI_Behaviour(GLYNT_AI_Strategy* pxParentStrategy);
    virtual ~GLYNT_AI_Behaviour() = default;
    GLYNT_AI_Behaviour(const GLYNT_AI_Behaviour&) = delete;
    GLYNT_AI_Behaviour& operator=(const GLYNT_AI_Behaviour&) = delete;

    // Right after the AI system's own Initialise (a loaded game).
    virtual void OnInitialise() {}
    // Every frame, from the strategy's Update.
    virtual void Update() = 0;
    // Right after construction in the strategy's SetBehaviour.
    virtual void Start() {}
    // Every AI message the strategy receives.
    virtual void HandleMessage(const GLYNT_AI_Message& /*xMessage*/) {}
    // Asked before an NPC action request runs.
    virtual bool IsActionPermitted(u32 /*uActionID*/) const { return true; }
    // The NPC came back from free AI.
    virtual void OnFreeAIEnded() {}

    // What the strategy hands its combat behaviour on choosing it: the entity to attack, look at or reload
    // against, and a special attack (its type, aim point and target). A behaviour that takes none ignores them.
    virtual void SetTarget(Tevra_Guid /*uTarget*/) {}
    virtual void SetSpecialAttack(u32 /*uType*/, const Tevra_Vector_3& /*xPosition*/, Tevra_Guid /*uTarget*/) {}

    // ---- Saved data: the subclass's words, then the flags word ----
    virtual void Save(Tevra_Chunk_Stream& rxCursor) const;
    virtual u32 GetSaveSize() const { return ROOT_SAVE_SIZE; }
    // False when the cursor ran short or a value is out of range (the record is refused).
    virtual bool Load(Tevra_Chunk_Stream& rxCursor);

    // Reads saved words for the loads of behaviours and strategies: false, with nothing read, when the record holds
    // fewer bytes than asked for.
    static bool ReadSavedWords(Tevra_Chunk_Stream& rxCursor, u32* puWords, u32 uCount);

    GLYNT_AI_Strategy* GetParentStrategy() const { return m_pxParentStrategy; }
    u32 GetBehaviourFlags() const { return m_uBehaviourFlags; }
    bool IsFinished() const { return (m_uBehaviourFlags & FLAG_FINISHED) != 0; }

protected:
    void SetFinished(bool bFinished);

    GLYNT_AI_Strategy* m_pxParentStrategy;
    u32 m_uBehaviourFlags = 0;
};

// The two blocks of one strategy that its behaviours are built in, and the factory by behaviour ID.
class GLYNT_AI_BehaviourAllocator
{
public:
    // The size of each block: every behaviour class must fit (checked at compile time by InstallConstructor).
    static constexpr std::size_t BLOCK_SIZE = 512;
    static constexpr std::size_t BLOCK_ALIGNMENT = alignof(std::max_align_t);

    // Builds a behaviour of one ID in a block (placement new) for a strategy.
    using Constructor = GLYNT_AI_Behaviour* (*)(void* pBlock, GLYNT_AI_Strategy* pxParentStrategy);

    // The constructor of an ID: T is built in place. A class larger than a block does not compile.
    template <class T> static void InstallConstructor(u32 uBehaviourID)
    {
        static_assert(std::is_base_of_v<GLYNT_AI_Behaviour, T>, "not a behaviour");
        static_assert(sizeof(T) <= BLOCK_SIZE,
                      "behaviour class larger than the allocator's block: raise GLYNT_AI_BehaviourAllocator::BLOCK_SIZE");
        static_assert(alignof(T) <= BLOCK_ALIGNMENT, "behaviour class aligned beyond the allocator's block");
        SetConstructor(uBehaviourID, &Construct<T>);
    }
    // Null removes the constructor of an ID (tests put the installed ones back).
    static void SetConstructor(u32 uBehaviourID, Constructor pfnConstructor);
    static Constructor GetConstructor(u32 uBehaviourID);

    GLYNT_AI_BehaviourAllocator();
    // Destroys a behaviour still built in a block, then frees both blocks.
    ~GLYNT_AI_BehaviourAllocator();
    GLYNT_AI_BehaviourAllocator(const GLYNT_AI_BehaviourAllocator&) = delete;
    GLYNT_AI_BehaviourAllocator& operator=(const GLYNT_AI_BehaviourAllocator&) = delete;

    // Builds the behaviour of an ID in the block of its behaviour type and stores it in *ppxSlot; null when the
    // type or the strategy is invalid, the ID is not one of that type, or no constructor is installed for it
    // (reported). A behaviour still in the block is destroyed first.
    void CreateBehaviour(GLYNT_AI_Behaviour** ppxSlot, u32 uBehaviourID, u32 uBehaviourType,
                         GLYNT_AI_Strategy* pxParentStrategy);
    // Runs the behaviour's destructor (its block stays) and clears the slot.
    void DestroyBehaviour(GLYNT_AI_Behaviour** ppxSlot);

    // The block of a behaviour type (tests check that a block is reused); null for an invalid type.
    const void* GetBlock(u32 uBehaviourType) const;

private:
    template <class T> static GLYNT_AI_Behaviour* Construct(void* pBlock, GLYNT_AI_Strategy* pxParentStrategy)
    {
        return ::new (pBlock) T(pxParentStrategy);
    }

    void* m_apBlocks[GLYNT_AI_NUM_BEHAVIOUR_TYPES] = {};
    // The behaviour built in each block now; null when the block is free.
    GLYNT_AI_Behaviour* m_apxBuilt[GLYNT_AI_NUM_BEHAVIOUR_TYPES] = {};
};
