#pragma once
// GLYNT_ClientUpdateMessage_PhysicalObject: the first level of every game entity's update record (the data of
// TEVRA_MSG_CLIENTUPDATE, Tevra_NetMsg.h); each kind's record continues after it with its own fields.
//
//   offset 0  u32  field index 0, 1 bit (uint_bits), sent on any change; always 0
//
// Filling clears it; applying it does nothing.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_NetMsg;

struct GLYNT_ClientUpdateMessage_PhysicalObject
{
    static constexpr u32 SIZE = 4;
    static constexpr u32 NUM_FIELDS = 1;

    u32 m_uPhysicalObjectWord = 0;

    // The level's field, registered at index 0 of a layout in progress.
    static void RegisterFields(Tevra_NetMsg& rxLayout);
    void Fill() { m_uPhysicalObjectWord = 0; }

    void Write(Tevra_RecordWriter& rxWriter) const { rxWriter.WriteU32(m_uPhysicalObjectWord); }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_uPhysicalObjectWord = rxReader.ReadU32();
        return !rxReader.Failed();
    }
};
