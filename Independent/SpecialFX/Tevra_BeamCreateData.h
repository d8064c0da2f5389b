#pragma once
// The data of the beam-creation message (TEVRA_MSG_BEAM_CREATE, 120 bytes), little-endian:
//
//   0              12             24                                  116      120
//   +--------------+--------------+-----------------------------------+--------+
//   | start x,y,z  | end x,y,z    | the beam template (92 bytes,      | fade   |
//   | 3 x f32      | 3 x f32      | Tevra_BeamTemplate's layout)      | f32    |
//   +--------------+--------------+-----------------------------------+--------+
//   fade: the beam's fade rate when above 0; otherwise the template's stands.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/Tevra_BeamTemplate.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct Tevra_BeamCreateData
{
    static constexpr u32 BYTES = 120;

    Tevra_Vector_3 m_xStart;
    Tevra_Vector_3 m_xEnd;
    Tevra_BeamTemplate m_xTemplate;
    f32 m_fFadeRate = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False unless the data is exactly one record of finite values.
    bool Read(Tevra_RecordReader& rxReader);
};
