/*
 * Writes and reads the NPC's two words behind the human record. Field numbers follow registration
 * order, so the human's fields go first.
 */
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientUpdateMessage_NPC.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientUpdateMessage_Human.h"
#include "Independent/Entity/Tevra_NetMsg.h"

void GLYNT_ClientUpdateMessage_NPC::RegisterFields(Tevra_NetMsg& rxLayout)
{
    GLYNT_ClientUpdateMessage_Human::RegisterFields(rxLayout);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 52, 32, 2, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 56, 32, 2, 1, Tevra_Threshold_AnyChange);
}

void GLYNT_ClientUpdateMessage_NPC::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xHuman.Write(rxWriter);
    rxWriter.WriteU32(m_uCivilianBehaviour);
    rxWriter.WriteU32(m_uFlags);
}

void GLYNT_ClientUpdateMessage_NPC::Read(Tevra_RecordReader& rxReader)
{
    m_xHuman.Read(rxReader);
    m_uCivilianBehaviour = rxReader.ReadU32();
    m_uFlags = rxReader.ReadU32();
    // Two bits can carry 0 to 3: behaviour 3 is refused, while flags 3 is valid, meaning both bits
    // set.
    if (m_uCivilianBehaviour > 2 || m_uFlags > 3)
        rxReader.Fail();
}
