#pragma once
// GLYNT_Attachments: the marker point (by name hash) that each game attachment point names. Index 0 is the
// weapon's muzzle, index 2 its ejection point; 4, 5 and 6 the two team flags and the ball; on vehicles 7..10 the
// four tyres (where their dust rises), 11 and 12 the exhausts and 13 the damage point (where smoke and fire come
// from).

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
        GLYNT_ATTACHMENT_TYRE_1 = 7,
        GLYNT_ATTACHMENT_EXHAUST_1 = 11,
        GLYNT_ATTACHMENT_DAMAGE = 13,
    };

    // An index outside 0..13 is reported and gives 0.
    static u32 GetAttachmentHash(s32 eAttachment);
};
