/*
 * Runs the pages a player sees while joining, watching, waiting to respawn, calling a medic or
 * choosing equipment. The usual pattern is that a button sets a flag and opens a child request
 * page, after which the flag empties the footer. UpdateSelf refreshes the footer, rows and texts
 * and then hands on to the base class. The equipment page also gathers its choices in m_xInfo,
 * which it sends or stores. The player's state object is looked up anew through GetStateObject and
 * may be null, so it is tested before use.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerStatePages.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StateRequestPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDRects.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ValueSelectors.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerStateOwner.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
constexpr s32 TEXT_WAVE_SECONDS = 504;
constexpr s32 TEXT_WAVE_CLOSE = 505;
constexpr s32 WAVE_CLOSE_SECONDS = 5;
constexpr u32 REINFORCEMENT_CHARS = 64;
constexpr u32 STATE_PAGE_TITLE_CHARS = 64;

// Starting part flags for the page constructors. The values combine bits: 5 is the footer's 4 with
// 1 added for the frame, and 7 sets all three bits.
enum ePageType : u32
{
    PAGE_TYPE_PLAIN = 0,
    PAGE_TYPE_FOOTER = 4,
    PAGE_TYPE_FRAME_FOOTER = 5,
    PAGE_TYPE_ALL = 7,
};

const char16_t* PageText(s32 iTextID)
{
    // A missing text becomes an empty string, so a title or a format taken from here is never
    // null.
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    return pwcText ? pwcText : u"";
}

// The answer for a press the page ignores: no operation, no sound, and the base class is not
// asked.
GLYNT_HUDInputResult NoAnswer()
{
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_NONE, nullptr, GLYNT_HUDInputResult::SOUND_NONE};
}

bool IsFooterButtonShown(const GLYNT_HUDItem_MenuPage& rxPage, u32 uHint)
{
    // Both tests are needed, since a hint bit can still be set while the footer part is switched
    // off. The cast relies on the footer being the one the page parts made.
    const GLYNT_HUDItem_MenuFooter* pxFooter = static_cast<const GLYNT_HUDItem_MenuFooter*>(rxPage.GetFooter());
    return pxFooter && (rxPage.GetPartFlags() & GLYNT_HUDItem_MenuPage::PART_FOOTER) != 0 &&
           (pxFooter->GetHints() & uHint) != 0;
}

// Whether the player's choices are stored from an earlier life this game: they are sent again at once.
bool HasStoredChoices(const GLYNT_PlayerState_Client* pxState)
{
    // Without a state object nothing counts as stored.
    return pxState && pxState->HasPlayed();
}
} // namespace

s32 GLYNT_PlayerStatePageText::WaveCountdownSeconds(f32 fSecondsToWave)
{
    // Adds one and drops the fraction, so a wave still to come never reads zero: 4.3 gives 5 and
    // 0.0 gives 1. A whole number also moves up, 5.0 giving 6.
    return static_cast<s32>(fSecondsToWave + 1.0f);
}

s32 GLYNT_PlayerStatePageText::FormatWaveCountdown(f32 fSecondsToWave, char16_t* pwcOut, u32 uCapacity)
{
    const s32 iSeconds = WaveCountdownSeconds(fSecondsToWave);
    // The limit applies to the rounded count: 4.9 seconds becomes 5 and takes the closing text,
    // while 5.0 becomes 6 and takes the seconds text.
    const s32 iText = iSeconds <= WAVE_CLOSE_SECONDS ? TEXT_WAVE_CLOSE : TEXT_WAVE_SECONDS;
    // Without a buffer nothing is written, but the caller still learns from the result which text
    // applies.
    if (pwcOut && uCapacity > 0)
        Tevra_String::PrintfWide(pwcOut, PageText(iText), uCapacity, true, iSeconds);
    return iText;
}

void GLYNT_PlayerStatePageText::SetFooter(GLYNT_HUDItem_MenuPage& rxPage, u32 uHints)
{
    // The page's parts decide the footer's background: they go last.
    if (GLYNT_HUDItem_MenuFooter* pxFooter = static_cast<GLYNT_HUDItem_MenuFooter*>(rxPage.GetFooter()))
        pxFooter->SetHints(uHints);
    // Zero hints switch the whole footer part off; any set bit switches it on.
    rxPage.SetPartFlag(GLYNT_HUDItem_MenuPage::PART_FOOTER, uHints != 0);
}

// ---- Join-game page -------------------------------------------------------------------------------------------

GLYNT_HUDItem_JoinGamePage::GLYNT_HUDItem_JoinGamePage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"JoinGame", pxParent, iClass, PAGE_TYPE_FRAME_FOOTER)
{
    SetTitle(PageText(TEXT_TITLE));
    // Both request pages are made once with the page and opened when needed, so opening the page
    // again makes nothing new.
    m_pxJoinRequest = TEVRA_NEW GLYNT_HUDItem_StateRequestPage(GLYNT_HUDItem_StateRequestPage::KIND_SPAWN_PARAMS_PAGE,
                                                               this, iClass);
    m_pxSpectateRequest =
        TEVRA_NEW GLYNT_HUDItem_StateRequestPage(GLYNT_HUDItem_StateRequestPage::KIND_SPECTATE, this, iClass);
}

void GLYNT_HUDItem_JoinGamePage::Open()
{
    GLYNT_HUDItem_MenuPage::Open();
    // Cleared on each opening; otherwise a player who came back to this page would find both
    // buttons dead.
    m_bAccepted = false;
    m_bSpectating = false;
}

GLYNT_HUDInputResult GLYNT_HUDItem_JoinGamePage::OnAccept()
{
    // Either flag blocks both buttons, so one opening of the page sends a join or a spectate
    // request, not both.
    if (!m_bAccepted && !m_bSpectating)
    {
        m_bAccepted = true;
        SetChildPageOpen(m_pxJoinRequest, true);
    }
    // The base class gets the press even when it was ignored above, and its result is the one
    // returned.
    return GLYNT_HUDItem_MenuPage::OnAccept();
}

GLYNT_HUDInputResult GLYNT_HUDItem_JoinGamePage::OnAlternate()
{
    if (!m_bAccepted && !m_bSpectating)
    {
        m_bSpectating = true;
        SetChildPageOpen(m_pxSpectateRequest, true);
    }
    return GLYNT_HUDItem_MenuPage::OnAlternate();
}

bool GLYNT_HUDItem_JoinGamePage::UpdateSelf()
{
    // Uses the same two flags as the buttons, so the footer stops offering a choice once one has
    // been made.
    GLYNT_PlayerStatePageText::SetFooter(*this, m_bAccepted || m_bSpectating ? 0 : HINTS);
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// ---- Spectator page -------------------------------------------------------------------------------------------

GLYNT_HUDItem_SpectatorPage::GLYNT_HUDItem_SpectatorPage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"Spectate", pxParent, iClass, PAGE_TYPE_FOOTER)
{
    SetTitle(PageText(TEXT_TITLE));
    m_pxTarget = TEVRA_NEW GLYNT_HUDItem_SpectateTargetSelector(this, iClass);
    m_pxJoinRequest = TEVRA_NEW GLYNT_HUDItem_StateRequestPage(GLYNT_HUDItem_StateRequestPage::KIND_SPAWN_PARAMS_PAGE,
                                                               this, iClass);
}

void GLYNT_HUDItem_SpectatorPage::Open()
{
    GLYNT_HUDItem_MenuPage::Open();
    // Allows one join request per opening.
    m_bRequested = false;
}

GLYNT_HUDInputResult GLYNT_HUDItem_SpectatorPage::OnAccept()
{
    if (!m_bRequested)
    {
        m_bRequested = true;
        SetChildPageOpen(m_pxJoinRequest, true);
    }
    return GLYNT_HUDItem_MenuPage::OnAccept();
}

bool GLYNT_HUDItem_SpectatorPage::UpdateSelf()
{
    // The place of this single row is worked out again on each update, so it follows a change in
    // the page's layout.
    m_pxTarget->SetRowY(GetStackTop(1, 1, 1.0f));
    GLYNT_PlayerStatePageText::SetFooter(*this, m_bRequested ? 0 : HINTS);
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// ---- Respawning page ------------------------------------------------------------------------------------------

GLYNT_HUDItem_RespawningPage::GLYNT_HUDItem_RespawningPage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"Respawning", pxParent, iClass, PAGE_TYPE_PLAIN)
{
    SetTitle(PageText(GLYNT_HUDItem_SpectatorPage::TEXT_TITLE));
    m_pxTarget = TEVRA_NEW GLYNT_HUDItem_SpectateTargetSelector(this, iClass);
}

// Turns a spawn error into the page title. Each branch switches the title part on or off, so an
// earlier message does not linger once the error is gone.
void GLYNT_HUDItem_RespawningPage::ShowSpawnError(s32 iSpawnError, f32 fSecondsToWave)
{
    switch (iSpawnError)
    {
    case 0:
        RemovePartFlags(PART_TITLE);
        return;
    // These three codes share one text; the player is not told which of them applies.
    case 2:
    case 4:
    case 5:
        SetTitle(PageText(TEXT_CANNOT_SPAWN));
        AddPartFlags(PART_TITLE);
        return;
    case 3:
        // The capacity passed must not exceed the size of m_awcTitle. The text is written and set
        // before the title part is switched on, and the returned text ID is not needed here.
        GLYNT_PlayerStatePageText::FormatWaveCountdown(fSecondsToWave, m_awcTitle, STATE_PAGE_TITLE_CHARS);
        SetTitle(m_awcTitle);
        AddPartFlags(PART_TITLE);
        return;
    default:
        // Reached by any code other than 0 and 2 to 5. Where the assert does not stop the game,
        // the title is hidden as if there were no error.
        TEVRA_FAIL("Invalid spawn error.");
        RemovePartFlags(PART_TITLE);
        return;
    }
}

bool GLYNT_HUDItem_RespawningPage::UpdateSelf()
{
    // Without a state object the title stays as it was, but the target row below is still placed.
    if (const GLYNT_PlayerState_Client* pxState = GLYNT_HUDItem_StateRequestPage::GetStateObject(*this))
        ShowSpawnError(pxState->GetSpawnError(), GLYNT_Multiplayer_SpawnSystem::GetTimeToNextWave());
    m_pxTarget->SetRowY(GetStackTop(1, 1, 1.0f));
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// ---- Call-medic page ------------------------------------------------------------------------------------------

GLYNT_HUDItem_CallMedicPage::GLYNT_HUDItem_CallMedicPage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"CallMedic", pxParent, iClass, PAGE_TYPE_ALL)
{
    SetTitle(PageText(TEXT_TITLE));
    m_pxGiveUpRequest = TEVRA_NEW GLYNT_HUDItem_StateRequestPage(GLYNT_HUDItem_StateRequestPage::KIND_SPAWN_PARAMS_PAGE,
                                                                 this, iClass);
    m_pxSpectateRequest =
        TEVRA_NEW GLYNT_HUDItem_StateRequestPage(GLYNT_HUDItem_StateRequestPage::KIND_SPECTATE, this, iClass);
    m_pxReinforcements = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, REINFORCEMENT_CHARS);
    m_pxReinforcements->SetHAlign(0);
    m_pxReinforcements->m_fTextScale = 1.3f;
    m_pxReinforcements->m_fMaxScale = 2.0f;
    m_pxReinforcements->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::REINFORCEMENT_TEXT, iClass), true);
}

void GLYNT_HUDItem_CallMedicPage::Open()
{
    // The timer, answers, text and footer are reset before the base class opens the page, so
    // nothing from an earlier opening shows. The footer then returns through UpdateSelf once the
    // delay has passed.
    m_fTimeOpen = 0.0f;
    m_bAccepted = false;
    m_bSpectating = false;
    m_pxReinforcements->SetVisible(false, true);
    GLYNT_PlayerStatePageText::SetFooter(*this, 0);
    GLYNT_HUDItem_MenuPage::Open();
}

void GLYNT_HUDItem_CallMedicPage::Close()
{
    GLYNT_HUDItem_MenuPage::Close();
    // On leaving, the controller goes back to following its own player. A page without a local
    // player has nothing to put back.
    if (GLYNT_ControllerEntity* pxController = GetLocalPlayer())
        pxController->FollowOwnPlayer();
}

GLYNT_HUDInputResult GLYNT_HUDItem_CallMedicPage::OnAccept()
{
    // The footer is the gate: while it does not show this hint, a press sets nothing and opens
    // nothing. The bit tested here must be among the hints FooterHints returns for the press to
    // count.
    if (IsFooterButtonShown(*this, 0x2))
    {
        m_bAccepted = true;
        SetChildPageOpen(m_pxGiveUpRequest, true);
    }
    return GLYNT_HUDItem_MenuPage::OnAccept();
}

GLYNT_HUDInputResult GLYNT_HUDItem_CallMedicPage::OnAlternate()
{
    // Tests another bit than OnAccept, so the hints can offer spectating without giving up, or the
    // reverse.
    if (IsFooterButtonShown(*this, 0x10))
    {
        m_bSpectating = true;
        SetChildPageOpen(m_pxSpectateRequest, true);
    }
    return GLYNT_HUDItem_MenuPage::OnAlternate();
}

u32 GLYNT_HUDItem_CallMedicPage::FooterHints(f32 fTimeOpen, bool bMedic) const
{
    // The time must exceed the limit; at exactly FOOTER_AFTER_SECONDS the footer is still empty.
    // Until then a stray press can neither give up nor spectate, because both buttons depend on
    // these hints.
    if (m_bAccepted || m_bSpectating || fTimeOpen <= FOOTER_AFTER_SECONDS)
        return 0;
    return bMedic ? HINTS_MEDIC_COMING : HINTS_NO_MEDIC;
}

bool GLYNT_HUDItem_CallMedicPage::UpdateSelf()
{
    m_fTimeOpen += Tevra_Timers::GetFrameTime();
    const GLYNT_PlayerState_Client* pxState = GLYNT_HUDItem_StateRequestPage::GetStateObject(*this);
    // The -1 never reaches the spawn system, since the next test checks pxState first.
    const s32 iTeam = pxState ? pxState->GetOwner().GetTeam() : -1;
    if (pxState && GLYNT_Multiplayer_SpawnSystem::IsUsingReinforcements(iTeam))
    {
        char16_t awcText[REINFORCEMENT_CHARS] = {};
        // Formatted again on each update because the time to the wave keeps running down.
        GLYNT_PlayerStatePageText::FormatWaveCountdown(GLYNT_Multiplayer_SpawnSystem::GetTimeToNextWave(), awcText,
                                                       REINFORCEMENT_CHARS);
        m_pxReinforcements->SetLiteralText(awcText);
        m_pxReinforcements->SetVisible(true, true);
    }
    else
    {
        m_pxReinforcements->SetLiteralText(u"");
        m_pxReinforcements->SetVisible(false, true);
    }
    // A missing state object counts as no medic. The timer was advanced above, so the hints go by
    // this frame's time.
    GLYNT_PlayerStatePageText::SetFooter(*this, FooterHints(m_fTimeOpen, pxState && pxState->GetOwner().HasMedic()));
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// ---- Dead page ------------------------------------------------------------------------------------------------

GLYNT_HUDItem_DeadPage::GLYNT_HUDItem_DeadPage(GLYNT_HUDItem* pxParent, s32 iClass, bool bRespawnMode)
    : GLYNT_HUDItem_MenuPage(u"Spawnparams", pxParent, iClass, PAGE_TYPE_FRAME_FOOTER), m_bRespawnMode(bRespawnMode)
{
    SetTitle(PageText(TEXT_TITLE));
    // Gives the choices a defined start, since RefreshInfo first fills them when the page opens or
    // a choice is accepted.
    m_xInfo.Clear();
    m_pxHelpLine = TEVRA_NEW GLYNT_HUDItem_HelpLine(this, iClass);
    m_pxSpawnZone = TEVRA_NEW GLYNT_HUDItem_SpawnZoneSelector(this, iClass);
    m_pxTeam = TEVRA_NEW GLYNT_HUDItem_TeamSelector(this, iClass);
    m_pxSkill = TEVRA_NEW GLYNT_HUDItem_SkillSelector(this, iClass);
    // The array index is not the slot number: the third selector has index 2 and is given slot 6.
    static constexpr s32 WEAPON_SLOTS[NUM_WEAPON_SLOTS] = {1, 2, 6};
    for (s32 i = 0; i < NUM_WEAPON_SLOTS; ++i)
        m_apxWeapons[i] = TEVRA_NEW GLYNT_HUDItem_WeaponSlotSelector(this, iClass, WEAPON_SLOTS[i]);
    m_pxSpectateRequest =
        TEVRA_NEW GLYNT_HUDItem_StateRequestPage(GLYNT_HUDItem_StateRequestPage::KIND_SPECTATE, this, iClass);
    // Respawn mode sends its choices directly and has no such page. The places that open it must
    // rule out respawn mode first, as Open and OnAccept do.
    if (!bRespawnMode)
        m_pxSpawnRequest = TEVRA_NEW GLYNT_HUDItem_SpawnParamsRequestPage(this, iClass, true);
    // Needs all seven selectors to exist, because it reads each one's rectangle without a null
    // test.
    LayOutRows();
    ShowOfferedSelectors();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_DeadPage::RefreshInfo
//   The spawn zone is the one the page's selector chose (none before it chose), never the settings' first zone.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_DeadPage::RefreshInfo()
{
    // The settings are loaded first and the zone replaced after; in the other order the load could
    // overwrite the player's choice.
    m_xInfo.InitFromPlayerSettings(static_cast<u32>(GetLocalPlayerIndex()), true);
    const GLYNT_PlayerState_Client* pxState = GLYNT_HUDItem_StateRequestPage::GetStateObject(*this);
    m_xInfo.SetSpawnZone(pxState ? pxState->GetSpawnChoice() : GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_DeadPage::LayOutRows
//   Seven rows of one unit, ending half a unit above the footer: the help line, spawn zone, team, skill and the
//   three weapon slots. A selector shows its value beside its own rectangle: each row lies so that the values
//   are centred on the page.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_DeadPage::LayOutRows()
{
    GLYNT_HUDItem_TextSelector* const apxRows[NUM_ROWS] = {m_pxHelpLine,    m_pxSpawnZone,   m_pxTeam,       m_pxSkill,
                                                           m_apxWeapons[0], m_apxWeapons[1], m_apxWeapons[2]};
    // Room is taken for all seven rows whether or not they are visible, so hiding a selector
    // leaves a gap and does not move the others.
    const f32 fTop = GetStackTop(1, NUM_ROWS, 1.0f);
    const f32 fUnit = GLYNT_HUD_Settings::GetUnitSize(GetScreenClass()).fY;
    for (s32 i = 0; i < NUM_ROWS; ++i)
    {
        const GLYNT_HUDRect& rxRow = apxRows[i]->GetRect();
        // On a page 800 wide with a row 200 wide, x is 400 - 300 = 100. The row ends at 300, and a
        // value of the same width beside it runs from 300 to 500, centred on 400.
        const f32 fX = GetRect().fWidth * 0.5f - rxRow.fWidth * 1.5f;
        // Rows go down by their index: with the top at 100 and a unit of 30, the skill row, index
        // 3, lies at 190.
        apxRows[i]->MoveTo(GLYNT_HUDRects::Make(fX, fTop + static_cast<f32>(i) * fUnit, rxRow.fWidth, rxRow.fHeight),
                           true);
    }
}

void GLYNT_HUDItem_DeadPage::ShowOfferedSelectors()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    const bool bTeamGame = GLYNT_GetCurrentGameRules().m_bTeamGame != 0;
    // Skill is hidden only in a campaign, while zone and team also give way to respawn mode. The
    // help line and the weapon rows are not touched here.
    m_pxSkill->SetVisible(!bCampaign, true);
    m_pxSpawnZone->SetVisible(m_pxSpawnZone->HasChoices() && !m_bRespawnMode, true);
    m_pxTeam->SetVisible(bTeamGame && !m_bRespawnMode, true);
}

GLYNT_HUDItem* GLYNT_HUDItem_DeadPage::GetFocusTarget()
{
    // The zone comes first when it is offered. The first weapon row is the fallback because
    // ShowOfferedSelectors never hides it.
    if (m_pxSpawnZone->IsVisible())
        return m_pxSpawnZone;
    return m_apxWeapons[0];
}

void GLYNT_HUDItem_DeadPage::StoreInfo() const
{
    // Only a player of this game has settings to keep the choices in.
    if (GetLocalPlayer())
        m_xInfo.StoreToPlayerSettings(static_cast<u32>(GetLocalPlayerIndex()));
}

bool GLYNT_HUDItem_DeadPage::SendChoices()
{
    GLYNT_PlayerState_Client* pxState = GLYNT_HUDItem_StateRequestPage::GetStateObject(*this);
    // False means nothing was sent; the callers here carry on without testing it.
    if (!pxState)
        return false;
    pxState->GetMenu().SendSpawnChoices(m_xInfo);
    return true;
}

bool GLYNT_HUDItem_DeadPage::Reset()
{
    // The rows are placed again and the answers cleared before the base class resets, so the page
    // is ready for a fresh choice.
    LayOutRows();
    m_bAccepted = false;
    m_bBacked = false;
    ShowOfferedSelectors();
    return GLYNT_HUDItem_MenuPage::Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_DeadPage::Open
//   A player whose choices are stored from an earlier life does not choose again: a respawning player's choices
//   go out at once and the page stays closed; a joining player's go out through the request page at once, unless
//   his side holds a tent he may choose to come back at.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_DeadPage::Open()
{
    GLYNT_PlayerState_Client* pxState = GLYNT_HUDItem_StateRequestPage::GetStateObject(*this);
    // All three conditions must hold. In a campaign, or without choices from an earlier life, a
    // respawning player still gets the page.
    if (m_bRespawnMode && !GLYNT_GameContext::GetIsCampaign() && HasStoredChoices(pxState))
    {
        RefreshInfo();
        SendChoices();
        // Close makes the same reset, but this path does not go through Close.
        if (GLYNT_ControllerEntity* pxController = GetLocalPlayer())
            pxController->SetSelectedEntityGuid(TEVRA_GUID_UNREGISTERED);
        // The parent is told to close this child, as it may already count the page as open. A
        // parent that is not a page is left alone.
        if (GLYNT_HUDItem_MenuPage* pxParent = GetParent() ? GetParent()->AsPage() : nullptr)
            pxParent->CloseChildPage(this);
        // Returns before the base class's Open, which is what keeps the page from opening.
        return;
    }
    m_bAccepted = false;
    m_bBacked = false;
    RefreshInfo();
    GLYNT_HUDItem_MenuPage::Open();
    // A step of zero makes the selector check its zone without moving to another, so the test
    // below works on a current choice.
    m_pxSpawnZone->Adjust(0);
    const bool bZoneChoice = m_pxSpawnZone->IsVisible() && m_pxSpawnZone->IsSelectable();
    // With a zone to choose the page waits for the player. Otherwise m_bAccepted is set as if he
    // had pressed accept, which also empties the footer and blocks a second request.
    if (!m_bRespawnMode && HasStoredChoices(pxState) && !bZoneChoice)
    {
        m_bAccepted = true;
        SetChildPageOpen(m_pxSpawnRequest, true);
    }
}

GLYNT_HUDInputResult GLYNT_HUDItem_DeadPage::OnAccept()
{
    // A second press is ignored until Open, Reset or Close clears the flags.
    if (m_bAccepted || m_bBacked)
        return NoAnswer();
    m_bAccepted = true;
    // Reads the settings again, so that what goes out includes changes made since the page opened.
    RefreshInfo();
    if (GLYNT_GameContext::GetIsCampaign() || m_bRespawnMode)
    {
        // In a campaign the page is the armoury's: the armoury learns what was taken before the kit goes out.
        GLYNT_ControllerEntity* pxController = GetLocalPlayer();
        // Both calls use the same m_xInfo, so it has to be refreshed before either. Without a
        // local player only the armoury step is left out.
        if (GLYNT_GameContext::GetIsCampaign() && pxController)
            pxController->SendArmouryLoadout(m_xInfo.GetWeapon(0), m_xInfo.GetWeapon(1), m_xInfo.GetWeapon(2));
        SendChoices();
        // Close also clears m_bAccepted and the selected entity; with no request page involved,
        // nothing else is waited for.
        Close();
    }
    else
        SetChildPageOpen(m_pxSpawnRequest, true);
    return GLYNT_HUDItem_MenuPage::OnAccept();
}

GLYNT_HUDInputResult GLYNT_HUDItem_DeadPage::OnBack()
{
    // In join mode there is nothing to go back to from here; the way out is to accept or to
    // spectate.
    if (!m_bRespawnMode)
        return NoAnswer();
    Close();
    // Backing out keeps the choices in the player's settings but sends nothing.
    StoreInfo();
    return GLYNT_HUDItem_MenuPage::OnBack();
}

GLYNT_HUDInputResult GLYNT_HUDItem_DeadPage::OnAlternate()
{
    // Spectating is offered only while joining a game that is not a campaign.
    if (GLYNT_GameContext::GetIsCampaign() || m_bRespawnMode)
        return NoAnswer();
    if (!m_bBacked && !m_bAccepted)
    {
        StoreInfo();
        SetChildPageOpen(m_pxSpectateRequest, true);
        // Spectating uses the accepted flag too, so after it neither button sends anything more
        // and the footer empties.
        m_bAccepted = true;
    }
    return GLYNT_HUDItem_MenuPage::OnAlternate();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_DeadPage::UpdateSelf
//   The frame steps aside while the spawn zone has the focus, so that the view of the chosen tent is free. A
//   hidden zone selector still checks its zone against the ones his side holds now.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_DeadPage::UpdateSelf()
{
    // The hints depend on the mode, and they are withdrawn once the player has answered.
    if (!m_bAccepted && !m_bBacked)
        GLYNT_PlayerStatePageText::SetFooter(*this, m_bRespawnMode ? HINTS_RESPAWN : HINTS_JOIN);
    else
        GLYNT_PlayerStatePageText::SetFooter(*this, 0);
    SetPartFlag(PART_FRAME, !m_pxSpawnZone->IsFocused());
    if (!m_pxSpawnZone->IsVisible())
        m_pxSpawnZone->Adjust(0);
    // Decided again on each update, after the zone check above, because the zones on offer can
    // change while the page is open.
    ShowOfferedSelectors();
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

void GLYNT_HUDItem_DeadPage::Close()
{
    // Also clears the entity selected for this player, so a zone he was looking at does not stay
    // selected after the page is gone.
    m_bAccepted = false;
    m_bBacked = false;
    if (GLYNT_ControllerEntity* pxController = GetLocalPlayer())
        pxController->SetSelectedEntityGuid(TEVRA_GUID_UNREGISTERED);
    GLYNT_HUDItem_MenuPage::Close();
}

// ---- Join page ------------------------------------------------------------------------------------------------

GLYNT_HUDItem_JoinPage::GLYNT_HUDItem_JoinPage(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(u"Join", pxParent, iClass, PAGE_TYPE_PLAIN)
{
    // False puts the inner page in join mode, where accepting goes through a request page and
    // spectating is possible.
    m_pxDeadPage = TEVRA_NEW GLYNT_HUDItem_DeadPage(this, iClass, false);
}

void GLYNT_HUDItem_JoinPage::Open()
{
    // The page itself opens first and then its child, so that the choices appear within an open
    // parent.
    GLYNT_HUDItem_MenuPage::Open();
    SetChildPageOpen(m_pxDeadPage, true);
}
