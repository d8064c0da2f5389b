/*
 * Runs one player's head-up display: it copies the player's state from a source object, updates
 * the elements it owns and draws them in a fixed order over the world. Update must run before Draw
 * for a new state to show, because the rules are read from that copy, while colour, opacity and
 * marked cameras are asked of the source when drawn. Hit indicators, the action prompt, camera
 * markers and the timed text are kept and drawn here, not by elements. Element pointers can be
 * null after tear-down, so their uses are guarded. The hide switches and the draw recorder are
 * static, so all HUDs share them.
 */
#include "Game/Independent/HUD/GLYNT_HUD.h"

#include "Game/Independent/HUD/GLYNT_HUD_Map.h"
#include "Game/Independent/HUD/GLYNT_HUD_ProgressDisplay.h"
#include "Game/Independent/HUD/GLYNT_HUD_Readouts.h"
#include "Game/Independent/HUD/GLYNT_HUD_Sprite.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

#include <algorithm>
#include <cmath>

const char* const GLYNT_HUD::TILE_FILES[GLYNT_HUD::NUM_TILE_FILES] = {
    "Graphics\\Tiles\\GLYNTTile_HUD2D.tvx", "Graphics\\Tiles\\GLYNTTile_HUD3D.tvx", "Graphics\\Tiles\\GLYNTTile_MiscIcons.tvx",
    "Graphics\\Tiles\\GLYNTTile_MapIcons.tvx", "Graphics\\Tiles\\GLYNTTile_Weapons.tvx"};

bool GLYNT_HUD::s_bHideHUD2D = false;
bool GLYNT_HUD::s_bHideHUDWeapon = false;
bool GLYNT_HUD::s_bOutlineHUD = false;

namespace
{
using Tevra_Maths::HALF_PI;
// How long each of the four marker pictures shows, so a full cycle takes at least 0.4 s.
constexpr f32 MARKER_FRAME_SECONDS = 0.1f;
// Indexed by prompt kind. Entry 0 is -1, the same answer GetPromptText gives for a kind out of
// range, so callers need one test for both.
constexpr s32 PROMPT_TEXTS[GLYNT_HUD::NUM_PROMPT_KINDS] = {-1, 2, 3, 4, 5, 6, 7, 682, 683, 1454};

// Null means no recording; Step then does nothing.
void (*s_pfnDrawRecorder)(const char*) = nullptr;

void Step(const char* pcStep)
{
    if (s_pfnDrawRecorder)
        s_pfnDrawRecorder(pcStep);
}


// Only for elements built from the HUD alone. The weapon view and the marker sprites take other
// arguments, so the constructor makes those directly.
template <class T>
T* Make(GLYNT_HUD* pxHUD)
{
    return TEVRA_NEW T(pxHUD);
}

// Takes the pointer by reference so that the caller's own member is cleared, not a copy.
// DestroyElements also passes members that are already null, so TEVRA_DELETE has to accept null.
template <class T>
void Free(T*& rpxElement)
{
    TEVRA_DELETE(rpxElement);
    rpxElement = nullptr;
}
} // namespace

// The source is borrowed: it is never freed here and has to stay valid while the HUD updates and
// draws. The text timer starts at its full 5 s but the ID is NO_TEXT, so nothing shows until
// ShowText. The prompt's tile is looked up once here and kept as an index, with a negative value
// treated as not found when the prompt is drawn.
GLYNT_HUD::GLYNT_HUD(GLYNT_HUD_Source* pxSource)
    : m_pxSource(pxSource), m_iActionPrompt(0), m_axHitIndicators{}, m_uNumHitIndicators(0), m_pxItemCoords(nullptr),
      m_pxMap(nullptr), m_pxReticule(nullptr), m_pxPlayerStatus(nullptr), m_pxWeaponReadout(nullptr),
      m_pxStealthMeter(nullptr), m_pxIntelReadout(nullptr), m_pxLeachProgress(nullptr), m_pxUpdateProgress(nullptr),
      m_pxDisarmBomb(nullptr), m_fTextTimeLeft(TEXT_SECONDS), m_iTextID(NO_TEXT),
      m_iPromptTile(Tevra_TiledTextureManagement::FindTile(PROMPT_TILE)), m_apxMarkers{}, m_iMarkerFrame(0),
      m_fMarkerTimeLeft(MARKER_FRAME_SECONDS)
{
    TEVRA_ASSERT(m_pxSource, "A HUD needs its player");
    // Has to come before the elements are made, since the multiplayer rule read here decides
    // whether the placement outline exists.
    ReadSource();
    // The first-person weapon view comes first when there is one.
    if (GLYNT_HUD_Weapon_Source* pxWeaponSource = m_pxSource ? m_pxSource->GetWeaponSource() : nullptr)
        m_pxWeapon = TEVRA_NEW GLYNT_HUD_Weapon(this, pxWeaponSource);
    m_pxMap = Make<GLYNT_HUD_Map>(this);
    if (m_xRules.bMultiplayerRules)
        m_pxItemCoords = Make<GLYNT_HUD_Item_Coords>(this);
    m_pxPlayerStatus = Make<GLYNT_HUD_PlayerStatus>(this);
    m_pxReticule = Make<GLYNT_HUD_Reticule>(this);
    m_pxWeaponReadout = Make<GLYNT_HUD_WeaponReadout>(this);
    m_iActionPrompt = 0;
    for (u32 u = 0; u < 4; ++u)
        m_apxMarkers[u] = TEVRA_NEW GLYNT_HUD_Sprite(MARKER_TILES[u]);
    m_pxStealthMeter = Make<GLYNT_HUD_StealthMeter>(this);
    m_pxIntelReadout = Make<GLYNT_HUD_Intel_Readout>(this);
    m_pxLeachProgress = Make<GLYNT_HUD_LeachProgress>(this);
    m_pxUpdateProgress = Make<GLYNT_HUD_UpdateProgress>(this);
    m_pxDisarmBomb = Make<GLYNT_HUD_DisarmBomb>(this);
}

GLYNT_HUD::~GLYNT_HUD()
{
    DestroyElements();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD::DestroyElements
//   Runs at level reset, at tear-down and from the destructor: every pointer is cleared as its element goes, so a
//   second call frees nothing twice and the HUD runs on without the elements.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD::DestroyElements()
{
    Free(m_pxWeapon);
    Free(m_pxItemCoords);
    Free(m_pxMap);
    Free(m_pxPlayerStatus);
    Free(m_pxReticule);
    Free(m_pxWeaponReadout);
    for (GLYNT_HUD_Sprite*& rpxMarker : m_apxMarkers)
        Free(rpxMarker);
    Free(m_pxStealthMeter);
    Free(m_pxIntelReadout);
    Free(m_pxLeachProgress);
    Free(m_pxUpdateProgress);
    Free(m_pxDisarmBomb);
}

void GLYNT_HUD::ReadSource()
{
    // Everything goes back to its defaults first, so without a source, or where a getter leaves a
    // field alone, the elements see defaults and not the last update's values.
    m_xRules = GLYNT_HUD_Rules();
    m_xPlayer = GLYNT_HUD_Player();
    m_xInventory = GLYNT_HUD_Inventory();
    m_xAim = GLYNT_HUD_Aim();
    if (!m_pxSource)
        return;
    m_pxSource->GetRules(m_xRules);
    m_pxSource->GetPlayer(m_xPlayer);
    m_pxSource->GetInventory(m_xInventory);
    m_pxSource->GetAim(m_xAim);
}

u32 GLYNT_HUD::GetHUDColour() const
{
    // Opacity takes the top byte and the colour the lower three: opacity 0x80 with colour 0x00FF00
    // gives 0x8000FF00.
    return (static_cast<u32>(GetHUDOpacity()) << 24) | (GetOpaqueHUDColour() & 0x00FFFFFFu);
}

u32 GLYNT_HUD::GetOpaqueHUDColour() const
{
    // The top byte of the player's colour option is masked off and replaced by full alpha. Without
    // a source the colour is white.
    return 0xFF000000u | (m_pxSource ? m_pxSource->GetHUDColourOption() & 0x00FFFFFFu : 0x00FFFFFFu);
}

u8 GLYNT_HUD::GetHUDOpacity() const
{
    return m_pxSource ? m_pxSource->GetHUDOpacity() : 0xFF;
}

s32 GLYNT_HUD::GetViewSplit()
{
    // The viewport's sizes are fractions of the screen. Width is tested first, so a quarter view
    // of 0.5 by 0.5 counts as 2, not 1.
    const Tevra_Camera::Viewport& rxViewport = Tevra_Camera::GetCurrent().m_xViewport;
    if (rxViewport.fWidth < 1.0f)
        return 2;
    return rxViewport.fHeight < 1.0f ? 1 : 0;
}

void GLYNT_HUD::SetWeaponState(s32 iWeaponType)
{
    if (m_pxWeapon)
        m_pxWeapon->SetWeapon(iWeaponType);
}

void GLYNT_HUD::SetDrawRecorder(void (*pfnRecorder)(const char* pcStep))
{
    // One recorder serves all HUDs. Passing null stops the recording.
    s_pfnDrawRecorder = pfnRecorder;
}

void GLYNT_HUD::LoadTextures()
{
    for (const char* pcFile : TILE_FILES)
        if (!Tevra_TextureManagement::LoadFileInGroup(pcFile, 1))
            TEVRA_ASSERT_FORMATTED(false, ("Failed to load the tile file '%s'", pcFile));
    // The order matters: the tile files are loaded before the tile textures are reloaded, and the
    // inline icons are resolved only after both.
    Tevra_TiledTextureManagement::ReloadTileTextures();
    GLYNT_Project_Font::ResolveIconTiles();
    Tevra_TextureManagement::LoadPendingTextures();
    GLYNT_HUD_RemoteCamera::LoadOverlays();
}

// ---- Update ---------------------------------------------------------------------------------------------------

void GLYNT_HUD::Update()
{
    // Refreshed before anything else, so that the rules tested below and the values the elements
    // read belong to this update.
    ReadSource();
    if (m_pxWeapon)
        m_pxWeapon->Update();
    // The rules can change after construction, so the placement outline is made or freed here to
    // match them. Doing this before the element updates lets a new one be updated in the same
    // frame.
    if (m_pxItemCoords && !m_xRules.bMultiplayerRules)
        Free(m_pxItemCoords);
    else if (!m_pxItemCoords && m_xRules.bMultiplayerRules)
        m_pxItemCoords = Make<GLYNT_HUD_Item_Coords>(this);

    if (m_pxReticule)
        m_pxReticule->Update();
    if (m_pxMap)
        m_pxMap->Update();
    if (m_pxItemCoords)
        m_pxItemCoords->Update();

    // The status element works out the health and action progress that the weapon readout needs,
    // so it has to update first. If it is gone, the readout gets full health and no progress.
    f32 fHealth = 1.0f;
    f32 fActionProgress = 0.0f;
    if (m_pxPlayerStatus)
    {
        fHealth = m_pxPlayerStatus->Update();
        fActionProgress = m_pxPlayerStatus->GetActionProgress();
    }
    if (m_pxWeaponReadout)
        m_pxWeaponReadout->Update(fHealth, fActionProgress);

    UpdateHitIndicators();

    // Counts game time, unlike the marker frames below. Once the time is used up the ID is reset
    // on each update, which is what stops DrawTextLine.
    if (m_fTextTimeLeft > 0.0f)
        m_fTextTimeLeft -= Tevra_Timers::GetGameFrameTime();
    if (m_fTextTimeLeft <= 0.0f)
        m_iTextID = NO_TEXT;

    // At most one picture step is taken per update, and any overshoot is dropped. With frames of
    // 0.04 s the timer goes 0.06, 0.02, -0.02, so the picture changes every 0.12 s and not every
    // 0.1 s.
    m_fMarkerTimeLeft -= Tevra_Timers::GetFrameTime();
    if (m_fMarkerTimeLeft <= 0.0f)
    {
        m_fMarkerTimeLeft = MARKER_FRAME_SECONDS;
        m_iMarkerFrame = (m_iMarkerFrame + 1) % 4;
    }

    if (m_pxStealthMeter)
        m_pxStealthMeter->Update();
    if (m_pxIntelReadout)
        m_pxIntelReadout->Update();
    if (m_pxLeachProgress)
        m_pxLeachProgress->Update();
    if (m_pxUpdateProgress)
        m_pxUpdateProgress->Update();
    if (m_pxDisarmBomb)
        m_pxDisarmBomb->Update();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD::UpdateHitIndicators
//   A splash grows outward over its first frames: up to six pieces a frame, four to each ring 0.05 apart.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD::UpdateHitIndicators()
{
    // Intensity starts at 1 and falls by the game time passed, so an indicator lives for about one
    // second of game time.
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    for (u32 u = 0; u < m_uNumHitIndicators;)
    {
        HitIndicator& rxIndicator = m_axHitIndicators[u];
        rxIndicator.fIntensity -= fFrameTime;
        if (rxIndicator.fIntensity < 0.0f)
        {
            // The last indicator fills the gap, so the order is not kept. The index is not
            // advanced, because the one moved in still needs this frame's update: with three
            // indicators and the first expired, the third moves to slot 0 and is handled next. If
            // the expired one is itself the last, it is copied onto itself and the loop ends.
            rxIndicator = m_axHitIndicators[--m_uNumHitIndicators];
            continue;
        }
        // Six pieces an update up to 26 gives 6, 12, 18, 24 and 26, so a splash is complete after
        // five updates whatever the frame rate.
        for (u32 uAdded = 0; uAdded < 6 && rxIndicator.iPieceCount < static_cast<s32>(MAX_PIECES); ++uAdded)
        {
            const s32 iPiece = rxIndicator.iPieceCount++;
            HitPiece& rxPiece = rxIndicator.axPieces[iPiece];
            // The offset spans pi/8 centred on zero, so a piece strays up to 11.25 degrees to
            // either side of the splash's direction.
            rxPiece.fAngleOffset = Tevra_Maths::RandomUnitClosed() * 0.3926991f - 0.19634955f;
            // The integer division puts pieces 0 to 3 in the first ring, at 0.35 to 0.40 from the
            // anchor, and pieces 24 and 25 in the last, at 0.65 to 0.70. The 7 matches the 0.35 by
            // which DrawHitIndicators sets the anchor back, so the first ring starts at the
            // indicator's own point.
            rxPiece.fDistance = Tevra_Maths::RandomUnitClosed() * 0.05f + static_cast<f32>(iPiece / 4 + 7) * 0.05f;
        }
        ++u;
    }
}

void GLYNT_HUD::AddHitIndicator(const Tevra_Vector_3& xDirection)
{
    // When all eight slots are in use the new hit gets no indicator and the older ones stay, but
    // the map blip below is still added.
    if (m_uNumHitIndicators < MAX_HIT_INDICATORS)
    {
        HitIndicator& rxIndicator = m_axHitIndicators[m_uNumHitIndicators];
        rxIndicator.fIntensity = 1.0f;
        rxIndicator.iPieceCount = 0;
        // Reversed, so that it points from the player back towards where the shot came from.
        // Height is ignored.
        f32 fDX = -xDirection.x;
        f32 fDZ = -xDirection.z;
        const f32 fLength = std::sqrt(fDX * fDX + fDZ * fDZ);
        // Written as a negated test so that a length that is not a number also takes this branch,
        // and the divisions below never see a length near zero.
        if (!(fLength > 0.001f))
        {
            // From straight above or below: the bottom edge, somewhere near the middle.
            rxIndicator.fX = 0.3f + Tevra_Maths::RandomUnitClosed() * 0.4f;
            rxIndicator.fY = 1.0f;
            rxIndicator.fAngle = 0.0f;
        }
        else
        {
            fDX /= fLength;
            fDZ /= fLength;
            Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(true);
            Tevra_Vector_3 xRight = Tevra_Camera::GetRightVector(true);
            const f32 fForward = std::sqrt(xForward.x * xForward.x + xForward.z * xForward.z);
            const f32 fRight = std::sqrt(xRight.x * xRight.x + xRight.z * xRight.z);
            // These are the shot's components along the camera's forward and right axes, both
            // flattened to the ground and divided by their flat length, so that looking up or down
            // does not weaken them. An axis with no flat length gives 0 instead of a division by
            // zero.
            const f32 fA = fForward > 0.0f ? (fDX * xForward.x + fDZ * xForward.z) / fForward : 0.0f;
            const f32 fB = fRight > 0.0f ? (fDX * xRight.x + fDZ * xRight.z) / fRight : 0.0f;
            // Zero points down the screen, from the top edge into the view. A shot from straight
            // ahead gives 0, and one from the right gives -pi/2, which points left.
            rxIndicator.fAngle = std::atan2(-fB, fA);
            // The larger component picks the edge and the other the place along it. With 0.8 ahead
            // and 0.6 to the right, the indicator sits on the top edge at X = 0.6 * 0.5 + 0.5 =
            // 0.8. A tie goes to the top or bottom.
            if (std::fabs(fA) >= std::fabs(fB))
            {
                rxIndicator.fY = fA >= 0.0f ? 0.0f : 1.0f;
                rxIndicator.fX = fB * 0.5f + 0.5f;
            }
            else
            {
                rxIndicator.fX = fB >= 0.0f ? 1.0f : 0.0f;
                rxIndicator.fY = fA * -0.5f + 0.5f;
            }
        }
        ++m_uNumHitIndicators;
    }
    // The flag is false for shots that hit the player; AddMapBlip passes true for shots that were
    // heard.
    if (m_pxMap)
        m_pxMap->AddBlip(xDirection, false);
}

void GLYNT_HUD::AddMapBlip(const Tevra_Vector_3& xVector)
{
    if (m_pxMap)
        m_pxMap->AddBlip(xVector, true);
}

void GLYNT_HUD::ShowText(s32 iTextID)
{
    // Replaces any text still showing and restarts its time. The ID is not checked here, as
    // OnShowTextMessage does for IDs from the server. NO_TEXT, 55, is an ordinary number in the
    // same range, so a text with that ID cannot be shown.
    m_iTextID = iTextID;
    m_fTextTimeLeft = TEXT_SECONDS;
}

void GLYNT_HUD::ClearText()
{
    m_iTextID = NO_TEXT;
    m_fTextTimeLeft = 0.0f;
}

// The ID comes from the server: one outside the game's texts is refused here rather than looked up.
void GLYNT_HUD::OnShowTextMessage(s32 iTextID)
{
    if (!TEVRA_VERIFY(iTextID >= 0 && iTextID < GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, "Invalid HUD text ID"))
        return;
    ShowText(iTextID);
}

s32 GLYNT_HUD::GetPromptText(s32 iKind)
{
    // SetActionPrompt stores its kind unchecked, so this is where a kind outside the table is
    // caught.
    if (iKind < 0 || iKind >= NUM_PROMPT_KINDS)
        return -1;
    return PROMPT_TEXTS[iKind];
}

// ---- Draw -----------------------------------------------------------------------------------------------------

void GLYNT_HUD::Draw(bool bWeaponPass)
{
    if (bWeaponPass)
    {
        // The weapon pass ends here whatever happens, and it ignores the 2D switch: hiding the 2D
        // HUD leaves the weapon on screen.
        if (m_pxWeapon && !s_bHideHUDWeapon)
            m_pxWeapon->Draw();
        return;
    }
    if (s_bHideHUD2D)
        return;
    // With a single view the HUD is still drawn while this flag is set; only split screen drops
    // it.
    if (m_xRules.bPlayingOverlayRecent && m_xRules.uNumViews > 1)
        return;

    // Each step is recorded whether or not its element exists, so the recorded sequence stays the
    // same after elements are freed. The order of the calls is also the layering, with later steps
    // drawn over earlier ones.
    Step("map");
    if (m_pxMap)
        m_pxMap->Draw();
    Step("platform");
    Step("status");
    if (m_pxPlayerStatus)
        m_pxPlayerStatus->Draw();
    Step("reticule");
    if (m_pxReticule)
        m_pxReticule->Draw();
    Step("readout");
    if (m_pxWeaponReadout)
        m_pxWeaponReadout->Draw();
    Step("outline");
    if (m_pxItemCoords)
        m_pxItemCoords->Draw();
    Step("stealth");
    if (m_pxStealthMeter)
        m_pxStealthMeter->Draw();
    Step("intel");
    if (m_pxIntelReadout)
        m_pxIntelReadout->Draw();
    Step("leach");
    if (m_pxLeachProgress)
        m_pxLeachProgress->Draw();
    Step("update");
    if (m_pxUpdateProgress)
        m_pxUpdateProgress->Draw();
    Step("disarm");
    if (m_pxDisarmBomb)
        m_pxDisarmBomb->Draw();
    Step("triggers");
    GLYNT_HUD_ProgressDisplay::Draw();
    Step("markers");
    DrawCameraMarkers();
    Step("hits");
    DrawHitIndicators();
    Step("prompt");
    DrawActionPrompt();
    Step("text");
    DrawTextLine();
    Step("flush");
    // Sends out quads still gathered by the elements, so that none are left over when this view's
    // HUD is done.
    GLYNT_HUD_Draw::Flush();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD::DrawHitIndicators
//   The splash pieces are plain (untextured) so that they never show whatever texture an earlier element left on
//   the shared quad. A border's glow is given by its box on the screen; the left and right glows are the top's
//   picture turned a quarter, so their quads are laid out with the box's sides swapped before the turn.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD::DrawHitIndicators() const
{
    if (m_uNumHitIndicators == 0)
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    f32 afGlow[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (u32 u = 0; u < m_uNumHitIndicators; ++u)
    {
        const HitIndicator& rxIndicator = m_axHitIndicators[u];
        // Alpha holds at 70 for the first half of the life and then fades in line with intensity:
        // 0.5 gives 70, 0.25 gives 35. The two parts meet at 0.5, so there is no jump.
        const u32 uAlpha = rxIndicator.fIntensity >= 0.5f
                               ? 70u
                               : static_cast<u32>(std::lround(std::max(rxIndicator.fIntensity, 0.0f) * 140.0f));
        const u32 uColour = (uAlpha << 24) | 0x00FFFFFFu;
        // The pieces fan out from an anchor set 0.35 behind the indicator's point, against its
        // direction. For a shot from straight ahead, the point (0.5, 0) gives the anchor (0.5,
        // -0.35), and a piece at distance 0.35 lands back on the top edge.
        const f32 fAnchorX = rxIndicator.fX - std::sin(rxIndicator.fAngle) * 0.35f;
        const f32 fAnchorY = rxIndicator.fY - std::cos(rxIndicator.fAngle) * 0.35f;
        for (s32 i = 0; i < rxIndicator.iPieceCount; ++i)
        {
            const HitPiece& rxPiece = rxIndicator.axPieces[i];
            const f32 fA = rxIndicator.fAngle + rxPiece.fAngleOffset;
            const f32 fR = rxPiece.fDistance;
            const f32 fCentreX = fAnchorX + std::sin(fA) * fR;
            const f32 fCentreY = fAnchorY + std::cos(fA) * fR;
            f32 fWidth, fHeight;
            u32 uBorder;
            // The border is chosen by the anchor and not by the edge the indicator lies on, so
            // hits near a corner count as top or bottom. With 0.6 ahead and 0.8 to the right, the
            // point is (1, 0.2) but the anchor's Y is 0.2 - 0.21 = -0.01, so the top border glows.
            if (fAnchorY > 0.001f && fAnchorY < 0.999f)
            {
                fWidth = fR * 0.2f + 0.03f;
                fHeight = fR * 0.05f + 0.03f;
                uBorder = fAnchorX <= 0.001f ? 3 : 1;
            }
            else
            {
                fWidth = fR * 0.05f + 0.03f;
                fHeight = fR * 0.2f + 0.03f;
                uBorder = fAnchorY <= 0.001f ? 0 : 2;
            }
            Tevra_Quad2D xQuad = {};
            xQuad.SetTextureRectangle(0.03125f, 0.09375f, 0.15625f, 0.21875f);
            xQuad.SetRotatedRectangle(xView.X(fCentreX), xView.Y(fCentreY), xView.Width(fWidth),
                                      xView.Height(fHeight), fA);
            xQuad.SetColours(uColour, uColour, uColour, uColour);
            xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
            xQuad.m_iBlend = 1;
            xQuad.Render(true);
            // The strongest indicator sets a border's glow; several hits on one side do not add
            // up. Taking off 0.5 ends the glow halfway through the splash's life, and an indicator
            // with no pieces yet gives none.
            afGlow[uBorder] = std::max(afGlow[uBorder], rxIndicator.fIntensity - 0.5f);
        }
    }

    const Tevra_TextureTile* pxTile = Tevra_TiledTextureManagement::GetTileByKey(HIT_TILE);
    // The pieces are already drawn by now, so a missing tile costs only the border glows.
    if (!TEVRA_VERIFY(pxTile, "Failed to find hit_over.tga tile info"))
        return;
    const f32 fTileWidth = (pxTile->m_fU1 - pxTile->m_fU0) * pxTile->m_fPageWidth;
    const f32 fTileHeight = (pxTile->m_fV1 - pxTile->m_fV0) * pxTile->m_fPageHeight;
    TEVRA_ASSERT(fTileWidth == fTileHeight, "Expected tiled texture to be square.");
    const f32 fEdgeU = fTileWidth > 0.0f ? 1.0f / fTileWidth : 0.0f;
    const f32 fEdgeV = fTileHeight > 0.0f ? 1.0f / fTileHeight : 0.0f;
    // In the order top, right, bottom, left, so the index is also the number of quarter turns.
    // Each centre is about half of 0.376 in from its border, which puts the box's outer side just
    // at the view's edge.
    static constexpr f32 CENTRES[4][2] = {{0.5f, 0.187f}, {0.813f, 0.5f}, {0.5f, 0.813f}, {0.187f, 0.5f}};
    for (u32 uBorder = 0; uBorder < 4; ++uBorder)
    {
        if (!(afGlow[uBorder] > 0.01f))
            continue;
        // The glow is at most 0.5, which gives alpha 220, and 0.1 gives 44. The cap is a long
        // because lround returns one and std::min needs both types alike.
        const u32 uAlpha = static_cast<u32>(std::min(std::lround(afGlow[uBorder] * 440.0f), 255L));
        const u32 uColour = (uAlpha << 24) | 0x00FFFFFFu;
        // The box on the screen: 1.002 x 0.376 of the view along the top and bottom, turned for the sides.
        f32 fAlong = xView.Width(1.002f);
        f32 fAcross = xView.Height(0.376f);
        if (uBorder & 1)
        {
            fAlong = xView.Height(1.002f);
            fAcross = xView.Width(0.376f);
        }
        Tevra_Quad2D xQuad = {};
        xQuad.SetTextureRectangle(pxTile->m_fU0 + fEdgeU, pxTile->m_fV0 + fEdgeV,
                                  pxTile->m_fU1 - pxTile->m_fU0 - 2.0f * fEdgeU,
                                  pxTile->m_fV1 - pxTile->m_fV0 - 2.0f * fEdgeV);
        xQuad.SetRotatedRectangle(xView.X(CENTRES[uBorder][0]), xView.Y(CENTRES[uBorder][1]), fAlong, fAcross,
                                  static_cast<f32>(uBorder) * HALF_PI);
        xQuad.SetColours(uColour, uColour, uColour, uColour);
        xQuad.m_iTexture = pxTile->m_iTextureIndex;
        xQuad.m_iBlend = 1;
        xQuad.Render(true);
    }
}

void GLYNT_HUD::DrawActionPrompt() const
{
    // In this game type the prompt gives way to the shared message while that is showing.
    if (m_xRules.iGameType == 1 && m_xRules.bSharedMessageShowing)
        return;
    if (m_iActionPrompt == 0)
        return;
    const s32 iText = GetPromptText(m_iActionPrompt);
    if (!TEVRA_VERIFY(iText >= 0, "Invalid action prompt"))
        return;
    GLYNT_Font_System::SetFont(2);
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const s32 iSplit = GetViewSplit();
    // Position is kept as fractions of the whole screen. The quad needs pixels, so it is
    // multiplied by the screen size below, while the font call takes the fractions as they are.
    const f32 fCentreX = xView.fLeft + xView.fWidth * 0.5f;
    const f32 fY = (xView.fTop + xView.fHeight) * (iSplit == 2 ? 0.8f : 0.85f);
    const f32 fW = xView.fScreenWidth;
    const f32 fH = xView.fScreenHeight;
    const Tevra_TextureTile* pxTile =
        m_iPromptTile >= 0 ? Tevra_TiledTextureManagement::GetTile(m_iPromptTile) : nullptr;
    if (!TEVRA_VERIFY(pxTile, "Can't find my tile info"))
        return;
    const u32 uColour = GetOpaqueHUDColour();
    if (iSplit == 2)
        GLYNT_HUD_Draw::Textured((fCentreX - 0.175f) * fW, (fY - 0.047f) * fH, 0.35f * fW, 0.1f * fH,
                                 pxTile->m_iTextureIndex, pxTile->m_fU0, pxTile->m_fV0, pxTile->m_fU1 - pxTile->m_fU0,
                                 pxTile->m_fV1 - pxTile->m_fV0, uColour);
    else
        GLYNT_HUD_Draw::Textured((fCentreX - 0.15f) * fW, (fY - 0.0325f) * fH, 0.3f * fW, 0.065f * fH,
                                 pxTile->m_iTextureIndex, pxTile->m_fU0, pxTile->m_fV0, pxTile->m_fU1 - pxTile->m_fU0,
                                 pxTile->m_fV1 - pxTile->m_fV0, uColour);
    // The plate has to go out before the text is rendered, or it could be drawn over the words.
    GLYNT_HUD_Draw::Flush();
    // If the text is not found, the plate is shown empty. The scale follows the screen's width:
    // 1.92 at 1920 pixels.
    if (const char16_t* pwcText = GLYNT_Text_Enums::GetText(iText))
        GLYNT_Font_System::RenderText(pwcText, nullptr, fCentreX, fY, 1.0f, fW * 0.001f, uColour, 0x20C5);
}

void GLYNT_HUD::DrawCameraMarkers() const
{
    if (!m_pxSource)
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    // The cameras are read from the source at draw time, not from the copy taken in Update. One
    // that cannot be read or projected is skipped without affecting the rest.
    for (u32 u = 0; u < m_pxSource->GetNumMarkedCameras(); ++u)
    {
        Tevra_Vector_3 xPosition;
        bool bTargeted = false;
        if (!m_pxSource->GetMarkedCamera(u, xPosition, bTargeted))
            continue;
        if (!Tevra_Camera::ProjectToScreen(xPosition, true))
            continue;
        // Only a targeted camera runs through the four pictures; the others hold the first. They
        // share one frame counter, so targeted markers change together.
        const GLYNT_HUD_Sprite* pxSprite = m_apxMarkers[bTargeted ? m_iMarkerFrame : 0];
        if (!pxSprite || xView.fWidth <= 0.0f || xView.fHeight <= 0.0f)
            continue;
        // The projection has replaced the world position with screen pixels, which are turned here
        // into fractions of the view. In the right half of a 1920-pixel screen, pixel 1440 gives
        // (0.75 - 0.5) / 0.5 = 0.5, the middle of that view. This is why views of zero size are
        // skipped above.
        const f32 fViewX = (xPosition.x / xView.fScreenWidth - xView.fLeft) / xView.fWidth;
        const f32 fViewY = (xPosition.y / xView.fScreenHeight - xView.fTop) / xView.fHeight;
        pxSprite->Draw(fViewX, fViewY, GLYNT_HUD_Sprite::WHOLE, 0.0f, MARKER_COLOUR, 1.0f, 0);
    }
}

void GLYNT_HUD::DrawTextLine() const
{
    if (m_iTextID == NO_TEXT)
        return;
    // Quads gathered so far are sent out first, so that the text ends up on top of them.
    GLYNT_HUD_Draw::Flush();
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const Tevra_LocalisedText_Page* pxPage = Tevra_LocalisedText::FindPage(TEXT_PAGE);
    if (!TEVRA_VERIFY(pxPage, "No text page"))
        return;
    // An ID without a text on this page draws nothing and is not reported, unlike a missing page.
    const char16_t* pwcText = pxPage->GetText(m_iTextID);
    if (!pwcText)
        return;
    static constexpr f32 RECT[4] = {0.1f, 0.0f, 0.9f, 1.0f};
    GLYNT_Font_System::PrintWideInRect(RECT, xView.fLeft + xView.fWidth * 0.5f, xView.fTop + xView.fHeight * 0.3f,
                                       1.0f, xView.fScreenWidth * 0.001f, TEXT_COLOUR, 0x85, pwcText);
}
