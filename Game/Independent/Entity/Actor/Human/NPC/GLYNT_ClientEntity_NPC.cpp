/*
 * Builds a client NPC from its create message, keeps it in step with later updates and offers its
 * corpse for a scan. Creation and updates read the same update record and both end in ApplyUpdate,
 * which takes the NPC's own fields and hands the rest to the client human. The scan mark and the
 * gait share one flag word; the use target reads the mark, and takes its reach test from
 * GetInteraction.
 */
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientEntity_NPC.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
constexpr f32 INTERACTION_RANGE = 3.5f;
constexpr f32 INTERACTION_ANY_DIRECTION = 1.0f;
constexpr f32 INTERACTION_COSINE = 0.707106f; // 45 degrees
constexpr f32 CORPSE_POINT_HEIGHT = 1.2f;
} // namespace

GLYNT_ClientEntity_NPC::GLYNT_ClientEntity_NPC()
{
    SetClassification(GLYNTEntityClass_NPC);
}

GLYNT_ClientEntity_NPC* GLYNT_ClientEntity_NPC::CreateFromMessage(const Tevra_Message& rxMessage)
{
    if (!TEVRA_VERIFY(rxMessage.GetMessageId() == GLYNT_MSG_CLIENTCREATE,
                      "pxMessage->GetMsgID() == GLYNT_MSG_CLIENTCREATE"))
        return nullptr;
    // The size must match exactly before anything is read; the reader's failure flag then catches
    // values out of range, so no NPC is made from a bad record.
    if (rxMessage.GetDataSize() != GLYNT_ClientUpdateMessage_NPC::CREATE_SIZE)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "NPC create message of the wrong size");
        return nullptr;
    }
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    GLYNT_ClientUpdateMessage_NPC xUpdate;
    GLYNT_HumanCreateRecord xCreate;
    xUpdate.Read(xReader);
    xCreate.Read(xReader);
    if (xReader.Failed())
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "NPC create message out of range");
        return nullptr;
    }
    // The constructor takes no GUID, so the sender's is put in the entity system's pending slot
    // while it runs. The earlier value goes back straight afterwards, so that a creation already
    // under way keeps its own.
    const Tevra_Guid uPending = Tevra_Entity_System::GetPendingClientGuid();
    Tevra_Entity_System::SetPendingClientGuid(rxMessage.GetFrom());
    GLYNT_ClientEntity_NPC* pxNPC = TEVRA_NEW GLYNT_ClientEntity_NPC();
    Tevra_Entity_System::SetPendingClientGuid(uPending);
    pxNPC->ApplyCreateRecord(xCreate);
    pxNPC->ApplyUpdate(xUpdate, rxMessage.GetSentTime());
    // The mark is set here once, from the skin's team. Updates leave that bit alone, so a cleared
    // mark stays cleared.
    if (GLYNT_HumanRules::GetSkinTeam(static_cast<u32>(xCreate.m_iSkin)) == 2)
        pxNPC->m_uFlags |= FLAG_SCAN_MARK;
    return pxNPC;
}

f32* GLYNT_ClientEntity_NPC::GetMessageTimeStamp(u16 uMessageId)
{
    // The clear message has a stamp of its own, so its time is not measured against that of the
    // updates.
    if (uMessageId == GLYNT_MSG_NPC_CLEAR_SCAN_MARK)
        return &m_fScanMarkStamp;
    return GLYNT_ClientEntity_Human::GetMessageTimeStamp(uMessageId);
}

bool GLYNT_ClientEntity_NPC::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE && uMessageId != GLYNT_MSG_CLIENTCREATE &&
        uMessageId != GLYNT_MSG_NPC_CLEAR_SCAN_MARK)
        return GLYNT_ClientEntity_Human::HandleMessage(pxMessage);
    // Only the three ids handled below get this far; the client human has already taken the
    // others, with no time check made here.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uMessageId)))
        return false;
    switch (uMessageId)
    {
    case TEVRA_MSG_CLIENTUPDATE:
    {
        if (pxMessage->GetDataSize() != GLYNT_ClientUpdateMessage_NPC::SIZE)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "NPC update of the wrong size");
        Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
        GLYNT_ClientUpdateMessage_NPC xRecord;
        xRecord.Read(xReader);
        // Tested before ApplyUpdate, so a record that fails to read changes nothing on the NPC.
        if (xReader.Failed())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "NPC update out of range");
        ApplyUpdate(xRecord, pxMessage->GetSentTime());
        return true;
    }
    case GLYNT_MSG_NPC_CLEAR_SCAN_MARK:
        m_uFlags &= ~FLAG_SCAN_MARK;
        return true;
    default:
        return true; // the create message, once the NPC exists
    }
}

void GLYNT_ClientEntity_NPC::ApplyUpdate(const GLYNT_ClientUpdateMessage_NPC& xRecord, f32 fTime)
{
    m_iCivilianBehaviour = static_cast<s32>(xRecord.m_uCivilianBehaviour);
    // A random bit picks one of two flinches. An update that arrives during a flinch does not
    // start another, so repeated flags do not restart the animation.
    if ((xRecord.m_uFlags & GLYNT_ClientUpdateMessage_NPC::FLAG_SHOT_AT) && !IsFlinching())
        PlaySecondary((Tevra_Random::Next() & 1) ? SECONDARY_SHOT_AT_B : SECONDARY_SHOT_AT_A, 1.0f, false, true, true,
                      1);
    // Unlike the flinch, the gait is a lasting state: each update sets or clears it.
    if (xRecord.m_uFlags & GLYNT_ClientUpdateMessage_NPC::FLAG_ALTERNATE_GAIT)
        m_uFlags |= FLAG_ALTERNATE_GAIT;
    else
        m_uFlags &= ~FLAG_ALTERNATE_GAIT;
    ApplyHumanUpdate(xRecord.m_xHuman, fTime);
}

GLYNT_ClientEntity_PhysicalObject::eInteraction GLYNT_ClientEntity_NPC::GetInteraction(const Tevra_Vector_3& xEye,
                                                                                       const Tevra_Vector_3& xView,
                                                                                       f32& rfBestDistance)
{
    if (IsAlive())
        return 0;
    // The corpse is measured from a point 1.2 below the entity's position.
    const Tevra_Vector_3 xPoint = GetPosition() - Tevra_Vector_3(0.0f, CORPSE_POINT_HEIGHT, 0.0f);
    Tevra_Vector_3 xOffset = xPoint - xEye;
    const f32 d = xOffset.Magnitude();
    // The caller's best distance is a limit as well as a result: a farther corpse loses, an equal
    // one still passes.
    if (d > INTERACTION_RANGE || d > rfBestDistance)
        return 0;
    // At distance 0 there is no direction to divide out, so the facing test is skipped and the
    // range test below accepts the corpse. At 0.8 any view direction will do; at 2.0 the corpse
    // must lie within 45 degrees of the view, taking xView as unit length.
    const bool bFacing = d > 0.0f && xView.DotProduct(xOffset * (1.0f / d)) > INTERACTION_COSINE;
    if (!bFacing && d >= INTERACTION_ANY_DIRECTION)
        return 0;
    rfBestDistance = d;
    return INTERACTION_CORPSE_SCAN;
}

// ---------------------------------------------------------------------------------------------------------------
// The use target: a searchable body
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_ClientEntity_NPC::UseTarget::GetUseGuid() const
{
    return m_rxNPC.GetGuid();
}

s32 GLYNT_ClientEntity_NPC::UseTarget::QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward,
                                                f32& rfBestDistance)
{
    return m_rxNPC.GetInteraction(xCamera, xForward, rfBestDistance);
}

bool GLYNT_ClientEntity_NPC::UseTarget::IsUsable() const
{
    GLYNT_ClientEntity_NPC& rxNPC = m_rxNPC;
    // GetInteraction checks only death, reach and facing; the scan mark and the team are checked
    // here, so a body needs both methods to agree before it can be searched.
    return !rxNPC.IsDestroyPending() && !rxNPC.IsAlive() && rxNPC.IsScanTarget() && rxNPC.GetTeam() == SEARCHABLE_TEAM;
}

bool GLYNT_ClientEntity_NPC::UseTarget::TestUseLine(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    return m_rxNPC.TestLineOfSight(xQuery, rxResult);
}
