/*
 * Keeps what every live effect shares: its registration with the system, its flags and scales, and
 * a per-frame cache of the cameras that can see it. SetBoundingBox stores the box and marks the
 * cached results stale, GetVisibilityMask calls EvaluateVisibility when the cache is not of this
 * frame, and that asks IsVisibleFrom about the box before testing the bounding sphere against each
 * camera's view. DrawParticles reads the in-view mask before handing anything to the platform. The
 * visible mask of one evaluation is also input to the next, so the order of steps in
 * EvaluateVisibility matters.
 */
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

// Only the low 16 flag bits are kept: 0x12001F becomes 0x001F. The system gets the pointer before
// the derived constructor has run, so it may store it here but must not call Render or Update on
// it yet.
Tevra_PFX_Effect::Tevra_PFX_Effect(u32 uFlags) : m_uFlags(uFlags & 0xFFFF)
{
    m_uEffectID = Tevra_PFX_System::TakeNextEffectID();
    m_bRegistered = Tevra_PFX_System::RegisterEffect(this, m_uEffectID) != 0;
}

Tevra_PFX_Effect::~Tevra_PFX_Effect() = default;

// The defaults leave the output vectors untouched, so a caller must test the result before reading
// them.
bool Tevra_PFX_Effect::GetCollisionPlane(Tevra_Vector_3*, Tevra_Vector_3*) const
{
    return false;
}

bool Tevra_PFX_Effect::GetGravityPosition(Tevra_Vector_3*) const
{
    return false;
}

const Tevra_Matrix* Tevra_PFX_Effect::GetOrientation() const
{
    return nullptr;
}

Tevra_PFX_Source* Tevra_PFX_Effect::GetSource(u32)
{
    return nullptr;
}

void Tevra_PFX_Effect::SetCullingDisabled(bool bDisabled)
{
    // The masks already worked out this frame stay as they are; the change shows at the next
    // evaluation.
    m_uFlags = bDisabled ? (m_uFlags | FLAG_NO_CULLING) : (m_uFlags & ~u32(FLAG_NO_CULLING));
}

void Tevra_PFX_Effect::SetCameraRelative(bool bCameraRelative)
{
    m_uFlags = bCameraRelative ? (m_uFlags | FLAG_CAMERA_RELATIVE) : (m_uFlags & ~u32(FLAG_CAMERA_RELATIVE));
}

void Tevra_PFX_Effect::SetCameraMask(u32 uMask)
{
    // Bits above the low four are ignored, so a mask of 0x15 selects cameras 0 and 2 and cannot
    // disturb the other flags.
    m_uFlags = (m_uFlags & ~u32(FLAG_CAMERA_MASK)) | (uMask & FLAG_CAMERA_MASK);
}

void Tevra_PFX_Effect::SetReleaseRateScale(f32 fScale)
{
    TEVRA_ASSERT(fScale >= 0.0f && fScale <= 1.0f, "Invalid scale value for release rate");
    // Written so that a NaN fails both comparisons and ends as 0, which a plain pair of min and
    // max tests might let through.
    m_fReleaseRateScale = fScale > 1.0f ? 1.0f : (fScale >= 0.0f ? fScale : 0.0f);
}

u32 Tevra_PFX_Effect::GetRenderGroup() const
{
    if (m_uFlags & FLAG_LATE_GROUP)
        return RENDER_GROUP_LATE;
    if (m_uFlags & FLAG_CAMERA_RELATIVE)
        return RENDER_GROUP_CAMERA_RELATIVE;
    return RENDER_GROUP_WORLD;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Effect::SetBoundingBox
//   The radius is half the box's diagonal: the sphere about the box's centre that holds it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Effect::SetBoundingBox(const Tevra_BoundingBox& xBox)
{
    const Tevra_BoundingBox& rxOld = m_xCullingBox;
    // The valid bit is needed here: a first box equal to the all-zero initial one would otherwise
    // be taken as already stored. Leaving early is what lets a resting effect keep its module
    // list.
    if ((m_uCullingFlags & CULLING_BOX_VALID) && rxOld.MinX == xBox.MinX && rxOld.MaxX == xBox.MaxX &&
        rxOld.MinY == xBox.MinY && rxOld.MaxY == xBox.MaxY && rxOld.MinZ == xBox.MinZ && rxOld.MaxZ == xBox.MaxZ)
        return;
    m_xCullingBox = xBox;
    m_uCullingFlags |= CULLING_BOX_VALID;
    // The list belongs to the old box. The suspended bit is left alone, so a box that keeps
    // changing does not cut a suspension short.
    m_uCullingFlags &= ~CULLING_MODULES_VALID;
    // Stored frames are frame + 1, so 0 forces a new evaluation even when one has already run this
    // frame.
    m_uLastEvaluatedFrame = 0;
    // A box of 6 by 8 by 0 has a diagonal of 10, so the radius is 5.
    const Tevra_Vector_3 xDiagonal(xBox.MaxX - xBox.MinX, xBox.MaxY - xBox.MinY, xBox.MaxZ - xBox.MinZ);
    m_fCullingRadius = 0.5f * xDiagonal.Magnitude();
}

u32 Tevra_PFX_Effect::GetVisibilityMask(bool bInView)
{
    // Without a box the answer is no camera at all, so an effect that never set one is not drawn.
    if (!TEVRA_VERIFY(m_uCullingFlags & CULLING_BOX_VALID, "No culling bounding box set for this effect yet"))
        return 0;
    const u32 uFrame = Tevra_Timers::GetFrameCount();
    if (m_uLastEvaluatedFrame != uFrame + 1)
    {
        EvaluateVisibility(uFrame);
        m_uLastEvaluatedFrame = uFrame + 1;
    }
    return bInView ? m_uInViewMask : m_uVisibleMask;
}

// Whether camera uCamera may see the culling box: through the module list when there is a valid one, else by a
// box test on one frame in eight (staggered by ID) with the last answer kept in between.
bool Tevra_PFX_Effect::IsVisibleFrom(u32 uCamera, u32 uFrame)
{
    const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
    if ((m_uFlags & FLAG_NO_CULLING) || !rxServices.pfnGetModulesInBox)
        return true;
    if (m_uCullingFlags & CULLING_MODULES_VALID)
    {
        // A valid but empty list hides the effect from this camera.
        for (u32 u = 0; u < m_uNumModules; ++u)
            if (rxServices.pfnIsModuleVisible && rxServices.pfnIsModuleVisible(m_auModuleList[u], uCamera))
                return true;
        return false;
    }
    // Effect 5 makes the test on frames 5, 13, 21 and so on, which spreads the cost of many
    // effects over eight frames.
    if (((uFrame ^ m_uEffectID) & 7) == 0)
        return rxServices.pfnIsBoxInVisibleModule &&
               rxServices.pfnIsBoxInVisibleModule(m_xCullingBox, uCamera, m_aiLastVisibleModule[uCamera]);
    // This reads the answer that EvaluateVisibility put back into the mask just before the call.
    return (m_uVisibleMask >> uCamera) & 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Effect::EvaluateVisibility
//   An effect whose box changes every frame would rebuild its module list every frame: after 30 such rebuilds
//   the list is set aside for 1200 frames and the cheaper staggered box test is used instead.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PFX_Effect::EvaluateVisibility(u32 uFrame)
{
    const Tevra_PFX_Services& rxServices = Tevra_PFX_System::GetServices();
    if ((m_uCullingFlags & CULLING_MODULES_SUSPENDED) && uFrame >= m_uModuleListResumeFrame)
    {
        m_uModuleListResumeFrame = 0;
        m_uCullingFlags &= ~CULLING_MODULES_SUSPENDED;
    }
    // With the valid bit off, IsVisibleFrom falls through to the staggered box test for as long as
    // the suspension lasts.
    if (m_uCullingFlags & CULLING_MODULES_SUSPENDED)
    {
        m_uCullingFlags &= ~CULLING_MODULES_VALID;
    }
    else if (!(m_uFlags & FLAG_NO_CULLING) && !(m_uCullingFlags & CULLING_MODULES_VALID) &&
             rxServices.pfnGetModulesInBox)
    {
        u32 uCount = 0;
        const bool bComplete = rxServices.pfnGetModulesInBox(m_xCullingBox, m_auModuleList, MAX_MODULE_LIST, uCount);
        m_uNumModules = uCount < MAX_MODULE_LIST ? uCount : MAX_MODULE_LIST;
        // A full list of 16 has no end marker, so readers must go by m_uNumModules.
        if (m_uNumModules < MAX_MODULE_LIST)
            m_auModuleList[m_uNumModules] = MODULE_LIST_END;
        // An incomplete list stays unmarked: the box test answers instead, and the list is asked
        // for again at the next evaluation.
        if (bComplete)
            m_uCullingFlags |= CULLING_MODULES_VALID;
        // The stored value is frame + 1, so a match means the last rebuild was one frame ago: a
        // rebuild on frame 41 stores 42 and one on frame 42 counts. A second rebuild within one
        // frame does not count. Frame 0 is left out because 0 also means no rebuild yet.
        if (m_uLastModuleListFrame == uFrame && uFrame != 0)
        {
            if (++m_uConsecutiveRebuilds == MODULE_REBUILD_LIMIT)
            {
                m_uConsecutiveRebuilds = 0;
                m_uCullingFlags |= CULLING_MODULES_SUSPENDED;
                // A suspension that begins on frame 500 ends on frame 1700.
                m_uModuleListResumeFrame = uFrame + MODULE_SUSPEND_FRAMES;
            }
        }
        m_uLastModuleListFrame = uFrame + 1;
    }

    // Saved before clearing, because off-turn frames answer from it. Its initial 0xFF makes a new
    // effect count as visible until its first real box test.
    const u32 uPreviousVisible = m_uVisibleMask;
    m_uVisibleMask = 0;
    m_uInViewMask = 0;
    const u32 uNumCameras = Tevra_Camera::GetNumberOfCameras();
    const u32 uCurrentCamera = Tevra_Camera::GetCurrentCameraIndex();
    bool bSwitched = false;
    for (u32 uCamera = 0; uCamera < uNumCameras && uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        if (!((m_uFlags >> uCamera) & 1) || !Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        // Put back before IsVisibleFrom runs, since that may return this very bit; without it the
        // effect would vanish on seven frames in eight.
        m_uVisibleMask = static_cast<u8>(m_uVisibleMask | (uPreviousVisible & (1u << uCamera)));
        const bool bVisible = IsVisibleFrom(uCamera, uFrame);
        m_uVisibleMask = static_cast<u8>(bVisible ? (m_uVisibleMask | (1u << uCamera)) : (m_uVisibleMask & ~(1u << uCamera)));
        if (!bVisible)
            continue;
        Tevra_Vector_3 xCentre = m_xCullingBox.GetCentre();
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(uCamera);
        // A camera-relative box holds offsets, so its centre is a world point only after the
        // camera's position is added.
        if (m_uFlags & FLAG_CAMERA_RELATIVE)
            xCentre += rxCamera.m_xPosition;
        // The frustum test takes no camera index, so the camera under test is made the current one
        // first.
        if (Tevra_Camera::GetCurrentCameraIndex() != uCamera)
        {
            Tevra_Camera::SetCurrentCamera(uCamera);
            bSwitched = true;
        }
        if (Tevra_Camera::IsSphereInFrustum(xCentre, m_fCullingRadius))
            m_uInViewMask = static_cast<u8>(m_uInViewMask | (1u << uCamera));
    }
    // Callers may be in the middle of drawing with their own camera, so the one found on entry is
    // made current again.
    if (bSwitched && uCurrentCamera < TEVRA_MAX_NO_OF_CAMERAS)
        Tevra_Camera::SetCurrentCamera(uCurrentCamera);
}

void Tevra_PFX_Effect::DrawParticles(const Tevra_PFX_Particle* pxParticles, u32 uCount,
                                     const Tevra_PFX_ParticleTemplate& rxTemplate, const Tevra_Vector_4& rxColour)
{
    if (GetVisibilityMask(true) == 0)
        return;
    const Tevra_RandomStreamScope xRandom(Tevra_PFX_System::GetRandomFor(m_uFlags));
    Tevra_Platform_PFX::DrawParticles(*this, pxParticles, uCount, &rxTemplate, rxColour);
}

void Tevra_PFX_Effect::UpdateParticles(Tevra_PFX_Source& rxSource)
{
    const Tevra_PFX_SourceTemplate* pxTemplate = rxSource.GetTemplate();
    if (!pxTemplate)
        return;
    Tevra_Vector_3 xPlanePoint;
    Tevra_Vector_3 xPlaneNormal;
    Tevra_Vector_3 xGravityPosition;
    // The flag is tested first, so an effect is asked for a plane only when the template wants
    // one. The vectors are passed on only after a true result; otherwise the step gets null
    // pointers.
    const bool bPlane = (pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_COLLISION_PLANE) &&
                        GetCollisionPlane(&xPlanePoint, &xPlaneNormal);
    const bool bAttractor = (pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_ATTRACTOR) &&
                            GetGravityPosition(&xGravityPosition);
    f32 fDeltaTime = Tevra_Timers::GetGameFrameTime();
    // The scale belongs to the source template, so sources of one effect can run at different
    // speeds: 0.5 turns a frame of 0.04 s into 0.02 s.
    if (pxTemplate->m_uFlags & Tevra_PFX_SourceTemplate::FLAG_TIME_SCALE)
        fDeltaTime *= pxTemplate->m_fTimeScale;
    // The pointers are to locals of this call, so the step must not keep them.
    rxSource.StepParticles(fDeltaTime, bPlane ? &xPlanePoint : nullptr, bPlane ? &xPlaneNormal : nullptr,
                           bAttractor ? &xGravityPosition : nullptr, m_fSizeScale, Tevra_Timers::GetGameTime());
}
