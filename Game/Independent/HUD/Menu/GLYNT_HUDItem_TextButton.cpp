/*
 * Draws one string into a rectangle and supplies the boxes that provide it. DrawSelf asks the
 * virtual GetText for the string, selects the font, fits the scale to the rectangle inside the
 * margins and hands everything to the font system. A null string means there is nothing to draw,
 * while an empty one still goes through the whole path. The buffered box returns its own formatted
 * buffer; the localised box stores only IDs and looks the text up at each call.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include <algorithm>

namespace HS = GLYNT_HUD_Settings;

namespace
{
constexpr s32 BUTTON_TEXT_COLOUR = 3;
constexpr s32 BUTTON_HIGHLIGHT_COLOUR = 5;

// Selects the button's font for measuring and drawing and gives the previous one back when it goes.
class FontScope
{
public:
    explicit FontScope(s32 iFont) : m_iPrevious(Tevra_Font_System::GetCurrentFontHandle())
    {
        // A negative handle keeps whatever font is current; the destructor reselects the previous
        // one in either case.
        if (iFont >= 0)
            Tevra_Font_System::SelectFont(iFont);
    }
    ~FontScope() { Tevra_Font_System::SelectFont(m_iPrevious); }
    // A copy would select the previous font a second time, at the end of its own life.
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    s32 m_iPrevious;
};
} // namespace

GLYNT_HUDItem_TextButton::GLYNT_HUDItem_TextButton(GLYNT_HUDItem* pxParent)
    : GLYNT_HUDItem(pxParent), m_iFont(GLYNT_Font_System::GetFont(GAME_FONT)),
      m_uColour(GLYNT_Font_System::GetColour(BUTTON_TEXT_COLOUR, 1.0f))
{
}

const char16_t* GLYNT_HUDItem_TextButton::GetText() const
{
    // The base button has no text of its own, so DrawSelf stops before it touches the font.
    return nullptr;
}

void GLYNT_HUDItem_TextButton::ClearText()
{
}

void GLYNT_HUDItem_TextButton::SetHAlign(s32 iAlign)
{
    // All three bits are cleared first, so exactly one horizontal alignment is set afterwards.
    m_uFlags &= ~(FLAG_LEFT | FLAG_CENTRE | FLAG_RIGHT);
    m_uFlags |= iAlign < 0 ? FLAG_LEFT : (iAlign == 0 ? FLAG_CENTRE : FLAG_RIGHT);
}

void GLYNT_HUDItem_TextButton::SetVAlign(s32 iAlign)
{
    // Top has no bit of its own: a negative value just leaves both bits cleared.
    m_uFlags &= ~(FLAG_BOTTOM | FLAG_MIDDLE);
    if (iAlign == 0)
        m_uFlags |= FLAG_MIDDLE;
    else if (iAlign > 0)
        m_uFlags |= FLAG_BOTTOM;
}

void GLYNT_HUDItem_TextButton::TakeClassSettings(s32 iClass)
{
    m_fTextScale = HS::GetTextFactor(iClass);
    m_xMargins = HS::GetMargin(iClass);
}

// Measures with the currently selected font, so the caller must hold a FontScope. The text must be
// non-null and terminated. Without a fit flag, or with FLAG_NO_FIT, the plain text scale comes
// back without the minimum and maximum applied.
f32 GLYNT_HUDItem_TextButton::FitScale(const char16_t* pwcText, const f32 afRect[4]) const
{
    f32 fScale = HS::ScaleX(m_fTextScale);
    if ((m_uFlags & FLAG_NO_FIT) || !(m_uFlags & (FLAG_SHRINK | FLAG_GROW)))
        return fScale;
    f32 fWidths = 0.0f;
    u32 uCount = 0;
    // Widths are summed at scale 1, which makes the division below give the scale directly.
    for (const char16_t* pwc = pwcText; *pwc; ++pwc, ++uCount)
        fWidths += Tevra_Font_System::GetCharacterWidth(*pwc, 1.0f);
    const f32 fSpacing = GLYNT_Font_System::GetCharacterSpacing();
    const f32 fFontHeight = Tevra_Font_System::GetFontHeight();
    f32 fFit = fScale;
    // Spacing is taken off unscaled, with one gap more than there are characters. For 9 characters
    // 300 wide in all, a spacing of 2 and a 200 pixel rectangle, this gives (200 - 20) / 300 =
    // 0.6. An empty text skips the division by zero and keeps the text scale.
    if (fWidths > 0.0f)
        fFit = (afRect[2] - afRect[0] - fSpacing * static_cast<f32>(uCount + 1)) / fWidths;
    // The tighter of width and height decides.
    if (fFontHeight > 0.0f)
        fFit = std::min(fFit, (afRect[3] - afRect[1]) / fFontHeight);
    // At most one of the two cases applies, since the fit is either above or below the text scale;
    // DEFAULT_FLAGS contains only the shrinking one.
    if ((m_uFlags & FLAG_GROW) && fFit > fScale)
        fScale = fFit;
    if ((m_uFlags & FLAG_SHRINK) && fFit < fScale)
        fScale = fFit;
    // The limits win over the fit: a fit of 0.2 is still drawn at the default minimum of 0.3 and
    // then exceeds the rectangle. m_fMinScale must not be above m_fMaxScale, as std::clamp
    // requires.
    return std::clamp(fScale, m_fMinScale, m_fMaxScale);
}

bool GLYNT_HUDItem_TextButton::DrawSelf()
{
    if (m_uFlags & FLAG_HIDDEN)
        return false;
    const char16_t* pwcText = GetText();
    if (!pwcText)
        return false;
    // Has to be in place before FitScale, which measures with the selected font, and lasts until
    // the text has been printed.
    const FontScope xFont(m_iFont);
    // The offset changes sign for right- and bottom-aligned text, so one setting is mirrored at
    // the opposite edge: 2 becomes -2.
    f32 fOffsetX = (m_uFlags & FLAG_RIGHT) ? -m_xTextOffset.fX : m_xTextOffset.fX;
    f32 fOffsetY = (m_uFlags & FLAG_BOTTOM) ? -m_xTextOffset.fY : m_xTextOffset.fY;
    fOffsetX = HS::ScaleX(fOffsetX);
    fOffsetY *= HS::GetScaleY();
    const u32 uHighlight = GLYNT_Font_System::GetColour(BUTTON_HIGHLIGHT_COLOUR, 1.0f);
    // The highlight is mixed in first and the item's alpha applied to the result; m_uColour itself
    // stays as set.
    u32 uColour = HS::BlendColours(m_uColour, uHighlight, GetHighlight());
    uColour = HS::FadeColour(uColour, GetAlpha());

    GLYNT_HUDRect xRect = GetAbsoluteRect();
    // Inflating by negative margins shrinks the rectangle.
    GLYNT_HUDRects::Inflate(xRect, {-m_xMargins.fX, -m_xMargins.fY});
    f32 afRect[4];
    HS::ToScreenCorners(xRect, afRect);
    const f32 fScale = FitScale(pwcText, afRect);
    // Keeps the fitted scale apart from m_fTextScale, so the next draw starts again from the
    // unfitted one.
    m_fDrawnScale = fScale;
    GLYNT_Font_System::PrintWideInRect(afRect, fOffsetX, fOffsetY, m_fDrawFactor, fScale, uColour, m_uFlags, pwcText);
    // Runs before xFont goes out of scope, while the button's font is still selected.
    Tevra_Platform_Render::FlushPrimitiveBatches();
    return true;
}

f32 GLYNT_HUDItem_TextButton::MeasureTextHeight() const
{
    const FontScope xFont(m_iFont);
    GLYNT_HUDRect xRect = GetAbsoluteRect();
    // Margins matter only for wrapping text, where they narrow the lines and so can add to their
    // number.
    const bool bWraps = (m_uFlags & FLAG_NO_FIT) != 0;
    if (bWraps)
        GLYNT_HUDRects::Inflate(xRect, {-m_xMargins.fX, -m_xMargins.fY});
    f32 afRect[4];
    HS::ToScreenCorners(xRect, afRect);
    const char16_t* pwcText = bWraps ? GetText() : u"W";
    // Only a wrapping text can be null here, as the single-line case measures the literal.
    if (!pwcText)
        return 0.0f;
    // Uses the text scale as set, not the fitted one last drawn.
    const f32 fPixels = Tevra_Font_System::GetTextHeight(pwcText, afRect, m_fDrawFactor, HS::ScaleX(m_fTextScale),
                                                         m_uFlags | Tevra_Font_System::FLAG_IN_RECT);
    // Turns pixels back into HUD units: 60 pixels at a vertical scale of 2 are 30.
    return fPixels / HS::GetScaleY();
}

// ---- Buffered box ---------------------------------------------------------------------------------------------

GLYNT_HUDItem_BufferedTextBox::GLYNT_HUDItem_BufferedTextBox(GLYNT_HUDItem* pxParent, u32 uCapacity)
    : GLYNT_HUDItem_TextButton(pxParent), m_uCapacity(uCapacity)
{
    if (uCapacity)
    {
        m_pwcBuffer = TEVRA_NEW_ARRAY(char16_t, uCapacity);
        // Terminated at once, so GetText can be read before the first SetText.
        m_pwcBuffer[0] = 0;
    }
}

GLYNT_HUDItem_BufferedTextBox::~GLYNT_HUDItem_BufferedTextBox()
{
    TEVRA_DELETE_ARRAY(m_pwcBuffer);
}

const char16_t* GLYNT_HUDItem_BufferedTextBox::GetText() const
{
    return m_pwcBuffer;
}

void GLYNT_HUDItem_BufferedTextBox::ClearText()
{
    SetText(u"");
}

void GLYNT_HUDItem_BufferedTextBox::SetTextV(const char16_t* pwcFormat, va_list xArgs)
{
    if (!m_pwcBuffer)
        return;
    Tevra_String::VPrintfWide(m_pwcBuffer, pwcFormat, xArgs, m_uCapacity, true);
}

void GLYNT_HUDItem_BufferedTextBox::SetText(const char16_t* pwcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pwcFormat);
    // Every SetText, SetLiteralText and ClearText ends up in this virtual call, so an override of
    // SetTextV sees them all.
    SetTextV(pwcFormat, xArgs);
    va_end(xArgs);
}

void GLYNT_HUDItem_BufferedTextBox::SetLiteralText(const char16_t* pwcText)
{
    // Passing the text as an argument keeps a percent sign in it as an ordinary character; null
    // clears the box.
    SetText(u"%ls", pwcText ? pwcText : u"");
}

// ---- Localised box --------------------------------------------------------------------------------------------

GLYNT_HUDItem_LocalisedTextBox::GLYNT_HUDItem_LocalisedTextBox(GLYNT_HUDItem* pxParent, s32 iTextID, u32 uPageID)
    : GLYNT_HUDItem_TextButton(pxParent), m_iTextID(iTextID), m_uPageID(uPageID)
{
}

void GLYNT_HUDItem_LocalisedTextBox::SetTextID(s32 iTextID, u32 uPageID)
{
    // Nothing is looked up here; the next GetText finds the new text.
    m_iTextID = iTextID;
    m_uPageID = uPageID;
}

const char16_t* GLYNT_HUDItem_LocalisedTextBox::GetText() const
{
    if (m_uPageID)
    {
        // The pages come with the text files: a page that is not loaded is reported and shows nothing.
        const Tevra_LocalisedText_Page* pxPage = Tevra_LocalisedText::FindPage(m_uPageID);
        if (!pxPage)
        {
            Tevra_InputRefusal::Report("Couldn't find text page %08x.", m_uPageID);
            // An empty string instead of null, so callers need no separate case for a missing page
            // or text.
            return u"";
        }
        const char16_t* pwcText = pxPage->GetText(m_iTextID);
        return pwcText ? pwcText : u"";
    }
    // Reached only with page 0; on a real page, 0 is looked up like any other ID.
    if (m_iTextID == 0)
        return u" ";
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(m_iTextID);
    return pwcText ? pwcText : u"";
}

void GLYNT_HUDItem_LocalisedTextBox::ClearText()
{
    // Both must go to 0: with a page left set, text 0 would be looked up on that page.
    m_iTextID = 0;
    m_uPageID = 0;
}
