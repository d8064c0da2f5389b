#pragma once
// GLYNT_FreeAI_Threat: the threat a free-AI NPC reacts to, taken each frame from what its squad knows (the free-AI
// system keeps the current record and last frame's copy). 24 bytes: guid (999 none), the position where the threat
// is known to be, its type and its flags.
//
// Types: 8 seen now, 6 confirmed but not seen, 7 otherwise (heard or passed on), -1 none. Flags: bit 0 valid, bit 1
// seen, bit 2 the line of sight to it is blocked.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_FreeAI_Threat
{
    enum : s32
    {
        TYPE_NONE = -1,
        TYPE_CONFIRMED = 6, // confirmed but not seen
        TYPE_HEARD = 7,     // otherwise
        TYPE_SEEN = 8,
    };
    enum : u32
    {
        FLAG_VALID = 1u << 0,
        FLAG_SEEN = 1u << 1,
        FLAG_LOS_BLOCKED = 1u << 2,
    };

    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xPosition;
    s32 m_iType = TYPE_NONE;
    u32 m_uFlags = 0;

    bool IsValid() const { return (m_uFlags & FLAG_VALID) != 0; }
    bool IsSeen() const { return (m_uFlags & FLAG_SEEN) != 0; }
    bool IsLOSBlocked() const { return (m_uFlags & FLAG_LOS_BLOCKED) != 0; }
    void Clear() { *this = GLYNT_FreeAI_Threat(); }
};
