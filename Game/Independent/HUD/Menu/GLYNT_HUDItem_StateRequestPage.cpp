/*
 * Runs the modal pages that send a request to the host and wait for its effect. Opening a page
 * clears its progress flags, and UpdateSelf then moves it on a step per frame: send until the
 * request goes out, then wait. The spawn-parameters page owns a further step, opening a respawn
 * request page beneath itself when a joining player's choices are accepted. Both page classes time
 * their wait with one shared timer, so only one of them should be counting at a time.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StateRequestPage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// One timer for all request pages, in seconds. Each Open sets it back to 0, so time left from an
// earlier page does not shorten the next wait.
f32 s_fRequestWait = 0.0f;

// The title sits at the class's title rectangle, centred both ways.
void PlaceRequestTitle(GLYNT_HUDItem_MenuPage& rxPage, s32 iClass, s32 iTextID)
{
    rxPage.SetTitle(GLYNT_HUDItem_StateRequestPage::TitleText(iTextID));
    if (GLYNT_HUDItem* pxTitle = rxPage.GetTitle())
        pxTitle->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::INTERRUPT_TITLE, iClass), true);
}
} // namespace

// ---- State request page ---------------------------------------------------------------------------------------

GLYNT_HUDItem_StateRequestPage::GLYNT_HUDItem_StateRequestPage(s32 iKind, GLYNT_HUDItem* pxOwner, s32 iClass)
    : GLYNT_HUDItem_MenuPage(NameOfKind(iKind), pxOwner, iClass, PAGE_TYPE), m_iKind(iKind)
{
    if (pxOwner)
        MoveTo(pxOwner->GetLocalRect(), true);
    PlaceRequestTitle(*this, iClass, TEXT_TITLE);
}

// Static because the constructor calls it for the base class's argument, before the object itself
// is built. The kinds have gaps: 3 and 6, for example, reach the default case.
const char16_t* GLYNT_HUDItem_StateRequestPage::NameOfKind(s32 iKind)
{
    switch (iKind)
    {
    case KIND_JOIN: return u"JoinReq";
    case KIND_SPECTATE: return u"SpectateReq";
    case KIND_RESPAWN: return u"RespawnReq";
    case KIND_PLAY: return u"PlayReq";
    case KIND_SUICIDE: return u"SuicideReq";
    case KIND_SPAWN_PARAMS_PAGE: return u"SpawnParamsPageReq";
    default: TEVRA_FAIL("Unhandle player state request."); return u"UnknownReq";
    }
}

f32 GLYNT_HUDItem_StateRequestPage::GetWaitTimer()
{
    return s_fRequestWait;
}

void GLYNT_HUDItem_StateRequestPage::SetWaitTimer(f32 fSeconds)
{
    s_fRequestWait = fSeconds;
}

// Null can come from a missing controller or from a controller that has no state object; the pages
// treat both as having nobody to ask for.
GLYNT_PlayerState_Client* GLYNT_HUDItem_StateRequestPage::GetStateObject(const GLYNT_HUDItem& rxItem)
{
    GLYNT_ControllerEntity* pxController = rxItem.GetLocalPlayer();
    return pxController ? pxController->GetPlayerState() : nullptr;
}

const char16_t* GLYNT_HUDItem_StateRequestPage::TitleText(s32 iTextID)
{
    // The blank title applies only when the network layer is initialised but no external network
    // is active. A text that cannot be found becomes an empty string, so the result is never null.
    if (Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsExternalNetworkActive())
        return u" ";
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    return pwcText ? pwcText : u"";
}

void GLYNT_HUDItem_StateRequestPage::Open()
{
    // The page object can be opened again, and a flag left true would keep the new request from
    // being sent.
    s_fRequestWait = 0.0f;
    m_bSent = false;
    GLYNT_HUDItem_MenuPage::Open();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_StateRequestPage::UpdateSelf
//   A request that did not go out is tried again next frame; without a local player the page gives up after 5 s.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_StateRequestPage::UpdateSelf()
{
    if (IsOpen())
    {
        GLYNT_PlayerState_Client* pxState = GetStateObject(*this);
        // Without a state object there is nothing to send, so the request counts as sent, which
        // lets the give-up timer below start in the same frame.
        if (!m_bSent)
            m_bSent = pxState ? pxState->RequestState(m_iKind, 0) : true;
        // With a state object the timer does not run, and the page stays until something else
        // closes it. Without one, frames of 0.5 s bring the wait to exactly 5.0 on the tenth,
        // which is not yet over the limit, and the page closes on the eleventh.
        if (m_bSent && !pxState)
        {
            s_fRequestWait += Tevra_Timers::GetFrameTime();
            if (s_fRequestWait > GIVE_UP_SECONDS)
            {
                s_fRequestWait = 0.0f;
                Close();
            }
        }
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// ---- Spawn-parameters request page ----------------------------------------------------------------------------

GLYNT_HUDItem_SpawnParamsRequestPage::GLYNT_HUDItem_SpawnParamsRequestPage(GLYNT_HUDItem* pxOwner, s32 iClass,
                                                                           bool bJoinMode)
    : GLYNT_HUDItem_MenuPage(u"SpawnParamsReq", pxOwner, iClass, GLYNT_HUDItem_StateRequestPage::PAGE_TYPE),
      m_bJoinMode(bJoinMode)
{
    m_xInfo.Clear();
    if (pxOwner)
        MoveTo(pxOwner->GetLocalRect(), true);
    PlaceRequestTitle(*this, iClass, TEXT_TITLE);
    // Built once with this page as its owner and opened later by UpdateSelf, though only in join
    // mode.
    m_pxRespawnRequest =
        TEVRA_NEW GLYNT_HUDItem_StateRequestPage(GLYNT_HUDItem_StateRequestPage::KIND_RESPAWN, this, iClass);
}

void GLYNT_HUDItem_SpawnParamsRequestPage::Open()
{
    GLYNT_HUDItem_StateRequestPage::SetWaitTimer(0.0f);
    m_bSent = false;
    m_bDone = false;
    m_bForwarded = false;
    GLYNT_HUDItem_MenuPage::Open();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_SpawnParamsRequestPage::UpdateSelf
//   Send the choices once; when the host has taken them (5 s without a local player), a joining player asks to
//   come into play from the page above this one, and a respawning player's pages close.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_SpawnParamsRequestPage::UpdateSelf()
{
    if (IsOpen())
    {
        GLYNT_PlayerState_Client* pxState = GLYNT_HUDItem_StateRequestPage::GetStateObject(*this);
        if (!m_bSent)
        {
            // The choices are gathered again on every attempt, so a retry after a failed send
            // carries the current settings and spawn choice. The zone is -1 without a state
            // object.
            m_xInfo.InitFromPlayerSettings(static_cast<u32>(GetLocalPlayerIndex()), true);
            m_xInfo.SetSpawnZone(pxState ? pxState->GetSpawnChoice() : -1);
            m_bSent = pxState ? pxState->RequestSpawnParams(m_xInfo) : true;
            m_bDone = false;
        }
        else if (!m_bForwarded)
        {
            // Reached from the frame after the send at the earliest. The timer advances either
            // way, but it decides only when there is no state object; otherwise the host's
            // acceptance does, however long it takes.
            f32 fWait = GLYNT_HUDItem_StateRequestPage::GetWaitTimer() + Tevra_Timers::GetFrameTime();
            GLYNT_HUDItem_StateRequestPage::SetWaitTimer(fWait);
            m_bDone = pxState ? pxState->AreSpawnParametersAccepted()
                              : fWait > GLYNT_HUDItem_StateRequestPage::GIVE_UP_SECONDS;
            if (m_bDone)
            {
                if (m_bJoinMode)
                {
                    // Setting m_bForwarded stops this branch from running again. The child is
                    // opened once, and the shared timer is left to it instead of being advanced by
                    // both pages.
                    SetChildPageOpen(m_pxRespawnRequest, true);
                    m_bForwarded = true;
                }
                else
                {
                    // The owner is closed first, by script. That may already have closed this
                    // page, so IsOpen is asked again before Close; the page also closes itself
                    // when it has no parent.
                    if (GLYNT_HUDItem* pxOwner = GetParent())
                        pxOwner->EvaluateScript(u"Close");
                    if (IsOpen())
                        Close();
                }
            }
        }
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}
