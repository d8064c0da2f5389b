#pragma once
// GLYNT_StatisticsOverlay: the developer's statistics lines, drawn over the finished frame while their console
// switches are on: the frame rate, the network's latency, loss and traffic (in a game over the external network
// only), and each camera's position and orientation. The lines stand right-aligned at 0.95 of the screen's
// width, the first at half its height and each further one below, in game font 3 at a size that follows the
// screen's, each on a half-transparent black backdrop a little larger than its text.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_StatisticsOverlay
{
public:
    static constexpr s32 FONT = 3;
    static constexpr f32 RIGHT_EDGE = 0.95f;       // of the screen's width
    static constexpr f32 BACKDROP_MARGIN = 1.0f;   // pixels on each side of a line's text
    static constexpr u32 BACKDROP_COLOUR = 0x80000000u;
    static constexpr u32 TEXT_COLOUR = 0xFFFFFFFFu;
    static constexpr u32 MAX_LINES = 16;
    static constexpr u32 LINE_CHARS = 64;

    // The console's switches (cl_bShowFPS, cl_bShowNetLatency, cl_bShowNetBandwidth, cl_bShowCameraPos,
    // cl_bShowCameraOri); all off at start.
    static bool s_bShowFPS;
    static bool s_bShowNetLatency;
    static bool s_bShowNetBandwidth;
    static bool s_bShowCameraPos;
    static bool s_bShowCameraOri;

    // The lines the switches ask for now, at most uMaxLines of them; their number.
    static u32 BuildLines(char16_t (*pawcLines)[LINE_CHARS], u32 uMaxLines);
    // The text size for a screen of that many pixels.
    static f32 GetTextScale(f32 fScreenWidth, f32 fScreenHeight);
    // Once a frame, from the game's render, after the world, the HUD and the menus and before the console.
    static void Render();
};
