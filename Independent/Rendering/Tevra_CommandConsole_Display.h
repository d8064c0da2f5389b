#pragma once
// The engine's console display: a half-transparent panel that slides down from the top of the screen (800 pixels
// a second, to at most 400 pixels), the input line with a blinking cursor, and the newest output lines above it
// (a window of 14 that Page Up and Page Down move by 10). The panel's texture "\console\consbk.dds" slides down
// with it; without it the panel is plain.

#include "Independent/Console/Tevra_CommandConsole_IO.h"

class Tevra_CommandConsole_Display : public Tevra_CommandConsole_IO
{
public:
    static constexpr f32 MAX_HEIGHT = 400.0f;
    static constexpr f32 SLIDE_SPEED = 800.0f;
    static constexpr f32 BLINK_OFF_SECONDS = 0.65f;
    static constexpr f32 BLINK_ON_SECONDS = 0.2f;
    static constexpr u32 VISIBLE_LINES = 14;
    static constexpr u32 PAGE_LINES = 10;
    static constexpr u32 CURSOR_COLOUR = 0xFFEF2222;
    static constexpr u32 TEXT_COLOUR = 0xFF000000;
    static constexpr s32 TEXTURE_NOT_REQUESTED = -2;

    ~Tevra_CommandConsole_Display() override;
    void Reset() override;
    void Update() override;
    // The same with a given frame time.
    void UpdateBy(f32 fSeconds);
    void Draw() override;
    bool CanBeHidden() override { return true; }
    void SetDown(bool bDown, bool bInstant) override;
    bool HandlesInput() override { return false; }
    void InputUpdate(KeyFunction) override {}
    bool KeepsOutput() override { return false; }
    void Output(const char16_t*) override {}
    void ClearOutput() override {}
    void SetFirstLine(bool bDown, bool bToEnd) override;
    void SetFontScale(f32 fScale) override { m_fFontScale = fScale; }
    f32 GetFontScale() override { return m_fFontScale; }
    void SetTextBorder(f32 fBorder) override { m_fTextBorder = fBorder; }
    f32 GetTextBorder() override { return m_fTextBorder; }
    void SetBackgroundTexture(s32 iTextureIndex) override { m_iBackgroundTexture = iTextureIndex; }
    void SetBackgroundColour(u32 uARGB) override { m_uBackgroundColour = uARGB; }
    bool SetFont(s32 iFontHandle) override;
    void SetFontName(const char* pcFontName) override;
    u32 FitText(const char16_t* pwcText) override;

    f32 GetPosY() const { return m_fPosY; }
    bool IsCursorOn() const { return m_fCursorOnTime > 0.0f; }
    u32 GetFirstLine() const { return m_uFirstLine; }
    s32 GetBackgroundTexture() const { return m_iBackgroundTexture; }

private:
    f32 TargetHeight() const;
    void SelectFont();

    bool m_bDown = false;
    f32 m_fPosY = 0.0f;
    u32 m_uFirstLine = 0;
    f32 m_fTextBorder = 0.25f;
    s32 m_iBackgroundTexture = TEXTURE_NOT_REQUESTED;
    u32 m_uBackgroundColour = 0xC0FFFFFF;
    s32 m_iFont = -1;
    char m_acFontName[100] = {};
    f32 m_fFontScale = 0.75f;
    f32 m_fTimeUntilNextBlink = BLINK_OFF_SECONDS;
    f32 m_fCursorOnTime = 0.0f;
};
