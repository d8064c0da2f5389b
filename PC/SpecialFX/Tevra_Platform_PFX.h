#pragma once
// The platform's particle pass: it turns batches of particles into textured quads (Tevra_Platform_PFX_Vertices
// builds them) and draws them, and gives the heat-haze pass its copy of the picture. Tevra_PFX_System brackets
// every group pass and the heat-haze pass with BeginRender and EndRender; effects draw through DrawParticles.
//
// With no render device the pass still builds each batch's vertices (and hands them to the batch observer, when
// one is installed) but draws nothing.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_4.h"

class Tevra_PFX_Effect;
class Tevra_PFX_ParticleTemplate;
struct Tevra_PFX_Particle;
struct Tevra_PFX_Vertex;

class Tevra_Platform_PFX
{
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();

    // The heat-haze form is taken when the particle system's heat-haze pass is on.
    static void BeginRender();
    static void EndRender();
    static void DrawParticles(Tevra_PFX_Effect& rxEffect, const Tevra_PFX_Particle* pxParticles, u32 uCount,
                              const Tevra_PFX_ParticleTemplate* pxTemplate, const Tevra_Vector_4& rxColour);
    static bool HasHeatHaze();

    // Sees every batch as it is drawn: the vertices (6 per kept particle), their count, the template and the
    // camera it was built for (tests of the vertices; null removes it).
    using BatchObserver = void (*)(const Tevra_PFX_Vertex* pxVertices, u32 uNumVertices,
                                   const Tevra_PFX_ParticleTemplate& rxTemplate, u32 uCamera, void* pUser);
    static void SetBatchObserver(BatchObserver pfnObserver, void* pUser);

    // Triangles drawn since the last reset of the count (two per kept particle and camera).
    static u32 GetTriangleCount();
    static void ResetTriangleCount();
};
