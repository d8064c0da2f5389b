#pragma once
// Tevra_Platform_MoviePlayer: one movie over the whole screen, the platform's. Play runs until the movie ends or
// the caller's skip callback asks to stop (once the minimum time has passed), drawing each frame when it is due
// and pumping the window between frames. The picture keeps its shape: letterboxed or pillarboxed inside the
// screen by the screen's aspect (16:9 when the camera says so, else 4:3).

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_MoviePlayer
{
public:
    static constexpr s32 RESULT_FAILED = 0;
    static constexpr s32 RESULT_PLAYED = 2;

    using FrameCallback = void (*)(f32 fMovieSeconds);
    using SkipCallback = bool (*)();

    // RESULT_PLAYED when the movie played to its end or was skipped, RESULT_FAILED when it could not be opened or
    // drawn (a missing or damaged movie is reported).
    static s32 Play(const char* pcPath, f32 fMinimumSecondsBeforeSkip, FrameCallback pfnFrame, SkipCallback pfnSkip,
                    s32 iSoundTrack);

    // Where the picture goes on a screen of uScreenWidth x uScreenHeight: its left, top, width and height.
    struct Rect
    {
        f32 fLeft;
        f32 fTop;
        f32 fWidth;
        f32 fHeight;
    };
    static Rect GetPictureRect(u32 uScreenWidth, u32 uScreenHeight, bool bSixteenByNine, u32 uMovieWidth,
                               u32 uMovieHeight);
};
