// The multiplayer map rotation: up to 16 missions, played in order from the current slot, wrapping at the end.
// Slots hold mission identities; a slot is turned into a mission entry through the mission table when read.

#include "Game/Independent/Rules/GLYNT_Core_Data.h"

#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <utility>

// Appends the mission at the end and, when asked, moves it down to the current slot, where
// GetNextRotationMap will pick it up next. The same mission may be added more than once.
void GLYNT_Core_Data::AddMapToRotation(const GLYNT_Mission* pxMission, bool bInsertAtCurrent)
{
    GLYNT_MPOptions& rxOptions = m_xSaveDataCurrent.m_xMPOptions;
    if (!TEVRA_VERIFY(pxMission, "NULL mission passed"))
        return;
    if (!TEVRA_VERIFY(m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize < GLYNT_MAX_ROTATION,
                      "no free map rotation slots"))
        return;
    u32 uSlot = rxOptions.m_uMapRotationSize++;
    rxOptions.m_auMapRotation[uSlot] = pxMission->m_uMissionID;
    m_bSettingsChanged = true;
    if (!bInsertAtCurrent)
        return;
    // Neighbour swaps keep the other maps in order. With A B C D, current slot 1 and a new E in
    // slot 4, the result is A E B C D, and slot 1 now holds E. If the current slot is not below
    // the new one, E stays at the end.
    while (uSlot > m_uCurrentRotationSlot)
    {
        std::swap(rxOptions.m_auMapRotation[uSlot], rxOptions.m_auMapRotation[uSlot - 1]);
        --uSlot;
    }
}

void GLYNT_Core_Data::RemoveFromRotation(u32 uSlot)
{
    GLYNT_MPOptions& rxOptions = m_xSaveDataCurrent.m_xMPOptions;
    if (!TEVRA_VERIFY(uSlot < m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize, "map rotation slot number too high"))
        return;
    // Carries the removed mission to the last used slot while the later ones move up: removing
    // slot 1 from A B C D gives A C D B, and the B is then cut off and cleared.
    for (u32 u = uSlot; u + 1 < rxOptions.m_uMapRotationSize; ++u)
        std::swap(rxOptions.m_auMapRotation[u], rxOptions.m_auMapRotation[u + 1]);
    --rxOptions.m_uMapRotationSize;
    rxOptions.m_auMapRotation[rxOptions.m_uMapRotationSize] = GLYNT_MISSION_ID_NONE;
    // Keeps the current slot inside the shortened list: with slot 3 and a new size of 3 it becomes
    // 2. The test against 0 stops the unsigned slot from wrapping round when the last map goes.
    if (m_uCurrentRotationSlot >= rxOptions.m_uMapRotationSize && m_uCurrentRotationSlot > 0)
        --m_uCurrentRotationSlot;
    m_bSettingsChanged = true;
}

void GLYNT_Core_Data::SwapRotationSlots(u32 uSlot1, u32 uSlot2)
{
    GLYNT_MPOptions& rxOptions = m_xSaveDataCurrent.m_xMPOptions;
    if (!TEVRA_VERIFY(uSlot1 < m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize, "map rotation slot number too high"))
        return;
    if (!TEVRA_VERIFY(uSlot2 < m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize, "map rotation slot number too high"))
        return;
    std::swap(rxOptions.m_auMapRotation[uSlot1], rxOptions.m_auMapRotation[uSlot2]);
    // The current slot follows its mission to the new place, so the map due next stays the same.
    // The else matters: a second independent test would move the slot straight back.
    if (m_uCurrentRotationSlot == uSlot1)
        m_uCurrentRotationSlot = uSlot2;
    else if (m_uCurrentRotationSlot == uSlot2)
        m_uCurrentRotationSlot = uSlot1;
    m_bSettingsChanged = true;
}

// Null means either a slot outside the rotation or a mission that the table does not find.
const GLYNT_Mission* GLYNT_Core_Data::GetRotationSlot(u32 uSlot) const
{
    if (!TEVRA_VERIFY(uSlot < m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize, "map rotation slot number too high"))
        return nullptr;
    return GLYNT_Mission_Table::FindMission(m_xSaveDataCurrent.m_xMPOptions.m_auMapRotation[uSlot]);
}

// True means only that the rotation has a map to give; rpxMission is still null if the table does
// not find that mission. Without bAdvance the same map is returned again on the next call.
bool GLYNT_Core_Data::GetNextRotationMap(const GLYNT_Mission*& rpxMission, bool bAdvance)
{
    rpxMission = nullptr;
    const u32 uSize = m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize;
    if (!TEVRA_VERIFY(uSize > 0, "Map rotation is empty."))
        return false;
    // SetNextRotationSlot stores its argument unchecked, so a slot past the end is brought back to
    // the start here.
    if (m_uCurrentRotationSlot >= uSize)
        m_uCurrentRotationSlot = 0;
    rpxMission = GLYNT_Mission_Table::FindMission(m_xSaveDataCurrent.m_xMPOptions.m_auMapRotation[m_uCurrentRotationSlot]);
    // Wraps at the end: with 3 maps, slot 2 is followed by (2 + 1) % 3 = 0.
    if (bAdvance)
        m_uCurrentRotationSlot = (m_uCurrentRotationSlot + 1) % uSize;
    return true;
}

bool GLYNT_Core_Data::ResetRotation()
{
    TEVRA_ASSERT(m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize > 0, "no maps to rotate");
    m_uCurrentRotationSlot = 0;
    return m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize > 0;
}

// The stored slot is the one to be played next, so the map handed out by the last advance is the
// one before it. With 4 maps, a stored 3 gives 2, while 0 gives 3 because the advance has wrapped.
// A stored slot past the end also gives the last map.
u32 GLYNT_Core_Data::GetCurrentRotationSlot() const
{
    const u32 uSize = m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize;
    if (!TEVRA_VERIFY(m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize > 0, "no maps to rotate"))
        return 0;
    if (m_uCurrentRotationSlot == 0 || m_uCurrentRotationSlot > uSize)
        return uSize - 1;
    return m_uCurrentRotationSlot - 1;
}

void GLYNT_Core_Data::ClearRotation()
{
    GLYNT_MPOptions& rxOptions = m_xSaveDataCurrent.m_xMPOptions;
    rxOptions.m_uMapRotationSize = 0;
    // Clears every slot, not only the used ones, so no old identity stays behind the new size.
    for (u32& ruMission : rxOptions.m_auMapRotation)
        ruMission = GLYNT_MISSION_ID_NONE;
    m_uCurrentRotationSlot = 0;
    m_bSettingsChanged = true;
}

void GLYNT_Core_Data::SetNextRotationSlot(u32 uSlot)
{
    m_uCurrentRotationSlot = uSlot;
}

void GLYNT_Core_Data::DropUnknownRotationMissions()
{
    // A stored rotation may name levels that are no longer installed; those slots are left out.
    GLYNT_MPOptions& rxOptions = m_xSaveDataCurrent.m_xMPOptions;
    // Packs the list in place: uKept does not pass u, so no unread slot is overwritten. If the
    // second of A B C is unknown, A C remains with size 2, and the slots after it are set to
    // GLYNT_MISSION_ID_NONE.
    u32 uKept = 0;
    for (u32 u = 0; u < rxOptions.m_uMapRotationSize; ++u)
    {
        const u32 uMissionID = rxOptions.m_auMapRotation[u];
        if (!GLYNT_Mission_Table::FindMission(uMissionID))
        {
            Tevra_PlatformLogfile::DebugPrintf("Map rotation: mission %u is not installed, left out\n", uMissionID);
            continue;
        }
        rxOptions.m_auMapRotation[uKept++] = uMissionID;
    }
    for (u32 u = uKept; u < GLYNT_MAX_ROTATION; ++u)
        rxOptions.m_auMapRotation[u] = GLYNT_MISSION_ID_NONE;
    rxOptions.m_uMapRotationSize = uKept;
    // Also covers a rotation left with no maps, where the slot becomes 0.
    if (m_uCurrentRotationSlot >= uKept)
        m_uCurrentRotationSlot = 0;
}
