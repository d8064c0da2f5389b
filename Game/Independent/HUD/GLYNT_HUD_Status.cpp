/*
 * Updates and draws the HUD elements that report the player's condition. Each element keeps a
 * pointer to the parent HUD and reads the player, inventory, aim and rules records from it, while
 * the remote camera gets its distance and range as arguments. The Update methods turn those
 * records into small pieces of state, such as fractions, timers and fades, and the const Draw
 * methods put that state on screen through sprites and plain rectangles, so Update has to run
 * before Draw for the picture to be current. Sprites are owned by the element that made them. The
 * remote-camera overlay handles are shared by all its instances and have to be loaded before an
 * overlay can appear.
 */
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"

#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/HUD/GLYNT_HUD_Sprite.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <algorithm>
#include <cmath>

namespace
{
using Tevra_Maths::PI;
// These positions are fractions of the view. HEALTH_X serves the health bar, its frame and the
// first pip alike, so moving it moves all three together.
constexpr f32 STANCE_X = 0.185f;
constexpr f32 STANCE_Y = 0.94f;
constexpr f32 HEALTH_X = 0.985f;
constexpr f32 HEALTH_Y = 0.07f;
constexpr f32 PIPS_Y = 0.03f;
constexpr f32 AIMED_NAME_X = 0.545f;
constexpr f32 AIMED_NAME_Y = 0.5f;
constexpr s32 HEARTBEAT_SOUND = 2077;


f32 BreathSeconds()
{
    // Gives 2 to 5 seconds, so that the breaths don't fall into a regular beat; a random value of
    // 0.5 gives 3.5.
    return 2.0f + Tevra_Maths::RandomUnitClosed() * 3.0f;
}

GLYNT_HUD_Sprite* MakeSprite(u32 uTile, f32 fPivotX, f32 fPivotY)
{
    GLYNT_HUD_Sprite* pxSprite = TEVRA_NEW GLYNT_HUD_Sprite(uTile);
    // A failed allocation is handed on as null, which is why the users of these sprites test the
    // pointer first.
    if (pxSprite)
    {
        pxSprite->m_fPivotX = fPivotX;
        pxSprite->m_fPivotY = fPivotY;
    }
    return pxSprite;
}

// Takes the top byte from the second argument and the other three from the first: 0xFFAABBCC with
// 0x80123456 gives 0x80AABBCC. This lets a sprite keep its own fade while its tint is chosen at
// draw time.
u32 WithAlpha(u32 uColour, u32 uAlphaFrom)
{
    return (uAlphaFrom & 0xFF000000u) | (uColour & 0x00FFFFFFu);
}
} // namespace

// ---- Player status --------------------------------------------------------------------------------------------

GLYNT_HUD_PlayerStatus::GLYNT_HUD_PlayerStatus(GLYNT_HUD* pxHUD)
    : m_pxHUD(pxHUD), m_fLastHealthValue(1.0f), m_fActionProgress(0.0f), m_iStance(0),
      m_pxStance(MakeSprite(STANCE_TILES[0], 0.5f, 1.0f)), m_pxPreviousStance(MakeSprite(STANCE_TILES[0], 0.5f, 1.0f)),
      m_fBreathTimer(BreathSeconds()), m_pxFrame(MakeSprite(FRAME_TILE, 1.0f, 0.5f)),
      m_pxFirstPip(MakeSprite(FIRST_PIP_TILE, 1.0f, 0.5f)), m_pxPip(MakeSprite(PIP_TILE, 1.0f, 0.5f)),
      m_fHealthFraction(1.0f), m_iHeartbeat(-1)
{
    TEVRA_ASSERT(m_pxHUD, "No parent HUD!");
    if (m_pxStance && m_pxHUD)
        m_pxStance->m_uColour = m_pxHUD->GetHUDColour();
    // Zero alpha keeps the previous icon hidden until the first change of stance. Both icons start
    // on tile 0 to agree with m_iStance, since UpdateStance sets tiles only when the stance
    // changes.
    if (m_pxPreviousStance)
        m_pxPreviousStance->m_uColour = 0;
}

GLYNT_HUD_PlayerStatus::~GLYNT_HUD_PlayerStatus()
{
    GLYNT_HUD_Sounds::Stop(m_iHeartbeat);
    TEVRA_DELETE(m_pxStance);
    TEVRA_DELETE(m_pxPreviousStance);
    TEVRA_DELETE(m_pxFrame);
    TEVRA_DELETE(m_pxFirstPip);
    TEVRA_DELETE(m_pxPip);
}

u32 GLYNT_HUD_PlayerStatus::GetPreviousStanceAlpha() const
{
    return m_pxPreviousStance ? m_pxPreviousStance->m_uColour >> 24 : 0;
}

u32 GLYNT_HUD_PlayerStatus::GetHealthBarColour(f32 fFraction)
{
    return fFraction < 0.3f ? 0xFF0000u : 0x00FF00u;
}

u32 GLYNT_HUD_PlayerStatus::CountPips(f32 fValue)
{
    // Each pip stands for a seventh, and a started seventh counts as a whole pip: 0.5 leaves
    // 0.357, 0.214, 0.071 and then less than zero, so it shows 4. The 0.01 threshold keeps a
    // rounding remainder from adding a pip, and the cap holds values above 1 to MAX_PIPS.
    u32 uPips = 0;
    while (fValue > 0.01f && uPips < MAX_PIPS)
    {
        ++uPips;
        fValue -= 0.14285715f;
    }
    return uPips;
}

f32 GLYNT_HUD_PlayerStatus::Update()
{
    if (!m_pxHUD)
        return 1.0f;
    const GLYNT_HUD_Player& rxPlayer = m_pxHUD->Player();
    // While no client player is found, the health fraction, the stance and any running fade stay
    // as they were.
    if (rxPlayer.bClientFound)
    {
        // A maximum of zero would divide by zero, so it counts as no health.
        const f32 fFraction = rxPlayer.fMaxHealth > 0.0f ? rxPlayer.fHealth / rxPlayer.fMaxHealth : 0.0f;
        m_fHealthFraction = std::clamp(fFraction, 0.0f, 1.0f);
        UpdateStance();
    }

    // A hurt player breathes hard and hears his heart; getting better is a sigh of relief.
    const f32 fValue = rxPlayer.fHealthValue;
    // This compares with the value of the previous call, so m_fLastHealthValue may only be
    // overwritten after the test. The relief sound needs a rise from below 0.7: going from 0.6 to
    // 0.65 plays it, going from 0.8 to 0.9 only stops the heartbeat.
    if ((fValue > m_fLastHealthValue || m_fLastHealthValue >= 1.0f) && !rxPlayer.bDead)
    {
        if (m_fLastHealthValue < 0.7f)
            GLYNT_HUD_Sounds::PlayRandom(2074, 2076, 1.0f);
        GLYNT_HUD_Sounds::Stop(m_iHeartbeat);
    }
    m_fLastHealthValue = fValue;
    // Starting only while the handle is -1 keeps a second loop from being laid over the first.
    if (fValue < 1.0f && m_iHeartbeat == -1 && !rxPlayer.bDead)
        m_iHeartbeat = GLYNT_HUD_Sounds::StartLoop(HEARTBEAT_SOUND);
    if (m_fLastHealthValue < 0.5f)
    {
        // The countdown runs only below 0.5 and holds its remainder above that, so a player hurt
        // again carries on with the old wait.
        m_fBreathTimer -= Tevra_Timers::GetGameFrameTime();
        if (m_fBreathTimer < 0.0f)
        {
            GLYNT_HUD_Sounds::PlayRandom(2068, 2073, 1.0f);
            m_fBreathTimer = BreathSeconds();
        }
    }
    m_fActionProgress = m_pxHUD->Inventory().fActionProgress;
    return fValue;
}

// Picks the icon and runs the cross-fade between old and new. Update has already tested m_pxHUD,
// which is used here without a check. An unknown stance is reported and shown as stance 0.
void GLYNT_HUD_PlayerStatus::UpdateStance()
{
    const GLYNT_HUD_Player& rxPlayer = m_pxHUD->Player();
    s32 iStance = 0;
    if (rxPlayer.eVehicle == GLYNT_HUD_VEHICLE_GUN_TURRET)
        iStance = 4;
    else if (rxPlayer.eVehicle == GLYNT_HUD_VEHICLE_HELICOPTER)
        iStance = 3;
    else if (rxPlayer.iStance >= 0 && rxPlayer.iStance <= 2)
        iStance = rxPlayer.iStance;
    else
        TEVRA_FAIL("Couldn't understand the player stance");
    // This comes after the vehicle choice and overrides it: weapon type 21 shows icon 5 even in a
    // turret or helicopter.
    const GLYNT_HUD_Inventory& rxInventory = m_pxHUD->Inventory();
    if (rxInventory.bPresent && rxInventory.iWeaponType == 21)
        iStance = 5;

    if (iStance == m_iStance)
    {
        // The old icon fades out over 32 frames, the last step taking what is left.
        if (m_pxPreviousStance)
        {
            // Testing for more than 8 before subtracting keeps the unsigned alpha from wrapping
            // round to a nearly opaque value: 255 falls in steps of 8 to 7, then to 0.
            const u32 uAlpha = m_pxPreviousStance->m_uColour >> 24;
            m_pxPreviousStance->m_uColour = ((uAlpha > 8 ? uAlpha - 8 : 0) << 24) | (m_pxPreviousStance->m_uColour & 0x00FFFFFFu);
        }
        return;
    }
    if (m_pxPreviousStance)
    {
        // m_iStance must still hold the old stance here, so it is assigned last. A further change
        // during a fade replaces the fading icon and starts again from the opaque colour.
        m_pxPreviousStance->SetTile(STANCE_TILES[m_iStance]);
        m_pxPreviousStance->m_uColour = m_pxHUD->GetOpaqueHUDColour();
    }
    if (m_pxStance)
        m_pxStance->SetTile(STANCE_TILES[iStance]);
    m_iStance = iStance;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_PlayerStatus::DrawHealthBar
//   The bar's size follows the view, so split views show a smaller bar beside the frame.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_PlayerStatus::DrawHealthBar(f32 fAnchorX, f32 fAnchorY, f32 fFraction) const
{
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    // The bar colour carries no alpha, so the HUD opacity is shifted into the top byte; it has to
    // lie in 0 to 255 to fit there.
    const u32 uColour = (static_cast<u32>(m_pxHUD->GetHUDOpacity()) << 24) | GetHealthBarColour(fFraction);
    const f32 fWidth = xView.Width(0.195f * fFraction);
    const f32 fHeight = xView.Height(0.018f);
    // The right edge is fixed and the bar grows to the left. With the anchor at 0.985 and half
    // health it runs from 0.8585 to 0.956 of the view width.
    const f32 fRight = xView.X(fAnchorX - 0.029f);
    GLYNT_HUD_Draw::Rectangle(fRight - fWidth, xView.Y(fAnchorY) - fHeight * 0.5f, fWidth, fHeight, uColour);
    GLYNT_HUD_Draw::Flush();
}

void GLYNT_HUD_PlayerStatus::Draw() const
{
    if (!m_pxHUD)
        return;
    const GLYNT_HUD_Rules& rxRules = m_pxHUD->Rules();
    const s32 iSplit = GLYNT_HUD::GetViewSplit();
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();

    u32 uStanceColour = m_pxHUD->GetHUDColour();
    // Outside the campaign, team games tint the stance icon by team. Only the red, green and blue
    // of that colour are used, since WithAlpha puts each icon's own alpha back.
    if (!rxRules.IsCampaign() && rxRules.bTeamGame)
    {
        const s32 iTeam = m_pxHUD->Player().iTeam;
        uStanceColour = GLYNT_Font_System::GetColour(iTeam == 4 ? 20 : (iTeam == 5 ? 19 : 7), 1.0f);
    }
    static constexpr f32 STANCE_SCALES[3] = {1.0f, 0.6f, 0.4f};
    // The clamp keeps the index inside the table. This factor comes on top of the shrinking that
    // the sprite does for a smaller view.
    const f32 fStanceScale = STANCE_SCALES[std::clamp(iSplit, 0, 2)];
    // The old icon goes first, so the new one lies over it during a fade. The alpha test also
    // keeps a colour of 0 from reaching the sprite, which would take that as a request for its own
    // colour.
    if (m_pxPreviousStance && (m_pxPreviousStance->m_uColour >> 24) != 0)
        m_pxPreviousStance->Draw(STANCE_X, STANCE_Y, GLYNT_HUD_Sprite::INSET, 0.0f,
                                 WithAlpha(uStanceColour, m_pxPreviousStance->m_uColour), fStanceScale, 0);
    if (m_pxStance && (m_pxStance->m_uColour >> 24) != 0)
        m_pxStance->Draw(STANCE_X, STANCE_Y, GLYNT_HUD_Sprite::INSET, 0.0f, WithAlpha(uStanceColour, m_pxStance->m_uColour),
                         fStanceScale, 0);

    DrawHealthBar(HEALTH_X, HEALTH_Y, m_fHealthFraction);
    const u32 uHUDColour = m_pxHUD->GetHUDColour();
    if (m_pxFrame && uHUDColour >> 24)
        m_pxFrame->Draw(HEALTH_X, HEALTH_Y, GLYNT_HUD_Sprite::WHOLE, 0.0f, uHUDColour, 0.0f, 0);

    f32 fPipX = HEALTH_X;
    // A fully transparent HUD colour gives no pips, for the same reason as the frame's test above:
    // an all-zero colour would make the sprites draw in their own.
    const u32 uPips = uHUDColour >> 24 ? CountPips(m_pxHUD->Player().fPipValue) : 0;
    for (u32 u = 0; u < uPips; ++u)
    {
        const GLYNT_HUD_Sprite* pxPip = u == 0 ? m_pxFirstPip : m_pxPip;
        if (pxPip)
            pxPip->Draw(fPipX, PIPS_Y + 0.02f, GLYNT_HUD_Sprite::WHOLE, 0.0f, uHUDColour, 0.0f, 0);
        // Pips run from right to left, with a wider step after the first: 0.985, 0.9445, 0.9135
        // and so on.
        fPipX -= u == 0 ? 0.0405f : 0.031f;
    }

    // Whoever is under the crosshair: a campaign character's name, else a player's.
    const GLYNT_HUD_Aim& rxAim = m_pxHUD->Aim();
    const char16_t* pwcName = nullptr;
    u32 uNameColour = 0xFFFFFFFF;
    // In the campaign a character without a name text still falls through to the player branch.
    if (rxRules.IsCampaign() && rxAim.iNameText != 0)
        pwcName = GLYNT_Text_Enums::GetText(rxAim.iNameText);
    else if (rxAim.uPlayer != TEVRA_GUID_UNREGISTERED)
    {
        // The fixed text stands in when the player isn't found or has no name; only a found player
        // gets the palette colour.
        pwcName = rxAim.bPlayerFound && rxAim.pwcName ? rxAim.pwcName : u"\uEA98\uE8C0";
        if (rxAim.bPlayerFound)
            uNameColour = GLYNT_Font_System::GetColour(5, 1.0f);
    }
    if (pwcName)
    {
        GLYNT_Font_System::RenderText(pwcName, nullptr, xView.ScreenX(AIMED_NAME_X), xView.ScreenY(AIMED_NAME_Y), 1.0f,
                                      0.7f, uNameColour, 3);
        // The bar's width is proportional to the fraction, so the aimed target's health is clamped
        // first. In split views it sits a little lower, at 0.6.
        DrawHealthBar(0.55f, iSplit == 0 ? 0.55f : 0.6f, std::clamp(rxAim.fHealth, 0.0f, 1.0f));
    }
}

// ---- Reticule -------------------------------------------------------------------------------------------------

GLYNT_HUD_Reticule::GLYNT_HUD_Reticule(GLYNT_HUD* pxHUD)
    : m_pxHUD(pxHUD), m_pxCentre(TEVRA_NEW GLYNT_HUD_Sprite(CENTRE_TILE)), m_pxLine(TEVRA_NEW GLYNT_HUD_Sprite(LINE_TILE)),
      m_fFiredTime(0.0f), m_fSpread(1.0f), m_bFired(false), m_afAnchor{0.5f, 0.5f}, m_afSecondAnchor{0.5f, 0.5f}
{
}

GLYNT_HUD_Reticule::~GLYNT_HUD_Reticule()
{
    TEVRA_DELETE(m_pxCentre);
    TEVRA_DELETE(m_pxLine);
}

f32 GLYNT_HUD_Reticule::SpreadFor(f32 fValue)
{
    // Zero gives the negative marker that Draw rejects. Other values follow a curve that flattens
    // towards 4: 1 gives about 0.92 and 10 gives 3, while 0.1 would give about 0.12 and is raised
    // to 0.2.
    if (fValue == 0.0f)
        return NOT_SHOWN;
    return std::clamp((1.0f - 1.0f / (fValue * 0.3f + 1.0f)) * 4.0f, 0.2f, 4.0f);
}

void GLYNT_HUD_Reticule::Update()
{
    if (!m_pxHUD)
        return;
    if (m_pxLine)
        m_pxLine->SetTile(m_pxHUD->Player().bViewFilter ? FILTERED_LINE_TILE : LINE_TILE);
    // A shot opens a half-second window. The flag is cleared on each frame the window runs, the
    // last one included, so shots fired within it neither extend it nor reopen it when it ends;
    // the next window needs a fresh SetFired.
    if (m_fFiredTime > 0.0f)
    {
        m_fFiredTime -= Tevra_Timers::GetGameFrameTime();
        m_bFired = false;
    }
    if (m_fFiredTime <= 0.0f && m_bFired)
        m_fFiredTime = 0.5f;
    m_fSpread = SpreadFor(m_pxHUD->Inventory().fSpread);
    m_afAnchor[0] = m_afAnchor[1] = 0.5f;
    m_afSecondAnchor[0] = m_afSecondAnchor[1] = 0.5f;
}

void GLYNT_HUD_Reticule::Draw() const
{
    if (!m_pxHUD || !m_pxCentre)
        return;
    const GLYNT_HUD_Inventory& rxInventory = m_pxHUD->Inventory();
    // Written as a negated comparison, the spread test turns away NOT_SHOWN and also a NaN.
    if (rxInventory.bScopeView || m_pxHUD->HasSelectedEntity() || !(m_fSpread > 0.0f) || !rxInventory.bPresent)
        return;
    if (rxInventory.iWeaponType == GLYNT_HUD_Inventory::NO_WEAPON || !rxInventory.bHasProperties ||
        rxInventory.uReticuleFlags == 0)
        return;
    if (m_pxHUD->Aim().bFriendlyActor)
    {
        // The centre sprite is shared by both looks, so each path sets its tile before drawing;
        // otherwise the friendly mark would stay on after the aim moves away.
        m_pxCentre->SetTile(FRIENDLY_TILE);
        m_pxCentre->Draw(m_afAnchor[0], m_afAnchor[1], GLYNT_HUD_Sprite::WHOLE, 0.0f, 0xFFFFFFFF, 0.0f, 0);
        return;
    }
    m_pxCentre->SetTile(CENTRE_TILE);
    DrawAt(m_afAnchor[0], m_afAnchor[1]);
    if (m_fFiredTime > 0.0f)
        DrawAt(m_afSecondAnchor[0], m_afSecondAnchor[1]);
}

// Draws the centre and four lines around it. Draw has checked m_pxHUD and m_pxCentre beforehand.
// Colour 0 lets the centre use its sprite's own colour, while the lines take the HUD colour.
void GLYNT_HUD_Reticule::DrawAt(f32 fX, f32 fY) const
{
    m_pxCentre->Draw(fX, fY, GLYNT_HUD_Sprite::WHOLE, 0.0f, 0, 0.0f, 0);
    if (!m_pxLine)
        return;
    static constexpr f32 OFFSETS[4][2] = {{-0.05f, 0.0f}, {0.0f, 0.05f}, {0.05f, 0.0f}, {0.0f, -0.05f}};
    static constexpr f32 SPLIT_FACTORS[3][2] = {{1.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}};
    const s32 iSplit = std::clamp(GLYNT_HUD::GetViewSplit(), 0, 2);
    const bool bWidescreen = m_pxHUD->Rules().bWidescreen;
    for (u32 u = 0; u < 4; ++u)
    {
        // With spread 1 and no split the left line sits 0.04 of the view from the centre, or 0.03
        // in widescreen. The factor 0.75 is the ratio of 4:3 to 16:9, so the gap keeps its size
        // relative to the screen height.
        f32 fDX = OFFSETS[u][0] * m_fSpread * SPLIT_FACTORS[iSplit][0] * 0.8f;
        const f32 fDY = OFFSETS[u][1] * m_fSpread * SPLIT_FACTORS[iSplit][1];
        if (fDX != 0.0f && bWidescreen)
            fDX *= 0.75f;
        // The offsets go left, down, right, up, and each line is turned a further quarter turn
        // anticlockwise to match. Reordering the table without changing the angle would leave
        // lines facing the wrong way.
        m_pxLine->Draw(fX + fDX, fY + fDY, GLYNT_HUD_Sprite::WHOLE, -static_cast<f32>(u) * PI * 0.5f,
                       m_pxHUD->GetHUDColour(), 0.0f, 0);
    }
}

// ---- Stealth meter --------------------------------------------------------------------------------------------

GLYNT_HUD_StealthMeter::GLYNT_HUD_StealthMeter(GLYNT_HUD* pxHUD) : m_pxHUD(pxHUD), m_bOwnerFound(false), m_aiTextures{}
{
    for (u32 u = 0; u < NUM_STAGES; ++u)
    {
        // File names count from 1 and the array from 0, so index 0 holds Stage1 and index 11 holds
        // Stage12. Without a running texture system the handles become -1, which Draw skips.
        char acName[64];
        Tevra_String::Printf(acName, "\\HUD\\OVERLAYS\\O_Stealth_Stage%u.tga", sizeof(acName), true, u + 1);
        m_aiTextures[u] = Tevra_TextureManagement::IsInitialised() ? Tevra_TextureManagement::RequestTexture(acName, 1)
                                                                   : -1;
    }
    // Loading once after the loop handles the requests of all stages in one go.
    if (Tevra_TextureManagement::IsInitialised())
        Tevra_TextureManagement::LoadPendingTextures();
}

u32 GLYNT_HUD_StealthMeter::StageFor(f32 fDetectability)
{
    // The 0.1 shift brings each stage on early: 0 gives stage 1, 0.5 gives 7, and from about 0.82
    // the last stage shows. Clamping comes before the cast because converting a negative float to
    // unsigned is undefined.
    const f32 fStage = std::floor((fDetectability + 0.1f) * 12.0f);
    return static_cast<u32>(std::clamp(fStage, 0.0f, 11.0f));
}

void GLYNT_HUD_StealthMeter::Update()
{
    if (!m_pxHUD || m_bOwnerFound)
        return;
    // The player's server half lives on the host, and there only once the player has joined: until it is found
    // (on another machine never) the meter is looked for again each frame and not drawn.
    m_bOwnerFound = m_pxHUD->Player().bServerFound;
}

void GLYNT_HUD_StealthMeter::Draw() const
{
    if (!m_pxHUD || !m_pxHUD->Player().bServerFound)
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const s32 iTexture = m_aiTextures[StageFor(m_pxHUD->Player().fDetectability)];
    if (iTexture < 0)
        return;
    GLYNT_HUD_Draw::Textured(0.005f * xView.fScreenWidth, 0.754f * xView.fScreenHeight, 0.165f * xView.fScreenWidth,
                             0.2375f * xView.fScreenHeight, iTexture, 0.0f, 0.0f, 1.0f, 1.0f, m_pxHUD->GetHUDColour());
}

// ---- Remote camera --------------------------------------------------------------------------------------------

namespace
{
const char* const REMOTE_OVERLAYS[3] = {"\\HUD\\Overlays\\O_RemoteCameraFS.tga", "\\HUD\\Overlays\\O_RemoteCameraP2P.tga",
                                        "\\HUD\\Overlays\\O_RemoteCameraStatic.tga"};
// Shares its index order with REMOTE_OVERLAYS. A handle of -1 means not loaded, and Draw then
// leaves the overlay out but still shows the signal bar.
s32 s_aiRemoteOverlays[3] = {-1, -1, -1};
} // namespace

GLYNT_HUD_RemoteCamera::GLYNT_HUD_RemoteCamera(GLYNT_HUD* pxHUD) : m_pxHUD(pxHUD), m_pxIcon(TEVRA_NEW GLYNT_HUD_Sprite(ICON_TILE))
{
    if (m_pxIcon)
    {
        // The icon hangs from its drawing point by the top edge, with a fifth of its width to the
        // left of it.
        m_pxIcon->m_fPivotX = 0.2f;
        m_pxIcon->m_fPivotY = 0.0f;
    }
}

GLYNT_HUD_RemoteCamera::~GLYNT_HUD_RemoteCamera()
{
    TEVRA_DELETE(m_pxIcon);
}

void GLYNT_HUD_RemoteCamera::LoadOverlays()
{
    bool bAnyNew = false;
    for (u32 u = 0; u < 3; ++u)
    {
        // Reset on each pass so that one new texture doesn't count for the next. Pending textures
        // are loaded only if at least one request was new.
        bool bNew = false;
        s_aiRemoteOverlays[u] = Tevra_TextureManagement::RequestTexture(REMOTE_OVERLAYS[u], 1, &bNew);
        bAnyNew = bAnyNew || bNew;
    }
    if (bAnyNew)
        Tevra_TextureManagement::LoadPendingTextures();
}

void GLYNT_HUD_RemoteCamera::Draw(f32 fDistance, f32 fRange, bool bFullScreen) const
{
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const s32 iOverlay = s_aiRemoteOverlays[bFullScreen ? 0 : 1];
    if (iOverlay >= 0)
        GLYNT_HUD_Draw::Textured(xView.X(0.0f), xView.Y(0.0f), xView.Width(1.0f), xView.Height(1.0f), iOverlay, 0.0f,
                                 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
    // The signal falls evenly from 1 at the camera to 0 at its range and goes negative beyond it,
    // where no bar is lit. A range of zero gives 0 rather than a division by zero.
    const f32 fSignal = fRange > 0.0f ? 1.0f - fDistance / fRange : 0.0f;
    const f32 fTotal = bFullScreen ? 0.2f : 0.8f;
    const f32 fMinWidth = bFullScreen ? 0.005f : 0.03f;
    const f32 fMaxWidth = bFullScreen ? 0.02f : 0.05f;
    constexpr f32 ORIGIN_X = 0.02f;
    constexpr f32 ORIGIN_Y = 0.03f;
    // The tenths of a second alternate between odd and even, so a weak signal switches colour
    // every 0.1 s. Real time drives it, not the game frame time used by the other timers here.
    const bool bBlinkRed = fSignal < 0.2f && (static_cast<s64>(std::floor(Tevra_Timers::GetRealTime() * 10.0f)) & 1);
    for (u32 u = 0; u < 10; ++u)
    {
        // Bar 0 is the lowest and narrowest. Full screen, bar 0 starts at 0.21 of the view height
        // and bar 9 at 0.03, each filling 80 percent of its slot to leave a gap.
        const f32 fY = ORIGIN_Y + static_cast<f32>(9 - u) * fTotal / 10.0f;
        const f32 fWidth = fMinWidth + (fMaxWidth - fMinWidth) * static_cast<f32>(u) / 10.0f;
        // At distance 25 of range 100 the signal is 0.75, and 7.5 lights bars 0 to 7. Bar 0 stays
        // lit right up to the range itself.
        const bool bLit = 10.0f * fSignal >= static_cast<f32>(u);
        const u32 uColour = bLit ? (bBlinkRed ? 0xFFFF0000 : LIT) : 0xFF888888;
        GLYNT_HUD_Draw::Rectangle(xView.X(ORIGIN_X), xView.Y(fY), xView.Width(fWidth), xView.Height(fTotal / 10.0f * 0.8f),
                                  uColour);
        GLYNT_HUD_Draw::Flush();
    }
    if (m_pxIcon)
        m_pxIcon->Draw(ORIGIN_X, ORIGIN_Y, GLYNT_HUD_Sprite::WHOLE, 0.0f, LIT, 0.0f, 0);
}
