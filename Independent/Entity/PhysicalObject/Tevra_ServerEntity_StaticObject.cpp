/*
 * Tells clients about an object that does not move, without repeating itself. SendClientUpdate
 * raises m_bClientUpdateSent and then returns early until InvalidateClientUpdate clears it, unless
 * the health is 0 or an external network is active. The saved part is a bare version, so loading
 * restores no state beyond the placed flag.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

Tevra_ServerEntity_StaticObject::Tevra_ServerEntity_StaticObject(bool bAllocateBlock, Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_StaticObject)
{
    SetClassification(TevraEntityClass_StaticObject);
    // The block flag is set only if the allocation succeeded, since GetDynamicsBlock is used here
    // without a test of its own.
    if (bAllocateBlock && AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_STATIC))
        GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_OWNER_SWITCH, true);
    SetObjectFlags(GetObjectFlags() | OBJECT_FLAG_RENDER_0 | OBJECT_FLAG_PLACED);
}

void Tevra_ServerEntity_StaticObject::SendClientUpdate()
{
    if (m_bClientUpdateSent && GetHealth() != 0.0f && !Tevra_Network::IsExternalNetworkActive())
        return;
    m_bClientUpdateSent = true;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, Tevra_PhysicalObjectUpdate::SIZE, GetClassification());
    if (!pxMessage)
        return;
    Tevra_PhysicalObjectUpdate xRecord;
    FillCreateData(xRecord);
    // A message that could not be filled has not been handed to the send, so it is freed here.
    if (!Tevra_WriteMessageData(*pxMessage, xRecord))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    // Must come before the send. The health tested is the one in the record, which is the value
    // the clients will read.
    if (xRecord.m_fHealth == 0.0f)
        pxMessage->SetGuaranteed(true);
    SendToClientEntities(pxMessage);
}

void Tevra_ServerEntity_StaticObject::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION;
}

void Tevra_ServerEntity_StaticObject::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    if (rxCursor.HasFailed())
        return;
    if (!Tevra_InputRefusal::Verify(iVersion == CURRENT_VERSION,
                                    "Unsupported static object chunk version %d", static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Reached only with a supported version; the OR keeps the flags already set.
    SetObjectFlags(GetObjectFlags() | OBJECT_FLAG_PLACED);
}
