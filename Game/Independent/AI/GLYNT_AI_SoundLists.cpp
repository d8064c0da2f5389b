#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// The newest records of one kind, in a ring.
template <class Record> struct Ring
{
    Record axRecords[GLYNT_AI_SoundLists::MAX_RECORDS];
    u32 uAdded = 0;

    void Add(const Record& xRecord)
    {
        axRecords[uAdded % GLYNT_AI_SoundLists::MAX_RECORDS] = xRecord;
        ++uAdded;
    }
    u32 Count() const { return uAdded < GLYNT_AI_SoundLists::MAX_RECORDS ? uAdded : GLYNT_AI_SoundLists::MAX_RECORDS; }
    const Record* Get(u32 uIndex) const
    {
        if (uIndex >= Count())
            return nullptr;
        const u32 uFirst = uAdded - Count();
        return &axRecords[(uFirst + uIndex) % GLYNT_AI_SoundLists::MAX_RECORDS];
    }
};

GLYNT_AI_SoundLists::Hooks s_xHooks;
Ring<GLYNT_AI_SoundRecord> s_axSounds[GLYNT_AI_SoundLists::NUM_LISTS];
Ring<GLYNT_AI_GrenadeWarning> s_xWarnings;
} // namespace

void GLYNT_AI_SoundLists::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

bool GLYNT_AI_SoundLists::AddSound(u32 uList, const GLYNT_AI_SoundRecord& xRecord)
{
    if (!TEVRA_VERIFY(uList < NUM_LISTS && uList != BULLET_LIST_ENEMY && uList != BULLET_LIST_FRIENDLY,
                      "Wrong list type"))
        return false;
    if (s_xHooks.pfnAddSound)
        s_xHooks.pfnAddSound(uList, xRecord);
    else
        s_axSounds[uList].Add(xRecord);
    return true;
}

void GLYNT_AI_SoundLists::WarnOfGrenade(Tevra_Guid uNPC, const Tevra_Vector_3& xGrenade)
{
    GLYNT_AI_GrenadeWarning xWarning;
    xWarning.m_uNPC = uNPC;
    xWarning.m_xGrenade = xGrenade;
    if (s_xHooks.pfnWarnOfGrenade)
        s_xHooks.pfnWarnOfGrenade(xWarning);
    else
        s_xWarnings.Add(xWarning);
}

u32 GLYNT_AI_SoundLists::GetNumSounds(u32 uList)
{
    return uList < NUM_LISTS ? s_axSounds[uList].Count() : 0u;
}

const GLYNT_AI_SoundRecord* GLYNT_AI_SoundLists::GetSound(u32 uList, u32 uIndex)
{
    return uList < NUM_LISTS ? s_axSounds[uList].Get(uIndex) : nullptr;
}

u32 GLYNT_AI_SoundLists::GetNumGrenadeWarnings()
{
    return s_xWarnings.Count();
}

const GLYNT_AI_GrenadeWarning* GLYNT_AI_SoundLists::GetGrenadeWarning(u32 uIndex)
{
    return s_xWarnings.Get(uIndex);
}

void GLYNT_AI_SoundLists::Reset()
{
    for (auto& rxRing : s_axSounds)
        rxRing.uAdded = 0;
    s_xWarnings.uAdded = 0;
}
