#pragma once
// A glass pane and the glass's record.
//
// Pane (Tevra_GlassPane, 14 x f32): width, height; the 3x3 orientation row by row, whose columns are the pane's axes
// (column 0 along the width, column 1 along the height, column 2 the normal); the origin x, y, z, the corner from
// which the axes run.
//
// Glass record (the glass's part of its level record and saved state, and its client half's create data),
// little-endian:
//   0    s32        version (4 written; 0 to 4 read)
//   4    14 x f32   pane
//   60   u32        tint, ARGB
//   64   4 x f32    texture u of the four corners (origin, along the width, along the height, opposite)
//   80   4 x f32    texture v of the four corners
//   96   s32        glass value, only from version 4 (older records: 0)
//   100  4 x k      texture name as a chunk string: the text, its NUL, zeros to a multiple of 4; an empty name is the
//                   no-string word 0x00FFFF00
// Its size is 100 plus the name's bytes with their NUL rounded up to 4, or 104 for an empty name.
//
// Outside input: a version outside 0..4 or a record cut short is refused whole; the caller's object keeps what it
// had.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Chunk_Stream;
class Tevra_LOS_Query;
class Tevra_LOS_Result;

struct Tevra_GlassPane
{
    // The depth a line test gives the pane, on the side its normal points to.
    static constexpr f32 LOS_THICKNESS = 0.05f;

    f32 m_fWidth = 1.0f;
    f32 m_fHeight = 1.0f;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xOrigin;

    Tevra_Vector_3 GetAxis(u32 uColumn) const
    {
        return {m_xOrientation.Get(0, uColumn), m_xOrientation.Get(1, uColumn), m_xOrientation.Get(2, uColumn)};
    }
    // Origin, origin + width x axis 0, origin + height x axis 1, origin + both.
    void GetCorners(Tevra_Vector_3 axCorners[4]) const;
    // Origin + axis 0 x width / 2 + axis 1 x height / 2.
    Tevra_Vector_3 GetCentre() const;
    // The point's place on the pane: each coordinate along its axis over the pane's size, held to 0..1; 0.5 on an
    // axis of size 0.
    void ComputePaneCoordinates(const Tevra_Vector_3& xPoint, f32& rfU, f32& rfV) const;
    // The line in pane space (relative to the origin, turned back by the orientation) against the box 0..width x
    // 0..height x 0..LOS_THICKNESS: a hit nearer than the result's distance and within the query's is written
    // with the GUID, and the face met numbered by its axis as the polygon (x 0-1, y 2-3, z 4-5, the higher on the
    // positive side). The half of a glass on every machine tests its pane this one way.
    bool TestLine(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult, Tevra_Guid uGuid) const;
};

struct Tevra_GlassRecord
{
    static constexpr s32 CURRENT_VERSION = 4;
    static constexpr s32 FIRST_VERSION_WITH_VALUE = 4;
    static constexpr u32 FIXED_BYTES = 100;
    static constexpr u32 DEFAULT_COLOUR = 0x70AFAFFFu;

    Tevra_GlassPane m_xPane;
    u32 m_uColour = DEFAULT_COLOUR;
    f32 m_afU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    f32 m_afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    s32 m_iGlassValue = 1;
    Tevra_String m_xTextureName;

    u32 GetSize() const;
    void Write(Tevra_Chunk_Stream& rxStream) const;
    // False (reported, the stream given up) for another version or a record cut short; this record is then unchanged.
    bool Read(Tevra_Chunk_Stream& rxStream);
};
