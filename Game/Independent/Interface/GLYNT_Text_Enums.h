#pragma once
// Game text IDs: every text the game shows a player is asked for by an ID into the current language's loaded
// strings. The texts belong to the engine's text store; callers neither change nor free them, and draw a null
// answer as an empty text.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Text_Enums
{
public:
    static constexpr s32 GLYNT_TEXT_ID_NUM_TAGS = 1514;

    // The text of an ID in the current language, or null. An ID outside 0..GLYNT_TEXT_ID_NUM_TAGS - 1 is reported;
    // the engine's lookup still answers for it (null for an ID it has no text for).
    static const char16_t* GetText(s32 eTextID);
};
