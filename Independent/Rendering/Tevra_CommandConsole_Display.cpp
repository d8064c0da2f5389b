/*
 * Slides, blinks and draws the console panel, while the text itself stays in Tevra_CommandConsole.
 * m_fPosY, the panel's lower edge in pixels, links the parts: SetDown picks the direction,
 * UpdateBy moves the edge, and Draw hangs panel and text from it, doing nothing at zero. The font
 * and the background texture are resolved at first use and then remembered, so setters and Reset
 * only mark them as unresolved.
 */
#include "Independent/Rendering/Tevra_CommandConsole_Display.h"

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cstring>

namespace
{
constexpr char BACKGROUND_TEXTURE[] = "\\console\\consbk.dds";
constexpr u32 INPUT_CHARS = 260;
} // namespace

Tevra_CommandConsole_Display::~Tevra_CommandConsole_Display() = default;

f32 Tevra_CommandConsole_Display::TargetHeight() const
{
    const f32 fScreen = static_cast<f32>(Tevra_Render::GetScreenHeight());
    return fScreen < MAX_HEIGHT ? fScreen : MAX_HEIGHT;
}

void Tevra_CommandConsole_Display::Reset()
{
    // -1 means no texture, after a failed load for instance, and stays so. Any other index is
    // dropped, and the next visible Draw requests the default texture.
    if (m_iBackgroundTexture != -1)
        m_iBackgroundTexture = TEXTURE_NOT_REQUESTED;
    // The font name is kept, so SelectFont looks it up afresh at the next use.
    m_iFont = -1;
    m_bDown = false;
    m_fPosY = 0.0f;
}

void Tevra_CommandConsole_Display::SetDown(bool bDown, bool bInstant)
{
    m_bDown = bDown;
    // Without bInstant only the direction changes and UpdateBy does the moving.
    if (bInstant)
        m_fPosY = bDown ? TargetHeight() : 0.0f;
}

void Tevra_CommandConsole_Display::Update()
{
    UpdateBy(Tevra_Timers::GetFrameTime());
}

void Tevra_CommandConsole_Display::UpdateBy(f32 fSeconds)
{
    const f32 fTarget = TargetHeight();
    // Both directions clamp, so the edge lands exactly on the target or on zero, which the tests
    // for a hidden panel rely on. A 0.016 s frame moves it 12.8 pixels; the full 400 take half a
    // second.
    if (m_bDown && m_fPosY < fTarget)
        m_fPosY = m_fPosY + SLIDE_SPEED * fSeconds < fTarget ? m_fPosY + SLIDE_SPEED * fSeconds : fTarget;
    else if (!m_bDown && m_fPosY != 0.0f)
    {
        TEVRA_ASSERT(m_fPosY > 0.0f, "m_fPosY > 0.0f");
        m_fPosY = m_fPosY - SLIDE_SPEED * fSeconds > 0.0f ? m_fPosY - SLIDE_SPEED * fSeconds : 0.0f;
    }
    if (m_fPosY <= 0.0f)
        return;
    // Only one of the two timers runs at a time: 0.65 s off, then 0.2 s on. Both stand still while
    // the panel is hidden.
    if (m_fCursorOnTime <= 0.0f)
    {
        m_fTimeUntilNextBlink -= fSeconds;
        if (m_fTimeUntilNextBlink <= 0.0f)
            m_fCursorOnTime = BLINK_ON_SECONDS;
    }
    else
    {
        m_fCursorOnTime -= fSeconds;
        if (m_fCursorOnTime <= 0.0f)
        {
            m_fCursorOnTime = 0.0f;
            m_fTimeUntilNextBlink = BLINK_OFF_SECONDS;
        }
    }
}

void Tevra_CommandConsole_Display::SetFirstLine(bool bDown, bool)
{
    const u32 uUsed = Tevra_CommandConsole::GetNumOutputLines();
    // The first line that still fills the window. With 50 lines it is 36, so paging down from 30
    // stops at 36, not 40.
    const u32 uLast = uUsed > VISIBLE_LINES ? uUsed - VISIBLE_LINES : 0;
    if (!bDown)
    {
        // Compared before subtracting, as the unsigned value would wrap below zero.
        m_uFirstLine = m_uFirstLine > PAGE_LINES ? m_uFirstLine - PAGE_LINES : 0;
        return;
    }
    TEVRA_ASSERT(m_uFirstLine <= uLast, "the console's first line lies beyond the output");
    m_uFirstLine = m_uFirstLine + PAGE_LINES < uLast ? m_uFirstLine + PAGE_LINES : uLast;
}

bool Tevra_CommandConsole_Display::SetFont(s32 iFontHandle)
{
    // A refused handle leaves the current font in place.
    if (!TEVRA_VERIFY(iFontHandle != -1 && Tevra_Font_System::GetFont(iFontHandle), "No such font for the console"))
        return false;
    m_iFont = iFontHandle;
    return true;
}

void Tevra_CommandConsole_Display::SetFontName(const char* pcFontName)
{
    m_acFontName[0] = 0;
    if (pcFontName)
    {
        // Names are cut at 99 characters; strncpy adds no terminator when it fills its count,
        // hence the next line. A null name leaves the text empty, which selects font 0.
        std::strncpy(m_acFontName, pcFontName, sizeof(m_acFontName) - 1);
        m_acFontName[sizeof(m_acFontName) - 1] = 0;
    }
    // Forces a new lookup and also drops a handle given through SetFont.
    m_iFont = -1;
}

void Tevra_CommandConsole_Display::SelectFont()
{
    if (m_iFont == -1)
    {
        // The result is remembered, even the fallback to font 0, so a missing name is not searched
        // for every frame. A font that appears under that name later is found only after
        // SetFontName or Reset.
        m_iFont = m_acFontName[0] ? Tevra_Font_System::FindFontInternal(m_acFontName) : -1;
        if (m_iFont == -1)
            m_iFont = 0;
    }
    if (Tevra_Font_System::GetFont(m_iFont))
        Tevra_Font_System::SelectFont(m_iFont);
}

// Returns how many characters fit on one line, or 0 when the whole text fits, so 0 means that no
// break is needed.
u32 Tevra_CommandConsole_Display::FitText(const char16_t* pwcText)
{
    if (!pwcText || !Tevra_Font_System::IsInitialised())
        return 0;
    SelectFont();
    const f32 fSpace = Tevra_Font_System::GetScaledCharacterWidth(u' ', m_fFontScale);
    // The border counts in space widths and applies on both sides: at 640 pixels, a space of 8 and
    // a border of 0.25 leave 636.
    const f32 fWidth = static_cast<f32>(Tevra_Render::GetScreenWidth()) - 2.0f * m_fTextBorder * fSpace;
    const char16_t* pwcNext = Tevra_Font_System::FitStringToWidth(pwcText, fWidth, m_fFontScale, nullptr, nullptr);
    return pwcNext && *pwcNext ? static_cast<u32>(pwcNext - pwcText) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_CommandConsole_Display::Draw
// ---------------------------------------------------------------------------------------------------------------
void Tevra_CommandConsole_Display::Draw()
{
    if (m_fPosY <= 0.0f)
        return;
    if (m_iBackgroundTexture == TEXTURE_NOT_REQUESTED)
    {
        m_iBackgroundTexture =
            Tevra_TextureManagement::RequestTexture(BACKGROUND_TEXTURE, Tevra_TextureManagement::GetLoadGroup());
        // Loaded at once so that this very frame can use it. On failure the request is released
        // and -1 stored, which prevents another try each frame.
        Tevra_TextureManagement::LoadPendingTextures();
        if (Tevra_TextureManagement::GetLoaded(m_iBackgroundTexture) < 1)
        {
            Tevra_TextureManagement::ReleaseTexture(m_iBackgroundTexture);
            m_iBackgroundTexture = -1;
        }
    }
    const f32 fScreenWidth = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fScreenHeight = static_cast<f32>(Tevra_Render::GetScreenHeight());
    Tevra_Quad2D xPanel = {};
    xPanel.SetRectangle(0.0f, 0.0f, fScreenWidth, m_fPosY);
    // Ties the texture's bottom to the panel's edge: 300 pixels down on a 600 pixel screen shows
    // its lower half, from 0.5 to 1.
    const f32 fV0 = fScreenHeight > 0.0f ? 1.0f - m_fPosY / fScreenHeight : 0.0f;
    xPanel.SetTextureRectangle(0.0f, fV0, 1.0f, 1.0f - fV0);
    xPanel.SetColours(m_uBackgroundColour, m_uBackgroundColour, m_uBackgroundColour, m_uBackgroundColour);
    xPanel.m_iTexture = m_iBackgroundTexture;
    xPanel.m_iBlend = 1;
    xPanel.Render(true);
    if (!Tevra_Font_System::IsInitialised())
        return;

    SelectFont();
    using FS = Tevra_Font_System;
    const f32 fLineHeight = FS::GetFontHeight() * m_fFontScale;
    const f32 fSpace = FS::GetScaledCharacterWidth(u' ', m_fFontScale);
    const f32 fX = fSpace * m_fTextBorder;
    const f32 fInputY = m_fPosY - (fLineHeight + 2.0f);
    const char16_t* pwcInput = Tevra_CommandConsole::GetInputLine();
    char16_t awcLine[INPUT_CHARS];
    Tevra_String::PrintfWide(awcLine, u"> %s", INPUT_CHARS, true, pwcInput ? pwcInput : u"");
    FS::RenderText(awcLine, nullptr, fX, fInputY, 1.0f, m_fFontScale, TEXT_COLOUR, 0);
    if (IsCursorOn())
    {
        // The 2 skips the "> " prompt, which is part of the measured line but not of the cursor
        // position.
        const f32 fCursorX =
            fX + FS::GetSubstringWidth(awcLine, m_fFontScale, 2 + Tevra_CommandConsole::GetInputCursor());
        FS::RenderText(u"|", nullptr, fCursorX, fInputY, 1.0f, m_fFontScale, CURSOR_COLOUR, 0);
    }

    const u32 uUsed = Tevra_CommandConsole::GetNumOutputLines();
    if (uUsed == 0)
        return;
    const u32 uShown = uUsed < VISIBLE_LINES ? uUsed : VISIBLE_LINES;
    s32 iLine = static_cast<s32>(m_uFirstLine + uShown) - 1;
    if (iLine >= static_cast<s32>(uUsed))
        iLine = static_cast<s32>(uUsed) - 1;
    for (f32 fY = fInputY - 2.0f * fLineHeight; iLine >= 0 && fY >= 0.0f; --iLine, fY -= fLineHeight)
        if (const char16_t* pwcText = Tevra_CommandConsole::GetOutputLine(static_cast<u32>(iLine)))
            FS::RenderText(pwcText, nullptr, fX, fY, 1.0f, m_fFontScale, TEXT_COLOUR, 0);
}
