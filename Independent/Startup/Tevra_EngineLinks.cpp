/*
 * Fills the callback tables of lower engine systems with functions from the renderer, the dynamics
 * world, the line-of-sight tests and the particle effect entities, so that those systems can call
 * them without including them. The local functions at the top adapt signatures and handle refused
 * records; the install functions hand them over as plain function pointers. Tevra_Core runs the
 * render and level groups in its first phase and the dynamics and effect groups in its second.
 * Level, dynamics and effect links have a matching removal that sets pointers back to null, while
 * the render links stay in place once installed.
 */
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Collision.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_ClientEntity_Ragdoll.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ClientEntity_PFX_Effect.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ServerEntity_PFX_Effect.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Independent/Entity/Triggers/Tevra_LookAtConditions.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/Startup/Tevra_EntityShapeHooks.h"

namespace
{
// A look-at trigger's looker sees the point unless the level or an entity (none ignored) stands between. A looker
// at the point has nothing between (and no direction to test).
bool IsLookAtLineBlocked(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fDistance)
{
    // Written as a negated comparison so that a NaN distance also counts as unblocked, as zero and
    // negative ones do.
    if (!(fDistance > 0.0f))
        return false;
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xStart, xDirection, TEVRA_GUID_UNREGISTERED, fDistance);
    // The comparison is strict: with the point 10 units away, a hit at 7.5 blocks the line, but
    // one at exactly 10 is at the point itself and does not.
    return Tevra_LOS::TestEnvironmentAndEntities(xQuery).m_fDistance < fDistance;
}

// A placed particle effect's halves from its record; a record given up is reported and its half destroyed.
void MakeServerParticleEffect(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // The constructor reads the record, so whether it was refused can only be asked afterwards. An
    // accepted entity is not kept or returned here.
    Tevra_ServerEntity_PFX_Effect* pxEntity = TEVRA_NEW Tevra_ServerEntity_PFX_Effect(uGuid, rxRecord);
    if (!pxEntity || !Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    Tevra_EntityRecord::ReportBadRecord(TevraEntityClass_PFX_Effect, uGuid);
    pxEntity->Destroy();
}

// Takes no guid, unlike the server maker: the client half has its own, which is why the report
// below asks the entity for it.
void MakeClientParticleEffect(Tevra_Chunk_Stream& rxRecord)
{
    Tevra_ClientEntity_PFX_Effect* pxEntity = TEVRA_NEW Tevra_ClientEntity_PFX_Effect(rxRecord);
    if (!pxEntity || !Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    // The report must come before Destroy, as it reads the guid from the entity.
    Tevra_EntityRecord::ReportBadRecord(TevraEntityClass_PFX_Effect, pxEntity->GetGuid());
    pxEntity->Destroy();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The placed effects
// ---------------------------------------------------------------------------------------------------------------
void Tevra_EngineLinks::InstallEffectEntityLinks()
{
    Tevra_Chunk_Entity::SetKindMakers(TevraEntityClass_PFX_Effect, &MakeServerParticleEffect, &MakeClientParticleEffect);
}

// Runs before the special effects system shuts down, so the entity chunks no longer hold these
// makers by then.
void Tevra_EngineLinks::RemoveEffectEntityLinks()
{
    Tevra_Chunk_Entity::SetKindMakers(TevraEntityClass_PFX_Effect, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// The level
// ---------------------------------------------------------------------------------------------------------------
void Tevra_EngineLinks::InstallLevelLinks()
{
    Tevra_LookAtConditions::SetLineTest(&IsLookAtLineBlocked);
}

// Runs after the module system has shut down, so the line test stays installed until then.
void Tevra_EngineLinks::RemoveLevelLinks()
{
    Tevra_LookAtConditions::SetLineTest(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// The dynamics world
// ---------------------------------------------------------------------------------------------------------------
void Tevra_EngineLinks::InstallDynamicsLinks()
{
    Tevra_PosAndOriInterpolator::SetSweepFunction(&Tevra_Dynamics_System::SweepCollisionObject);
    // Built from a fresh table, not from the current hooks as the render tables are, so all the
    // skin hooks are given together.
    Tevra_Hierarchy_Collision::Hooks xSkinHooks;
    xSkinHooks.pfnCreateBox = &Tevra_Dynamics_System::CreateSkinBox;
    xSkinHooks.pfnCreateMesh = &Tevra_Dynamics_System::CreateSkinMesh;
    xSkinHooks.pfnDestroy = &Tevra_Dynamics_System::DestroySkinShape;
    Tevra_Hierarchy_Collision::SetHooks(xSkinHooks);
}

// Runs after the dynamics system has shut down, so the sweep pointer is still set during that
// shutdown.
void Tevra_EngineLinks::RemoveDynamicsLinks()
{
    Tevra_PosAndOriInterpolator::SetSweepFunction(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// The renderer
// ---------------------------------------------------------------------------------------------------------------
void Tevra_EngineLinks::InstallRenderLinks()
{
    // Starts from the current table so that hooks not assigned below keep their values.
    Tevra_Hierarchy_Render::Hooks xDrawing = Tevra_Hierarchy_Render::GetHooks();
    // A lambda without captures converts to a plain function pointer. This one drops the hook's
    // last float, which the renderer call does not take, and passes TEXTURE_NONE in the final
    // place.
    xDrawing.pfnDrawCharacter = [](Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                   const Tevra_Vector_3& rxCentre, f32 fRadius, f32) {
        Tevra_Render::RenderAnimatedSkin(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius,
                                         Tevra_Render::TEXTURE_NONE);
    };
    xDrawing.pfnDrawObjectHierarchy = [](Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                         const Tevra_Vector_3& rxCentre, f32 fRadius) {
        Tevra_Render::RenderObjectHierarchy(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
    };
    xDrawing.pfnUpdateLighting = &Tevra_Render::UpdateAnimationLighting;
    xDrawing.pfnIsInVisibleModule = &Tevra_Render::IsAnimationInVisibleModule;
    Tevra_Hierarchy_Render::SetHooks(xDrawing);

    // Glass panes queue themselves; the queue sorts them by their centre and hands them back to draw.
    Tevra_SortedRender::Hooks xQueue = Tevra_SortedRender::GetHooks();
    xQueue.pfnGlassCentre = &Tevra_ClientEntity_Glass::QueuedGlassCentre;
    xQueue.pfnDrawGlass = &Tevra_ClientEntity_Glass::DrawQueuedGlass;
    // Ragdolls go through the same queue: one hook gives the animation of a queued entry, the
    // other draws it.
    xQueue.pfnRagdollAnimation = &Tevra_ClientEntity_Ragdoll::QueuedAnimation;
    xQueue.pfnDrawRagdoll = &Tevra_ClientEntity_Ragdoll::DrawQueued;
    Tevra_SortedRender::SetHooks(xQueue);

    // The lambda gives End the form of a call without arguments, and discards any result.
    Tevra_Entity_System::SetRenderPassHooks(&Tevra_SortedRender::Begin, [] { Tevra_SortedRender::End(); });
    Tevra_EntityShapeHooks::Install();
}
