#pragma once
// GLYNT_AI_SoundLists: what the AI hears and is warned of. Explosions and guns append sound records to one of the
// six lists (2 and 5 are the bullet lists, kept by the shot code); thrown grenades warn the NPCs near them. Until
// the AI that reads them exists the records are kept here, the newest MAX_RECORDS of each list, so the callers'
// side is complete and can be checked; an AI that installs its hooks receives each record as it comes instead.
// Emptied with each level. Main thread only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_AI_SoundRecord
{
    Tevra_Guid m_uSource = TEVRA_GUID_UNREGISTERED; // who made it
    Tevra_Vector_3 m_xPosition;
    f32 m_fRangeSquared = 0.0f; // heard within the square root of this
    s32 m_iKind = 0;
};

struct GLYNT_AI_GrenadeWarning
{
    Tevra_Guid m_uNPC = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xGrenade;
};

class GLYNT_AI_SoundLists
{
public:
    static constexpr u32 NUM_LISTS = 6;
    static constexpr u32 BULLET_LIST_ENEMY = 2;
    static constexpr u32 BULLET_LIST_FRIENDLY = 5;
    static constexpr u32 MAX_RECORDS = 32;

    struct Hooks
    {
        void (*pfnAddSound)(u32 uList, const GLYNT_AI_SoundRecord& xRecord) = nullptr;
        void (*pfnWarnOfGrenade)(const GLYNT_AI_GrenadeWarning& xWarning) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    // Lists 0..5 except the bullet lists ("Wrong list type": refused).
    static bool AddSound(u32 uList, const GLYNT_AI_SoundRecord& xRecord);
    static void WarnOfGrenade(Tevra_Guid uNPC, const Tevra_Vector_3& xGrenade);

    // What has been kept since the last reset (oldest first; at most MAX_RECORDS).
    static u32 GetNumSounds(u32 uList);
    static const GLYNT_AI_SoundRecord* GetSound(u32 uList, u32 uIndex);
    static u32 GetNumGrenadeWarnings();
    static const GLYNT_AI_GrenadeWarning* GetGrenadeWarning(u32 uIndex);
    static void Reset();
};
