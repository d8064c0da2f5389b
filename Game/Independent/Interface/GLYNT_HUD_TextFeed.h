#pragma once
// Timed text feeds: a box 768 virtual units wide that shows a queue of lines from the front down, each line
// staying for its time (counted only while it is the front line) and playing its sound the first time it shows.
// A feed set to hold keeps counting its front line down but shows nothing. Three feeds stack as a set: the
// second at the set's place, the first below the second's text, the third below the first's.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_HUD_TextFeed
{
public:
    static constexpr f32 WIDTH = 768.0f;
    static constexpr f32 DEFAULT_LINE_SECONDS = 4.0f;
    static constexpr f32 FRONT_KEEP_SECONDS = 1.5f;
    static constexpr u32 FONT_FLAGS = 0x2183;
    static constexpr u32 HOLD_FLAG = 0x400;
    static constexpr u32 MAX_CHARS = 1024;
    static constexpr s32 NO_SOUND = -1;

    GLYNT_HUD_TextFeed();
    ~GLYNT_HUD_TextFeed();
    GLYNT_HUD_TextFeed(const GLYNT_HUD_TextFeed&) = delete;
    GLYNT_HUD_TextFeed& operator=(const GLYNT_HUD_TextFeed&) = delete;

    void SetPosition(f32 fX, f32 fY);
    // The box holds this many lines; 0 or fewer holds the feed (sized for one line).
    void SetLines(s32 iLines);
    void SetColour(u32 uColour) { m_uColour = uColour; }

    // A copy of the text joins the back, or the front (every queued line then stays at least 1.5 s more).
    // Text longer than 1023 characters is cut.
    void AddLine(const char16_t* pwcText, s32 eSoundID = NO_SOUND, bool bFront = false,
                 f32 fSeconds = DEFAULT_LINE_SECONDS);
    // The same with the text formatted first (the arguments are values, never formats).
    template <class... Args>
    void AddLineFormatted(s32 eSoundID, bool bFront, f32 fSeconds, const char16_t* pwcFormat, Args... xArgs)
    {
        char16_t awcText[MAX_CHARS];
        Tevra_String::PrintfWide(awcText, pwcFormat, MAX_CHARS, true, xArgs...);
        AddLine(awcText, eSoundID, bFront, fSeconds);
    }
    void Clear();

    // Counts the front line down and draws the lines that fit, in the current game font.
    void Update(f32 fFrameTime);

    f32 GetX() const { return m_fX; }
    f32 GetY() const { return m_fY; }
    f32 GetBoxHeight() const { return m_fBoxHeight; }
    // The height the lines took at the last update, in virtual units, at most the box's.
    f32 GetUsedHeight() const { return m_fUsedHeight; }
    u32 GetNumLines() const { return m_uNumLines; }
    bool IsHolding() const { return (m_uFlags & HOLD_FLAG) != 0; }
    f32 GetTextScale() const;

private:
    struct Line
    {
        char16_t* pwcText;
        s32 eSoundID;
        bool bFront;
        f32 fTimeLeft;
        bool bShown;
        Line* pxNext;
    };
    void DeleteFront();

    Line* m_pxFront;
    u32 m_uNumLines;
    f32 m_fX;
    f32 m_fY;
    s32 m_iLines;
    f32 m_fBoxHeight;
    f32 m_fUsedHeight;
    f32 m_fStep; // the front line's count-down at the next update
    u32 m_uColour;
    u32 m_uFlags;
};

class GLYNT_HUD_TextFeedSet
{
public:
    static constexpr u32 NUM_FEEDS = 3;
    static constexpr f32 GAP = 12.0f;

    void SetPosition(f32 fX, f32 fY);
    GLYNT_HUD_TextFeed& GetFeed(u32 uIndex) { return m_axFeeds[uIndex < NUM_FEEDS ? uIndex : 0]; }
    // The second feed at the set's place, then the first and third below it.
    void Update(f32 fFrameTime);
    void Clear();

private:
    GLYNT_HUD_TextFeed m_axFeeds[NUM_FEEDS];
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
};
