#pragma once
// One line of a message box: the style every box and line carries, the definition of a kind of line (a text
// entry), and the live line a box holds (its text formatted once, when it is made, its timer, its place).
//
// Coordinates: a line's y is a fraction of the title-safe area's height below its box's top edge.

#include "Independent/Core/Tevra_Types.h"

// The 32-byte style. In a text entry a zero field means "take the box's value".
struct GLYNT_MessageBox_TextStyle
{
    static constexpr u32 FLAG_SCROLL = 0x01;
    static constexpr u32 FLAG_FADE_IN = 0x08;
    static constexpr u32 FLAG_FADE_OUT = 0x10;
    static constexpr u32 FLAG_GROW_IN = 0x20;
    static constexpr u32 FLAG_GROW_OUT = 0x40;
    static constexpr u32 FLAG_GAME_TIME = 0x80;
    static constexpr u32 FORMAT_MEASURE_ONLY = 0x400;

    f32 m_fLingerTime = 0.0f;
    f32 m_fDisplayTime = 0.0f;
    f32 m_fLineSpacing = 0.0f;
    u32 m_uColour = 0;
    f32 m_fScale = 0.0f;
    u32 m_uTextFormat = 0;
    u32 m_uDisplayFlags = 0;
    s32 m_iSound = 0;

    // The values every box starts with.
    static GLYNT_MessageBox_TextStyle Default();
    // A line's own linger time, display flags and sound; every other field taken from the box.
    static GLYNT_MessageBox_TextStyle Own(f32 fLinger, u32 uDisplayFlags, s32 iSound);

    // -1, 0, +1: left, centre, right.
    void SetHorizontalAlignment(s32 iAlign);
    // -1, 0, +1: top, centre, bottom.
    void SetVerticalAlignment(s32 iAlign);
    void SetCapitalised(bool bCapitalised);
    void SetColour(u32 uColour) { m_uColour = uColour; }
    void SetColourRGBA(u32 uR, u32 uG, u32 uB, u32 uA);
    // Every zero field takes the box's value; the text format is always the box's.
    GLYNT_MessageBox_TextStyle MergedWith(const GLYNT_MessageBox_TextStyle& rxBox) const;
};

// The definition of one kind of line: a game text ID (or a literal text), the kind of box that shows it, and its
// own style.
struct GLYNT_MessageBox_TextEntry
{
    u32 m_uMessageID = 0;
    const char16_t* m_pwcText = nullptr; // replaces the ID's text; never owned
    u32 m_uBoxKind = 0;
    GLYNT_MessageBox_TextStyle m_xStyle;
};

// The frame's two clocks, handed down so a line counts in the one its style names.
struct GLYNT_MessageBox_FrameTimes
{
    f32 fReal = 0.0f;
    f32 fGame = 0.0f;
};

// Where the player-name lines learn about players and teams. Unset hooks leave names and teams empty and treat
// every player as present.
struct GLYNT_MessageBox_NameHooks
{
    // Whether the client player exists, and its team's colour code when it does.
    bool (*pfnFindPlayer)(u32 uPlayer, s32& riTeam) = nullptr;
    const char16_t* (*pfnTeamName)(s32 iTeam) = nullptr;
};

class GLYNT_MessageBox_TextDynamic
{
public:
    GLYNT_MessageBox_TextDynamic(const GLYNT_MessageBox_TextEntry& rxEntry, const GLYNT_MessageBox_TextStyle& rxBox,
                                 u32 uParameter, f32 fY);
    virtual ~GLYNT_MessageBox_TextDynamic();
    GLYNT_MessageBox_TextDynamic(const GLYNT_MessageBox_TextDynamic&) = delete;
    GLYNT_MessageBox_TextDynamic& operator=(const GLYNT_MessageBox_TextDynamic&) = delete;

    static void SetNameHooks(const GLYNT_MessageBox_NameHooks& rxHooks);

    // Formats the text from the entry and the parameter; false (and no text) when there is nothing to show.
    bool FormatText();
    // Only before any time has passed.
    void SetTime(f32 fSeconds);
    void PlaySound() const;
    // Counts down in the line's clock, never below the floor; true once it has run out.
    bool Tick(f32 fFloor, const GLYNT_MessageBox_FrameTimes& rxTimes);
    // Moves towards the target and prints inside the box; answers the y below the text.
    f32 Draw(f32 fXOffset, f32 fTargetY, const f32* pfBox, const GLYNT_MessageBox_FrameTimes& rxTimes);

    // Fade-in over the first half second, fade-out over the last.
    f32 GetFadeIn() const;
    f32 GetFadeOut() const;
    f32 GetAlpha() const;
    f32 GetScale() const;

    const GLYNT_MessageBox_TextEntry& GetEntry() const { return m_xEntry; }
    const char16_t* GetText() const { return m_pwcText; }
    f32 GetTimer() const { return m_fTimer; }
    f32 GetInitialTime() const { return m_fInitialTime; }
    f32 GetY() const { return m_fY; }
    u32 GetColour() const { return m_uColour; }
    void SetMeasureOnly(bool bMeasure);
    // Shortens the time left (the head line while others wait); the initial time stays for the fade-in.
    void CutTimer(f32 fSeconds) { m_fTimer = fSeconds; }
    f32 GetFrameTime(const GLYNT_MessageBox_FrameTimes& rxTimes) const;

private:
    GLYNT_MessageBox_TextEntry m_xEntry;
    u32 m_uColour;
    f32 m_fTimer;
    f32 m_fInitialTime;
    u32 m_uParameter;
    f32 m_fY;
    char16_t* m_pwcText = nullptr;
};
