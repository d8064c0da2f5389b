#pragma once
// Tevra_PlatformRenderCharacter: draws skinned meshes (people and other animated skins) with skinning of up to
// four bones per vertex in the vertex program. It keeps each skin's render data, keyed by the skin's name hash:
// one vertex buffer shared by the skin's strips, an index buffer per strip, the strips' materials and a map from
// render bones to skeleton bones. A skin is drawn for an animation in one basic pass; the renderer also flattens
// a skin onto the ground as a planar shadow, and draws it into a shadow buffer as a shadow caster. The skinning
// palette (a 3 x 3 matrix and a translation per skeleton bone) comes from the draw entry for animated objects
// (Tevra_Render::RenderAnimatedSkin), which fills it from the current pose before it calls here.
//
// A vertex (64 bytes):
//   0   12  position, three floats (the skin's bind pose)
//   12  12  normal, three floats
//   24  8   texture coordinate, two floats
//   32  16  four bone indices as floats, each 3 x the render bone (its first register is 12 + index)
//   48  16  four bone weights
// Render bone i occupies vertex constants 12 + 3i .. 14 + 3i: {rotation row r, translation r} for r = 0, 1, 2.
//
// Basic pass constants: c0..c3 view x projection; c4..c6 the lighting rows; c7 {0.5, 1 - fog, 0.5, alpha};
// c8 {camera position, 0.5}; c9 {dominant light direction, 0}; c10 the light in that direction; c11 the texture
// offset. Planar shadow: c4 the shadow's colour, c5 {0, plane height, 0, 1}.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_Animation;
class Tevra_Hierarchy_Skin;

// One draw call of a skin; a skin's strips form a list, owned by the first. Only the first holds the vertex buffer
// and the map from render bones to skeleton bones.
struct Tevra_CharacterStrip
{
    static constexpr u32 TYPE_PLAIN = 0;

    Tevra_D3DHandle m_uVertexBuffer = 0; // the first strip of a skin only
    Tevra_D3DHandle m_uIndexBuffer = 0;
    s32 m_iMaterial = -1;
    u32 m_uNumberOfIndices = 0;
    u32 m_uNumberOfVertices = 0;
    u32 m_uNumberOfTriangles = 0;
    u32 m_uStripType = TYPE_PLAIN;
    u8* m_pucRenderBones = nullptr; // the first strip of a skin only
    u8 m_uNumberOfRenderBones = 0;
    Tevra_CharacterStrip* m_pxNext = nullptr;

    Tevra_CharacterStrip() = default;
    Tevra_CharacterStrip(const Tevra_CharacterStrip&) = delete;
    Tevra_CharacterStrip& operator=(const Tevra_CharacterStrip&) = delete;
};

class Tevra_PlatformRenderCharacter
{
public:
    static constexpr u32 VERTEX_BYTES = 64;
    static constexpr u32 FIRST_BONE_REGISTER = 12;
    static constexpr u32 MAX_RENDER_BONES = 64;
    // The version 1.1 skinning row holds this many bones; more need the version 2.0 row.
    static constexpr u32 MAX_BONES_SHORT_ROW = 28;
    static constexpr u32 VS_SKINNED_LONG = 9;
    static constexpr u32 VS_SKINNED_SHORT = 10;
    static constexpr u32 VS_SKINNED_SHADOW = 19;

    struct Vertex
    {
        f32 afPosition[3];
        f32 afNormal[3];
        f32 afTexCoord[2];
        f32 afBoneIndex[4]; // 3 x the render bone
        f32 afBoneWeight[4];
    };
    struct StripData
    {
        const u16* puIndices; // a triangle strip into the skin's vertices
        u32 uNumberOfIndices;
        s32 iMaterial;
        u32 uStripType;
    };

    // Stores a skin's strips over its vertices, with the map from render bones to skeleton bones (none: render
    // bone i is skeleton bone i). False, with a report, when the skin has data already, an index names a vertex
    // the skin lacks, a vertex names a render bone past the map, or there is no device.
    static bool AddRenderData(u32 uSkinHash, const Vertex* pxVertices, u32 uNumberOfVertices, const StripData* pxStrips,
                              u32 uNumberOfStrips, const u8* pucRenderBones, u32 uNumberOfRenderBones);

    // The store, keyed by the skin's name hash. Add takes the list (records made with TEVRA_NEW, bone maps with
    // TEVRA_NEW_ARRAY); false, taking nothing, when the key is present. Destroy frees a list that no store took.
    // Reset empties the store.
    static const Tevra_CharacterStrip* Find(u32 uKey);
    static bool Add(u32 uKey, Tevra_CharacterStrip* pxFirst);
    static void Destroy(Tevra_CharacterStrip* pxFirst);
    static void Reset();

    static Tevra_CharacterStrip* GetRenderData(const Tevra_Hierarchy_Skin* pxSkin);
    static bool UsesAlpha(const Tevra_Hierarchy_Skin& rxSkin);
    static s32 GetFirstMaterial(const Tevra_Hierarchy_Skin& rxSkin);
    // The skinning row for a strip of this many render bones on a device of this vertex-shader version.
    static u32 SelectSkinningRow(u32 uRenderBones, f32 fVertexShaderVersion);

    // The skinning palette, per skeleton bone: world rotation x inverse bind rotation, and the translation that
    // takes the bind position to the posed one.
    static void SetPaletteEntry(u32 uBone, const Tevra_Matrix& xMatrix, const Tevra_Vector_3& xTranslation);

    static void Render(const Tevra_Hierarchy_Skin& rxSkin, Tevra_Animation& rxAnimation,
                       const Tevra_Vector_3& xPosition, f32 fAlpha, bool bShadowCaster, s32 iTextureOverride);
    static void RenderBasic(const Tevra_CharacterStrip& rxStrip, const Tevra_CharacterStrip& rxFirst,
                            Tevra_Animation& rxAnimation, f32 fAlpha, const Tevra_Vector_3& xPosition,
                            bool bShadowCaster, s32 iTextureOverride);
    static void RenderPlanarShadow(const Tevra_Hierarchy_Skin& rxSkin, const Tevra_Vector_3& xPosition);

private:
    static void LoadBoneConstants(const Tevra_CharacterStrip& rxFirst, u32 uSkeletonBones);
};
