#pragma once
// The mission table: the playable levels found in the level folder. Build() scans "Environments" for level
// files (".lvl") that have a platform file (".pc") of the same base name, reads each level file's mission-data
// chunk into a mission entry and files the entry into one list per game type whose bit its category mask sets
// (bit n: playable with game type n). Single-player missions that are not marked unnumbered also go on the
// numbered campaign list. New entries go to the head of a list, so a list holds its missions in the reverse of
// the order the folder search returned them.
//
// The table also answers the category-mask tests the multiplayer spawn system applies to spawn points.

#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Core/Tevra_String.h"

enum : u32
{
    GLYNT_NUM_LANGUAGES = 8,
    GLYNT_MISSION_LIST_CAMPAIGN = GLYNT_NUM_GAME_TYPES, // the numbered campaign missions
    GLYNT_MISSION_LIST_ALL = GLYNT_NUM_GAME_TYPES + 1,  // every entry the table owns
    GLYNT_NUM_MISSION_LISTS = GLYNT_NUM_GAME_TYPES + 2,
    GLYNT_NOT_A_CAMPAIGN_MISSION = 999,
};

// One mission entry, allocated from the tracked allocator and zeroed before the mission-data chunk fills it.
struct GLYNT_Mission
{
    u32 m_uMissionID;
    Tevra_String m_strName; // the level's base name; without text when the chunk gave none
    char16_t* m_apwszDisplayNames[GLYNT_NUM_LANGUAGES]; // per language; null when the chunk gave no text
    u32 m_uCategoryMask;
    u8 m_bUnnumbered; // a single-player mission outside the numbered campaign
    u32 m_uCampaignOrder;
    GLYNT_Mission* m_apxNext[GLYNT_NUM_MISSION_LISTS]; // links of the table's lists

    // A zeroed entry from the tracked allocator, and its release with everything it holds.
    static GLYNT_Mission* Create();
    static void Destroy(GLYNT_Mission*& rpxMission);
    // Replaces a display name (a copy is kept; no text clears it).
    void SetDisplayName(u32 uLanguage, const char16_t* pwcText, u32 uLength);
};

class GLYNT_Mission_Table
{
public:
    // Scans the level folder and files every mission found. Call Shutdown() before building again.
    static void Build();
    // Frees every entry and empties all lists.
    static void Shutdown();

    // Files a loaded entry by its category mask; the table owns it from here on (an entry playable with no
    // game type is freed at once). Build() calls it for each level file it loads.
    static void AddMission(GLYNT_Mission* pxMission);

    static u32 GetNumMissions(s32 eGameType);
    static u32 GetNumSPLevels();
    static const GLYNT_Mission* GetMission(s32 eGameType, u32 uIndex);
    static const GLYNT_Mission* GetCampaignMission(u32 uOrder);
    static u32 GetCampaignOrder(const GLYNT_Mission* pxMission);
    static bool HasCategory(const GLYNT_Mission* pxMission, s32 eGameType);
    static const GLYNT_Mission* FindMission(u32 uMissionID);
    // Takes the base name of a path (no folder, no extension) and compares it without regard to case.
    static const GLYNT_Mission* FindMissionByName(const char* pcName);
    static const GLYNT_Mission* FindMissionByName(const char16_t* pwcName);
    static u32 GetListIndex(u32 uMissionID);

    // "Environments/<name>.lvl" under the data root; false (and an empty text) when it does not fit.
    static bool GetLevelPath(const GLYNT_Mission* pxMission, char* pcBuffer, u32 uBufferSize);

    // The entry the mission-data chunk reader fills while Build() loads a level file; null otherwise.
    static GLYNT_Mission* GetMissionBeingLoaded();
    // The level file Build() is loading ("Environments\Dock.lvl"), for the reader's reports; null otherwise.
    static const char* GetFileBeingLoaded();
    // Called by the reader when the chunk is damaged: the entry is dropped instead of half filled.
    static void RejectMissionBeingLoaded();

    // Spawn-point category masks.
    static bool IsCategoryMask(u32 uMask);
    static u32 NormaliseCategoryMask(u32 uMask);
    static bool MaskHasGameMode(u32 uMask, s32 eGameType);
    static bool MaskHasTeam(u32 uMask, s32 iTeam);

private:
    static u32 ConvertRawMask(u32 uMask);
};
