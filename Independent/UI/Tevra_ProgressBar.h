#pragma once
// The engine's loading bar: four screen quads (an outer frame, a black inner frame, the bar, and a black cover
// that hides its unfilled part), placed in normalised screen units with a frame in pixels. A new progress reports
// a change only when the fill edge moves by a pixel or more, so the loader redraws a frame only then.

#include "Independent/ChunkSystem/Tevra_ProgressBarBase.h"

class Tevra_ProgressBar : public Tevra_ProgressBarBase
{
public:
    static constexpr f32 REDRAW_THRESHOLD = 1.0f;

    Tevra_ProgressBar();
    // Positions and sizes in 0..1 of the screen ("progress bar needs normalised coordinates" otherwise, and the
    // value is held inside the range).
    void SetPosition(f32 fX, f32 fY);
    void SetSize(f32 fLength, f32 fHeight);
    void SetLayoutValues(f32 fBorderX, f32 fBorderY);
    void SetColours(u32 uFrameColour, u32 uBarColour);

    void Draw() override;
    bool SetProgress(f32 fProgress) override;
    void Reset() override;

    // The fill edge in pixels (where the cover starts).
    f32 GetCoverLeft() const { return m_afCover[0]; }

private:
    void Rebuild();

    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
    f32 m_fLength = 0.8f;
    f32 m_fHeight = 0.02f;
    f32 m_fBorderX = 2.0f;
    f32 m_fBorderY = 2.0f;
    u32 m_uFrameColour = 0xFFFFFFFFu;
    u32 m_uBarColour = 0xFFFFFFFFu;
    f32 m_afOuter[4] = {};
    f32 m_afInner[4] = {};
    f32 m_afBar[4] = {};
    f32 m_afCover[4] = {}; // left, top, width, height
};
