/*
 * Looks up the name hash of an attachment's marker point. The index is checked first because the
 * hash array arrives as a bare pointer without bounds.
 */
#include "Game/Independent/Animation/GLYNT_Attachments.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Game/Independent/Animation/GLYNT_NameHashes.h"
#include "Independent/Debugging/Tevra_Assert.h"

u32 GLYNT_Attachments::GetAttachmentHash(s32 eAttachment)
{
    if (!TEVRA_VERIFY(eAttachment >= 0 && eAttachment < static_cast<s32>(NUM_GLYNT_ATTACHMENTS),
                      "Invalid attachment enum"))
        return 0;
    return GLYNT_NameHashes<GLYNT_ATTACHMENT_MARKER_NAMES>()[eAttachment];
}
