#pragma once
// The records a pickup sends its client halves. Little-endian, offsets from the start of the message data.
//
// Pickup update (TEVRA_MSG_PICKUP_CLIENTUPDATE, 60 bytes; its layout in the update packages serves every
// classification):
//   0   56 bytes   the physical object's update record (Tevra_PhysicalObjectUpdate.h)
//   56  u32        the pickup's value (the game's meaning), sent on any change
//
// Collect record (TEVRA_MSG_PICKUP_COLLECT, 12 bytes, guaranteed):
//   0   u32        collector's GUID, TEVRA_GUID_UNREGISTERED when none
//   4   u32        collect animation ID, 0 when none
//   8   u8         destroy flag: non-zero when the pickup goes for good
//   9   u8 x 3     padding, 0

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

struct Tevra_PickupUpdate
{
    static constexpr u32 SIZE = Tevra_PhysicalObjectUpdate::SIZE + 4;
    static constexpr u32 NUM_FIELDS = Tevra_PhysicalObjectUpdate::NUM_FIELDS + 1;

    Tevra_PhysicalObjectUpdate m_xObject;
    u32 m_uValue = 0;

    void Write(Tevra_RecordWriter& rxWriter) const
    {
        m_xObject.Write(rxWriter);
        rxWriter.WriteU32(m_uValue);
    }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_xObject.Read(rxReader);
        m_uValue = rxReader.ReadU32();
        return !rxReader.Failed();
    }
};

struct Tevra_PickupCollect
{
    static constexpr u32 SIZE = 12;

    Tevra_Guid m_uCollector = TEVRA_GUID_UNREGISTERED;
    u32 m_uCollectAnimID = 0;
    bool m_bDestroy = false;

    void Write(Tevra_RecordWriter& rxWriter) const
    {
        rxWriter.WriteU32(m_uCollector);
        rxWriter.WriteU32(m_uCollectAnimID);
        rxWriter.WriteU8(m_bDestroy ? 1 : 0);
        rxWriter.WriteU8(0);
        rxWriter.WriteU8(0);
        rxWriter.WriteU8(0);
    }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_uCollector = rxReader.ReadU32();
        m_uCollectAnimID = rxReader.ReadU32();
        m_bDestroy = rxReader.ReadU8() != 0;
        rxReader.ReadU8();
        rxReader.ReadU8();
        rxReader.ReadU8();
        return !rxReader.Failed();
    }
};
