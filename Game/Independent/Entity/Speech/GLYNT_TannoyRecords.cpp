/*
 * Converts the loudspeaker's settings and its create, update and status messages to and from their
 * fixed layouts. Each Write has a Read that takes the same fields in the same order, so the two
 * must be changed together, along with the SIZE constant of a message. The readers judge size and,
 * where there are floats, finiteness, and report failure by returning false. The update message
 * also has its fields registered by offset, which ties that registration to the update's Write.
 */
#include "Game/Independent/Entity/Speech/GLYNT_TannoyRecords.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>
#include <initializer_list>

namespace
{
constexpr s32 TANNOY_LINES = 1000;

// Refuses NaN and both infinities, so that they do not reach later distance, delay or volume
// arithmetic.
bool TannoyFinite(const Tevra_Vector_3& xPosition, std::initializer_list<f32> xValues)
{
    if (!std::isfinite(xPosition.x) || !std::isfinite(xPosition.y) || !std::isfinite(xPosition.z))
        return false;
    for (const f32 fValue : xValues)
        if (!std::isfinite(fValue))
            return false;
    return true;
}
} // namespace

bool GLYNT_Tannoy_Settings::Read(Tevra_Chunk_Stream& rxRecord)
{
    // The members are overwritten before anything is checked, so after a false result they may
    // hold bad values; ReadChunkBuffer reads into a local for that reason.
    rxRecord >> m_xPosition >> m_iLineID >> m_fInnerRadius >> m_fOuterRadius >> m_fMinDelay >> m_fMaxDelay >>
        m_fVolume >> m_uFlags;
    return !rxRecord.HasFailed() && m_iLineID >= 0 && m_iLineID < TANNOY_LINES &&
           TannoyFinite(m_xPosition, {m_fInnerRadius, m_fOuterRadius, m_fMinDelay, m_fMaxDelay, m_fVolume});
}

void GLYNT_Tannoy_Settings::Write(Tevra_Chunk_Stream& rxStream) const
{
    rxStream << m_xPosition << m_iLineID << m_fInnerRadius << m_fOuterRadius << m_fMinDelay << m_fMaxDelay << m_fVolume
             << m_uFlags;
}

void GLYNT_Tannoy_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_bOn ? 1u : 0u);
    rxWriter.WriteU32(m_uConversation);
    rxWriter.WriteF32(m_xPosition.x);
    rxWriter.WriteF32(m_xPosition.y);
    rxWriter.WriteF32(m_xPosition.z);
    rxWriter.WriteU32(static_cast<u32>(m_iLineID));
    for (const f32 fValue : {m_fInnerRadius, m_fOuterRadius, m_fMinDelay, m_fMaxDelay, m_fVolume})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU8(m_bPauseMusic ? 1 : 0);
    rxWriter.WriteU8(m_bRepeat ? 1 : 0);
    rxWriter.WriteU8(m_b2D ? 1 : 0);
    // A filler byte brings the data to 48: 24 bytes up to the line, 20 for the five floats and 4
    // single bytes.
    rxWriter.WriteU8(0);
}

bool GLYNT_Tannoy_CreateData::Read(Tevra_RecordReader& rxReader)
{
    m_bOn = (rxReader.ReadU32() & 1u) != 0;
    m_uConversation = rxReader.ReadU32();
    m_xPosition.x = rxReader.ReadF32();
    m_xPosition.y = rxReader.ReadF32();
    m_xPosition.z = rxReader.ReadF32();
    m_iLineID = rxReader.ReadS32();
    m_fInnerRadius = rxReader.ReadF32();
    m_fOuterRadius = rxReader.ReadF32();
    m_fMinDelay = rxReader.ReadF32();
    m_fMaxDelay = rxReader.ReadF32();
    m_fVolume = rxReader.ReadF32();
    m_bPauseMusic = rxReader.ReadU8() != 0;
    m_bRepeat = rxReader.ReadU8() != 0;
    m_b2D = rxReader.ReadU8() != 0;
    // The filler must be consumed although its value is ignored, or IsAtEnd would fail for a
    // correct message.
    rxReader.ReadU8();
    return !rxReader.Failed() && rxReader.IsAtEnd() &&
           TannoyFinite(m_xPosition, {m_fInnerRadius, m_fOuterRadius, m_fMinDelay, m_fMaxDelay, m_fVolume});
}

void GLYNT_Tannoy_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_bOn ? 1u : 0u);
    rxWriter.WriteU32(m_uConversation);
}

bool GLYNT_Tannoy_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    // Only bit 0 carries the state, matching the single bit registered for this word below.
    m_bOn = (rxReader.ReadU32() & 1u) != 0;
    m_uConversation = rxReader.ReadU32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

bool GLYNT_ClientUpdateMessage_Tannoy::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    // False for any other message or class leaves that pair unregistered here.
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE || uClassification != GLYNTEntityClass_Tannoy)
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    if (!pxLayout)
        return false;
    pxLayout->BeginRegistration(uMessageId, uClassification, 2, GLYNT_Tannoy_UpdateData::SIZE);
    // Offsets 0 and 4 are the two words that GLYNT_Tannoy_UpdateData::Write produces. Only one bit
    // of the first is sent, so further flags there would need a wider field.
    pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
    pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 4, 32, 32, 1, Tevra_Threshold_AnyChange);
    pxLayout->EndRegistration();
    return true;
}

void GLYNT_DialogueStatusData::Write(Tevra_RecordWriter& rxWriter) const
{
    // The cast keeps the bit pattern, so a negative code comes back unchanged through ReadS32.
    rxWriter.WriteU32(static_cast<u32>(m_iCode));
    rxWriter.WriteU32(m_uConversation);
}

bool GLYNT_DialogueStatusData::Read(Tevra_RecordReader& rxReader)
{
    m_iCode = rxReader.ReadS32();
    m_uConversation = rxReader.ReadU32();
    // Only the size is judged here; PassOnStatus settles whether the GUID names a conversation.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
