// Tevra_Render's drawing of animated objects: one animated skin or object hierarchy turned into draws for each
// camera that sees it, with its shadow (a shadow buffer when one is free, else a planar shadow on the ground).

#include "Independent/Rendering/Tevra_Render.h"

#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

namespace
{
// Both of these bits must be set in the render flags before UpdateAnimationLighting reads the
// flags' low 24 bits as an RGB colour; one bit alone is not enough.
constexpr u32 FLAT_COLOUR_BITS = 0x0C000000;
constexpr f32 PLANE_BELOW_GROUND = 0.01f;

// A shadow buffer for the object when it is near enough to a camera of the mask and shadows of its kind are on;
// bPlanar says a planar shadow is due instead (no buffer free or none available).
Tevra_Direct3D_ShadowBuffer* ChooseShadow(Tevra_Animation& rxAnimation, s32 iSetting, u32 uCameraMask,
                                          u32 uRenderFlags, const Tevra_Vector_3& xShadowPoint, f32 fShadowSize,
                                          bool& rbPlanar)
{
    // Cleared before the early return, so a caller that gets null can tell "no shadow at all" from
    // "draw a planar one".
    rbPlanar = false;
    // Only a setting of exactly 1 turns this kind of shadow on. The limit is a squared distance,
    // so the camera distance has to be squared as well.
    if (iSetting != 1 || (uRenderFlags & Tevra_Render::RENDER_NO_SHADOW) ||
        Tevra_Camera::GetNearestCameraDistance(xShadowPoint, uCameraMask) > Tevra_Render::SHADOW_DISTANCE_SQUARED)
        return nullptr;
    Tevra_Direct3D_ShadowBuffer* pxBuffer =
        Tevra_Platform_Render::GetShadowBufferForAnimation(&rxAnimation, xShadowPoint, fShadowSize);
    // Set only when a buffer was asked for and refused, so an object never gets both kinds of
    // shadow.
    rbPlanar = pxBuffer == nullptr;
    return pxBuffer;
}

// Picks the detail level from the plain distance, not the squared one. Callers dereference the
// result without a test, so the selection has to yield a level.
const Tevra_Hierarchy_Skin* LevelForDistance(const Tevra_Hierarchy_Skin& rxSkin, const Tevra_Vector_3& xFrom,
                                             const Tevra_Vector_3& xTo)
{
    return rxSkin.SelectLODForDistance((xTo - xFrom).Magnitude());
}
} // namespace

// Gets the height for a planar shadow from the animation's ground probe. rfPlaneY is written only
// on success; callers store the result back into their planar flag, so a failed probe cancels the
// shadow.
bool Tevra_Render::FindShadowPlane(Tevra_Animation& rxAnimation, f32& rfPlaneY)
{
    f32 fOffset = 0.0f;
    const f32 fGround = rxAnimation.UpdateGroundOffset(fOffset, 0.0f);
    // A probe that met nothing reports the whole probe below: there is no ground to cast onto.
    if (fOffset >= Tevra_Animation::DEFAULT_GROUND_PROBE_LENGTH - Tevra_Animation::GROUND_PROBE_START_HEIGHT)
        return false;
    rfPlaneY = fGround - PLANE_BELOW_GROUND;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::RenderAnimatedSkin
//   The palette takes each bone from the skin's bind pose to the current pose: matrix = pose rotation x inverse
//   bind rotation, translation = pose position - matrix x bind position.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::RenderAnimatedSkin(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                      const Tevra_Vector_3& xShadowPoint, f32 fShadowSize, s32 iTextureOverride)
{
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    // The palette loop reads both rest arrays for each bone, so a skin lacking either one is not
    // drawn at all.
    if (!TEVRA_VERIFY(pxSkin && pxSkin->BoneRestPosition && pxSkin->BoneRestOrientation, "pxSkin"))
        return;
    NoteDebugObject(rxAnimation, uRenderFlags, xShadowPoint, fShadowSize);
    // Bones past the renderer's limit get no palette entry; the clamp keeps the index passed to
    // SetPaletteEntry in range.
    const s32 iBones = pxSkin->NumberOfBones < static_cast<s32>(Tevra_PlatformRenderCharacter::MAX_RENDER_BONES)
                           ? pxSkin->NumberOfBones
                           : static_cast<s32>(Tevra_PlatformRenderCharacter::MAX_RENDER_BONES);
    // The palette is filled once and then serves the shadow pass and the draws for all cameras, so
    // it must be complete before the first Render call.
    for (s32 iBone = 0; iBone < iBones; ++iBone)
    {
        // The bone getters take no animation argument: they read the pose held by the hierarchy
        // system, so this animation's pose must be the current one when the function is called.
        const Tevra_Matrix xPose = Tevra_Hierarchy_System::GetBoneOrientation(iBone);
        const Tevra_Vector_3 xPosition = Tevra_Hierarchy_System::GetBonePosition(iBone);
        Tevra_Matrix xMatrix;
        // BoneRestOrientation is multiplied in as it stands, so it must already hold the inverse
        // bind rotation.
        xPose.Multiply(pxSkin->BoneRestOrientation[iBone], xMatrix);
        // With no rotation, a bone bound at (0,1,0) and posed at (0,3,0) gets the translation
        // (0,2,0), which carries a vertex at the bind position to the posed one.
        Tevra_PlatformRenderCharacter::SetPaletteEntry(static_cast<u32>(iBone), xMatrix,
                                                       xPosition - xMatrix.Transform(pxSkin->BoneRestPosition[iBone]));
    }
    // Everything below reads bone 0, so a skin without bones stops here.
    if (iBones <= 0)
        return;
    const Tevra_Vector_3 xBone0 = Tevra_Hierarchy_System::GetBonePosition(0);
    // Moves the bind-pose box centre by as much as bone 0 has moved from its bind position;
    // rotation is not applied. A centre of (0,1,0) with bone 0 going from (0,1,0) to (5,1,2) gives
    // (5,1,2).
    const Tevra_Vector_3 xCentre = pxSkin->m_xBoundingBox.GetCentre() + (xBone0 - pxSkin->BoneRestPosition[0]);
    const f32 fAlpha = rxAnimation.GetFadeValue();

    bool bPlanar = false;
    // The shadow is settled once, ahead of the camera loop, because a buffer is filled from the
    // light's side and does not depend on which camera is drawn.
    Tevra_Direct3D_ShadowBuffer* pxBuffer =
        ChooseShadow(rxAnimation, Tevra_Direct3D_UserOptions::GetSmoothSkinShadows(), uCameraMask, uRenderFlags,
                     xShadowPoint, fShadowSize, bPlanar);
    if (pxBuffer)
    {
        // Detail for the shadow pass follows the light's distance to the shadow point, so it may
        // differ from the level a camera gets.
        const Tevra_Hierarchy_Skin* pxLevel = LevelForDistance(*pxSkin, Tevra_Platform_Render::GetShadowLightPosition(*pxBuffer), xShadowPoint);
        Tevra_Platform_Render::BeginCollectingShadows(*pxBuffer);
        // The shadow pass ignores the caller's texture override; only the camera draws below use
        // it.
        Tevra_PlatformRenderCharacter::Render(*pxLevel, rxAnimation, xCentre, fAlpha, true, TEXTURE_NONE);
        Tevra_Platform_Render::EndCollectingShadows(*pxBuffer);
    }
    f32 fPlaneY = 0.0f;
    // The ground is probed only when a planar shadow is due, and finding none turns that shadow
    // off for all cameras.
    if (bPlanar)
        bPlanar = FindShadowPlane(rxAnimation, fPlaneY);
    const Tevra_Vector_3& xRenderPosition = rxAnimation.GetPosition();

    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        // Bit n of the mask stands for camera n: a mask of 5 draws cameras 0 and 2.
        if (!(uCameraMask & (1u << uCamera)))
            continue;
        // In single view the camera and viewport stay as the caller left them.
        if (!IsSingleView())
        {
            Tevra_Camera::SetCurrentCamera(uCamera);
            Tevra_Platform_Render::SetCameraViewport();
        }
        // Has to follow SetCurrentCamera, since the level depends on the distance from the current
        // camera to bone 0.
        const Tevra_Hierarchy_Skin* pxLevel = LevelForDistance(*pxSkin, Tevra_Camera::GetCurrent().m_xPosition, xBone0);
        // The shadow sits under the animation's own position, with only its height taken from the
        // ground probe. Single view leaves it out.
        if (bPlanar && !IsSingleView())
            Tevra_PlatformRenderCharacter::RenderPlanarShadow(
                *pxLevel, Tevra_Vector_3(xRenderPosition.x, fPlaneY, xRenderPosition.z));
        Tevra_PlatformRenderCharacter::Render(*pxLevel, rxAnimation, xCentre, fAlpha, false, iTextureOverride);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::RenderObjectHierarchy
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Draws the object bone by bone, each strip set placed by its bone's current pose, inside one
// BeginRender/EndRender pair. No palette is involved, so the bone count is not clamped here; it
// must fit the u16 index. The shadow pass and the camera draws share this function.
void DrawHierarchyBones(Tevra_Animation& rxAnimation, const Tevra_Hierarchy_Skin& rxSkin, bool bShadowCaster)
{
    Tevra_Platform_RenderObjectHierarchy::BeginRender(rxAnimation);
    for (s32 iBone = 0; iBone < rxSkin.NumberOfBones; ++iBone)
        Tevra_Platform_RenderObjectHierarchy::RenderStrips(rxAnimation, static_cast<u16>(iBone),
                                                           Tevra_Hierarchy_System::GetBonePosition(iBone),
                                                           Tevra_Hierarchy_System::GetBoneOrientation(iBone),
                                                           bShadowCaster);
    Tevra_Platform_RenderObjectHierarchy::EndRender();
}
} // namespace

// Draws an object made of separate per-bone strips. It follows the same order as
// RenderAnimatedSkin, with the buffer shadow first and then each camera in the mask, and likewise
// needs this animation's pose to be current in the hierarchy system.
void Tevra_Render::RenderObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                         const Tevra_Vector_3& xShadowPoint, f32 fShadowSize)
{
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    if (!TEVRA_VERIFY(pxSkin, "pxSkin"))
        return;
    NoteDebugObject(rxAnimation, uRenderFlags, xShadowPoint, fShadowSize);
    // Single view draws once with the current camera and viewport, and skips the mask and both
    // kinds of shadow.
    if (IsSingleView())
    {
        DrawHierarchyBones(rxAnimation, *pxSkin, false);
        return;
    }
    bool bPlanar = false;
    Tevra_Direct3D_ShadowBuffer* pxBuffer =
        ChooseShadow(rxAnimation, Tevra_Direct3D_UserOptions::GetObjectHierarchyShadows(), uCameraMask, uRenderFlags,
                     xShadowPoint, fShadowSize, bPlanar);
    if (pxBuffer)
    {
        // The caster draw has to lie between Begin and End so that its strips go to the shadow
        // buffer.
        Tevra_Platform_Render::BeginCollectingShadows(*pxBuffer);
        DrawHierarchyBones(rxAnimation, *pxSkin, true);
        Tevra_Platform_Render::EndCollectingShadows(*pxBuffer);
    }
    f32 fPlaneY = 0.0f;
    if (bPlanar)
        bPlanar = FindShadowPlane(rxAnimation, fPlaneY);
    const Tevra_Vector_3& xRenderPosition = rxAnimation.GetPosition();
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        if (!(uCameraMask & (1u << uCamera)))
            continue;
        // Single view has already returned, so the camera and viewport can be set here without a
        // test.
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Platform_Render::SetCameraViewport();
        const Tevra_Hierarchy_Skin* pxLevel =
            LevelForDistance(*pxSkin, Tevra_Camera::GetCurrent().m_xPosition, Tevra_Hierarchy_System::GetBonePosition(0));
        (void)pxLevel; // the hierarchy renderer keys its data by the skin; lower levels share it
        DrawHierarchyBones(rxAnimation, *pxSkin, false);
        if (bPlanar)
        {
            // The bones are walked a second time for the planar shadow, from the same poses as the
            // draw above, between BeginShadow and EndShadow.
            Tevra_Platform_RenderObjectHierarchy::BeginShadow(
                rxAnimation, Tevra_Vector_3(xRenderPosition.x, fPlaneY, xRenderPosition.z));
            for (s32 iBone = 0; iBone < pxSkin->NumberOfBones; ++iBone)
                Tevra_Platform_RenderObjectHierarchy::RenderShadowStrips(
                    static_cast<u16>(iBone), Tevra_Hierarchy_System::GetBonePosition(iBone),
                    Tevra_Hierarchy_System::GetBoneOrientation(iBone));
            Tevra_Platform_RenderObjectHierarchy::EndShadow();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Opacity of skins, for the sorted queue
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Render::SkinUsesAlpha(const Tevra_Hierarchy_Skin& rxSkin)
{
    return Tevra_PlatformRenderCharacter::UsesAlpha(rxSkin);
}

bool Tevra_Render::HierarchyUsesAlpha(const Tevra_Hierarchy_Skin& rxSkin)
{
    return Tevra_Platform_RenderObjectHierarchy::UsesAlpha(rxSkin);
}

bool Tevra_Render::IsSkinOpaque(const Tevra_Hierarchy_Skin& rxSkin)
{
    // Characters and object hierarchies are drawn by different renderers, so the alpha question
    // goes to the one that will draw this skin.
    return rxSkin.IsCharacter() ? !SkinUsesAlpha(rxSkin) : !HierarchyUsesAlpha(rxSkin);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::UpdateAnimationLighting
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::UpdateAnimationLighting(Tevra_Animation& rxAnimation, u32 uRenderFlags)
{
    // The lighting is a single shared static that each call may overwrite, so it describes only
    // the animation handled last.
    Tevra_LightingCoefficients& rxLighting = Tevra_Lighting_Solution::s_xCurrentLighting;
    u32 uFlat = Tevra_Light::GetEntityAmbientRGB();
    // The flags double as the colour: 0x0CFF8000 has both marker bits set and gives red 255, green
    // 128, blue 0. This choice bypasses the sampled lighting entirely.
    if ((uRenderFlags & FLAT_COLOUR_BITS) == FLAT_COLOUR_BITS)
        uFlat = uRenderFlags;
    else
    {
        Tevra_Animation* pxLit = &rxAnimation;
        // An attached animation is lit through the topmost parent, so all parts of an assembly ask
        // the same animation for their light. The parent chain must not loop.
        while (pxLit->m_pxParentAnimation)
            pxLit = pxLit->m_pxParentAnimation;
        // Fewer than two samples, or a failed sampling, falls through to the flat ambient colour;
        // success returns before the Clear below.
        if (Tevra_GI_Solution::GetNumberOfSamples() >= 2 && pxLit->SampleLighting())
            return;
    }
    rxLighting.Clear();
    // Scales each byte by 1/255, so 255 becomes 1.0 and 128 about 0.502. Red, green and blue go to
    // slots 0, 4 and 8; the other slots stay as Clear left them.
    rxLighting.m_afValues[0] = static_cast<f32>((uFlat >> 16) & 0xFF) * 0.003921569f;
    rxLighting.m_afValues[4] = static_cast<f32>((uFlat >> 8) & 0xFF) * 0.003921569f;
    rxLighting.m_afValues[8] = static_cast<f32>(uFlat & 0xFF) * 0.003921569f;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::IsAnimationInVisibleModule
//   A remembered list is kept while the instance stays within 0.1 of where it was filled, or for 8 frames after;
//   an empty or overflowed list is never kept, so such an instance asks the module tree each time.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Render::IsAnimationInVisibleModule(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                              const Tevra_Matrix& rxOrientation)
{
    using ModuleCache = Tevra_Animation::ModuleCache;
    // Only the list of modules is remembered, not the answer: visibility is asked afresh on each
    // call, so a kept list still follows changes in what can be seen.
    ModuleCache& rxCache = rxAnimation.GetModuleCache();
    const s32 iFrame = static_cast<s32>(Tevra_Timers::GetFrameCount());
    // The list ends at its first negative entry. The cache is captured by reference, so the same
    // lambda works on the old list and on one refilled below.
    const auto AnyVisible = [&rxCache] {
        for (s32 iModule : rxCache.aiModules)
        {
            if (iModule < 0)
                break;
            if (Tevra_Module_System::IsModuleVisible(iModule))
                return true;
        }
        return false;
    };
    // Either condition is enough. A list filled on frame 100 with a life of 8 serves a moving
    // instance through frame 107, and one that stays put for longer. A hit does not renew the
    // position or the frame, so slow drift is measured from the place of filling. Orientation is
    // not compared.
    if (!rxCache.IsEmpty() && ((rxPosition - rxCache.xPosition).MagnitudeSquared() < ModuleCache::MOVE_LIMIT_SQUARED ||
                               iFrame < rxCache.iValidUntilFrame))
        return AnyVisible();

    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    const Tevra_AnimStatus* pxPrimary = rxAnimation.GetPrimaryStatus();
    const Tevra_Hierarchy_Animation* pxPrimaryAnimation = pxPrimary ? pxPrimary->m_pxAnimation : nullptr;
    // The playing animation's own box is preferred; the skin's box stands in when there is no
    // primary status, animation or box.
    const Tevra_BoundingBox* pxBox = pxPrimaryAnimation && pxPrimaryAnimation->BoundingBox
                                         ? pxPrimaryAnimation->BoundingBox
                                         : (pxSkin ? &pxSkin->m_xBoundingBox : nullptr);
    // Cleared ahead of the returns below, so none of them leaves an outdated list behind.
    rxCache.Clear();
    // With no modules or no box there is nothing to test against, and the object counts as
    // visible.
    if (Tevra_Module_System::GetNumberOfModules() <= 0 || !pxBox)
        return true;
    Tevra_BoundingBox xWorldBox;
    // Rotation comes before translation, so the box turns about the object's origin and not the
    // world's.
    xWorldBox.Transform(*pxBox, rxOrientation);
    xWorldBox.Translate(rxPosition);

    // The clipping list is shared state. Its length must be set to the cache size before modules
    // are added, so that GetClippingList can report when they do not all fit.
    Tevra_Module_System::SetClippingListLength(ModuleCache::SIZE);
    Tevra_Module_System::ForEachModuleInBox(xWorldBox,
                                            [](s32 iModule) { Tevra_Module_System::AddToClippingList(iModule); });
    s32 aiModules[Tevra_Module_System::MAX_VARIABLE_LENGTH_CLIPPING_COUNT];
    const bool bComplete = Tevra_Module_System::GetClippingList(aiModules);
    if (!bComplete)
    {
        // More modules than the list holds: answer from every one the box overlaps, remember none.
        bool bVisible = false;
        // Modules flagged out are passed over. Once one is found visible the remaining tests are
        // short-circuited, though the walk itself carries on.
        Tevra_Module_System::ForEachModuleInBox(xWorldBox, [&bVisible](s32 iModule) {
            bVisible = bVisible ||
                       (!Tevra_Module_System::IsModuleFlaggedOut(iModule) && Tevra_Module_System::IsModuleVisible(iModule));
        });
        return bVisible;
    }
    // All slots are copied, so unused ones must arrive negative for AnyVisible to stop at the
    // right place.
    for (s32 i = 0; i < ModuleCache::SIZE; ++i)
        rxCache.aiModules[i] = aiModules[i];
    // The box touches no listed module, so the object is not visible; position and frame are left
    // unset because an empty list is never reused.
    if (rxCache.IsEmpty())
        return false;
    // Position and expiry are recorded together with the new list, as the reuse test at the top
    // reads all three.
    rxCache.xPosition = rxPosition;
    rxCache.iValidUntilFrame = iFrame + ModuleCache::VALID_FRAMES;
    return AnyVisible();
}

bool Tevra_Render::IsWidescreenAspect()
{
    return Tevra_Camera::IsSixteenByNine();
}
