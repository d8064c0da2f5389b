// GLYNT_ControllerEntity's HUD: made over the controller's HUD source at each level start and freed at its end,
// fed the action prompt and updated once a frame, and drawn around the world in the player's view.

#include "Game/Independent/Entity/Controller/GLYNT_ControllerEntity.h"

#include "Game/Independent/Entity/Controller/GLYNT_Controller_HUDSource.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// The view is drawn over from this fade on: neither the weapon nor the HUD shows through so dark a screen.
constexpr f32 HUD_FADE_LIMIT = 0.9f;
} // namespace

bool GLYNT_ControllerEntity::s_bHUDEnabled = true;

void GLYNT_ControllerEntity::CreateHUD()
{
    // A level started again without its end gets a fresh HUD.
    DestroyHUD();
    if (!s_bHUDEnabled)
        return;
    m_pxHUDSource = std::make_unique<GLYNT_Controller_HUDSource>(*this);
    m_pxHUD = std::make_unique<GLYNT_HUD>(m_pxHUDSource.get());
}

void GLYNT_ControllerEntity::DestroyHUD()
{
    m_pxHUD.reset();
    m_pxHUDSource.reset();
}

void GLYNT_ControllerEntity::UpdateHUD()
{
    if (!m_pxHUD)
        return;
    m_pxHUD->SetActionPrompt(m_iHUDPrompt);
    m_pxHUD->Update();
}

void GLYNT_ControllerEntity::AddHitIndicator(const Tevra_Vector_3& xDirection)
{
    if (!m_pxHUD)
        return;
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));
    m_pxHUD->AddHitIndicator(xDirection);
}

void GLYNT_ControllerEntity::SetHUDWeaponState(s32 iWeaponType)
{
    if (m_pxHUD)
        m_pxHUD->SetWeaponState(iWeaponType);
}

f32 GLYNT_ControllerEntity::GetScreenFade() const
{
    // The player state keeps no fade of its own: the camera's fade through a seat change is the view's.
    const f32 fCamera = m_xGameCamera.GetSeatFade();
    return std::isfinite(fCamera) ? std::clamp(fCamera, 0.0f, 1.0f) : 0.0f;
}

bool GLYNT_ControllerEntity::IsHUDShown() const
{
    return m_pxHUD && GetPlayerStateProperties().bAllowHUD && !m_xGameCamera.IsHUDHidden() &&
           GetScreenFade() < HUD_FADE_LIMIT;
}

void GLYNT_ControllerEntity::PreRender()
{
    // A watched camera's view has no weapon in it.
    if (m_pxRemoteCameraView && (m_bRemoteViewOn || m_bPictureInPicturePass))
        return;
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));
    if (IsHUDShown())
        m_pxHUD->Draw(true);
}

void GLYNT_ControllerEntity::PostRender()
{
    // The watched camera's own overlay belongs to the remote-camera HUD.
    if (m_pxRemoteCameraView)
        return;
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));
    if (IsHUDShown())
        m_pxHUD->Draw(false);
    const f32 fFade = GetScreenFade();
    if (fFade <= 0.0f)
        return;
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const u32 uAlpha = static_cast<u32>(std::lround(fFade * 255.0f));
    GLYNT_HUD_Draw::Rectangle(xView.X(0.0f), xView.Y(0.0f), xView.Width(1.0f), xView.Height(1.0f), uAlpha << 24);
    GLYNT_HUD_Draw::Flush();
}

void GLYNT_ControllerEntity::PlaceAt(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    Teleport(&xPosition, &xOrientation);
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(xOrientation);
    SetAngles(xAngles.x, xAngles.y);
    SetActive(true);
}
