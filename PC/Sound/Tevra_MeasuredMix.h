#pragma once
// The sound mix of a run at a fixed frame rate, made on the same measured clock as its frames: the device renders
// a frame's worth of samples after each frame (OpenAL Soft's loopback device) instead of playing on the machine's
// own clock. So a line of speech, a music stream or an effect ends on the same frame however long the frames took,
// and what waits on it (the next line of a conversation, a sound trigger) repeats too. The samples go on to SDL's
// audio output, so a run that keeps to real time (a network game) is heard as usual; while the run is ahead of what
// has been heard by more than a little (a run faster than real time), a frame's samples are not queued.

#include "Independent/Core/Tevra_Types.h"

class Tevra_MeasuredMix
{
public:
    // Before the sound device opens: each frame is 1/uFramesPerSecond s of sound. Nothing happens without it.
    static void Use(u32 uFramesPerSecond);
    static bool IsUsed();
    // After each frame: mixes the frame's samples and queues them for the output.
    static void Advance();
    // Stops the output (the program ends).
    static void Stop();

    // The samples mixed so far, frames of left and right (tests).
    static u64 GetMixedFrames();

    // How far the queued output may run ahead of what has been heard, in seconds.
    static constexpr f32 MAX_QUEUED_SECONDS = 0.25f;
};
