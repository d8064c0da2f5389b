/*
 * Turns the create and update records into bytes and back, registers the layout of the update, and
 * addresses finished messages to the client halves. Write and Read of a record must take the same
 * fields in the same order and widths, and their bytes must add up to the record's SIZE, because
 * the message is created with that size and Read insists on ending exactly at its end. A Read that
 * returns false has already overwritten the fields, so its caller must drop the record.
 */
#include "Game/Independent/Entity/Objective/GLYNT_ObjectiveRecords.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>

void GLYNT_Objective_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uSortIndex);
    rxWriter.WriteU32(m_uText);
    rxWriter.WriteU8(m_bFlagA ? 1 : 0);
    rxWriter.WriteU8(m_bCompleted ? 1 : 0);
    rxWriter.WriteU8(m_bActive ? 1 : 0);
    // Fills the record up to its SIZE: 4 + 4 + 3 + 1 = 12. Read takes this byte and ignores its
    // value.
    rxWriter.WriteU8(0);
}

bool GLYNT_Objective_CreateData::Read(Tevra_RecordReader& rxReader)
{
    m_uSortIndex = rxReader.ReadU32();
    m_uText = rxReader.ReadU32();
    m_bFlagA = rxReader.ReadU8() != 0;
    m_bCompleted = rxReader.ReadU8() != 0;
    m_bActive = rxReader.ReadU8() != 0;
    rxReader.ReadU8();
    // The index limit is exclusive and the text limit inclusive: index 29 with text 171 passes,
    // index 30 or text 172 does not.
    return !rxReader.Failed() && rxReader.IsAtEnd() && m_uSortIndex < GLYNT_SortedGuidList::uSIZE &&
           m_uText <= static_cast<u32>(GLYNT_Objective_System::MAX_TEXT_ID);
}

void GLYNT_WayMarker_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uSortIndex);
    rxWriter.WriteU8(m_bReached ? 1 : 0);
    rxWriter.WriteU8(m_bActive ? 1 : 0);
    rxWriter.WriteU8(m_bAlternate ? 1 : 0);
    rxWriter.WriteU8(0);
    rxWriter.WriteF32(m_fHeightTolerance);
    rxWriter.WriteF32(m_xPosition.x);
    rxWriter.WriteF32(m_xPosition.y);
    rxWriter.WriteF32(m_xPosition.z);
}

bool GLYNT_WayMarker_CreateData::Read(Tevra_RecordReader& rxReader)
{
    m_uSortIndex = rxReader.ReadU32();
    m_bReached = rxReader.ReadU8() != 0;
    m_bActive = rxReader.ReadU8() != 0;
    m_bAlternate = rxReader.ReadU8() != 0;
    rxReader.ReadU8();
    m_fHeightTolerance = rxReader.ReadF32();
    m_xPosition.x = rxReader.ReadF32();
    m_xPosition.y = rxReader.ReadF32();
    m_xPosition.z = rxReader.ReadF32();
    // NaN and infinities are refused here, before they can reach the marker; finite values pass
    // whatever their size.
    return !rxReader.Failed() && rxReader.IsAtEnd() && m_uSortIndex < GLYNT_SortedGuidList::uSIZE &&
           std::isfinite(m_fHeightTolerance) && std::isfinite(m_xPosition.x) && std::isfinite(m_xPosition.y) &&
           std::isfinite(m_xPosition.z);
}

void GLYNT_Objective_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uState);
}

bool GLYNT_Objective_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    m_uState = rxReader.ReadU32();
    // Any state value passes, as the client halves test only the two known bits.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

bool GLYNT_ClientUpdateMessage_Objective::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE ||
        (uClassification != GLYNTEntityClass_Objective && uClassification != GLYNTEntityClass_WayMarker))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    if (!pxLayout)
        return false;
    pxLayout->BeginRegistration(uMessageId, uClassification, 1, GLYNT_Objective_UpdateData::SIZE);
    // The two bits are BIT_DONE and BIT_ACTIVE; a third state bit would not be sent unless this
    // field grows.
    pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 2, 1, Tevra_Threshold_AnyChange);
    pxLayout->EndRegistration();
    return true;
}

// The message must not be null: SendToClientHalves returns early when it could not create one.
void GLYNT_ObjectiveRecords::Send(Tevra_Message* pxMessage, Tevra_Guid uFrom, bool bGuaranteed, Tevra_Guid uPlayer)
{
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(uFrom);
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToClient(pxMessage, uPlayer);
}
