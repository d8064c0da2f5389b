/*
 * Runs the end-of-game results as a sequence of three states: waiting for the award data, the
 * player's outcome text, then the scoreboard, where the sequence ends. UpdateSelf adds the frame
 * time and calls the current state's method, whose entry block runs while m_bEntered is false.
 * GoToState clears that flag and the time, so a state prepares itself on the update after the
 * change. Server status and restart requests come through hooks, which have to be set for either
 * to work.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_AwardPage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreBoard.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreboardPanel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// Shared by all award pages; a null entry is allowed and counts as no server or no restart.
GLYNT_HUDItem_AwardPage::Hooks s_xAwardPageHooks;

constexpr f32 AWARD_OUTCOME_SCALES[3] = {2.0f, 1.75f, 1.0f};

bool AwardPageOnServer()
{
    return s_xAwardPageHooks.pfnIsGameRunningOnServer && s_xAwardPageHooks.pfnIsGameRunningOnServer();
}
} // namespace

void GLYNT_HUDItem_AwardPage::SetHooks(const Hooks& rxHooks)
{
    s_xAwardPageHooks = rxHooks;
}

GLYNT_HUDItem_AwardPage::GLYNT_HUDItem_AwardPage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"Awards", pxParent, iClass, PART_FRAME), m_iClass(iClass)
{
    if (pxParent)
        MoveTo(pxParent->GetLocalRect(), true);
    const char16_t* pwcTitle = GLYNT_Text_Enums::GetText(TEXT_TITLE);
    SetTitle(pwcTitle ? pwcTitle : u"");
    m_pxPanel = TEVRA_NEW GLYNT_HUDItem_ScoreboardPanel(this, iClass);
    m_pxOutcome = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, OUTCOME_CAPACITY);
    if (m_pxOutcome)
    {
        m_pxOutcome->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::OWN_AWARDS_TEXT, iClass), true);
        SetOutcomeScale();
    }
    const bool bOnServer = AwardPageOnServer();
    SetFooterHints(bOnServer ? HINTS_ON_SERVER : 0u, bOnServer);
    // Both parts start hidden; the states show them when due.
    if (m_pxPanel)
        m_pxPanel->SetVisible(false, true);
    if (m_pxOutcome)
        m_pxOutcome->SetVisible(false, true);
}

void GLYNT_HUDItem_AwardPage::SetOutcomeScale()
{
    // A class outside 0..2 takes the first scale, 2.0, instead of reading past the table. The
    // callers check m_pxOutcome, which must not be null here.
    const f32 fScale = AWARD_OUTCOME_SCALES[m_iClass >= 0 && m_iClass < 3 ? m_iClass : 0];
    m_pxOutcome->m_fTextScale = fScale;
    m_pxOutcome->m_fMaxScale = fScale;
}

void GLYNT_HUDItem_AwardPage::SetFooterHints(u32 uHints, bool bShown)
{
    if (GLYNT_HUDItem_MenuFooter* pxFooter = static_cast<GLYNT_HUDItem_MenuFooter*>(GetFooter()))
        pxFooter->SetHints(uHints);
    SetPartFlag(PART_FOOTER, bShown);
}

bool GLYNT_HUDItem_AwardPage::GetOutcomeText(s32 iPlayer, char16_t* pwcOut, u32 uCapacity)
{
    if (!pwcOut || uCapacity == 0)
        return false;
    // Emptied first, so a false answer from here on still leaves a terminated string.
    pwcOut[0] = 0;
    const s32 iText = GLYNT_Awards_System::GetEndOfGameTextId(static_cast<Tevra_Guid>(iPlayer));
    const char16_t* pwcText = iText >= 0 ? GLYNT_Text_Enums::GetText(iText) : nullptr;
    if (!pwcText || !pwcText[0])
        return false;
    // Given as an argument and not as the format, so a percent sign in the text is shown as it is.
    Tevra_String::PrintfWide(pwcOut, u"%ls", uCapacity, true, pwcText);
    return true;
}

void GLYNT_HUDItem_AwardPage::GoToState(s32 iState, bool bForce)
{
    // A repeated request for the current state must not restart its clock or its entry, unless
    // forced.
    if (!bForce && iState == m_iState)
        return;
    m_iState = iState;
    m_bEntered = false;
    m_fTimeInState = 0.0f;
}

void GLYNT_HUDItem_AwardPage::Open()
{
    m_iState = STATE_WAITING;
    m_bEntered = false;
    m_fTimeInState = 0.0f;
    m_bRestartRequested = false;
    // Without a network there is no game to have results of: sample ones stand in.
    if (!Tevra_Network::IsNetworkInitialised())
        GLYNT_Awards_System::FillTestAwards();
    GLYNT_HUDItem_MenuPage::Open();
    // Set a second time so that the page starts in waiting at time zero, whatever the base Open
    // ran in between.
    m_iState = STATE_WAITING;
    m_bEntered = false;
    m_fTimeInState = 0.0f;
    if (m_pxPanel)
        m_pxPanel->RequestRefresh();
}

void GLYNT_HUDItem_AwardPage::UpdateWaiting()
{
    if (!m_bEntered)
    {
        SetPartFlag(PART_FOOTER, false);
        if (m_pxPanel)
            m_pxPanel->SetVisible(false, true);
        if (m_pxOutcome)
            m_pxOutcome->SetVisible(false, true);
        m_bEntered = true;
    }
    // Without a network there is no data to wait for, so the page moves on at once. GoToState
    // zeroes the time, which keeps the timeout below from also firing and skipping the outcome.
    if (GLYNT_Awards_System::IsHeadReceived() || !Tevra_Network::IsNetworkInitialised())
        GoToState(STATE_OUTCOME);
    if (m_fTimeInState > WAIT_SECONDS)
        GoToState(STATE_SCOREBOARD);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_AwardPage::UpdateOutcome
//   The entry is tried each update until the player's text is there; after 5 s the scoreboard comes either way.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_AwardPage::UpdateOutcome()
{
    if (!m_bEntered)
    {
        SetPartFlag(PART_FOOTER, false);
        if (m_pxPanel)
            m_pxPanel->SetVisible(false, true);
        if (m_pxOutcome)
        {
            m_pxOutcome->SetVisible(true, true);
            m_pxOutcome->ClearText();
            SetOutcomeScale();
        }
        // Gives up on a text that has not come. The clock runs from entry to the state, so a text
        // found after 4 s shows for about 1 s.
        if (m_fTimeInState > OUTCOME_SECONDS)
        {
            GoToState(STATE_SCOREBOARD);
            return;
        }
        char16_t awcText[64];
        if (GetOutcomeText(GetPlayer(), awcText, 64))
        {
            if (m_pxOutcome)
                m_pxOutcome->SetLiteralText(awcText);
            if (Tevra_Network::IsNetworkInitialised())
                GLYNT_HUD_Sounds::PlayOneShot(SOUND_OUTCOME, 1.0f);
            // Stops the retries and keeps the sound from playing on every update.
            m_bEntered = true;
        }
    }
    if (m_pxOutcome && m_fTimeInState > OUTCOME_SECONDS)
        GoToState(STATE_SCOREBOARD);
}

void GLYNT_HUDItem_AwardPage::UpdateScoreboard()
{
    if (!m_bEntered)
    {
        if (Tevra_Network::IsNetworkInitialised())
            GLYNT_HUD_Sounds::PlayOneShot(SOUND_SCOREBOARD, 1.0f);
        if (m_pxOutcome)
            m_pxOutcome->SetVisible(false, true);
        if (m_pxPanel)
        {
            m_pxPanel->SetVisible(true, true);
            m_pxPanel->RequestRefresh();
        }
        m_bEntered = true;
        SetPartFlag(PART_FOOTER, true);
    }
    // The selected row of another player on voice chat offers to mute him, or to hear him again.
    const u32 uVoice = GLYNT_HUDItem_ScoreboardPage::GetVoiceHint(m_pxPanel ? m_pxPanel->GetSelectedRow() : nullptr);
    // Written every update, as the selected row and the server status can change while the board
    // is up.
    if (GLYNT_HUDItem_MenuFooter* pxFooter = static_cast<GLYNT_HUDItem_MenuFooter*>(GetFooter()))
        pxFooter->SetHints((AwardPageOnServer() ? HINTS_ON_SERVER : HINTS) | uVoice);
}

bool GLYNT_HUDItem_AwardPage::UpdateSelf()
{
    // Added before the state runs, so a state's first update already sees one frame of time.
    m_fTimeInState += Tevra_Timers::GetFrameTime();
    switch (m_iState)
    {
    case STATE_WAITING: UpdateWaiting(); break;
    case STATE_OUTCOME: UpdateOutcome(); break;
    case STATE_SCOREBOARD: UpdateScoreboard(); break;
    default: TEVRA_FAIL("Invalid state"); break;
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

GLYNT_HUDItem* GLYNT_HUDItem_AwardPage::GetFocusTarget()
{
    switch (m_iState)
    {
    // Nothing on the page takes focus while it waits.
    case STATE_WAITING: return nullptr;
    case STATE_OUTCOME: return m_pxOutcome ? m_pxOutcome->GetFocusTarget() : nullptr;
    case STATE_SCOREBOARD: return m_pxPanel ? m_pxPanel->GetFocusTarget() : nullptr;
    default: TEVRA_FAIL("Invalid state"); return nullptr;
    }
}

GLYNT_HUDInputResult GLYNT_HUDItem_AwardPage::OnAccept()
{
    // Asks for a restart only on the scoreboard, whose state value has to stay above
    // STATE_OUTCOME. The hook's answer is kept, so a refusal lets the next accept ask again and a
    // success blocks repeats until Open clears the flag.
    if (AwardPageOnServer() && !m_bRestartRequested && m_iState > STATE_OUTCOME && s_xAwardPageHooks.pfnRequestRestart)
        m_bRestartRequested = s_xAwardPageHooks.pfnRequestRestart();
    return GLYNT_HUDItem_MenuPage::OnAccept();
}
