#pragma once
// Tevra_Fog: the world's one distance fog. Whether it is on, its colour, where it starts and where it reaches its
// maximum, the largest amount, an optional density curve between start and end, and the share of fog colour laid
// over the sky box. The level's "FOG " chunk sets it; the device and the renderers read it each frame; the sky box
// changes it for its own draw and restores it.
//
// A fog amount is 0 (none) up to the maximum: the share of fog colour mixed into what is drawn.
//
// "FOG " chunk (16-byte common header; the flags word: bit 0 fog on, bit 1 use the curve, applied whatever the
// version). Version 1 carries a 40-byte body:
//   offset  size  field
//   0       12    colour: red, green, blue (f32, 0..1)
//   12      4     not read
//   16      4     fog start (f32)
//   20      4     fog end (f32)
//   24      4     fog maximum (f32)
//   28      4     sky blend factor (f32, 0..1)
//   32      8     curve middle point x (0..1 of the range), y (fog amount)
// Another version is reported and its body left unread; a body cut short is refused and changes nothing.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_2.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_Chunk_Header;
class Tevra_Graph;

constexpr u32 TEVRA_CHUNK_FOG = Tevra_MakeChunkID("FOG ");
constexpr s32 TEVRA_CHUNK_FOG_VERSION = 1;
constexpr u32 TEVRA_CHUNK_FOG_BODY_BYTES = 40;
constexpr s32 TEVRA_CHUNK_FOG_FLAG_ENABLED = 1 << 0;
constexpr s32 TEVRA_CHUNK_FOG_FLAG_USE_GRAPH = 1 << 1;

// A colour of four floats, packed as 0xAARRGGBB on request.
struct Tevra_ColourRGBA
{
    f32 r = 0.0f;
    f32 g = 0.0f;
    f32 b = 0.0f;
    f32 a = 0.0f;

    Tevra_ColourRGBA() = default;
    Tevra_ColourRGBA(f32 fR, f32 fG, f32 fB, f32 fA) : r(fR), g(fG), b(fB), a(fA) {}
    // Each component x 255 rounded to the nearest integer; with bClamp each is first held to 0..1.
    u32 ToARGB32(bool bClamp) const;
};

class Tevra_Fog
{
public:
    static void Initialise();
    static void SetFogEnabled(bool bEnabled);
    static void SetFogColour(f32 fRed, f32 fGreen, f32 fBlue);
    static void SetFogColourRGB(const Tevra_Vector_3& xColour);
    static void SetFogStart(f32 fDistance);
    static void SetFogEnd(f32 fDistance);
    static void UpdateFogRange();
    static void SetFogMaximum(f32 fAmount);
    static void SetBlendFactor(f32 fFactor);
    static void SetUseFogGraph(bool bUse);
    static void SetFogGraphPoint(const Tevra_Vector_2& xPoint);
    // The fog amount at a distance from the eye.
    static f32 GetFogAmount(f32 fDistance);
    // Destroys the curve (the other values stay).
    static void Shutdown();

    static bool IsFogEnabled();
    static bool IsUsingFogGraph();
    static bool HasFogGraph();
    static f32 GetFogStart();
    static f32 GetFogEnd();
    static f32 GetFogRangeReciprocal();
    static f32 GetFogMaximum();
    static f32 GetBlendFactor();
    // The curve's middle point: x a share of the range, y a fog amount.
    static Tevra_Vector_2 GetFogGraphPoint();
    static Tevra_ColourRGBA GetFogColour();
    static u32 GetFogColourARGB();

    // The "FOG " reader, and its body already in memory (null when the version has none).
    static bool ProcessChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ParseChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
};
