#pragma once
// The HUD elements that show numbers and progress: the weapon readout (weapon-select pictures while switching,
// ammunition counts, a vertical bar, equipment counts and the frame art), the intelligence counter, the three
// progress bars of the player's timed actions, and the placement table of HUD items with its outline.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_HUD;
class GLYNT_HUD_Sprite;

// A bar across the bottom of the view that fills with the progress of a timed action.
class GLYNT_HUD_ProgressBar
{
public:
    static constexpr f32 FULL_WIDTH = 0.244140625f; // 250 of 1024
    static constexpr f32 LEFT = 0.3779296875f;      // the full bar centred
    static constexpr f32 TOP = 0.9114583f;
    static constexpr f32 HEIGHT = 0.026041666f;

    virtual ~GLYNT_HUD_ProgressBar() = default;
    void Update();
    void Draw() const;
    f32 GetWidth() const { return m_fWidth; }

protected:
    GLYNT_HUD_ProgressBar(GLYNT_HUD* pxHUD, u32 uLeftColour, u32 uRightColour, bool bKeepWidthAtZero,
                          const char* pcMissingOwner);
    // Whether the owner's action runs, and its progress.
    virtual bool IsRunning(f32& rfProgress) const = 0;
    GLYNT_HUD* m_pxHUD;

private:
    bool m_bOwnerFound;
    f32 m_fWidth;
    u32 m_uLeftColour;
    u32 m_uRightColour;
    bool m_bKeepWidthAtZero;
    const char* m_pcMissingOwner;
};

class GLYNT_HUD_DisarmBomb : public GLYNT_HUD_ProgressBar
{
public:
    explicit GLYNT_HUD_DisarmBomb(GLYNT_HUD* pxHUD);

protected:
    bool IsRunning(f32& rfProgress) const override;
};

class GLYNT_HUD_LeachProgress : public GLYNT_HUD_ProgressBar
{
public:
    explicit GLYNT_HUD_LeachProgress(GLYNT_HUD* pxHUD);

protected:
    bool IsRunning(f32& rfProgress) const override;
};

class GLYNT_HUD_UpdateProgress : public GLYNT_HUD_ProgressBar
{
public:
    explicit GLYNT_HUD_UpdateProgress(GLYNT_HUD* pxHUD);

protected:
    bool IsRunning(f32& rfProgress) const override;
};

// "Intel: n": counts up one a frame to the player's intelligence, shows red for 3 s, then fades over 5 s.
class GLYNT_HUD_Intel_Readout
{
public:
    explicit GLYNT_HUD_Intel_Readout(GLYNT_HUD* pxHUD);
    virtual ~GLYNT_HUD_Intel_Readout() = default;

    void Update();
    void Draw() const;
    u32 GetShownCount() const { return m_uShown; }
    u32 GetColour() const { return m_uColour; }

private:
    GLYNT_HUD* m_pxHUD;
    bool m_bOwnerFound;
    u32 m_uShown;
    u32 m_uColour;
    f32 m_fFadeStart;
};

class GLYNT_HUD_WeaponReadout
{
public:
    static constexpr s32 NUM_WEAPON_TYPES = 49;
    static constexpr u32 NUM_EQUIPMENT = 5;
    static constexpr u32 EQUIPMENT_TILES[NUM_EQUIPMENT] = {0x9D867652, 0xBB8D2150, 0x81AE234F, 0xE4A5A388,
                                                           0xA7088586};
    static constexpr u32 FRAME_TILE = 0x17EDDD3F;
    static constexpr u32 MODE_TILES[3] = {0x3A0C27B7, 0x28154B51, 0x39F7EF78};
    static constexpr s32 SWITCH_SOUND = 1037;
    static constexpr s32 MODE_SOUND = 1036;

    explicit GLYNT_HUD_WeaponReadout(GLYNT_HUD* pxHUD);
    virtual ~GLYNT_HUD_WeaponReadout();
    GLYNT_HUD_WeaponReadout(const GLYNT_HUD_WeaponReadout&) = delete;
    GLYNT_HUD_WeaponReadout& operator=(const GLYNT_HUD_WeaponReadout&) = delete;

    // The controller's health value and the inventory's action progress, from the player status.
    void Update(f32 fHealth, f32 fActionProgress);
    void Draw() const;
    // A vertical bar filled to the value: green above red, or red above green.
    void DrawBar(f32 fValue, bool bSwapColours) const;

    s32 GetShownType() const { return m_iShownType; }
    s32 GetShownMode() const { return m_iShownMode; }
    // The spare count shown beside the magazine; -1 when none is shown.
    s32 GetShownSpare() const { return m_iSpare; }
    // The weapon-select picture of a weapon type, empty for none.
    static const char* GetPictureName(s32 iWeaponType);

private:
    void PrintCount(u32 uValue, f32 fX, f32 fY, f32 fScale, u32 uLastColour) const;

    GLYNT_HUD* m_pxHUD;
    s32 m_iShownMode;
    u32 m_uMagazine;
    s32 m_iSpare;
    f32 m_fHealth;
    f32 m_fActionProgress;
    s32 m_iShownType;
    f32 m_fSpecialValue;
    GLYNT_HUD_Sprite* m_apxEquipment[NUM_EQUIPMENT];
    u32 m_auEquipmentCounts[4];
    GLYNT_HUD_Sprite* m_pxAmmoFrame;
    GLYNT_HUD_Sprite* m_pxMode;
    s32 m_aiPictures[NUM_WEAPON_TYPES];
    s32 m_iFrameArt;
};

// Where each HUD item sits, per number of local players, and an outline of the places for laying them out.
class GLYNT_HUD_Item_Coords
{
public:
    static constexpr s32 NUM_ITEMS = 16;
    static constexpr u32 FLAG_HIDDEN = 0x10000;

    struct Rect
    {
        f32 fLeft;
        f32 fTop;
        f32 fRight;
        f32 fBottom;
    };

    explicit GLYNT_HUD_Item_Coords(GLYNT_HUD* pxHUD);
    virtual ~GLYNT_HUD_Item_Coords() = default;

    void Update();
    void Draw() const;
    // The row's rectangle in screen pixels for the current view and number of local players; false for a bad row,
    // no players, a rectangle under a pixel, or a hidden row.
    bool GetItemRect(s32 iRow, u32 uNumPlayers, Rect& rxRect, u32& ruFlags) const;
    f32 GetPulse() const { return m_fPulse; }

private:
    GLYNT_HUD* m_pxHUD;
    f32 m_fPhase;
    f32 m_fPulse;
    s32 m_aiTiles[2];
};
