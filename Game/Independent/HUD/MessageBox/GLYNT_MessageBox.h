#pragma once
// A message box: a rectangle over the 3D view that stacks up to 32 lines from its top down. The oldest line (the
// head) counts down and leaves, and the others rise to take its place; only the lines that fit are drawn, and
// only drawn lines count down, so a busy feed shortens its head to its linger time instead of overflowing.
//
// The rectangle is in fractions of the title-safe area; the backdrops of kinds 1 and 2 read the same values as
// fractions of the whole screen. Five kinds: game info (1), subtitles (2), bulletin (3), notice (4) and the event
// feed (5).

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_Text.h"

class GLYNT_MessageBox
{
public:
    static constexpr s32 MAX_LINES = 32;

    GLYNT_MessageBox(s32 iKind, s32 iPlayer);
    virtual ~GLYNT_MessageBox();
    GLYNT_MessageBox(const GLYNT_MessageBox&) = delete;
    GLYNT_MessageBox& operator=(const GLYNT_MessageBox&) = delete;

    virtual void Update(const GLYNT_MessageBox_FrameTimes& rxTimes);
    virtual void Draw(const GLYNT_MessageBox_FrameTimes& rxTimes);
    virtual void Clear();
    virtual bool AddLine(const GLYNT_MessageBox_TextEntry& rxEntry, u32 uParameter, f32 fMinimumSeconds);
    virtual void SetRect(const f32* pfRect);
    // Grows or moves the rectangle so that exactly n lines of the box's style fit.
    virtual void FitLines(s32 iLines);
    virtual void SetStyle(const GLYNT_MessageBox_TextStyle& rxStyle) { m_xStyle = rxStyle; }
    // The text of a line drawn last frame (or added since); empty beyond them.
    virtual const char16_t* GetLineText(s32 iIndex) const;
    virtual void DrawBackdrop() {}

    s32 GetKind() const { return m_iKind; }
    s32 GetPlayer() const { return m_iPlayer; }
    s32 GetLineCount() const { return m_iLineCount; }
    s32 GetVisibleCount() const { return m_iVisibleCount; }
    s32 GetLinesToFit() const { return m_iLinesToFit; }
    const f32* GetRect() const { return m_afRect; }
    const GLYNT_MessageBox_TextStyle& GetStyle() const { return m_xStyle; }
    const GLYNT_MessageBox_TextDynamic* GetLine(s32 iIndex) const;
    f32 GetNextLineY() const { return m_fNextLineY; }
    // Whether the box speaks for the whole machine's players: one local player, or a shared box.
    bool PlaysSounds() const;

    // The part of the screen a local player's view takes, and a rectangle of that view mapped to the screen.
    static void GetPlayerViewRect(s32 iPlayer, f32* pfRect);
    static void MapToPlayerView(s32 iPlayer, f32 fLeft, f32 fTop, f32 fRight, f32 fBottom, f32* pfRect);
    // Whether a player's Playing overlay came up too recently for his boxes to show (split screens only); the
    // game installs the answer, none means never.
    using OverlayRecentHook = bool (*)(s32 iPlayerIndex);
    static void SetOverlayRecentHook(OverlayRecentHook pfnHook);

protected:
    GLYNT_MessageBox_TextStyle m_xStyle;
    f32 m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};

private:
    void RemoveExpired();

    s32 m_iKind;
    s32 m_iPlayer;
    f32 m_fNextLineY = 0.0f;
    GLYNT_MessageBox_TextDynamic* m_apxLines[MAX_LINES] = {};
    s32 m_iLineCount = 0;
    s32 m_iVisibleCount = 0;
    s32 m_iLinesToFit = 0;
};

class GLYNT_MessageBox_GameInfo : public GLYNT_MessageBox
{
public:
    static constexpr u32 TILE_KEY = 0x197860A5;
    GLYNT_MessageBox_GameInfo(s32 iPlayer, bool bCompetitive);
    void Update(const GLYNT_MessageBox_FrameTimes& rxTimes) override;
    void DrawBackdrop() override;
    // Whether the last kind-1 box updated holds a line (the HUD's action prompt makes way for it).
    static bool IsShowingText();

private:
    s32 m_iTile;
};

class GLYNT_MessageBox_Subtitles : public GLYNT_MessageBox
{
public:
    static constexpr u32 TILE_KEY_LEFT = 0x0D462C08;
    static constexpr u32 TILE_KEY_RIGHT = 0x96A3F745;
    explicit GLYNT_MessageBox_Subtitles(s32 iPlayer);
    void DrawBackdrop() override;

private:
    s32 m_iTileLeft;
    s32 m_iTileRight;
};

class GLYNT_MessageBox_Bulletin : public GLYNT_MessageBox
{
public:
    explicit GLYNT_MessageBox_Bulletin(s32 iPlayer);
};

class GLYNT_MessageBox_Notice : public GLYNT_MessageBox
{
public:
    explicit GLYNT_MessageBox_Notice(s32 iPlayer);
};

class GLYNT_MessageBox_EventFeed : public GLYNT_MessageBox
{
public:
    explicit GLYNT_MessageBox_EventFeed(s32 iPlayer);
};
