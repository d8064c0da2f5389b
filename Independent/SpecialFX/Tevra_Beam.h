#pragma once
// One live beam: a streak from a start point along a direction for a length, made from a template. The beam
// system owns the 64 records; a creator gets a record back and may change its fade rate, viewers, scales and
// hidden flag while the beam lives, and later names it only by its ID.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/Tevra_BeamTemplate.h"

class Tevra_Beam
{
public:
    // The end point: start + direction x length.
    Tevra_Vector_3 GetEndPoint() const { return m_xStart + m_xDirection * m_fLength; }
    // Half widths at the start and at the end: the template's width by life, times the scales.
    void GetWidths(f32& rfStart, f32& rfEnd) const;
    // Colours (red, green, blue, alpha; 0..1) at the start and at the end: the template's by life, alpha times
    // the alpha scales.
    void GetColours(f32 (&afStart)[4], f32 (&afEnd)[4]) const;

    const Tevra_BeamTemplate* m_pxTemplate = nullptr;
    u32 m_uBeamID = 0;
    f32 m_fWidthScaleStart = 1.0f;
    f32 m_fWidthScaleEnd = 1.0f;
    f32 m_fSpeedScale = 1.0f;
    f32 m_fAlphaScaleStart = 1.0f;
    f32 m_fAlphaScaleEnd = 1.0f;
    f32 m_fLife = 1.0f;
    f32 m_fFadeRate = 0.0f;
    f32 m_fPendingTime = -1.0f;
    Tevra_Guid m_uViewerGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uHiddenFromGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xStart;
    Tevra_Vector_3 m_xDirection;
    f32 m_fLength = 0.0f;
    bool m_bHidden = false;
    // The copy of a template that came in a message (which is released once handled); m_pxTemplate points here
    // for such a beam.
    Tevra_BeamTemplate m_xOwnTemplate;
};
