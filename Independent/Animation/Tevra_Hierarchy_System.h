#pragma once
// Tevra_Hierarchy_System: the layer between animation data, animation instances and the renderer. It samples key
// frames and the motion track, builds an instance's bone pose from the skin's rest pose and the instance's
// running animations, and once a frame places each instance: it finds the instance's bounding sphere, asks every
// camera whether it sees it, builds the pose at most once a frame and only when something sees it (or the caller
// forces it), and draws it through the game's character or object-hierarchy hook, or queues it for sorted
// drawing.
//
// While one instance is placed or drawn it is the "current" instance: its skin, pose and world transform are
// what the bone queries answer from. Main thread only; one instance at a time.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Animation;
class Tevra_AnimTweenStorage;
class Tevra_Hierarchy_Animation;
class Tevra_Hierarchy_Skin;
class Tevra_PosableAnimation;

class Tevra_Hierarchy_System
{
public:
    // Render flags of an instance's placement (the low 24 bits carry a flat colour with RENDER_FLAT_COLOUR).
    static constexpr u32 RENDER_ALWAYS_BUILD = 1u << 24;   // build the pose even when no camera sees it
    static constexpr u32 RENDER_BUILD_ONLY = 1u << 25;     // build, do not draw
    static constexpr u32 RENDER_FLAT_COLOUR = 3u << 26;    // both bits: light by the flat colour
    static constexpr u32 RENDER_NO_FRUSTUM_TEST = 1u << 28;
    static constexpr u32 RENDER_NO_MODULE_TEST = 1u << 29;
    static constexpr u32 RENDER_PASS_TO_ATTACHMENTS = 1u << 30;

    // Start-up of the engine's second phase: nothing to do.
    static void Initialise() {}
    // The game's hierarchy hooks, then the renderer's, for the animation system's start-up, shut-down and reset.
    static void InitialiseHooks();
    static void ShutdownHooks();
    static void ResetHooks();

    // ---- Registry (skins and animations by name hash, held by the animation system) ----
    // The entry of the name, made empty when missing: true for a new entry, false (with the existing one) when
    // the name is loaded already.
    static bool CreateSkin(const char* pcName, Tevra_Hierarchy_Skin*& rpxSkin);
    static bool CreateAnimation(const char* pcName, Tevra_Hierarchy_Animation*& rpxAnimation);
    static Tevra_Hierarchy_Skin* FindSkin(u32 uNameHash);
    static Tevra_Hierarchy_Skin* FindSkinByName(const char* szSearchName);
    static Tevra_Hierarchy_Animation* FindAnimation(u32 uNameHash);
    static Tevra_Hierarchy_Animation* FindAnimationByName(const char* pcName);

    // ---- Sampling ----
    // Track t of the animation at normalised time x. The first and last keys count as times 0 and 1; the stored
    // times of the inner keys choose the segment. A track without keys leaves the outputs alone.
    static void SampleBone(const Tevra_Hierarchy_Animation& rxAnimation, s32 iBone, f32 fTime,
                           Tevra_Vector_3* pxPosition, Tevra_Quat* pxRotation);
    // The motion track's transform at a time; false without a motion track.
    static bool GetAnimationTransform(const Tevra_Hierarchy_Animation& rxAnimation, f32 fTime,
                                      Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation);
    // The motion track's velocity, and its axis and rate of turn (radians a second), at a time for a pass of
    // fDuration seconds. False without a motion track or with no duration.
    static bool GetMarkerVelocity(const Tevra_Hierarchy_Animation& rxAnimation, f32 fTime, f32 fDuration,
                                  Tevra_Vector_3* pxVelocity);
    static bool GetMotionTurn(const Tevra_Hierarchy_Animation& rxAnimation, f32 fTime, f32 fDuration,
                              Tevra_Vector_3* pxAxis, f32* pfAngularSpeed);

    // ---- Poses ----
    // The instance's output pose for bones first..last: the rest pose, then every running animation in list
    // order; the primary's result is kept as the source of the next tween. A posable instance is then posed,
    // on the call that builds the bones after the root.
    static void BuildPose(Tevra_Animation& rxAnimation, s32 iFirstBone, s32 iLastBone);
    // Places the instance for this frame (called by Tevra_Animation::SetTransform).
    static void TransformAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                   const Tevra_Matrix& rxOrientation, u32 uRenderFlags);
    // Draws, or queues while the sorted-render queue collects; returns how many of its kind were drawn this frame.
    static s32 RenderAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                               const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                               const Tevra_Vector_3& rxCentre, f32 fRadius, bool bMakeCurrent);

    // ---- The current instance ----
    static void MakeCurrent(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                            const Tevra_Matrix& rxOrientation);
    static const Tevra_Hierarchy_Skin* GetCurrentSkin() { return s_pxSkin; }
    static Tevra_AnimTweenStorage* GetCurrentTweenStorage() { return s_pxTweenStorage; }
    // Model-space transforms of every bone of the current skin from the current pose.
    static void CalculateBoneTransforms();
    // A bone of the current instance in world space.
    static Tevra_Vector_3 GetBonePosition(s32 iBoneIdx);
    static Tevra_Matrix GetBoneOrientation(s32 iBoneIdx);
    // A world-space bone transform written directly (the ragdoll); the bone queries then answer it unchanged
    // until the next CalculateBoneTransforms.
    static void SetWorldSpaceBoneTransform(s32 iBoneIdx, const Tevra_Vector_3& rxPosition,
                                           const Tevra_Matrix& rxOrientation);

    // While set, only the camera already current is considered (a local player's own pre-render pass).
    static void SetCurrentCameraOnly(bool bOn) { s_bCurrentCameraOnly = bOn; }
    static bool IsCurrentCameraOnly() { return s_bCurrentCameraOnly; }
    // While set, the frustum and module tests are skipped (the HUD's own models).
    static void SetDrawAlways(bool bOn) { s_bDrawAlways = bOn; }

    // Instances drawn this frame by kind; the renderer clears them when a frame begins.
    static s32 GetNumberOfCharactersRendered() { return s_iCharactersRendered; }
    static s32 GetNumberOfObjectHierarchiesRendered() { return s_iObjectHierarchiesRendered; }
    static void ClearRenderStatistics();

private:
    static void PosePosable(Tevra_PosableAnimation& rxAnimation, s32 iFirstBone, s32 iLastBone);

    static const Tevra_Hierarchy_Skin* s_pxSkin;
    static Tevra_AnimTweenStorage* s_pxTweenStorage;
    static Tevra_Vector_3 s_xPosition;
    static Tevra_Matrix s_xOrientation;
    static bool s_bWorldSpace;
    static bool s_bCurrentCameraOnly;
    static bool s_bDrawAlways;
    static s32 s_iCharactersRendered;
    static s32 s_iObjectHierarchiesRendered;
};
