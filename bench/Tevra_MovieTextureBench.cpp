// The movie texture's decoding beside bare FFmpeg: every frame of the counting movie (320 x 240, 60 frames) decoded
// by the movie decoder into 32-bit texels, as a movie texture shows them, over the same file demuxed and decoded
// with libavformat and libavcodec and turned into the same texels with libswscale alone. Neither side uploads a
// texture. `ratio` is the decoder's processor time over the bare loop's, from interleaved runs on the same file.

#include "BenchSupport.h"

#include "PC/Rendering/Tevra_MovieDecoder.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr u32 BENCH_MOVIE_WIDTH = 320;
constexpr u32 BENCH_MOVIE_HEIGHT = 240;
constexpr u32 BENCH_MOVIE_FRAMES = 60;

// The movie in a file of its own for the run, removed at its end.
struct BenchMovieFile
{
    std::string xPath;
    BenchMovieFile()
        : xPath((std::filesystem::temp_directory_path() / ("glynt_bench_movie_" + std::to_string(getpid()) + ".bik"))
                    .string())
    {
        Tevra_StreamContent::WriteFile(xPath, Tevra_StreamContent::EncodeCountingMovie(
                                                  BENCH_MOVIE_FRAMES, BENCH_MOVIE_WIDTH, BENCH_MOVIE_HEIGHT, 30));
    }
    ~BenchMovieFile()
    {
        std::error_code xError;
        std::filesystem::remove(xPath, xError);
    }
};

const std::string& GetMovieFile()
{
    static const BenchMovieFile s_xFile;
    return s_xFile.xPath;
}

// The peer: every packet demuxed and decoded, each frame scaled into 32-bit texels; the frames made.
u32 DecodeAndScaleBare(const std::string& rxPath, std::vector<u32>& rxTexels)
{
    AVFormatContext* pxFormat = nullptr;
    if (avformat_open_input(&pxFormat, rxPath.c_str(), nullptr, nullptr) != 0)
        return 0;
    u32 uFrames = 0;
    if (avformat_find_stream_info(pxFormat, nullptr) >= 0)
    {
        const AVCodec* pxDecoder = nullptr;
        const int iStream = av_find_best_stream(pxFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &pxDecoder, 0);
        AVCodecContext* pxCodec = avcodec_alloc_context3(pxDecoder);
        avcodec_parameters_to_context(pxCodec, pxFormat->streams[iStream]->codecpar);
        avcodec_open2(pxCodec, pxDecoder, nullptr);
        AVPacket* pxPacket = av_packet_alloc();
        AVFrame* pxFrame = av_frame_alloc();
        SwsContext* pxScale = nullptr;
        const auto Take = [&] {
            pxScale = sws_getCachedContext(pxScale, pxFrame->width, pxFrame->height,
                                           static_cast<AVPixelFormat>(pxFrame->format), BENCH_MOVIE_WIDTH,
                                           BENCH_MOVIE_HEIGHT, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            u8* apucTarget[1] = {reinterpret_cast<u8*>(rxTexels.data())};
            const int aiStride[1] = {static_cast<int>(BENCH_MOVIE_WIDTH * 4)};
            sws_scale(pxScale, pxFrame->data, pxFrame->linesize, 0, pxFrame->height, apucTarget, aiStride);
            ++uFrames;
        };
        while (av_read_frame(pxFormat, pxPacket) >= 0)
        {
            if (pxPacket->stream_index == iStream && avcodec_send_packet(pxCodec, pxPacket) >= 0)
                while (avcodec_receive_frame(pxCodec, pxFrame) == 0)
                    Take();
            av_packet_unref(pxPacket);
        }
        avcodec_send_packet(pxCodec, nullptr);
        while (avcodec_receive_frame(pxCodec, pxFrame) == 0)
            Take();
        sws_freeContext(pxScale);
        av_frame_free(&pxFrame);
        av_packet_free(&pxPacket);
        avcodec_free_context(&pxCodec);
    }
    avformat_close_input(&pxFormat);
    return uFrames;
}

void BM_MovieTexture(benchmark::State& rxState)
{
    const std::string& rxPath = GetMovieFile();
    std::vector<u32> xTexels(static_cast<size_t>(BENCH_MOVIE_WIDTH) * BENCH_MOVIE_HEIGHT);
    double fDecoderSeconds = 0.0;
    double fBareSeconds = 0.0;
    for (auto _ : rxState)
    {
        double fStart = BenchSupport::ProcessCpuSeconds();
        Tevra_MovieDecoder xDecoder;
        u32 uFrames = 0;
        if (xDecoder.Open(rxPath.c_str()))
            while (xDecoder.DecodeNext(xTexels.data()))
                ++uFrames;
        benchmark::DoNotOptimize(xTexels.data());
        fDecoderSeconds += BenchSupport::ProcessCpuSeconds() - fStart;
        if (uFrames != BENCH_MOVIE_FRAMES)
        {
            rxState.SkipWithError("the movie decoder did not give every frame");
            break;
        }

        rxState.PauseTiming();
        fStart = BenchSupport::ProcessCpuSeconds();
        benchmark::DoNotOptimize(DecodeAndScaleBare(rxPath, xTexels));
        fBareSeconds += BenchSupport::ProcessCpuSeconds() - fStart;
        rxState.ResumeTiming();
    }
    rxState.counters["ratio"] = fBareSeconds > 0.0 ? fDecoderSeconds / fBareSeconds : 0.0;
    rxState.counters["frames"] = BENCH_MOVIE_FRAMES;
}
BENCHMARK(BM_MovieTexture)->Unit(benchmark::kMillisecond);
} // namespace
