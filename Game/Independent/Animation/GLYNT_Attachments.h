#pragma once
// GLYNT_Attachments: the marker point (by name hash) that each game attachment point names. Index 0 is the
// weapon's muzzle, index 2 its ejection point; 4, 5 and 6 the two team flags and the ball; 7..10 the numbered seats.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Attachments
{
public:
    enum eAttachment : s32
    {
        GLYNT_ATTACHMENT_MUZZLE = 0,
        GLYNT_ATTACHMENT_EJECTION_POINT = 2,
        GLYNT_ATTACHMENT_FLAG_BLUE = 4,
        GLYNT_ATTACHMENT_FLAG_RED = 5,
        GLYNT_ATTACHMENT_FLAG_BALL = 6,
        GLYNT_ATTACHMENT_SEAT_1 = 7,
    };

    // An index outside 0..13 is reported and gives 0.
    static u32 GetAttachmentHash(s32 eAttachment);
};
