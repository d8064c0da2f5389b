#pragma once
// Depth of field: the parts of the picture in front of a near plane and behind a far plane (camera-space
// distances) are replaced by a blurred copy. The planes are set directly, or follow a focus entity (a renderable
// entity or a cutscene actor) each frame: near = its depth - the distance in front, far = its depth + the
// distance behind, each 0 when negative. Nothing is drawn while both planes are 0 or the blur strength is 0.
// The system also owns the half-size blur buffer the post-effect blurs draw through.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_DepthOfField_System
{
public:
    static constexpr Tevra_Guid NO_FOCUS = 999;
    static constexpr f32 DEFAULT_STRENGTH = 0.5f;
    static constexpr f32 DEFAULT_SPREAD = 4.0f;

    // Everything the post-effect component sets for one call and puts back after.
    struct Settings
    {
        Tevra_Guid uFocus;
        f32 fDistInFront;
        f32 fDistBehind;
        f32 fNearPlane;
        f32 fFarPlane;
        f32 fStrength;
        f32 fSpread;
    };

    // The blur buffer: made at the effects' start-up, returned at shut-down (a failure is reported).
    static void Initialise();
    static void Shutdown();
    // Every setting back to its start value (level reset; a cutscene that ends depth of field).
    static void Reset();

    // A focus entity with a distance that is not positive is reported; all three are stored either way.
    static void SetFocus(Tevra_Guid uGuid, f32 fDistInFront, f32 fDistBehind);
    static void SetNearAndFarPlanes(f32 fNear, f32 fFar);
    static void SetBlurStrength(f32 fStrength);
    static f32 GetBlurStrength();
    static void SetBlurSpread(f32 fSpread);
    static f32 GetBlurSpread();
    static f32 GetNearPlane();
    static f32 GetFarPlane();
    static Settings GetSettings();
    static void SetSettings(const Settings& rxSettings);

    // A focus that is no renderable entity is looked for as a cutscene actor through this (installed at the
    // game's start-up): true with the actor's position when there is one.
    using ActorFinder = bool (*)(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition);
    static void SetActorFinder(ActorFinder pfnFinder);
    // The planes from the focus entity's depth through the current camera.
    static void Update();
    // The pass; true when it was asked to draw.
    static bool Render();
};
