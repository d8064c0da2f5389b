/*
 * Holds the pages that all local players share and answers whether a modal one is in front. The
 * pages exist only when the constructor is asked for them, so their pointers are tested before
 * use. Open brings up the game page, and UpdateSelf opens the chat page once the comms system is
 * open.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_SharedPauseDesktop.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ChatBoxPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GamePage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_InterruptPages.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NamedPage.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Network.h"

GLYNT_HUDItem_SharedPauseDesktop::GLYNT_HUDItem_SharedPauseDesktop(GLYNT_HUDItem* pxParent, s32 iPlayerCount,
                                                                   bool bWithPages, bool bWithChat)
    : GLYNT_HUDItem_Desktop(pxParent, VIEWPORT_FULL, 0, true), m_iPlayerCount(iPlayerCount)
{
    SetLayer(LAYER_SHARED);
    const s32 iClass = GetClassForPlayerCount(iPlayerCount);
    if (bWithPages)
    {
        m_pxGamePage = TEVRA_NEW GLYNT_HUDItem_GamePage(this, iClass, iPlayerCount);
        m_pxPausePage = TEVRA_NEW GLYNT_HUDItem_NamedPage(u"Pause", this, iClass);
        m_pxConnectionPage = TEVRA_NEW GLYNT_HUDItem_ConnectionProblemsPage(this, iClass);
        if (bWithChat)
            m_pxChatPage = TEVRA_NEW GLYNT_HUDItem_ChatBoxPage(this, iClass);
    }
    // In an external-network game the item player is this machine's client guid, otherwise the
    // fixed SHARED_PLAYER.
    SetPlayer(Tevra_Network::IsExternalNetworkActive() ? static_cast<s32>(Tevra_Network::GetClientGuid())
                                                       : SHARED_PLAYER);
}

void GLYNT_HUDItem_SharedPauseDesktop::Open()
{
    GLYNT_HUDItem_Desktop::Open();
    if (m_pxGamePage)
        SetChildPageOpen(m_pxGamePage, true);
}

bool GLYNT_HUDItem_SharedPauseDesktop::UpdateSelf()
{
    // The IsOpen test keeps a page that is already open from being opened again at each update.
    if (m_pxChatPage && !m_pxChatPage->IsOpen() && Tevra_Multiplayer_Comms_System::IsOpen())
        SetChildPageOpen(m_pxChatPage, true);
    return GLYNT_HUDItem_Desktop::UpdateSelf();
}

bool GLYNT_HUDItem_SharedPauseDesktop::IsActive() const
{
    const GLYNT_HUDItem_MenuPage* pxFront = GetFrontPage();
    if (pxFront && pxFront->IsModal())
        return true;
    // The game page has a front page of its own, so a modal page inside it counts even when the
    // desktop's front page is not modal.
    const GLYNT_HUDItem_MenuPage* pxGameFront = m_pxGamePage ? m_pxGamePage->GetFrontPage() : nullptr;
    return pxGameFront && pxGameFront->IsModal();
}
