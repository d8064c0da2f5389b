/*
 * Mirrors the host's objectives and waymarkers on a client machine. A create message is checked,
 * read into a record and turned into an entity, which enters its kind's lookup list on
 * construction and then the mission's sorted list; the destructor takes it out of both. Later
 * update messages replace the done and active bits. Objectives do this through setters that
 * compare the stored flags with the new value to decide on a notice, so the flags may only be
 * written after that test. Waymarkers take their bits silently, and GetCurrent finds the one to
 * head for by walking the sorted list and looking up each GUID.
 */
#include "Game/Independent/Entity/Objective/GLYNT_ClientEntity_Objective.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Objective/GLYNT_ObjectiveRecords.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
// The lookup behind FindEntity. Constructors add and destructors remove, so no entry outlives its
// entity.
Tevra_EntityKindList<GLYNT_ClientEntity_Objective, GLYNT_ClientEntity_Objective::LIST_LOG2_BUCKETS> s_xClientObjectives;
Tevra_EntityKindList<GLYNT_ClientEntity_WayMarker, GLYNT_ClientEntity_WayMarker::LIST_LOG2_BUCKETS> s_xClientWayMarkers;

// The display belongs to the game and is reached through a hook; while none is installed the
// notice is dropped and the callers change their flags all the same.
void ShowToLocalPlayers(u32 uMessageID)
{
    if (GLYNT_Objective_System::GetHooks().pfnShowMessage)
        GLYNT_Objective_System::GetHooks().pfnShowMessage(uMessageID);
}

// The checks of a create message shared by both kinds: a message of another kind is the program's fault.
bool IsCreateFor(const Tevra_Message* pxMessage, u16 uClassification)
{
    // The order matters: && stops at the first failure, so the null test protects the two checks
    // that read through the pointer.
    return TEVRA_VERIFY(pxMessage, "Null message") &&
           TEVRA_VERIFY(pxMessage->GetMessageId() == GLYNT_MSG_CLIENTCREATE, "Wrong message ID") &&
           TEVRA_VERIFY(pxMessage->GetClassification() == uClassification, "Wrong classification");
}
} // namespace

// ---- Objectives -------------------------------------------------------------------------------------------------

GLYNT_ClientEntity_Objective::GLYNT_ClientEntity_Objective()
{
    SetClassification(GLYNTEntityClass_Objective);
    s_xClientObjectives.Add(this);
}

GLYNT_ClientEntity_Objective::~GLYNT_ClientEntity_Objective()
{
    // Set only once SetActive has queued a notice, so an objective that never did has no
    // registration to undo.
    if (m_bUpdating)
        Tevra_Entity_System::RemoveClientUpdateable(this);
    // Remove gets the same GUID and index that Add was given; m_uSortIndex is set once in
    // CreateFromMessage and must not change while the entity is listed.
    if (m_bSorted)
        GLYNT_Objective_System::GetObjectives().Remove(GetGuid(), m_uSortIndex);
    s_xClientObjectives.Remove(this);
}

// Returns null for a message of another kind, a refused record or a failed allocation. The record
// is read before anything is allocated, so a refused one leaves no entity behind.
Tevra_Entity_Client* GLYNT_ClientEntity_Objective::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!IsCreateFor(pxMessage, GLYNTEntityClass_Objective))
        return nullptr;
    GLYNT_Objective_CreateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "objective create record of the wrong size or out of range");
        return nullptr;
    }
    GLYNT_ClientEntity_Objective* pxObjective = TEVRA_NEW GLYNT_ClientEntity_Objective();
    if (!pxObjective)
        return nullptr;
    pxObjective->m_uSortIndex = xData.m_uSortIndex;
    // The cast cannot give a negative number, because the record's Read refuses a text above 171.
    pxObjective->m_iText = static_cast<s32>(xData.m_uText);
    // The flags are stored directly and not through the setters, so an objective that arrives
    // completed or active brings no message or sound. The default FLAG_A is overwritten too.
    // Example: flag A and active give 1 | 4 = 5, and FLAG_CREATED then makes 13.
    pxObjective->m_uFlags = (xData.m_bFlagA ? FLAG_A : 0u) | (xData.m_bCompleted ? FLAG_COMPLETED : 0u) |
                            (xData.m_bActive ? FLAG_ACTIVE : 0u);
    // The result is kept for the destructor; an objective the sorted list did not take still
    // exists and can be found by its GUID.
    pxObjective->m_bSorted = GLYNT_Objective_System::GetObjectives().Add(pxObjective->GetGuid(), xData.m_uSortIndex);
    pxObjective->m_uFlags |= FLAG_CREATED;
    return pxObjective;
}

GLYNT_ClientEntity_Objective* GLYNT_ClientEntity_Objective::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientObjectives.Find(uGuid);
}

bool GLYNT_ClientEntity_Objective::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_CLIENTCREATE:
        // CreateFromMessage reads the create record, so here the message only counts as handled.
        return true;
    case TEVRA_MSG_CLIENTUPDATE:
    {
        GLYNT_Objective_UpdateData xData;
        // The comma drops Refuse's own result: a refused update is still a handled message, and
        // the flags stay as they were.
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "objective update of the wrong size"), true;
        // Completion must go first, because SetActive gives no notice for a completed objective.
        // State 3 on an open, inactive objective shows only the completion; in the other order it
        // would also play the new-objective sound.
        SetCompleted((xData.m_uState & GLYNT_Objective_UpdateData::BIT_DONE) != 0);
        SetActive((xData.m_uState & GLYNT_Objective_UpdateData::BIT_ACTIVE) != 0);
        return true;
    }
    default:
        return Tevra_Entity_Client::HandleMessage(pxMessage);
    }
}

void GLYNT_ClientEntity_Objective::SetCompleted(bool bCompleted)
{
    // Only the step from open to completed is announced. A repeated update finds IsCompleted
    // already true, and a text of 0 or a decided mission changes the flag without a message.
    if (bCompleted && !IsCompleted() && (m_uFlags & FLAG_CREATED) && m_iText != 0 &&
        !GLYNT_Objective_System::IsMissionOver())
        ShowToLocalPlayers(GLYNT_Objective_System::MESSAGE_OBJECTIVE_COMPLETE);
    m_uFlags = bCompleted ? (m_uFlags | FLAG_COMPLETED) : (m_uFlags & ~FLAG_COMPLETED);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Objective::SetActive
//   The notice waits for the next frame, so that a completion and an activation in one breath show in that order.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Objective::SetActive(bool bActive)
{
    // IsActive still gives the old value here, since the new one is stored at the end; a host that
    // repeats its update therefore causes no second notice.
    if (bActive && !IsCompleted() && !IsActive() && m_iText != 0 && !GLYNT_Objective_System::IsMissionOver())
    {
        m_uFlags |= FLAG_NOTICE_PENDING;
        // Registration happens once and lasts until the destructor; later activations only set the
        // pending flag again.
        if (!m_bUpdating)
        {
            Tevra_Entity_System::AddClientUpdateable(this);
            m_bUpdating = true;
        }
        Tevra_Sound_System::PlayOneShotSound(GLYNT_Objective_System::SOUND_NEW_OBJECTIVE, 1.0f);
    }
    m_uFlags = bActive ? (m_uFlags | FLAG_ACTIVE) : (m_uFlags & ~FLAG_ACTIVE);
}

void GLYNT_ClientEntity_Objective::Update()
{
    // Update keeps running after the first notice, so most frames end here. The flag is a single
    // bit: two activations before one Update show one message.
    if (!(m_uFlags & FLAG_NOTICE_PENDING))
        return;
    m_uFlags &= ~FLAG_NOTICE_PENDING;
    ShowToLocalPlayers(GLYNT_Objective_System::MESSAGE_NEW_OBJECTIVE);
}

// ---- Waymarkers -------------------------------------------------------------------------------------------------

GLYNT_ClientEntity_WayMarker::GLYNT_ClientEntity_WayMarker()
{
    SetClassification(GLYNTEntityClass_WayMarker);
    s_xClientWayMarkers.Add(this);
}

GLYNT_ClientEntity_WayMarker::~GLYNT_ClientEntity_WayMarker()
{
    if (m_bSorted)
        GLYNT_Objective_System::GetWayMarkers().Remove(GetGuid(), m_uSortIndex);
    s_xClientWayMarkers.Remove(this);
}

// The same steps as for an objective, without the created flag, since no change of a waymarker is
// announced.
Tevra_Entity_Client* GLYNT_ClientEntity_WayMarker::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!IsCreateFor(pxMessage, GLYNTEntityClass_WayMarker))
        return nullptr;
    GLYNT_WayMarker_CreateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "waymarker create record of the wrong size or out of range");
        return nullptr;
    }
    GLYNT_ClientEntity_WayMarker* pxMarker = TEVRA_NEW GLYNT_ClientEntity_WayMarker();
    if (!pxMarker)
        return nullptr;
    pxMarker->m_uSortIndex = xData.m_uSortIndex;
    pxMarker->m_bReached = xData.m_bReached;
    pxMarker->m_bActive = xData.m_bActive;
    pxMarker->m_bAlternate = xData.m_bAlternate;
    pxMarker->m_fHeightTolerance = xData.m_fHeightTolerance;
    pxMarker->m_xPosition = xData.m_xPosition;
    pxMarker->m_bSorted = GLYNT_Objective_System::GetWayMarkers().Add(pxMarker->GetGuid(), xData.m_uSortIndex);
    return pxMarker;
}

GLYNT_ClientEntity_WayMarker* GLYNT_ClientEntity_WayMarker::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientWayMarkers.Find(uGuid);
}

bool GLYNT_ClientEntity_WayMarker::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_CLIENTCREATE:
        return true;
    case TEVRA_MSG_CLIENTUPDATE:
    {
        GLYNT_Objective_UpdateData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "waymarker update of the wrong size"), true;
        // Both bits are replaced by each update, so a reached marker can become unreached again
        // and GetCurrent then returns to it.
        m_bReached = (xData.m_uState & GLYNT_Objective_UpdateData::BIT_DONE) != 0;
        m_bActive = (xData.m_uState & GLYNT_Objective_UpdateData::BIT_ACTIVE) != 0;
        return true;
    }
    default:
        return Tevra_Entity_Client::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_WayMarker::GetCurrent
//   Just after a level loads the halves arrive one by one: a listed GUID without its half is expected then.
// ---------------------------------------------------------------------------------------------------------------
const GLYNT_ClientEntity_WayMarker* GLYNT_ClientEntity_WayMarker::GetCurrent()
{
    const GLYNT_SortedGuidList& rxList = GLYNT_Objective_System::GetWayMarkers();
    for (u32 u = 0; u < GLYNT_SortedGuidList::uSIZE; ++u)
    {
        const Tevra_Guid uGuid = rxList.Get(u);
        // The first unregistered GUID ends the list; slots after it are not looked at.
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            return nullptr;
        const GLYNT_ClientEntity_WayMarker* pxMarker = FindEntity(uGuid);
        if (!pxMarker)
        {
            // From 25 frames after a load on, a missing half is reported. The result is none in
            // either case: a later marker is not tried, as the missing one may be the unreached
            // one.
            TEVRA_ASSERT(GLYNT_Entity_System::GetFramesSinceLastLoad() < 25, "Couldn't find WayMarker");
            return nullptr;
        }
        // The first unreached marker decides alone. With marker 0 reached, 1 unreached and
        // inactive, and 2 active, the result is none and not marker 2.
        if (!pxMarker->m_bReached)
            return pxMarker->m_bActive ? pxMarker : nullptr;
    }
    // Reached only when every slot is filled and every marker has been reached.
    return nullptr;
}
