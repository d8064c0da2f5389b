#pragma once
// GLYNT_HUDItem_ChatBoxPage: the modal page on the shared desktop in which the local player types a chat line.
// The line itself is the chat system's (it takes the typed keys); the page shows it under a title that follows
// the chat mode (everyone or the team), and closes by accept (the line is sent), by back (the line is dropped), or
// when the typed text has not changed for 10 seconds (the line is sent: a player called away does not leave the
// line open).

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ModalPage.h"

class GLYNT_HUDItem_ChatInput;

class GLYNT_HUDItem_ChatBoxPage : public GLYNT_HUDItem_ModalPage
{
public:
    static constexpr s32 PAGE_TYPE = 7; // frame, title, footer
    static constexpr s32 TEXT_TITLE_ALL = 1054;
    static constexpr s32 TEXT_TITLE_TEAM = 1055;
    static constexpr u32 INPUT_CHARS = 120;
    static constexpr u32 FOOTER_HINTS = 0x40000084u;
    static constexpr f32 IDLE_SEND_SECONDS = 10.0f;

    GLYNT_HUDItem_ChatBoxPage(GLYNT_HUDItem* pxOwner, s32 iClass);

    bool DrawSelf() override { return false; }
    bool UpdateSelf() override;
    GLYNT_HUDInputResult OnAccept() override;
    GLYNT_HUDInputResult OnBack() override;
    void Close() override;
    void Open() override;

    f32 GetIdleTime() const { return m_fIdleTime; }
    bool IsTeamChat() const { return m_bTeamChat; }
    const GLYNT_HUDItem_ChatInput* GetInput() const { return m_pxInput; }

private:
    void SetFooterHints();

    GLYNT_HUDItem_ChatInput* m_pxInput;
    f32 m_fIdleTime = 0.0f;
    s32 m_iLastLength = 0;
    bool m_bTeamChat = false;
    bool m_bSend = false;
};
