#pragma once
// GLYNT_Message_VoiceCommand: the data of GLYNT_MSG_ACTION_COMMAND, the order a player's client sends its squad.
//
//   offset  width  field
//        0    u32  voice command id, 1..16
//        4    f32  order point x (command 6 only, else 0)
//        8    f32  order point y
//       12    f32  order point z
//
// 16 bytes, little-endian. The message comes from another machine: Read takes exactly 16 bytes, and the squad
// checks the id and the point before it uses either.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <initializer_list>

struct GLYNT_Message_VoiceCommand
{
    static constexpr u32 SIZE = 16;
    static constexpr u32 FIRST_ID = 1;
    static constexpr u32 LAST_ID = 16;
    static constexpr u32 ID_POSITION = 6; // the one command that carries a point
    // A point farther than this from the origin on any axis lies outside every level.
    static constexpr f32 WORLD_LIMIT = 100000.0f;

    u32 m_uCommand = 0;
    Tevra_Vector_3 m_xPoint;

    // False, with the record untouched, unless the data is exactly SIZE bytes.
    bool Read(const u8* pucData, u32 uSize);
    void Write(u8* pucData) const;
    // Each coordinate finite and inside the world.
    bool IsPointSound() const;
};
