#pragma once
// What the sky box asks of the platform: the faces' textures, asked for by name when the sky changed, and the
// cube's drawing. Declarations only: the platform layer (PC/SpecialFX) implements them.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_Skybox
{
public:
    // Position, diffuse, specular, one texture coordinate set (28 bytes).
    struct Vertex
    {
        f32 x, y, z;
        u32 uDiffuse;
        u32 uSpecular;
        f32 u, v;
    };
    static_assert(sizeof(Vertex) == 28, "a sky vertex is 28 bytes");

    static constexpr f32 HALF_SIZE = 1000.0f;

    // Asks for each face's texture (face 2 takes slot 1's name under mirror A, face 4 slot 3's under B), then the
    // two layers; an index whose texture did not load becomes -1 (the face is drawn untextured).
    static void LoadTextures();
    // The six faces in every active view. On the far plane they are depth tested there (and shaded only where
    // nothing nearer was drawn); otherwise they go under everything drawn after them.
    static void RenderBox(bool bOnFarPlane);
    // Forgets the indices (level reset, shut-down).
    static void Release();
    static s32 GetTextureIndex(u32 uSlot);

    // The tint: the sky colour (0..255) x (1 - b) as an opaque ARGB word, and the fog colour x b x 255 as the
    // specular word, with b the fog's sky blend factor when fog is on, else 0.
    static void BuildColours(u32& ruDiffuse, u32& ruSpecular);
    // The four vertices of a face (a fan of two triangles) at the half-size, turned by the rotation about y,
    // with v flipped when bMirror is set.
    static void BuildFace(u32 uFace, f32 fRotation, bool bMirror, u32 uDiffuse, u32 uSpecular, Vertex (&axOut)[4]);
    // True when a face texture of that side (its larger one) shows each texel over at least a pixel in a view that
    // spreads a radian at its centre over that many pixels; false for an unknown side (0).
    static bool IsAlwaysMagnified(f32 fPixelsPerRadian, u32 uTextureSide);
};
