#pragma once
// The table of materials that level geometry, objects and characters are drawn with: up to two texture layers,
// each with an optional normal map and specular map, a flag word for the renderers, a surface type for the game
// and an optional texture animation that changes the flag word frame by frame. Ids are 1000 + slot (slots
// 0..499), -1 none. Materials are made while resource files are read (MTRL, and TEXT below version 3) and all are
// forgotten at a level's end. A per-file conversion array maps the file's material numbers to ids; numbers it
// does not hold convert to -1.
//
// MTRL (header 20 bytes): type, size, version 0..5, flags, count n; then n records of 4-byte fields:
//   per layer (layers 0 and 1 from version 2, layer 0 only before): texture (local texture number, -1 none),
//   normal map (version 3 on), specular map (version 5 on); then flags; surface type (version 1 on); texture
//   animation hash (version 4 on). Texture numbers convert through the TEXT chunk read before it.
// MTNM: material names; its body is skipped.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

struct Tevra_Material
{
    static constexpr u32 TEVRA_MATERIAL_MAXTEXTURES = 2;

    s32 m_aiTextureIndex[TEVRA_MATERIAL_MAXTEXTURES];
    s32 m_aiNormalMapIndex[TEVRA_MATERIAL_MAXTEXTURES];
    s32 m_aiSpecularMapIndex[TEVRA_MATERIAL_MAXTEXTURES];
    u32 m_uFlags;
    u32 m_uSurfaceType;
    u32 m_uTextureAnimation;

    Tevra_Material() { Clear(); }
    void Clear();
};

class Tevra_Material_System
{
public:
    static constexpr s32 TEVRA_MAX_NO_OF_MATERIALS = 500;
    static constexpr s32 FIRST_ID = 1000;
    static constexpr s32 TEVRA_CHUNK_MATERIAL_VERSION = 5;
    static constexpr u32 FLAG_ALPHA = 0x2;
    static constexpr u32 FLAG_BIT15 = 0x8000;
    static constexpr u32 FLAG_BIT16 = 0x10000;
    static constexpr u32 FLAG_BIT17 = 0x20000;
    // The renderers' bits: on the animated flag word, except additive and alpha, which are the stored word's.
    static constexpr u32 FLAG_SELF_ILLUMINATED = 1u << 0;
    static constexpr u32 FLAG_DETAIL_MAP = 1u << 2;
    static constexpr u32 FLAG_REFLECTIVE = 1u << 7;
    static constexpr u32 FLAG_FLOWING_WATER = 1u << 9;
    static constexpr u32 FLAG_SCROLLING = 1u << 10;
    static constexpr u32 FLAG_ADDITIVE = 1u << 12;
    static constexpr u32 FLAG_RAIN_SPLASHES = 1u << 14;
    static constexpr u32 FLAG_NOT_IN_ENVIRONMENT = 1u << 19;

    static void Initialise();
    static void Shutdown();
    static void Reset();
    static bool IsInitialised();

    static Tevra_Material* GetMaterial(s32 iId);
    static s32 GetTextureIndex(s32 iId, s32 iLayer);
    static s32 GetNormalMapIndex(s32 iId, s32 iLayer);
    static s32 GetSpecularMapIndex(s32 iId, s32 iLayer);

    static s32 CreateMaterial();
    static s32 CreateMaterialForOriginalIndex(s32 iLocalNumber);
    static void DestroyMaterial(s32 iId);
    static void DestroyMaterialsOfGroup(s32 iGroup);
    static s32 GetLoadGroup(s32 iId);
    static s32 GetNumMaterials();

    static void CreateConversionArray(s32 iCount);
    static s32 ConvertMaterialIndex(s32 iLocalNumber);
    static s32 FindOrCreateMaterialForTexture(s32 iTextureIndex, bool bCreate);

    static bool HasNormalMap(s32 iId);
    static bool HasSecondNormalMap(s32 iId);
    static bool HasSecondTexture(s32 iId);
    static u32 GetFlags(s32 iId);
    static bool IsFlagBit1Set(s32 iId);
    static bool IsFlagBit17Set(s32 iId);
    static u32 GetAnimatedFlags(s32 iId);
    static u32 GetAnimatedFlagsOf(const Tevra_Material& rxMaterial);
    static bool IsAnimatedFlagBit15Set(s32 iId);
    static bool IsAnimatedFlagBit16Set(s32 iId);
    static bool HasSpecularMap(s32 iId);
    static bool HasSecondSpecularMap(s32 iId);
    static bool IsSelfIlluminated(s32 iId);
    static bool HasDetailMap(s32 iId);
    static bool IsReflective(s32 iId);
    static bool IsFlowingWater(s32 iId);
    static bool IsScrolling(s32 iId);
    static bool HasRainSplashes(s32 iId);
    static bool IsHiddenFromEnvironment(s32 iId);
    static bool IsAdditive(s32 iId);
    // The texture offset of the material's texture animation at its current frame; false without one.
    static bool GetAnimationFrameOffset(s32 iId, f32& rfU, f32& rfV);
    // -1, 0 or 1: the order in which the renderers sort materials.
    static s32 CompareMaterials(s32 iIdA, s32 iIdB);

    // A stand-in for the texture-animation system's answer (tests): true with the bits the current frame of an
    // animation hash sets and clears. Without one the texture-animation system answers.
    using FrameFlagsHook = bool (*)(u32 uAnimationHash, u32& ruSetBits, u32& ruClearBits);
    static void SetFrameFlagsHook(FrameFlagsHook pfnHook);

    static bool ProcessMaterials(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessMaterialNames(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
};
