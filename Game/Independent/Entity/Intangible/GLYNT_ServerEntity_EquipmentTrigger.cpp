/*
 * Counts down while nothing shows that a satchel is still available, and latches a bit in m_uFlags
 * when the time is used up. The base trigger does the firing: its IsVolumeOccupied question is
 * answered here with that latched bit instead of a volume test. Update runs the base first and
 * counts afterwards, so an expiry reaches the base's update one frame later. The constructor and
 * the two writers share one field order and have to change together.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_EquipmentTrigger.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
// Without a satchel count hook the answer is false, so only the volume test can then hold the
// countdown.
bool AnyPlayerHoldsSatchel()
{
    const GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks& xHooks = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks();
    if (!xHooks.pfnGetSatchelCount)
        return false;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList());
         !xIterator.Done();)
    {
        GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        // Steps on before the hook is called, so the walk no longer depends on this object staying
        // in the list.
        xIterator.Next();
        if (!pxObject->IsDestroyPending() && pxObject->GetClassification() == GLYNTEntityClass_Player &&
            xHooks.pfnGetSatchelCount(pxObject->GetGuid()) > 0)
            return true;
    }
    return false;
}
} // namespace

GLYNT_ServerEntity_EquipmentTrigger::GLYNT_ServerEntity_EquipmentTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_EquipmentTrigger),
      GLYNT_ServerEntity_AdvancedVolumeTrigger(uGuid, rxRecord)
{
    // The virtual base is constructed by this class, but the trigger's constructor runs after it;
    // setting the classification again here makes this one stand.
    SetClassification(GLYNTEntityClass_EquipmentTrigger);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    s32 iVersion = 0;
    rxRecord >> iVersion;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    if (!Tevra_InputRefusal::Verify(iVersion == CURRENT_VERSION, "Unhandled version %d", static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return;
    }
    // Read into locals first: a record refused part way leaves the members at their defaults.
    u32 uSpare = 0;
    f32 fCountdown = COUNTDOWN;
    u32 uFlags = 0;
    rxRecord >> uSpare >> fCountdown >> uFlags;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    m_uSpareWord = uSpare;
    m_fCountdown = fCountdown;
    m_uFlags = uFlags;
}

Tevra_Entity_Server* GLYNT_ServerEntity_EquipmentTrigger::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_EquipmentTrigger* pxTrigger = TEVRA_NEW GLYNT_ServerEntity_EquipmentTrigger(uGuid, rxRecord);
    // A constructor cannot return a failure, so the refusal mark on the stream is what tells a bad
    // record from a good one.
    if (!pxTrigger || !Tevra_EntityRecord::IsRefused(rxRecord))
        return pxTrigger;
    Tevra_EntityRecord::ReportBadRecord(pxTrigger->GetClassification(), uGuid);
    pxTrigger->Destroy();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_EquipmentTrigger::Update
//   The satchel test looks at satchel charges alone through its own mask: the level's mask stays as the level
//   set it, for the saved state and for anything else that reads it.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_EquipmentTrigger::Update()
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger::Update();
    if (IsExpired())
        return;
    if (IsActive() && (AnyPlayerHoldsSatchel() || IsOccupiedFor(1u << LIST_SATCHEL_CHARGES)))
        return;
    // With frames of 0.2 s the countdown goes 0.5, 0.3, 0.1, -0.1 and expires on the third counted
    // frame. The return above leaves the remainder as it is.
    m_fCountdown -= Tevra_Timers::GetGameFrameTime();
    if (m_fCountdown <= 0.0f)
        m_uFlags |= FLAG_EXPIRED;
}

u32 GLYNT_ServerEntity_EquipmentTrigger::GetChunkBufferSize() const
{
    // OWN_BYTES is the four 4-byte values written below: version, spare word, countdown and flags.
    return GLYNT_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + OWN_BYTES;
}

void GLYNT_ServerEntity_EquipmentTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteChunkBuffer(rxCursor);
    rxCursor << CURRENT_VERSION << m_uSpareWord << m_fCountdown << m_uFlags;
}

void GLYNT_ServerEntity_EquipmentTrigger::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    GLYNT_ServerEntity_AdvancedVolumeTrigger::WriteToStream(rxStream);
    rxStream << CURRENT_VERSION << m_uSpareWord << m_fCountdown << m_uFlags;
}
