#pragma once
// GLYNT_AI_SenseLink: what one AI actor's squad knows of one sensed entity: how well it is sensed (the link type),
// whether that is confirmed, a strength, where the entity was last known to be and who it is. Links come from one
// pool created at game start; the squad managers keep them in per-member lists through m_pxNext.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

// Link types from sight (bits 0-2 of a link's flags).
enum GLYNT_Visibility : u32
{
    GLYNT_VISIBILITY_DEAD = 0,         // the entity is dead
    GLYNT_VISIBILITY_NOT_ENEMY = 1,    // not an enemy of the viewer
    GLYNT_VISIBILITY_OUTSIDE_VIEW = 2, // outside every view cone
    GLYNT_VISIBILITY_BEHIND = 3,       // behind the viewer's reference orientation
    GLYNT_VISIBILITY_BLOCKED = 4,      // line of sight blocked or too long, or vision switched off
    GLYNT_VISIBILITY_SEEN = 5,         // seen now
};

class Tevra_Mempool;

class GLYNT_AI_SenseLink
{
public:
    static constexpr u32 TYPE_MASK = 0x7u;
    static constexpr u32 CONFIRMED_BIT = 0x8u;
    static constexpr u32 STRENGTH_SHIFT = 23;
    static constexpr u32 STRENGTH_MASK = 0xFu << STRENGTH_SHIFT;
    static constexpr u32 INITIAL_FLAGS = 2u;
    static constexpr s32 LINKS_PER_BLOCK = 128;

    GLYNT_AI_SenseLink* m_pxNext = nullptr;
    u32 m_uFlags = INITIAL_FLAGS;
    Tevra_Vector_3 m_xPosition;
    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;

    u32 GetType() const { return m_uFlags & TYPE_MASK; }
    void SetType(u32 uType) { m_uFlags = (m_uFlags & ~TYPE_MASK) | (uType & TYPE_MASK); }
    bool IsConfirmed() const { return (m_uFlags & CONFIRMED_BIT) != 0; }
    void SetConfirmed(bool bConfirmed) { SetBits(CONFIRMED_BIT, bConfirmed); }
    // Sets or clears the given flag bits (the squad manager's weighting and bookkeeping bits).
    void SetBits(u32 uBits, bool bSet) { m_uFlags = bSet ? (m_uFlags | uBits) : (m_uFlags & ~uBits); }
    bool HasBits(u32 uBits) const { return (m_uFlags & uBits) == uBits; }

    // Strength as a four-bit fraction: stored as clamp(floor(f * 16), 0, 15), read back as that number / 16.
    void SetStrength(f32 fStrength);
    f32 GetStrength() const;

    // The pool lives from game start to game end. Initialise with a pool in place, or Shutdown without one,
    // asserts and changes nothing.
    static void Initialise();
    static void Shutdown();
    static bool IsInitialised();
    // Counts the pools shut down: a list of links taken before the count last changed points into memory that is
    // gone (a squad outliving the game's end), and is dropped, never walked.
    static u32 GetGeneration();
    // A fresh link (flags 2, position 0, guid 999); null when there is no pool or it is exhausted.
    static GLYNT_AI_SenseLink* Allocate();
    static void Free(GLYNT_AI_SenseLink* pxLink);
    static u32 GetNumAllocated();
};
