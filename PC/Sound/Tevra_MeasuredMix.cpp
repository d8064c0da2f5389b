/*
 * Produces sound by counted frames: Advance renders one frame's share of samples from the loopback
 * device and hands them to an SDL queue. Use has to run before the sound device opens, because it
 * selects the loopback output. Stop closes the queue and forgets the frame rate.
 */
#include "PC/Sound/Tevra_MeasuredMix.h"

#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "PC/Core/Tevra_SDL.h"
#include "PC/Sound/Tevra_OpenAL.h"

#include <SDL.h>
#include <vector>

namespace
{
u32 s_uFramesPerSecond = 0;
u32 s_uRemainder = 0; // sample frames owed to the next frame, in 1/s_uFramesPerSecond parts
u64 s_uMixedFrames = 0;
SDL_AudioDeviceID s_uOutput = 0;
// Set by the first attempt whether or not it succeeds, so a failed open is not repeated on later
// frames.
bool s_bOutputTried = false;
std::vector<f32> s_xSamples;

// SDL's output of the mix, opened once the first frame has been mixed; without one the mix is only measured.
void OpenOutput()
{
    s_bOutputTried = true;
    if (!Tevra_SDL::InitSubSystem(SDL_INIT_AUDIO))
        return;
    SDL_AudioSpec xWanted{};
    xWanted.freq = static_cast<int>(Tevra_DirectSound::OUTPUT_SAMPLE_RATE);
    xWanted.format = AUDIO_F32SYS;
    xWanted.channels = 2;
    xWanted.samples = 1024;
    // No callback is set, which is what lets SDL_QueueAudio feed the device.
    s_uOutput = SDL_OpenAudioDevice(nullptr, 0, &xWanted, nullptr, 0);
    if (s_uOutput == 0)
    {
        Tevra_PlatformLogfile::DebugPrintf("Sound: the measured mix has no output (%s); it is not heard.\n",
                                           SDL_GetError());
        Tevra_SDL::QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(s_uOutput, 0);
}
} // namespace

void Tevra_MeasuredMix::Use(u32 uFramesPerSecond)
{
    s_uFramesPerSecond = uFramesPerSecond;
    s_uRemainder = 0;
    if (uFramesPerSecond != 0)
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
}

bool Tevra_MeasuredMix::IsUsed()
{
    return s_uFramesPerSecond != 0;
}

void Tevra_MeasuredMix::Advance()
{
    if (s_uFramesPerSecond == 0 || !Tevra_DirectSound::HasDevice())
        return;
    // Carrying the remainder keeps the total exact. At 44100 Hz and 144 frames a second, for
    // example, three frames get 306 samples and the fourth gets 307.
    const u32 uOwed = Tevra_DirectSound::OUTPUT_SAMPLE_RATE + s_uRemainder;
    const u32 uFrames = uOwed / s_uFramesPerSecond;
    s_uRemainder = uOwed % s_uFramesPerSecond;
    s_xSamples.resize(static_cast<size_t>(uFrames) * 2u);
    if (uFrames == 0 || !Tevra_DirectSound::RenderLoopback(s_xSamples.data(), uFrames))
        return;
    s_uMixedFrames += uFrames;
    if (!s_bOutputTried)
        OpenOutput();
    if (s_uOutput == 0)
        return;
    const u32 uBytes = uFrames * 2u * static_cast<u32>(sizeof(f32));
    const u32 uLimit = static_cast<u32>(MAX_QUEUED_SECONDS * static_cast<f32>(Tevra_DirectSound::OUTPUT_SAMPLE_RATE)) *
                       2u * static_cast<u32>(sizeof(f32));
    // Both sides are in bytes. A frame that does not fit is left out whole, though it still counts
    // as mixed.
    if (SDL_GetQueuedAudioSize(s_uOutput) + uBytes <= uLimit)
        SDL_QueueAudio(s_uOutput, s_xSamples.data(), uBytes);
}

void Tevra_MeasuredMix::Stop()
{
    if (s_uOutput != 0)
    {
        SDL_CloseAudioDevice(s_uOutput);
        s_uOutput = 0;
        Tevra_SDL::QuitSubSystem(SDL_INIT_AUDIO);
    }
    s_bOutputTried = false;
    s_uFramesPerSecond = 0;
    s_uRemainder = 0;
    s_xSamples.clear();
    s_xSamples.shrink_to_fit();
}

u64 Tevra_MeasuredMix::GetMixedFrames()
{
    return s_uMixedFrames;
}
