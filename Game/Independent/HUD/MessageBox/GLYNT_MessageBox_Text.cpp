/*
 * Builds, times and prints a single message line. The constructor merges the entry's style with
 * the box's and formats the text through FormatText, where the message ID decides what the
 * parameter means and where names come from. From then on Tick runs the timer down while Draw
 * moves and prints the line; fades, alpha and scale are worked out on demand from the timer and
 * the initial time. The name hooks are shared by all lines and read during formatting, so they
 * must be set before a line that needs them is made.
 */
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_Text.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Font_System.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
GLYNT_MessageBox_NameHooks s_xNameHooks;

constexpr u32 NAME_CHARS = 32;
// These are Unicode private-use code points, so each control glyph travels inside the string as
// one ordinary char16_t.
constexpr char16_t TEAM_COLOUR_A = 0xEA9D; // team 4
constexpr char16_t TEAM_COLOUR_B = 0xEA95; // team 5
constexpr char16_t TEAM_COLOUR_OTHER = 0xEA91;
constexpr char16_t LEVEL_COLOUR = 0xEA98;
constexpr char16_t END_COLOUR = 0xEAA0;
constexpr char16_t LEVEL_ICON = 0xE834; // levels 0..3 follow on

bool IsPlayerNameLine(u32 uID)
{
    // The IDs are not an even run: they step by three up to 613, then continue from 617 with
    // further gaps. An ID left out here falls through to the plain branch of FormatText, where its
    // placeholders stay unfilled.
    switch (uID)
    {
    case 592: case 595: case 598: case 601: case 604: case 607: case 610:
    case 613: case 617: case 620: case 623: case 626: case 632: case 636:
        return true;
    default:
        return false;
    }
}

// The text with its string placeholders (%s, %S, %ls) filled in order from the arguments, which are inserted as
// text and never read as formats; "%%" is a percent sign. A placeholder without an argument is left out.
std::u16string FillPlaceholders(const char16_t* pwcText, const char16_t* const* ppwcArgs, u32 uArgs)
{
    std::u16string xOut;
    u32 uNext = 0;
    for (const char16_t* pwc = pwcText; *pwc; ++pwc)
    {
        // Tested before the placeholders so that "%%s" gives a percent sign and a plain "s",
        // without using up an argument.
        if (pwc[0] == u'%' && pwc[1] == u'%')
        {
            xOut += u'%';
            ++pwc;
            continue;
        }
        // Counts the characters after the percent sign; the loop's own increment steps over the
        // sign itself. The checks read left to right and stop at the terminator, so a lone "%" at
        // the end of the text is copied as it stands.
        u32 uSkip = 0;
        if (pwc[0] == u'%' && (pwc[1] == u's' || pwc[1] == u'S'))
            uSkip = 1;
        else if (pwc[0] == u'%' && pwc[1] == u'l' && pwc[2] == u's')
            uSkip = 2;
        if (uSkip)
        {
            if (uNext < uArgs && ppwcArgs[uNext])
                xOut += ppwcArgs[uNext];
            // Advances even when the argument is null or absent, so that later placeholders still
            // meet their own arguments.
            ++uNext;
            pwc += uSkip;
            continue;
        }
        xOut += *pwc;
    }
    return xOut;
}

const char16_t* OrEmpty(const char16_t* pwc)
{
    return pwc ? pwc : u"";
}

// The display name of a client player coloured for a team; false when the client player does not exist.
bool PlayerName(u32 uPlayer, bool bOwnTeam, s32 iTeam, char16_t* pwcName)
{
    // Stays 0 when no find hook is set, so a line in the player's own colour then uses the glyph
    // of team 0.
    s32 iPlayerTeam = 0;
    if (s_xNameHooks.pfnFindPlayer && !s_xNameHooks.pfnFindPlayer(uPlayer, iPlayerTeam))
        return false;
    // The hook decides whether the player exists in both cases, but its team is used only with
    // bOwnTeam; otherwise the caller's team wins.
    const s32 iColourTeam = bOwnTeam ? iPlayerTeam : iTeam;
    GLYNT_GameContext::FormatPlayerName(uPlayer, pwcName, NAME_CHARS, 0,
                                        GLYNT_Project_Font::GetTeamGlyph(iColourTeam));
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MessageBox_TextStyle
// ---------------------------------------------------------------------------------------------------------------
GLYNT_MessageBox_TextStyle GLYNT_MessageBox_TextStyle::Default()
{
    GLYNT_MessageBox_TextStyle xStyle;
    xStyle.m_fLingerTime = 1.5f;
    xStyle.m_fDisplayTime = 5.0f;
    xStyle.m_fLineSpacing = 1.01f;
    xStyle.m_uColour = 0xFFFFFFFF;
    xStyle.m_fScale = 1.0f;
    // In the bits the setters below use, this is centred horizontally (0x4 within 0xE) and at the
    // top (0x60 clear).
    xStyle.m_uTextFormat = 0x2185;
    // 0x01 + 0x08 + 0x10: scroll, fade in and fade out, counted in real time because
    // FLAG_GAME_TIME is not set.
    xStyle.m_uDisplayFlags = 0x19;
    xStyle.m_iSound = 0;
    return xStyle;
}

GLYNT_MessageBox_TextStyle GLYNT_MessageBox_TextStyle::Own(f32 fLinger, u32 uDisplayFlags, s32 iSound)
{
    GLYNT_MessageBox_TextStyle xStyle;
    xStyle.m_fLingerTime = fLinger;
    xStyle.m_uDisplayFlags = uDisplayFlags;
    xStyle.m_iSound = iSound;
    return xStyle;
}

void GLYNT_MessageBox_TextStyle::SetHorizontalAlignment(s32 iAlign)
{
    // The three horizontal bits exclude one another, so the old choice is cleared before the new
    // one is set.
    m_uTextFormat &= ~0xEu;
    m_uTextFormat |= iAlign < 0 ? 0x2u : (iAlign == 0 ? 0x4u : 0x8u);
}

void GLYNT_MessageBox_TextStyle::SetVerticalAlignment(s32 iAlign)
{
    // Top has no bit of its own: clearing both bits is what selects it.
    m_uTextFormat &= ~0x60u;
    if (iAlign == 0)
        m_uTextFormat |= 0x40u;
    else if (iAlign > 0)
        m_uTextFormat |= 0x20u;
}

void GLYNT_MessageBox_TextStyle::SetCapitalised(bool bCapitalised)
{
    if (bCapitalised)
        m_uTextFormat |= GLYNT_Font_System::TEXTFORMAT_CAPITALISED;
    else
        m_uTextFormat &= ~GLYNT_Font_System::TEXTFORMAT_CAPITALISED;
}

void GLYNT_MessageBox_TextStyle::SetColourRGBA(u32 uR, u32 uG, u32 uB, u32 uA)
{
    // Alpha ends in the top byte, then red, green and blue. The masks cut an oversized channel
    // instead of letting it spill upwards: red 0x1FF is kept as 0xFF.
    m_uColour = (uA << 24) | ((uR << 16) & 0xFFFFFF) | (((uG << 8) | (uB & 0xFF)) & 0xFFFF);
}

// Zero is the "not set" mark, so an entry cannot ask for a real zero, such as no flags at all,
// when the box has a value. For example, Own(2.0, 0, 0) merged with Default() lingers 2 seconds,
// shows for 5 and takes flags 0x19.
GLYNT_MessageBox_TextStyle GLYNT_MessageBox_TextStyle::MergedWith(const GLYNT_MessageBox_TextStyle& rxBox) const
{
    GLYNT_MessageBox_TextStyle xMerged = *this;
    if (xMerged.m_fLingerTime == 0.0f)
        xMerged.m_fLingerTime = rxBox.m_fLingerTime;
    if (xMerged.m_fDisplayTime == 0.0f)
        xMerged.m_fDisplayTime = rxBox.m_fDisplayTime;
    if (xMerged.m_fLineSpacing == 0.0f)
        xMerged.m_fLineSpacing = rxBox.m_fLineSpacing;
    if (xMerged.m_uColour == 0)
        xMerged.m_uColour = rxBox.m_uColour;
    if (xMerged.m_fScale == 0.0f)
        xMerged.m_fScale = rxBox.m_fScale;
    if (xMerged.m_uDisplayFlags == 0)
        xMerged.m_uDisplayFlags = rxBox.m_uDisplayFlags;
    if (xMerged.m_iSound == 0)
        xMerged.m_iSound = rxBox.m_iSound;
    xMerged.m_uTextFormat = rxBox.m_uTextFormat;
    return xMerged;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MessageBox_TextDynamic
// ---------------------------------------------------------------------------------------------------------------
GLYNT_MessageBox_TextDynamic::GLYNT_MessageBox_TextDynamic(const GLYNT_MessageBox_TextEntry& rxEntry,
                                                           const GLYNT_MessageBox_TextStyle& rxBox, u32 uParameter,
                                                           f32 fY)
    : m_xEntry(rxEntry), m_uColour(0), m_fTimer(0.0f), m_fInitialTime(0.0f), m_uParameter(uParameter), m_fY(fY)
{
    // Merged into the line's own copy, so the shared entry definition stays unchanged and later
    // changes to the box's style do not reach this line.
    m_xEntry.m_xStyle = rxEntry.m_xStyle.MergedWith(rxBox);
    m_uColour = m_xEntry.m_xStyle.m_uColour;
    m_fTimer = m_fInitialTime = m_xEntry.m_xStyle.m_fDisplayTime;
    if (!FormatText())
    {
        // A line without text counts as run out: the first Tick with a floor of zero returns true,
        // and colour 0 keeps its alpha at zero if it is drawn before that.
        m_fTimer = 0.0f;
        m_uColour = 0;
    }
    // The caller's literal text only lives during the call: the line keeps its own copy.
    m_xEntry.m_pwcText = nullptr;
}

GLYNT_MessageBox_TextDynamic::~GLYNT_MessageBox_TextDynamic()
{
    TEVRA_DELETE_ARRAY(m_pwcText);
}

void GLYNT_MessageBox_TextDynamic::SetNameHooks(const GLYNT_MessageBox_NameHooks& rxHooks)
{
    // The hooks are copied, but the functions behind them must stay callable for as long as lines
    // are being formatted.
    s_xNameHooks = rxHooks;
}

bool GLYNT_MessageBox_TextDynamic::FormatText()
{
    // Also runs on the constructor's first call, which is why the member starts as nullptr in the
    // class.
    TEVRA_DELETE_ARRAY(m_pwcText);
    const u32 uID = m_xEntry.m_uMessageID;
    // A machine without the game's texts (a tool, a dedicated host's check) shows only literal lines.
    const char16_t* pwcBase = m_xEntry.m_pwcText ? m_xEntry.m_pwcText
                              : Tevra_LocalisedText::IsOperational() ? GLYNT_Text_Enums::GetText(static_cast<s32>(uID))
                                                                     : nullptr;
    if (!pwcBase)
        return false;

    std::u16string xText;
    // Literal text is copied untouched, so a "%s" in it is shown as written.
    if (m_xEntry.m_pwcText)
        xText = pwcBase;
    else if (uID >= 495 && uID <= 497)
    {
        // The parameter is a team code here. The colour glyph goes in front of the whole line, not
        // just the name, so the full text takes the team's colour.
        const s32 iTeam = static_cast<s32>(m_uParameter);
        const char16_t* pwcName = OrEmpty(s_xNameHooks.pfnTeamName ? s_xNameHooks.pfnTeamName(iTeam) : nullptr);
        xText = iTeam == 4 ? TEAM_COLOUR_A : (iTeam == 5 ? TEAM_COLOUR_B : TEAM_COLOUR_OTHER);
        xText += FillPlaceholders(pwcBase, &pwcName, 1);
    }
    else if ((uID >= 528 && uID <= 533) || uID == 537)
    {
        // A player who has gone has no name any more: the line reads with an empty one.
        const char16_t* pwcName = OrEmpty(Tevra_Network::IsNetworkInitialised()
                                              ? Tevra_Network::GetPlayerName(m_uParameter)
                                              : nullptr);
        xText = FillPlaceholders(pwcBase, &pwcName, 1);
    }
    else if (IsPlayerNameLine(uID))
    {
        char16_t awcName[NAME_CHARS] = {};
        // Unlike the network lines above, a missing player drops the whole line: the constructor
        // then marks it as run out.
        if (!PlayerName(m_uParameter, true, 0, awcName))
            return false;
        const char16_t* pwcName = awcName;
        xText = FillPlaceholders(pwcBase, &pwcName, 1);
    }
    else if (uID == 1495 || uID == 1496)
    {
        // The parameter packs three values: player in the low 16 bits, team in the next 8, level
        // in the top 8. For example, 0x02050003 is player 3, team 5, level 2.
        const u32 uPlayer = m_uParameter & 0xFFFF;
        const s32 iTeam = static_cast<s32>((m_uParameter >> 16) & 0xFF);
        // Held to 3 because only four icons follow LEVEL_ICON; level 2 gives 0xE836.
        const u32 uLevel = std::min<u32>(m_uParameter >> 24, 3);
        char16_t awcName[NAME_CHARS] = {};
        if (!PlayerName(uPlayer, false, iTeam, awcName))
            return false;
        // A short string of its own: colour glyph, icon, end glyph and terminator. It fills the
        // second placeholder, after the name.
        const char16_t awcRun[4] = {LEVEL_COLOUR, static_cast<char16_t>(LEVEL_ICON + uLevel), END_COLOUR, 0};
        const char16_t* apwcArgs[2] = {awcName, awcRun};
        xText = FillPlaceholders(pwcBase, apwcArgs, 2);
    }
    else
        xText = pwcBase;

    m_pwcText = TEVRA_NEW_ARRAY(char16_t, xText.size() + 1);
    if (!m_pwcText)
        return false;
    std::copy(xText.begin(), xText.end(), m_pwcText);
    m_pwcText[xText.size()] = 0;
    return true;
}

void GLYNT_MessageBox_TextDynamic::SetTime(f32 fSeconds)
{
    // Moving both times together keeps the elapsed time at zero. Once the line has ticked, that
    // would restart its fade-in.
    TEVRA_ASSERT(m_fTimer == m_fInitialTime, "This function only works before any time has passed");
    m_fTimer = m_fInitialTime = fSeconds;
}

void GLYNT_MessageBox_TextDynamic::PlaySound() const
{
    // The style is already merged, so 0 means that neither the entry nor the box names a sound.
    if (m_xEntry.m_xStyle.m_iSound != 0)
        GLYNT_HUD_Sounds::PlayOneShot(m_xEntry.m_xStyle.m_iSound, 1.0f);
}

f32 GLYNT_MessageBox_TextDynamic::GetFrameTime(const GLYNT_MessageBox_FrameTimes& rxTimes) const
{
    return (m_xEntry.m_xStyle.m_uDisplayFlags & GLYNT_MessageBox_TextStyle::FLAG_GAME_TIME) ? rxTimes.fGame
                                                                                            : rxTimes.fReal;
}

bool GLYNT_MessageBox_TextDynamic::Tick(f32 fFloor, const GLYNT_MessageBox_FrameTimes& rxTimes)
{
    // The floor can raise the timer as well as hold it. A floor of 0.5 keeps GetFadeOut at 1, so a
    // held line stays fully opaque until the floor is lowered.
    m_fTimer -= GetFrameTime(rxTimes);
    if (fFloor > m_fTimer)
        m_fTimer = fFloor;
    // Clamped to exactly zero, which makes the equality test below reliable.
    if (m_fTimer <= 0.0f)
        m_fTimer = 0.0f;
    return m_fTimer == 0.0f;
}

f32 GLYNT_MessageBox_TextDynamic::GetFadeIn() const
{
    // Uses the initial time, so CutTimer makes the line look older, never newer: cutting 5 seconds
    // to 1 gives 4 elapsed and a finished fade-in.
    const f32 fElapsed = m_fInitialTime - m_fTimer;
    return std::clamp(fElapsed / 0.5f, 0.0f, 1.0f);
}

f32 GLYNT_MessageBox_TextDynamic::GetFadeOut() const
{
    return std::clamp(2.0f * m_fTimer, 0.0f, 1.0f);
}

f32 GLYNT_MessageBox_TextDynamic::GetAlpha() const
{
    // The fades multiply, so a line too short for both never becomes fully opaque: with 0.6
    // seconds in total, the middle gives 0.6 * 0.6 = 0.36.
    const u32 uFlags = m_xEntry.m_xStyle.m_uDisplayFlags;
    f32 fAlpha = 1.0f;
    if (uFlags & GLYNT_MessageBox_TextStyle::FLAG_FADE_OUT)
        fAlpha = GetFadeOut();
    if (uFlags & GLYNT_MessageBox_TextStyle::FLAG_FADE_IN)
        fAlpha *= GetFadeIn();
    return fAlpha;
}

f32 GLYNT_MessageBox_TextDynamic::GetScale() const
{
    const u32 uFlags = m_xEntry.m_xStyle.m_uDisplayFlags;
    f32 fScale = m_xEntry.m_xStyle.m_fScale;
    // Grows from 1 to 2 times the size over the last half second, while growing in starts from
    // nothing.
    if (uFlags & GLYNT_MessageBox_TextStyle::FLAG_GROW_OUT)
        fScale *= 2.0f - GetFadeOut();
    if (uFlags & GLYNT_MessageBox_TextStyle::FLAG_GROW_IN)
        fScale *= GetFadeIn();
    return fScale;
}

void GLYNT_MessageBox_TextDynamic::SetMeasureOnly(bool bMeasure)
{
    // Changes this line's merged style only. Draw moves the line whether or not this bit is set.
    if (bMeasure)
        m_xEntry.m_xStyle.m_uTextFormat |= GLYNT_MessageBox_TextStyle::FORMAT_MEASURE_ONLY;
    else
        m_xEntry.m_xStyle.m_uTextFormat &= ~GLYNT_MessageBox_TextStyle::FORMAT_MEASURE_ONLY;
}

f32 GLYNT_MessageBox_TextDynamic::Draw(f32 fXOffset, f32 fTargetY, const f32* pfBox,
                                       const GLYNT_MessageBox_FrameTimes& rxTimes)
{
    f32 fDY = fTargetY - m_fY;
    if (m_xEntry.m_xStyle.m_uDisplayFlags & GLYNT_MessageBox_TextStyle::FLAG_SCROLL)
    {
        // Scrolls at 0.3 of the safe height per second in the line's own clock: a 0.02 second
        // frame moves it 0.006. A smaller remaining distance is covered in one go, so the line
        // never overshoots. With a frame time of zero it stays where it is.
        const f32 fStep = (fDY > 0.0f ? 1.0f : (fDY < 0.0f ? -1.0f : 0.0f)) * GetFrameTime(rxTimes) * 0.3f;
        if (std::fabs(fDY) > std::fabs(fStep))
            fDY = fStep;
    }
    m_fY += fDY;

    GLYNT_Font_System::SetFont(2);
    const GLYNT_Font_System::Rect xBox{pfBox[0], pfBox[1], pfBox[2], pfBox[3]};
    const GLYNT_Font_System::Rect& rxPixels = GLYNT_Font_System::SafeRectToPixels(xBox);
    // Copied at once because the reference points at a buffer that the next SafeRectToPixels call
    // overwrites.
    const f32 afPixels[4] = {rxPixels.fLeft, rxPixels.fTop, rxPixels.fRight, rxPixels.fBottom};
    // Offset and y are distances from the box's corner, so they are converted as lengths, without
    // adding the safe area's own origin.
    GLYNT_Font_System::PrintWideInRect(afPixels, GLYNT_Font_System::SafeWidthToPixels(fXOffset),
                                       GLYNT_Font_System::SafeHeightToPixels(m_fY), m_xEntry.m_xStyle.m_fLineSpacing,
                                       GLYNT_Font_System::SafeScaleToFontScale(GetScale()),
                                       GLYNT_Font_System::ScaleAlpha(m_uColour, GetAlpha()),
                                       GLYNT_Font_System::CheckTextFormat(m_xEntry.m_xStyle.m_uTextFormat),
                                       m_pwcText ? m_pwcText : u"");
    // Measured from the top of the safe area, whereas m_fY is measured from the top of the box; a
    // caller stacking lines must take off the box's top.
    return GLYNT_Font_System::PixelsToSafeY(Tevra_Font_System::GetTextEndY());
}
