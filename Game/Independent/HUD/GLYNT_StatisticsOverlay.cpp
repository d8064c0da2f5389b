/*
 * Turns the enabled statistics switches into lines of text and draws them as a right-aligned
 * column. Render has BuildLines format the lines into a fixed buffer on the stack, then measures
 * each one to find its left edge. All backdrops are drawn and flushed before the first text, and
 * the font that was current on entry is selected again at the end. With no lines to show, or
 * before the font system is initialised, nothing is drawn and no render state is touched.
 */
#include "Game/Independent/HUD/GLYNT_StatisticsOverlay.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include <cmath>
#include <string>

bool GLYNT_StatisticsOverlay::s_bShowFPS = false;
bool GLYNT_StatisticsOverlay::s_bShowNetLatency = false;
bool GLYNT_StatisticsOverlay::s_bShowNetBandwidth = false;
bool GLYNT_StatisticsOverlay::s_bShowCameraPos = false;
bool GLYNT_StatisticsOverlay::s_bShowCameraOri = false;

namespace
{
// Appends one line when there is room for it.
struct LineList
{
    // Points to whole rows of LINE_CHARS characters, so indexing it steps from line to line.
    char16_t (*pawcLines)[GLYNT_StatisticsOverlay::LINE_CHARS];
    u32 uMax;
    u32 uCount = 0;

    template <class... Args> void Add(const char16_t* pwcFormat, Args... xArgs)
    {
        // Lines past the limit are dropped silently, which keeps uCount a valid number of filled
        // rows.
        if (uCount >= uMax)
            return;
        Tevra_String::PrintfWide(pawcLines[uCount++], pwcFormat, GLYNT_StatisticsOverlay::LINE_CHARS, true, xArgs...);
    }
};

// The host's latency and loss as this machine sees them; a host measures none of its own.
f32 GetLatencyMilliseconds()
{
    return Tevra_Network::GetPingSeconds() * 1000.0f;
}

f32 GetLossPercent()
{
    // A server reports 0 without asking the transport for a figure.
    return Tevra_Network::IsServer() ? 0.0f : static_cast<f32>(Tevra_NetTransport_System::GetPacketLossPercent(0));
}

void DrawBackdrop(f32 fX, f32 fY, f32 fWidth, f32 fHeight)
{
    // The margin is added on both sides: a text of 100 by 20 pixels gets a quad of 102 by 22,
    // starting one pixel further left and up.
    const f32 fMargin = GLYNT_StatisticsOverlay::BACKDROP_MARGIN;
    Tevra_Quad2D xQuad{};
    xQuad.m_iBlend = 1;
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.SetRectangle(fX - fMargin, fY - fMargin, fWidth + 2.0f * fMargin, fHeight + 2.0f * fMargin);
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.m_auColour[0] = GLYNT_StatisticsOverlay::BACKDROP_COLOUR;
    xQuad.Render(true);
}
} // namespace

// The order of the blocks is the order on screen. The first three switches give at most 5 lines,
// so with MAX_LINES at 16 there is room for 11 camera lines: four cameras with both switches on
// need 8 and fit, six need 12 and lose the last orientation.
u32 GLYNT_StatisticsOverlay::BuildLines(char16_t (*pawcLines)[LINE_CHARS], u32 uMaxLines)
{
    LineList xLines{pawcLines, uMaxLines};
    if (s_bShowFPS)
        xLines.Add(u"FPS: %.1f", static_cast<double>(Tevra_Timers::GetFrameRate()));
    const bool bExternal = Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive();
    if (bExternal && s_bShowNetLatency)
    {
        xLines.Add(u"Latency: %.0f ms", static_cast<double>(GetLatencyMilliseconds()));
        xLines.Add(u"Loss: %.1f %%", static_cast<double>(GetLossPercent()));
    }
    if (bExternal && s_bShowNetBandwidth)
    {
        xLines.Add(u"bytes/sec in: %d (max %d)", static_cast<s32>(Tevra_Network::GetBytesPerSecondReceived()),
                   static_cast<s32>(Tevra_Network::GetMaxBytesPerSecondReceived()));
        xLines.Add(u"    out: %d (max %d)", static_cast<s32>(Tevra_Network::GetBytesPerSecondSent()),
                   static_cast<s32>(Tevra_Network::GetMaxBytesPerSecondSent()));
    }
    const u32 uCameras = Tevra_Camera::GetNumberOfCameras();
    // The switch sits in the loop condition, so when it is off the loop ends before its first
    // pass. Positions of all cameras come before any orientation.
    for (u32 u = 0; s_bShowCameraPos && u < uCameras; ++u)
    {
        const Tevra_Vector_3& rxPosition = Tevra_Camera::GetCamera(u).m_xPosition;
        xLines.Add(u"CamPos%i(%0.1f, %0.1f, %0.1f)", static_cast<s32>(u), static_cast<double>(rxPosition.x),
                   static_cast<double>(rxPosition.y), static_cast<double>(rxPosition.z));
    }
    for (u32 u = 0; s_bShowCameraOri && u < uCameras; ++u)
    {
        const Tevra_Euler_3& rxAngles = Tevra_Camera::GetCamera(u).m_xAngles;
        xLines.Add(u"CamOri%i(%0.3f, %0.3f, %0.3f)", static_cast<s32>(u), static_cast<double>(rxAngles.x),
                   static_cast<double>(rxAngles.y), static_cast<double>(rxAngles.z));
    }
    return xLines.uCount;
}

// Scales by the root mean square of the two size ratios against 1024 by 768, so both dimensions
// count equally. That reference size gives 0.95, and 1920 by 1080 gives about 1.57.
f32 GLYNT_StatisticsOverlay::GetTextScale(f32 fScreenWidth, f32 fScreenHeight)
{
    const f32 fHeightShare = fScreenHeight / 768.0f;
    const f32 fWidthShare = fScreenWidth / 1024.0f;
    return 0.95f * std::sqrt(0.5f * (fHeightShare * fHeightShare + fWidthShare * fWidthShare));
}

void GLYNT_StatisticsOverlay::Render()
{
    char16_t awcLines[MAX_LINES][LINE_CHARS];
    const u32 uCount = BuildLines(awcLines, MAX_LINES);
    if (uCount == 0 || !Tevra_Font_System::IsInitialised())
        return;
    // Saved only after the early return above, so every path that changes the font also reaches
    // the restore at the end.
    const s32 iOldFont = Tevra_Font_System::GetCurrentFontHandle();
    GLYNT_Font_System::SetFont(FONT);
    const f32 fScreenWidth = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fScreenHeight = static_cast<f32>(Tevra_Render::GetScreenHeight());
    const f32 fScale = GetTextScale(fScreenWidth, fScreenHeight);
    // Needs FONT selected already, since the height is that of the current font.
    const f32 fLineHeight = Tevra_Font_System::GetFontHeight() * fScale;
    const f32 fRight = RIGHT_EDGE * fScreenWidth;
    f32 afLeft[MAX_LINES];
    Tevra_Platform_Render::SetFullScreenViewport();
    // The backdrops first, then the texts over them.
    for (u32 u = 0; u < uCount; ++u)
    {
        const u32 uLength = static_cast<u32>(std::char_traits<char16_t>::length(awcLines[u]));
        const f32 fWidth = Tevra_Font_System::GetSubstringWidth(awcLines[u], fScale, uLength);
        // On a screen 1920 pixels wide the right edge is 1824, so a text 200 pixels wide starts at
        // 1624. The value is kept for the text pass.
        afLeft[u] = fRight - fWidth;
        DrawBackdrop(afLeft[u], 0.5f * fScreenHeight + static_cast<f32>(u) * fLineHeight, fWidth, fLineHeight);
    }
    // Neighbouring backdrops overlap by two margins, so one drawn after the text above it could
    // darken that text's lower edge. Flushing here puts every quad down before any text.
    Tevra_Platform_Render::FlushPrimitiveBatches();
    for (u32 u = 0; u < uCount; ++u)
        GLYNT_Font_System::RenderText(awcLines[u], nullptr, afLeft[u],
                                      0.5f * fScreenHeight + static_cast<f32>(u) * fLineHeight, 0.0f, fScale,
                                      TEXT_COLOUR, 0);
    // Sends out the text while FONT is still selected, before the caller's font returns.
    Tevra_Platform_Render::FlushPrimitiveBatches();
    Tevra_Font_System::SelectFont(iOldFont);
}
