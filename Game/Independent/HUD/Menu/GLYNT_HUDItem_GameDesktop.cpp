/*
 * Holds the one global root of the in-game menus and lets the rest of the game drive it by player
 * index. Initialise builds the tree: a pause desktop and an input router for each local player,
 * and in some games a desktop shared by all of them. Each frame the routers run before the pages
 * update, and drawing is split into two passes over the same tree. Requests to open a page check
 * the player index, look the page up in that player's desktop or the shared one, and pass it to
 * SetChildPageOpen. Initialise has to come before the update and draw calls, and Destroy unhooks
 * the desktop from the player states and the screen-size handler before deleting it.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_SharedPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Platform/GLYNT_PlatformInput.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"

namespace
{
// Null before Initialise and again from the middle of Destroy, so the static functions test it
// before use.
GLYNT_HUDItem_GameDesktop* s_pxDesktop = nullptr;
// Separate from the desktop's lifetime: neither Initialise nor Destroy touches it.
GLYNT_HUDItem_GameDesktop::AnnouncementHook s_pfnAnnouncementHook = nullptr;

constexpr s32 MENU_FONT = 2;
constexpr f32 SCOREBOARD_VOLUME = 1.0f;

// The menu keys in action order: Enter, Backspace, Enter, Space, Tab, Enter, w, s, a, d on the keyboard; the
// joystick's buttons and its hat with a joystick.
constexpr s32 KEYBOARD_KEYS[GLYNT_HUDPlayerInputs::NUM_ACTIONS] = {13, 8, 13, 32, 9, 13, 119, 115, 97, 100};
// Both tables are indexed by action. When NUM_ACTIONS grows, each needs a new entry, because C++
// silently fills a missing one with 0.
constexpr s32 JOYSTICK_KEYS[GLYNT_HUDPlayerInputs::NUM_ACTIONS] = {451, 449, 452, 450, 457, 460, 433, 434, 435, 436};

// A new screen size lays every page out again.
void OnScreenSizeChanged()
{
    if (s_pxDesktop)
        s_pxDesktop->MarkDirty();
}

bool IsMultiplayerGame()
{
    // Read afresh at each call, so the answer can change during a desktop's life, while the set of
    // pages chosen in the constructor does not.
    return GLYNT_GetCurrentGameRules().m_bMultiplayerRules != 0;
}
} // namespace

// ---- The global desktop ---------------------------------------------------------------------------------------

void GLYNT_HUDItem_GameDesktop::Initialise(s32 iPlayerCount)
{
    // A second call is reported but still works: the old desktop is destroyed first, so two never
    // exist side by side.
    if (s_pxDesktop)
    {
        TEVRA_FAIL("HUD game desktop already initialised.");
        Destroy();
    }
    // The pointer is set after the constructor returns. Code that runs inside the constructor
    // therefore must not call Get, which would assert and return null.
    s_pxDesktop = TEVRA_NEW GLYNT_HUDItem_GameDesktop(iPlayerCount);
    if (!s_pxDesktop)
        return;
    // Registered once the desktop is complete, so the player states cannot reach a half-built one.
    GLYNT_Pause_PlayerStates::SetDesktop(s_pxDesktop);
    GLYNT_HUD_Settings::SetSizeChangedHandler(&OnScreenSizeChanged);
}

GLYNT_HUDItem_GameDesktop* GLYNT_HUDItem_GameDesktop::Get()
{
    TEVRA_ASSERT(s_pxDesktop, "HUD game desktop not initialised.");
    return s_pxDesktop;
}

bool GLYNT_HUDItem_GameDesktop::Exists()
{
    return s_pxDesktop != nullptr;
}

void GLYNT_HUDItem_GameDesktop::Destroy()
{
    if (!s_pxDesktop)
        return;
    // Another desktop may have been registered since; that one is left alone.
    if (GLYNT_Pause_PlayerStates::GetDesktop() == s_pxDesktop)
        GLYNT_Pause_PlayerStates::SetDesktop(nullptr);
    GLYNT_HUD_Settings::SetSizeChangedHandler(nullptr);
    // The global is cleared before the delete, so that Exists and Get report no desktop while the
    // destructor runs.
    GLYNT_HUDItem_GameDesktop* pxDesktop = s_pxDesktop;
    s_pxDesktop = nullptr;
    TEVRA_DELETE(pxDesktop);
}

void GLYNT_HUDItem_GameDesktop::UpdateDesktop()
{
    if (!TEVRA_VERIFY(s_pxDesktop, "HUD game desktop not initialised."))
        return;
    // The qualified name bypasses virtual dispatch: the base item's Update runs even if a class in
    // between overrides it.
    s_pxDesktop->GLYNT_HUDItem::Update();
}

void GLYNT_HUDItem_GameDesktop::DrawFirstPass()
{
    if (TEVRA_VERIFY(s_pxDesktop, "HUD game desktop not initialised."))
        s_pxDesktop->DrawPass(DRAW_PASS_FIRST);
}

void GLYNT_HUDItem_GameDesktop::DrawSecondPass()
{
    if (TEVRA_VERIFY(s_pxDesktop, "HUD game desktop not initialised."))
        s_pxDesktop->DrawPass(DRAW_PASS_SECOND);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GameDesktop::DrawPass
//   The pages draw in game font 2 without the widescreen squeeze; the flag is given back as it was.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_GameDesktop::DrawPass(s32 iPass)
{
    GLYNT_Font_System::SetFont(MENU_FONT);
    // Remembered so that the flag can be put back after the pages have drawn.
    const bool bWidescreen = Tevra_Render::ShouldRenderForWidescreen();
    if (bWidescreen)
    {
        // Primitives already queued belong to the widescreen setting, so they are drawn before the
        // flag changes.
        Tevra_Platform_Render::FlushPrimitiveBatches();
        Tevra_Render::SetWidescreen(false);
    }
    SetDrawPass(iPass);
    // The constructor passes false for bUsesViewport, so this goes straight to DrawPage without a
    // camera switch.
    Draw();
    // The flag is expected to be false here in either case: it was false already or was cleared
    // above.
    TEVRA_ASSERT(!Tevra_Render::ShouldRenderForWidescreen(), "something changed RenderForWidescreen");
    // Comparing with the current value covers both directions. If widescreen was on, it differs
    // from the cleared flag and is turned on again; if it was off and a page turned it on, it is
    // turned off.
    if (bWidescreen != Tevra_Render::ShouldRenderForWidescreen())
    {
        Tevra_Platform_Render::FlushPrimitiveBatches();
        Tevra_Render::SetWidescreen(bWidescreen);
    }
}

bool GLYNT_HUDItem_GameDesktop::IsJoystickAttached()
{
    return GLYNT_PlatformInput::IsJoystickActive();
}

s32 GLYNT_HUDItem_GameDesktop::GetMenuKey(s32 iAction)
{
    // An action out of range yields key 0 instead of reading past the tables.
    if (!TEVRA_VERIFY(iAction >= 0 && iAction < GLYNT_HUDPlayerInputs::NUM_ACTIONS, "Invalid key."))
        return 0;
    return IsJoystickAttached() ? JOYSTICK_KEYS[iAction] : KEYBOARD_KEYS[iAction];
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GameDesktop::GLYNT_HUDItem_GameDesktop
//   One pause desktop and one input router per local player, keyed by the local client's GUID onward (1 onward
//   without a network); the shared desktop in multiplayer games and games without a network.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem_GameDesktop::GLYNT_HUDItem_GameDesktop(s32 iPlayerCount)
    : GLYNT_HUDItem_Desktop(nullptr, VIEWPORT_FULL, 0, false)
{
    SetPlayer(GAME_DESKTOP_PLAYER);
    // Clamped to 1 up to MAX_PLAYERS, so a count of 0 still builds one player and the loops below
    // stay inside the member arrays.
    m_iPlayerCount = iPlayerCount < 1 ? 1 : (iPlayerCount > MAX_PLAYERS ? MAX_PLAYERS : iPlayerCount);
    const bool bNetwork = Tevra_Network::IsNetworkInitialised();
    // Player i gets the ID iBaseID + i. Without a network, three players get 1, 2 and 3.
    const s32 iBaseID = bNetwork ? static_cast<s32>(Tevra_Network::GetClientGuid()) : 1;
    const bool bMultiplayer = IsMultiplayerGame();
    // Just one case gets the reduced set: a network is initialised but the rules are not
    // multiplayer. That same case has no shared desktop, so m_pxSharedDesktop must be tested
    // wherever it is used.
    const bool bFullSet = bMultiplayer || !bNetwork;
    if (bMultiplayer || !bNetwork)
        m_pxSharedDesktop = TEVRA_NEW GLYNT_HUDItem_SharedPauseDesktop(
            this, m_iPlayerCount, bFullSet, Tevra_Network::IsExternalNetworkActive() || !bNetwork);

    // The keys are looked up once, and all the routers are given the same set. Whether a joystick
    // is attached is thus decided here for all players alike.
    s32 aiKeys[GLYNT_HUDPlayerInputs::NUM_ACTIONS];
    for (s32 i = 0; i < GLYNT_HUDPlayerInputs::NUM_ACTIONS; ++i)
        aiKeys[i] = GetMenuKey(i);
    // Taken from the clamped count, which keeps it inside the range GetClassForPlayerCount accepts
    // when MAX_PLAYERS is at most 4.
    const s32 iClass = GetClassForPlayerCount(m_iPlayerCount);
    for (s32 i = 0; i < m_iPlayerCount; ++i)
    {
        // The desktop and the router of a player share the index i and the ID. Functions that take
        // iPlayer rely on this pairing.
        m_apxPlayerDesktops[i] = TEVRA_NEW GLYNT_HUDItem_PlayerPauseDesktop(
            this, GetViewportForPlayer(i, m_iPlayerCount), iClass, iBaseID + i, bFullSet);
        m_apxInputs[i] = TEVRA_NEW GLYNT_HUDPlayerInputs(i, iBaseID + i, aiKeys);
    }
    // Has to come last, since Open walks the player desktops and the shared desktop made above.
    GLYNT_HUDItem_GameDesktop::Open();
}

GLYNT_HUDItem_GameDesktop::~GLYNT_HUDItem_GameDesktop()
{
    // The routers are made without a parent item, so they are deleted here. The pause desktops
    // were given this desktop as their parent and are not deleted here.
    for (GLYNT_HUDPlayerInputs*& rpxInputs : m_apxInputs)
        TEVRA_DELETE(rpxInputs);
    // Covers a desktop deleted without going through Destroy; after Destroy the registration is
    // already gone.
    if (GLYNT_Pause_PlayerStates::GetDesktop() == this)
        GLYNT_Pause_PlayerStates::SetDesktop(nullptr);
}

void GLYNT_HUDItem_GameDesktop::Open()
{
    // The root opens before its children, then the player desktops in index order, and the shared
    // desktop last.
    GLYNT_HUDItem_Desktop::Open();
    for (s32 i = 0; i < m_iPlayerCount; ++i)
    {
        if (m_apxPlayerDesktops[i])
            m_apxPlayerDesktops[i]->Open();
    }
    if (m_pxSharedDesktop)
        m_pxSharedDesktop->Open();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GameDesktop::UpdateSelf
//   The routers first, in player order; the pages may switch cameras, so the current one is put back.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_GameDesktop::UpdateSelf()
{
    // Taken before the routers run, so a camera change made by input handling is undone too.
    const u32 uCamera = Tevra_Camera::GetCurrentCameraIndex();
    for (s32 i = 0; i < m_iPlayerCount; ++i)
    {
        if (m_apxInputs[i])
            m_apxInputs[i]->Update();
    }
    const bool bUpdated = GLYNT_HUDItem_Desktop::UpdateSelf();
    // If cameras were removed during the update, the old index may no longer exist, and the
    // current camera is then kept.
    if (uCamera < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(uCamera);
    return bUpdated;
}

bool GLYNT_HUDItem_GameDesktop::DrawSelf()
{
    return false;
}

s32 GLYNT_HUDItem_GameDesktop::GetDesktopPlayer() const
{
    return GAME_DESKTOP_PLAYER;
}

// ---- Per player -----------------------------------------------------------------------------------------------

bool GLYNT_HUDItem_GameDesktop::CheckPlayer(s32 iPlayer) const
{
    // The order matters: the bounds are tested before the array is read. Since a missing desktop
    // fails as well, callers may use m_apxPlayerDesktops[iPlayer] without a null test once this
    // returns true.
    return TEVRA_VERIFY(iPlayer >= 0 && iPlayer < m_iPlayerCount && m_apxPlayerDesktops[iPlayer],
                        "Invalid player index.");
}

// Common path of the pages that follow a player's state: the old state's page is closed before the
// new one opens, so the two do not pile up.
void GLYNT_HUDItem_GameDesktop::OpenStatePage(s32 iPlayer, s32 iSlot)
{
    if (!CheckPlayer(iPlayer))
        return;
    GLYNT_HUDItem_PlayerPauseDesktop* pxDesktop = m_apxPlayerDesktops[iPlayer];
    // Modal pages are spared, so a dialog that is open survives a change of state.
    pxDesktop->CloseNonModalChildPages();
    // The awards page also closes the scoreboard explicitly. The other states leave it to the call
    // above.
    if (iSlot == GLYNT_HUDItem_PlayerPauseDesktop::PAGE_AWARDS)
    {
        if (GLYNT_HUDItem_MenuPage* pxScoreboard =
                pxDesktop->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_SCOREBOARD))
            pxDesktop->SetChildPageOpen(pxScoreboard, false);
    }
    pxDesktop->SetChildPageOpen(pxDesktop->GetPage(iSlot), true);
}

// This and the openers down to OpenAwardsPage differ only in the slot they name. All go through
// OpenStatePage, so each replaces the non-modal pages that are open.
void GLYNT_HUDItem_GameDesktop::OpenJoinGamePage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_JOIN_GAME);
}

void GLYNT_HUDItem_GameDesktop::OpenSpectatePage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_SPECTATE);
}

void GLYNT_HUDItem_GameDesktop::OpenRespawningPage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_RESPAWNING);
}

void GLYNT_HUDItem_GameDesktop::OpenPlayingPage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_PLAYING);
}

void GLYNT_HUDItem_GameDesktop::OpenDyingPage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_DYING);
}

void GLYNT_HUDItem_GameDesktop::OpenCallMedicPage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_CALL_MEDIC);
}

void GLYNT_HUDItem_GameDesktop::OpenDeadPage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_DEAD);
}

void GLYNT_HUDItem_GameDesktop::OpenAwardsPage(s32 iPlayer)
{
    OpenStatePage(iPlayer, GLYNT_HUDItem_PlayerPauseDesktop::PAGE_AWARDS);
}

// The wheel lives on the Playing page, so a request counts only while that page is open and the
// player's front page is not modal. Otherwise it is dropped, whether it asks to show or to hide.
void GLYNT_HUDItem_GameDesktop::ShowCommandWheel(s32 iPlayer, bool bShow)
{
    if (!CheckPlayer(iPlayer))
        return;
    GLYNT_HUDItem_PlayerPauseDesktop* pxDesktop = m_apxPlayerDesktops[iPlayer];
    const GLYNT_HUDItem_MenuPage* pxFront = pxDesktop->GetFrontPage();
    // The cast is not checked at run time: whatever fills the PAGE_PLAYING slot has to be a
    // GLYNT_HUDItem_NoPausePage or derive from it.
    auto* pxPlaying =
        static_cast<GLYNT_HUDItem_NoPausePage*>(pxDesktop->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_PLAYING));
    if (pxFront && !pxFront->IsModal() && pxPlaying && pxPlaying->IsOpen())
        pxPlaying->ShowCommandWheel(bShow);
}

// Follows the same conditions as ShowCommandWheel, including the unchecked cast of the Playing
// page.
void GLYNT_HUDItem_GameDesktop::ShowObjectives(s32 iPlayer, bool bShow)
{
    if (!CheckPlayer(iPlayer))
        return;
    GLYNT_HUDItem_PlayerPauseDesktop* pxDesktop = m_apxPlayerDesktops[iPlayer];
    const GLYNT_HUDItem_MenuPage* pxFront = pxDesktop->GetFrontPage();
    auto* pxPlaying =
        static_cast<GLYNT_HUDItem_NoPausePage*>(pxDesktop->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_PLAYING));
    if (pxFront && !pxFront->IsModal() && pxPlaying && pxPlaying->IsOpen())
        pxPlaying->ShowObjectives(bShow);
}

// One request with two meanings: the scoreboard page under multiplayer rules, the objectives
// otherwise. The objectives need an open Playing page and no modal page in front; the scoreboard
// path has no such condition.
void GLYNT_HUDItem_GameDesktop::ShowScoreboard(s32 iPlayer, bool bShown)
{
    if (!CheckPlayer(iPlayer))
        return;
    // The rules as they stand now: a client's desktop may be made before it learns its host's game.
    if (GLYNT_GetCurrentGameRules().m_bMultiplayerRules)
        SetScoreboardPageOpen(iPlayer, bShown);
    else
        ShowObjectives(iPlayer, bShown);
}

// Unlike OpenStatePage, this leaves the player's other pages as they are.
void GLYNT_HUDItem_GameDesktop::SetSpawnParamsPageOpen(s32 iPlayer, bool bOpen)
{
    if (!CheckPlayer(iPlayer))
        return;
    GLYNT_HUDItem_PlayerPauseDesktop* pxDesktop = m_apxPlayerDesktops[iPlayer];
    pxDesktop->SetChildPageOpen(pxDesktop->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_SPAWN_PARAMS), bOpen);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GameDesktop::SetScoreboardPageOpen
//   The page sound plays on a change only; a page set without a scoreboard plays it on every request to open.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_GameDesktop::SetScoreboardPageOpen(s32 iPlayer, bool bOpen)
{
    if (!CheckPlayer(iPlayer))
        return;
    GLYNT_HUDItem_PlayerPauseDesktop* pxDesktop = m_apxPlayerDesktops[iPlayer];
    GLYNT_HUDItem_MenuPage* pxPage = pxDesktop->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_SCOREBOARD);
    // A missing page counts as closed, so asking to close it stays silent.
    const bool bIsOpen = pxPage && pxPage->IsOpen();
    // The comparison has to come before SetChildPageOpen, which would change the state it looks
    // at. Opening a closed page compares true with false and plays; opening it again compares true
    // with true and does not.
    if (bOpen != bIsOpen)
        GLYNT_HUD_Sounds::PlayOneShot(static_cast<s32>(SOUND_SCOREBOARD), SCOREBOARD_VOLUME);
    pxDesktop->SetChildPageOpen(pxPage, bOpen);
}

void GLYNT_HUDItem_GameDesktop::SetStateInterruptPageOpen(s32 iPlayer, bool bOpen)
{
    if (!CheckPlayer(iPlayer))
        return;
    GLYNT_HUDItem_PlayerPauseDesktop* pxDesktop = m_apxPlayerDesktops[iPlayer];
    pxDesktop->SetChildPageOpen(pxDesktop->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_STATE_INTERRUPT), bOpen);
}

// A bad index answers true, as if a modal page held the input, while a missing router answers
// false. The root is the one the player's router reports, not a fresh result of
// GetPlayerInputRoot.
bool GLYNT_HUDItem_GameDesktop::IsInputRootModal(s32 iPlayer) const
{
    if (!CheckPlayer(iPlayer))
        return true;
    const GLYNT_HUDItem_MenuPage* pxRoot = m_apxInputs[iPlayer] ? m_apxInputs[iPlayer]->GetInputRoot() : nullptr;
    return pxRoot && pxRoot->IsModal();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_GameDesktop::GetPlayerInputRoot
//   A modal page of the shared desktop takes every player's input; otherwise each player's own desktop does.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDItem_MenuPage* GLYNT_HUDItem_GameDesktop::GetPlayerInputRoot(s32 iPlayer) const
{
    if (!CheckPlayer(iPlayer))
        return nullptr;
    // The shared desktop is asked first, so while it is active the result is the same for every
    // valid player.
    if (m_pxSharedDesktop && m_pxSharedDesktop->IsActive())
        return m_pxSharedDesktop->GetInputRoot();
    return m_apxPlayerDesktops[iPlayer]->GetInputRoot();
}

GLYNT_HUDItem* GLYNT_HUDItem_GameDesktop::GetPlayerDefaultFocus(s32 iPlayer) const
{
    if (!CheckPlayer(iPlayer))
        return nullptr;
    // Has to make the same choice as GetPlayerInputRoot; otherwise the focus would land in one
    // tree while the input goes to another.
    if (m_pxSharedDesktop && m_pxSharedDesktop->IsActive())
        return m_pxSharedDesktop->GetDefaultFocus();
    return m_apxPlayerDesktops[iPlayer]->GetDefaultFocus();
}

GLYNT_HUDPlayerInputs* GLYNT_HUDItem_GameDesktop::GetPlayerInputs(s32 iPlayer) const
{
    // A plain lookup without an assert: an index out of range gives null, so callers can probe,
    // and they have to test the result.
    return iPlayer >= 0 && iPlayer < m_iPlayerCount ? m_apxInputs[iPlayer] : nullptr;
}

GLYNT_HUDItem_PlayerPauseDesktop* GLYNT_HUDItem_GameDesktop::GetPlayerDesktop(s32 iPlayer) const
{
    return iPlayer >= 0 && iPlayer < m_iPlayerCount ? m_apxPlayerDesktops[iPlayer] : nullptr;
}

// ---- One player or all ----------------------------------------------------------------------------------------
// The announcement ticker and the score item belong to the Playing page; the stand-in page has neither, so these
// only check the player.

void GLYNT_HUDItem_GameDesktop::PostAnnouncement(s32 iText, s32 iArgument, s32 iPlayer)
{
    // -1 stands for all players and skips the check. It is passed on unchanged, so the hook has to
    // handle it.
    if (iPlayer != -1 && !CheckPlayer(iPlayer))
        return;
    // With no hook set the announcement is dropped.
    if (s_pfnAnnouncementHook)
        s_pfnAnnouncementHook(iText, iArgument, iPlayer);
}

void GLYNT_HUDItem_GameDesktop::SetAnnouncementHook(AnnouncementHook pfnHook)
{
    // There is room for one hook: a new one replaces the last, and null turns announcements off.
    s_pfnAnnouncementHook = pfnHook;
}

void GLYNT_HUDItem_GameDesktop::RefreshPlayingPage(s32 iPlayer)
{
    if (iPlayer != -1)
        CheckPlayer(iPlayer);
}

void GLYNT_HUDItem_GameDesktop::RefreshScoreItem(s32 iPlayer)
{
    if (iPlayer != -1)
        CheckPlayer(iPlayer);
}

// ---- What the player states ask for ---------------------------------------------------------------------------

void GLYNT_HUDItem_GameDesktop::OpenScoreboardPage(s32 iPlayer)
{
    // Goes through SetScoreboardPageOpen and so includes its sound.
    SetScoreboardPageOpen(iPlayer, true);
}

void GLYNT_HUDItem_GameDesktop::OpenGamePage(s32 iPlayer)
{
    // The index is only validated. The page belongs to the shared desktop, so it opens for all
    // players, and nothing happens where there is no shared desktop or it has no game page.
    if (!CheckPlayer(iPlayer) || !m_pxSharedDesktop || !m_pxSharedDesktop->GetGamePage())
        return;
    m_pxSharedDesktop->SetChildPageOpen(m_pxSharedDesktop->GetGamePage(), true);
}

void GLYNT_HUDItem_GameDesktop::OpenStateInterruptPage(s32 iPlayer)
{
    SetStateInterruptPageOpen(iPlayer, true);
}

void GLYNT_HUDItem_GameDesktop::SetSharedPageOpen(bool bOpen, s32 /*iPlayer*/)
{
    // For the player states, the shared page is the connection page; the player plays no part in
    // the choice.
    SetConnectionPageOpen(bOpen);
}

bool GLYNT_HUDItem_GameDesktop::IsPausePageOpen(s32 iPlayer)
{
    if (!CheckPlayer(iPlayer))
        return false;
    // There is one pause page for all, so every valid player gets the same answer. Without a
    // shared desktop the answer is false.
    return m_pxSharedDesktop && m_pxSharedDesktop->GetPausePage() && m_pxSharedDesktop->GetPausePage()->IsOpen();
}

// The same condition as bFullSet in the constructor, evaluated at the time of the call. A change
// to one needs the same change in the other.
bool GLYNT_HUDItem_GameDesktop::HandlesJoining() const
{
    // The full page set's join and dead pages take a player into play; the reduced set has none.
    return IsMultiplayerGame() || !Tevra_Network::IsNetworkInitialised();
}

// ---- Shared pages ---------------------------------------------------------------------------------------------

void GLYNT_HUDItem_GameDesktop::SetConnectionPageOpen(bool bOpen)
{
    // Without a shared desktop, as in a networked game under non-multiplayer rules, the request
    // does nothing. The two functions below follow the same pattern.
    if (m_pxSharedDesktop && m_pxSharedDesktop->GetConnectionPage())
        m_pxSharedDesktop->SetChildPageOpen(m_pxSharedDesktop->GetConnectionPage(), bOpen);
}

void GLYNT_HUDItem_GameDesktop::SetSharedPausePageOpen(bool bOpen)
{
    if (m_pxSharedDesktop && m_pxSharedDesktop->GetPausePage())
        m_pxSharedDesktop->SetChildPageOpen(m_pxSharedDesktop->GetPausePage(), bOpen);
}

void GLYNT_HUDItem_GameDesktop::SetChatBoxOpen(bool bOpen, s32 /*iMode*/)
{
    // The chat page keeps its mode once it has one of its own.
    if (m_pxSharedDesktop && m_pxSharedDesktop->GetChatPage())
        m_pxSharedDesktop->SetChildPageOpen(m_pxSharedDesktop->GetChatPage(), bOpen);
}
