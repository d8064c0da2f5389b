#pragma once
// Tevra_GI_Solution: the level's precomputed static lighting for things that move through it. A set of sample
// points, each with quantised lighting coefficients, stored as an implicit k-d tree (sample 1 the root, the
// children of sample i are 2i and 2i + 1, sample 0 unused). The lighting at a point is the inverse-squared-
// distance blend of the six nearest samples.
//
// GISN chunk (116-byte header: the common 16 bytes, then u32 sample count N, 12 f32 offsets, 12 f32 scales;
// versions 0..3):
//   version 3 only   4    a word, skipped
//   then             24N  samples
// Sample (24 bytes):
//   offset  size  field
//   0       12    x, y, z (f32); the two lowest bits of y's pattern give the split axis (0 x, 1 y, 2 z)
//   12      12    quantised coefficients (u8), in Tevra_LightingCoefficients order; value = byte x scale + offset
//
// A version above 3 and a count of 0 are refused and leave the loaded samples as they were; samples that run past
// the chunk are refused the same way.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"
#include "Independent/Light/Tevra_LightingCoefficients.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_GISN = Tevra_MakeChunkID("GISN");
constexpr u32 TEVRA_CHUNK_GISN_HEADER_BYTES = 116;
constexpr s32 TEVRA_CHUNK_GISN_VERSION = 3;
constexpr u32 TEVRA_GI_SAMPLE_BYTES = 24;
constexpr u32 TEVRA_GI_NEAREST_SAMPLES = 6;

struct Tevra_GI_Sample
{
    f32 m_afPosition[3] = {};
    u8 m_aucCoefficients[Tevra_LightingCoefficients::NUM_COEFFICIENTS] = {};

    u32 GetSplitAxis() const;
};

class Tevra_GI_Solution
{
public:
    static void Initialise();
    static void Reset();
    static void Shutdown();

    static Tevra_LightingCoefficients GetCoefficients(const Tevra_Vector_3& xPoint);
    static Tevra_LightingCoefficients GetCoefficientsWithDynamic(const Tevra_Vector_3& xPoint);
    // The colour on a surface of the normal; red, green, blue and the caller's alpha held to 0..1.
    static Tevra_Vector_4 GetLighting(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xNormal, bool bDynamic,
                                      f32 fAlpha = 1.0f);
    static Tevra_Vector_4 GetMaximumLighting(const Tevra_Vector_3& xPoint, f32 fAlpha = 1.0f);
    // Ambient and the three strongest static photons only.
    static Tevra_LightingCoefficients GetPhotonLighting(const Tevra_Vector_3& xPoint);

    static u32 GetNumberOfSamples();

    static bool ProcessChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ParseChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};
