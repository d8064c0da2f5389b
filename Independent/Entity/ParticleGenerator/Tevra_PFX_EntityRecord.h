#pragma once
// The level record of a placed particle effect (classification 33), which both halves read, and the form the
// server half saves. Little-endian, after the s32 version word:
//
//   version 7 (written), 52 bytes then the emission volume (Tevra_PFX_Volume's stored form):
//     offset  0  12  position x, y, z
//     offset 12   4  orientation, a unit quaternion packed by Tevra_Quat::Compress32
//     offset 16   4  effect template name hash
//     offset 20  12  first effect vector  (the point of the effect's collision plane)
//     offset 32  12  second effect vector (the plane's normal)
//     offset 44   4  f32 age in seconds at which the effect starts (0 = from its beginning)
//     offset 48   4  flags: bit 0 active at start, bit 1 option A (no culling), bit 2 option B (collision plane)
//   versions 5 and 6, 48 bytes then the volume: as 7 without the age; version 5 packs the orientation in the
//     older Tevra_Quat::Decompress form
//   versions 1 to 4, 80 bytes: position, the orientation as a full 3 x 3 matrix (row-major), template hash, the
//     two vectors, flags; then the volume from version 2 on. Versions 1 to 3 know no option A (flags bit 1).
//   version 0, 76 bytes: as 1 without the flags (inactive) and without the volume.
//
// Any other version has a layout this reader cannot guess and is refused whole, as is an age that is not a
// number at or above 0.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Volume.h"

class Tevra_Chunk_Stream;

struct Tevra_PFX_EntityRecord
{
    static constexpr s32 CURRENT_VERSION = 7;
    static constexpr u32 FIXED_BYTES = 56; // the version word and the 52 bytes before the volume

    enum eFlags : u32
    {
        FLAG_ACTIVE = 0x1,
        FLAG_OPTION_A = 0x2,
        FLAG_OPTION_B = 0x4,
    };

    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    u32 m_uTemplateHash = 0;
    Tevra_Vector_3 m_axVectors[2];
    f32 m_fStartAge = 0.0f;
    u32 m_uFlags = 0;
    Tevra_PFX_Volume m_xVolume;
    bool m_bHasVolume = false; // versions 0 and those of no volume record leave it a point

    // False when the record was given up (reported; the stream's error state says so too).
    bool Read(Tevra_Chunk_Stream& rxStream, u32 uGuid);
    // Version 7.
    void Write(Tevra_Chunk_Stream& rxStream) const;
    u32 GetWrittenSize() const { return FIXED_BYTES + m_xVolume.GetPackedSize(); }
};
