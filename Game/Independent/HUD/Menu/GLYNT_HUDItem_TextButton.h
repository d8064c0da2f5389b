#pragma once
// Text on the menu desktop: the text button draws one wide string fitted, aligned and coloured into its
// rectangle; the buffered box keeps its own fixed-size buffer filled by printf-style formats, the localised box
// shows a text by ID, and the value text is a buffered box its page writes, with a tag the page knows it by.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

#include <cstdarg>

class GLYNT_HUDItem_TextButton : public GLYNT_HUDItem
{
public:
    // The flags the button sets and reads itself; the whole word goes to the font system.
    static constexpr u32 FLAG_LEFT = 0x2;
    static constexpr u32 FLAG_CENTRE = 0x4;
    static constexpr u32 FLAG_RIGHT = 0x8;
    static constexpr u32 FLAG_BOTTOM = 0x20;
    static constexpr u32 FLAG_MIDDLE = 0x40;
    static constexpr u32 FLAG_NO_FIT = 0x80; // also: the text wraps
    static constexpr u32 FLAG_HIDDEN = 0x400;
    static constexpr u32 FLAG_SHRINK = 0x20000;
    static constexpr u32 FLAG_GROW = 0x40000;
    static constexpr u32 DEFAULT_FLAGS = 0x22144;
    static constexpr s32 GAME_FONT = 2;

    explicit GLYNT_HUDItem_TextButton(GLYNT_HUDItem* pxParent);

    bool DrawSelf() override;
    virtual const char16_t* GetText() const;
    virtual void ClearText();

    // Negative: left (top), 0: centre (middle), positive: right (bottom).
    void SetHAlign(s32 iAlign);
    void SetVAlign(s32 iAlign);
    // The height the text needs at its text scale: of one line ("W") unless the text wraps, then of the text
    // inside the margins.
    f32 MeasureTextHeight() const;
    // The screen-size class's text factor as the text scale and its margins.
    void TakeClassSettings(s32 iClass);

    u32 m_uFlags = DEFAULT_FLAGS;
    s32 m_iFont;
    u32 m_uColour;
    f32 m_fMinScale = 0.3f;
    f32 m_fMaxScale = 3.0f;
    f32 m_fTextScale = 1.0f;
    f32 m_fDrawnScale = 1.0f;
    f32 m_fDrawFactor = 1.0f;
    GLYNT_HUDPoint m_xTextOffset = {2.0f, 0.0f};
    GLYNT_HUDPoint m_xMargins = {2.0f, 2.0f};

private:
    // The scale the text is drawn at in the pixel rectangle: the text scale, fitted when the flags ask.
    f32 FitScale(const char16_t* pwcText, const f32 afRect[4]) const;
};

class GLYNT_HUDItem_BufferedTextBox : public GLYNT_HUDItem_TextButton
{
public:
    // A capacity of 0 gives no buffer: the box then shows nothing and ignores SetText.
    GLYNT_HUDItem_BufferedTextBox(GLYNT_HUDItem* pxParent, u32 uCapacity);
    ~GLYNT_HUDItem_BufferedTextBox() override;

    const char16_t* GetText() const override;
    void ClearText() override;
    // Formats into the buffer, cut to its capacity.
    virtual void SetTextV(const char16_t* pwcFormat, va_list xArgs);
    void SetText(const char16_t* pwcFormat, ...);
    // The text as it stands, never read as a format.
    void SetLiteralText(const char16_t* pwcText);
    u32 GetCapacity() const { return m_uCapacity; }

private:
    u32 m_uCapacity;
    char16_t* m_pwcBuffer = nullptr;
};

class GLYNT_HUDItem_LocalisedTextBox : public GLYNT_HUDItem_TextButton
{
public:
    // Page 0: the game texts; text 0 there shows a single space.
    GLYNT_HUDItem_LocalisedTextBox(GLYNT_HUDItem* pxParent, s32 iTextID, u32 uPageID);

    const char16_t* GetText() const override;
    void ClearText() override;
    void SetTextID(s32 iTextID, u32 uPageID);
    s32 GetTextID() const { return m_iTextID; }

private:
    s32 m_iTextID;
    u32 m_uPageID;
};

class GLYNT_HUDItem_ValueText : public GLYNT_HUDItem_BufferedTextBox
{
public:
    GLYNT_HUDItem_ValueText(GLYNT_HUDItem* pxParent, s32 iTag, u32 uCapacity)
        : GLYNT_HUDItem_BufferedTextBox(pxParent, uCapacity), m_iTag(iTag)
    {
    }
    s32 GetTag() const { return m_iTag; }

private:
    s32 m_iTag;
};
