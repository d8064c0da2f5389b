/*
 * Fills a menu's strip of button hints from a bit mask. The footer stores the mask and marks
 * itself dirty when it changes; the buttons themselves change in OnRectChanged, which deals the
 * set bits out to them from the lowest up. A button turns its bit into a game text with a glyph in
 * place of the text's placeholder. Percent signs in game texts are handled as data, so the texts
 * must not be passed on as formats.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>

namespace HS = GLYNT_HUD_Settings;

namespace
{
constexpr s32 FOOTER_CLASSES = GLYNT_HUDLayout::NUM_CLASSES;

// Keeps the ALIGN lookup inside its table: a class of -1, or one past the last, uses row 0.
s32 FooterClass(s32 iClass)
{
    return iClass >= 0 && iClass < FOOTER_CLASSES ? iClass : 0;
}

struct HintEntry
{
    u32 uBit;
    char16_t wcGlyph;
    s32 iText;
};
// Different bits may show the same hint: 0x20 and 0x40 both give glyph 0xE802 with text 1421. The
// glyphs are Unicode private-use characters, so the font in use has to supply them.
constexpr HintEntry HINTS[] = {{0x1, 0xE801, 1423},  {0x2, 0xE801, 1422},  {0x4, 0xE801, 1426},
                          {0x8, 0xE801, 1428},  {0x10, 0xE802, 1419}, {0x20, 0xE802, 1421},
                          {0x40, 0xE802, 1421}, {0x80, 0xE804, 1430}, {0x100, 0xE804, 1418}};
// Kept out of the table because this hint shows two glyphs, which SetHint joins itself.
constexpr u32 HINT_SELECT = 0x200;
constexpr char16_t SELECT_GLYPH = 0xE816;
constexpr char16_t SELECT_SECOND_GLYPH = 0xE804;
constexpr s32 SELECT_TEXT = 1418;
constexpr u32 SELECT_TEXT_CHARS = 64;

const char16_t* HintGameText(s32 iText)
{
    // InsertGlyph reads its text at once, so a missing text has to become an empty string here.
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iText);
    return pwcText ? pwcText : u"";
}

// A game text with its first character placeholder (%c or %lc) replaced by the glyph and "%%" by "%"; every
// other character, another placeholder included, is copied as it stands: a text file never acts as a format.
void InsertGlyph(const char16_t* pwcText, char16_t wcGlyph, char16_t* pwcOut, u32 uCapacity)
{
    u32 uOut = 0;
    bool bPlaced = false;
    // One place stays reserved for the terminator, so a long text is cut at uCapacity - 1
    // characters.
    for (const char16_t* pwc = pwcText; *pwc && uOut + 1 < uCapacity; ++pwc)
    {
        // Tested before the placeholders, so that "%%c" comes out as "%c" and does not take the
        // glyph.
        if (pwc[0] == u'%' && pwc[1] == u'%')
        {
            pwcOut[uOut++] = u'%';
            ++pwc;
            continue;
        }
        u32 uLength = 0;
        if (pwc[0] == u'%' && pwc[1] == u'c')
            uLength = 2;
        else if (pwc[0] == u'%' && pwc[1] == u'l' && pwc[2] == u'c')
            uLength = 3;
        if (uLength && !bPlaced)
        {
            pwcOut[uOut++] = wcGlyph;
            // The loop's own step covers the last character: for "%lc Back" the pointer moves 2
            // here and 1 there, leaving " Back" to copy.
            pwc += uLength - 1;
            bPlaced = true;
            continue;
        }
        pwcOut[uOut++] = *pwc;
    }
    if (uCapacity)
        pwcOut[uOut] = 0;
}
} // namespace

// ---- Hint button ----------------------------------------------------------------------------------------------

GLYNT_HUDItem_HintButton::GLYNT_HUDItem_HintButton(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_BufferedTextBox(pxParent, CAPACITY), m_iClass(iClass)
{
    m_xMargins = HS::GetMargin(iClass);
    m_xTextOffset = {m_xMargins.fX, 0.0f};
    m_fMaxScale = HS::GetTextFactor(iClass);
    m_uColour = GLYNT_Font_System::GetColour(3, 1.0f);
    SetHAlign(1);
    SetVAlign(0);
}

void GLYNT_HUDItem_HintButton::SetHint(u32 uHint)
{
    if (uHint != m_uHint)
        MarkDirty();
    m_uHint = uHint;
    if (uHint == HINT_SELECT)
    {
        char16_t awcSecond[SELECT_TEXT_CHARS];
        InsertGlyph(HintGameText(SELECT_TEXT), SELECT_SECOND_GLYPH, awcSecond, SELECT_TEXT_CHARS);
        // The game text goes in as an argument, not as the format. The result is the select glyph,
        // a slash and then the text carrying the second glyph.
        SetText(u"%lc/%ls  ", static_cast<s32>(SELECT_GLYPH), awcSecond);
        return;
    }
    // The background bit has no text of its own. The footer's loop ends below bit 13 and so does
    // not pass it here.
    if (uHint == GLYNT_HUDItem_MenuFooter::HINT_BACKGROUND)
        return;
    for (const HintEntry& rxHint : HINTS)
        if (rxHint.uBit == uHint)
        {
            char16_t awcText[CAPACITY];
            InsertGlyph(HintGameText(rxHint.iText), rxHint.wcGlyph, awcText, CAPACITY);
            SetLiteralText(awcText);
            return;
        }
    TEVRA_FAIL("Invalid hint type.");
}

// ---- Footer ---------------------------------------------------------------------------------------------------

GLYNT_HUDItem_MenuFooter::GLYNT_HUDItem_MenuFooter(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_apxButtons{}, m_iClass(iClass)
{
    m_pxBackground = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    m_pxBackground->SetColour(GLYNT_Font_System::GetColour(11, 0.63f));
    m_pxBackground->SetVisible(false, true);
    // Alignments of the four buttons: the first (or first two) read toward the right edge.
    static constexpr s32 ALIGN[FOOTER_CLASSES][NUM_BUTTONS] = {{1, 1, -1, -1}, {1, -1, -1, -1}, {1, -1, -1, -1}};
    for (u32 u = 0; u < NUM_BUTTONS; ++u)
    {
        GLYNT_HUDItem_HintButton* pxButton = TEVRA_NEW GLYNT_HUDItem_HintButton(this, iClass);
        pxButton->SetLayer(10);
        pxButton->SetVisible(false, true);
        pxButton->m_uFlags |= GLYNT_HUDItem_TextButton::FLAG_SHRINK;
        pxButton->m_fTextScale = HS::GetTextFactor(0);
        pxButton->SetHAlign(ALIGN[FooterClass(iClass)][u]);
        // Relies on the hint slots having consecutive layout ids from FOOTER_HINT_1 on.
        pxButton->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::FOOTER_HINT_1 + static_cast<s32>(u), iClass), true);
        m_apxButtons[u] = pxButton;
    }
    // Comes last because OnRectChanged uses the background and the buttons without a null test.
    MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::FOOTER, iClass), true);
}

void GLYNT_HUDItem_MenuFooter::SetHints(u32 uMask)
{
    if (uMask != m_uHints)
        MarkDirty();
    m_uHints = uMask;
}

bool GLYNT_HUDItem_MenuFooter::OnRectChanged()
{
    m_pxBackground->MoveTo(GetLocalRect(), true);
    m_pxBackground->SetVisible((m_uHints & HINT_BACKGROUND) != 0, true);
    u32 uNext = 0;
    // A mask of 0x105 puts 0x1, 0x4 and 0x100 on buttons 0 to 2 and leaves button 3 to be hidden
    // below. With more than four bits set, the higher ones get no button.
    for (u32 uBit = 0; uBit < NUM_HINT_BITS && uNext < NUM_BUTTONS; ++uBit)
        if (m_uHints & (1u << uBit))
        {
            m_apxButtons[uNext]->SetVisible(true, true);
            m_apxButtons[uNext]->SetHint(1u << uBit);
            ++uNext;
        }
    for (; uNext < NUM_BUTTONS; ++uNext)
        m_apxButtons[uNext]->SetVisible(false, true);
    return GLYNT_HUDItem::OnRectChanged();
}
