/*
 * Keeps a fixed place in the level together with an enabled bit that two messages switch. An
 * object enters a file-wide list on construction and leaves it on destruction, and the list is
 * what outside code walks. The saved state is a version number followed by position, orientation
 * and flags, so the writer and the reader must keep the same order.
 */
#include "Independent/Entity/Spawners/Tevra_ServerEntity_StartPoint.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<Tevra_ServerEntity_StartPoint, 2> s_xStartPoints;
} // namespace

Tevra_ServerEntity_StartPoint::Tevra_ServerEntity_StartPoint(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_StartPoint)
{
    s_xStartPoints.Add(this);
    StopClientUpdates();
}

Tevra_ServerEntity_StartPoint::Tevra_ServerEntity_StartPoint(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_ServerEntity_StartPoint(uGuid)
{
    // The delegated constructor has finished here, so the object is already listed and holds its
    // defaults, which stay when the record cannot be used.
    ReadChunkBuffer(rxRecord);
}

Tevra_ServerEntity_StartPoint::~Tevra_ServerEntity_StartPoint()
{
    s_xStartPoints.Remove(this);
}

const Tevra_HashedList<Tevra_ServerEntity_StartPoint>& Tevra_ServerEntity_StartPoint::GetList()
{
    return s_xStartPoints.GetList();
}

bool Tevra_ServerEntity_StartPoint::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_ACTIVATE && uMessageId != TEVRA_MSG_DEACTIVATE)
        return false;
    // A sender that fails the check still gives true: the message counts as handled, but the
    // enabled bit stays as it was.
    if (!Tevra_Network_SenderCheck::Check(*pxMessage, GetGuid()))
        return true;
    if (uMessageId == TEVRA_MSG_ACTIVATE)
        m_uFlags |= FLAG_ENABLED;
    else
        m_uFlags &= ~FLAG_ENABLED;
    return true;
}

void Tevra_ServerEntity_StartPoint::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CHUNK_VERSION << m_xPosition << m_xOrientation << m_uFlags;
}

void Tevra_ServerEntity_StartPoint::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    // A record of another version keeps the defaults.
    if (!Tevra_InputRefusal::Verify(iVersion == CHUNK_VERSION || Tevra_EntityRecord::IsRefused(rxCursor),
                                    "Unrecognised chunk version for start point (%d)", static_cast<int>(iVersion)))
        return;
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    u32 uFlags = 0;
    // Read into locals and copied to the members after the failure test, so a record that ends
    // inside the orientation does not leave a new position beside the old orientation and flags.
    rxCursor >> xPosition >> xOrientation >> uFlags;
    if (rxCursor.HasFailed())
        return;
    m_xPosition = xPosition;
    m_xOrientation = xOrientation;
    m_uFlags = uFlags;
}
