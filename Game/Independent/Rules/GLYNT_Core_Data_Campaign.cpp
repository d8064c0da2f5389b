// Campaign progress of the current profile. The slot is campaign index + the profile's difficulty. Each slot
// keeps per-mission records and two progress sets: the working set, which play raises, and the saved set, which
// a committed checkpoint copies it into. Values only ever rise.

#include "Game/Independent/Rules/GLYNT_Core_Data.h"

#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <utility>

namespace
{
// Both bounds are needed: the mission table says how many missions exist, while uRecords is the
// length of the array about to be indexed. That array differs between callers, since completion
// records and mission flags have separate sizes.
bool IsMissionInRange(u32 uMission, u32 uRecords)
{
    return uMission < GLYNT_Mission_Table::GetNumSPLevels() && uMission < uRecords;
}
} // namespace

// Runs the const overload and casts the result back, so the range checks live in one place. The
// cast is legal because this object is not const here.
GLYNT_CampaignProgress* GLYNT_Core_Data::GetCampaignSlot(u32 uCampaign)
{
    return const_cast<GLYNT_CampaignProgress*>(std::as_const(*this).GetCampaignSlot(uCampaign));
}

// Returns null when the campaign, the current profile or the summed slot fails its check, so each
// caller tests the pointer before using it. The pointer leads into the current profile's record,
// which is why the accessors fetch it anew on every call.
const GLYNT_CampaignProgress* GLYNT_Core_Data::GetCampaignSlot(u32 uCampaign) const
{
    if (!TEVRA_VERIFY(uCampaign < NUM_GLYNT_CAMPAIGN_TYPES, "Campaign out of range"))
        return nullptr;
    const GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    if (!TEVRA_VERIFY(pxProfile, "No current profile"))
        return nullptr;
    // Difficulty is read at call time, so changing it moves every accessor to another slot:
    // campaign 0 at difficulty 2 uses slot 2. The sum is checked again because a stored difficulty
    // could carry it past the array.
    const u32 uSlot = uCampaign + pxProfile->m_uDifficulty;
    if (!TEVRA_VERIFY(uSlot < GLYNT_NUM_CAMPAIGN_SLOTS, "Difficulty out of range"))
        return nullptr;
    return &pxProfile->m_axCampaigns[uSlot];
}

bool GLYNT_Core_Data::IsMissionCompleted(u32 uCampaign, u32 uMission) const
{
    const GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(IsMissionInRange(uMission, GLYNT_NUM_MISSION_RECORDS), "Mission out of range"))
        return false;
    return pxSlot->m_axMissions[uMission].m_bCompleted != 0;
}

s32 GLYNT_Core_Data::GetMissionScore(u32 uCampaign, u32 uMission) const
{
    const GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(IsMissionInRange(uMission, GLYNT_NUM_MISSION_RECORDS), "Mission out of range"))
        return 0;
    const GLYNT_MissionProgress& rxMission = pxSlot->m_axMissions[uMission];
    // An uncompleted mission reports 0 whatever m_iValue holds.
    return rxMission.m_bCompleted ? rxMission.m_iValue : 0;
}

// Writes the mission record directly, outside the working and saved sets, so it needs no commit
// and RevertCampaignProgress does not undo it. A repeated call returns early and leaves the
// profile unmarked.
void GLYNT_Core_Data::SetMissionCompleted(u32 uCampaign, u32 uMission)
{
    GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(IsMissionInRange(uMission, GLYNT_NUM_MISSION_RECORDS), "Mission out of range"))
        return;
    GLYNT_MissionProgress& rxMission = pxSlot->m_axMissions[uMission];
    if (rxMission.m_bCompleted)
        return;
    rxMission.m_bCompleted = 1;
    MarkProfileChanged();
}

void GLYNT_Core_Data::SetMissionScore(u32 uCampaign, u32 uMission, s32 iScore)
{
    GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(IsMissionInRange(uMission, GLYNT_NUM_MISSION_RECORDS), "Mission out of range"))
        return;
    GLYNT_MissionProgress& rxMission = pxSlot->m_axMissions[uMission];
    // A score is accepted only after SetMissionCompleted, so the order of the two calls matters.
    // With 500 stored, 450 and 500 are both ignored and 501 is kept.
    if (!rxMission.m_bCompleted || iScore <= rxMission.m_iValue)
        return;
    rxMission.m_iValue = iScore;
    MarkProfileChanged();
}

bool GLYNT_Core_Data::GetMissionFlag(u32 uCampaign, u32 uMission, u32 uByte, bool bWorking) const
{
    const GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(IsMissionInRange(uMission, GLYNT_NUM_MISSION_FLAG_MISSIONS), "Mission out of range") ||
        !TEVRA_VERIFY(uByte < 2, "Mission flag out of range"))
        return false;
    const GLYNT_ProgressSet& rxSet = bWorking ? pxSlot->m_xWorking : pxSlot->m_xSaved;
    // Each mission owns two adjacent bytes, so mission 3 with uByte 1 reads index 7. The uByte
    // check stops a larger value from reaching the next mission's pair.
    return rxSet.m_abMissionFlags[uMission * 2 + uByte] != 0;
}

void GLYNT_Core_Data::SetMissionFlag(u32 uCampaign, u32 uMission, u32 uByte)
{
    GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(IsMissionInRange(uMission, GLYNT_NUM_MISSION_FLAG_MISSIONS), "Mission out of range") ||
        !TEVRA_VERIFY(uByte < 2, "Mission flag out of range"))
        return;
    // Only the working copy is set; the saved copy follows at the next commit. The setter has no
    // way to clear a flag, but a revert can.
    Store<u8>(pxSlot->m_xWorking.m_abMissionFlags[uMission * 2 + uByte], 1);
}

bool GLYNT_Core_Data::IsItemAvailable(u32 uCampaign, u32 uItemIndex, bool bWorking) const
{
    // Points are whole numbers, so this is true once they reach GLYNT_POINTS_ITEM; a partly paid
    // item does not count as available.
    return GetItemPoints(uCampaign, uItemIndex, bWorking) > GLYNT_POINTS_ITEM - 1;
}

u32 GLYNT_Core_Data::GetItemPoints(u32 uCampaign, u32 uItemIndex, bool bWorking) const
{
    const GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(uItemIndex < 20, "Item out of range"))
        return 0;
    const GLYNT_ProgressSet& rxSet = bWorking ? pxSlot->m_xWorking : pxSlot->m_xSaved;
    return rxSet.m_auItemPoints[uItemIndex];
}

void GLYNT_Core_Data::SetItemPoints(u32 uCampaign, u32 uItemIndex, u32 uPoints)
{
    GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(uItemIndex < 20, "Item out of range"))
        return;
    // An amount above the cap is refused outright, not clamped, and the stored points stay as they
    // were.
    if (!TEVRA_VERIFY(uPoints <= GLYNT_POINTS_ITEM, "too many points spent"))
        return;
    Raise(pxSlot->m_xWorking.m_auItemPoints[uItemIndex], uPoints);
}

u32 GLYNT_Core_Data::GetCampaignStat(u32 uCampaign, u32 uStatIndex, bool bWorking) const
{
    const GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(uStatIndex < 5, "Stat out of range"))
        return 0;
    const GLYNT_ProgressSet& rxSet = bWorking ? pxSlot->m_xWorking : pxSlot->m_xSaved;
    return rxSet.m_auStats[uStatIndex];
}

void GLYNT_Core_Data::SetCampaignStat(u32 uCampaign, u32 uStatIndex, u32 uValue)
{
    GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (!pxSlot || !TEVRA_VERIFY(uStatIndex < 5, "Item out of range"))
        return;
    Raise(pxSlot->m_xWorking.m_auStats[uStatIndex], uValue);
}

namespace
{
// Copies one progress set into another element by element; true when any element differed.
bool CopyProgress(const GLYNT_ProgressSet& rxFrom, GLYNT_ProgressSet& rxTo, u32 uMissions)
{
    // Lets the callers flag a change only when some element really differed, so repeating a commit
    // with no new progress marks nothing.
    bool bChanged = false;
    auto Copy = [&bChanged](auto xFrom, auto& rxTo) {
        if (rxTo != xFrom)
        {
            rxTo = xFrom;
            bChanged = true;
        }
    };
    for (u32 u = 0; u < GLYNT_NUM_ITEMS; ++u)
        Copy(rxFrom.m_auItemPoints[u], rxTo.m_auItemPoints[u]);
    for (u32 u = 0; u < GLYNT_NUM_CAMPAIGN_STATS; ++u)
        Copy(rxFrom.m_auStats[u], rxTo.m_auStats[u]);
    // Two bytes per mission, capped at the array length: 10 missions copy 20 bytes. Flag bytes
    // past the mission count are left untouched in the target.
    const u32 uFlags = 2 * (uMissions < GLYNT_NUM_MISSION_FLAG_MISSIONS ? uMissions : GLYNT_NUM_MISSION_FLAG_MISSIONS);
    for (u32 u = 0; u < uFlags; ++u)
        Copy(rxFrom.m_abMissionFlags[u], rxTo.m_abMissionFlags[u]);
    return bChanged;
}
} // namespace

// After this both sets agree over the copied range, so a revert straight afterwards changes
// nothing. Without a valid slot nothing is copied or marked.
void GLYNT_Core_Data::CommitCampaignProgress(u32 uCampaign)
{
    GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (pxSlot && CopyProgress(pxSlot->m_xWorking, pxSlot->m_xSaved, GLYNT_Mission_Table::GetNumSPLevels()))
        m_bSettingsChanged = true;
}

// The same copy in the other direction, and the one path here that can lower a working value: a
// stat at 7 with 5 saved goes back to 5.
void GLYNT_Core_Data::RevertCampaignProgress(u32 uCampaign)
{
    GLYNT_CampaignProgress* pxSlot = GetCampaignSlot(uCampaign);
    if (pxSlot && CopyProgress(pxSlot->m_xSaved, pxSlot->m_xWorking, GLYNT_Mission_Table::GetNumSPLevels()))
        m_bSettingsChanged = true;
}
