#pragma once
// Tevra_Physics_EnvironmentCache: the level triangles inside a box around a ragdoll, kept as 32-bit keys and
// decoded on use, so that a body at rest reads no level tree at all. The box is rebuilt, grown by a margin, only
// when the body leaves it.
//
// A key: bits 16..31 the level module, bits 1..15 the polygon within its collision mesh, bit 0 the triangle of the
// polygon (0: vertices 0, 1, 2; 1: the second triangle of a quad, vertices 2, 3, 0). A polygon or module that would
// not fit its bits is left out (reported) rather than cached under another's key.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Physics_EnvironmentCache
{
public:
    static constexpr u32 MAX_MODULES = 65536;
    static constexpr u32 MAX_POLYGONS = 32768;
    static constexpr u16 DEFAULT_IGNORE_MASK = 4;

    Tevra_Physics_EnvironmentCache() = default;
    ~Tevra_Physics_EnvironmentCache() { Clear(); }
    Tevra_Physics_EnvironmentCache(const Tevra_Physics_EnvironmentCache&) = delete;
    Tevra_Physics_EnvironmentCache& operator=(const Tevra_Physics_EnvironmentCache&) = delete;

    // Rebuilds the cache for the box grown by the margin unless the cached box already holds the box.
    void UpdateForBox(const Tevra_BoundingBox& xBox, f32 fMargin);
    // As UpdateForBox with the margin + 0.1, the sides the velocity points to pushed further ahead.
    void UpdateForMovingBox(const Tevra_BoundingBox& xBox, f32 fMargin, const Tevra_Vector_3& xVelocity);
    // Drops every key; the box becomes empty.
    void Clear();

    // The keys, oldest first (callers walk them from the end: newest first).
    u32 GetNumberOfKeys() const { return m_uNumKeys; }
    u32 GetKey(u32 uIndex) const { return m_puKeys[uIndex]; }
    const Tevra_BoundingBox& GetBox() const { return m_xBox; }

    static u32 MakeKey(u32 uModule, u32 uPolygon, u32 uTriangle) { return (uModule << 16) | (uPolygon << 1) | uTriangle; }
    // The world position of vertex k (0 = A, 1 = B, 2 = C) of the key's triangle; false (reported) for a key whose
    // module or polygon no longer exists.
    static bool GetTriangle(u32 uKey, Tevra_Vector_3& rxA, Tevra_Vector_3& rxB, Tevra_Vector_3& rxC);
    static Tevra_Vector_3 GetTriangleVertex(u32 uKey, u32 uVertex);
    // (B - A) x (C - A), normalised.
    static Tevra_Vector_3 GetTriangleNormal(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB,
                                            const Tevra_Vector_3& xC);

    u16 m_usIgnoreMask = DEFAULT_IGNORE_MASK;

private:
    void Rebuild(const Tevra_BoundingBox& xBox);
    void AddKey(u32 uKey);

    Tevra_BoundingBox m_xBox;
    u32* m_puKeys = nullptr;
    u32 m_uNumKeys = 0;
    u32 m_uCapacity = 0;
};
