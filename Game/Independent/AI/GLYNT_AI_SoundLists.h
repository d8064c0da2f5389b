#pragma once
// GLYNT_AI_SoundLists: what the AI hears. The world appends records to six shared rings of 128: lists 0-2 carry
// what team 2 makes and lists 3-5 what team 1 makes, in each group footsteps, other noises and bullets (lists 2
// and 5 hold bullet records). Every listener keeps its own read position and wrap count per list, so a reader
// only reads what is new, and one that fell a whole lap behind restarts one lap behind the writer. Thrown grenades
// warn the NPCs near them through a hook. Emptied with each level. Main thread only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_AI_SoundRecord
{
    Tevra_Guid m_uSource = TEVRA_GUID_UNREGISTERED; // who made it
    Tevra_Vector_3 m_xPosition;
    f32 m_fRangeSquared = 0.0f; // heard within the square root of this
    s32 m_iKind = 0;            // the loud flag, read by the squad manager's hearing
};

// A shot's path: its start reads as a sound record (the firer, the start and the hearing radius there).
struct GLYNT_AI_BulletRecord
{
    GLYNT_AI_SoundRecord m_xStart;
    Tevra_Vector_3 m_xEnd;
    f32 m_fEndRangeSquared = 0.0f;
    f32 m_fPathRangeSquared = 0.0f; // near-miss radius squared along the path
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
    static constexpr u32 FOOTSTEPS_TEAM2 = 0;
    static constexpr u32 NOISES_TEAM2 = 1;
    static constexpr u32 BULLET_LIST_ENEMY = 2; // bullets of team 2
    static constexpr u32 FOOTSTEPS_TEAM1 = 3;
    static constexpr u32 NOISES_TEAM1 = 4;
    static constexpr u32 BULLET_LIST_FRIENDLY = 5; // bullets of team 1
    static constexpr u32 CAPACITY = 128;
    static constexpr u32 MAX_RECORDS = CAPACITY;

    // Observers of what is added (tests, tools); the grenade warning goes only to its hook.
    struct Hooks
    {
        void (*pfnAddSound)(u32 uList, const GLYNT_AI_SoundRecord& xRecord) = nullptr;
        void (*pfnWarnOfGrenade)(const GLYNT_AI_GrenadeWarning& xWarning) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    static bool IsBulletList(u32 uList) { return uList == BULLET_LIST_ENEMY || uList == BULLET_LIST_FRIENDLY; }
    // Whether a listener of this team hears the list (teams 3 and up hear nothing).
    static bool IsHeardByTeam(u32 uList, s32 iTeam);
    // The list a team's footsteps, noises or bullets go to (kind 0, 1, 2); NUM_LISTS for a team that makes none.
    static u32 ListFor(s32 iTeam, u32 uKind);

    // Lists 0..5 except the bullet lists ("Wrong list type": refused), and the bullet lists only.
    static bool AddSound(u32 uList, const GLYNT_AI_SoundRecord& xRecord);
    static bool AddBullet(u32 uList, const GLYNT_AI_BulletRecord& xRecord);
    static void WarnOfGrenade(Tevra_Guid uNPC, const Tevra_Vector_3& xGrenade);

    // The ring itself, for readers: the slot written next and how often the writer went round.
    static u32 GetWriteIndex(u32 uList);
    static u32 GetWrapCounter(u32 uList);
    // The record in a slot (a sound list's record is the start of its slot's bullet record).
    static const GLYNT_AI_SoundRecord* GetSoundAt(u32 uList, u32 uSlot);
    static const GLYNT_AI_BulletRecord* GetBulletAt(u32 uList, u32 uSlot);

    // What has been kept since the last reset (oldest first; at most CAPACITY).
    static u32 GetNumSounds(u32 uList);
    static const GLYNT_AI_SoundRecord* GetSound(u32 uList, u32 uIndex);
    static u32 GetNumGrenadeWarnings();
    static const GLYNT_AI_GrenadeWarning* GetGrenadeWarning(u32 uIndex);

    static void Initialise() { Reset(); }
    static void Shutdown() { Reset(); }
    // Write indices and wrap counters back to 0.
    static void Reset();
    // Tests: puts a list's writer at a given place (to reach the wrap counter's end).
    static void SetWritePosition(u32 uList, u32 uIndex, u32 uWrap);
};
