#pragma once
// The display options that the game's settings screens set: which things cast shadows, texture filtering and
// quality, multisampling, anisotropic filtering and gamma. They live for the run; the game applies them from the
// player's profile.

#include "Independent/Core/Tevra_Types.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_Direct3D_UserOptions
{
public:
    static constexpr u32 GAMMA_RAMP_SIZE = 256;
    static constexpr u32 MAX_TEXTURE_QUALITY = 3;
    static constexpr u32 MAX_MULTISAMPLE_TYPE = 4;

    // Back to the defaults: every shadow on, trilinear, best textures, no multisampling or anisotropy, gamma 0.5.
    static void Reset();

    // 0 or 1; any other value is reported and leaves the setting as it was.
    static void SetObjectShadows(s32 iSetting);
    static void SetSmoothSkinShadows(s32 iSetting);
    static void SetObjectHierarchyShadows(s32 iSetting);
    static s32 GetObjectShadows();
    static s32 GetSmoothSkinShadows();
    static s32 GetObjectHierarchyShadows();

    static void SetTrilinear(bool bOn);
    static bool GetTrilinear();

    // 0..3, 3 the best; a value above 3 is reported and refused.
    static void SetTextureQuality(u32 uQuality);
    static u32 GetTextureQuality();
    // Every loaded level texture drawn from the level that leaves it the quality's number of smallest levels (all
    // textures whose names are not the level's keep every level).
    static void ApplyTextureQuality();
    // The quality's limit for one texture as it is made: a level texture (by its name) keeps its smallest levels.
    static void ApplyTextureQualityTo(Tevra_D3DHandle uTexture, const char* pcName);
    // How many mip levels of a level texture are kept at the quality: 8, 9, 10, or all (100).
    static u32 GetMipLevelsKept(u32 uQuality);
    // Whether the texture belongs to the level (environment, characters, objects) and so follows the quality.
    static bool IsLevelTexture(s32 iTexture);
    static bool IsLevelTextureName(const char* pcName);

    // 0 none, 1..4 for 2, 4, 6 and 8 samples; used from the next device reset. An unsupported type is refused.
    static void SetMultisampleType(u32 uType);
    static u32 GetMultisampleType();
    static bool IsMultisampleTypeSupported(u32 uType);

    // Above the device's maximum it is reported and ignored; otherwise stored and the default states set again.
    static void SetAnisotropy(u32 uLevel);
    static u32 GetAnisotropy();
    static u32 GetMaxAnisotropy();

    // Builds the ramp for g and gives it to the window; 0.5 is the identity.
    static void SetGamma(f32 fGamma);
    static f32 GetGamma();
    static void BuildGammaRamp(f32 fGamma, u16 (&auRamp)[GAMMA_RAMP_SIZE]);
};
