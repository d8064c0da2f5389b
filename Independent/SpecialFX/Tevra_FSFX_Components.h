#pragma once
// The post-effect components, with their fields' defaults and versions (payloads in Tevra_FSFX.h's blocks):
//   0 test                  v1  u8 subtract, f32 red, green, blue (0..255): a flat colour added or taken off
//   1 brightness, contrast  v1  f32 brightness %, contrast %
//   2 noise                 v2  f32 intensity %, u32 repeat x, u32 repeat y, string texture (v1: intensity only)
//   3 Gaussian blur         v1  f32 spread, strength %
//   4 radial blur           v1  f32 length, strength %, reserved, centre x %, centre y %
//   5 depth of field        v2  f32 spread, strength %, near plane, far plane (v1: spread, strength, far)
//   6 bloom                 v2  f32 intensity %, red %, green %, blue % (v1: intensity, grey, one dropped)
//   7 gamma                 v1  f32 gamma
//   8 RGB gamma             v1  f32 red, green, blue gamma
//   9 desaturate and tint   v1  f32 amount %, red %, green %, blue %

#include "Independent/Core/Tevra_String.h"
#include "Independent/SpecialFX/Tevra_FSFX.h"

#define TEVRA_FSFX_COMPONENT_CLASS(Class, Type, Version)                                                          \
    Tevra_FSFX_Component* Clone() const override;                                                                \
    void Render() override;                                                                                      \
    eType GetType() const override { return Type; }                                                              \
    u32 GetVersion() const override { return Version; }                                                          \
                                                                                                                 \
protected:                                                                                                       \
    void ReadPayload(Tevra_RecordReader& rxReader, u32 uVersion) override;                                      \
    const char* GetClassName() const override { return #Class; }                                                 \
                                                                                                                 \
public:

class Tevra_FSFX_Component_Test : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_Test, TYPE_TEST, 1)
    bool m_bSubtract = false;
    f32 m_fRed = 0.0f, m_fGreen = 0.0f, m_fBlue = 0.0f;
    // The quad's colour: opaque, each channel the integer part of its value.
    u32 GetColour() const;
};

class Tevra_FSFX_Component_BrightnessAndContrast : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_BrightnessAndContrast, TYPE_BRIGHTNESS_AND_CONTRAST, 1)
    f32 m_fBrightness = 0.0f;
    f32 m_fContrast = 0.0f;
    // The pixel pass's registers c0, c1 (result 2 (c0 + c1 t)).
    void GetConstants(f32 (&afOut)[8]) const;
};

class Tevra_FSFX_Component_Noise : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_Noise, TYPE_NOISE, 2)
    bool HasTexture() const override { return true; }
    s32 GetTexture() const override { return m_iTexture; }
    f32 m_fIntensity = 0.0f;
    Tevra_String m_xTextureName;
    s32 m_iTexture = -1;
    u32 m_uRepeatX = 32;
    u32 m_uRepeatY = 32;

protected:
    bool ReadsVersion(u32 uVersion) const override { return uVersion == 1 || uVersion == 2; }
    void AfterRead() override;
};

class Tevra_FSFX_Component_GaussianBlur : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_GaussianBlur, TYPE_GAUSSIAN_BLUR, 1)
    f32 m_fSpread = 4.0f;
    f32 m_fStrength = 100.0f;
};

class Tevra_FSFX_Component_RadialBlur : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_RadialBlur, TYPE_RADIAL_BLUR, 1)
    f32 m_fLength = 1.0f;
    f32 m_fStrength = 0.0f;
    f32 m_fReserved = 0.0f;
    f32 m_fCentreX = 0.0f;
    f32 m_fCentreY = 0.0f;
};

class Tevra_FSFX_Component_DepthOfField : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_DepthOfField, TYPE_DEPTH_OF_FIELD, 2)
    f32 m_fSpread = 4.0f;
    f32 m_fStrength = 100.0f;
    f32 m_fNearPlane = 0.0f;
    f32 m_fFarPlane = 0.0f;

protected:
    bool ReadsVersion(u32 uVersion) const override { return uVersion == 1 || uVersion == 2; }
};

class Tevra_FSFX_Component_Bloom : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_Bloom, TYPE_BLOOM, 2)
    f32 m_fIntensity = 0.5f;
    f32 m_fRed = 0.5f, m_fGreen = 0.5f, m_fBlue = 0.5f;

protected:
    bool ReadsVersion(u32 uVersion) const override { return uVersion == 1 || uVersion == 2; }
};

// The curve 2 (e t + c2 t^2 + c3 t^3) of each channel: 0 at 0, 1 at 1, with the slopes of t^gamma over the first
// and the last tenth of the range.
class Tevra_FSFX_Component_Gamma : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_Gamma, TYPE_GAMMA, 1)
    f32 m_fGamma = 1.0f;
    // The pixel pass's registers c0..c3 for the three channels' gammas.
    static void GetConstants(const f32 (&afGamma)[3], f32 (&afOut)[16]);
};

class Tevra_FSFX_Component_RGBGamma : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_RGBGamma, TYPE_RGB_GAMMA, 1)
    f32 m_fRedGamma = 1.0f, m_fGreenGamma = 1.0f, m_fBlueGamma = 1.0f;
};

class Tevra_FSFX_Component_DesaturateAndTint : public Tevra_FSFX_Component
{
public:
    TEVRA_FSFX_COMPONENT_CLASS(Tevra_FSFX_Component_DesaturateAndTint, TYPE_DESATURATE_AND_TINT, 1)
    f32 m_fAmount = 50.0f;
    f32 m_fRed = 100.0f, m_fGreen = 100.0f, m_fBlue = 100.0f;
};

#undef TEVRA_FSFX_COMPONENT_CLASS
