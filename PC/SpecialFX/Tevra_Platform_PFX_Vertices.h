#pragma once
// The CPU side of the particle pass: each particle becomes one quad (four corners, drawn as two triangles) facing the
// camera, lying in a plane of the effect, tumbling, or stretched along its motion; coloured by its template's
// colour graph (times the source's light for lit templates) and faded by its distance from the camera; with its
// texture frame (or the two frames of a cross-fade and the first one's weight) from the particle atlas.
//
// The cross-fade weight travels with each vertex, so every particle of a batch blends its own two frames. A
// particle faded to nothing, or one that has strayed beyond 6000 units on an axis, is left out of its batch.
//
// Vertex (36 bytes): position (3 x f32), colour (ARGB packed in a u32: alpha in the top byte), texture
// coordinates of the first frame (u, v) and of the second (u, v; zero without a cross-fade), cross-fade weight of
// the first frame (f32, 1 without a cross-fade).

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"

class Tevra_PFX_Effect;
class Tevra_PFX_ParticleTemplate;
struct Tevra_PFX_Particle;

struct Tevra_PFX_Vertex
{
    f32 m_fX;
    f32 m_fY;
    f32 m_fZ;
    u32 m_uColour;
    f32 m_fU0;
    f32 m_fV0;
    f32 m_fU1;
    f32 m_fV1;
    f32 m_fCrossfade;
};
static_assert(sizeof(Tevra_PFX_Vertex) == 36, "the particle vertex is 36 bytes");

class Tevra_Platform_PFX_Vertices
{
public:
    static constexpr u32 BATCH_PARTICLES = 16;
    static constexpr u32 VERTICES_PER_PARTICLE = 4;
    static constexpr u32 INDICES_PER_PARTICLE = 6; // corners 0, 1, 2 and 0, 2, 3
    static constexpr u32 BATCH_VERTICES = BATCH_PARTICLES * VERTICES_PER_PARTICLE;
    static constexpr f32 POSITION_LIMIT = 6000.0f;

    // The camera a batch is built for.
    struct View
    {
        Tevra_Vector_3 m_xPosition;
        Tevra_Vector_3 m_xRight;
        Tevra_Vector_3 m_xUp;
        f32 m_fGameTimeScale = 1.0f;
    };
    // The current camera and the game's time scale.
    static View GetCurrentView();

    // Builds the quads of up to BATCH_PARTICLES particles into pxVertices (room for BATCH_VERTICES), four corners
    // each in the order (-a -b), (+a -b), (+a +b), (-a +b); the number of particles kept.
    static u32 BuildBatch(const Tevra_PFX_Effect& rxEffect, const Tevra_PFX_Particle* pxParticles, u32 uCount,
                          const Tevra_PFX_ParticleTemplate& rxTemplate, const Tevra_Vector_4& rxColour,
                          const View& rxView, Tevra_PFX_Vertex* pxVertices);

    // The indices of a batch's triangles: corners 0, 1, 2 and 0, 2, 3 of each quad.
    static void BuildIndices(u16* puIndices);
    // The colour as packed ARGB, each channel clamped to 0..1 and scaled to 0..255.
    static u32 PackColour(const Tevra_Vector_4& rxColour);
    // The side of the square heat-haze capture for a back buffer this wide: the largest power of two not above it.
    static u32 GetCaptureSize(u32 uBackBufferWidth);
};
