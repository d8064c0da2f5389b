#pragma once
// Tevra_AnimTable: which animation a character plays for a weapon state (the page), a primary state and a secondary
// state. Humans, NPCs and vehicles look their animations up here instead of naming them in code. A table has up to
// 19 pages, one per weapon state; a page holds an animation ID (a name hash) for every pair of primary and
// secondary states, 0 where nothing was written. The counts of primary and secondary states are fixed when the table
// is made.
//
// Tevra_AnimTable_System keeps every table of the level by its ID, filled by the ATBL and ATEX chunks
// (Tevra_Chunk_AnimationTable) and emptied at every level reset.

#include "Independent/Core/Tevra_Types.h"

constexpr u32 TEVRA_MAX_ANIMTABLE_PAGES = 19;

class Tevra_AnimTable
{
public:
    Tevra_AnimTable(u32 uTableID, u32 uNumberOfPrimaryStates, u32 uNumberOfSecondaryStates);
    ~Tevra_AnimTable();
    Tevra_AnimTable(const Tevra_AnimTable&) = delete;
    Tevra_AnimTable& operator=(const Tevra_AnimTable&) = delete;

    // The animation ID at that place, or the hash of "NA" (reported) for a weapon state past the pages written, a
    // page never written, or a primary or secondary state out of range.
    u32 GetAnimation(u32 uWeaponState, u32 uPrimaryState, u32 uSecondaryState) const;
    bool HasPage(u32 uWeaponState) const;
    // Stores an animation ID; a missing page is made (all 0). A weapon state of 19 or more, or a primary or
    // secondary state out of range, is reported and nothing is stored. False when nothing was stored.
    bool SetAnimation(u32 uAnimationID, u32 uWeaponState, u32 uPrimaryState, u32 uSecondaryState);

    u32 GetTableID() const { return m_uTableID; }
    // One more than the highest page ever written (pages below it may never have been).
    u32 GetNumberOfPages() const { return m_uNumberOfPages; }
    u32 GetNumberOfPrimaryStates() const { return m_uNumberOfPrimaryStates; }
    u32 GetNumberOfSecondaryStates() const { return m_uNumberOfSecondaryStates; }

private:
    u32 m_uTableID;
    u32 m_uNumberOfPages = 0;
    u32 m_uNumberOfPrimaryStates;
    u32 m_uNumberOfSecondaryStates;
    // Each page: primary states x secondary states IDs, primary state outer.
    u32* m_apuPages[TEVRA_MAX_ANIMTABLE_PAGES] = {};
};

class Tevra_AnimTable_System
{
public:
    // Start-up: nothing to do.
    static void Initialise() {}
    // Free every table (per level and at shut-down).
    static void Reset();
    static void Shutdown();

    static Tevra_AnimTable* FindAnimTable(u32 uTableID);
    // A new table without pages; none when the ID is present already.
    static Tevra_AnimTable* AddAnimTable(u32 uTableID, u32 uNumberOfPrimaryStates, u32 uNumberOfSecondaryStates);
    static u32 GetNumberOfAnimTables();
};
