/*
 * Puts the players' connect and disconnect data into a record and takes it back in the same order,
 * so a change to one side needs the other.
 */
#include "Independent/Network/Tevra_NetworkMessages.h"

void Tevra_Network_PlayerGuidData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uPlayer);
}

bool Tevra_Network_PlayerGuidData::Read(Tevra_RecordReader& rxReader)
{
    m_uPlayer = rxReader.ReadU32();
    // The fields are assigned even when this is false.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void Tevra_Network_PlayerDisconnectedData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uPlayer);
    rxWriter.WriteU32(m_uReason);
}

bool Tevra_Network_PlayerDisconnectedData::Read(Tevra_RecordReader& rxReader)
{
    m_uPlayer = rxReader.ReadU32();
    m_uReason = rxReader.ReadU32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
