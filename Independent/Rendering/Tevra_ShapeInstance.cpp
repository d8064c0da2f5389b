/*
 * Holds one drawable thing and takes it from a shape id or a skin to a draw call. SetTransform
 * places the instance and fills the world box that UpdateModuleList and BuildCameraMask read, so
 * it has to run before them and before Render. Render hands an animated instance to its animation,
 * while a shape goes through the camera mask and then into the sorted queue or to the platform
 * renderer. The visibility tests read the current camera, which BuildCameraMask switches as it
 * goes, and ComputeLighting leaves its result in a static record that the next object lit
 * overwrites.
 */
#include "Independent/Rendering/Tevra_ShapeInstance.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/Shapes/Tevra_Shapes.h"

#include <cmath>
#include <climits>

namespace
{
constexpr u32 MID_GREY = 0x808080;
constexpr f32 ONE_STEP = 0.003921569f; // 1 / 255
// Bit of the animation flags that SetAnimationAtTime tests before it adjusts the start time.
constexpr u32 BACKWARDS_FLAG = 0x4;
} // namespace

// The position starts at LargeFloat as a mark for "not placed yet"; Render refuses to draw a shape
// while x still holds it.
Tevra_ShapeInstance::Tevra_ShapeInstance()
    : m_xPos(Tevra_Maths::LargeFloat, Tevra_Maths::LargeFloat, Tevra_Maths::LargeFloat)
{
    m_xLightingSolution.Initialise(true, false);
}

Tevra_ShapeInstance::Tevra_ShapeInstance(u32 uShapeID) : Tevra_ShapeInstance()
{
    m_uShapeID = uShapeID;
    m_pxTheShape = uShapeID ? Tevra_Shapes::FindShape(uShapeID) : nullptr;
    // The generation is stored together with the pointer, so GetShape repeats the lookup only
    // after the store's generation has moved on.
    m_uShapeGeneration = Tevra_Shapes::GetGeneration();
}

Tevra_ShapeInstance::~Tevra_ShapeInstance()
{
    DeleteAnimation();
    m_xLightingSolution.Release();
}

void Tevra_ShapeInstance::DeleteAnimation()
{
    // Does nothing without an animation, so the destructor, SetShape and ReplaceAnimation can call
    // it unconditionally.
    if (!m_pxAnimation)
        return;
    // The parent link is cut first, so the animation is destroyed with no parent attached. The
    // instance's own m_pxParentAnimation stays as it is, and SetSkinAndAnimation passes it on to
    // the next animation it creates.
    m_pxAnimation->m_pxParentAnimation = nullptr;
    TEVRA_DELETE(m_pxAnimation);
    m_pxAnimation = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The shape, looked up again whenever the store has been emptied since it was last found.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Shape* Tevra_ShapeInstance::GetShape() const
{
    // The pointer counts only for the generation it was found in. A failed lookup is cached as
    // well: null is returned until the generation changes or another id is set. The cached members
    // are mutable so that this const getter can refresh them.
    const u32 uGeneration = Tevra_Shapes::GetGeneration();
    if (uGeneration != m_uShapeGeneration)
    {
        m_pxTheShape = m_uShapeID ? Tevra_Shapes::FindShape(m_uShapeID) : nullptr;
        m_uShapeGeneration = uGeneration;
    }
    return m_pxTheShape;
}

void Tevra_ShapeInstance::SetShape(u32 uShapeID)
{
    // Id 0 clears the shape but leaves a running animation alone; only a non-zero id replaces the
    // animation.
    if (m_pxAnimation && uShapeID != 0)
        DeleteAnimation();
    // The same id is skipped only while the generation matches too, since after the store was
    // emptied the old pointer must not be kept.
    if (uShapeID == m_uShapeID && m_uShapeGeneration == Tevra_Shapes::GetGeneration())
        return;
    m_uShapeID = uShapeID;
    m_pxTheShape = uShapeID ? Tevra_Shapes::FindShape(uShapeID) : nullptr;
    m_uShapeGeneration = Tevra_Shapes::GetGeneration();
}

// ---------------------------------------------------------------------------------------------------------------
// Animated instances
// ---------------------------------------------------------------------------------------------------------------
namespace
{
u32 SkinHashOf(const Tevra_Animation& rxAnimation)
{
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    // A missing skin is reported and gives 0. SetSkinAndAnimation asserts that its skin id is not
    // 0, so for a valid id this counts as a different skin and the skin is set again.
    return TEVRA_VERIFY(pxSkin, "pxSkin") ? pxSkin->NameHash : 0;
}
} // namespace

void Tevra_ShapeInstance::SetSkinAndAnimation(u32 uSkinID, u32 uAnimID, u32 uAnimFlags, f32 fValue)
{
    TEVRA_ASSERT(uSkinID != 0, "uSkinID != TEVRA_HASH_ID_UNSET");
    TEVRA_ASSERT(uAnimID != 0, "uAnimID != TEVRA_HASH_ID_UNSET");
    // Shape and animation exclude each other (HasShapeData asserts it), and GetShape is asked
    // first in Render and GetShapeId, so the shape has to go. With the id at 0 a later generation
    // change cannot bring it back.
    m_uShapeID = 0;
    m_pxTheShape = nullptr;
    if (m_pxAnimation)
    {
        // An existing animation object is reused. A new skin starts its animation with a tween
        // time of 0, a new animation on the same skin is blended in over 0.2, and a request for
        // what already plays changes nothing, so its flags and value are ignored and repeated
        // calls do not restart it.
        if (SkinHashOf(*m_pxAnimation) != uSkinID)
        {
            m_pxAnimation->SetSkin(uSkinID);
            m_pxAnimation->SetPrimaryAnimationWithFlags(uAnimID, uAnimFlags, 0.0f, -fValue);
        }
        else if (m_pxAnimation->GetPrimaryAnimationId() != uAnimID)
            m_pxAnimation->SetPrimaryAnimationWithFlags(uAnimID, uAnimFlags, 0.2f, -fValue);
        return;
    }
    m_pxAnimation = TEVRA_NEW Tevra_Animation(uSkinID);
    m_pxAnimation->SetPrimaryAnimationWithFlags(uAnimID, uAnimFlags, 0.0f, -fValue);
    // A parent may have been set before there was any animation; SetParentAnimation then stored it
    // only in the instance, and it is passed on here.
    if (m_pxParentAnimation)
        m_pxAnimation->m_pxParentAnimation = m_pxParentAnimation;
}

void Tevra_ShapeInstance::SetAnimationFlags(u32 uAnimID, u32 uAnimFlags, f32 fTweenTime)
{
    if (!TEVRA_VERIFY(m_pxAnimation, "no skin/hierarchy"))
        return;
    // Unlike SetSkinAndAnimation this does not compare ids, so the call goes through even when the
    // same animation is already playing. The value passed along is 0.
    m_pxAnimation->SetPrimaryAnimationWithFlags(uAnimID, uAnimFlags, fTweenTime, 0.0f);
}

void Tevra_ShapeInstance::SetAnimationAtTime(u32 uAnimID, u32 uAnimFlags, f32 fEndTime, f32 fTweenTime,
                                             f32 fStartTime)
{
    if (!TEVRA_VERIFY(m_pxAnimation, "no skin/hierarchy"))
        return;
    // A backwards animation asked to start at exactly 1.0 is given 0.0 instead; any other start
    // time is passed on unchanged.
    if ((uAnimFlags & BACKWARDS_FLAG) && fStartTime == 1.0f)
        fStartTime = 0.0f;
    m_pxAnimation->SetPrimaryAnimationAtTime(uAnimID, fStartTime, fEndTime, uAnimFlags, fTweenTime);
}

void Tevra_ShapeInstance::ReplaceAnimation(Tevra_Animation* pxAnimation)
{
    // Without this test, handing back the current animation would delete it and then store the
    // dangling pointer.
    if (pxAnimation == m_pxAnimation)
        return;
    DeleteAnimation();
    // The instance owns the animation from here on and deletes it with TEVRA_DELETE, so it must
    // come from the matching TEVRA_NEW. Its parent link is not touched; SetParentAnimation later
    // asserts that it equals the instance's own.
    m_pxAnimation = pxAnimation;
}

void Tevra_ShapeInstance::SetParentAnimation(Tevra_Animation* pxParent)
{
    if (m_pxAnimation)
    {
        // The parent is held twice, in the instance and in its animation, and both have to agree.
        // A mismatch here means that other code changed the animation's link directly.
        TEVRA_ASSERT(m_pxAnimation->m_pxParentAnimation == m_pxParentAnimation,
                     "Something else changing the parent animation??");
        m_pxAnimation->m_pxParentAnimation = pxParent;
    }
    m_pxParentAnimation = pxParent;
}

bool Tevra_ShapeInstance::HasShapeData() const
{
    Tevra_Shape* pxShape = GetShape();
    TEVRA_ASSERT(!(pxShape && m_pxAnimation), "Sanity check");
    // An id the store does not hold gives false as well, because the answer comes from the lookup
    // and not from the id.
    return pxShape != nullptr;
}

u32 Tevra_ShapeInstance::GetShapeId() const
{
    if (GetShape())
        return m_uShapeID;
    if (m_pxAnimation)
        return SkinHashOf(*m_pxAnimation);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Placement and visibility
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ShapeInstance::SetTransform(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    // Position and orientation are stored in every case, but the world box is refreshed only for a
    // shape with a collision mesh. Without one the box keeps its earlier value.
    m_xPos = xPosition;
    m_xOrientation = xOrientation;
    Tevra_Shape* pxShape = GetShape();
    if (!pxShape)
        return;
    const Tevra_CollisionMesh* pxMesh = pxShape->GetLOSCollisionData();
    if (!TEVRA_VERIFY(pxMesh, "m_pxTheShape->GetLOSCollisionData()"))
        return;
    // The mesh's local box is rotated first and moved second; the other way round the position
    // would be rotated too.
    m_xRotatedDisplacedBB.Transform(pxMesh->GetBox(), xOrientation);
    m_xRotatedDisplacedBB.Translate(xPosition);
}

void Tevra_ShapeInstance::UpdateModuleList()
{
    if (!TEVRA_VERIFY(GetShape(), "This function should only be called on instances with valid shape data"))
        return;
    // MinX still at LargeFloat means that SetTransform has not filled the box yet, so no overlap
    // could be worked out from it.
    if (!TEVRA_VERIFY(m_xRotatedDisplacedBB.MinX != Tevra_Maths::LargeFloat, "bounding box is not initialised"))
        return;
    // The overlapping modules are gathered in a list held by the module system, which is then
    // copied out, so nothing else may use that list between the two calls.
    Tevra_Module_System::ForEachModuleInBox(m_xRotatedDisplacedBB,
                                            [](s32 iModule) { Tevra_Module_System::AddToShapeModuleList(iModule); });
    s32 aiModules[MAX_MODULES];
    Tevra_Module_System::GetShapeModuleList(aiModules);
    // Negative entries mark unused slots. The narrowing to u16 relies on fewer than 0xFFFF
    // modules, which IsInVisibleModule asserts; otherwise a real index could look like NO_MODULE.
    for (u32 u = 0; u < MAX_MODULES; ++u)
        m_auModules[u] = aiModules[u] < 0 ? NO_MODULE : static_cast<u16>(aiModules[u]);
}

void Tevra_ShapeInstance::ClearModuleList()
{
    // With the first slot at NO_MODULE, HasModuleList is false and BuildCameraMask asks the module
    // system with the world box instead.
    for (u16& ruModule : m_auModules)
        ruModule = NO_MODULE;
}

bool Tevra_ShapeInstance::IsInVisibleModule() const
{
    if (!TEVRA_VERIFY(GetShape(), "This function should only be called on instances with valid shape data"))
        return false;
    TEVRA_ASSERT(Tevra_Module_System::GetNumberOfModules() < USHRT_MAX,
                 "Assumption in clipping code about number of modules is incorrect");
    if (m_uFlags & FLAG_IGNORE_MODULES)
        return true;
    // The answer is for the current camera, so the caller has to select it first, as
    // BuildCameraMask does.
    const u8 ucBit = static_cast<u8>(Tevra_Camera::GetCurrentCameraBit());
    for (u16 uModule : m_auModules)
    {
        // The list is filled from the front, so the first empty slot ends it. An empty list
        // therefore gives false, unless FLAG_IGNORE_MODULES has already returned true above.
        if (uModule == NO_MODULE)
            break;
        if (!TEVRA_VERIFY(static_cast<s32>(uModule) < Tevra_Module_System::GetNumberOfModules(),
                          "Module number is out of bounds"))
            continue;
        // One module visible to this camera is enough, as the thing may reach from a hidden module
        // into a visible one.
        if (Tevra_Module_System::GetVisibleMask(uModule) & ucBit)
            return true;
    }
    return false;
}

bool Tevra_ShapeInstance::IsInFrustum() const
{
    Tevra_Shape* pxShape = GetShape();
    if (!TEVRA_VERIFY(pxShape, "This function should only be called on instances with valid shape data"))
        return false;
    const Tevra_CollisionMesh* pxMesh = pxShape->GetLOSCollisionData();
    if (!TEVRA_VERIFY(pxMesh, "m_pxTheShape->GetLOSCollisionData()"))
        return false;
    // The test uses a sphere around the box centre with the mesh's radius. Rotation does not
    // change a sphere, so only its centre has to be brought into the world.
    const Tevra_Vector_3 xCentre = m_xPos + m_xOrientation.Transform(pxMesh->GetBox().GetCentre());
    const f32 fRadius = pxMesh->GetRadius();
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Matrix& rxAxes = rxCamera.m_xOrientation;
    const Tevra_Vector_3 xD = xCentre - rxCamera.m_xPosition;
    // Each sum is a dot product with one camera axis, picked by the second matrix index, and gives
    // the centre in camera space: x and y across the view, z along it.
    const f32 fX = xD.x * rxAxes.Get(0, 0) + xD.y * rxAxes.Get(1, 0) + xD.z * rxAxes.Get(2, 0);
    const f32 fY = xD.x * rxAxes.Get(0, 1) + xD.y * rxAxes.Get(1, 1) + xD.z * rxAxes.Get(2, 1);
    const f32 fZ = xD.x * rxAxes.Get(0, 2) + xD.y * rxAxes.Get(1, 2) + xD.z * rxAxes.Get(2, 2);
    // The whole sphere lies behind the camera. There is no far limit here, so distance alone never
    // rejects an instance.
    if (fZ + fRadius < 0.0f)
        return false;
    // A slanted side plane is pushed out by radius times the secant of the half angle, because the
    // radius is measured at right angles to that plane. With a half angle of 45 degrees (tangent
    // 1, secant 1.414), z = 10 and radius 2, the limit is 10 + 2.83, so x = 12 passes and x = 13
    // does not. The absolute value covers both sides at once.
    return std::fabs(fX) <= fRadius * rxCamera.m_fSecHalfHorizontal + fZ * rxCamera.m_fTanHalfHorizontal &&
           std::fabs(fY) <= fRadius * rxCamera.m_fSecHalfVertical + fZ * rxCamera.m_fTanHalfVertical;
}

bool Tevra_ShapeInstance::TestLineOfSight(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                          const Tevra_LOS_Query* pxInput, Tevra_LOS_Result* pxOutput)
{
    if (!TEVRA_VERIFY(pxInput && pxOutput, "NULL pointer"))
        return false;
    // The placement tested is the one passed in, not the stored one, so a caller can try the
    // instance somewhere else. A shape without a collision mesh falls through and ends in false.
    if (Tevra_Shape* pxShape = GetShape())
    {
        if (const Tevra_CollisionMesh* pxMesh = pxShape->GetLOSCollisionData())
            return pxMesh->TestRay(*pxInput, *pxOutput, xPosition, xOrientation);
    }
    if (m_pxAnimation)
        return m_pxAnimation->IntersectRay(xPosition, xOrientation, *pxInput, *pxOutput);
    return false;
}

bool Tevra_ShapeInstance::GetMarkerPoint(u32 uMarkerHash, Tevra_Vector_3* pxPoint, Tevra_Matrix* pxOrientation) const
{
    if (!m_pxAnimation)
        return false;
    Tevra_Vector_3 xLocal;
    Tevra_Matrix xLocalOrientation;
    // The marker comes back relative to the instance and is carried into the world below. On
    // failure neither output is written, and either pointer may be null if the caller does not
    // need that part.
    if (!m_pxAnimation->GetMarkerPoint(uMarkerHash, xLocal, xLocalOrientation, false))
        return false;
    if (pxPoint)
        *pxPoint = m_xPos + m_xOrientation.Transform(xLocal);
    if (pxOrientation)
        m_xOrientation.Multiply(xLocalOrientation, *pxOrientation);
    return true;
}

s32 Tevra_ShapeInstance::GetTextureIndex() const
{
    Tevra_Shape* pxShape = GetShape();
    // -1 is the "no texture" index, the same value that SetMaterialKey of the sorted queue accepts
    // as its lowest.
    return pxShape ? Tevra_PlatformRenderObject::GetFirstTexture(*pxShape) : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Colour and texture animation
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ShapeInstance::SetColour(u8 ucRed, u8 ucGreen, u8 ucBlue, u8 ucAlpha)
{
    // Packs the channels as alpha, red, green, blue from the top byte down: red 255, green 128,
    // blue 0 and alpha 255 become 0xFFFF8000.
    SetColour((static_cast<u32>(ucAlpha) << 24) | (static_cast<u32>(ucRed) << 16) |
              (static_cast<u32>(ucGreen) << 8) | ucBlue);
}

void Tevra_ShapeInstance::SetColour(u32 uColour)
{
    m_uColour = uColour;
    // The ambient flag is on by default and wins over m_uColour in GetDrawColour, so the new
    // colour would not show if it stayed set. FLAG_MID_GREY still overrides both. The alpha byte
    // is stored but not drawn with, since GetDrawColour takes alpha from m_fOpacity.
    m_uFlags &= ~FLAG_ENTITY_AMBIENT;
}

void Tevra_ShapeInstance::SetTextureAnimSequence(s32 iSequence)
{
    if (!TEVRA_VERIFY(m_pxAnimation, "SetTextureAnimSequence only supported by animating shape instances"))
        return;
    Tevra_TextureAnimation::SetSequence(m_pxAnimation->GetTextureAnimationState(), iSequence);
}

void Tevra_ShapeInstance::SetTextureAnimSpeed(f32 fSpeed)
{
    if (!TEVRA_VERIFY(m_pxAnimation, "SetTextureAnimSpeed only supported by animating shape instances"))
        return;
    m_pxAnimation->GetTextureAnimationState().m_fSpeed = fSpeed;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ShapeInstance::ComputeLighting
//   An instance lit by static light only keeps its static result; once that is cached the solution is neither
//   moved nor updated, and the cached result is what the renderer gets (never the lighting the previous object
//   left in the shared record).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ShapeInstance::ComputeLighting()
{
    Tevra_LightingCoefficients& rxLighting = Tevra_Lighting_Solution::s_xCurrentLighting;
    if (m_uFlags & (FLAG_FLAT_COLOUR | FLAG_MID_GREY))
    {
        const u32 uColour = (m_uFlags & FLAG_MID_GREY) ? MID_GREY : m_uColour;
        // The record still holds the previous object's lighting, so it is cleared before the three
        // values are written. Each channel is scaled to 0..1: mid grey is 128 x ONE_STEP, about
        // 0.502, in all three.
        rxLighting.Clear();
        rxLighting.m_afValues[0] = static_cast<f32>((uColour >> 16) & 0xFF) * ONE_STEP;
        rxLighting.m_afValues[4] = static_cast<f32>((uColour >> 8) & 0xFF) * ONE_STEP;
        rxLighting.m_afValues[8] = static_cast<f32>(uColour & 0xFF) * ONE_STEP;
        return;
    }
    // Flat colour has already returned above, so it takes precedence even on an instance attached
    // to a parent.
    if (m_pxParentAnimation)
    {
        // The parent's lighting, as the renderer's lighting hook computes it for the animation.
        Tevra_Hierarchy_Render::UpdateLighting(*m_pxParentAnimation, 0);
        return;
    }
    const bool bStaticOnly = (m_uFlags & FLAG_STATIC_LIGHT_ONLY) != 0;
    // The valid flag is needed because a static-only instance has no cached result at first; that
    // call falls through to Update below.
    if (bStaticOnly && (m_xLightingSolution.GetFlags() & Tevra_Lighting_Solution::FLAG_STATIC_VALID))
    {
        m_xLightingSolution.GetCachedLighting();
        return;
    }
    // The position goes in before Update, which works out the light for that place.
    m_xLightingSolution.SetPosition(m_xPos);
    m_xLightingSolution.Update(true, !bStaticOnly);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ShapeInstance::BuildCameraMask
//   Cameras from the last to the first, the mask shifted left for each, so camera i ends in bit i.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_ShapeInstance::BuildCameraMask()
{
    u32 uMask = 0;
    // With a parent animation and a hierarchy system limited to the current camera, only that
    // camera is tested and the selection is left alone.
    const bool bCurrentOnly = m_pxParentAnimation && Tevra_Hierarchy_System::IsCurrentCameraOnly();
    const u32 uCurrent = Tevra_Camera::GetCurrentCameraIndex();
    for (s32 iCamera = static_cast<s32>(Tevra_Camera::GetNumberOfCameras()) - 1; iCamera >= 0; --iCamera)
    {
        // The shift comes before every continue, so a skipped camera still takes up its bit. With
        // three cameras of which 2 and 0 see the instance, the mask grows 1, 10, 101 in binary.
        uMask <<= 1;
        const u32 uCamera = static_cast<u32>(iCamera);
        if (bCurrentOnly)
        {
            if (uCamera != uCurrent)
                continue;
        }
        else
            Tevra_Camera::SetCurrentCamera(uCamera);
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(uCamera);
        if (!rxCamera.m_bActive)
            continue;
        // With an exclusive GUID set, only cameras whose ignored entity is that very entity go on
        // to the tests; all others are skipped.
        if (m_uExclusiveCameraGUID != TEVRA_GUID_UNREGISTERED && m_uExclusiveCameraGUID != rxCamera.m_uEntityToIgnore)
            continue;
        // A camera that ignores the owner of the parent animation ignores what is attached to it
        // as well.
        if (m_pxParentAnimation && m_pxParentAnimation->GetOwnerGuid() == rxCamera.m_uEntityToIgnore)
            continue;
        if (m_uOwnerGUID == rxCamera.m_uEntityToIgnore)
            continue;
        bool bSees;
        // Without a stored list the module system is asked with the world box, after the cheaper
        // frustum test. The box must have been filled by SetTransform even under
        // FLAG_IGNORE_MODULES, since the check comes before the flag is looked at.
        if (!HasModuleList())
        {
            if (!IsInFrustum())
                continue;
            if (!TEVRA_VERIFY(m_xRotatedDisplacedBB.MinX != Tevra_Maths::LargeFloat, "bounding box is not initialised"))
                continue;
            bSees = (m_uFlags & FLAG_IGNORE_MODULES) ||
                    Tevra_Module_System::FindModuleContaining(m_xRotatedDisplacedBB, m_iModuleIndex);
        }
        else
            bSees = IsInVisibleModule() && IsInFrustum();
        if (bSees)
            uMask |= 1;
    }
    return uMask;
}

u32 Tevra_ShapeInstance::GetDrawColour() const
{
    u32 uRGB;
    // The order decides between flags set together: mid grey first, then the ambient colour, then
    // the instance's own colour.
    if (m_uFlags & FLAG_MID_GREY)
        uRGB = MID_GREY;
    else if (m_uFlags & FLAG_ENTITY_AMBIENT)
    {
        const u32 uAmbient = Tevra_Light::GetEntityAmbientRGB();
        TEVRA_ASSERT((uAmbient & 0xff000000) == 0,
                     "Alpha componenet of s_uEntityAmbientRGB should always be zero");
        uRGB = uAmbient & 0xFFFFFF;
    }
    else
        uRGB = m_uColour & 0xFFFFFF;
    // An opacity outside 0..1 (or not a number) is held to it before it becomes a byte.
    const f32 fOpacity = m_fOpacity >= 0.0f ? (m_fOpacity <= 1.0f ? m_fOpacity : 1.0f) : 0.0f;
    // For an opacity of 0.5 the product is 127.5, which rounds to 128, so a half-transparent mid
    // grey instance gives 0x80808080.
    const u32 uAlpha = static_cast<u32>(std::nearbyint(fOpacity * 255.0f));
    return (uAlpha << 24) | uRGB;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ShapeInstance::Render
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ShapeInstance::Render(u32 uCameraMask)
{
    Tevra_Shape* pxShape = GetShape();
    if (!pxShape)
    {
        // An instance with neither shape nor animation draws nothing and reports nothing, so empty
        // instances may be rendered freely.
        if (!m_pxAnimation)
            return;
        // The low 24 bits mean a colour only when the flat-colour bits go with them; otherwise
        // they stay 0. Mid grey without shadow, for example, gives 0x4C808080.
        u32 uColour = 0;
        if (m_uFlags & FLAG_MID_GREY)
            uColour = ANIMATION_FLAT_COLOUR | MID_GREY;
        else if (m_uFlags & FLAG_FLAT_COLOUR)
            uColour = ANIMATION_FLAT_COLOUR |
                      (((m_uFlags & FLAG_ENTITY_AMBIENT) ? Tevra_Light::GetEntityAmbientRGB() : m_uColour) & 0xFFFFFF);
        if (m_uFlags & FLAG_NO_SHADOW)
            uColour |= ANIMATION_NO_SHADOW;
        if (m_uFlags & FLAG_IGNORE_MODULES)
            uColour |= ANIMATION_IGNORE_MODULES;
        // The fade value is set before Update so that the animation works with this call's
        // opacity; the sorted queue reads it back to choose between opaque and see-through. The
        // camera mask argument has no effect on this path.
        m_pxAnimation->SetFadeValue(m_fOpacity, false);
        m_pxAnimation->Update(m_xPos, m_xOrientation, -1.0f, uColour);
        return;
    }
    if (!TEVRA_VERIFY(pxShape->GetRenderData(), "m_pxTheShape->m_pxRenderData"))
        return;
    // Catches a shape instance that was never placed; the constructor's LargeFloat is still in x.
    if (!TEVRA_VERIFY(m_xPos.x != Tevra_Maths::LargeFloat, "m_xPos.x != Tevra_Maths::LargeFloat"))
        return;
    if (pxShape->GetFlags() & TEVRA_SHAPE_DATA_FLAGS_NEVER_RENDERED)
    {
        TEVRA_FAIL("Attempting to render shape flagged as never rendered");
        return;
    }
    if (uCameraMask == 0)
        uCameraMask = BuildCameraMask();
    // Zero on entry meant "work it out"; zero here means that no camera sees the instance.
    if (uCameraMask == 0)
        return;
    if (Tevra_SortedRender::IsActive())
    {
        // The queue keeps a pointer to this instance and draws it in End, so the instance must
        // live until then, and its colour is not worked out here.
        Tevra_SortedRender::AddShape(*this, uCameraMask);
        return;
    }
    Tevra_PlatformRenderObject::RenderInAllCameras(*pxShape, *this, GetDrawColour(), uCameraMask);
}
