#pragma once
// The NPC's update record (TEVRA_MSG_CLIENTUPDATE of classification 0x8000), 60 bytes, 13 fields: the human's
// record (GLYNT_HumanMessages.h, fields 0..10), then
//
//   offset  field  content                                         wire form
//   52      11     civilian behaviour 0..2 (2 panicking)           2 bits, any change
//   56      12     bit 0 shot at since the last update,            2 bits, any change
//                  bit 1 alternate gait
//
// The NPC's create data (GLYNT_MSG_CLIENTCREATE, 80 bytes) is this record followed by the human create record.

#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"

class Tevra_NetMsg;

struct GLYNT_ClientUpdateMessage_NPC
{
    static constexpr u32 SIZE = 60;
    static constexpr u32 NUM_FIELDS = 13;
    static constexpr u32 CREATE_SIZE = SIZE + GLYNT_HumanCreateRecord::SIZE;
    static constexpr u32 FLAG_SHOT_AT = 1u;
    static constexpr u32 FLAG_ALTERNATE_GAIT = 2u;

    GLYNT_HumanUpdateRecord m_xHuman;
    u32 m_uCivilianBehaviour = 1;
    u32 m_uFlags = 0;

    static void RegisterFields(Tevra_NetMsg& rxLayout);
    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader for a value out of range (a behaviour above 2, a flag above bit 1).
    void Read(Tevra_RecordReader& rxReader);
};
