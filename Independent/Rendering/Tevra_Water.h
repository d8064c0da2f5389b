#pragma once
// Tevra_Water: the level's open water. Water surfaces are pre-built triangle lists (packets), each in one level
// module, all drawn with one animated water shader whose values come from the one water controller. Five wave
// clocks run in 0..1: clocks 1-3 drive the three waves, clocks 4-5 scroll the base texture. The special-effects
// system starts the water, advances its clocks and draws it each frame, and empties it at a level's end.
//
// WTCN (the controller), 16-byte header, versions 1 to 3; a fixed block of 144 (version 1), 152 (version 2) or
// 160 bytes (version 3), then three chunk strings naming the textures of stages 0, 1 and 3 (empty: none), then
// a fourth string that is read and ignored. The block:
//   offset  size  field
//   0       12    cycle scales of wave clocks 1, 2, 3 (cycles per second)
//   12      12    wave frequency per unit of world x, waves 1-3
//   24      12    wave frequency per unit of world z, waves 1-3
//   36      12    wave amplitudes 1-3
//   48      4     wave fade distance (full strength up to it, none at twice it)
//   52      8     distances 2 and 3
//   60      4     reserved
//   64      4     brightness at zero height
//   68      4     brightness per unit of height
//   72      4     vertex alpha x 128
//   76      4     glint strength x 128
//   80      1     use the weather's light direction (then 3 bytes of padding)
//   84      12    light direction
//   96      8     glint offsets u, v
//   104     8     glint scales u, v
//   112     4     flags: bit 0 blend, bit 1 stage-1 texture, bit 2 stage-3 texture, bit 3 cross-fade
//   116     8     sky v scale, sky v offset
//   124     4     normal y
//   128     4     reflection strength x 128
//   132     4     reserved
//   136     8     depth fade near, far
//   144     8     scroll speeds u, v (version 2 on; version 1 keeps the speeds it finds)
//   152     8     glint height scale, pixel alpha parameter (version 3; 1.0 before)
//
// WTPK (one packet), 24-byte header: the common 16 bytes, s32 module index, u32 vertex count; version 0 only.
// Body: per vertex 32 bytes: x, y, z, red, green, blue (0..255), u, v, all f32. A packet of more vertices than
// one draw takes, or a body shorter than its count, is refused.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_Chunk_Header;
struct Tevra_PlatformRenderWater_Packet;

struct Tevra_Water_Controller
{
    static constexpr u32 FLAG_BLEND = 1u << 0;
    static constexpr u32 FLAG_TEXTURE1 = 1u << 1;
    static constexpr u32 FLAG_TEXTURE3 = 1u << 2;
    static constexpr u32 FLAG_CROSS_FADE = 1u << 3;

    f32 m_fWaterCycleScale1;
    f32 m_fWaterCycleScale2;
    f32 m_fWaterCycleScale3;
    Tevra_Vector_3 m_xWaveFrequencyX;
    Tevra_Vector_3 m_xWaveFrequencyZ;
    Tevra_Vector_3 m_xWaveAmplitude;
    f32 m_fWaveFadeDistance;
    f32 m_fDistance2;
    f32 m_fDistance3;
    f32 m_fReserved60;
    f32 m_fBrightnessBase;
    f32 m_fBrightnessPerHeight;
    f32 m_fVertexAlpha;
    f32 m_fGlintStrength;
    bool m_bUseWeatherLight;
    Tevra_Vector_3 m_xLightDirection;
    s32 m_iTexture0;
    s32 m_iTexture1;
    s32 m_iTexture3;
    f32 m_fGlintOffsetU;
    f32 m_fGlintOffsetV;
    f32 m_fGlintScaleU;
    f32 m_fGlintScaleV;
    u32 m_uFlags;
    f32 m_fSkyV_Scale;
    f32 m_fSkyV_Offset;
    f32 m_fNormalY;
    f32 m_fReflectionStrength;
    f32 m_fReserved132;
    f32 m_fDepthFadeNear;
    f32 m_fDepthFadeFar;
    f32 m_fScrollSpeedU;
    f32 m_fScrollSpeedV;
    f32 m_fGlintHeightScale;
    f32 m_fPixelAlphaParam;
    f32 m_fBrightnessNormaliser; // worked out by each clock update

    // The values water has before any WTCN.
    void SetDefaults();
};

// One surface: its module and its packet (owned; null until the packet is made).
struct Tevra_Water_Surface
{
    s32 m_iModule = -1;
    s32 m_iHandle = -1;
    Tevra_PlatformRenderWater_Packet* m_pxPacket = nullptr;

    Tevra_Water_Surface() = default;
    ~Tevra_Water_Surface();
    Tevra_Water_Surface(const Tevra_Water_Surface&) = delete;
    Tevra_Water_Surface& operator=(const Tevra_Water_Surface&) = delete;
};

class Tevra_Water
{
public:
    static constexpr u32 NUM_WAVE_CLOCKS = 5;
    static constexpr u32 WTCN_BLOCK_BYTES_V1 = 144;
    static constexpr u32 WTCN_BLOCK_BYTES_V2 = 152;
    static constexpr u32 WTCN_BLOCK_BYTES_V3 = 160;
    static constexpr u32 WTPK_VERTEX_BYTES = 32;
    static constexpr s32 WTPK_VERSION = 0;
    static constexpr u32 WTPK_MODULE_OFFSET = 16;
    static constexpr u32 WTPK_COUNT_OFFSET = 20;
    // The largest wave-shape value: s(p) = p^3 - 1.5 p^2 + 0.5 p over 0..1.
    static constexpr f32 WAVE_SHAPE_PEAK = 0.04811f;

    // The controller to its defaults, the surface pool, the black texture.
    static void Initialise();
    static void SetController(Tevra_Water_Controller* pxController);
    static Tevra_Water_Controller* GetController();
    static bool IsInitialised();

    static void UpdateWaveCycle(f32 fFrameTime);
    static f32 GetWaveCycle(u32 uClock); // clocks 0..4
    static f32 GetWaveCycle1() { return GetWaveCycle(0); }
    static f32 GetWaveCycle3() { return GetWaveCycle(2); }
    // Sets a clock (tests and the controller's start); kept in 0..1 by the next update.
    static void SetWaveCycle(u32 uClock, f32 fValue);

    // A new surface in the pool (null when there is no pool or it cannot grow); DestroySurface takes it out with
    // its packet.
    static Tevra_Water_Surface* CreateSurface();
    static void DestroySurface(Tevra_Water_Surface* pxSurface);
    static u32 GetNumberOfSurfaces();

    // Every active camera in turn draws the surfaces in modules it can see. The number of triangles drawn.
    static u32 Render();
    static u32 RenderSurface(const Tevra_Water_Surface& rxSurface);

    // Level end: every surface goes; the controller and clocks 1-3 stay.
    static void Reset();
    static void Shutdown();

    // The chunk readers, and their bodies already in memory.
    static bool ReadController(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ParseController(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ReadPacket(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ParsePacket(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReaders();
};
