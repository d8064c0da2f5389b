/*
 * Computes and draws a loading bar as four stacked rectangles. The setters for position, size and
 * border store their values and call Rebuild, which works out the rectangles in pixels from the
 * current screen size. SetProgress moves only the cover's left edge and tells the caller whether
 * the change is large enough to redraw. Draw paints the stored rectangles and computes nothing.
 */
#include "Independent/UI/Tevra_ProgressBar.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"

#include <cmath>

namespace
{
f32 Normalised(f32 fValue)
{
    TEVRA_ASSERT(fValue >= 0.0f && fValue <= 1.0f, "progress bar needs normalised coordinates");
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}

void FillRect(const f32* pfRect, u32 uColour)
{
    // At full progress the cover has no width left and is skipped here.
    if (pfRect[2] <= 0.0f || pfRect[3] <= 0.0f)
        return;
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(pfRect[0], pfRect[1], pfRect[2], pfRect[3]);
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}
} // namespace

Tevra_ProgressBar::Tevra_ProgressBar()
{
    Rebuild();
}

void Tevra_ProgressBar::SetPosition(f32 fX, f32 fY)
{
    m_fX = Normalised(fX);
    m_fY = Normalised(fY);
    Rebuild();
}

void Tevra_ProgressBar::SetSize(f32 fLength, f32 fHeight)
{
    m_fLength = Normalised(fLength);
    m_fHeight = Normalised(fHeight);
    Rebuild();
}

void Tevra_ProgressBar::SetLayoutValues(f32 fBorderX, f32 fBorderY)
{
    m_fBorderX = fBorderX;
    m_fBorderY = fBorderY;
    Rebuild();
}

void Tevra_ProgressBar::SetColours(u32 uFrameColour, u32 uBarColour)
{
    m_uFrameColour = uFrameColour;
    m_uBarColour = uBarColour;
}

void Tevra_ProgressBar::Rebuild()
{
    const f32 fW = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fH = static_cast<f32>(Tevra_Render::GetScreenHeight());
    const f32 fLeft = m_fX * fW;
    const f32 fTop = m_fY * fH;
    const f32 fWidth = m_fLength * fW;
    const f32 fHeight = m_fHeight * fH;
    // With a left edge of 100, a width of 800 and a border of 2, the outer frame starts at 96 and
    // is 808 wide, and the inner one starts at 98 and is 804 wide.
    const f32 afOuter[4] = {fLeft - 2.0f * m_fBorderX, fTop - 2.0f * m_fBorderY, fWidth + 4.0f * m_fBorderX,
                            fHeight + 4.0f * m_fBorderY};
    const f32 afInner[4] = {fLeft - m_fBorderX, fTop - m_fBorderY, fWidth + 2.0f * m_fBorderX,
                            fHeight + 2.0f * m_fBorderY};
    for (u32 u = 0; u < 4; ++u)
    {
        m_afOuter[u] = afOuter[u];
        m_afInner[u] = afInner[u];
    }
    m_afBar[0] = m_afCover[0] = fLeft;
    m_afBar[1] = m_afCover[1] = fTop;
    m_afBar[2] = m_afCover[2] = fWidth;
    m_afBar[3] = m_afCover[3] = fHeight;
    // The cover runs from the fill edge to the bar's right end: a screen 1000 wide, position 0.1,
    // length 0.8 and progress 0.25 give an edge at 300 and a cover 600 wide.
    const f32 fEdge = (m_fX + m_fLength * m_fProgress) * fW;
    m_afCover[2] = fLeft + fWidth - fEdge;
    m_afCover[0] = fEdge;
}

bool Tevra_ProgressBar::SetProgress(f32 fProgress)
{
    TEVRA_ASSERT(0.0f <= fProgress && fProgress <= 1.0f, "0.0f <= fProgress && fProgress <= 1.0f");
    m_fProgress = fProgress < 0.0f ? 0.0f : (fProgress > 1.0f ? 1.0f : fProgress);
    const f32 fW = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fEdge = (m_fX + m_fLength * m_fProgress) * fW;
    // The new edge is compared with the last one accepted, so small steps add up until they reach
    // the threshold. The progress itself is stored even when the answer is false.
    if (std::fabs(fEdge - m_afCover[0]) < REDRAW_THRESHOLD)
        return false;
    const f32 fRight = m_afCover[0] + m_afCover[2];
    m_afCover[0] = fEdge;
    m_afCover[2] = fRight - fEdge;
    return true;
}

void Tevra_ProgressBar::Reset()
{
    m_fProgress = 0.0f;
    Rebuild();
}

void Tevra_ProgressBar::Draw()
{
    // Later rectangles paint over earlier ones, so this order must stay.
    FillRect(m_afOuter, m_uFrameColour);
    FillRect(m_afInner, 0xFF000000u);
    FillRect(m_afBar, m_uBarColour);
    FillRect(m_afCover, 0xFF000000u);
}
