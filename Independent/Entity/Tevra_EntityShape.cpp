/*
 * Keeps what an entity wants shown and mirrors it to a drawn instance through a shared table of
 * function pointers. Each setter stores its values first and passes them on only if the instance
 * exists. GetInstance makes the instance when Render or TestLineOfSight first needs it, and
 * ApplyAll then replays the stored state, so changes made earlier are not lost. A plain shape and
 * a skin exclude each other: setting one clears the other's ID.
 */
#include "Independent/Entity/Tevra_EntityShape.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Instances point at this one table, so a later SetHooks changes the hooks that existing instances
// call as well.
Tevra_EntityShape::Hooks s_xShapeHooks;
bool s_bHooks = false;
} // namespace

bool Tevra_EntityShape::SetHooks(const Hooks& xHooks)
{
    const bool bWhole = xHooks.pfnCreate && xHooks.pfnDestroy && xHooks.pfnSetShape && xHooks.pfnSetSkinAndAnimation &&
                        xHooks.pfnSetAnimation && xHooks.pfnSetTextureAnimation && xHooks.pfnSetTransform &&
                        xHooks.pfnForgetModule && xHooks.pfnSetLook && xHooks.pfnIsDrawable && xHooks.pfnRender &&
                        xHooks.pfnTestLineOfSight;
    if (!TEVRA_VERIFY(bWhole, "Entity shape hooks incomplete"))
        return false;
    s_xShapeHooks = xHooks;
    s_bHooks = true;
    return true;
}

void Tevra_EntityShape::ClearHooks()
{
    // Only the flag drops. The pointers stay, because the destructor and the setters of existing
    // instances still call through them.
    s_bHooks = false;
}

bool Tevra_EntityShape::HasHooks()
{
    return s_bHooks;
}

Tevra_EntityShape::~Tevra_EntityShape()
{
    if (m_pxInstance && m_pxHooks)
        m_pxHooks->pfnDestroy(m_pxInstance);
}

// ---------------------------------------------------------------------------------------------------------------
// Changes: kept, and handed on at once when the instance exists.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_EntityShape::SetShape(u32 uShapeID)
{
    m_uShapeID = uShapeID;
    // With the skin at 0, later SetAnimation calls are ignored until a skin is set again.
    m_uSkinID = m_uAnimID = m_uAnimFlags = 0;
    if (m_pxInstance)
        m_pxHooks->pfnSetShape(*m_pxInstance, uShapeID);
}

void Tevra_EntityShape::SetSkinAndAnimation(u32 uSkinID, u32 uAnimID, u32 uAnimFlags)
{
    // A skin needs an animation: skin 5 with animation 0 ends as SetShape(0), which also clears
    // whatever was shown before.
    if (uSkinID == 0 || uAnimID == 0)
    {
        SetShape(0);
        return;
    }
    m_uShapeID = 0;
    m_uSkinID = uSkinID;
    m_uAnimID = uAnimID;
    m_uAnimFlags = uAnimFlags;
    if (m_pxInstance)
        m_pxHooks->pfnSetSkinAndAnimation(*m_pxInstance, uSkinID, uAnimID, uAnimFlags);
}

void Tevra_EntityShape::SetAnimation(u32 uAnimID, u32 uAnimFlags, f32 fTweenTime)
{
    if (m_uSkinID == 0 || uAnimID == 0)
        return;
    m_uAnimID = uAnimID;
    m_uAnimFlags = uAnimFlags;
    // The tween time is passed on but not kept; an instance made later gets the new animation
    // through ApplyAll without it.
    if (m_pxInstance)
        m_pxHooks->pfnSetAnimation(*m_pxInstance, uAnimID, uAnimFlags, fTweenTime);
}

void Tevra_EntityShape::SetTextureAnimation(u8 ucSequence, f32 fSpeed)
{
    m_ucTextureAnimSequence = ucSequence;
    m_fTextureAnimSpeed = fSpeed;
    // Sequence 0 at speed 1 is also the default, so only this flag tells ApplyAll that one was
    // asked for.
    m_bTextureAnimationSet = true;
    if (m_pxInstance && m_uSkinID != 0)
        m_pxHooks->pfnSetTextureAnimation(*m_pxInstance, ucSequence, fSpeed);
}

void Tevra_EntityShape::SetTransform(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    m_xPosition = xPosition;
    m_xOrientation = xOrientation;
    m_bPlaced = true;
    if (m_pxInstance)
        m_pxHooks->pfnSetTransform(*m_pxInstance, xPosition, xOrientation);
}

void Tevra_EntityShape::ForgetModule()
{
    if (m_pxInstance)
        m_pxHooks->pfnForgetModule(*m_pxInstance);
}

void Tevra_EntityShape::SetLook(u8 ucRenderFlags, u32 uColour, f32 fOpacity)
{
    // Bits outside the mask are dropped: 0x47 is kept as 0x43.
    m_ucRenderFlags = ucRenderFlags & RENDER_FLAGS;
    m_uColour = uColour;
    m_fOpacity = fOpacity < 0.0f ? 0.0f : (fOpacity > 1.0f ? 1.0f : fOpacity);
    if (m_pxInstance)
        m_pxHooks->pfnSetLook(*m_pxInstance, m_ucRenderFlags, m_uColour, m_fOpacity);
}

// ---------------------------------------------------------------------------------------------------------------
// The instance, made on first need with everything asked of it so far.
// ---------------------------------------------------------------------------------------------------------------
Tevra_ShapeInstance* Tevra_EntityShape::GetInstance()
{
    // An existing instance is returned even after ClearHooks or SetShape(0); these conditions only
    // hold back making a new one.
    if (m_pxInstance || !s_bHooks || !HasSomethingToShow())
        return m_pxInstance;
    // The table is set before the instance, since ApplyAll and the destructor reach the hooks
    // through it. If the create hook gives null, the next call tries again.
    m_pxHooks = &s_xShapeHooks;
    m_pxInstance = m_pxHooks->pfnCreate();
    if (m_pxInstance)
        ApplyAll();
    return m_pxInstance;
}

void Tevra_EntityShape::ApplyAll()
{
    if (m_uSkinID != 0)
    {
        m_pxHooks->pfnSetSkinAndAnimation(*m_pxInstance, m_uSkinID, m_uAnimID, m_uAnimFlags);
        if (m_bTextureAnimationSet)
            m_pxHooks->pfnSetTextureAnimation(*m_pxInstance, m_ucTextureAnimSequence, m_fTextureAnimSpeed);
    }
    else
        m_pxHooks->pfnSetShape(*m_pxInstance, m_uShapeID);
    m_pxHooks->pfnSetLook(*m_pxInstance, m_ucRenderFlags, m_uColour, m_fOpacity);
    // An entity not yet placed sends no transform, so the default position is never passed on as a
    // real one.
    if (m_bPlaced)
        m_pxHooks->pfnSetTransform(*m_pxInstance, m_xPosition, m_xOrientation);
}

void Tevra_EntityShape::Render()
{
    // Tested before GetInstance, so drawing an unplaced entity does not make an instance.
    if (!m_bPlaced)
        return;
    Tevra_ShapeInstance* pxInstance = GetInstance();
    if (pxInstance && m_pxHooks->pfnIsDrawable(*pxInstance))
        m_pxHooks->pfnRender(*pxInstance);
}

bool Tevra_EntityShape::TestLineOfSight(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                        const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    // Works for an unplaced entity too, since the caller gives the place; the stored transform is
    // neither used nor changed.
    Tevra_ShapeInstance* pxInstance = GetInstance();
    return pxInstance && m_pxHooks->pfnTestLineOfSight(*pxInstance, xPosition, xOrientation, xQuery, rxResult);
}
