#pragma once
// The device side of the level's water: one static vertex buffer per water packet (a triangle list), and the
// water pass's shaders, constants, textures and states (Tevra_Water keeps the controller whose values the pass
// reads).
//
// A packet is filled in three steps: BeginPacket with the vertex count (the buffer is made and opened),
// PushVertex once per vertex, EndPacket (closed). A packet holds at most MAX_VERTICES vertices, the most one
// draw can take; a packet whose count is wrong at its end is emptied, never drawn half-written.
//
// Water vertex in the buffer (24 bytes):
//   offset  size  field
//   0       12    position x, y, z (f32)
//   12      4     colour 0xAARRGGBB (alpha always 255)
//   16      8     texture u, v (f32)

#include "PC/Rendering/Tevra_RenderDevice.h"

struct Tevra_PlatformRenderWater_Packet
{
    u32 m_uVertexCount = 0;    // vertices the packet was made for
    u32 m_uVerticesWritten = 0;
    Tevra_D3DHandle m_uVertices = 0;       // the vertex buffer; 0 for none
    u8* m_pucNextVertexToWrite = nullptr;  // into the opened buffer; null while it is closed

    Tevra_PlatformRenderWater_Packet() = default;
    ~Tevra_PlatformRenderWater_Packet();
    Tevra_PlatformRenderWater_Packet(const Tevra_PlatformRenderWater_Packet&) = delete;
    Tevra_PlatformRenderWater_Packet& operator=(const Tevra_PlatformRenderWater_Packet&) = delete;
};

class Tevra_PlatformRenderWater
{
public:
    static constexpr u32 VERTEX_BYTES = 24;
    static constexpr u32 MAX_VERTICES = 65535;
    static constexpr u32 VERTEX_SHADER_V20 = 34;
    static constexpr u32 VERTEX_SHADER_V11 = 35;
    static constexpr s32 PIXEL_SHADER_ADDED = 14;
    static constexpr s32 PIXEL_SHADER_CROSS_FADED = 15;
    static constexpr s32 PIXEL_SHADER_BASIC = 16;

    // Releases any earlier buffer, then makes and opens one for the count. A count of 0 makes nothing; a count
    // above MAX_VERTICES or a buffer that cannot be made is reported and leaves the packet empty (false).
    static bool BeginPacket(Tevra_PlatformRenderWater_Packet& rxPacket, u32 uVertexCount);
    // One vertex at the write position; the colour components (0..255) are rounded. Reported and not written when
    // the packet is closed or already full.
    static void PushVertex(Tevra_PlatformRenderWater_Packet& rxPacket, f32 fX, f32 fY, f32 fZ, f32 fRed, f32 fGreen,
                           f32 fBlue, f32 fU, f32 fV);
    // Closes the buffer. When fewer vertices came than the packet was made for, that is reported and the packet
    // emptied (false): its buffer would be drawn with vertices never written.
    static bool EndPacket(Tevra_PlatformRenderWater_Packet& rxPacket);
    static void ReleasePacket(Tevra_PlatformRenderWater_Packet& rxPacket);
    // Draws the packet's triangles; the number drawn.
    static u32 DrawPacket(const Tevra_PlatformRenderWater_Packet& rxPacket);

    // The water pass around the packets of every camera. BeginRender sets what does not change between cameras;
    // BeginCamera the current camera's constants.
    static void BeginRender();
    static void BeginCamera();
    static void EndRender();

    static void CreateBlackTexture();
    static void ReleaseBlackTexture();
    static Tevra_D3DHandle GetBlackTexture();

    // The shader rows the pass would use on this device.
    static u32 ChooseVertexShader();
    static s32 ChoosePixelShader(u32 uFlags);
};
