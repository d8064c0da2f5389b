/*
 * Plays the picture track of a movie file through FFmpeg, one frame per call, into texels the
 * caller owns. Open builds the demuxer, decoder, frame and packet; DecodeNext pulls frames and
 * feeds packets as the decoder asks for them; Rewind returns to the start without reopening. The
 * scaler is made on the first decoded frame. Close releases everything and serves every failure
 * path of Open.
 */
#include "PC/Rendering/Tevra_MovieDecoder.h"

#include "PC/Core/Tevra_FFmpegInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace
{
// The largest picture taken: a damaged header must not make a huge texture.
constexpr s32 MAX_SIDE = 4096;
} // namespace

Tevra_MovieDecoder::~Tevra_MovieDecoder()
{
    Close();
}

bool Tevra_MovieDecoder::Open(const char* pcPath)
{
    // Reopening drops the previous movie first, so a failed Open leaves the decoder closed, not on
    // the old file.
    Close();
    if (!pcPath)
        return false;
    m_pxFormat =
        Tevra_FFmpegInput::Open(pcPath, nullptr, Tevra_FFmpegInput::MOVIE_FORMATS, Tevra_FFmpegInput::MOVIE_CODECS);
    if (!m_pxFormat)
        return false;
    const AVCodec* pxDecoder = nullptr;
    m_iStream = av_find_best_stream(m_pxFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &pxDecoder, 0);
    if (m_iStream < 0 || !pxDecoder)
    {
        Close();
        return false;
    }
    const AVStream* pxStream = m_pxFormat->streams[m_iStream];
    m_pxCodec = avcodec_alloc_context3(pxDecoder);
    if (!m_pxCodec || avcodec_parameters_to_context(m_pxCodec, pxStream->codecpar) < 0 ||
        avcodec_open2(m_pxCodec, pxDecoder, nullptr) < 0 || m_pxCodec->width <= 0 || m_pxCodec->height <= 0 ||
        m_pxCodec->width > MAX_SIDE || m_pxCodec->height > MAX_SIDE)
    {
        Close();
        return false;
    }
    m_uWidth = static_cast<u32>(m_pxCodec->width);
    m_uHeight = static_cast<u32>(m_pxCodec->height);
    // The average rate is preferred, then the stream's base rate, then 30/1. The rate stays a
    // fraction so none of it is rounded: 30000 over 1001 is about 29.97 frames a second.
    AVRational xRate = pxStream->avg_frame_rate;
    if (xRate.num <= 0 || xRate.den <= 0)
        xRate = pxStream->r_frame_rate;
    m_iFrameRate = xRate.num > 0 && xRate.den > 0 ? xRate.num : 30;
    m_iFrameRateDivisor = xRate.num > 0 && xRate.den > 0 ? xRate.den : 1;
    m_pxFrame = av_frame_alloc();
    m_pxPacket = av_packet_alloc();
    if (!m_pxFrame || !m_pxPacket)
    {
        Close();
        return false;
    }
    return true;
}

// Works on a half-built decoder too, since the FFmpeg free functions used here accept null and the
// ones taking an address also clear the pointer.
void Tevra_MovieDecoder::Close()
{
    sws_freeContext(m_pxScale);
    m_pxScale = nullptr;
    av_packet_free(&m_pxPacket);
    av_frame_free(&m_pxFrame);
    avcodec_free_context(&m_pxCodec);
    if (m_pxFormat)
        avformat_close_input(&m_pxFormat);
    m_iStream = -1;
    m_uWidth = 0;
    m_uHeight = 0;
    m_uFramesDecoded = 0;
    m_bDrained = false;
}

// The target must hold width x height texels as found by Open. False means the end of the movie as
// well as an error.
bool Tevra_MovieDecoder::DecodeNext(u32* puTexels)
{
    if (!IsOpen() || !puTexels)
        return false;
    for (;;)
    {
        // Frames are asked for before packets are fed, because one packet can yield no frame or
        // several.
        const int iReceived = avcodec_receive_frame(m_pxCodec, m_pxFrame);
        if (iReceived == 0)
            break;
        if (iReceived != AVERROR(EAGAIN) || m_bDrained)
            return false;
        // Feed the next packet of the picture track; at the end of the file, drain the decoder.
        const int iRead = av_read_frame(m_pxFormat, m_pxPacket);
        if (iRead < 0)
        {
            // Any read failure counts as the end. The null packet makes the decoder hand out the
            // frames it still holds; after them it reports the end, which is not EAGAIN, and the
            // call returns false.
            m_bDrained = true;
            avcodec_send_packet(m_pxCodec, nullptr);
            continue;
        }
        const bool bOurs = m_pxPacket->stream_index == m_iStream;
        const int iSent = bOurs ? avcodec_send_packet(m_pxCodec, m_pxPacket) : 0;
        // Released before the result is tested, so packets of other streams and failed sends are
        // freed as well.
        av_packet_unref(m_pxPacket);
        if (iSent < 0 && iSent != AVERROR(EAGAIN))
            return false;
    }
    // A frame of another size than the track's is damage: it is not drawn into a texture of the track's size.
    if (m_pxFrame->width != m_pxCodec->width || m_pxFrame->height != m_pxCodec->height)
    {
        av_frame_unref(m_pxFrame);
        return false;
    }
    // Reuses the scaler while size and format stay the same and replaces it otherwise, so the
    // result must be stored back. BGRA bytes read as little-endian words are ARGB.
    m_pxScale = sws_getCachedContext(m_pxScale, m_pxFrame->width, m_pxFrame->height,
                                     static_cast<AVPixelFormat>(m_pxFrame->format), static_cast<int>(m_uWidth),
                                     static_cast<int>(m_uHeight), AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                     nullptr);
    if (!m_pxScale)
    {
        av_frame_unref(m_pxFrame);
        return false;
    }
    u8* apucTarget[1] = {reinterpret_cast<u8*>(puTexels)};
    // Rows are packed without padding: a width of 640 gives 2560 bytes.
    const int aiStride[1] = {static_cast<int>(m_uWidth * 4)};
    sws_scale(m_pxScale, m_pxFrame->data, m_pxFrame->linesize, 0, m_pxFrame->height, apucTarget, aiStride);
    av_frame_unref(m_pxFrame);
    ++m_uFramesDecoded;
    return true;
}

bool Tevra_MovieDecoder::Rewind()
{
    if (!IsOpen() || av_seek_frame(m_pxFormat, m_iStream, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops frames buffered from before the seek and ends draining; without it a decoder that had
    // reached the end would accept no more packets.
    avcodec_flush_buffers(m_pxCodec);
    m_bDrained = false;
    m_uFramesDecoded = 0;
    return true;
}
