#pragma once
// Tevra_StaticMessage: one message the level editor wired between entities, kept in a numbered message block
// (Tevra_StaticMessage_System). When its block is sent it goes To its receiver with the sending entity as From,
// at once or after its delay.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_StaticMessage
{
    u16 m_uMessageId = 0;
    u16 m_uDataSize = 0;                         // bytes of data sent
    Tevra_Guid m_uTo = TEVRA_GUID_UNREGISTERED;  // an entity GUID or a destination kind
    u8* m_pucData = nullptr;                     // owned, stored rounded up to a multiple of 4 bytes
    f32 m_fDelay = 0.0f;                         // seconds to wait; 0 or less sends at once
};
