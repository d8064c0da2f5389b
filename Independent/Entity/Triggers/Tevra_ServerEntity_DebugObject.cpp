/*
 * Shows a stored line of text on activation, and loads and saves the GUID that a second kind, a
 * trigger, watches. The debug object is momentary: HandleMessage passes an accepted ACTIVATE to
 * OnActivate, which adds the line to the debug text and leaves the object inactive. ReadText
 * serves both its record constructor and its ReadChunkBuffer, so both accept the same layout. The
 * sniffer's restore has to step over part of the trigger's saved state before it reaches its own
 * fields.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DebugObject.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Rendering/Tevra_DebugText.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_DebugObject
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_DebugObject::Tevra_ServerEntity_DebugObject(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DebugObject)
{
}

Tevra_ServerEntity_DebugObject::Tevra_ServerEntity_DebugObject(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DebugObject), Tevra_ServerEntity_Activatable(rxRecord)
{
    ReadText(rxRecord);
}

// Reads into a local buffer and copies to the members only at the end, so a failed version, length
// or read returns false and leaves the earlier text and length unchanged.
bool Tevra_ServerEntity_DebugObject::ReadText(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, VERSION, VERSION, iVersion, "Unrecognised chunk version"))
        return false;
    u32 uLength = 0;
    rxRecord >> uLength;
    if (!Tevra_EntityRecord::CheckCount(rxRecord, uLength, 1, "debug text"))
        return false;
    const u32 uKept = uLength < TEXT_CAPACITY ? uLength : TEXT_CAPACITY;
    char acText[TEXT_CAPACITY + 1] = {};
    rxRecord.Read(uKept, acText);
    // Text beyond the capacity is cut, but its bytes are still stepped over, so the cursor ends
    // behind the whole text.
    if (uLength > uKept)
        rxRecord.Skip(uLength - uKept);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    std::memcpy(m_acText, acText, sizeof(m_acText));
    m_uTextLength = uKept;
    return true;
}

bool Tevra_ServerEntity_DebugObject::HandleMessage(Tevra_Message* pxMessage)
{
    // Every activation shows the text, however the entity was placed: it never stays active.
    if (pxMessage && pxMessage->GetMessageId() == TEVRA_MSG_ACTIVATE && !IsDestroyPending())
    {
        // A sender that is not accepted shows nothing, yet the message counts as handled and the
        // base class does not see it.
        if (AcceptsSender(*pxMessage))
        {
            OnActivate();
            SetActive(false);
        }
        return true;
    }
    return Tevra_ServerEntity_Activatable::HandleMessage(pxMessage);
}

void Tevra_ServerEntity_DebugObject::OnActivate()
{
    // The extra zeroed byte ends the string, since only uShown characters are copied. The cut
    // affects the display, not the stored text.
    char acShown[SHOWN_CHARACTERS + 1] = {};
    const u32 uShown = m_uTextLength < SHOWN_CHARACTERS ? m_uTextLength : SHOWN_CHARACTERS;
    std::memcpy(acShown, m_acText, uShown);
    // A level's logic may activate it more often than lines can be shown: the line is left out, not asserted on.
    if (Tevra_InputRefusal::Verify(Tevra_DebugText_Manager::GetNumMessages() < Tevra_DebugText_Manager::MAX_MESSAGES,
                                   "debug object %u: every debug line is taken", static_cast<unsigned>(GetGuid())))
        Tevra_DebugText_Manager::Add(acShown, SHOW_SECONDS);
    Tevra_ServerEntity_Activatable::OnActivate();
    // Comes last so that the object ends inactive whatever the base call sets.
    SetActive(false);
}

void Tevra_ServerEntity_DebugObject::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    rxCursor << VERSION << m_uTextLength;
    rxCursor.Write(m_uTextLength, m_acText);
    // The 8 bytes are the version and the length. If the size reserves 2 bytes beyond the text, 2
    // zeros go out; the gap must stay between 0 and 4, the size of aucZeros.
    const u32 uPadding = GetChunkBufferSize() - (CHUNK_BUFFER_BYTES + 8 + m_uTextLength);
    const u8 aucZeros[4] = {};
    rxCursor.Write(uPadding, aucZeros);
}

void Tevra_ServerEntity_DebugObject::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    Tevra_ServerEntity_Activatable::ReadChunkBuffer(rxCursor);
    ReadText(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_MessageSniffer
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_MessageSniffer::Tevra_ServerEntity_MessageSniffer(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_MessageSniffer)
{
}

Tevra_ServerEntity_MessageSniffer::Tevra_ServerEntity_MessageSniffer(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_MessageSniffer), Tevra_ServerEntity_Trigger(rxRecord)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, VERSION, VERSION, iVersion, "Unrecognised Chunk Version"))
        return;
    // Read into a local first, so a refused record leaves the member as it was.
    u32 uWatched = TEVRA_GUID_UNREGISTERED;
    rxRecord >> uWatched;
    if (!Tevra_EntityRecord::IsRefused(rxRecord))
        m_uWatchedGuid = uWatched;
}

void Tevra_ServerEntity_MessageSniffer::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    rxCursor << VERSION << static_cast<u32>(m_uWatchedGuid);
}

void Tevra_ServerEntity_MessageSniffer::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Restoring a trigger takes its header; its blocks stay as the level placed them.
    Tevra_ServerEntity_Trigger::ReadChunkBuffer(rxCursor);
    // The base read takes only the activatable header, while WriteChunkBuffer saved the whole
    // trigger part. Skipping the difference puts the cursor on the version; without it, the
    // trigger's bytes would be taken for the version.
    rxCursor.Skip(Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES - Tevra_ServerEntity_Activatable::CHUNK_BUFFER_BYTES);
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, VERSION, VERSION, iVersion, "Unrecognised Chunk Version"))
        return;
    u32 uWatched = TEVRA_GUID_UNREGISTERED;
    rxCursor >> uWatched;
    // A refused read keeps the GUID held before the restore.
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_uWatchedGuid = uWatched;
}
