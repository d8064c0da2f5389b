/*
 * Builds one player's pages into two tables and picks between them as the rules become known. The
 * constructor fills a slot in the full table, the reduced table or both, then opens the desktop
 * and sets the player. GetPage reads the current rules on each call, so its answer for a slot can
 * change while the desktop lives. Update and draw both select the player's camera first, and
 * update also keeps the 3D page open on the bottom layer.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_3DPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_AwardPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_InterruptPages.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NamedPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerStatePages.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreBoard.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// The page names by slot; the reduced set has named pages where the full set has the player-state pages.
constexpr const char16_t* PAGE_NAMES[GLYNT_HUDItem_PlayerPauseDesktop::NUM_PAGES] = {
    u"JoinGame", u"Spectate",   u"Respawning", u"Playing",     u"Dying",       u"CallMedic",
    u"Dead",     u"Awards",     u"3D",         u"Scoreboard",  u"Spawnparams", u"Controller Idle",
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_PlayerPauseDesktop::GLYNT_HUDItem_PlayerPauseDesktop
//   The full set has a scoreboard, and a state-interrupt page in an external-network game; both sets have the
//   spawn-parameters page. Those three cover the others (modal).
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem_PlayerPauseDesktop::GLYNT_HUDItem_PlayerPauseDesktop(GLYNT_HUDItem* pxParent, s32 iViewport, s32 iClass,
                                                                   s32 iPlayerID, bool bFullSet)
    : GLYNT_HUDItem_Desktop(pxParent, iViewport, iClass, true)
{
    // A client learns its host's game type after its desktop is made: a network game's desktop has both sets and
    // shows the full one once the rules are a multiplayer game's.
    const bool bMayBecomeFull = bFullSet || Tevra_Network::IsNetworkInitialised();
    // A slot whose conditions are not met stays null in both tables, and GetPage then answers null
    // for it.
    for (s32 iSlot = 0; iSlot < NUM_PAGES; ++iSlot)
    {
        switch (iSlot)
        {
        case PAGE_SCOREBOARD:
            // On a network a reduced desktop gets a scoreboard too; GetPage holds it back until
            // the rules are multiplayer ones.
            if (bMayBecomeFull)
                m_apxPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_ScoreboardPage(this, iClass);
            break;
        case PAGE_STATE_INTERRUPT:
            // Tests the full set itself, not the chance of it, so a desktop made reduced has no
            // page in this slot even once it shows the full set.
            if (bFullSet && Tevra_Network::IsExternalNetworkActive())
                m_apxPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_ControllerIdlePage(this, iClass);
            break;
        case PAGE_PLAYING:
            // One page serves both sets; the campaign flag, read from the game type at this
            // moment, decides what the page holds.
            m_apxPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_NoPausePage(
                this, iClass, GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()));
            break;
        case PAGE_AWARDS:
            // The two tests can both pass: a full desktop gets only the award page, an offline
            // reduced one only the named page, and a reduced one on a network gets both.
            if (bMayBecomeFull)
                m_apxPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_AwardPage(this, iClass);
            if (!bFullSet)
                m_apxReducedPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_NamedPage(PAGE_NAMES[iSlot], this, iClass);
            break;
        case PAGE_3D: m_apxPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_3DPage(this, iClass); break;
        case PAGE_SPAWN_PARAMS:
            // True selects respawn mode. The dead slot's join page holds the same class in its
            // other mode.
            m_apxPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_DeadPage(this, iClass, true);
            break;
        case PAGE_JOIN_GAME:
        case PAGE_SPECTATE:
        case PAGE_RESPAWNING:
        case PAGE_CALL_MEDIC:
        case PAGE_DEAD:
            if (bMayBecomeFull)
                m_apxPages[iSlot] = MakeStatePage(iSlot, iClass);
            if (!bFullSet)
                m_apxReducedPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_NamedPage(PAGE_NAMES[iSlot], this, iClass);
            break;
        // Of the twelve slots only the dying one comes here, with a named page in either set.
        default: m_apxPages[iSlot] = TEVRA_NEW GLYNT_HUDItem_NamedPage(PAGE_NAMES[iSlot], this, iClass); break;
        }
    }
    // Must follow the loop, since opening the desktop opens the 3D page. In a constructor the call
    // would reach this class's Open even for a derived object, which the qualified name makes
    // plain.
    GLYNT_HUDItem_PlayerPauseDesktop::Open();
    SetPlayer(iPlayerID);
}

GLYNT_HUDItem_MenuPage* GLYNT_HUDItem_PlayerPauseDesktop::MakeStatePage(s32 iSlot, s32 iClass)
{
    switch (iSlot)
    {
    case PAGE_JOIN_GAME: return TEVRA_NEW GLYNT_HUDItem_JoinGamePage(this, iClass);
    case PAGE_SPECTATE: return TEVRA_NEW GLYNT_HUDItem_SpectatorPage(this, iClass);
    case PAGE_RESPAWNING: return TEVRA_NEW GLYNT_HUDItem_RespawningPage(this, iClass);
    case PAGE_CALL_MEDIC: return TEVRA_NEW GLYNT_HUDItem_CallMedicPage(this, iClass);
    // Serves the dead slot. A new slot sent here without a case of its own would get the join page
    // as well.
    default: return TEVRA_NEW GLYNT_HUDItem_JoinPage(this, iClass);
    }
}

void GLYNT_HUDItem_PlayerPauseDesktop::Open()
{
    GLYNT_HUDItem_Desktop::Open();
    SetChildPageOpen(m_apxPages[PAGE_3D], true);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_PlayerPauseDesktop::UpdateSelf
//   The 3D page is always open, beneath every other page.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_PlayerPauseDesktop::UpdateSelf()
{
    MakeCameraCurrent();
    GLYNT_HUDItem_MenuPage* px3D = m_apxPages[PAGE_3D];
    // Opens the page again if something closed it. The pointer needs no null test because the
    // constructor fills this slot in either set.
    if (!px3D->IsOpen())
        SetChildPageOpen(px3D, true);
    px3D->SetLayer(LAYER_3D_PAGE);
    return GLYNT_HUDItem_Desktop::UpdateSelf();
}

bool GLYNT_HUDItem_PlayerPauseDesktop::DrawSelf()
{
    // The current camera is a single shared setting, so it is selected again for drawing in case
    // another player's desktop changed it after this one's update.
    MakeCameraCurrent();
    return false;
}

GLYNT_HUDItem_MenuPage* GLYNT_HUDItem_PlayerPauseDesktop::GetPage(s32 iSlot) const
{
    if (iSlot < 0 || iSlot >= NUM_PAGES)
        return nullptr;
    const bool bMultiplayer = GLYNT_GetCurrentGameRules().m_bMultiplayerRules != 0;
    // A filled reduced join-game slot marks a desktop made without the full set. Under
    // non-multiplayer rules it reports no scoreboard, even if one was made for a network game.
    if (iSlot == PAGE_SCOREBOARD && !bMultiplayer && m_apxReducedPages[PAGE_JOIN_GAME])
        return nullptr;
    // For the dead slot, a reduced desktop on a network answers the named page until multiplayer
    // rules are in force, then the join page. An offline one has no full page there and keeps the
    // named page.
    if (m_apxReducedPages[iSlot] && (!bMultiplayer || !m_apxPages[iSlot]))
        return m_apxReducedPages[iSlot];
    return m_apxPages[iSlot];
}

void GLYNT_HUDItem_PlayerPauseDesktop::MakeCameraCurrent() const
{
    const GLYNT_ControllerEntity* pxController = GetLocalPlayer();
    if (!pxController)
        return;
    const s32 iCamera = pxController->GetPlayerIndex();
    // A negative index is ruled out before the cast to unsigned. With two cameras, index 2 also
    // fails, and the current camera stays as it was.
    if (iCamera >= 0 && static_cast<u32>(iCamera) < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(static_cast<u32>(iCamera));
}
