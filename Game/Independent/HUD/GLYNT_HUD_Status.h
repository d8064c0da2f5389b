#pragma once
// The HUD elements that show the player's own state: the player status (stance icon, health bar, pips, the name
// and health of whoever is under the crosshair, and a hurt player's breathing and heartbeat), the aiming
// reticule, the stealth meter (twelve stages) and the remote-camera overlay with its signal bar.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_HUD;
class GLYNT_HUD_Sprite;

class GLYNT_HUD_PlayerStatus
{
public:
    static constexpr u32 NUM_STANCES = 6;
    static constexpr u32 STANCE_TILES[NUM_STANCES] = {0xF5C707E7, 0xA90A8E1A, 0xFC7EF5D9,
                                                      0x48F78FFD, 0x7A51AE17, 0xDB5D7651};
    static constexpr u32 FRAME_TILE = 0x976F127E;
    static constexpr u32 FIRST_PIP_TILE = 0x1563B7E3;
    static constexpr u32 PIP_TILE = 0x64435989;
    static constexpr u32 MAX_PIPS = 7;

    explicit GLYNT_HUD_PlayerStatus(GLYNT_HUD* pxHUD);
    virtual ~GLYNT_HUD_PlayerStatus();
    GLYNT_HUD_PlayerStatus(const GLYNT_HUD_PlayerStatus&) = delete;
    GLYNT_HUD_PlayerStatus& operator=(const GLYNT_HUD_PlayerStatus&) = delete;

    // Answers the controller's health value.
    f32 Update();
    void Draw() const;

    f32 GetActionProgress() const { return m_fActionProgress; }
    f32 GetHealthFraction() const { return m_fHealthFraction; }
    s32 GetStance() const { return m_iStance; }
    u32 GetPreviousStanceAlpha() const;
    // The colour of the health bar at a health fraction, alpha excluded.
    static u32 GetHealthBarColour(f32 fFraction);
    // How many pips a pip value shows.
    static u32 CountPips(f32 fValue);

private:
    void UpdateStance();
    void DrawHealthBar(f32 fAnchorX, f32 fAnchorY, f32 fFraction) const;

    GLYNT_HUD* m_pxHUD;
    f32 m_fLastHealthValue;
    f32 m_fActionProgress;
    s32 m_iStance;
    GLYNT_HUD_Sprite* m_pxStance;
    GLYNT_HUD_Sprite* m_pxPreviousStance;
    f32 m_fBreathTimer;
    GLYNT_HUD_Sprite* m_pxFrame;
    GLYNT_HUD_Sprite* m_pxFirstPip;
    GLYNT_HUD_Sprite* m_pxPip;
    f32 m_fHealthFraction;
    s32 m_iHeartbeat;
};

class GLYNT_HUD_Reticule
{
public:
    static constexpr u32 CENTRE_TILE = 0xF413FF0C;
    static constexpr u32 FRIENDLY_TILE = 0x6DFE8EF8;
    static constexpr u32 LINE_TILE = 0x5532C977;
    static constexpr u32 FILTERED_LINE_TILE = 0x41EB50D7;
    static constexpr f32 NOT_SHOWN = -99.9f;

    explicit GLYNT_HUD_Reticule(GLYNT_HUD* pxHUD);
    ~GLYNT_HUD_Reticule();
    GLYNT_HUD_Reticule(const GLYNT_HUD_Reticule&) = delete;
    GLYNT_HUD_Reticule& operator=(const GLYNT_HUD_Reticule&) = delete;

    void Update();
    void Draw() const;
    // Set by the firing effects when the player fires.
    void SetFired() { m_bFired = true; }
    f32 GetSpread() const { return m_fSpread; }
    // The spread the lines show for the inventory's spread value.
    static f32 SpreadFor(f32 fValue);

private:
    void DrawAt(f32 fX, f32 fY) const;

    GLYNT_HUD* m_pxHUD;
    GLYNT_HUD_Sprite* m_pxCentre;
    GLYNT_HUD_Sprite* m_pxLine;
    f32 m_fFiredTime;
    f32 m_fSpread;
    bool m_bFired;
    f32 m_afAnchor[2];
    f32 m_afSecondAnchor[2];
};

class GLYNT_HUD_StealthMeter
{
public:
    static constexpr u32 NUM_STAGES = 12;

    explicit GLYNT_HUD_StealthMeter(GLYNT_HUD* pxHUD);
    virtual ~GLYNT_HUD_StealthMeter() = default;

    void Update();
    void Draw() const;
    // The stage (0..11) shown for a detectability 0..1.
    static u32 StageFor(f32 fDetectability);

private:
    GLYNT_HUD* m_pxHUD;
    bool m_bOwnerFound;
    s32 m_aiTextures[NUM_STAGES];
};

class GLYNT_HUD_RemoteCamera
{
public:
    static constexpr u32 ICON_TILE = 0xAF169926;
    static constexpr u32 LIT = 0xFF508FEF;

    explicit GLYNT_HUD_RemoteCamera(GLYNT_HUD* pxHUD);
    virtual ~GLYNT_HUD_RemoteCamera();
    GLYNT_HUD_RemoteCamera(const GLYNT_HUD_RemoteCamera&) = delete;
    GLYNT_HUD_RemoteCamera& operator=(const GLYNT_HUD_RemoteCamera&) = delete;

    // Requests the three overlay pictures (from the texture system's start-up hook).
    static void LoadOverlays();
    // The overlay of a full-screen remote view or of a point-to-point camera, and the signal bar for the
    // viewer's distance from the camera against the camera's range.
    void Draw(f32 fDistance, f32 fRange, bool bFullScreen) const;

private:
    GLYNT_HUD* m_pxHUD;
    GLYNT_HUD_Sprite* m_pxIcon;
};
