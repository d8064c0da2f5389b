#pragma once
// GLYNT_HUDItem_SharedPauseDesktop: the pages every local player shares (the game page, "Pause", connection
// problems, the chat box), drawn over the whole screen above the players' desktops.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Desktop.h"

class GLYNT_HUDItem_SharedPauseDesktop : public GLYNT_HUDItem_Desktop
{
public:
    static constexpr s32 LAYER_SHARED = 1000;
    // The item player of the shared desktop outside an external-network game.
    static constexpr s32 SHARED_PLAYER = 5;

    GLYNT_HUDItem_SharedPauseDesktop(GLYNT_HUDItem* pxParent, s32 iPlayerCount, bool bWithPages, bool bWithChat);

    void Open() override;
    // The chat page opens while the chat line is open.
    bool UpdateSelf() override;

    // Whether its front page, or the front page of its game page, is modal.
    bool IsActive() const;

    GLYNT_HUDItem_MenuPage* GetGamePage() const { return m_pxGamePage; }
    GLYNT_HUDItem_MenuPage* GetPausePage() const { return m_pxPausePage; }
    GLYNT_HUDItem_MenuPage* GetConnectionPage() const { return m_pxConnectionPage; }
    GLYNT_HUDItem_MenuPage* GetChatPage() const { return m_pxChatPage; }

private:
    [[maybe_unused]] s32 m_iPlayerCount;
    GLYNT_HUDItem_MenuPage* m_pxGamePage = nullptr;
    GLYNT_HUDItem_MenuPage* m_pxPausePage = nullptr;
    GLYNT_HUDItem_MenuPage* m_pxConnectionPage = nullptr;
    GLYNT_HUDItem_MenuPage* m_pxChatPage = nullptr;
};
