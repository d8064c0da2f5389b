#pragma once
// GLYNT_HUDItem_StatPanel: a small panel of the running score of a multiplayer game: a bar across its top 0.4
// filled as far as value / maximum, a marker line on the bar, and below it a mark box, a trend arrow and the value
// (a count, or minutes and seconds). The kinds read their own values from the score system every frame; the base
// shows what it is given.
//
// The team score panels: the score of the local player's side (GLYNT_HUDItem_TeamScorePanel) or the other side's
// (GLYNT_HUDItem_EnemyScorePanel) against the score limit (or, without one, the top score), the bar in the side's
// colours.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_SimpleTileRect;

class GLYNT_HUDItem_StatPanel : public GLYNT_HUDItem
{
public:
    static constexpr u32 BOX_CHARS = 32;
    static constexpr u32 TREND_CHARS = 4;
    static constexpr f32 MARK_FLASH_SECONDS = 2.0f;
    static constexpr s32 TREND_COMPARE = -2;

    GLYNT_HUDItem_StatPanel(GLYNT_HUDItem* pxParent, s32 iClass);

    virtual void SetValue(f32 fValue, f32 fMaximum);
    virtual void SetFormat(bool bAsTime, bool bCountDown, char16_t wcGlyph);
    virtual void SetMarker(f32 fValue);
    // Team 4 or 5 gives the bar that side's colours; any other the neutral ones.
    virtual void SetTeam(s32 iTeam);
    virtual bool IsShown() const { return true; }
    virtual void RefreshText();
    // 0 steady, 1 a slow blink of the fill, 2 a fast one.
    virtual void SetBlinkMode(s32 iMode) { m_iBlinkMode = iMode; }
    // A changed count of marked players flashes the mark box for 2 s; it pulses while the local player is marked.
    virtual void SetPlayerMarks(s32 iCount, bool bIncludesLocal);
    // TREND_COMPARE: the trend follows the value (rising +1, falling -1, else 0).
    virtual s32 GetTrend() const { return TREND_COMPARE; }

    bool UpdateSelf() override;
    bool OnRectChanged() override;

    f32 GetValue() const { return m_fValue; }
    f32 GetMaximum() const { return m_fMaximum; }
    s32 GetShownTrend() const { return m_iTrend; }
    s32 GetBlinkMode() const { return m_iBlinkMode; }
    s32 GetMarkCount() const { return m_iMarkCount; }
    f32 GetMarkFlash() const { return m_fMarkFlash; }
    bool AreMarksLocal() const { return m_bMarksLocal; }
    const GLYNT_HUDItem_BufferedTextBox* GetMarksBox() const { return m_pxMarks; }
    const GLYNT_HUDItem_BufferedTextBox* GetValueBox() const { return m_pxValue; }
    const GLYNT_HUDItem_BufferedTextBox* GetTrendBox() const { return m_pxTrend; }
    const GLYNT_HUDItem_SimpleTileRect* GetBarFill() const { return m_pxFill; }
    const GLYNT_HUDItem_SimpleTileRect* GetBarBackground() const { return m_pxBackground; }
    const GLYNT_HUDItem_SimpleTileRect* GetMarker() const { return m_pxMarker; }

protected:
    GLYNT_HUDItem_BufferedTextBox* m_pxMarks;
    GLYNT_HUDItem_BufferedTextBox* m_pxValue;
    GLYNT_HUDItem_BufferedTextBox* m_pxTrend;
    GLYNT_HUDItem_SimpleTileRect* m_pxBackground;
    GLYNT_HUDItem_SimpleTileRect* m_pxFill;
    GLYNT_HUDItem_SimpleTileRect* m_pxMarker;
    GLYNT_HUDItem_SimpleTileRect* m_pxFrame;
    s32 m_iClass;

private:
    void UpdateMarks(f32 fFrameTime);
    void UpdateBlink(f32 fFrameTime);

    bool m_bDirty = true;
    bool m_bAsTime = false;
    bool m_bCountDown = false;
    char16_t m_wcGlyph = 0;
    s32 m_iTrend = 0;
    f32 m_fPrevious = 0.0f;
    f32 m_fValue = 0.0f;
    f32 m_fMaximum = 0.0f;
    f32 m_fMarkerValue = -1000.0f;
    s32 m_iBlinkMode = 0;
    f32 m_fBlinkPhase = 0.0f;
    s32 m_iMarkCount = -1;
    bool m_bMarksLocal = false;
    f32 m_fMarkFlash = 0.0f;
};

// The score of the local player's side (bOwnSide) or of the other side.
class GLYNT_HUDItem_TeamScorePanel : public GLYNT_HUDItem_StatPanel
{
public:
    GLYNT_HUDItem_TeamScorePanel(GLYNT_HUDItem* pxParent, s32 iClass, bool bOwnSide = true);
    bool UpdateSelf() override;
    bool IsOwnSide() const { return m_bOwnSide; }
    // The side the panel shows (4 or 5) as of its last update; 0 before it knew one.
    s32 GetSideTeam() const { return m_iSideTeam; }

protected:
    // What a kind shows beside the side's score, each frame the side is known.
    virtual void WriteSideExtras(s32 /*iTeam*/) {}

private:
    bool m_bOwnSide;
    s32 m_iSideTeam = 0;
};

class GLYNT_HUDItem_EnemyScorePanel : public GLYNT_HUDItem_TeamScorePanel
{
public:
    GLYNT_HUDItem_EnemyScorePanel(GLYNT_HUDItem* pxParent, s32 iClass)
        : GLYNT_HUDItem_TeamScorePanel(pxParent, iClass, false)
    {
    }
};
