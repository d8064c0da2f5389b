#pragma once
// What the special effects ask of the platform: the hub's platform hooks and the drawing of particles, decals
// and beams. Declarations only: the platform layer (PC/SpecialFX) implements them.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"

class Tevra_Beam;
class Tevra_PFX_Effect;
class Tevra_PFX_ParticleTemplate;
class Tevra_Platform_DecalBuffer;
struct Tevra_DecalTemplate;
struct Tevra_DecalVertex;
struct Tevra_PFX_Particle;
struct Tevra_PFX_Vertex;
struct Tevra_TextureTile;

// The special effects' platform hooks: the hub calls them at its start-up, shut-down, level reset, update and
// post-effect pass.
class Tevra_Platform_SFX
{
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    static void Render();
};

// The platform's particle pass over the render device. Tevra_PFX_System brackets every group pass and the
// heat-haze pass with BeginRender and EndRender; effects draw through DrawParticles.
//
// The normal pass streams each batch of up to 16 particles (Tevra_Platform_PFX_Vertices builds their quads) into
// one dynamic vertex buffer, indexed by a fixed index buffer, and draws it with the particle programs: the atlas
// frame (or, for a cross-fade, the two frames mixed by each vertex's own weight) times the particle's colour,
// doubled for lit templates. Depth writes and culling are off; the template's blend preset blends. A template
// blended by its alpha (over the picture or added to it) without a cross-fade has each quad cut to the outline of
// its frame's visible texels (Tevra_Platform_PFX_Outlines), found from the atlas as it is loaded, and a particle
// whose colour has no alpha left out: the same picture over fewer pixels.
//
// The heat-haze pass first copies the picture drawn so far into a square power-of-two texture (a framebuffer
// blit) and then draws the heat-haze particles with shader-table rows 33 and 13, which show that copy through a
// scrolling noise texture.
//
// Textures: the particle atlas ("\specialfx\partclfx.tga") and the heat-haze noise ("\specialfx\heathaze.bmp"),
// asked for by Initialise in the texture group that lives for the whole run and looked up by name at each pass.
// Without the texture registry (or when it does not know a name) the indices given by SetTextureIndices stand in;
// with neither, both draw as the default white texture.
//
// Without a render device every batch is still built (and shown to the batch observer) but nothing is drawn.
class Tevra_Platform_PFX
{
public:
    static constexpr f32 HEAT_HAZE_DISTORTION_PIXELS = 8.0f;
    static constexpr f32 HEAT_HAZE_PHASE_RATE = 0.75f;
    static constexpr f32 HEAT_HAZE_JITTER = 0.05f;
    static constexpr const char* ATLAS_TEXTURE = "\\specialfx\\partclfx.tga";
    static constexpr const char* NOISE_TEXTURE = "\\specialfx\\heathaze.bmp";

    static void Initialise();
    static void Shutdown();
    static void Reset();

    // The heat-haze form is taken when the particle system's heat-haze pass is on.
    static void BeginRender();
    static void EndRender();
    static void DrawParticles(Tevra_PFX_Effect& rxEffect, const Tevra_PFX_Particle* pxParticles, u32 uCount,
                              const Tevra_PFX_ParticleTemplate* pxTemplate, const Tevra_Vector_4& rxColour);
    static bool HasHeatHaze();

    // The texture indices of the particle atlas and of the heat-haze noise, for a pass without the registry's own.
    static void SetTextureIndices(s32 iAtlas, s32 iNoise);

    // The side of the heat-haze copy (0 before the first heat-haze pass).
    static u32 GetCaptureSize();

    // Sees every batch as it is drawn: the vertices (4 per kept particle), their count, the template and the
    // camera it was built for (tests of the vertices; null removes it).
    using BatchObserver = void (*)(const Tevra_PFX_Vertex* pxVertices, u32 uNumVertices,
                                   const Tevra_PFX_ParticleTemplate& rxTemplate, u32 uCamera, void* pUser);
    static void SetBatchObserver(BatchObserver pfnObserver, void* pUser);
};

// The platform's decals: the list of per-template vertex rings (Tevra_Platform_DecalBuffer), found by template,
// and their drawing after the level: each ring one strip per camera, multiplied onto the surface at twice the
// texel (a mid-grey texel leaves it as it is), pulled slightly towards the camera so that it wins over the wall
// it lies on, depth writes and culling off.
class Tevra_Platform_Decal
{
public:
    static constexpr f32 DEPTH_BIAS = -0.0001f;

    // Appends the strip to the template's ring, made (at the list's head) on the template's first decal. A ring
    // that cannot be made drops the decal.
    static void AddDecal(const Tevra_DecalVertex* pxStrip, u32 uCount, const Tevra_DecalTemplate* pxTemplate);
    static void Render();
    // Every ring goes.
    static void DestroyAll();

    static Tevra_Platform_DecalBuffer* GetFirstBuffer();
    static Tevra_Platform_DecalBuffer* FindBuffer(const Tevra_DecalTemplate* pxTemplate);
};

// The platform's beam drawing: additive, depth-tested but not depth-written ribbons from the caller's memory,
// one small strip (or two fans when the beam points at the camera) per beam and camera.
//
// A ribbon lies in the screen plane along the beam with a pointed cap one width beyond each end; its texture is
// the beam's tile: the middle row of the tile runs along the beam, so the tile's left edge is its start.
class Tevra_Platform_Beam
{
public:
    // Position, ARGB colour, one texture coordinate set (the fixed-function layout of those three).
    struct Vertex
    {
        f32 x, y, z;
        u32 uColour;
        f32 u, v;
    };
    static_assert(sizeof(Vertex) == 24, "a beam vertex is 24 bytes");

    // What one beam becomes for one camera: a strip of six vertices, or two fans of four (the end-on form).
    struct Shape
    {
        Vertex axVertices[8];
        bool bEndOn = false;
    };

    // Depth writes off, texture stages 0, culling off, additive blending, the beam texture on stage 0.
    static void BeginBeams(s32 iTexture);
    // The current camera's viewport and matrices.
    static void SetCamera();
    static void DrawBeam(const Tevra_Beam& rxBeam);
    // Depth writes back on.
    static void EndBeams();

    // The vertices of a beam seen from a camera at the position looking along the forward axis.
    static Shape BuildShape(const Tevra_Beam& rxBeam, const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward,
                            const Tevra_TextureTile& rxTile);
    // alpha << 24 | red << 16 | green << 8 | blue from 0..1 values (held to 0..1), rounded.
    static u32 PackColour(const f32 (&afColour)[4]);
};
