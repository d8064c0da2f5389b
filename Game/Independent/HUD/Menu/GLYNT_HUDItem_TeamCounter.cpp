/*
 * Draws an icon with a number over it and highlights the number for a while after something
 * changes. One timer, m_fFlash, links the methods: the setters and SetVisible wind it up, and
 * UpdateSelf runs it down and turns it into the text box's focus. The bomb-site version recounts
 * its number from the live entity list at each update, then lets the base class run the highlight.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TeamCounter.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"

GLYNT_HUDItem_TeamCounter::GLYNT_HUDItem_TeamCounter(GLYNT_HUDItem* pxParent, s32 iClass) : GLYNT_HUDItem(pxParent)
{
    m_pxIcon = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    m_pxIcon->SetTile(DEFAULT_ICON);
    m_pxIcon->SetKeepAspect(true);
    m_pxCount = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, COUNT_CHARS);
    m_pxCount->TakeClassSettings(iClass);
    // Has to agree with the initial m_iCount of 0: SetCount returns early on an equal count, so a
    // first SetCount(0) would write nothing.
    m_pxCount->SetText(u"%d", 0);
}

void GLYNT_HUDItem_TeamCounter::SetIcon(u32 uKey)
{
    const s32 iHandle = m_pxIcon->GetTileHandle();
    m_pxIcon->SetTile(uKey);
    // Tile handles are compared, not keys, so an icon that resolves to the tile already shown does
    // not restart the highlight.
    if (m_pxIcon->GetTileHandle() != iHandle)
        m_fFlash = FLASH_SECONDS;
}

void GLYNT_HUDItem_TeamCounter::SetCount(s32 iCount)
{
    if (iCount == m_iCount)
        return;
    m_iCount = iCount;
    m_fFlash = FLASH_SECONDS;
    m_pxCount->SetText(u"%d", iCount);
}

void GLYNT_HUDItem_TeamCounter::Flash()
{
    m_fFlash = FLASH_SECONDS;
}

void GLYNT_HUDItem_TeamCounter::SetVisible(bool bVisible, bool bInstant)
{
    // Asked before the base call changes the visibility; showing a counter that is already visible
    // does not flash it.
    if (bVisible && !IsVisible())
        Flash();
    GLYNT_HUDItem::SetVisible(bVisible, bInstant);
}

bool GLYNT_HUDItem_TeamCounter::OnRectChanged()
{
    const GLYNT_HUDRect xLocal = GetLocalRect();
    m_pxIcon->MoveTo(xLocal, true);
    m_pxCount->MoveTo(xLocal, true);
    return GLYNT_HUDItem::OnRectChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_TeamCounter::UpdateSelf
//   The count is highlighted (focused) while the flash runs.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_TeamCounter::UpdateSelf()
{
    if (m_fFlash > 0.0f)
    {
        m_fFlash -= Tevra_Timers::GetFrameTime();
        if (m_fFlash < 0.0f)
            m_fFlash = 0.0f;
        // Also set on the update that brings the timer to 0, so the focus goes one update later: 2
        // s at 0.5 s a frame gives four focused updates, and the fifth clears it.
        m_pxCount->SetFocused(true);
    }
    else
        m_pxCount->SetFocused(false);
    return GLYNT_HUDItem::UpdateSelf();
}

// ---- Bomb sites ----------------------------------------------------------------------------------------------

GLYNT_HUDItem_BombSiteCounter::GLYNT_HUDItem_BombSiteCounter(GLYNT_HUDItem* pxParent, s32 iTeam, s32 iClass)
    : GLYNT_HUDItem_TeamCounter(pxParent, iClass), m_iTeam(iTeam)
{
    SetIcon(ICON);
    // The team number is used directly as the text type that picks the colour.
    m_pxIcon->SetColour(GLYNT_Font_System::GetTextTypeColour(iTeam, 1.0f));
}

bool GLYNT_HUDItem_BombSiteCounter::UpdateSelf()
{
    s32 iSites = 0;
    for (Tevra_HashedList<GLYNT_ClientEntity_MPBombSite>::Iterator xIt(&GLYNT_ClientEntity_MPBombSite::GetList(), true);
         !xIt.Done(); xIt.Next())
        if (const GLYNT_ClientEntity_MPBombSite* pxSite = xIt.GetCurrent();
            pxSite && pxSite->IsActive() && pxSite->GetOwningTeam() == m_iTeam)
            ++iSites;
    // Comes before the base update, so a changed number is highlighted in the same frame.
    SetCount(iSites);
    return GLYNT_HUDItem_TeamCounter::UpdateSelf();
}
