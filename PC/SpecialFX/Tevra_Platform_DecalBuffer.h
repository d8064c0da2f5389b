#pragma once
// One template's decals: a ring of vertices holding triangle strips joined by degenerate triangles. When a new
// strip would run past the ring's capacity (1000 of its 1024 slots) writing starts again at the front, over the
// oldest decals, and the remains of a decal partly overwritten are flattened into degenerate triangles. The drawn
// triangle count never shrinks, so after a wrap everything up to the highest vertex ever written is still drawn.
//
// The buffers of a level form a list, newest first, owned by Tevra_Platform_Decal; destroying a buffer destroys
// the rest of the list behind it. Each keeps a copy of its vertices on the render device, refreshed before a
// draw that follows a change.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/SpecialFX/Tevra_DecalVertex.h"

struct Tevra_DecalTemplate;
class Tevra_Direct3D_Device;

class Tevra_Platform_DecalBuffer
{
public:
    static constexpr u32 NUM_VERTICES = 1024;
    static constexpr u32 CAPACITY = 1000;

    explicit Tevra_Platform_DecalBuffer(const Tevra_DecalTemplate* pxKey) : m_pxKey(pxKey) {}
    virtual ~Tevra_Platform_DecalBuffer();
    Tevra_Platform_DecalBuffer(const Tevra_Platform_DecalBuffer&) = delete;
    Tevra_Platform_DecalBuffer& operator=(const Tevra_Platform_DecalBuffer&) = delete;

    // A strip of n vertices (at most 11 with the joins).
    void AddStrip(const Tevra_DecalVertex* pxVertices, u32 uCount);
    // The vertex buffer on the device, made or refreshed when needed; 0 without a device.
    u32 PrepareDeviceBuffer();

    const Tevra_DecalVertex* GetVertices() const { return m_axVertices; }
    u32 GetPrimitiveCount() const { return m_uPrimitiveCount; }
    u32 GetWriteIndex() const { return m_uWriteIndex; }
    u32 GetHighWaterMark() const { return m_uHighWaterMark; }
    const Tevra_DecalTemplate* GetKey() const { return m_pxKey; }

    Tevra_Platform_DecalBuffer* m_pxNext = nullptr;

private:
    void Write(const Tevra_DecalVertex& rxVertex);

    Tevra_DecalVertex m_axVertices[NUM_VERTICES] = {};
    u32 m_uPrimitiveCount = 0;
    u32 m_uWriteIndex = 0;
    u32 m_uHighWaterMark = 0;
    const Tevra_DecalTemplate* m_pxKey;
    u32 m_uDeviceBuffer = 0;
    Tevra_Direct3D_Device* m_pxBufferDevice = nullptr;
    bool m_bDeviceStale = true;
};
