// GLYNT_ControllerEntity's HUD: made over the controller's HUD source at each level start and freed at its end,
// fed the action prompt and updated once a frame, and drawn around the world in the player's view.

#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Game/Independent/Interface/GLYNT_Menus.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_HUDSource.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

#include <algorithm>
#include <cmath>

namespace
{
// The view is drawn over from this fade on: neither the weapon nor the HUD shows through so dark a screen.
constexpr f32 HUD_FADE_LIMIT = 0.9f;
// The screen fades to black.
constexpr u32 FADE_COLOUR = 0xFF000000;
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
    m_pxRemoteCameraHUD = std::make_unique<GLYNT_HUD_RemoteCamera>(m_pxHUD.get());
}

void GLYNT_ControllerEntity::DestroyHUD()
{
    m_pxRemoteCameraHUD.reset();
    m_pxHUD.reset();
    m_pxHUDSource.reset();
}

void GLYNT_ControllerEntity::UpdateHUD()
{
    if (!m_pxHUD)
        return;
    // The HUD has texts for the prompts 0..9; the use kinds above them (a weapon, a camera, a body) have their
    // prompts drawn at the object by its marker instead.
    m_pxHUD->SetActionPrompt(GLYNT_HUD::GetPromptText(m_iHUDPrompt) >= 0 ? m_iHUDPrompt : 0);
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

bool GLYNT_ControllerEntity::IsLookingThroughRemoteCamera() const
{
    return m_pxRemoteCameraView && (m_bRemoteViewOn || m_bPictureInPicturePass);
}

void GLYNT_ControllerEntity::PreRender()
{
    // A watched camera's view has no weapon in it.
    if (IsLookingThroughRemoteCamera())
        return;
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));
    GLYNT_HUD_Draw::UseCameraViewport();
    if (IsHUDShown())
        m_pxHUD->Draw(true);
}

void GLYNT_ControllerEntity::PostRender()
{
    if (IsLookingThroughRemoteCamera())
    {
        DrawRemoteCameraHUD();
        return;
    }
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));
    GLYNT_HUD_Draw::UseCameraViewport();
    if (IsHUDShown())
        m_pxHUD->Draw(false);
    GLYNT_Menus::DrawScreenFade(GetScreenFade(), FADE_COLOUR);
}

// ---------------------------------------------------------------------------------------------------------------
// DrawRemoteCameraHUD
//   Into the view being drawn (the whole view with the remote view on, the small second view otherwise): the
//   overlay and the signal bar, weaker the further the player stands from the camera.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::DrawRemoteCameraHUD() const
{
    Tevra_Entity_Renderable* pxCamera = Tevra_Entity_Renderable::FindEntity(m_uRemoteCameraEntity, true);
    if (!m_pxRemoteCameraHUD || !pxCamera)
        return;
    Tevra_Entity_Renderable* pxViewer = Tevra_Entity_Renderable::FindEntity(GetGuid(), true);
    const f32 fDistance = pxViewer ? (pxViewer->GetPosition() - pxCamera->GetPosition()).Magnitude() : 0.0f;
    m_pxRemoteCameraHUD->Draw(fDistance, m_pxRemoteCameraView->GetMaxRange(), m_bRemoteViewOn);
}

void GLYNT_ControllerEntity::PlaceAt(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    Teleport(&xPosition, &xOrientation);
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(xOrientation);
    SetAngles(xAngles.x, xAngles.y);
    SetActive(true);
}
