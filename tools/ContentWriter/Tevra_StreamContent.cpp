/*
 * Synthesises interleaved stereo samples, encodes them in memory through FFmpeg and writes the
 * results to disk, or serialises music, ambience and word lists into chunks. The Append functions
 * and MakeAmbienceLoop produce samples; EncodeFlac and EncodeCountingMovie pass them through
 * FlacTrackEncoder and SendFrames to a muxer whose output lands in a MemoryOutput. A failed encode
 * comes back as an empty vector, which WriteFile turns into false, so one result carries through
 * to WriteFiles. In both encoders the streams must be open before the container header is written,
 * and the codecs flushed before the trailer.
 */
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Sound/Tevra_Chunk_MetaMusic.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
constexpr f64 PI = 3.14159265358979323846;

// A growing file in memory that the muxer may seek back into (FLAC rewrites its header with the length).
struct MemoryOutput
{
    std::vector<u8> xBytes;
    s64 lPosition = 0;

    // FFmpeg's write callback, with pOpaque the MemoryOutput given to avio_alloc_context. It
    // overwrites at lPosition and grows the vector only past its end: 20 bytes written at position
    // 10 of a 100-byte file replace bytes 10 to 29 and leave the size at 100.
    static int Write(void* pOpaque, u8* pucData, int iSize)
    {
        MemoryOutput* pxThis = static_cast<MemoryOutput*>(pOpaque);
        const size_t uEnd = static_cast<size_t>(pxThis->lPosition) + static_cast<size_t>(iSize);
        // Growing before the copy also fills with zeros any gap left by a seek past the end.
        if (pxThis->xBytes.size() < uEnd)
            pxThis->xBytes.resize(uEnd);
        std::memcpy(pxThis->xBytes.data() + pxThis->lPosition, pucData, static_cast<size_t>(iSize));
        pxThis->lPosition = static_cast<s64>(uEnd);
        return iSize;
    }

    // FFmpeg's seek callback. It moves only lPosition and never the size; the next Write does any
    // growing.
    static s64 Seek(void* pOpaque, s64 lOffset, int iWhence)
    {
        MemoryOutput* pxThis = static_cast<MemoryOutput*>(pOpaque);
        const s64 lSize = static_cast<s64>(pxThis->xBytes.size());
        // AVSEEK_FORCE is a flag that may be combined with the whence value, so it is masked off
        // before the comparison.
        switch (iWhence & ~AVSEEK_FORCE)
        {
        // A question about the size, not a move: lPosition must stay where it is.
        case AVSEEK_SIZE:
            return lSize;
        case SEEK_SET:
            pxThis->lPosition = lOffset;
            break;
        case SEEK_CUR:
            pxThis->lPosition += lOffset;
            break;
        case SEEK_END:
            pxThis->lPosition = lSize + lOffset;
            break;
        default:
            return -1;
        }
        return pxThis->lPosition;
    }
};

// Gives the encoder one frame and moves every packet it has ready into the container. A null
// pxFrame starts the flush, after which the encoder takes no more frames, so it has to be the last
// call for that codec.
bool SendFrames(AVCodecContext* pxCodec, AVFormatContext* pxFormat, AVStream* pxStream, AVFrame* pxFrame)
{
    if (avcodec_send_frame(pxCodec, pxFrame) < 0)
        return false;
    AVPacket* pxPacket = av_packet_alloc();
    bool bGood = pxPacket != nullptr;
    while (bGood)
    {
        const int iResult = avcodec_receive_packet(pxCodec, pxPacket);
        // EAGAIN means the encoder wants another frame first, and EOF that the flush is complete.
        // Both are normal ends, so bGood stays true.
        if (iResult == AVERROR(EAGAIN) || iResult == AVERROR_EOF)
            break;
        if (iResult < 0)
        {
            bGood = false;
            break;
        }
        // Packets carry times in the codec's units, but the muxer may choose others for the stream
        // when the header is written. With a stream in milliseconds, picture 30 at 30 pictures a
        // second becomes 1000.
        av_packet_rescale_ts(pxPacket, pxCodec->time_base, pxStream->time_base);
        pxPacket->stream_index = pxStream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one
        // serves the next round.
        bGood = av_interleaved_write_frame(pxFormat, pxPacket) >= 0;
    }
    av_packet_free(&pxPacket);
    return bGood;
}

// One sound track being encoded as FLAC into a container: its samples go out up to a given point at a time, so a
// movie's tracks interleave with its pictures.
struct FlacTrackEncoder
{
    AVCodecContext* pxCodec = nullptr;
    AVStream* pxStream = nullptr;
    const std::vector<s16>* pxStereo = nullptr;
    u32 uSent = 0;  // stereo frames sent

    FlacTrackEncoder() = default;
    // The struct owns its codec context and frees it in the destructor; a copy would free it a
    // second time.
    FlacTrackEncoder(const FlacTrackEncoder&) = delete;
    FlacTrackEncoder& operator=(const FlacTrackEncoder&) = delete;

    // Adds a FLAC stream to pxFormat and opens its encoder. Only the address of xStereo is kept,
    // so the samples must outlive the sending. After a failure the destructor still frees the
    // codec, while the stream belongs to pxFormat.
    bool Open(AVFormatContext* pxFormat, const std::vector<s16>& xStereo)
    {
        pxStereo = &xStereo;
        const AVCodec* pxEncoder = avcodec_find_encoder(AV_CODEC_ID_FLAC);
        pxCodec = pxEncoder ? avcodec_alloc_context3(pxEncoder) : nullptr;
        pxStream = avformat_new_stream(pxFormat, nullptr);
        if (!pxCodec || !pxStream)
            return false;
        pxCodec->sample_rate = Tevra_StreamContent::RATE;
        pxCodec->sample_fmt = AV_SAMPLE_FMT_S16;
        const AVChannelLayout xStereoLayout = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&pxCodec->ch_layout, &xStereoLayout);
        // One tick is one stereo frame, which lets uSent serve directly as a frame's timestamp.
        pxCodec->time_base = AVRational{1, static_cast<int>(Tevra_StreamContent::RATE)};
        // Some containers keep the codec's setup data in their own header. The flag must be set
        // before avcodec_open2, so that the data exists when the parameters are copied to the
        // stream.
        if (pxFormat->oformat->flags & AVFMT_GLOBALHEADER)
            pxCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const bool bGood = avcodec_open2(pxCodec, pxEncoder, nullptr) >= 0 &&
                           avcodec_parameters_from_context(pxStream->codecpar, pxCodec) >= 0;
        pxStream->time_base = pxCodec->time_base;
        return bGood;
    }

    // Sends the samples before uUpTo (stereo frames), in the encoder's frame size; the rest and a flush when bEnd.
    bool SendUpTo(AVFormatContext* pxFormat, AVFrame* pxFrame, u32 uUpTo, bool bEnd)
    {
        // Two values, left and right, make one stereo frame.
        const u32 uTotal = static_cast<u32>(pxStereo->size() / 2);
        const u32 uEnd = bEnd || uUpTo > uTotal ? uTotal : uUpTo;
        // An encoder that reports no fixed frame size gets blocks of 4096.
        const u32 uFrameSize = pxCodec->frame_size > 0 ? static_cast<u32>(pxCodec->frame_size) : 4096;
        bool bGood = true;
        // Short of the track's end only whole blocks go out, and a remainder waits for a later
        // call. With blocks of 4096 and limits of 1470, 2940 and 4410, the first two calls send
        // nothing and the third sends 4096. Once uEnd is the track's end, the last block may be
        // shorter.
        while (bGood && uSent < uEnd && (uEnd - uSent >= uFrameSize || uEnd == uTotal))
        {
            const u32 uCount = uEnd - uSent < uFrameSize ? uEnd - uSent : uFrameSize;
            // Drops the previous block's buffer and resets the frame's fields, which is why all of
            // them are set again before a new buffer is requested.
            av_frame_unref(pxFrame);
            pxFrame->nb_samples = static_cast<int>(uCount);
            pxFrame->format = AV_SAMPLE_FMT_S16;
            pxFrame->sample_rate = Tevra_StreamContent::RATE;
            av_channel_layout_copy(&pxFrame->ch_layout, &pxCodec->ch_layout);
            pxFrame->pts = uSent;
            bGood = av_frame_get_buffer(pxFrame, 0) >= 0;
            if (!bGood)
                break;
            // Left and right lie interleaved in a single plane in this sample format, so one copy
            // is enough: 4096 stereo frames are 8192 values, or 16384 bytes.
            std::memcpy(pxFrame->data[0], pxStereo->data() + static_cast<size_t>(uSent) * 2, uCount * 2 * sizeof(s16));
            bGood = SendFrames(pxCodec, pxFormat, pxStream, pxFrame);
            uSent += uCount;
        }
        // Flushing also happens when every sample has already gone out, as the encoder may still
        // hold packets. Since it cannot be repeated, bEnd is for one final call.
        if (bGood && bEnd)
            bGood = SendFrames(pxCodec, pxFormat, pxStream, nullptr);
        return bGood;
    }

    ~FlacTrackEncoder() { avcodec_free_context(&pxCodec); }
};

// Maps -1..1 to a 16-bit sample, clamping first so that loud sums flatten instead of overflowing
// the cast. 0.5 gives 16384, and -1 gives -32767, so the scale is the same on both sides of zero.
s16 ToSample(f64 dValue)
{
    const f64 dClamped = dValue > 1.0 ? 1.0 : (dValue < -1.0 ? -1.0 : dValue);
    return static_cast<s16>(std::lround(dClamped * 32767.0));
}

// An ambience that loops without a seam: tones of whole cycles over its length, swelling slowly (also whole
// cycles), the left and right channels a little apart.
std::vector<s16> MakeAmbienceLoop(f32 fSeconds, std::initializer_list<f32> xFrequencies, f32 fVolume)
{
    const u32 uFrames = static_cast<u32>(std::lround(static_cast<f64>(fSeconds) * Tevra_StreamContent::RATE));
    // The length is taken back from the rounded frame count, so the cycles fit the samples really
    // produced and not the requested seconds.
    const f64 dLength = static_cast<f64>(uFrames) / Tevra_StreamContent::RATE;
    std::vector<s16> xStereo;
    xStereo.reserve(static_cast<size_t>(uFrames) * 2);
    for (u32 u = 0; u < uFrames; ++u)
    {
        const f64 dTime = static_cast<f64>(u) / Tevra_StreamContent::RATE;
        f64 dLeft = 0.0;
        f64 dRight = 0.0;
        u32 uTone = 0;
        for (f32 fFrequency : xFrequencies)
        {
            // Rounding to whole cycles brings each tone back to its starting phase at the loop
            // point. 82 Hz over 6 s is 492 cycles; a tone that does not fit is shifted slightly in
            // pitch.
            const f64 dCycles = std::round(fFrequency * dLength);
            // Swells between 0.2 and 1.0. The first tone swells once over the loop, the second
            // twice and so on, so the swells close at the loop point too.
            const f64 dSwell = 0.6 + 0.4 * std::sin(2.0 * PI * (uTone + 1) * dTime / dLength);
            dLeft += dSwell * std::sin(2.0 * PI * dCycles * dTime / dLength);
            // A fixed phase offset, larger for each further tone, sets the right channel apart
            // without changing its pitch, so it loops as the left one does.
            dRight += dSwell * std::sin(2.0 * PI * dCycles * dTime / dLength + 0.5 * (uTone + 1));
            ++uTone;
        }
        // Dividing by the number of tones keeps the sum within fVolume even when all peak
        // together; the 1.0 avoids a division by zero for an empty list.
        const f64 dScale = fVolume / (xFrequencies.size() ? static_cast<f64>(xFrequencies.size()) : 1.0);
        xStereo.push_back(ToSample(dLeft * dScale));
        xStereo.push_back(ToSample(dRight * dScale));
    }
    return xStereo;
}
} // namespace

// Runs one FlacTrackEncoder over the whole input and returns the container's bytes. Each step runs
// only while bGood holds, and the cleanup below is reached on either result.
std::vector<u8> Tevra_StreamContent::EncodeFlac(const std::vector<s16>& xStereo)
{
    MemoryOutput xOutput;
    AVFormatContext* pxFormat = nullptr;
    if (avformat_alloc_output_context2(&pxFormat, nullptr, "flac", nullptr) < 0 || !pxFormat)
        return {};
    u8* pucIOBuffer = static_cast<u8*>(av_malloc(4096));
    // Opened for writing, with no read callback; xOutput must live until the context is freed, as
    // the callbacks get its address.
    AVIOContext* pxIO = pucIOBuffer ? avio_alloc_context(pucIOBuffer, 4096, 1, &xOutput, nullptr, &MemoryOutput::Write,
                                                         &MemoryOutput::Seek)
                                    : nullptr;
    AVFrame* pxFrame = av_frame_alloc();
    bool bGood = pxIO && pxFrame;
    {
        // The inner scope ends the encoder's life before the format context is freed below.
        FlacTrackEncoder xTrack;
        if (bGood)
        {
            pxFormat->pb = pxIO;
            bGood = xTrack.Open(pxFormat, xStereo) && avformat_write_header(pxFormat, nullptr) >= 0;
        }
        // With bEnd set the limit of 0 is ignored: the whole track is sent and flushed in this one
        // call.
        bGood = bGood && xTrack.SendUpTo(pxFormat, pxFrame, 0, true);
        bGood = bGood && av_write_trailer(pxFormat) >= 0;
    }
    // Pushes what is still in the I/O buffer into xOutput before its bytes are returned.
    if (pxIO)
        avio_flush(pxIO);
    av_frame_free(&pxFrame);
    if (pxIO)
    {
        // Freed through the context, because FFmpeg may have replaced the buffer it was first
        // given.
        av_freep(&pxIO->buffer);
        avio_context_free(&pxIO);
    }
    pxFormat->pb = nullptr;
    avformat_free_context(pxFormat);
    return bGood ? xOutput.xBytes : std::vector<u8>{};
}

std::vector<u32> Tevra_StreamContent::DrawCountingFrame(u32 uFrame, u32 uWidth, u32 uHeight)
{
    // Digits of 3 x 5 cells, each cell a square an eighth of the height / 5 wide.
    static const char* const s_apcDigits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                                "111001111001111", "101101111001001", "111100111001111",
                                                "111100111101111", "111001001001001", "111101111101111",
                                                "111101111001111"};
    std::vector<u32> xPixels(static_cast<size_t>(uWidth) * uHeight, 0xFFFFFFFFu);
    const std::string xText = std::to_string(uFrame);
    // One cell is an eighth of the height, at least one pixel, so the five rows of a digit fill
    // about five eighths of the image.
    const u32 uCell = uHeight / 8 > 0 ? uHeight / 8 : 1;
    // Each digit advances four cells, three drawn and one gap, and the gap after the last is taken
    // off. At 64 x 48 the cell is 6, so two digits are 42 wide and start at x 11, y 9.
    const u32 uTextWidth = static_cast<u32>(xText.size()) * 4 * uCell - uCell;
    // Text wider than the image starts at 0, since the unsigned subtraction would wrap; the bounds
    // in the pixel loops cut whatever reaches past the edges.
    const u32 uLeft = uWidth > uTextWidth ? (uWidth - uTextWidth) / 2 : 0;
    const u32 uTop = uHeight > 5 * uCell ? (uHeight - 5 * uCell) / 2 : 0;
    for (size_t uDigit = 0; uDigit < xText.size(); ++uDigit)
    {
        const char* pcShape = s_apcDigits[xText[uDigit] - '0'];
        for (u32 uRow = 0; uRow < 5; ++uRow)
            for (u32 uColumn = 0; uColumn < 3; ++uColumn)
            {
                if (pcShape[uRow * 3 + uColumn] != '1')
                    continue;
                const u32 uX0 = uLeft + (static_cast<u32>(uDigit) * 4 + uColumn) * uCell;
                const u32 uY0 = uTop + uRow * uCell;
                for (u32 uY = uY0; uY < uY0 + uCell && uY < uHeight; ++uY)
                    for (u32 uX = uX0; uX < uX0 + uCell && uX < uWidth; ++uX)
                        xPixels[static_cast<size_t>(uY) * uWidth + uX] = 0xFF000000u;
            }
    }
    return xPixels;
}

// Encodes the pictures of DrawCountingFrame and the given sound tracks into one container.
// uFramesPerSecond must not be zero, as it divides the sound position and forms the time base. The
// sound vectors are read throughout, so they must stay unchanged during the call.
std::vector<u8> Tevra_StreamContent::EncodeCountingMovie(u32 uFrames, u32 uWidth, u32 uHeight, u32 uFramesPerSecond,
                                                         const std::vector<std::vector<s16>>& xSoundTracks)
{
    MemoryOutput xOutput;
    const AVCodec* pxEncoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVFormatContext* pxFormat = nullptr;
    if (!pxEncoder || avformat_alloc_output_context2(&pxFormat, nullptr, "matroska", nullptr) < 0 || !pxFormat)
        return {};
    AVCodecContext* pxCodec = avcodec_alloc_context3(pxEncoder);
    AVStream* pxStream = avformat_new_stream(pxFormat, nullptr);
    u8* pucIOBuffer = static_cast<u8*>(av_malloc(4096));
    AVIOContext* pxIO = pucIOBuffer ? avio_alloc_context(pucIOBuffer, 4096, 1, &xOutput, nullptr, &MemoryOutput::Write,
                                                         &MemoryOutput::Seek)
                                    : nullptr;
    AVFrame* pxFrame = av_frame_alloc();
    // Source and target have the same size, so this only converts colours. BGRA is how a
    // 0xAARRGGBB value lies in memory on a little-endian machine.
    SwsContext* pxScale = sws_getContext(static_cast<int>(uWidth), static_cast<int>(uHeight), AV_PIX_FMT_BGRA,
                                         static_cast<int>(uWidth), static_cast<int>(uHeight), AV_PIX_FMT_YUV420P,
                                         SWS_POINT, nullptr, nullptr, nullptr);
    bool bGood = pxCodec && pxStream && pxIO && pxFrame && pxScale;
    if (bGood)
    {
        pxFormat->pb = pxIO;
        pxCodec->width = static_cast<int>(uWidth);
        pxCodec->height = static_cast<int>(uHeight);
        pxCodec->pix_fmt = AV_PIX_FMT_YUV420P;
        pxCodec->time_base = AVRational{1, static_cast<int>(uFramesPerSecond)};
        pxCodec->framerate = AVRational{static_cast<int>(uFramesPerSecond), 1};
        pxCodec->gop_size = 10;
        // Without B-frames the packets leave the encoder in the order the pictures are shown.
        pxCodec->max_b_frames = 0;
        pxCodec->bit_rate = 0;
        // Together with the QSCALE flag this asks for a constant quantiser of 2 instead of a
        // target bit rate, so quality does not depend on the picture's content.
        pxCodec->global_quality = FF_QP2LAMBDA * 2;
        pxCodec->flags |= AV_CODEC_FLAG_QSCALE;
        if (pxFormat->oformat->flags & AVFMT_GLOBALHEADER)
            pxCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        bGood = avcodec_open2(pxCodec, pxEncoder, nullptr) >= 0 &&
                avcodec_parameters_from_context(pxStream->codecpar, pxCodec) >= 0;
        pxStream->time_base = pxCodec->time_base;
        pxStream->avg_frame_rate = pxCodec->framerate;
    }
    // Sized once and never grown, because the encoders can be neither copied nor moved.
    std::vector<FlacTrackEncoder> xTracks(xSoundTracks.size());
    for (size_t u = 0; bGood && u < xTracks.size(); ++u)
        bGood = xTracks[u].Open(pxFormat, xSoundTracks[u]);
    AVFrame* pxSoundFrame = av_frame_alloc();
    // The header describes every stream, so it is written only after the picture codec and all
    // sound tracks are open.
    bGood = bGood && pxSoundFrame && avformat_write_header(pxFormat, nullptr) >= 0;
    for (u32 uFrame = 0; bGood && uFrame < uFrames; ++uFrame)
    {
        // The sound up to this picture's time goes first, so the muxer can interleave them closely.
        const u32 uSoundUpTo = static_cast<u32>(static_cast<u64>(uFrame + 1) * RATE / uFramesPerSecond);
        // At 30 pictures a second the limit grows by 1470 stereo frames a picture. A track shorter
        // than the movie simply has nothing left to send.
        for (FlacTrackEncoder& rxTrack : xTracks)
            bGood = bGood && rxTrack.SendUpTo(pxFormat, pxSoundFrame, uSoundUpTo, false);
        // The encoder may keep a reference to the last picture's buffer, so each picture gets a
        // fresh one instead of being drawn over it.
        av_frame_unref(pxFrame);
        pxFrame->format = AV_PIX_FMT_YUV420P;
        pxFrame->width = static_cast<int>(uWidth);
        pxFrame->height = static_cast<int>(uHeight);
        pxFrame->pts = uFrame;
        bGood = av_frame_get_buffer(pxFrame, 0) >= 0;
        if (!bGood)
            break;
        const std::vector<u32> xPixels = DrawCountingFrame(uFrame, uWidth, uHeight);
        const u8* apucSource[1] = {reinterpret_cast<const u8*>(xPixels.data())};
        const int aiStride[1] = {static_cast<int>(uWidth * 4)};
        sws_scale(pxScale, apucSource, aiStride, 0, static_cast<int>(uHeight), pxFrame->data, pxFrame->linesize);
        bGood = SendFrames(pxCodec, pxFormat, pxStream, pxFrame);
    }
    // Pictures are flushed first. Then each track sends what remains, including sound that runs on
    // past the last picture, and is flushed in turn.
    bGood = bGood && SendFrames(pxCodec, pxFormat, pxStream, nullptr);
    for (FlacTrackEncoder& rxTrack : xTracks)
        bGood = bGood && rxTrack.SendUpTo(pxFormat, pxSoundFrame, 0, true);
    bGood = bGood && av_write_trailer(pxFormat) >= 0;
    if (pxIO)
        avio_flush(pxIO);
    av_frame_free(&pxSoundFrame);
    // Destroys the sound encoders, and with them their codec contexts, while the format context
    // still exists.
    xTracks.clear();
    sws_freeContext(pxScale);
    av_frame_free(&pxFrame);
    avcodec_free_context(&pxCodec);
    if (pxIO)
    {
        av_freep(&pxIO->buffer);
        avio_context_free(&pxIO);
    }
    pxFormat->pb = nullptr;
    avformat_free_context(pxFormat);
    return bGood ? xOutput.xBytes : std::vector<u8>{};
}

// Creates missing folders and replaces an existing file. Empty input counts as a failed encode: it
// returns false before touching the disk, so an earlier file stays as it was.
bool Tevra_StreamContent::WriteFile(const std::string& xPath, const std::vector<u8>& xBytes)
{
    if (xBytes.empty())
        return false;
    std::error_code xError;
    // The error code keeps this from throwing; a folder that could not be made shows up when the
    // file fails to open.
    std::filesystem::create_directories(std::filesystem::path(xPath).parent_path(), xError);
    std::ofstream xFile(xPath, std::ios::binary);
    xFile.write(reinterpret_cast<const char*>(xBytes.data()), static_cast<std::streamsize>(xBytes.size()));
    return static_cast<bool>(xFile);
}

// Appends the same sample to both channels. The phase starts at zero on each call, and the ramps
// at both ends avoid clicks where notes meet silence.
void Tevra_StreamContent::AppendTone(std::vector<s16>& xStereo, f32 fSeconds, f32 fFrequency, f32 fVolume)
{
    const u32 uFrames = static_cast<u32>(std::lround(static_cast<f64>(fSeconds) * RATE));
    // The ramp is 441 frames, 10 ms at RATE, or an eighth of a shorter note: 0.1 s has 4410 frames
    // and gets 441, 0.02 s has 882 and gets 110. Below 8 frames it is 0, and the checks in the
    // loop skip the division.
    const u32 uRamp = uFrames / 8 < 441 ? uFrames / 8 : 441;
    for (u32 u = 0; u < uFrames; ++u)
    {
        f64 dEnvelope = 1.0;
        if (uRamp > 0 && u < uRamp)
            dEnvelope = static_cast<f64>(u) / uRamp;
        else if (uRamp > 0 && uFrames - u < uRamp)
            dEnvelope = static_cast<f64>(uFrames - u) / uRamp;
        const f64 dTime = static_cast<f64>(u) / RATE;
        const s16 sValue = ToSample(fVolume * dEnvelope * std::sin(2.0 * PI * fFrequency * dTime));
        xStereo.push_back(sValue);
        xStereo.push_back(sValue);
    }
}

void Tevra_StreamContent::AppendSilence(std::vector<s16>& xStereo, f32 fSeconds)
{
    const u32 uFrames = static_cast<u32>(std::lround(static_cast<f64>(fSeconds) * RATE));
    xStereo.insert(xStereo.end(), static_cast<size_t>(uFrames) * 2, 0);
}

// Builds each beat from half a beat of tone and half a beat of silence. At 120 beats a minute both
// are 0.25 s, so four bars of four last 8 s. fBeatsPerMinute must not be zero.
void Tevra_StreamContent::AppendBars(std::vector<s16>& xStereo, u32 uBars, f32 fBeatsPerMinute, u32 uBeatsPerBar,
                                     f32 fFrequency, f32 fVolume)
{
    const f32 fBeat = 60.0f / fBeatsPerMinute;
    for (u32 uBeat = 0; uBeat < uBars * uBeatsPerBar; ++uBeat)
    {
        const bool bDownbeat = uBeat % uBeatsPerBar == 0;
        // The first beat of a bar sounds an octave higher at full volume, the others at 0.6 of it.
        AppendTone(xStereo, fBeat * 0.5f, bDownbeat ? fFrequency * 2.0f : fFrequency,
                   bDownbeat ? fVolume : fVolume * 0.6f);
        AppendSilence(xStereo, fBeat * 0.5f);
    }
}

const char* Tevra_StreamContent::GetScoreStateName(s32 eState)
{
    // Indexed by state number, so the order has to follow the state values; MakeScoreTrack builds
    // its file names from it. A number outside the range gives an empty string, never null.
    static const char* const s_apcNames[TEVRA_METAMUSIC_NUM_STATES] = {
        "intro",   "outro_ambient",      "outro_tension",      "outro_action",      "ambient",
        "ambient_to_tension", "ambient_to_action", "tension", "tension_to_ambient", "tension_to_action",
        "action",  "action_to_ambient",  "action_to_tension"};
    return eState >= 0 && eState < TEVRA_METAMUSIC_NUM_STATES ? s_apcNames[eState] : "";
}

// Describes the score without making any sound; WriteScoreFiles produces the files for it. Fields
// not set here keep the defaults of their type.
Tevra_MetaMusic_Track Tevra_StreamContent::MakeScoreTrack(const std::string& xName, const std::string& xFolder,
                                                          f32 fBeatsPerMinute, u32 uBeatsPerBar)
{
    Tevra_MetaMusic_Track xTrack;
    xTrack.m_xName = xName;
    xTrack.m_uNameHash = Tevra_HashName(xName.c_str());
    for (s32 i = 0; i < 3; ++i)
    {
        xTrack.m_afBeatsPerMinute[i] = fBeatsPerMinute;
        xTrack.m_afBeatsPerBar[i] = static_cast<f32>(uBeatsPerBar);
    }
    for (s32 eState = 0; eState < TEVRA_METAMUSIC_NUM_STATES; ++eState)
    {
        // Each state owns exactly one file, and its first file index equals its own number. That
        // holds because the files are pushed in the same loop, in state order.
        xTrack.m_axStates[eState] = Tevra_MetaMusic_StateEntry{eState, 1, 0.25f, 0.5f};
        xTrack.m_xFiles.push_back(Tevra_MetaMusic_File{xFolder + "\\" + GetScoreStateName(eState) + ".wav", 1.0f});
    }
    return xTrack;
}

// Synthesises and writes one file a state, with tempo and bar length from the first of the track's
// three pairs. It stops at the first failure, leaving the files already written in place.
bool Tevra_StreamContent::WriteScoreFiles(const std::string& xDataFolder, const Tevra_MetaMusic_Track& xTrack)
{
    // Each state sounds its own pitch, so a listener (or a test) can tell the steps apart.
    static const f32 s_afPitch[TEVRA_METAMUSIC_NUM_STATES] = {165.0f, 196.0f, 247.0f, 330.0f, 220.0f, 262.0f, 349.0f,
                                                              294.0f, 233.0f, 370.0f, 392.0f, 208.0f, 277.0f};
    for (s32 eState = 0; eState < TEVRA_METAMUSIC_NUM_STATES; ++eState)
    {
        // At 120 beats a minute and four beats a bar this makes 4 s for the intro, 8 s for a loop
        // and 2 s for the rest.
        const u32 uBars = eState == TEVRA_METAMUSIC_STATE_INTRO ? 2 : (Tevra_MetaMusic_System::IsLoopingState(eState) ? 4 : 1);
        std::vector<s16> xSound;
        AppendBars(xSound, uBars, xTrack.m_afBeatsPerMinute[0], static_cast<u32>(xTrack.m_afBeatsPerBar[0]),
                   s_afPitch[eState], 0.35f);
        // Looked up through the state's entry, so the sound lands in the file the track will ask
        // for.
        std::string xPath = xTrack.m_xFiles[static_cast<size_t>(xTrack.m_axStates[eState].m_iFirstFile)].m_xPath;
        for (char& rcChar : xPath)
            if (rcChar == '\\')
                rcChar = '/';
        // The track names the sound with one extension and the file on disk has another:
        // sounds\music\Score\intro.wav is written as sounds/music/Score/intro.bik.
        xPath = xPath.substr(0, xPath.rfind('.')) + ".bik";
        if (!WriteFile(xDataFolder + "/" + xPath, EncodeFlac(xSound)))
            return false;
    }
    return true;
}

// Writes the tracks in a fixed field order between BeginChunk and EndChunk. The track count goes
// into the chunk's header values and each file count before its files, while the state entries
// have no count because their number is fixed.
void Tevra_StreamContent::WriteMetaMusic(Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_MetaMusic_Track>& xTracks,
                                         s32 iFlags)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("MMUS"), TEVRA_CHUNK_METAMUSIC_VERSION, iFlags,
                        {static_cast<u32>(xTracks.size())});
    for (const Tevra_MetaMusic_Track& rxTrack : xTracks)
    {
        rxWriter.WriteString(rxTrack.m_xName.c_str());
        rxWriter.WriteU32(rxTrack.m_uNameHash);
        rxWriter.WriteF32(rxTrack.m_fMaxLoopTime);
        for (s32 i = 0; i < 3; ++i)
        {
            rxWriter.WriteF32(rxTrack.m_afBeatsPerMinute[i]);
            rxWriter.WriteF32(rxTrack.m_afBeatsPerBar[i]);
        }
        rxWriter.WriteF32(rxTrack.m_fVolume);
        rxWriter.WriteU32(rxTrack.m_uFlags);
        rxWriter.WriteS32(rxTrack.m_eDefaultState);
        for (const Tevra_MetaMusic_StateEntry& rxEntry : rxTrack.m_axStates)
        {
            rxWriter.WriteS32(rxEntry.m_iFirstFile);
            rxWriter.WriteS32(rxEntry.m_iFileCount);
            rxWriter.WriteF32(rxEntry.m_fFadeInTime);
            rxWriter.WriteF32(rxEntry.m_fFadeOutTime);
        }
        rxWriter.WriteS32(static_cast<s32>(rxTrack.m_xFiles.size()));
        for (const Tevra_MetaMusic_File& rxFile : rxTrack.m_xFiles)
        {
            rxWriter.WriteString(rxFile.m_xPath.c_str());
            rxWriter.WriteF32(rxFile.m_fVolume);
        }
    }
    rxWriter.EndChunk();
}

void Tevra_StreamContent::WriteBackgroundSounds(Tevra_ChunkWriter& rxWriter, const std::string& xDefaultName,
                                                f32 fDefaultVolume, u32 uAmbientFlags,
                                                const std::vector<Tevra_StreamingBackgroundSound>& xSounds, s32 iVersion)
{
    // The header values are whole numbers, so the volume travels as its bit pattern. Flags exist
    // from version 3 and are written as 0 before that.
    rxWriter.BeginChunk(Tevra_MakeChunkID("SBSN"), iVersion, 0,
                        {static_cast<u32>(xSounds.size()), iVersion >= 3 ? uAmbientFlags : 0u,
                         std::bit_cast<u32>(fDefaultVolume)});
    rxWriter.WriteString(xDefaultName.c_str());
    for (const Tevra_StreamingBackgroundSound& rxSound : xSounds)
    {
        // Only version 0 has this extra leading value for each sound.
        if (iVersion == 0)
            rxWriter.WriteU32(0);
        rxWriter.WriteF32(rxSound.m_fVolume);
        // Inner box first, then outer, each as minimum and maximum for one axis after another.
        for (const Tevra_BoundingBox* pxBox : {&rxSound.m_xInnerBox, &rxSound.m_xOuterBox})
            for (f32 fValue : {pxBox->MinX, pxBox->MaxX, pxBox->MinY, pxBox->MaxY, pxBox->MinZ, pxBox->MaxZ})
                rxWriter.WriteF32(fValue);
        if (iVersion >= 2)
            for (f32 fValue : {rxSound.m_xRotation.x, rxSound.m_xRotation.y, rxSound.m_xRotation.z, rxSound.m_xRotation.w})
                rxWriter.WriteF32(fValue);
        rxWriter.WriteString(rxSound.m_xName.c_str());
    }
    // Without sounds there is no tree, and the chunk ends after the default name.
    if (!xSounds.empty())
    {
        Tevra_AABB_Tree* pxTree = Tevra_AABB_Tree::Build(
            static_cast<u32>(xSounds.size()),
            [](u32 uCount, Tevra_BoundingBox* pxBoxes, Tevra_Vector_3*, void* pUser) {
                // Fills one box a sound, in the order of xSounds. It only reads the sounds, which
                // is what makes the const_cast below acceptable.
                const Tevra_StreamingBackgroundSound* pxSounds = static_cast<const Tevra_StreamingBackgroundSound*>(pUser);
                for (u32 u = 0; u < uCount; ++u)
                {
                    const Tevra_BoundingBox& rxOuter = pxSounds[u].m_xOuterBox;
                    pxBoxes[u] = rxOuter;
                    // A unit quaternion with w of 1 is no rotation, so the outer box is used as it
                    // stands.
                    if (pxSounds[u].m_xRotation.w == 1.0f)
                        continue;
                    const Tevra_Vector_3 xCentre = rxOuter.GetCentre();
                    const f32 fX = rxOuter.MaxX - rxOuter.MinX, fY = rxOuter.MaxY - rxOuter.MinY,
                              fZ = rxOuter.MaxZ - rxOuter.MinZ;
                    // Half the diagonal reaches every corner whatever the rotation. An outer box
                    // of 2 x 3 x 6 has a diagonal of 7, so its tree box extends 3.5 from the
                    // centre on each axis.
                    const f32 fRadius = 0.5f * std::sqrt(fX * fX + fY * fY + fZ * fZ);
                    pxBoxes[u] = Tevra_BoundingBox(xCentre.x - fRadius, xCentre.x + fRadius, xCentre.y - fRadius,
                                                   xCentre.y + fRadius, xCentre.z - fRadius, xCentre.z + fRadius);
                }
                return false;
            },
            const_cast<Tevra_StreamingBackgroundSound*>(xSounds.data()));
        // The size follows from the number of sounds alone. If no tree was built, the same number
        // of zero bytes is written, so the chunk keeps its length.
        std::vector<u8> xRaw(static_cast<size_t>(Tevra_AABB_Tree::GetRawBytes(static_cast<u32>(xSounds.size()))));
        if (pxTree)
            pxTree->Save(xRaw.data(), static_cast<u32>(xRaw.size()));
        rxWriter.WriteBytes(xRaw.data(), xRaw.size());
        TEVRA_DELETE(pxTree);
    }
    rxWriter.EndChunk();
}

// The word count goes into the header values, and the words follow in the order given, duplicates
// included.
void Tevra_StreamContent::WriteRudeWords(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xWords)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("RUDE"), 1, 0, {static_cast<u32>(xWords.size())});
    for (const std::string& rxWord : xWords)
        rxWriter.WriteString(rxWord.c_str());
    rxWriter.EndChunk();
}

// Builds the shared sounds first, then writes file by file. The && chain stops at the first
// failure, and files written before it remain.
bool Tevra_StreamContent::WriteFiles(const std::string& xDataFolder)
{
    // The first music track: four bars at 120 beats a minute, 8 s that loop.
    std::vector<s16> xTrack;
    AppendBars(xTrack, 4, 120.0f, 4, 220.0f, 0.4f);
    // The soundtrack of Depot's intro: 12 s of a slow rising line.
    std::vector<s16> xIntro;
    for (f32 fFrequency : {196.0f, 220.0f, 247.0f, 262.0f, 294.0f, 330.0f})
        AppendTone(xIntro, 2.0f, fFrequency, 0.3f);
    // The demo level's score (the level's mmus statement names the same folder and tempo).
    // Depot's ambience: the open yard everywhere, and the store north of the door (the level's sbsn statement).
    // The counting test movie (10 s at 30 frames a second, a short beep as each second begins), and the television
    // screen's movie of the same kind.
    std::vector<s16> xBeeps;
    for (u32 uSecond = 0; uSecond < 10; ++uSecond)
    {
        // 4410 frames of beep and 39690 at zero volume make exactly 44100, so every beep begins on
        // a whole second, level with pictures 0, 30, 60 and so on.
        AppendTone(xBeeps, 0.1f, 880.0f, 0.3f);
        AppendTone(xBeeps, 0.9f, 880.0f, 0.0f);
    }
    // 300 pictures at 30 a second match the 10 s of beeps; the screen's movie runs 3 s and has no
    // sound track.
    return WriteFile(xDataFolder + "/FMV/count.bik", EncodeCountingMovie(300, 160, 120, 30, {xBeeps})) &&
           WriteFile(xDataFolder + "/FMV/textures/tv/screen.bik", EncodeCountingMovie(90, 64, 48, 30)) &&
           WriteFile(xDataFolder + "/sounds/stream/ambience/yard.bik",
                     EncodeFlac(MakeAmbienceLoop(6.0f, {82.0f, 123.0f, 311.0f}, 0.3f))) &&
           WriteFile(xDataFolder + "/sounds/stream/ambience/store.bik",
                     EncodeFlac(MakeAmbienceLoop(4.0f, {60.0f, 180.0f, 540.0f}, 0.3f))) &&
           WriteFile(xDataFolder + "/sounds/music/BE_M01.bik", EncodeFlac(xTrack)) &&
           WriteFile(xDataFolder + "/sounds/stream/cuts/depot_intro.bik", EncodeFlac(xIntro)) &&
           WriteScoreFiles(xDataFolder, MakeScoreTrack("Depot", "sounds\\music\\Score", 120.0f, 4));
}
