/*
 * Works out how a beam looks at its current life: widths and colours are blended between the
 * template's end-of-life and full-life values, then multiplied by the beam's own scales; without a
 * template they come out as zero.
 */
#include "Independent/SpecialFX/Tevra_Beam.h"

namespace
{
f32 Lerp(f32 fEndOfLife, f32 fFullLife, f32 fLife)
{
    return fEndOfLife + (fFullLife - fEndOfLife) * fLife;
}
} // namespace

void Tevra_Beam::GetWidths(f32& rfStart, f32& rfEnd) const
{
    const f32 fWidth = m_pxTemplate ? Lerp(m_pxTemplate->m_fWidthEndOfLife, m_pxTemplate->m_fWidthFullLife, m_fLife)
                                    : 0.0f;
    rfStart = fWidth * m_fWidthScaleStart;
    rfEnd = fWidth * m_fWidthScaleEnd;
}

void Tevra_Beam::GetColours(f32 (&afStart)[4], f32 (&afEnd)[4]) const
{
    for (u32 u = 0; u < 4; ++u)
    {
        afStart[u] = m_pxTemplate ? Lerp(m_pxTemplate->m_afStartColourEndOfLife[u],
                                         m_pxTemplate->m_afStartColourFullLife[u], m_fLife)
                                  : 0.0f;
        afEnd[u] = m_pxTemplate ? Lerp(m_pxTemplate->m_afEndColourEndOfLife[u], m_pxTemplate->m_afEndColourFullLife[u],
                                       m_fLife)
                                : 0.0f;
    }
    afStart[3] *= m_fAlphaScaleStart;
    afEnd[3] *= m_fAlphaScaleEnd;
}
