// Resource-file reading: the Huffman decoder beside zlib's inflate on the same payload (a few MB of chunk data made
// by the content writer), and loading and dispatching a plain resource file of tens of MB. Each reports the decoded
// or loaded bytes per second; the Huffman decoder's speed_vs_zlib is the speed ratio to zlib in the same run.

#include "bench/BenchSupport.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace
{
const u32 TYPE_SHAP = Tevra_MakeChunkID("SHAP");

// Chunk data of the kinds a level holds: meshes (positions on a rough surface, texture coordinates, colours from a
// small palette, strip indices) with their names, hashed texts and padding.
std::vector<u8> MakeChunkData(std::size_t uTargetBytes)
{
    std::mt19937 xRandom(42);
    const u32 auPalette[8] = {0xFF808080u, 0xFF606060u, 0xFF7A6A50u, 0xFF405030u,
                              0xFFA0A090u, 0xFF303030u, 0xFF8090A0u, 0xFFFFFFFFu};
    Tevra_ChunkWriter xWriter;
    Tevra_ContentChunks::WriteFileInfo(xWriter, static_cast<u32>(uTargetBytes));
    u32 uShape = 0;
    while (xWriter.GetSize() < uTargetBytes)
    {
        xWriter.BeginChunk(TYPE_SHAP, 2, 0);
        const u32 uVertices = 64 + xRandom() % 192;
        xWriter.WriteU32(uVertices);
        xWriter.WriteString(("shapes\\crate_" + std::to_string(uShape++ % 97) + ".shp").c_str());
        f32 fX = 0.0f;
        f32 fY = 0.0f;
        f32 fZ = 0.0f;
        for (u32 u = 0; u < uVertices; ++u)
        {
            // Positions move in steps of a sixty-fourth of a metre; texture coordinates follow them.
            fX += static_cast<f32>(static_cast<s32>(xRandom() % 33) - 16) / 64.0f;
            fY += static_cast<f32>(static_cast<s32>(xRandom() % 9) - 4) / 64.0f;
            fZ += static_cast<f32>(static_cast<s32>(xRandom() % 33) - 16) / 64.0f;
            xWriter.WriteF32(fX);
            xWriter.WriteF32(fY);
            xWriter.WriteF32(fZ);
            xWriter.WriteF32(fX * 0.25f);
            xWriter.WriteF32(fZ * 0.25f);
            xWriter.WriteU32(auPalette[xRandom() % 8]);
        }
        for (u32 u = 0; u + 2 < uVertices; ++u)
        {
            xWriter.WriteU16(static_cast<u16>(u));
            xWriter.WriteU16(static_cast<u16>(u + 1 + (u & 1)));
            xWriter.WriteU16(static_cast<u16>(u + 2 - (u & 1)));
        }
        xWriter.EndChunk();
        if (uShape % 16 == 0)
        {
            std::vector<std::pair<u32, std::u16string>> xTexts;
            for (u32 u = 0; u < 20; ++u)
                xTexts.emplace_back(uShape * 32 + u, u"Objective " + std::u16string(1, u'A' + u % 26) +
                                                         u": reach the extraction point");
            Tevra_ContentChunks::WriteHashedText(xWriter, xTexts);
            Tevra_ContentChunks::WritePadding(xWriter, 64);
        }
    }
    xWriter.WriteEndMarker();
    return xWriter.GetData();
}

struct Payload
{
    std::vector<u8> xPlain;
    std::vector<u8> xHuffman; // "TevraCmp" image
    std::vector<u8> xZlib;

    Payload()
    {
        xPlain = MakeChunkData(4u << 20);
        xHuffman = Tevra_CompressChunkImage(xPlain);
        uLongf uZlibSize = compressBound(static_cast<uLong>(xPlain.size()));
        xZlib.resize(uZlibSize);
        compress2(xZlib.data(), &uZlibSize, xPlain.data(), static_cast<uLong>(xPlain.size()), Z_DEFAULT_COMPRESSION);
        xZlib.resize(uZlibSize);
    }
};

const Payload& GetPayload()
{
    static const Payload s_xPayload;
    return s_xPayload;
}

void BM_HuffmanDecode(benchmark::State& rxState)
{
    const Payload& rxPayload = GetPayload();
    std::vector<u8> xOut(rxPayload.xPlain.size());
    std::vector<u8> xZlibOut(rxPayload.xPlain.size());
    const u8* pucImage = rxPayload.xHuffman.data() + 8;
    const u32 uImageBytes = static_cast<u32>(rxPayload.xHuffman.size() - 8);
    if (!Tevra_HuffmanReader::Decompress(pucImage, uImageBytes, xOut.data(), static_cast<u32>(xOut.size())) ||
        xOut != rxPayload.xPlain)
    {
        rxState.SkipWithError("the Huffman image does not decode to the payload");
        return;
    }
    // Each iteration also inflates the same payload with zlib outside the timed part, so that both decoders see
    // the same moments of a busy machine; speed_vs_zlib is zlib's time over ours (above 1: we are faster).
    double fHuffmanSeconds = 0.0;
    double fZlibSeconds = 0.0;
    for (auto _ : rxState)
    {
        const double fStart = BenchSupport::ProcessCpuSeconds();
        const bool bDecoded = Tevra_HuffmanReader::Decompress(pucImage, uImageBytes, xOut.data(),
                                                              static_cast<u32>(xOut.size()));
        benchmark::DoNotOptimize(bDecoded);
        benchmark::ClobberMemory();
        const double fMiddle = BenchSupport::ProcessCpuSeconds();
        rxState.PauseTiming();
        uLongf uSize = static_cast<uLongf>(xZlibOut.size());
        const int iResult = uncompress(xZlibOut.data(), &uSize, rxPayload.xZlib.data(),
                                       static_cast<uLong>(rxPayload.xZlib.size()));
        benchmark::DoNotOptimize(iResult);
        benchmark::ClobberMemory();
        fZlibSeconds += BenchSupport::ProcessCpuSeconds() - fMiddle;
        fHuffmanSeconds += fMiddle - fStart;
        rxState.ResumeTiming();
    }
    rxState.SetBytesProcessed(static_cast<int64_t>(rxState.iterations() * rxPayload.xPlain.size()));
    rxState.counters["ratio"] = static_cast<double>(rxPayload.xHuffman.size()) / rxPayload.xPlain.size();
    rxState.counters["speed_vs_zlib"] = fHuffmanSeconds > 0.0 ? fZlibSeconds / fHuffmanSeconds : 0.0;
}
BENCHMARK(BM_HuffmanDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& rxState)
{
    const Payload& rxPayload = GetPayload();
    std::vector<u8> xOut(rxPayload.xPlain.size());
    for (auto _ : rxState)
    {
        uLongf uSize = static_cast<uLongf>(xOut.size());
        const int iResult = uncompress(xOut.data(), &uSize, rxPayload.xZlib.data(), static_cast<uLong>(rxPayload.xZlib.size()));
        benchmark::DoNotOptimize(iResult);
    }
    rxState.SetBytesProcessed(static_cast<int64_t>(rxState.iterations() * rxPayload.xPlain.size()));
    rxState.counters["ratio"] = static_cast<double>(rxPayload.xZlib.size()) / rxPayload.xPlain.size();
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// A scratch file for the load benchmarks, removed at exit.
std::string WriteBenchFile(const char* pcName, const std::vector<u8>& xBytes)
{
    const char* pcBase = std::getenv("TMPDIR");
    const std::string xPath = std::string(pcBase && *pcBase ? pcBase : "/tmp") + "/" + pcName + "_" +
                              std::to_string(getpid()) + ".tvx";
    if (FILE* pxFile = std::fopen(xPath.c_str(), "wb"))
    {
        std::fwrite(xBytes.data(), 1, xBytes.size(), pxFile);
        std::fclose(pxFile);
    }
    return xPath;
}

// Reads a shape chunk's body as a level loader would: all of it, in a few pieces.
bool ReadShape(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    static u8 s_aucBody[1 << 16];
    u32 uLeft = rxHeader.GetBodyBytes();
    while (uLeft > 0)
    {
        const u32 uPiece = uLeft < sizeof(s_aucBody) ? uLeft : static_cast<u32>(sizeof(s_aucBody));
        if (!Tevra_FileAccess::Read(iFileHandle, s_aucBody, static_cast<s32>(uPiece)))
            return false;
        uLeft -= uPiece;
    }
    return true;
}

void LoadFileBenchmark(benchmark::State& rxState, bool bCompressed)
{
    static const std::vector<u8> s_xPlain = MakeChunkData(32u << 20);
    const std::vector<u8> xImage = bCompressed ? Tevra_CompressChunkImage(s_xPlain) : s_xPlain;
    const std::string xPath = WriteBenchFile(bCompressed ? "glynt_bench_packed" : "glynt_bench_plain", xImage);
    Tevra_FileAccess::Initialise();
    Tevra_Chunk_Loaders::RegisterChunkReader(TYPE_SHAP, &ReadShape);
    for (auto _ : rxState)
    {
        const bool bLoaded = Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
        benchmark::DoNotOptimize(bLoaded);
    }
    Tevra_Chunk_Loaders::RegisterChunkReader(TYPE_SHAP, nullptr);
    Tevra_HashedLocalisedText::Shutdown();
    Tevra_FileAccess::Shutdown();
    std::remove(xPath.c_str());
    rxState.SetBytesProcessed(static_cast<int64_t>(rxState.iterations() * s_xPlain.size()));
}

void BM_LoadPlainResourceFile(benchmark::State& rxState)
{
    LoadFileBenchmark(rxState, false);
}
BENCHMARK(BM_LoadPlainResourceFile)->Unit(benchmark::kMillisecond);

void BM_LoadCompressedResourceFile(benchmark::State& rxState)
{
    LoadFileBenchmark(rxState, true);
}
BENCHMARK(BM_LoadCompressedResourceFile)->Unit(benchmark::kMillisecond);
} // namespace
