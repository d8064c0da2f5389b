/*
 * Keeps each feed's messages in a singly linked list that owns its nodes and text copies, and
 * prints them top down on each update. Positions and heights are held in virtual units: they are
 * multiplied by the screen scale for printing, and the measured pixel height is divided back. The
 * used height one feed leaves behind places the next feed of the set, and the count-down step left
 * by one update is spent by the next, so the order of updates matters.
 */
#include "Game/Independent/Interface/GLYNT_HUD_TextFeed.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Rendering/Tevra_Font_System.h"

#include <algorithm>

namespace
{
constexpr f32 LINE_UNITS = 48.0f;
} // namespace

GLYNT_HUD_TextFeed::GLYNT_HUD_TextFeed()
    : m_pxFront(nullptr), m_uNumLines(0), m_fX(0.0f), m_fY(0.0f), m_iLines(1), m_fBoxHeight(0.0f), m_fUsedHeight(0.0f),
      m_fStep(0.0f), m_uColour(GLYNT_Font_System::GetColour(GLYNT_Font_System::DEFAULT_COLOUR, 1.0f)),
      m_uFlags(FONT_FLAGS)
{
    SetLines(1);
}

GLYNT_HUD_TextFeed::~GLYNT_HUD_TextFeed()
{
    Clear();
}

// A line of the current font at 48 x 0.65 units, whatever the font's own height.
f32 GLYNT_HUD_TextFeed::GetTextScale() const
{
    // Without a font, or with a height of 0, the plain 0.65 avoids a division by zero. A font 24
    // high gives 48 / 24 x 0.65 = 1.3, and so a line of 24 x 1.3 = 31.2 units.
    const f32 fFontHeight = Tevra_Font_System::GetCurrentFont() ? Tevra_Font_System::GetFontHeight() : 0.0f;
    return fFontHeight > 0.0f ? LINE_UNITS / fFontHeight * 0.65f : 0.65f;
}

void GLYNT_HUD_TextFeed::SetPosition(f32 fX, f32 fY)
{
    m_fX = fX;
    m_fY = fY;
}

// Three lines give a box of 3 x 48 x 0.65 = 93.6 units.
void GLYNT_HUD_TextFeed::SetLines(s32 iLines)
{
    m_iLines = iLines;
    if (iLines <= 0)
        m_uFlags |= HOLD_FLAG;
    else
        m_uFlags &= ~HOLD_FLAG;
    // Each line of text is the font's height at the text scale: 48 x 0.65 units in any font.
    m_fBoxHeight = static_cast<f32>(std::max(iLines, 1)) * LINE_UNITS * 0.65f;
}

void GLYNT_HUD_TextFeed::AddLine(const char16_t* pwcText, s32 eSoundID, bool bFront, f32 fSeconds)
{
    if (!pwcText)
        return;
    u32 uLength = 0;
    while (uLength < MAX_CHARS - 1 && pwcText[uLength])
        ++uLength;
    Line* pxLine = TEVRA_NEW Line{nullptr, eSoundID, bFront, fSeconds, false, nullptr};
    char16_t* pwcCopy = TEVRA_NEW_ARRAY(char16_t, uLength + 1);
    if (!pxLine || !pwcCopy)
    {
        // Nothing is linked yet, so when either allocation fails the other is freed and the queue
        // stays as it was.
        TEVRA_DELETE(pxLine);
        TEVRA_DELETE_ARRAY(pwcCopy);
        return;
    }
    std::copy(pwcText, pwcText + uLength, pwcCopy);
    pwcCopy[uLength] = 0;
    pxLine->pwcText = pwcCopy;
    if (bFront)
    {
        // Runs before the new line is linked, so that line keeps its own time: a queued line with
        // 0.4 s left goes up to 1.5, one with 3 s stays at 3.
        for (Line* pxQueued = m_pxFront; pxQueued; pxQueued = pxQueued->pxNext)
            pxQueued->fTimeLeft = std::max(pxQueued->fTimeLeft, FRONT_KEEP_SECONDS);
        pxLine->pxNext = m_pxFront;
        m_pxFront = pxLine;
    }
    else
    {
        // Walking the address of each link lets an empty queue and a filled one take the same
        // path; the new line's own link is already null.
        Line** ppxEnd = &m_pxFront;
        while (*ppxEnd)
            ppxEnd = &(*ppxEnd)->pxNext;
        *ppxEnd = pxLine;
    }
    ++m_uNumLines;
}

void GLYNT_HUD_TextFeed::DeleteFront()
{
    Line* pxLine = m_pxFront;
    if (!pxLine)
        return;
    m_pxFront = pxLine->pxNext;
    TEVRA_DELETE_ARRAY(pxLine->pwcText);
    TEVRA_DELETE(pxLine);
    --m_uNumLines;
}

void GLYNT_HUD_TextFeed::Clear()
{
    while (m_pxFront)
        DeleteFront();
    m_fUsedHeight = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_TextFeed::Update
//   Only the front line counts down. While lines are left waiting that did not fit, the front counts down twice
//   as fast, so a long queue drains sooner.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_TextFeed::Update(f32 fFrameTime)
{
    if (IsHolding())
    {
        if (m_pxFront)
        {
            // A holding feed spends the current frame time and not m_fStep, and never runs at the
            // double rate.
            m_pxFront->fTimeLeft -= fFrameTime;
            if (m_pxFront->fTimeLeft <= 0.0f)
                DeleteFront();
        }
        m_fUsedHeight = 0.0f;
        return;
    }

    if (m_pxFront)
    {
        // The step comes from the previous update, because only the drawing below finds out
        // whether lines were left over; it is 0 before the first one. An expired line goes before
        // the drawing, so its successor shows in this same frame.
        m_pxFront->fTimeLeft -= m_fStep;
        if (m_pxFront->fTimeLeft <= 0.0f)
            DeleteFront();
    }

    const f32 fScaleX = GLYNT_HUD_Settings::GetScaleX();
    const f32 fScaleY = GLYNT_HUD_Settings::GetScaleY();
    const f32 fTextScale = GetTextScale() * fScaleY;
    const f32 fBottom = m_fY + m_fBoxHeight;
    f32 fLineTop = m_fY;
    bool bLeftOver = false;
    for (Line* pxLine = m_pxFront; pxLine; pxLine = pxLine->pxNext)
    {
        // A line that starts inside the box is printed even if it is too tall for the rest of it;
        // only one whose top reaches the bottom counts as left over.
        if (fLineTop >= fBottom)
        {
            bLeftOver = true;
            break;
        }
        // Pixels of the box from the line's top down.
        const f32 afRect[4] = {m_fX * fScaleX, fLineTop * fScaleY, (m_fX + WIDTH) * fScaleX, fBottom * fScaleY};
        const u32 uPixelFlags = (m_uFlags & ~Tevra_Font_System::FLAG_SCREEN_FRACTIONS) | Tevra_Font_System::FLAG_IN_RECT;
        GLYNT_Font_System::PrintWideInRect(afRect, 0.0f, 0.0f, 1.0f, fTextScale, m_uColour, uPixelFlags, pxLine->pwcText);
        if (!pxLine->bShown)
        {
            pxLine->bShown = true;
            if (pxLine->eSoundID != NO_SOUND)
                GLYNT_HUD_Sounds::PlayOneShot(pxLine->eSoundID, 1.0f);
        }
        // Measured with the print's own rectangle, scale and flags, so the next line starts where
        // this one ends.
        const f32 fHeight = Tevra_Font_System::GetTextHeight(pxLine->pwcText, afRect, 1.0f, fTextScale, uPixelFlags);
        fLineTop += fScaleY > 0.0f ? fHeight / fScaleY : 0.0f;
    }
    // With frames of 0.02 s, a waiting line makes the next step 0.04.
    m_fStep = bLeftOver ? fFrameTime * 2.0f : fFrameTime;
    m_fUsedHeight = std::min(fLineTop - m_fY, m_fBoxHeight);
}

void GLYNT_HUD_TextFeedSet::SetPosition(f32 fX, f32 fY)
{
    m_fX = fX;
    m_fY = fY;
}

void GLYNT_HUD_TextFeedSet::Update(f32 fFrameTime)
{
    // Each feed is placed by the height the one above it used in this same frame, which fixes the
    // order 1, 0, 2. An empty or holding feed uses 0 units, but the 12-unit gap after it stays.
    GLYNT_HUD_TextFeed& rxSecond = m_axFeeds[1];
    rxSecond.SetPosition(m_fX, m_fY);
    rxSecond.Update(fFrameTime);
    GLYNT_HUD_TextFeed& rxFirst = m_axFeeds[0];
    rxFirst.SetPosition(m_fX, m_fY + rxSecond.GetUsedHeight() + GAP);
    rxFirst.Update(fFrameTime);
    GLYNT_HUD_TextFeed& rxThird = m_axFeeds[2];
    rxThird.SetPosition(m_fX, rxFirst.GetY() + rxFirst.GetUsedHeight() + GAP);
    rxThird.Update(fFrameTime);
}

void GLYNT_HUD_TextFeedSet::Clear()
{
    for (GLYNT_HUD_TextFeed& rxFeed : m_axFeeds)
        rxFeed.Clear();
}
