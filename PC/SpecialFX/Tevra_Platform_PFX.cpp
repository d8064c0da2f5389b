#include "PC/SpecialFX/Tevra_Platform_PFX.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "PC/SpecialFX/Tevra_Platform_PFX_Vertices.h"

namespace
{
Tevra_Platform_PFX::BatchObserver s_pfnObserver = nullptr;
void* s_pObserverUser = nullptr;
u32 s_uTriangles = 0;
} // namespace

void Tevra_Platform_PFX::Initialise()
{
}

void Tevra_Platform_PFX::Shutdown()
{
}

void Tevra_Platform_PFX::Reset()
{
}

void Tevra_Platform_PFX::BeginRender()
{
}

void Tevra_Platform_PFX::EndRender()
{
}

bool Tevra_Platform_PFX::HasHeatHaze()
{
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_PFX::DrawParticles
//   For each camera that has the effect in view, in batches of 16 particles: one draw per batch of what it kept.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_PFX::DrawParticles(Tevra_PFX_Effect& rxEffect, const Tevra_PFX_Particle* pxParticles, u32 uCount,
                                       const Tevra_PFX_ParticleTemplate* pxTemplate, const Tevra_Vector_4& rxColour)
{
    if (!TEVRA_VERIFY(pxParticles, "Null particle pointer given") ||
        !TEVRA_VERIFY(pxTemplate, "Null particle template pointer given") || uCount == 0)
        return;
    const u32 uInView = rxEffect.GetVisibilityMask(true);
    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    Tevra_PFX_Vertex axVertices[Tevra_Platform_PFX_Vertices::BATCH_VERTICES];
    for (u32 uCamera = 0; uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        if (!((uInView >> uCamera) & 1))
            continue;
        Tevra_Camera::SetCurrentCamera(uCamera);
        const Tevra_Platform_PFX_Vertices::View xView = Tevra_Platform_PFX_Vertices::GetCurrentView();
        for (u32 uFirst = 0; uFirst < uCount; uFirst += Tevra_Platform_PFX_Vertices::BATCH_PARTICLES)
        {
            const u32 uLeft = uCount - uFirst;
            const u32 uBatch =
                uLeft < Tevra_Platform_PFX_Vertices::BATCH_PARTICLES ? uLeft : Tevra_Platform_PFX_Vertices::BATCH_PARTICLES;
            const u32 uKept = Tevra_Platform_PFX_Vertices::BuildBatch(rxEffect, pxParticles + uFirst, uBatch,
                                                                      *pxTemplate, rxColour, xView, axVertices);
            if (uKept == 0)
                continue;
            const u32 uNumVertices = uKept * Tevra_Platform_PFX_Vertices::VERTICES_PER_PARTICLE;
            if (s_pfnObserver)
                s_pfnObserver(axVertices, uNumVertices, *pxTemplate, uCamera, s_pObserverUser);
            s_uTriangles += 2 * uKept;
        }
    }
    if (uPreviousCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uPreviousCamera)
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
}

void Tevra_Platform_PFX::SetBatchObserver(BatchObserver pfnObserver, void* pUser)
{
    s_pfnObserver = pfnObserver;
    s_pObserverUser = pUser;
}

u32 Tevra_Platform_PFX::GetTriangleCount()
{
    return s_uTriangles;
}

void Tevra_Platform_PFX::ResetTriangleCount()
{
    s_uTriangles = 0;
}
