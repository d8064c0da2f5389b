#pragma once
// GLYNT_HUDItem_TeamCounter: an icon with a count over it. A new count, a new icon or the counter coming into view
// highlights the count for 2 s.
//
// GLYNT_HUDItem_BombSiteCounter: a side's bomb sites still standing, the icon in the side's colour.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_SimpleTileRect;

class GLYNT_HUDItem_TeamCounter : public GLYNT_HUDItem
{
public:
    static constexpr f32 FLASH_SECONDS = 2.0f;
    static constexpr u32 COUNT_CHARS = 10;
    static constexpr u32 DEFAULT_ICON = 0xE53E1C0E;

    GLYNT_HUDItem_TeamCounter(GLYNT_HUDItem* pxParent, s32 iClass);

    virtual void SetIcon(u32 uKey);
    virtual void SetCount(s32 iCount);

    bool UpdateSelf() override;
    bool OnRectChanged() override;
    void Flash() override;
    void SetVisible(bool bVisible, bool bInstant) override;

    s32 GetCount() const { return m_iCount; }
    f32 GetFlashTime() const { return m_fFlash; }
    const GLYNT_HUDItem_BufferedTextBox* GetCountBox() const { return m_pxCount; }
    const GLYNT_HUDItem_SimpleTileRect* GetIcon() const { return m_pxIcon; }

protected:
    GLYNT_HUDItem_SimpleTileRect* m_pxIcon;
    GLYNT_HUDItem_BufferedTextBox* m_pxCount;

private:
    s32 m_iCount = 0;
    f32 m_fFlash = FLASH_SECONDS;
};

class GLYNT_HUDItem_BombSiteCounter : public GLYNT_HUDItem_TeamCounter
{
public:
    static constexpr u32 ICON = 0x17BEB420;

    GLYNT_HUDItem_BombSiteCounter(GLYNT_HUDItem* pxParent, s32 iTeam, s32 iClass);

    bool UpdateSelf() override;
    s32 GetTeam() const { return m_iTeam; }

private:
    s32 m_iTeam;
};
