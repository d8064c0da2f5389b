#pragma once
// What the instanced tree renderer draws: packed tree instances grouped into instance sets of one tree type, and
// the seven constant registers the vertex programs read per instance.
//
// Packed tree instance (36 bytes, little-endian, as a level's tree data stores it):
//    0 3 x f32 position x, y, z
//   12 9 x s8  rotation and scale, 3 x 3 row by row, each value x 32 (so -4 .. 3.97, the scale carried in it)
//   21 4 x s8  red lighting coefficients (x, y, z, constant), each x 64
//   25 4 x s8  green coefficients              29 4 x s8 blue coefficients
//   33 3 bytes padding (written as zeros)
//
// Instance constants (7 float4 registers):
//   0-2 (rotation row r / 32, position r)   3 w the alpha cut (0 here; each level of detail sets its own)
//   4-6 the red, green and blue coefficients / 64

#include "Independent/Core/Tevra_Types.h"
#include "PC/Botanical/Tevra_Botanical_Array.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct Tevra_Botanical_PackedInstance
{
    static constexpr u32 BYTES = 36;

    f32 m_afPosition[3] = {};
    s8 m_acRotation[9] = {};
    s8 m_acSphericalR[4] = {};
    s8 m_acSphericalG[4] = {};
    s8 m_acSphericalB[4] = {};

    void Read(Tevra_RecordReader& rxReader);
    void Write(Tevra_RecordWriter& rxWriter) const;
};

struct Tevra_Botanical_InstanceConstants
{
    static constexpr u32 REGISTERS = 7;
    f32 m_af[REGISTERS * 4] = {};
};

// Registers 0-2 and 4-6 from the packed instance; register 3's w (the alpha cut) becomes 0, its x, y, z stay.
void Tevra_Botanical_ExpandInstance(const Tevra_Botanical_PackedInstance& rxPacked,
                                    Tevra_Botanical_InstanceConstants& rxConstants);

// The instances of one tree type, with their place in the shared imposter buffer (0 until it is laid out).
struct Tevra_Botanical_InstanceSet
{
    u32 m_uTreeTypeId = 0; // 0: none (Tevra_Direct3D_BGR_TypeID::INVALID_ID)
    Tevra_Botanical_Array<Tevra_Botanical_PackedInstance> m_xInstances;
    u32 m_uImposterVBStart = 0;
    u32 m_uImposterVBSize = 0;
    u32 m_uImposterIBStart = 0;
    u32 m_uImposterIBSize = 0;
};

// A new set of type 0 with room for uCount instances (null when it cannot be had).
Tevra_Botanical_InstanceSet* Tevra_Direct3D_Botanicals_Game_Render_MakeData(u32 uCount);
