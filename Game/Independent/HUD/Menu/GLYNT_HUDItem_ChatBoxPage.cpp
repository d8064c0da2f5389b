#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ChatBoxPage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameTextKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"

namespace
{
using Comms = Tevra_Multiplayer_Comms_System;

const char16_t* ChatTitle(s32 iTextID)
{
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    return pwcText ? pwcText : u"";
}

s32 ChatLength(const char16_t* pwcText)
{
    s32 iLength = 0;
    while (pwcText && pwcText[iLength])
        ++iLength;
    return iLength;
}
} // namespace

GLYNT_HUDItem_ChatBoxPage::GLYNT_HUDItem_ChatBoxPage(GLYNT_HUDItem* pxOwner, s32 iClass)
    : GLYNT_HUDItem_ModalPage(u"ChatBox", pxOwner, iClass, PAGE_TYPE)
{
    SetTitle(ChatTitle(TEXT_TITLE_ALL));
    m_pxInput = TEVRA_NEW GLYNT_HUDItem_ChatInput(this, iClass, INPUT_CHARS);
    if (m_pxInput)
    {
        m_pxInput->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::CHAT_INPUT, iClass), true);
    }
    SetFooterHints();
}

void GLYNT_HUDItem_ChatBoxPage::SetFooterHints()
{
    if (GLYNT_HUDItem* pxFooter = GetFooter())
        static_cast<GLYNT_HUDItem_MenuFooter*>(pxFooter)->SetHints(FOOTER_HINTS);
}

void GLYNT_HUDItem_ChatBoxPage::Open()
{
    m_fIdleTime = 0.0f;
    m_iLastLength = 0;
    m_bSend = false;
    SetFooterHints();
    GLYNT_HUDItem_ModalPage::Open();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ChatBoxPage::UpdateSelf
//   The title follows the chat mode; each change of the typed text starts the 10 s again, and when they pass
//   the line goes as it stands. A line the chat system closed itself (Enter or Escape typed) closes the page.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ChatBoxPage::UpdateSelf()
{
    if (IsOpen())
    {
        m_bTeamChat = Comms::GetMode() == Comms::MODE_TEAMTALK;
        SetTitle(ChatTitle(m_bTeamChat ? TEXT_TITLE_TEAM : TEXT_TITLE_ALL));
        const char16_t* pwcLine = Comms::IsOpen() ? Comms::GetLine() : u"";
        const s32 iLength = ChatLength(pwcLine);
        m_fIdleTime = iLength == m_iLastLength ? m_fIdleTime + Tevra_Timers::GetFrameTime() : 0.0f;
        m_iLastLength = iLength;
        if (!Comms::IsOpen())
            Close();
        else if (m_fIdleTime > IDLE_SEND_SECONDS)
        {
            m_bSend = true;
            Close();
        }
    }
    return GLYNT_HUDItem_ModalPage::UpdateSelf();
}

GLYNT_HUDInputResult GLYNT_HUDItem_ChatBoxPage::OnAccept()
{
    m_bSend = true;
    Close();
    return GLYNT_HUDItem_MenuPage::OnAccept();
}

GLYNT_HUDInputResult GLYNT_HUDItem_ChatBoxPage::OnBack()
{
    m_bSend = false;
    Close();
    return GLYNT_HUDItem_MenuPage::OnBack();
}

void GLYNT_HUDItem_ChatBoxPage::Close()
{
    m_fIdleTime = 0.0f;
    m_iLastLength = 0;
    // Enter sends the typed line, Escape drops it; a line already closed has nothing to send, and a page that was
    // not open has no line of its own.
    if (IsOpen() && Comms::IsOpen())
        Comms::HandleSpecialKey(m_bSend ? Tevra_Input::KEY_ENTER : Tevra_Input::KEY_ESCAPE);
    m_bSend = false;
    GLYNT_HUDItem_ModalPage::Close();
}
