/*
 * Keeps the graphics options in file-level variables and carries some of them to the device or
 * window. The shadow, trilinear and multisample setters only store their value, while setting
 * anisotropy also sets up the default render states again and setting gamma loads a new ramp into
 * the window. Texture quality takes two steps: the setter stores it, then one of the apply methods
 * turns it into a limit on the mip levels of textures whose names mark them as level art. The
 * variables have no locking.
 */
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cctype>

namespace
{
s32 s_iObjectShadows = 1;
s32 s_iSmoothSkinShadows = 1;
s32 s_iObjectHierarchyShadows = 1;
bool s_bTrilinear = true;
u32 s_uTextureQuality = Tevra_Direct3D_UserOptions::MAX_TEXTURE_QUALITY;
u32 s_uMultisampleType = 0;
u32 s_uAnisotropy = 0;
// At 0.5 the ramp formula reduces to v = a, a straight line.
f32 s_fGamma = 0.5f;

// Case-insensitive: texture names are registered without regard to case.
bool ContainsNoCase(const char* pcText, const char* pcWord)
{
    // Tries a match from each position in turn. Only the text is lowered, so the word must be
    // given in lower case or it can never match.
    for (; *pcText; ++pcText)
    {
        u32 u = 0;
        // The casts matter for names with bytes above 127: where char is signed these would reach
        // tolower as negative values, which is undefined.
        while (pcWord[u] && pcText[u] &&
               std::tolower(static_cast<unsigned char>(pcText[u])) == static_cast<unsigned char>(pcWord[u]))
            ++u;
        if (!pcWord[u])
            return true;
    }
    return false;
}
} // namespace

// Repeats the initial values at the top of the file, so the two must change together. It only
// stores: the device and window keep their current state until the options are applied.
void Tevra_Direct3D_UserOptions::Reset()
{
    s_iObjectShadows = s_iSmoothSkinShadows = s_iObjectHierarchyShadows = 1;
    s_bTrilinear = true;
    s_uTextureQuality = MAX_TEXTURE_QUALITY;
    s_uMultisampleType = 0;
    s_uAnisotropy = 0;
    s_fGamma = 0.5f;
}

// ---------------------------------------------------------------------------------------------------------------
// Shadow settings
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_UserOptions::SetObjectShadows(s32 iSetting)
{
    TEVRA_ASSERT_FORMATTED(iSetting == 0 || iSetting == 1, ("Invalid shadow setting (%d) for objects", iSetting));
    // Tested again so that a bad value is dropped, and the old setting kept, even if execution
    // continues past the assert.
    if (iSetting == 0 || iSetting == 1)
        s_iObjectShadows = iSetting;
}

void Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(s32 iSetting)
{
    TEVRA_ASSERT_FORMATTED(iSetting == 0 || iSetting == 1,
                           ("Invalid shadow setting (%d) for smooth skins", iSetting));
    if (iSetting == 0 || iSetting == 1)
        s_iSmoothSkinShadows = iSetting;
}

void Tevra_Direct3D_UserOptions::SetObjectHierarchyShadows(s32 iSetting)
{
    TEVRA_ASSERT_FORMATTED(iSetting == 0 || iSetting == 1,
                           ("Invalid shadow setting (%d) for object hierarchies", iSetting));
    if (iSetting == 0 || iSetting == 1)
        s_iObjectHierarchyShadows = iSetting;
}

s32 Tevra_Direct3D_UserOptions::GetObjectShadows()
{
    return s_iObjectShadows;
}

s32 Tevra_Direct3D_UserOptions::GetSmoothSkinShadows()
{
    return s_iSmoothSkinShadows;
}

s32 Tevra_Direct3D_UserOptions::GetObjectHierarchyShadows()
{
    return s_iObjectHierarchyShadows;
}

// ---------------------------------------------------------------------------------------------------------------
// Filtering and texture quality
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_UserOptions::SetTrilinear(bool bOn)
{
    s_bTrilinear = bOn;
}

bool Tevra_Direct3D_UserOptions::GetTrilinear()
{
    return s_bTrilinear;
}

void Tevra_Direct3D_UserOptions::SetTextureQuality(u32 uQuality)
{
    if (!TEVRA_VERIFY(uQuality <= MAX_TEXTURE_QUALITY, "Invalid texture quality"))
        return;
    // Textures already loaded keep their present detail until ApplyTextureQuality runs.
    s_uTextureQuality = uQuality;
}

u32 Tevra_Direct3D_UserOptions::GetTextureQuality()
{
    return s_uTextureQuality;
}

void Tevra_Direct3D_UserOptions::ApplyTextureQuality()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || !Tevra_TextureManagement::IsInitialised())
        return;
    const u32 uKept = GetMipLevelsKept(s_uTextureQuality);
    for (s32 iTexture = 0; iTexture < Tevra_TextureManagement::TEVRA_MAX_NO_OF_TEXTURES; ++iTexture)
    {
        const Tevra_D3DHandle uHandle = Tevra_PlatformTextureManagement::GetDeviceTexture(iTexture);
        // The name search comes last because it is the costliest test; empty and unloaded slots
        // are passed over before it.
        if (uHandle == 0 || Tevra_TextureManagement::GetLoaded(iTexture) < 1 || !IsLevelTexture(iTexture))
            continue;
        const u32 uLevels = pxDevice->GetTextureLevelCount(uHandle);
        // The LOD is the index of the largest level still used. A 1024 x 1024 texture with a full
        // chain has 11 levels; keeping 8 gives 11 - 8 = 3, so 128 x 128 becomes the largest. Zero
        // is written as well, so that raising the quality lifts an earlier limit. The comparison
        // also prevents unsigned wrap-around on short chains.
        pxDevice->SetTextureLOD(uHandle, uLevels > uKept ? uLevels - uKept : 0);
    }
}

void Tevra_Direct3D_UserOptions::ApplyTextureQualityTo(Tevra_D3DHandle uTexture, const char* pcName)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || uTexture == 0 || !IsLevelTextureName(pcName))
        return;
    const u32 uKept = GetMipLevelsKept(s_uTextureQuality);
    const u32 uLevels = pxDevice->GetTextureLevelCount(uTexture);
    // Unlike the full sweep, this leaves the LOD alone when the chain is short enough, so it does
    // not lift a limit set earlier.
    if (uLevels > uKept)
        pxDevice->SetTextureLOD(uTexture, uLevels - uKept);
}

u32 Tevra_Direct3D_UserOptions::GetMipLevelsKept(u32 uQuality)
{
    // 100 is more than any real chain holds (65536 texels across needs only 17 levels), so top
    // quality drops nothing. Below that each step keeps one more level: quality 1 keeps 9, which
    // is 256 x 256 downwards in a full square chain.
    return uQuality >= MAX_TEXTURE_QUALITY ? 100u : 8u + uQuality;
}

bool Tevra_Direct3D_UserOptions::IsLevelTextureName(const char* pcName)
{
    // The words may stand anywhere in the name, folders included, and must stay in lower case for
    // ContainsNoCase. A null name counts as no match.
    return pcName && (ContainsNoCase(pcName, "environment") || ContainsNoCase(pcName, "characters") ||
                      ContainsNoCase(pcName, "objects"));
}

bool Tevra_Direct3D_UserOptions::IsLevelTexture(s32 iTexture)
{
    const Tevra_String* pxName = Tevra_TextureManagement::GetTextureName(iTexture);
    return pxName && IsLevelTextureName(pxName->GetTextOrEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Multisampling and anisotropy
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D_UserOptions::IsMultisampleTypeSupported(u32 uType)
{
    // Type 0 means no multisampling, so it is accepted even before there is a device.
    if (uType == 0)
        return true;
    if (uType > MAX_MULTISAMPLE_TYPE || !Tevra_Direct3D::D3DDevice)
        return false;
    // Starts at zero so that a failed query, which leaves it untouched, rejects every type that
    // needs samples.
    GLint iMaxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &iMaxSamples);
    // Type n needs 2n samples: with a limit of 8, type 4 passes and type 5 does not.
    return static_cast<u32>(iMaxSamples) >= uType * 2;
}

void Tevra_Direct3D_UserOptions::SetMultisampleType(u32 uType)
{
    if (!TEVRA_VERIFY(IsMultisampleTypeSupported(uType), "Unsupported multisample type"))
        return;
    s_uMultisampleType = uType;
}

u32 Tevra_Direct3D_UserOptions::GetMultisampleType()
{
    return s_uMultisampleType;
}

u32 Tevra_Direct3D_UserOptions::GetMaxAnisotropy()
{
    return Tevra_Direct3D_Caps::GetMaxAnisotropy();
}

void Tevra_Direct3D_UserOptions::SetAnisotropy(u32 uLevel)
{
    if (uLevel > GetMaxAnisotropy())
    {
        TEVRA_FAIL("Trying to set Anisotropic filtering to an unsupported level");
        return;
    }
    // Stored before the default states are set up, so that code reading GetAnisotropy during that
    // call gets the new level.
    s_uAnisotropy = uLevel;
    Tevra_Direct3D::SetupDefaultStates();
}

u32 Tevra_Direct3D_UserOptions::GetAnisotropy()
{
    return s_uAnisotropy;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_UserOptions::SetGamma
//   v = 2g a (1 - a) + a^2 bends the straight ramp up (g > 0.5) or down (g < 0.5) while keeping both ends.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_UserOptions::BuildGammaRamp(f32 fGamma, u16 (&auRamp)[GAMMA_RAMP_SIZE])
{
    for (u32 u = 0; u < GAMMA_RAMP_SIZE; ++u)
    {
        // Dividing by 255 makes entry 255 exactly 1, so the last step reaches full white whatever
        // the gamma.
        const f32 fA = static_cast<f32>(u) / 255.0f;
        // With gamma 1, entry 128 has a = 0.502 and v = 0.752, stored as 49279; the straight ramp
        // would give 32896 there.
        f32 fV = 2.0f * fGamma * fA * (1.0f - fA) + fA * fA;
        // Gamma from 0 to 1 stays in range by itself. Beyond that it can overshoot: gamma 2 at a =
        // 0.5 gives 1.25, and converting such a value to 16 bits unclamped would be undefined.
        fV = fV < 0.0f ? 0.0f : (fV > 1.0f ? 1.0f : fV);
        auRamp[u] = static_cast<u16>(fV * 65535.0f);
    }
}

void Tevra_Direct3D_UserOptions::SetGamma(f32 fGamma)
{
    u16 auRamp[GAMMA_RAMP_SIZE];
    // One ramp serves red, green and blue alike, so the setting changes brightness without tinting
    // greys.
    BuildGammaRamp(fGamma, auRamp);
    // A window that cannot take a ramp (the offscreen driver) keeps its own; the value is still stored.
    if (SDL_Window* pxWindow = Tevra_Windows::GetWindowHandle())
        SDL_SetWindowGammaRamp(pxWindow, auRamp, auRamp, auRamp);
    s_fGamma = fGamma;
}

f32 Tevra_Direct3D_UserOptions::GetGamma()
{
    return s_fGamma;
}
