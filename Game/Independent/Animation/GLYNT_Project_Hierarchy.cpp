/*
 * Supplies the engine's hierarchy hooks and brackets each draw with a possible change of field of
 * view. BeginDraw checks the owner GUID and, for the first-person model, stores and replaces the
 * view of the cameras; EndDraw restores them if that happened. The two share s_xOverride, so the
 * draws must not nest: a second first-person BeginDraw before EndDraw would store the replaced
 * angles as the cameras' own.
 */
#include "Game/Independent/Animation/GLYNT_Project_Hierarchy.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"

namespace
{
// The cameras' own horizontal fields of view while the first-person model is drawn.
struct FieldOfViewOverride
{
    // Set between BeginDraw and EndDraw of the first-person model, so that other draws leave the
    // cameras alone.
    bool m_bActive = false;
    f32 m_afFieldOfView[TEVRA_MAX_NO_OF_CAMERAS] = {};
};
FieldOfViewOverride s_xOverride;

Tevra_Hierarchy_Skin* CreateSkin()
{
    return TEVRA_NEW Tevra_Hierarchy_Skin();
}

// Sets every camera in use to a field of view (its own stored one, or the first-person one), then the camera that
// was current is current again and its viewport is drawn into.
void SetEveryCamera(bool bFirstPerson)
{
    const u32 uCurrent = Tevra_Camera::GetCurrentCameraIndex();
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        // The field of view is read and set through the current camera, so each one has to be made
        // current in turn.
        Tevra_Camera::SetCurrentCamera(uCamera);
        // Stored before the projection changes; afterwards the camera's own angle could no longer
        // be read back.
        if (bFirstPerson)
            s_xOverride.m_afFieldOfView[uCamera] = Tevra_Camera::GetHorizontalFOV();
        Tevra_Camera::SetProjectionHorizontal(
            bFirstPerson ? GLYNT_Project_Hierarchy::FIRST_PERSON_FOV : s_xOverride.m_afFieldOfView[uCamera], 1.0f);
    }
    s_xOverride.m_bActive = bFirstPerson;
    if (uCurrent < TEVRA_MAX_NO_OF_CAMERAS)
        Tevra_Camera::SetCurrentCamera(uCurrent);
    Tevra_Hierarchy_Render::SetCameraViewport();
}

void BeginDraw(const Tevra_Animation& rxAnimation)
{
    if (rxAnimation.GetOwnerGuid() == GLYNT_Project_Hierarchy::FIRST_PERSON_MODEL_GUID)
        SetEveryCamera(true);
}

void EndDraw()
{
    if (s_xOverride.m_bActive)
        SetEveryCamera(false);
}
} // namespace

// Sets three hooks and leaves the rest of rxHooks as the caller had it.
void GLYNT_Project_Hierarchy::FillHooks(Tevra_Project_Hierarchy::Hooks& rxHooks)
{
    rxHooks.pfnCreateSkin = &CreateSkin;
    rxHooks.pfnRenderCharacter = &RenderCharacter;
    rxHooks.pfnRenderObjectHierarchy = &RenderObjectHierarchy;
}

void GLYNT_Project_Hierarchy::RenderCharacter(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                              const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    BeginDraw(rxAnimation);
    // The fade value is handed to the character renderer only; the object hierarchy draw below
    // takes none.
    Tevra_Hierarchy_Render::DrawCharacter(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius,
                                          rxAnimation.GetFadeValue());
    EndDraw();
}

void GLYNT_Project_Hierarchy::RenderObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                                    const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    BeginDraw(rxAnimation);
    Tevra_Hierarchy_Render::DrawObjectHierarchy(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
    EndDraw();
}
