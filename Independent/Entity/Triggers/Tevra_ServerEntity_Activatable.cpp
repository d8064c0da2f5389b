/*
 * Keeps the active flag of server-side logic entities, changes it on messages and carries it
 * through records and saved state. HandleMessage checks the sender and the current flag, calls the
 * virtual reaction and then sets the flag, so a derived kind replaces the reaction and not the
 * rules around it. One pair of header routines serves loading, saved state and stream output. The
 * positioned kind puts its own block after the header, and its reads and writes must keep that
 * order.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// The version word of records written before activatables had a header: it belongs to the kind's reader.
constexpr s32 HEADERLESS_VERSION = 1;

// The next 32-bit word of a stream over memory, without moving; false when there is none to see.
bool PeekWord(Tevra_Chunk_Stream& rxRecord, s32& riWord)
{
    const u8* pucNext = rxRecord.GetCurrentPointer();
    const s64 iSize = rxRecord.GetStreamSize();
    // A stream with no memory pointer, no known size or fewer than four bytes left gives no
    // answer. ReadHeader then reads in the ordinary way and lets the stream report its own
    // failure.
    if (!pucNext || iSize < 0 || iSize - rxRecord.Tell() < 4)
        return false;
    riWord = static_cast<s32>(Tevra_ReadLE32(pucNext));
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Activatable
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_Activatable::Tevra_ServerEntity_Activatable()
{
    StopClientUpdates();
}

Tevra_ServerEntity_Activatable::Tevra_ServerEntity_Activatable(bool bActive)
    : Tevra_Entity_Server(Tevra_Entity_System::NextToolsGuid()), m_bActive(bActive)
{
    StopClientUpdates();
}

Tevra_ServerEntity_Activatable::Tevra_ServerEntity_Activatable(Tevra_Chunk_Stream& rxRecord)
{
    ReadHeader(rxRecord, m_bActive);
    StopClientUpdates();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Activatable::ReadHeader
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Activatable::ReadHeader(Tevra_Chunk_Stream& rxRecord, bool& rbActive)
{
    s32 iVersion = 0;
    // The word is only peeked at, because in a headerless record it belongs to the next reader and
    // must still be there. The caller's flag keeps its value in that case.
    if (PeekWord(rxRecord, iVersion) && iVersion == HEADERLESS_VERSION)
        return;
    rxRecord >> iVersion;
    // Only the current version is accepted here; the one older form has already returned above. A
    // stream already refused is let through without a second report.
    Tevra_InputRefusal::Verify(iVersion == iTEVRA_SERVERENTITY_ACTIVATABLE_VERSION_NUMBER ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown version %d for Tevra_ServerEntity_Activatable",
                               static_cast<int>(iVersion));
    s32 iActive = 0;
    rxRecord >> iActive;
    // A failed read must not pass for an inactive flag, so the old value stays. Any non-zero word
    // means active.
    if (!rxRecord.HasFailed())
        rbActive = iActive != 0;
}

void Tevra_ServerEntity_Activatable::WriteHeader(Tevra_Chunk_Stream& rxStream, bool bActive)
{
    // The flag goes out as a full s32, matching the width ReadHeader takes in.
    rxStream << iTEVRA_SERVERENTITY_ACTIVATABLE_VERSION_NUMBER << static_cast<s32>(bActive ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Activatable::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_Activatable::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    // Messages for an entity about to be destroyed count as handled, but cause no reaction.
    if (IsDestroyPending())
        return true;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_DESTRUCT:
        // Destruction does not depend on the active flag, unlike the four cases below.
        if (AcceptsSender(*pxMessage))
        {
            OnDestruct();
            // An override of OnDestruct may leave the flag set, so it is cleared here as well.
            m_bActive = false;
        }
        return true;
    case TEVRA_MSG_ACTIVATE:
        // A repeated ACTIVATE is swallowed, so OnActivate runs only on a change from inactive to
        // active.
        if (AcceptsSender(*pxMessage) && !m_bActive)
        {
            // The reaction runs before the flag changes: it still sees the entity as inactive, and
            // a value it sets itself is overwritten by the next line.
            OnActivate();
            m_bActive = true;
        }
        return true;
    case TEVRA_MSG_DEACTIVATE:
        if (AcceptsSender(*pxMessage) && m_bActive)
        {
            // Here too the reaction comes first, so OnDeactivate still finds the entity active.
            OnDeactivate();
            m_bActive = false;
        }
        return true;
    case TEVRA_MSG_TRIGGER:
        // An inactive entity ignores the trigger, yet the message still counts as handled.
        if (AcceptsSender(*pxMessage) && m_bActive)
            OnTrigger();
        return true;
    case TEVRA_MSG_UNTRIGGER:
        if (AcceptsSender(*pxMessage) && m_bActive)
            OnUnTrigger();
        return true;
    default:
        // Another machine may send any ID: refused with the rate-limited report, never an assertion.
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Unhandled message!");
    }
}

void Tevra_ServerEntity_Activatable::OnDestruct()
{
    Destroy();
    m_bActive = false;
}

bool Tevra_ServerEntity_Activatable::AcceptsSender(const Tevra_Message& xMessage) const
{
    // The check is given this entity's GUID as well as the message, so the answer can depend on
    // which entity is addressed.
    return Tevra_Network_SenderCheck::Check(xMessage, GetGuid());
}

void Tevra_ServerEntity_Activatable::SendBlock(u16 uBlockId) const
{
    if (uBlockId == TEVRA_STATICMESSAGE_EMPTYBLOCK)
        return;
    // With no current handler the block is dropped silently. The entity's own GUID goes along with
    // the block.
    if (Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler())
        pxMessages->SendMessageBlock(uBlockId, GetGuid());
}

// ---------------------------------------------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Activatable::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    WriteHeader(rxCursor, m_bActive);
}

void Tevra_ServerEntity_Activatable::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Restoring sets the flag directly and runs neither OnActivate nor OnDeactivate, so a derived
    // kind must restore the effects of those reactions itself.
    ReadHeader(rxCursor, m_bActive);
}

void Tevra_ServerEntity_Activatable::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    WriteHeader(rxStream, m_bActive);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_ActivatableWithPosition
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_ActivatableWithPosition::Tevra_ServerEntity_ActivatableWithPosition(Tevra_Chunk_Stream& rxRecord)
    : Tevra_ServerEntity_Activatable(rxRecord)
{
    // The base constructor has already taken the header, so the stream stands at the place block.
    // After a headerless record, the word the base left unread is the version read here.
    ReadPlace(rxRecord);
}

void Tevra_ServerEntity_ActivatableWithPosition::ReadPlace(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // Lower version numbers are accepted too, and all are read with the same layout.
    Tevra_InputRefusal::Verify(iVersion <= iTEVRA_SERVERENTITY_ACTIVATABLEWITHPOSITION_VERSION_NUMBER ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown version %d for Tevra_ServerEntity_ActivatableWithPosition",
                               static_cast<int>(iVersion));
    // Locals keep the place consistent: if the stream ends after the position, the entity does not
    // get a new position with an old orientation.
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    rxRecord >> xPosition >> xOrientation;
    if (rxRecord.HasFailed())
        return;
    m_xPosition = xPosition;
    m_xOrientation = xOrientation;
}

void Tevra_ServerEntity_ActivatableWithPosition::WritePlace(Tevra_Chunk_Stream& rxStream) const
{
    rxStream << iTEVRA_SERVERENTITY_ACTIVATABLEWITHPOSITION_VERSION_NUMBER << m_xPosition << m_xOrientation;
}

void Tevra_ServerEntity_ActivatableWithPosition::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The header must come first, because ReadChunkBuffer takes the header and then the place from
    // the same cursor.
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    WritePlace(rxCursor);
}

void Tevra_ServerEntity_ActivatableWithPosition::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    Tevra_ServerEntity_Activatable::ReadChunkBuffer(rxCursor);
    ReadPlace(rxCursor);
}

void Tevra_ServerEntity_ActivatableWithPosition::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    // This is the order the record constructor expects: header, then place.
    Tevra_ServerEntity_Activatable::WriteToStream(rxStream);
    WritePlace(rxStream);
}
