#pragma once
// The volume a particle source emits from: a point, a box, a sphere or an ellipsoid about the source's position,
// aligned with the world axes or turned with the source.
//
// Stored form, in files, chunk and save streams and packed buffers alike (little-endian):
//   offset 0  u32 type      0 point, 1 box, 2 sphere, 3 ellipsoid
//   offset 4  u32 flags     0x1 emit from the surface only, 0x2 turn with the source
//   offset 8  the type's data: none (point); 6 x f32 MinX, MaxX, MinY, MaxY, MinZ, MaxZ (box); 1 x f32 radius
//             (sphere); 3 x f32 radii along x, y, z (ellipsoid)
// 8, 32, 12 or 20 bytes for types 0..3. Any other type is reported and read as having no data; such a volume
// samples as a point.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Chunk_Stream;
class Tevra_Matrix;
class Tevra_RecordReader;
class Tevra_RecordWriter;

class Tevra_PFX_Volume
{
public:
    enum eType : u32
    {
        TYPE_POINT = 0,
        TYPE_BOX = 1,
        TYPE_SPHERE = 2,
        TYPE_ELLIPSOID = 3,
        NUM_TYPES = 4,
    };
    static constexpr u32 FLAG_SURFACE = 0x1;
    static constexpr u32 FLAG_ORIENTED = 0x2;
    static constexpr u32 HEADER_BYTES = 8;

    u32 m_uType = TYPE_POINT;
    f32 m_afData[6] = {};
    u32 m_uFlags = 0;

    // Data floats of a type: 0, 6, 1, 3; 0 for an unknown type.
    static u32 GetDataCount(u32 uType);
    u32 GetPackedSize() const { return HEADER_BYTES + 4 * GetDataCount(m_uType); }

    // A random point relative to the volume's centre, from the engine's main random stream.
    Tevra_Vector_3 GetRandomPoint() const;
    // The box around the volume about its centre, turned by the orientation when the volume turns with it.
    Tevra_BoundingBox GetExtent(const Tevra_Matrix& xOrientation) const;

    // The stored form through a chunk or save stream; a failed read is the stream's failure to check.
    void Read(Tevra_Chunk_Stream& rxStream);
    void Write(Tevra_Chunk_Stream& rxStream) const;
    // The same form in a packed buffer.
    void Read(Tevra_RecordReader& rxReader);
    void Write(Tevra_RecordWriter& rxWriter) const;
};
