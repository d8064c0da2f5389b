/*
 * Stores recent sounds, shots and grenade warnings in fixed static rings, where a new record
 * overwrites the oldest once a ring is full. AddSound and AddBullet both take their slot from
 * Ring::Next, so all six lists share one record type. The same slots can be read in two ways: by
 * raw slot with the write index and wrap counter, or oldest first through the count of records
 * added. Pointers handed out lead into the rings, so what they show changes when the writer comes
 * round again.
 */
#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"

#include "Independent/Debugging/Tevra_Assert.h"

#include <limits>

namespace
{
struct Ring
{
    GLYNT_AI_BulletRecord axRecords[GLYNT_AI_SoundLists::CAPACITY];
    u32 uWriteIndex = 0;
    u32 m_uWrapAroundCounter = 0;
    u32 uAdded = 0; // since the last reset, for the kept-records view

    // Hands out the slot and moves the writer on before the slot is filled, so the caller must
    // write it at once. From index 127 the writer goes to 0 and the wrap counter rises by one.
    GLYNT_AI_BulletRecord& Next()
    {
        GLYNT_AI_BulletRecord& rxSlot = axRecords[uWriteIndex];
        ++uAdded;
        if (++uWriteIndex >= GLYNT_AI_SoundLists::CAPACITY)
        {
            uWriteIndex = 0;
            TEVRA_ASSERT(m_uWrapAroundCounter != std::numeric_limits<u32>::max(),
                         "Wow! The wrap around counter wrapped around! Should be OK, but I'm very surprised");
            ++m_uWrapAroundCounter;
        }
        return rxSlot;
    }
    u32 Count() const { return uAdded < GLYNT_AI_SoundLists::CAPACITY ? uAdded : GLYNT_AI_SoundLists::CAPACITY; }
};

struct WarningRing
{
    GLYNT_AI_GrenadeWarning axRecords[GLYNT_AI_SoundLists::CAPACITY];
    u32 uAdded = 0;
};

GLYNT_AI_SoundLists::Hooks s_xHooks;
Ring s_axLists[GLYNT_AI_SoundLists::NUM_LISTS];
WarningRing s_xWarnings;
} // namespace

void GLYNT_AI_SoundLists::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

bool GLYNT_AI_SoundLists::IsHeardByTeam(u32 uList, s32 iTeam)
{
    if (uList >= NUM_LISTS)
        return false;
    // Lists 0 to 2 are made by team 2 and so heard by team 1, and the other way round. Team 0
    // hears both sides but no footsteps: list 2 yes, list 3 no.
    const bool bTeam2Makes = uList < FOOTSTEPS_TEAM1;
    const bool bFootsteps = uList == FOOTSTEPS_TEAM2 || uList == FOOTSTEPS_TEAM1;
    switch (iTeam)
    {
    case 0:
        return !bFootsteps;
    case 1:
        return bTeam2Makes;
    case 2:
        return !bTeam2Makes;
    default:
        return false;
    }
}

u32 GLYNT_AI_SoundLists::ListFor(s32 iTeam, u32 uKind)
{
    if (uKind > 2 || (iTeam != 1 && iTeam != 2))
        return NUM_LISTS;
    // Relies on each team's three lists lying in the order of the kinds: team 1 with kind 2 gives
    // 3 + 2 = 5, team 2 with kind 1 gives 0 + 1 = 1.
    return (iTeam == 1 ? FOOTSTEPS_TEAM1 : FOOTSTEPS_TEAM2) + uKind;
}

bool GLYNT_AI_SoundLists::AddSound(u32 uList, const GLYNT_AI_SoundRecord& xRecord)
{
    if (!TEVRA_VERIFY(uList < NUM_LISTS && !IsBulletList(uList), "Wrong list type"))
        return false;
    GLYNT_AI_BulletRecord& rxSlot = s_axLists[uList].Next();
    // The slot is cleared first so that no end point or path range of an earlier record stays
    // beside the new sound.
    rxSlot = GLYNT_AI_BulletRecord();
    rxSlot.m_xStart = xRecord;
    if (s_xHooks.pfnAddSound)
        s_xHooks.pfnAddSound(uList, xRecord);
    return true;
}

bool GLYNT_AI_SoundLists::AddBullet(u32 uList, const GLYNT_AI_BulletRecord& xRecord)
{
    if (!TEVRA_VERIFY(uList < NUM_LISTS && IsBulletList(uList), "Wrong list type"))
        return false;
    s_axLists[uList].Next() = xRecord;
    return true;
}

void GLYNT_AI_SoundLists::WarnOfGrenade(Tevra_Guid uNPC, const Tevra_Vector_3& xGrenade)
{
    GLYNT_AI_GrenadeWarning xWarning;
    xWarning.m_uNPC = uNPC;
    xWarning.m_xGrenade = xGrenade;
    // With a hook set the warning is not stored, so GetNumGrenadeWarnings does not rise.
    if (s_xHooks.pfnWarnOfGrenade)
    {
        s_xHooks.pfnWarnOfGrenade(xWarning);
        return;
    }
    s_xWarnings.axRecords[s_xWarnings.uAdded % CAPACITY] = xWarning;
    ++s_xWarnings.uAdded;
}

u32 GLYNT_AI_SoundLists::GetWriteIndex(u32 uList)
{
    return uList < NUM_LISTS ? s_axLists[uList].uWriteIndex : 0u;
}

u32 GLYNT_AI_SoundLists::GetWrapCounter(u32 uList)
{
    return uList < NUM_LISTS ? s_axLists[uList].m_uWrapAroundCounter : 0u;
}

const GLYNT_AI_SoundRecord* GLYNT_AI_SoundLists::GetSoundAt(u32 uList, u32 uSlot)
{
    return uList < NUM_LISTS && uSlot < CAPACITY ? &s_axLists[uList].axRecords[uSlot].m_xStart : nullptr;
}

const GLYNT_AI_BulletRecord* GLYNT_AI_SoundLists::GetBulletAt(u32 uList, u32 uSlot)
{
    return uList < NUM_LISTS && IsBulletList(uList) && uSlot < CAPACITY ? &s_axLists[uList].axRecords[uSlot]
                                                                        : nullptr;
}

u32 GLYNT_AI_SoundLists::GetNumSounds(u32 uList)
{
    return uList < NUM_LISTS ? s_axLists[uList].Count() : 0u;
}

const GLYNT_AI_SoundRecord* GLYNT_AI_SoundLists::GetSound(u32 uList, u32 uIndex)
{
    if (uList >= NUM_LISTS || uIndex >= s_axLists[uList].Count())
        return nullptr;
    const Ring& rxRing = s_axLists[uList];
    // The oldest kept record. After 130 adds from a reset the write index is 2 and the count 128,
    // so index 0 reads slot 2 and index 127 reads slot 1, the newest. Adding CAPACITY first keeps
    // the unsigned subtraction from going below zero.
    const u32 uFirst = (rxRing.uWriteIndex + CAPACITY - rxRing.Count()) % CAPACITY;
    return &rxRing.axRecords[(uFirst + uIndex) % CAPACITY].m_xStart;
}

u32 GLYNT_AI_SoundLists::GetNumGrenadeWarnings()
{
    return s_xWarnings.uAdded < CAPACITY ? s_xWarnings.uAdded : CAPACITY;
}

const GLYNT_AI_GrenadeWarning* GLYNT_AI_SoundLists::GetGrenadeWarning(u32 uIndex)
{
    const u32 uCount = GetNumGrenadeWarnings();
    if (uIndex >= uCount)
        return nullptr;
    // After 130 stored warnings, index 0 reads slot (130 - 128 + 0) % 128 = 2, the oldest one
    // left.
    return &s_xWarnings.axRecords[(s_xWarnings.uAdded - uCount + uIndex) % CAPACITY];
}

// Only the counters go back; the records keep their contents, so GetSoundAt and GetBulletAt can
// still show old ones. The hooks stay set.
void GLYNT_AI_SoundLists::Reset()
{
    for (Ring& rxRing : s_axLists)
    {
        rxRing.uWriteIndex = 0;
        rxRing.m_uWrapAroundCounter = 0;
        rxRing.uAdded = 0;
    }
    s_xWarnings.uAdded = 0;
}

void GLYNT_AI_SoundLists::SetWritePosition(u32 uList, u32 uIndex, u32 uWrap)
{
    if (uList >= NUM_LISTS || uIndex >= CAPACITY)
        return;
    // uAdded is left alone, so the number of kept records does not change with the writer's place.
    s_axLists[uList].uWriteIndex = uIndex;
    s_axLists[uList].m_uWrapAroundCounter = uWrap;
}
