#pragma once
// The platform's particle pass over the render device. Tevra_PFX_System brackets every group pass and the
// heat-haze pass with BeginRender and EndRender; effects draw through DrawParticles.
//
// The normal pass streams each batch of up to 16 particles (Tevra_Platform_PFX_Vertices builds their quads) into
// one dynamic vertex buffer, indexed by a fixed index buffer, and draws it with the particle programs: the atlas
// frame (or, for a cross-fade, the two frames mixed by each vertex's own weight) times the particle's colour,
// doubled for lit templates. Depth writes and culling are off; the template's blend preset blends.
//
// The heat-haze pass first copies the picture drawn so far into a square power-of-two texture (a framebuffer
// blit) and then draws the heat-haze particles with shader-table rows 33 and 13, which show that copy through a
// scrolling noise texture.
//
// Textures: the particle atlas ("\specialfx\partclfx.tga") and the heat-haze noise ("\specialfx\heathaze.bmp")
// are texture indices of the render-state cache; until they are given, both draw as the default white texture.
//
// Without a render device every batch is still built (and shown to the batch observer) but nothing is drawn.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_4.h"

class Tevra_PFX_Effect;
class Tevra_PFX_ParticleTemplate;
struct Tevra_PFX_Particle;
struct Tevra_PFX_Vertex;

class Tevra_Platform_PFX
{
public:
    static constexpr f32 HEAT_HAZE_DISTORTION_PIXELS = 8.0f;
    static constexpr f32 HEAT_HAZE_PHASE_RATE = 0.75f;
    static constexpr f32 HEAT_HAZE_JITTER = 0.05f;

    static void Initialise();
    static void Shutdown();
    static void Reset();

    // The heat-haze form is taken when the particle system's heat-haze pass is on.
    static void BeginRender();
    static void EndRender();
    static void DrawParticles(Tevra_PFX_Effect& rxEffect, const Tevra_PFX_Particle* pxParticles, u32 uCount,
                              const Tevra_PFX_ParticleTemplate* pxTemplate, const Tevra_Vector_4& rxColour);
    static bool HasHeatHaze();

    // The texture indices of the particle atlas and of the heat-haze noise.
    static void SetTextureIndices(s32 iAtlas, s32 iNoise);

    // The side of the heat-haze copy (0 before the first heat-haze pass).
    static u32 GetCaptureSize();

    // Sees every batch as it is drawn: the vertices (4 per kept particle), their count, the template and the
    // camera it was built for (tests of the vertices; null removes it).
    using BatchObserver = void (*)(const Tevra_PFX_Vertex* pxVertices, u32 uNumVertices,
                                   const Tevra_PFX_ParticleTemplate& rxTemplate, u32 uCamera, void* pUser);
    static void SetBatchObserver(BatchObserver pfnObserver, void* pUser);
};
