#pragma once
// The pause desktops' interrupt pages: small modal pages over the player's page while something outside the menu
// has to happen. The controller-idle page shows how long the player has before an idle controller is removed
// from the game, and a warning once it has been idle for the warning time; the connection-problems page says
// that the host is not answering.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ModalPage.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_TimeBarPanel;

class GLYNT_HUDItem_ControllerIdlePage : public GLYNT_HUDItem_ModalPage
{
public:
    static constexpr s32 PAGE_TYPE = 3;
    static constexpr s32 TEXT_TITLE = 1432;
    static constexpr s32 TEXT_WARNING = 1433;
    static constexpr u32 TEXT_CHARS = 64;

    GLYNT_HUDItem_ControllerIdlePage(GLYNT_HUDItem* pxOwner, s32 iClass);

    bool UpdateSelf() override;
    void Open() override;

    // The bar and the warning for a player idle this many seconds, against the core data's idle times.
    void ShowIdleTime(f32 fIdleSeconds);
    // No player to watch: an empty bar and no warning.
    void ShowNoPlayer();

    GLYNT_HUDItem_TimeBarPanel* GetTimeBar() const { return m_pxTimeBar; }
    const GLYNT_HUDItem_BufferedTextBox* GetTextBox() const { return m_pxText; }

private:
    GLYNT_HUDItem_TimeBarPanel* m_pxTimeBar;
    GLYNT_HUDItem_BufferedTextBox* m_pxText;
};

class GLYNT_HUDItem_ConnectionProblemsPage : public GLYNT_HUDItem_ModalPage
{
public:
    static constexpr s32 PAGE_TYPE = 3;
    static constexpr s32 TEXT_TITLE = 1053;

    GLYNT_HUDItem_ConnectionProblemsPage(GLYNT_HUDItem* pxOwner, s32 iClass);
};
