#pragma once
// GLYNT_Sound_DialogueText: the subtitle of a spoken line. The line's text comes from a localised text page; time
// marks in it ("<2.5>") cut it into timed sections, which are handed one after another to the in-game message box
// (kind 2) of each local player who has subtitles on. Two subtitles can run at once.
//
// Text format: a time mark is "<", whole seconds in digits, optionally "." and up to three digits of fraction, and
// one closing character that is neither a digit nor "." nor "<" (">" by convention). A mark before a section is
// the delay, from the moment the previous section showed, after which this one shows, and so also the previous
// section's duration. A text that does not begin with a mark shows its first section 0.1 s after it starts.
//
// The texts are content: a mark or a section the slot cannot hold is reported and dropped, never trusted.
// Main thread.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Sound_DialogueText
{
public:
    static constexpr u32 NUM_SLOTS = 2;
    static constexpr u32 MAX_SECTIONS = 8;
    static constexpr u32 MAX_CHARS_PER_STRING = 128; // GLYNT_SOUND_DIALOGUE_TEXT_MAX_CHARS_PER_STRING, with the 0
    static constexpr f32 FIRST_SECTION_DELAY = 0.1f;
    static constexpr s32 MESSAGE_BOX_KIND = 2;

    // What the subtitles need of the front end: how many local players, whether one has subtitles on, and his
    // message box. Empty entries: one local player, subtitles on, nothing shown.
    struct Hooks
    {
        u32 (*pfnGetNumberLocalPlayers)() = nullptr;
        bool (*pfnAreSubtitlesOn)(u32 uLocalPlayer) = nullptr;
        void (*pfnShowText)(const char16_t* pwcText, s32 iKind, u32 uLocalPlayer, f32 fDuration) = nullptr;
    };
    static void SetHooks(const Hooks& rxHooks);
    static const Hooks& GetHooks();

    // The subtitle of a text of a page: its slot (0 or 1), or -1 when both run, the text is missing or empty.
    static s32 ShowText(u32 uPageHash, s32 iTextIndex);
    // The same for a text at hand.
    static s32 ShowWideText(const char16_t* pwcText);
    // Ends a subtitle early: sections not yet shown are dropped.
    static void ReleaseText(s32 iHandle);
    static void ClearAll();
    // The frame: the countdowns run on the game frame time and sections show as theirs end.
    static void Update();
    static void Update(f32 fFrameTime);

    // One time mark at the position (which points at the "<"): seconds, and the position after the mark. False,
    // after a report, for a mark the format does not allow (a second point, a time that overflows); the time read
    // so far stands.
    static bool ParseTime(const char16_t*& rpwcText, f32& rfSeconds);

    // What a slot holds (for its tests).
    static bool IsActive(s32 iHandle);
    static s32 GetNumSections(s32 iHandle);
    static s32 GetCurrentSection(s32 iHandle);
    static const char16_t* GetSectionText(s32 iHandle, s32 iSection);
    static f32 GetSectionCountdown(s32 iHandle, s32 iSection);
};
