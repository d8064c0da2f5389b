/*
 * Keeps one shared set of depth-of-field settings and passes it to the platform's blur pass.
 * Update turns the focus into near and far planes, and Render reads those planes, so Update has to
 * come first in a frame for the blur to follow a moving focus. Without a focus Update leaves the
 * planes alone and the values set directly stay in force. Initialise and Shutdown handle only the
 * blur buffer; Reset restores the settings but keeps the actor finder.
 */
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

namespace
{
// Both planes start at 0, so nothing is drawn until a focus is followed or planes are set.
constexpr Tevra_DepthOfField_System::Settings DEFAULT_SETTINGS = {
    Tevra_DepthOfField_System::NO_FOCUS, 1.0f, 1.0f, 0.0f, 0.0f, Tevra_DepthOfField_System::DEFAULT_STRENGTH,
    Tevra_DepthOfField_System::DEFAULT_SPREAD};
Tevra_DepthOfField_System::Settings s_xSettings = DEFAULT_SETTINGS;
Tevra_DepthOfField_System::ActorFinder s_pfnActorFinder = nullptr;
} // namespace

void Tevra_DepthOfField_System::Initialise()
{
    TEVRA_VERIFY(Tevra_Platform_DepthOfField::CreateBlurBuffer(), "Could not create blur buffer");
}

void Tevra_DepthOfField_System::Shutdown()
{
    Tevra_Platform_DepthOfField::ReleaseBlurBuffer();
}

void Tevra_DepthOfField_System::Reset()
{
    s_xSettings = DEFAULT_SETTINGS;
}

// The distances are checked only for a real focus, because Update does not use them without one.
// Clearing the focus keeps the last planes, so drawing goes on until they are set to 0 or Reset is
// called.
void Tevra_DepthOfField_System::SetFocus(Tevra_Guid uGuid, f32 fDistInFront, f32 fDistBehind)
{
    if (uGuid != NO_FOCUS)
        TEVRA_VERIFY(fDistInFront > 0.0f && fDistBehind > 0.0f, "invalid depth of field settings");
    s_xSettings.uFocus = uGuid;
    s_xSettings.fDistInFront = fDistInFront;
    s_xSettings.fDistBehind = fDistBehind;
}

// Lasts only until the next Update while a focus is set.
void Tevra_DepthOfField_System::SetNearAndFarPlanes(f32 fNear, f32 fFar)
{
    s_xSettings.fNearPlane = fNear;
    s_xSettings.fFarPlane = fFar;
}

void Tevra_DepthOfField_System::SetBlurStrength(f32 fStrength)
{
    s_xSettings.fStrength = fStrength;
}

f32 Tevra_DepthOfField_System::GetBlurStrength()
{
    return s_xSettings.fStrength;
}

void Tevra_DepthOfField_System::SetBlurSpread(f32 fSpread)
{
    s_xSettings.fSpread = fSpread;
}

f32 Tevra_DepthOfField_System::GetBlurSpread()
{
    return s_xSettings.fSpread;
}

f32 Tevra_DepthOfField_System::GetNearPlane()
{
    return s_xSettings.fNearPlane;
}

f32 Tevra_DepthOfField_System::GetFarPlane()
{
    return s_xSettings.fFarPlane;
}

Tevra_DepthOfField_System::Settings Tevra_DepthOfField_System::GetSettings()
{
    return s_xSettings;
}

// Replaces all the settings at once, focus included, so a caller that wants a temporary change
// takes GetSettings first and passes that copy back afterwards.
void Tevra_DepthOfField_System::SetSettings(const Settings& rxSettings)
{
    s_xSettings = rxSettings;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_DepthOfField_System::Update
//   The focus is looked for as a renderable entity (not one about to be destroyed), then as a cutscene actor;
//   failing both the camera's own position stands in, so the planes sit at the two distances from the eye.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_DepthOfField_System::Update()
{
    if (s_xSettings.uFocus == NO_FOCUS)
        return;
    Tevra_Vector_3 xPosition;
    if (Tevra_Entity_Renderable* pxEntity = Tevra_Entity_Renderable::FindEntity(s_xSettings.uFocus, true))
        xPosition = pxEntity->GetPosition();
    else if (!s_pfnActorFinder || !s_pfnActorFinder(s_xSettings.uFocus, xPosition))
    {
        TEVRA_FAIL("depth of field entity / actor not found");
        xPosition = Tevra_Camera::GetCurrent().m_xPosition;
    }
    // Converts xPosition in place; from here z is the depth from the camera and no longer a world
    // coordinate.
    Tevra_Camera::ProjectToScreen(xPosition, false);
    const f32 fNear = xPosition.z - s_xSettings.fDistInFront;
    const f32 fFar = xPosition.z + s_xSettings.fDistBehind;
    // At depth 2 with 3 in front and 5 behind, near would be -1 and becomes 0, while far is 7.
    s_xSettings.fNearPlane = fNear < 0.0f ? 0.0f : fNear;
    s_xSettings.fFarPlane = fFar < 0.0f ? 0.0f : fFar;
}

void Tevra_DepthOfField_System::SetActorFinder(ActorFinder pfnFinder)
{
    s_pfnActorFinder = pfnFinder;
}

bool Tevra_DepthOfField_System::Render()
{
    // Exact comparison works because Update and the defaults store a true 0. One plane at 0 is not
    // enough to skip the pass.
    if ((s_xSettings.fNearPlane == 0.0f && s_xSettings.fFarPlane == 0.0f) || s_xSettings.fStrength == 0.0f)
        return false;
    Tevra_Platform_DepthOfField::Render(s_xSettings.fNearPlane, s_xSettings.fFarPlane, s_xSettings.fStrength,
                                        s_xSettings.fSpread);
    return true;
}
