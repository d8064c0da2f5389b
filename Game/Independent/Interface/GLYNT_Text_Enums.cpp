/*
 * Checks that a text ID is in range, then hands it unchanged to the engine's localised text
 * lookup.
 */
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_LocalisedText.h"

const char16_t* GLYNT_Text_Enums::GetText(s32 eTextID)
{
    TEVRA_ASSERT(eTextID >= 0 && eTextID < GLYNT_TEXT_ID_NUM_TAGS, "Invalid text index");
    return Tevra_LocalisedText::GetText(eTextID);
}
