/*
 * Turns the player, inventory and rules data handed out by GLYNT_HUD into bars, counts, weapon
 * pictures and item outlines. Update copies or animates the values an element keeps between
 * frames, and the const Draw shows them, reading some state straight from the HUD as well; Update
 * therefore has to run first for a frame's values to be current. Quads are flushed before text or
 * lines that must lie over them. With a null HUD the elements draw nothing.
 */
#include "Game/Independent/HUD/GLYNT_HUD_Readouts.h"

#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/HUD/GLYNT_HUD_Sprite.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "PC/Rendering/Tevra_GL_MiscRenderers.h"

#include <algorithm>
#include <cmath>

namespace
{
// Only requests the texture; the weapon readout's constructor loads the whole set afterwards. The
// -1 result marks a picture that Draw must skip.
s32 Request(const char* pcName)
{
    if (!pcName[0] || !Tevra_TextureManagement::IsInitialised())
        return -1;
    return Tevra_TextureManagement::RequestTexture(pcName, 1);
}
} // namespace

// ---- Progress bars --------------------------------------------------------------------------------------------

GLYNT_HUD_ProgressBar::GLYNT_HUD_ProgressBar(GLYNT_HUD* pxHUD, u32 uLeftColour, u32 uRightColour, bool bKeepWidthAtZero,
                                             const char* pcMissingOwner)
    : m_pxHUD(pxHUD), m_bOwnerFound(false), m_fWidth(0.01953125f), m_uLeftColour(uLeftColour),
      m_uRightColour(uRightColour), m_bKeepWidthAtZero(bKeepWidthAtZero), m_pcMissingOwner(pcMissingOwner)
{
}

// Keeps the bar's width as a fraction of the view. While the action is not running the last width
// stays, and Draw hides the bar by asking IsRunning itself.
void GLYNT_HUD_ProgressBar::Update()
{
    if (!m_pxHUD)
        return;
    // Once the owner has been found this flag stays set and the test is not repeated; Draw checks
    // bServerFound afresh on its own.
    if (!m_bOwnerFound)
    {
        // The server half is found on the host once the player has joined (as the stealth meter's).
        m_bOwnerFound = m_pxHUD->Player().bServerFound;
        if (!m_bOwnerFound)
            return;
    }
    f32 fProgress = 0.0f;
    // With m_bKeepWidthAtZero a running action at exactly zero leaves the earlier width, at first
    // 20 of 1024, instead of collapsing the bar. Otherwise progress 0.5 gives about 0.122, which
    // is 125 of 1024.
    if (IsRunning(fProgress) && !(m_bKeepWidthAtZero && fProgress == 0.0f))
        m_fWidth = std::clamp(fProgress, 0.0f, 1.0f) * FULL_WIDTH;
}

// IsRunning is called here for its answer alone; the width drawn is the one Update stored, not the
// progress fetched here.
void GLYNT_HUD_ProgressBar::Draw() const
{
    f32 fProgress = 0.0f;
    if (!m_pxHUD || !m_pxHUD->Player().bServerFound || !IsRunning(fProgress))
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    GLYNT_HUD_Draw::Rectangle(xView.X(LEFT), xView.Y(TOP), xView.Width(m_fWidth), xView.Height(HEIGHT), m_uLeftColour,
                              m_uRightColour, m_uLeftColour, m_uRightColour);
    GLYNT_HUD_Draw::Flush();
}

// Red at the left runs to green at the right. The blend spans the current width, not the full bar,
// so the right edge is green at any progress.
GLYNT_HUD_DisarmBomb::GLYNT_HUD_DisarmBomb(GLYNT_HUD* pxHUD)
    : GLYNT_HUD_ProgressBar(pxHUD, 0xAAFF0000, 0xAA00FF00, false, "Owner for bomb disarm progress not found")
{
}

// Reads m_pxHUD unchecked, as do the other two overrides: Update and Draw test the pointer before
// they call. The progress is written even when the answer is false.
bool GLYNT_HUD_DisarmBomb::IsRunning(f32& rfProgress) const
{
    rfProgress = m_pxHUD->Player().fDisarmProgress;
    return m_pxHUD->Player().bDisarming;
}

// Equal colours at both ends give a flat bar with no blend.
GLYNT_HUD_LeachProgress::GLYNT_HUD_LeachProgress(GLYNT_HUD* pxHUD)
    : GLYNT_HUD_ProgressBar(pxHUD, 0x88008800, 0x88008800, false, "Owner for leach progress not found")
{
}

bool GLYNT_HUD_LeachProgress::IsRunning(f32& rfProgress) const
{
    rfProgress = m_pxHUD->Player().fLeachProgress;
    return m_pxHUD->Player().bLeaching;
}

// The one bar that keeps its width at zero progress, so it can show a width left from before until
// progress moves off zero.
GLYNT_HUD_UpdateProgress::GLYNT_HUD_UpdateProgress(GLYNT_HUD* pxHUD)
    : GLYNT_HUD_ProgressBar(pxHUD, 0xAAFF0000, 0xAA00FF00, true, "Owner for NPC Update progress not found")
{
}

bool GLYNT_HUD_UpdateProgress::IsRunning(f32& rfProgress) const
{
    rfProgress = m_pxHUD->Player().fUpdateProgress;
    return m_pxHUD->Player().bUpdating;
}

// ---- Intel readout --------------------------------------------------------------------------------------------

GLYNT_HUD_Intel_Readout::GLYNT_HUD_Intel_Readout(GLYNT_HUD* pxHUD)
    : m_pxHUD(pxHUD), m_bOwnerFound(false), m_uShown(0), m_uColour(0x00FF0000), m_fFadeStart(-1.0f)
{
}

// Runs the counter through counting, holding and fading. A rise of five takes five calls, and each
// step restores full red and restarts the three second hold, so the fade begins only after the
// last step. A drop in the player's count does not lower the shown number.
void GLYNT_HUD_Intel_Readout::Update()
{
    if (!m_pxHUD)
        return;
    if (!m_bOwnerFound)
    {
        // As the stealth meter: the server half is found on the host once the player has joined.
        m_bOwnerFound = m_pxHUD->Player().bServerFound;
        if (!m_bOwnerFound)
            return;
    }
    const f32 fNow = Tevra_Timers::GetRealTime();
    if (m_uShown < m_pxHUD->Player().uIntel)
    {
        ++m_uShown;
        m_uColour = 0xFFFF0000;
        m_fFadeStart = fNow + 3.0f;
    }
    else if (m_fFadeStart >= 0.0f && fNow > m_fFadeStart)
    {
        // Two and a half seconds into the fade the alpha is 127. The floor at zero keeps a
        // negative value out of the unsigned cast once five seconds have passed.
        const f32 fAlpha = std::max(255.0f * (1.0f - (fNow - m_fFadeStart) / 5.0f), 0.0f);
        m_uColour = (static_cast<u32>(fAlpha) << 24) | (m_uColour & 0x00FFFFFFu);
    }
}

void GLYNT_HUD_Intel_Readout::Draw() const
{
    // An alpha of zero covers both the time before the first count, as the constructor's colour
    // has none, and the time after the fade has ended.
    if (!m_pxHUD || (m_uColour >> 24) == 0)
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    char16_t awcText[50];
    Tevra_String::PrintfWide(awcText, u"Intel: %u", 50, true, m_uShown);
    GLYNT_Font_System::RenderText(awcText, nullptr, xView.X(0.0293f), xView.Y(0.026f), 1.0f, 1.0f, m_uColour, 2);
}

// ---- Weapon readout -------------------------------------------------------------------------------------------

namespace
{
// Indexed by weapon type, so the order and the 49 entries must match the type numbers. A type
// without a picture needs an empty string, since a missing entry would be a null pointer that
// Request reads through.
const char* const WEAPON_PICTURES[GLYNT_HUD_WeaponReadout::NUM_WEAPON_TYPES] = {
    "",
    "\\HUD\\WEAP_SELECT\\W_16a.tga",
    "\\HUD\\WEAP_SELECT\\W_16203s.TGA",
    "\\HUD\\WEAP_SELECT\\W_cr15a.TGA",
    "\\HUD\\WEAP_SELECT\\W_cr203a.TGA",
    "\\HUD\\WEAP_SELECT\\W_Shavoff.tga",
    "\\HUD\\WEAP_SELECT\\W_Shavoff.tga",
    "\\HUD\\WEAP_SELECT\\W_m21.TGA",
    "\\HUD\\WEAP_SELECT\\W_M24.TGA",
    "\\HUD\\WEAP_SELECT\\W_win300.TGA",
    "\\HUD\\WEAP_SELECT\\W_barret.tga",
    "\\HUD\\WEAP_SELECT\\H_psg1s.tga",
    "\\HUD\\WEAP_SELECT\\W_saw.TGA",
    "\\HUD\\WEAP_SELECT\\W_m60.TGA",
    "\\HUD\\WEAP_SELECT\\W_MAG58.tga",
    "\\HUD\\WEAP_SELECT\\W_Shavoff.TGA",
    "\\HUD\\WEAP_SELECT\\W_Dashkov.tga",
    "\\HUD\\WEAP_SELECT\\W_colt.TGA",
    "\\HUD\\WEAP_SELECT\\W_shtgun.TGA",
    "\\HUD\\WEAP_SELECT\\W_satchl.TGA",
    "\\HUD\\WEAP_SELECT\\W_deton.TGA",
    "\\HUD\\WEAP_SELECT\\W_clymor.TGA",
    "\\HUD\\WEAP_SELECT\\W_at4.TGA",
    "\\HUD\\WEAP_SELECT\\W_50cal.TGA",
    "\\HUD\\WEAP_SELECT\\W_minign.tga",
    "", "", "",
    "\\HUD\\WEAP_SELECT\\W_binoc.TGA",
    "\\HUD\\WEAP_SELECT\\W_knife.TGA",
    "", "", "",
    "\\HUD\\WEAP_SELECT\\W_syringe.TGA",
    "",
    "\\HUD\\WEAP_SELECT\\H_medpack.TGA",
    "", "", "",
    "\\HUD\\WEAP_SELECT\\H_g36a.tga", "\\HUD\\WEAP_SELECT\\H_g36a.tga", "\\HUD\\WEAP_SELECT\\H_g36a.tga",
    "\\HUD\\WEAP_SELECT\\H_g36a.tga", "\\HUD\\WEAP_SELECT\\H_g36a.tga", "\\HUD\\WEAP_SELECT\\H_g36a.tga",
    "\\HUD\\WEAP_SELECT\\H_g36a.tga", "\\HUD\\WEAP_SELECT\\H_g36a.tga", "\\HUD\\WEAP_SELECT\\H_g36a.tga",
    "\\HUD\\WEAP_SELECT\\H_g36a.tga",
};
constexpr char FRAME_ART[] = "\\HUD\\OVERLAYS\\O_Fullscrn_Combined.tga";

struct ReadoutLayout
{
    f32 fCandidateScale;
    f32 afModeSprite[2];
    f32 afSpare[2];
    f32 afBar[2];
    f32 afBarSize[2];
};
// One row for each view split from 0 to 2; users clamp the split before indexing. The bar's place
// is a fraction of the view, but DrawBar takes its size as a fraction of the whole screen.
constexpr ReadoutLayout LAYOUTS[3] = {
    {1.2f, {0.883f, 0.92f}, {0.945f, 0.927f}, {0.25f, 0.78f}, {0.023f, 0.13f}},
    {1.2f, {0.883f, 0.84f}, {0.935f, 0.79f}, {0.24f, 0.6f}, {0.023f, 0.13f}},
    {0.8f, {0.8f, 0.9f}, {0.9f, 0.85f}, {0.1f, 0.6f}, {0.012f, 0.065f}},
};
// Centres of the three pictures, each 0.1 of the view above the one before.
constexpr f32 CANDIDATES[3][2] = {{0.86f, 0.7725f}, {0.86f, 0.6725f}, {0.86f, 0.5725f}};
constexpr f32 AMMO_FRAME[2] = {0.92f, 0.92f};
constexpr f32 MAGAZINE[2] = {0.9425f, 0.8725f};

// Types listed here get neither ammunition frame nor counts. A type not listed shows them, so a
// new weapon without ammunition has to be added.
bool HidesAmmunition(s32 iType)
{
    switch (iType)
    {
    case GLYNT_WEAPON_EMPTYHANDS:
    case GLYNT_WEAPON_DETONATOR:
    case GLYNT_WEAPON_FIFTYCAL:
    case GLYNT_WEAPON_MINIGUN:
    case GLYNT_WEAPON_BINOCULARS:
    case GLYNT_WEAPON_KNIFE:
    case GLYNT_WEAPON_SYRINGE:
    case GLYNT_WEAPON_MEDIPACK:
        return true;
    default:
        return false;
    }
}
} // namespace

GLYNT_HUD_WeaponReadout::GLYNT_HUD_WeaponReadout(GLYNT_HUD* pxHUD)
    : m_pxHUD(pxHUD), m_iShownMode(0), m_uMagazine(0), m_iSpare(-1), m_fHealth(1.0f), m_fActionProgress(0.0f),
      m_iShownType(1), m_fSpecialValue(0.0f), m_apxEquipment{}, m_auEquipmentCounts{}, m_pxAmmoFrame(nullptr),
      m_pxMode(nullptr), m_aiPictures{}, m_iFrameArt(-1)
{
    for (u32 u = 0; u < NUM_EQUIPMENT; ++u)
        m_apxEquipment[u] = TEVRA_NEW GLYNT_HUD_Sprite(EQUIPMENT_TILES[u]);
    m_pxAmmoFrame = TEVRA_NEW GLYNT_HUD_Sprite(FRAME_TILE);
    m_pxMode = TEVRA_NEW GLYNT_HUD_Sprite(MODE_TILES[0]);
    // All pictures are requested first and then loaded in one go. If the texture manager is not up
    // yet they stay at -1, and nothing in this class asks for them again.
    for (s32 i = 0; i < NUM_WEAPON_TYPES; ++i)
        m_aiPictures[i] = Request(WEAPON_PICTURES[i]);
    m_iFrameArt = Request(FRAME_ART);
    if (Tevra_TextureManagement::IsInitialised())
        Tevra_TextureManagement::LoadPendingTextures();
}

// The readout owns its seven sprites, which is why copying is deleted: two copies would free the
// same ones.
GLYNT_HUD_WeaponReadout::~GLYNT_HUD_WeaponReadout()
{
    for (GLYNT_HUD_Sprite*& rpxSprite : m_apxEquipment)
        TEVRA_DELETE(rpxSprite);
    TEVRA_DELETE(m_pxAmmoFrame);
    TEVRA_DELETE(m_pxMode);
}

// The range test also catches the inventory's markers 49 and 52, which lie past the table.
const char* GLYNT_HUD_WeaponReadout::GetPictureName(s32 iWeaponType)
{
    return iWeaponType >= 0 && iWeaponType < NUM_WEAPON_TYPES ? WEAPON_PICTURES[iWeaponType] : "";
}

// Health and action progress are stored before the early returns, so the bar follows them even
// without an inventory. The weapon type and mode come next, and the counts last, as they need the
// weapon's properties.
void GLYNT_HUD_WeaponReadout::Update(f32 fHealth, f32 fActionProgress)
{
    m_fHealth = fHealth;
    m_fActionProgress = fActionProgress;
    if (!m_pxHUD)
        return;
    const GLYNT_HUD_Inventory& rxInventory = m_pxHUD->Inventory();
    if (!rxInventory.bPresent)
        return;
    const s32 iType = rxInventory.iWeaponType;
    // While nothing is selected the old type stays shown. Going from 23 through 49 to type 1 thus
    // plays the sound once, on reaching 1, because 23 is still the type compared against.
    if (iType != m_iShownType && iType != GLYNT_HUD_Inventory::NO_SELECTION)
    {
        // The heavy guns are picked up and put down with a sound of their own.
        const auto IsHeavy = [](s32 i) { return i == 23 || i == 24; };
        if (IsHeavy(iType) || IsHeavy(m_iShownType))
            GLYNT_HUD_Sounds::PlayOneShot(SWITCH_SOUND, 0.65f);
        m_iShownType = iType;
    }
    const s32 iMode = rxInventory.iMode;
    // Mode 4 leaves the shown mode alone. Another mode outside 0 to 2 is recorded and sounded, but
    // the sprite keeps its tile, as there are only three.
    if (iMode != m_iShownMode && iMode != 4)
    {
        if (m_pxMode && iMode >= 0 && iMode < 3)
            m_pxMode->SetTile(MODE_TILES[iMode]);
        m_iShownMode = iMode;
        GLYNT_HUD_Sounds::PlayOneShot(MODE_SOUND, 1.0f);
    }
    // Returning here keeps the last counts on show rather than clearing them.
    if (iType == GLYNT_HUD_Inventory::NO_WEAPON || !rxInventory.bHasProperties)
        return;
    m_fSpecialValue = rxInventory.fSpecialValue;
    // Type 28, the one with the binocular picture, and an empty selection update the special value
    // but leave the ammunition and equipment counts as they were.
    if (iType != GLYNT_HUD_Inventory::NO_SELECTION && iType != 28)
    {
        m_uMagazine = rxInventory.uLoaded;
        m_iSpare = rxInventory.iSpare;
        // Slot 3 holds the current weapon's own count and slots 0 to 2 the equipment; the sprites
        // and offsets in Draw follow the same order.
        m_auEquipmentCounts[3] = rxInventory.uWeaponCount;
        for (u32 u = 0; u < 3; ++u)
            m_auEquipmentCounts[u] = rxInventory.auEquipment[u];
    }
}

// Printed five times: a black shadow down and right, three black copies in place, and the number up and left.
void GLYNT_HUD_WeaponReadout::PrintCount(u32 uValue, f32 fX, f32 fY, f32 fScale, u32 uLastColour) const
{
    // Room for the ten digits of the largest u32 and the terminator.
    char16_t awcText[16];
    Tevra_String::PrintfWide(awcText, u"%u", 16, true, uValue);
    // The black copies are opaque whatever alpha uLastColour carries; only the final print uses
    // that colour.
    GLYNT_Font_System::RenderText(awcText, nullptr, fX + 0.002f, fY + 0.002f, 1.0f, fScale, 0xFF000000, 5);
    for (u32 u = 0; u < 3; ++u)
        GLYNT_Font_System::RenderText(awcText, nullptr, fX, fY, 1.0f, fScale, 0xFF000000, 5);
    GLYNT_Font_System::RenderText(awcText, nullptr, fX - 0.002f, fY - 0.002f, 1.0f, fScale, uLastColour, 5);
}

void GLYNT_HUD_WeaponReadout::DrawBar(f32 fValue, bool bSwapColours) const
{
    if (!m_pxHUD)
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const ReadoutLayout& rxLayout = LAYOUTS[std::clamp(GLYNT_HUD::GetViewSplit(), 0, 2)];
    const f32 fX = xView.X(rxLayout.afBar[0]);
    const f32 fY = xView.Y(rxLayout.afBar[1]);
    const f32 fWidth = rxLayout.afBarSize[0] * xView.fScreenWidth;
    const f32 fHeight = rxLayout.afBarSize[1] * xView.fScreenHeight;
    const u32 uTop = bSwapColours ? 0xFFFF0000 : 0xFF00FF00;
    const u32 uBottom = bSwapColours ? 0xFF00FF00 : 0xFFFF0000;
    // The gradient is drawn at full height and the empty part is then blacked out from the top, so
    // the colours do not shift with the value. At 0.25 black covers the upper three quarters. The
    // flush in between keeps the black on top.
    GLYNT_HUD_Draw::Rectangle(fX, fY, fWidth, fHeight, uTop, uTop, uBottom, uBottom);
    GLYNT_HUD_Draw::Flush();
    GLYNT_HUD_Draw::Rectangle(fX, fY, fWidth, fHeight * (1.0f - std::clamp(fValue, 0.0f, 1.0f)), 0xFF000000);
    GLYNT_HUD_Draw::Flush();
}

// Shows either the switching pictures or the ammunition, then at most one bar, then the equipment,
// and lays the frame art over it all. The order of drawing decides what covers what.
void GLYNT_HUD_WeaponReadout::Draw() const
{
    if (!m_pxHUD)
        return;
    const GLYNT_HUD_Player& rxPlayer = m_pxHUD->Player();
    const GLYNT_HUD_Inventory& rxInventory = m_pxHUD->Inventory();
    // A seated player, whose seat is not -1, sees the readout only when the rules allow a vehicle
    // weapon.
    if (rxPlayer.iSeat != -1 && !m_pxHUD->Rules().bInVehicleWeapon)
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const s32 iSplit = std::clamp(GLYNT_HUD::GetViewSplit(), 0, 2);
    const ReadoutLayout& rxLayout = LAYOUTS[iSplit];
    const u32 uHUDColour = m_pxHUD->GetHUDColour();
    const f32 fW = xView.fScreenWidth;
    const f32 fH = xView.fScreenHeight;

    if (rxInventory.bPresent && rxInventory.bSwitching)
    {
        // As the blend goes from 0 to 1 the candidates that are not selected fade out: at 0.25
        // their alpha is 191. The selected one stays opaque white.
        const f32 fFade = std::clamp(1.0f - rxInventory.fSwitchBlend, 0.0f, 1.0f);
        for (u32 u = 0; u < 3; ++u)
        {
            const s32 iType = rxInventory.aiCandidates[u];
            // Skips empty slots, marked -1, and types without a picture; the range test must come
            // first, as the type indexes m_aiPictures.
            if (iType < 0 || iType >= NUM_WEAPON_TYPES || m_aiPictures[iType] < 0)
                continue;
            const u32 uColour = static_cast<s32>(u) == rxInventory.iSelectedCandidate
                                    ? 0xFFFFFFFF
                                    : (static_cast<u32>(255.0f * fFade) << 24) | (uHUDColour & 0x00FFFFFFu);
            // The size is a fraction of the screen, and half of it is taken off below to centre
            // the picture on its point. At scale 1.2 on 1024 x 768 it is about 123 x 71 pixels.
            const f32 fWidth = 0.1f * fW * rxLayout.fCandidateScale;
            const f32 fHeight = 0.077f * fH * rxLayout.fCandidateScale;
            GLYNT_HUD_Draw::Textured(xView.X(CANDIDATES[u][0]) - fWidth * 0.5f, xView.Y(CANDIDATES[u][1]) - fHeight * 0.5f,
                                     fWidth, fHeight, m_aiPictures[iType], 0.0f, 0.0f, 1.0f, 1.0f, uColour);
        }
    }
    else if (!HidesAmmunition(m_iShownType))
    {
        if (m_pxAmmoFrame)
            m_pxAmmoFrame->Draw(AMMO_FRAME[0], AMMO_FRAME[1], GLYNT_HUD_Sprite::INSET, 0.0f, uHUDColour, 0.0f, 0);
        // Sends the frame out before the digits, which have to land on top of it.
        GLYNT_HUD_Draw::Flush();
        const u32 uOpacity = static_cast<u32>(m_pxHUD->GetHUDOpacity()) << 24;
        // Type 18, the one with the shotgun picture, shows a quarter of the stored count, rounded
        // down: 28 loaded reads as 7. The spare count is treated alike.
        const u32 uMagazine = m_iShownType == 18 ? m_uMagazine / 4 : m_uMagazine;
        PrintCount(uMagazine, xView.ScreenX(MAGAZINE[0]), xView.ScreenY(MAGAZINE[1]), 1.4f * fW / 1024.0f,
                   uOpacity | 0x00FFFFFFu);
        // A spare of -1 means the weapon uses no ammunition, and it hides the mode sprite together
        // with the number.
        if (m_iSpare != -1)
        {
            if (m_pxMode)
                m_pxMode->Draw(rxLayout.afModeSprite[0], rxLayout.afModeSprite[1], GLYNT_HUD_Sprite::WHOLE, 0.0f,
                               uHUDColour, 1.0f, 0);
            GLYNT_HUD_Draw::Flush();
            const u32 uSpare = static_cast<u32>(m_iShownType == 18 ? m_iSpare / 4 : m_iSpare);
            PrintCount(uSpare, xView.ScreenX(rxLayout.afSpare[0]), xView.ScreenY(rxLayout.afSpare[1]),
                       0.9f * fW / 1024.0f, uHUDColour);
        }
    }

    // One bar serves three values, by priority. Type 23 shows its special value even when the
    // player is hurt; otherwise health below 1 wins over a running action, so health 0.6 with
    // progress 0.3 draws 0.6.
    if (m_iShownType == 23)
        DrawBar(m_fSpecialValue, true);
    else if (m_fHealth < 1.0f)
        DrawBar(m_fHealth, false);
    else if (m_fActionProgress > 0.0f)
        DrawBar(m_fActionProgress, false);

    if (rxPlayer.bEquipmentDisplay)
    {
        static constexpr f32 SPRITE_OFFSETS[NUM_EQUIPMENT][2] = {
            {0.0f, 0.041f}, {-0.025f, 0.0f}, {0.03f, 0.0f}, {0.0f, -0.03f}, {0.0f, 0.0f}};
        static constexpr f32 COUNT_OFFSETS[4][2] = {{0.0f, 0.055f}, {-0.05f, -0.021f}, {0.05f, -0.021f}, {0.0f, -0.055f}};
        constexpr f32 CENTRE_X = 0.78f;
        constexpr f32 CENTRE_Y = 0.89f;
        // The first four sprites vanish at a count of zero. The fifth sits in the centre, has no
        // count and is drawn regardless; testing u == 4 first also avoids reading past the four
        // counts.
        for (u32 u = 0; u < NUM_EQUIPMENT; ++u)
            if (m_apxEquipment[u] && (u == 4 || m_auEquipmentCounts[u] != 0))
                m_apxEquipment[u]->Draw(CENTRE_X + SPRITE_OFFSETS[u][0], CENTRE_Y + SPRITE_OFFSETS[u][1],
                                        GLYNT_HUD_Sprite::WHOLE, 0.0f, uHUDColour, 0.5f, GLYNT_HUD_Sprite::OUTLINE);
        GLYNT_HUD_Draw::Flush();
        // Zeros are printed too, although their sprites are hidden. The cap keeps one digit per
        // slot, so 12 reads as 9.
        for (u32 u = 0; u < 4; ++u)
            PrintCount(std::min(m_auEquipmentCounts[u], 9u), xView.ScreenX(CENTRE_X + COUNT_OFFSETS[u][0]),
                       xView.ScreenY(CENTRE_Y + COUNT_OFFSETS[u][1]), 1.12f, uHUDColour);
    }

    GLYNT_HUD_Draw::Flush();
    // Covers the whole screen, not just this player's view.
    if (m_iFrameArt >= 0)
        GLYNT_HUD_Draw::Textured(0.0f, 0.0f, fW, fH, m_iFrameArt, 0.0f, 0.0f, 1.0f, 1.0f, uHUDColour);
}

// ---- Item placement -------------------------------------------------------------------------------------------

namespace
{
struct ItemRow
{
    u32 uFlags;
    GLYNT_HUD_Item_Coords::Rect axRects[3]; // one, two, three or four players; 1024 x 768 reference pixels
};
// Each row holds places for one, two, and three or four players. The second row shows the pattern:
// its top 674 halves to 337 for two players, and its left 75 then halves to 38. The first and
// eighth rows depart from it, so the columns cannot be computed from the first.
constexpr ItemRow ITEM_ROWS[GLYNT_HUD_Item_Coords::NUM_ITEMS] = {
    {0x11, {{63, 475, 175, 624}, {64, 237, 175, 386}, {64, 237, 175, 315}}},
    {0x12, {{75, 674, 145, 699}, {75, 337, 145, 350}, {38, 337, 73, 350}}},
    {0x12, {{54, 611, 198, 674}, {54, 306, 198, 337}, {27, 306, 99, 337}}},
    {0x12, {{183, 663, 221, 694}, {183, 331, 221, 347}, {92, 331, 111, 347}}},
    {0x12, {{815, 556, 965, 704}, {815, 278, 965, 352}, {407, 278, 482, 352}}},
    {0x12, {{508, 380, 516, 388}, {508, 190, 516, 194}, {254, 190, 258, 194}}},
    {0x12, {{496, 352, 528, 400}, {496, 176, 528, 200}, {248, 176, 264, 200}}},
    {0x14, {{312, 400, 712, 448}, {312, 200, 712, 232}, {156, 200, 356, 228}}},
    {0x22, {{800, 510, 988, 542}, {800, 255, 988, 271}, {400, 255, 494, 271}}},
    {0x22, {{600, 640, 800, 672}, {600, 320, 800, 336}, {300, 320, 400, 336}}},
    {0x22, {{600, 676, 800, 708}, {600, 338, 800, 354}, {300, 338, 400, 354}}},
    {0x0A, {{44, 316, 244, 348}, {44, 158, 244, 174}, {22, 158, 122, 174}}},
    {0x0A, {{44, 350, 344, 382}, {44, 175, 344, 191}, {22, 175, 172, 191}}},
    {0x12, {{778, 600, 810, 620}, {778, 300, 810, 310}, {389, 300, 405, 310}}},
    {0x12, {{778, 552, 810, 598}, {778, 276, 810, 299}, {389, 276, 405, 299}}},
    {0x12, {{66, 420, 132, 486}, {66, 210, 132, 243}, {33, 210, 66, 243}}},
};
} // namespace

GLYNT_HUD_Item_Coords::GLYNT_HUD_Item_Coords(GLYNT_HUD* pxHUD)
    : m_pxHUD(pxHUD), m_fPhase(0.0f), m_fPulse(1.0f),
      m_aiTiles{Tevra_TiledTextureManagement::FindTile(0xBB99220F), Tevra_TiledTextureManagement::FindTile(0x749C040B)}
{
}

void GLYNT_HUD_Item_Coords::Update()
{
    if (!m_pxHUD || !m_pxHUD->Rules().bMultiplayerRules)
        return;
    // The cosine repeats every half second, so wrapping at ten seconds, twenty whole periods,
    // causes no jump. The pulse runs from 1 to -1 and back, reaching -1 at 0.25 s.
    m_fPhase = std::fmod(m_fPhase + Tevra_Timers::GetFrameTime(), 10.0f);
    m_fPulse = std::cos(m_fPhase * 12.566371f);
}

// The result is usable only on true. A valid row sets the flags even if the call then fails, and a
// hidden row has its rectangle filled as well.
bool GLYNT_HUD_Item_Coords::GetItemRect(s32 iRow, u32 uNumPlayers, Rect& rxRect, u32& ruFlags) const
{
    if (iRow < 0 || iRow >= NUM_ITEMS || uNumPlayers == 0)
        return false;
    // No players is an ordinary false, whereas more than four is reported as a caller's error.
    if (!TEVRA_VERIFY(uNumPlayers <= 4, "Invalid number of players"))
        return false;
    const ItemRow& rxRow = ITEM_ROWS[iRow];
    const Rect& rxReference = rxRow.axRects[uNumPlayers == 1 ? 0 : (uNumPlayers == 2 ? 1 : 2)];
    ruFlags = rxRow.uFlags;
    // Measured in reference pixels, before scaling to the screen.
    if (rxReference.fRight - rxReference.fLeft < 1.0f || rxReference.fBottom - rxReference.fTop < 1.0f)
        return false;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const f32 fScaleX = xView.fScreenWidth / 1024.0f;
    const f32 fScaleY = xView.fScreenHeight / 768.0f;
    // The view's corner is added after scaling. On a 2048 x 1536 screen a left edge of 38 in a
    // view starting at 0.5 becomes 76 + 1024 = 1100.
    const f32 fLeft = xView.fLeft * xView.fScreenWidth;
    const f32 fTop = xView.fTop * xView.fScreenHeight;
    rxRect = {rxReference.fLeft * fScaleX + fLeft, rxReference.fTop * fScaleY + fTop, rxReference.fRight * fScaleX + fLeft,
              rxReference.fBottom * fScaleY + fTop};
    return (ruFlags & FLAG_HIDDEN) == 0;
}

void GLYNT_HUD_Item_Coords::Draw() const
{
    if (!m_pxHUD || !m_pxHUD->Rules().bMultiplayerRules || !GLYNT_HUD::s_bOutlineHUD)
        return;
    // The lines go through another renderer, so quads still queued are sent out first.
    GLYNT_HUD_Draw::Flush();
    for (s32 iRow = 0; iRow < NUM_ITEMS; ++iRow)
    {
        // Left unset, as it is read only after GetItemRect has returned true and so filled it.
        Rect xRect;
        u32 uFlags = 0;
        if (!GetItemRect(iRow, m_pxHUD->Rules().uNumViews, xRect, uFlags))
            continue;
        using Lines = Tevra_Direct3D_MiscRenderers;
        Lines::DrawLine2D(xRect.fLeft, xRect.fTop, xRect.fRight, xRect.fTop, 0xFFFF0000);
        Lines::DrawLine2D(xRect.fRight, xRect.fTop, xRect.fRight, xRect.fBottom, 0xFFFF0000);
        Lines::DrawLine2D(xRect.fRight, xRect.fBottom, xRect.fLeft, xRect.fBottom, 0xFFFF0000);
        Lines::DrawLine2D(xRect.fLeft, xRect.fBottom, xRect.fLeft, xRect.fTop, 0xFFFF0000);
    }
    GLYNT_HUD_Draw::Flush();
}
