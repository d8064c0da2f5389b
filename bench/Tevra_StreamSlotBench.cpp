// The stream slots beside bare FFmpeg: two seconds of sound through a slot (FFmpeg's demuxer and decoder, our
// conversion to the device's format and the streaming source's queue, refilled from the slot update as the game
// does) over the same file decoded with libavformat and libavcodec alone. The device's mixing, which a slot does
// not do, is left out of the slot's time. `ratio` is the slot's processor time over the bare decoder's, from
// interleaved runs on the same data (1.3 or below is the aim).

#include "BenchSupport.h"

#include "PC/Sound/Tevra_OpenAL.h"
#include "PC/Sound/Tevra_PlatformStreamSound.h"
#include "PC/Sound/Tevra_StreamDecoder.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr f32 SECONDS = 2.0f;
constexpr u32 PIECE = 735; // a 60th of a second at 44100 Hz

const std::vector<u8>& GetStreamFile()
{
    static const std::vector<u8> s_xFile = [] {
        std::vector<s16> xSound;
        Tevra_StreamContent::AppendBars(xSound, 1, 120.0f, 4, 220.0f, 0.4f);
        return Tevra_StreamContent::EncodeFlac(xSound);
    }();
    return s_xFile;
}

struct MemoryInput
{
    const std::vector<u8>* pxBytes;
    size_t uOffset;

    static int Read(void* pOpaque, u8* pucBuffer, int iSize)
    {
        MemoryInput* pxThis = static_cast<MemoryInput*>(pOpaque);
        const size_t uLeft = pxThis->pxBytes->size() - pxThis->uOffset;
        if (uLeft == 0)
            return AVERROR_EOF;
        const size_t uCount = uLeft < static_cast<size_t>(iSize) ? uLeft : static_cast<size_t>(iSize);
        std::memcpy(pucBuffer, pxThis->pxBytes->data() + pxThis->uOffset, uCount);
        pxThis->uOffset += uCount;
        return static_cast<int>(uCount);
    }
};

// The peer: every packet of the file demuxed and decoded, nothing more; the samples decoded.
s64 DecodeBare(const std::vector<u8>& rxFile)
{
    MemoryInput xInput{&rxFile, 0};
    u8* pucBuffer = static_cast<u8*>(av_malloc(16384));
    AVIOContext* pxIO = avio_alloc_context(pucBuffer, 16384, 0, &xInput, &MemoryInput::Read, nullptr, nullptr);
    AVFormatContext* pxFormat = avformat_alloc_context();
    pxFormat->pb = pxIO;
    pxFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    s64 lSamples = 0;
    if (avformat_open_input(&pxFormat, nullptr, nullptr, nullptr) == 0 &&
        avformat_find_stream_info(pxFormat, nullptr) >= 0)
    {
        const AVCodec* pxDecoder = nullptr;
        const int iStream = av_find_best_stream(pxFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &pxDecoder, 0);
        AVCodecContext* pxCodec = avcodec_alloc_context3(pxDecoder);
        avcodec_parameters_to_context(pxCodec, pxFormat->streams[iStream]->codecpar);
        avcodec_open2(pxCodec, pxDecoder, nullptr);
        AVPacket* pxPacket = av_packet_alloc();
        AVFrame* pxFrame = av_frame_alloc();
        while (av_read_frame(pxFormat, pxPacket) >= 0)
        {
            if (pxPacket->stream_index == iStream && avcodec_send_packet(pxCodec, pxPacket) >= 0)
                while (avcodec_receive_frame(pxCodec, pxFrame) == 0)
                    lSamples += pxFrame->nb_samples;
            av_packet_unref(pxPacket);
        }
        avcodec_send_packet(pxCodec, nullptr);
        while (avcodec_receive_frame(pxCodec, pxFrame) == 0)
            lSamples += pxFrame->nb_samples;
        av_frame_free(&pxFrame);
        av_packet_free(&pxPacket);
        avcodec_free_context(&pxCodec);
        avformat_close_input(&pxFormat);
    }
    else
        avformat_free_context(pxFormat);
    av_freep(&pxIO->buffer);
    avio_context_free(&pxIO);
    return lSamples;
}

void BM_StreamDecodeBesideFFmpeg(benchmark::State& rxState)
{
    const std::vector<u8>& rxFile = GetStreamFile();
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
    if (rxFile.empty() || !Tevra_DirectSound::Initialise())
    {
        rxState.SkipWithError("no stream file or no loopback device");
        return;
    }
    Tevra_PlatformStreamSound::Initialise();
    std::vector<f32> xMix(PIECE * 2);
    double fSlotSeconds = 0.0;
    double fBareSeconds = 0.0;
    for (auto _ : rxState)
    {
        // Two seconds of sound through slot 0, the mixing of each piece outside the measure.
        double fStart = BenchSupport::ProcessCpuSeconds();
        Tevra_PlatformStreamSound::OpenMemory(0, rxFile.data(), static_cast<u32>(rxFile.size()), 1);
        Tevra_PlatformStreamSound::Play(0, false);
        while (!Tevra_PlatformStreamSound::IsFinished(0))
        {
            fSlotSeconds += BenchSupport::ProcessCpuSeconds() - fStart;
            rxState.PauseTiming();
            Tevra_DirectSound::RenderLoopback(xMix.data(), PIECE);
            rxState.ResumeTiming();
            fStart = BenchSupport::ProcessCpuSeconds();
            Tevra_PlatformStreamSound::Update();
        }
        Tevra_PlatformStreamSound::Close(0);
        fSlotSeconds += BenchSupport::ProcessCpuSeconds() - fStart;

        rxState.PauseTiming();
        const double fBareStart = BenchSupport::ProcessCpuSeconds();
        benchmark::DoNotOptimize(DecodeBare(rxFile));
        fBareSeconds += BenchSupport::ProcessCpuSeconds() - fBareStart;
        rxState.ResumeTiming();
    }
    rxState.counters["ratio"] = fBareSeconds > 0.0 ? fSlotSeconds / fBareSeconds : 0.0;
    rxState.counters["slot_cpu_per_sound_second"] = fSlotSeconds / (rxState.iterations() * SECONDS);
    Tevra_PlatformStreamSound::Shutdown();
    Tevra_DirectSound::Shutdown();
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
}
BENCHMARK(BM_StreamDecodeBesideFFmpeg)->Unit(benchmark::kMillisecond);
} // namespace
