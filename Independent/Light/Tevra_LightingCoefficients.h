#pragma once
// Tevra_LightingCoefficients: light arriving at a point, per colour channel (red, green, blue) a constant term
// and the x, y, z terms of a directional term. The light on a surface of normal n is, per channel,
// constant + n.x x + n.y y + n.z z. The GI samples, the photons and the mesh renderers share it.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_LightingCoefficients
{
    static constexpr u32 NUM_COEFFICIENTS = 12;
    // Red constant, red x, red y, red z, then green, then blue.
    f32 m_afValues[NUM_COEFFICIENTS] = {};

    void Clear()
    {
        for (f32& rfValue : m_afValues)
            rfValue = 0.0f;
    }
    void Add(const Tevra_LightingCoefficients& xOther)
    {
        for (u32 u = 0; u < NUM_COEFFICIENTS; ++u)
            m_afValues[u] += xOther.m_afValues[u];
    }
    void AddScaled(const Tevra_LightingCoefficients& xOther, f32 fScale)
    {
        for (u32 u = 0; u < NUM_COEFFICIENTS; ++u)
            m_afValues[u] += xOther.m_afValues[u] * fScale;
    }
    void Scale(f32 fScale)
    {
        for (f32& rfValue : m_afValues)
            rfValue *= fScale;
    }
    // A light of the colour from the unit direction: each channel's constant grows by its colour, its directional
    // term by the direction times that colour.
    void AddLight(f32 fRed, f32 fGreen, f32 fBlue, const Tevra_Vector_3& xDirection)
    {
        const f32 afColour[3] = {fRed, fGreen, fBlue};
        for (u32 c = 0; c < 3; ++c)
        {
            m_afValues[c * 4 + 0] += afColour[c];
            m_afValues[c * 4 + 1] += xDirection.x * afColour[c];
            m_afValues[c * 4 + 2] += xDirection.y * afColour[c];
            m_afValues[c * 4 + 3] += xDirection.z * afColour[c];
        }
    }
    // The cosine lobe: constants x 4/17, directional terms x 8/17.
    void ApplyCosineLobe()
    {
        for (u32 c = 0; c < 3; ++c)
        {
            m_afValues[c * 4 + 0] *= 0.235294119f;
            for (u32 k = 1; k < 4; ++k)
                m_afValues[c * 4 + k] *= 0.470588237f;
        }
    }
    f32 Constant(u32 uChannel) const { return m_afValues[uChannel * 4]; }
    Tevra_Vector_3 Direction(u32 uChannel) const
    {
        return {m_afValues[uChannel * 4 + 1], m_afValues[uChannel * 4 + 2], m_afValues[uChannel * 4 + 3]};
    }
};
