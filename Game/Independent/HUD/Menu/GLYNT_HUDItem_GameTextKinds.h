#pragma once
// The text boxes of the game and chat pages that write their own text every frame from the multiplayer services:
// a voice-chat talker line, the chat line being typed, and the notice that a vote runs.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Independent/Core/Tevra_Guid.h"

// "<speaker glyph> name" of one talker slot while someone talks on it; the glyph alone otherwise. The page asks
// whether it shows: always on a machine without a network, else on an external network while someone talks or
// for the first second after the last word.
class GLYNT_HUDItem_VoiceTalker : public GLYNT_HUDItem_BufferedTextBox
{
public:
    static constexpr u32 CAPACITY = 32;
    static constexpr s32 NUM_SLOTS = 6;
    static constexpr char16_t SPEAKER_GLYPH = 0xE887;
    static constexpr f32 SILENCE_START_SECONDS = 10.0f;
    static constexpr f32 SHOW_AFTER_SILENCE_SECONDS = 1.0f;

    GLYNT_HUDItem_VoiceTalker(GLYNT_HUDItem* pxParent, s32 iClass, s32 iSlot);

    bool UpdateSelf() override;
    bool IsShown() const;
    // The player on the slot: 999 with voice chat off or nobody talking there.
    Tevra_Guid GetShownPlayer() const;

    s32 GetSlot() const { return m_iSlot; }
    f32 GetSilenceTime() const { return m_fSilence; }

private:
    s32 m_iSlot;
    f32 m_fSilence = SILENCE_START_SECONDS;
};

// The chat line being typed with its cursor: a caret before the character under the cursor, or at the end a caret
// with a black mark so that the end of the line shows. A line too long to take the marks shows as it stands.
class GLYNT_HUDItem_ChatInput : public GLYNT_HUDItem_BufferedTextBox
{
public:
    static constexpr char16_t CARET = 0xEAA1;
    static constexpr char16_t COLOUR_BLACK = 0xEA90;
    static constexpr char16_t COLOUR_END = 0xEAA0;

    GLYNT_HUDItem_ChatInput(GLYNT_HUDItem* pxParent, s32 iClass, u32 uCapacity);

    bool UpdateSelf() override;
    // Writes the line (null: none) with the cursor marks.
    void ShowLine(const char16_t* pwcLine, u32 uCursor);
    bool WasFocused() const { return m_bFocused; }

private:
    bool m_bFocused = false;
};

// Text 1046 while a vote of any kind runs; hidden otherwise.
class GLYNT_HUDItem_VoteNotice : public GLYNT_HUDItem_BufferedTextBox
{
public:
    static constexpr u32 CAPACITY = 64;
    static constexpr s32 TEXT_VOTE = 1046;

    explicit GLYNT_HUDItem_VoteNotice(GLYNT_HUDItem* pxParent);

    bool UpdateSelf() override;
    static bool IsShown();
};
