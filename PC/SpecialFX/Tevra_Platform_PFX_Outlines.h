#pragma once
// Where each frame of the particle atlas can show at all, so that a particle is drawn over that part of its quad
// only. Blended by its alpha (over the picture or added to it), a point of a particle whose texture reads alpha 0
// leaves the picture as it was; a soft round puff leaves the corners of its square clear, and they cost as much
// to shade as the middle.
//
// A frame's outline is a convex polygon of at most eight corners (the frame's rectangle cut by two diagonal pairs
// of edges) holding every point of the frame at which linear filtering, clamped at the atlas's edges, reads some
// texel of alpha above 0: each such texel can reach one texel (and a little more, for the rasteriser's rounding)
// round its centre. Outlines are found from the atlas's first level when a frame is first asked for and kept until
// the atlas changes. A frame that reaches outside the atlas, or any frame while the atlas's texels are not known,
// has its whole rectangle for an outline.
//
// A particle's quad (four corners from Tevra_Platform_PFX_Vertices) is a parallelogram along which its texture
// coordinates run evenly, so the outline's corners, placed on it by their texture coordinates, draw each covered
// pixel exactly as the quad would.

#include "Independent/Core/Tevra_Types.h"
#include "PC/SpecialFX/Tevra_Platform_PFX_Vertices.h"

#include <vector>

class Tevra_Platform_PFX_Outlines
{
public:
    static constexpr u32 MAX_CORNERS = 8;
    // The polygons of a batch as triangle fans of MAX_CORNERS corners each; a polygon of fewer repeats its last.
    static constexpr u32 INDICES_PER_PARTICLE = 3 * (MAX_CORNERS - 2);
    static constexpr u32 BATCH_VERTICES = Tevra_Platform_PFX_Vertices::BATCH_PARTICLES * MAX_CORNERS;

    // Corners in the frame's own square: s from its smaller u (0) to its larger (1), t likewise along v.
    struct Outline
    {
        u32 m_uCorners = 0; // 0: nothing of the frame shows
        bool m_bWhole = false; // the frame's whole rectangle
        f32 m_afS[MAX_CORNERS] = {};
        f32 m_afT[MAX_CORNERS] = {};
    };

    // The atlas's first level (ARGB words, rows from the top); null or an empty size forgets it.
    void SetAtlas(const u32* puTexels, u32 uWidth, u32 uHeight);
    bool IsKnown() const { return m_uWidth != 0; }

    // The outline of the frame [fU0, fU1] x [fV0, fV1] of the atlas (found now if it is new).
    const Outline& Find(f32 fU0, f32 fV0, f32 fU1, f32 fV1);

    // The polygon of one quad (four vertices) cut to the outline of its frame, its corners written to pxOut
    // (room for MAX_CORNERS) and the unused ones set to the last; the number of corners, 0 when nothing shows.
    u32 Cut(const Tevra_PFX_Vertex* pxQuad, Tevra_PFX_Vertex* pxOut);

    // The fans' indices of a batch (BATCH_PARTICLES x INDICES_PER_PARTICLE).
    static void BuildIndices(u16* puIndices);

private:
    struct Entry
    {
        f32 afRect[4];
        Outline xOutline;
    };
    Outline Compute(f32 fU0, f32 fV0, f32 fU1, f32 fV1) const;

    std::vector<u8> m_aucAlpha; // one byte a texel, rows from the top
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    std::vector<Entry> m_axEntries;
};
