#pragma once
// The render-state cache: the part of the device state the renderers change often, with small preset numbers
// for groups of device states. There is one instance (Get). A setter stores the value and writes the device; a
// request compares with the cache first and calls the setter only for a change, so renderers, which always
// use the requests, pay nothing for a state that is already right.
//
// Presets:
//   depth function  0 less-or-equal, 1 always, 2 equal, 3 greater;
//   blend           0 opaque (blending off), 1 alpha, 2 darken by the source, 3 multiply, 4 double multiply,
//                   5 additive with alpha, 6 invert scaled by the source, 7 keep the target, 8 scaled by the
//                   target's alpha, 9 add scaled by the target;
//   cull            1 clockwise, 2 counter-clockwise (swapped while the picture is mirrored), others none; a
//                   request for a winding preset made since the mirror changed reaches the device again;
//   texture stages  0..17: the combination of stage textures, diffuse colour and texture factor
//                   (Tevra_GL_Programs); 11, 12 and 14 set the texture factor, and any other value draws as 0.
// A depth-function or blend value outside its table is stored and leaves the device as it was.
//
// Texture indices: -1 the default white texture; -2 "stale": the caller set the device's texture itself, so the
// next request for the stage binds again whatever it asks for.

#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_Render_States
{
public:
    static constexpr u32 MAX_TEXTURES_PER_POLYGON = 4;
    static constexpr s32 TEXTURE_NONE = -1;
    static constexpr s32 TEXTURE_STALE = -2;
    static constexpr s32 NUM_BLEND_PRESETS = 10;
    // The blend presets that have a name (source x, destination x).
    static constexpr s32 BLEND_OPAQUE = 0;          // source
    static constexpr s32 BLEND_ALPHA = 1;           // source alpha, 1 - source alpha
    static constexpr s32 BLEND_DARKEN = 2;          // destination x (1 - source)
    static constexpr s32 BLEND_DOUBLE_MULTIPLY = 4; // destination colour, source colour
    static constexpr s32 BLEND_ADDITIVE = 5;        // source alpha, 1
    static constexpr s32 BLEND_DEPTH_ONLY = 7;      // colour left as it is
    static constexpr s32 NUM_DEPTH_PRESETS = 4;
    static constexpr s32 DEPTH_LESS_EQUAL = 0;
    static constexpr s32 DEPTH_EQUAL = 2;
    static constexpr s32 NUM_TEXTURE_STAGE_PRESETS = 18;
    static constexpr s32 DEFAULT_ALPHA_REFERENCE = 10;

    static Tevra_Render_States& Get();

    // The device texture of a texture index; 0 when it has none (not loaded), which binds the default texture.
    using TextureLookup = Tevra_D3DHandle (*)(s32 iIndex);
    static void SetTextureLookup(TextureLookup pfnLookup);
    static TextureLookup GetTextureLookup();
    // The device texture a texture index binds; 0 for none, for which the default texture is bound.
    static Tevra_D3DHandle LookupTexture(s32 iIndex);

    // Setters: store, then write the device.
    void SetTexture(u32 uStage, s32 iIndex);
    void SetFillMode(bool bWireframe);
    void SetDither(bool bOn);
    void SetZEnable(bool bOn);
    void SetZFunc(s32 iPreset);
    void SetZWriteEnable(bool bOn);
    void SetAlphaBlendEnable(bool bOn);
    void SetBlendMode(s32 iPreset);
    void SetTextureStageMode(s32 iPreset);
    // Also writes the cached reference and the function "greater".
    void SetAlphaTestEnable(bool bOn);
    void SetLighting(bool bOn);
    void SetCullMode(s32 iPreset);

    // Every field to its default, through the setters: textures none, solid, dither on, depth test on, depth
    // function 0, depth writes on, blending off, blend 0, texture stages 0, alpha test on with reference 10,
    // lighting off, cull 0.
    void Reset();

    // Requests: the setter runs only when the value differs from the cache.
    void RequestTextureIndex(s32 iStage, s32 iIndex);
    void RequestFillMode(bool bWireframe);
    void RequestDither(bool bOn);
    void RequestZEnable(bool bOn);
    void RequestZFunc(s32 iPreset);
    void RequestZWriteEnable(bool bOn);
    void RequestAlphaBlendEnable(bool bOn);
    void RequestBlendMode(s32 iPreset);
    void RequestTextureStageMode(s32 iPreset);
    void RequestAlphaTest(bool bOn, s32 iReference);
    void RequestLighting(bool bOn);
    void RequestCullMode(s32 iPreset);

    s32 GetTexture(u32 uStage) const { return uStage < MAX_TEXTURES_PER_POLYGON ? m_aiTexture[uStage] : TEXTURE_NONE; }
    // Marks the stage's texture as set on the device by the caller.
    void MarkTextureStale(u32 uStage);
    bool GetFillMode() const { return m_bWireframe; }
    bool GetDither() const { return m_bDither; }
    bool GetZEnable() const { return m_bZEnable; }
    s32 GetZFunc() const { return m_iZFunc; }
    bool GetZWriteEnable() const { return m_bZWriteEnable; }
    bool GetAlphaBlendEnable() const { return m_bAlphaBlendEnable; }
    s32 GetBlendMode() const { return m_iBlendMode; }
    s32 GetTextureStageMode() const { return m_iTextureStageMode; }
    bool GetAlphaTestEnable() const { return m_bAlphaTestEnable; }
    bool GetLighting() const { return m_bLighting; }
    s32 GetCullMode() const { return m_iCullMode; }
    s32 GetAlphaReference() const { return m_iAlphaReference; }

private:
    s32 m_aiTexture[MAX_TEXTURES_PER_POLYGON] = {TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE};
    bool m_bWireframe = false;
    bool m_bDither = true;
    bool m_bZEnable = true;
    s32 m_iZFunc = 0;
    bool m_bZWriteEnable = true;
    bool m_bAlphaBlendEnable = false;
    s32 m_iBlendMode = 0;
    s32 m_iTextureStageMode = 0;
    bool m_bAlphaTestEnable = true;
    bool m_bLighting = false;
    s32 m_iCullMode = 0;
    bool m_bCullMirrored = false; // the mirror the device's cull mode was written for
    s32 m_iAlphaReference = DEFAULT_ALPHA_REFERENCE;
};
