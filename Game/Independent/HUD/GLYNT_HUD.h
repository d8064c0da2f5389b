#pragma once
// The head-up display of one local player. Its controller makes it, updates it once a frame and has it draw
// twice per view: in the weapon pass (the first-person weapon) and in the 2D pass over the world. The HUD is a
// fixed set of elements (map, player status, reticule, weapon readout, the multiplayer placement outline,
// stealth meter, intel readout and three progress bars) drawn in a fixed order, plus four things of its own:
// hit indicators at the view's edges, the action prompt, markers over surveillance cameras and a timed text line.
//
// What the HUD shows of its player it reads through GLYNT_HUD_Source, once at each update (the snapshot the
// elements draw from). Everything is drawn through the shared screen quad and the game fonts, in pixels of the
// current camera's viewport, so each split-screen view gets its own HUD.

#include "Game/Independent/HUD/GLYNT_HUD_Source.h"

class GLYNT_HUD_Sprite;
class GLYNT_HUD_Map;
class GLYNT_HUD_PlayerStatus;
class GLYNT_HUD_Reticule;
class GLYNT_HUD_StealthMeter;
class GLYNT_HUD_WeaponReadout;
class GLYNT_HUD_Intel_Readout;
class GLYNT_HUD_LeachProgress;
class GLYNT_HUD_UpdateProgress;
class GLYNT_HUD_DisarmBomb;
class GLYNT_HUD_Item_Coords;
class GLYNT_HUD_Weapon;

class GLYNT_HUD
{
public:
    static constexpr u32 MAX_HIT_INDICATORS = 8;
    static constexpr u32 MAX_PIECES = 26;
    static constexpr s32 NO_TEXT = 55;
    static constexpr f32 TEXT_SECONDS = 5.0f;
    static constexpr u32 PROMPT_TILE = 0x197860A5;
    static constexpr u32 HIT_TILE = 0x081D4F60; // "hit_over.tga"
    static constexpr u32 MARKER_TILES[4] = {0x55F3DB15, 0x5601F296, 0x56100A17, 0x561E2198};
    static constexpr u32 TEXT_PAGE = 0x9509D44E;
    static constexpr u32 TEXT_COLOUR = 0xFF3A752A;
    static constexpr u32 MARKER_COLOUR = 0xFF07F512;
    static constexpr s32 NUM_PROMPT_KINDS = 10;

    struct HitPiece
    {
        f32 fAngleOffset;
        f32 fDistance;
    };
    struct HitIndicator
    {
        f32 fIntensity;
        f32 fX;
        f32 fY;
        f32 fAngle;
        s32 iPieceCount;
        HitPiece axPieces[MAX_PIECES];
    };

    explicit GLYNT_HUD(GLYNT_HUD_Source* pxSource);
    ~GLYNT_HUD();
    GLYNT_HUD(const GLYNT_HUD&) = delete;
    GLYNT_HUD& operator=(const GLYNT_HUD&) = delete;

    void Update();
    void Draw(bool bWeaponPass);
    // Frees every element (level reset, tear-down, destruction); the HUD runs on without them. Safe to repeat.
    void DestroyElements();

    // A shot along the direction (world space, unit) hit the player: an indicator at the edge it came from, and a
    // blip on the map.
    void AddHitIndicator(const Tevra_Vector_3& xDirection);
    // A shot was heard: the vector from its start to this player's camera.
    void AddMapBlip(const Tevra_Vector_3& xVector);
    // The timed text line: a text of the HUD's text page, for 5 s of game time.
    void ShowText(s32 iTextID);
    void ClearText();
    // The game message that shows a text on a player's HUD (its first data word is the text's ID). An ID the
    // text page cannot hold is reported and shows nothing.
    void OnShowTextMessage(s32 iTextID);
    // 0 none; 1..9 the prompts of the controller's actions.
    void SetActionPrompt(s32 iKind) { m_iActionPrompt = iKind; }
    s32 GetActionPrompt() const { return m_iActionPrompt; }
    // The text ID a prompt kind shows, -1 for none.
    static s32 GetPromptText(s32 iKind);

    // For the elements.
    GLYNT_HUD_Source* GetSource() const { return m_pxSource; }
    const GLYNT_HUD_Rules& Rules() const { return m_xRules; }
    const GLYNT_HUD_Player& Player() const { return m_xPlayer; }
    const GLYNT_HUD_Inventory& Inventory() const { return m_xInventory; }
    const GLYNT_HUD_Aim& Aim() const { return m_xAim; }
    bool HasSelectedEntity() const { return m_xPlayer.uSelectedEntity != TEVRA_GUID_UNREGISTERED; }
    // (opacity << 24) | colour; and the same colour opaque.
    u32 GetHUDColour() const;
    u32 GetOpaqueHUDColour() const;
    u8 GetHUDOpacity() const;
    // 0 the current view is the whole screen; 1 it is as wide as the screen but not as high; 2 narrower.
    static s32 GetViewSplit();

    // The game's tiles and HUD pictures, loaded when the tile system starts (its game hook): the HUD tile files
    // in texture group 1, the inline icons' tiles, the pending pictures and the remote-camera overlays. A
    // missing file is reported and the game runs on without its tiles.
    static void LoadTextures();
    static constexpr u32 NUM_TILE_FILES = 5;
    static const char* const TILE_FILES[NUM_TILE_FILES];

    // Console switches (the game console's HideHUD2D, HideHUDWeapon and cl_bOutlineHUD): hide the 2D HUD, the
    // weapon view; outline the placement rectangles.
    static bool s_bHideHUD2D;
    static bool s_bHideHUDWeapon;
    static bool s_bOutlineHUD;

    // Read-outs for tools and tests.
    u32 GetNumHitIndicators() const { return m_uNumHitIndicators; }
    const HitIndicator& GetHitIndicator(u32 uIndex) const { return m_axHitIndicators[uIndex]; }
    s32 GetTextID() const { return m_iTextID; }
    f32 GetTextTimeLeft() const { return m_fTextTimeLeft; }
    s32 GetMarkerFrame() const { return m_iMarkerFrame; }
    GLYNT_HUD_Map* GetMap() const { return m_pxMap; }
    GLYNT_HUD_PlayerStatus* GetPlayerStatus() const { return m_pxPlayerStatus; }
    GLYNT_HUD_Reticule* GetReticule() const { return m_pxReticule; }
    GLYNT_HUD_WeaponReadout* GetWeaponReadout() const { return m_pxWeaponReadout; }
    GLYNT_HUD_Intel_Readout* GetIntelReadout() const { return m_pxIntelReadout; }
    GLYNT_HUD_Item_Coords* GetItemCoords() const { return m_pxItemCoords; }
    // The first-person weapon view; null when the source gives none or after DestroyElements.
    GLYNT_HUD_Weapon* GetWeapon() const { return m_pxWeapon; }
    // The inventory's switch of the weapon view to a weapon type.
    void SetWeaponState(s32 iWeaponType);
    // Each element's draw, for a recorder of the 2D pass's order.
    static void SetDrawRecorder(void (*pfnRecorder)(const char* pcStep));

private:
    void ReadSource();
    void UpdateHitIndicators();
    void DrawHitIndicators() const;
    void DrawActionPrompt() const;
    void DrawCameraMarkers() const;
    void DrawTextLine() const;

    GLYNT_HUD_Source* m_pxSource;
    GLYNT_HUD_Rules m_xRules;
    GLYNT_HUD_Player m_xPlayer;
    GLYNT_HUD_Inventory m_xInventory;
    GLYNT_HUD_Aim m_xAim;

    s32 m_iActionPrompt;
    HitIndicator m_axHitIndicators[MAX_HIT_INDICATORS];
    u32 m_uNumHitIndicators;
    GLYNT_HUD_Item_Coords* m_pxItemCoords;
    GLYNT_HUD_Map* m_pxMap;
    GLYNT_HUD_Reticule* m_pxReticule;
    GLYNT_HUD_PlayerStatus* m_pxPlayerStatus;
    GLYNT_HUD_WeaponReadout* m_pxWeaponReadout;
    GLYNT_HUD_StealthMeter* m_pxStealthMeter;
    GLYNT_HUD_Intel_Readout* m_pxIntelReadout;
    GLYNT_HUD_LeachProgress* m_pxLeachProgress;
    GLYNT_HUD_UpdateProgress* m_pxUpdateProgress;
    GLYNT_HUD_DisarmBomb* m_pxDisarmBomb;
    GLYNT_HUD_Weapon* m_pxWeapon = nullptr;
    f32 m_fTextTimeLeft;
    s32 m_iTextID;
    s32 m_iPromptTile;
    GLYNT_HUD_Sprite* m_apxMarkers[4];
    s32 m_iMarkerFrame;
    f32 m_fMarkerTimeLeft;
};
