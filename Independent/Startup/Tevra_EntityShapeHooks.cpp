/*
 * Connects client entities to the renderer by filling one table of callbacks and handing it to
 * Tevra_EntityShape. Install is the single entry point; the entity side then reaches its
 * Tevra_ShapeInstance through these function pointers, from creation through changes of shape,
 * animation and look to drawing, line-of-sight tests and freeing. Nothing is stored here, so the
 * state lives in the instances passed in. An instance made by the create hook has to go back
 * through the destroy hook, which matches its allocation.
 */
#include "Independent/Startup/Tevra_EntityShapeHooks.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Shapes/Tevra_Shapes.h"

namespace
{
constexpr u32 ENTITY_RENDER_FLAGS = Tevra_ShapeInstance::FLAG_FLAT_COLOUR | Tevra_ShapeInstance::FLAG_NO_SHADOW |
                                    Tevra_ShapeInstance::FLAG_IGNORE_MODULES | Tevra_ShapeInstance::FLAG_MID_GREY;
static_assert(ENTITY_RENDER_FLAGS == Tevra_EntityShape::RENDER_FLAGS, "the entity's render flags are the instance's");

// The own colour lights the instance flat; without it the entity ambient colour stands in, should another flag
// ask for flat light.
void SetLook(Tevra_ShapeInstance& rxInstance, u8 ucRenderFlags, u32 uColour, f32 fOpacity)
{
    // Only the four entity flags are replaced; the other bits of m_uFlags keep their value, and
    // bits of ucRenderFlags outside the mask are dropped.
    rxInstance.m_uFlags = (rxInstance.m_uFlags & ~ENTITY_RENDER_FLAGS) | (ucRenderFlags & ENTITY_RENDER_FLAGS);
    if (ucRenderFlags & Tevra_ShapeInstance::FLAG_FLAT_COLOUR)
        rxInstance.SetColour(uColour);
    else
        rxInstance.UseEntityAmbientColour();
    rxInstance.m_fOpacity = fOpacity;
}

bool IsDrawable(const Tevra_ShapeInstance& rxInstance)
{
    // An animated instance counts as drawable whatever its shape; without an animation it needs a
    // shape whose flags do not rule out rendering.
    if (rxInstance.GetAnimation())
        return true;
    const Tevra_Shape* pxShape = rxInstance.GetShape();
    return pxShape && !(pxShape->GetFlags() & TEVRA_SHAPE_DATA_FLAGS_NEVER_RENDERED);
}
} // namespace

void Tevra_EntityShapeHooks::Install()
{
    Tevra_EntityShape::Hooks xHooks;
    xHooks.pfnCreate = []() -> Tevra_ShapeInstance* { return TEVRA_NEW Tevra_ShapeInstance; };
    xHooks.pfnDestroy = [](Tevra_ShapeInstance* pxInstance) { TEVRA_DELETE(pxInstance); };
    xHooks.pfnSetShape = [](Tevra_ShapeInstance& rxInstance, u32 uShapeID) { rxInstance.SetShape(uShapeID); };
    xHooks.pfnSetSkinAndAnimation = [](Tevra_ShapeInstance& rxInstance, u32 uSkinID, u32 uAnimID, u32 uAnimFlags) {
        rxInstance.SetSkinAndAnimation(uSkinID, uAnimID, uAnimFlags, 0.0f);
    };
    xHooks.pfnSetAnimation = [](Tevra_ShapeInstance& rxInstance, u32 uAnimID, u32 uAnimFlags, f32 fTweenTime) {
        // An instance without an animation ignores the request, since a first animation comes in
        // together with its skin through pfnSetSkinAndAnimation.
        if (rxInstance.GetAnimation())
            rxInstance.SetAnimationFlags(uAnimID, uAnimFlags, fTweenTime);
    };
    xHooks.pfnSetTextureAnimation = [](Tevra_ShapeInstance& rxInstance, u8 ucSequence, f32 fSpeed) {
        // Texture animation is likewise dropped, not remembered, when the instance has no
        // animation yet.
        if (!rxInstance.GetAnimation())
            return;
        rxInstance.SetTextureAnimSequence(ucSequence);
        rxInstance.SetTextureAnimSpeed(fSpeed);
    };
    xHooks.pfnSetTransform = [](Tevra_ShapeInstance& rxInstance, const Tevra_Vector_3& xPosition,
                                const Tevra_Matrix& xOrientation) { rxInstance.SetTransform(xPosition, xOrientation); };
    xHooks.pfnForgetModule = [](Tevra_ShapeInstance& rxInstance) { rxInstance.ClearModuleIndex(); };
    xHooks.pfnSetLook = &SetLook;
    xHooks.pfnIsDrawable = &IsDrawable;
    xHooks.pfnRender = [](Tevra_ShapeInstance& rxInstance) { rxInstance.Render(0); };
    xHooks.pfnTestLineOfSight = [](Tevra_ShapeInstance& rxInstance, const Tevra_Vector_3& xPosition,
                                   const Tevra_Matrix& xOrientation, const Tevra_LOS_Query& xQuery,
                                   Tevra_LOS_Result& rxResult) {
        return rxInstance.TestLineOfSight(xPosition, xOrientation, &xQuery, &rxResult);
    };
    Tevra_EntityShape::SetHooks(xHooks);
}
