/*
 * Pulls compressed sound through FFmpeg and hands it out as interleaved 16-bit stereo. The open
 * calls choose a source, a file descriptor or memory, and meet in OpenInput, which builds the
 * chain of I/O context, container, decoder and, where needed, resampler. FFmpeg fetches its bytes
 * back through ReadPacket and Seek, which share one offset. Read empties a pending buffer and
 * calls DecodeMore whenever it runs dry. Each open starts with Close, which puts every field back
 * to its unopened value, so a half-built chain and a finished one are torn down the same way.
 */
#include "PC/Sound/Tevra_StreamDecoder.h"

#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "PC/Core/Tevra_FFmpegInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr int MOST_CHANNELS = 8;
constexpr int HIGHEST_SAMPLE_RATE = 192000;
constexpr s32 IO_BUFFER_BYTES = 16384;
// A damaged file may keep answering packets that decode to nothing; this many in a row end it.
constexpr u32 MAX_FRUITLESS_PACKETS = 256;
} // namespace

void Tevra_StreamDecoder::SilenceLibraryLog()
{
    // The level is global to the process, so it quiets every user of FFmpeg's default log, not
    // just this class.
    av_log_set_level(AV_LOG_QUIET);
}

Tevra_StreamDecoder::~Tevra_StreamDecoder()
{
    Close();
}

s32 Tevra_StreamDecoder::ReadPacket(void* pOpaque, u8* pucBuffer, s32 iSize)
{
    // The opaque pointer is the decoder itself, as OpenInput passed it, so the object must stay at
    // its address while it is open.
    Tevra_StreamDecoder* pxThis = static_cast<Tevra_StreamDecoder*>(pOpaque);
    const s64 lLeft = pxThis->m_lSize - pxThis->m_lOffset;
    if (lLeft <= 0 || iSize <= 0)
        return AVERROR_EOF;
    // The request is cut to what is left, so any other count from pread is a real read error and
    // not the end of the file. With 100 bytes left and 16384 asked for, 100 are read and the next
    // call answers end of file.
    const s32 iCount = static_cast<s32>(std::min<s64>(lLeft, iSize));
    if (pxThis->m_pucData)
        std::memcpy(pucBuffer, pxThis->m_pucData + pxThis->m_lOffset, static_cast<size_t>(iCount));
    else if (pread(pxThis->m_iFile, pucBuffer, static_cast<size_t>(iCount), pxThis->m_lOffset) != iCount)
        return AVERROR(EIO);
    pxThis->m_lOffset += iCount;
    return iCount;
}

s64 Tevra_StreamDecoder::Seek(void* pOpaque, s64 lOffset, s32 iWhence)
{
    Tevra_StreamDecoder* pxThis = static_cast<Tevra_StreamDecoder*>(pOpaque);
    s64 lTarget = 0;
    // AVSEEK_FORCE is a flag that may be mixed into the whence value, so it is masked off before
    // the cases are compared. AVSEEK_SIZE only asks for the total and must leave the offset alone.
    switch (iWhence & ~AVSEEK_FORCE)
    {
    case AVSEEK_SIZE:
        return pxThis->m_lSize;
    case SEEK_SET:
        lTarget = lOffset;
        break;
    case SEEK_CUR:
        lTarget = pxThis->m_lOffset + lOffset;
        break;
    case SEEK_END:
        lTarget = pxThis->m_lSize + lOffset;
        break;
    default:
        return -1;
    }
    // A target equal to the size is allowed: it is the end position, where the next read answers
    // end of file. A refused seek leaves the offset unchanged.
    if (lTarget < 0 || lTarget > pxThis->m_lSize)
        return -1;
    pxThis->m_lOffset = lTarget;
    return lTarget;
}

bool Tevra_StreamDecoder::OpenFile(const char* pcPath)
{
    Close();
    return OpenDescriptor(pcPath);
}

bool Tevra_StreamDecoder::OpenMovieSound(const char* pcPath, s32 iTrack)
{
    Close();
    if (iTrack < 0)
        return false;
    // Set only after Close, which clears both movie fields, and before OpenInput, which picks the
    // formats, codecs and track by them.
    m_bMovie = true;
    m_iMovieTrack = iTrack;
    return OpenDescriptor(pcPath);
}

// Expects a closed decoder: it overwrites m_iFile without closing an earlier descriptor, so both
// callers run Close first.
bool Tevra_StreamDecoder::OpenDescriptor(const char* pcPath)
{
    if (!pcPath)
        return false;
    m_iFile = open(pcPath, O_RDONLY | O_CLOEXEC);
    if (m_iFile < 0)
        return false;
    // The descriptor is left standing at the end of the file, which does no harm because
    // ReadPacket uses pread with its own offset. A failed lseek counts as size 0, so the first
    // read answers end of file.
    const off_t lSize = lseek(m_iFile, 0, SEEK_END);
    m_lSize = lSize > 0 ? lSize : 0;
    return OpenInput();
}

bool Tevra_StreamDecoder::OpenMemory(const u8* pucData, u32 uSize)
{
    Close();
    if (!pucData)
        return false;
    m_pucData = pucData;
    m_lSize = uSize;
    return OpenInput();
}

// Needs the source, m_lSize and the movie fields set beforehand. Every failure goes through Close,
// which also drops the source, so a refused open leaves IsOpen false.
bool Tevra_StreamDecoder::OpenInput()
{
    m_lOffset = 0;
    u8* pucBuffer = static_cast<u8*>(av_malloc(IO_BUFFER_BYTES));
    m_pxIO = pucBuffer ? avio_alloc_context(pucBuffer, IO_BUFFER_BYTES, 0, this, &ReadPacket, nullptr, &Seek) : nullptr;
    if (!m_pxIO)
    {
        // Without a context nobody else holds the buffer, so Close could not free it. Once the
        // context exists, Close frees the buffer through it.
        av_free(pucBuffer);
        Close();
        return false;
    }
    m_pxFormat = Tevra_FFmpegInput::Open(nullptr, m_pxIO,
                                         m_bMovie ? Tevra_FFmpegInput::MOVIE_FORMATS : Tevra_FFmpegInput::SOUND_FORMATS,
                                         m_bMovie ? Tevra_FFmpegInput::MOVIE_CODECS : Tevra_FFmpegInput::SOUND_CODECS);
    if (!m_pxFormat)
    {
        Close();
        return false;
    }
    const AVCodec* pxDecoder = nullptr;
    // A movie's sound track is the one asked for; a sound file's the best it has.
    const s32 iWanted = m_bMovie ? Tevra_FFmpegInput::FindTrack(m_pxFormat, AVMEDIA_TYPE_AUDIO, m_iMovieTrack) : -1;
    // A missing movie track has to stop here: passed on as the wanted stream, -1 means "no
    // preference" to av_find_best_stream, and another track would play instead.
    m_iAudioStream = m_bMovie && iWanted < 0
                         ? -1
                         : av_find_best_stream(m_pxFormat, AVMEDIA_TYPE_AUDIO, iWanted, -1, &pxDecoder, 0);
    if (m_iAudioStream < 0 || !pxDecoder)
    {
        Close();
        return false;
    }
    const AVStream* pxStream = m_pxFormat->streams[m_iAudioStream];
    m_pxCodec = avcodec_alloc_context3(pxDecoder);
    if (!m_pxCodec || avcodec_parameters_to_context(m_pxCodec, pxStream->codecpar) < 0 ||
        avcodec_open2(m_pxCodec, pxDecoder, nullptr) < 0 || m_pxCodec->sample_rate <= 0 ||
        m_pxCodec->sample_rate > HIGHEST_SAMPLE_RATE || m_pxCodec->ch_layout.nb_channels <= 0 ||
        m_pxCodec->ch_layout.nb_channels > MOST_CHANNELS)
    {
        Close();
        return false;
    }
    m_iOpenedFormat = m_pxCodec->sample_fmt;
    m_iOpenedChannels = m_pxCodec->ch_layout.nb_channels;
    AVChannelLayout xOutLayout = AV_CHANNEL_LAYOUT_STEREO;
    // Sound that is already 16-bit stereo at 44100 gets no resampler, and DecodeMore takes the
    // null pointer as the sign to copy samples straight across. Mono at 22050, for example, goes
    // through the resampler and comes out as about twice as many stereo frames.
    const bool bDeviceFormat = m_pxCodec->sample_fmt == AV_SAMPLE_FMT_S16 && m_pxCodec->sample_rate == OUTPUT_RATE &&
                               av_channel_layout_compare(&m_pxCodec->ch_layout, &xOutLayout) == 0;
    if (!bDeviceFormat &&
        (swr_alloc_set_opts2(&m_pxResampler, &xOutLayout, AV_SAMPLE_FMT_S16, OUTPUT_RATE, &m_pxCodec->ch_layout,
                             m_pxCodec->sample_fmt, m_pxCodec->sample_rate, 0, nullptr) < 0 ||
         swr_init(m_pxResampler) < 0))
    {
        Close();
        return false;
    }
    m_pxFrame = av_frame_alloc();
    m_pxPacket = av_packet_alloc();
    if (!m_pxFrame || !m_pxPacket)
    {
        Close();
        return false;
    }

    // The stream's own duration counts in its time base: 441000 ticks of 1/44100 make 10 seconds.
    // Failing that, the container's duration is used, in units of 1/AV_TIME_BASE seconds. An
    // unknown duration is negative in FFmpeg and fails both tests, leaving 0.
    if (pxStream->duration > 0 && pxStream->time_base.den > 0)
        m_dLength = static_cast<f64>(pxStream->duration) * av_q2d(pxStream->time_base);
    else if (m_pxFormat->duration > 0)
        m_dLength = static_cast<f64>(m_pxFormat->duration) / AV_TIME_BASE;
    const s32 iVideo = av_find_best_stream(m_pxFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (iVideo >= 0)
    {
        const AVRational xRate = m_pxFormat->streams[iVideo]->r_frame_rate;
        if (xRate.num > 0 && xRate.den > 0)
        {
            m_iFrameRate = xRate.num;
            m_iFrameRateDivisor = xRate.den;
        }
    }
    return true;
}

// May be called at any stage, even twice: the FFmpeg free calls accept null and set the pointers
// back to null. The source goes last, after everything that could still read from it.
void Tevra_StreamDecoder::Close()
{
    swr_free(&m_pxResampler);
    av_packet_free(&m_pxPacket);
    av_frame_free(&m_pxFrame);
    avcodec_free_context(&m_pxCodec);
    if (m_pxFormat)
        avformat_close_input(&m_pxFormat);
    if (m_pxIO)
    {
        // The buffer is freed through the context and not through the pointer first allocated,
        // because libavformat may have replaced it in the meantime.
        av_freep(&m_pxIO->buffer);
        avio_context_free(&m_pxIO);
    }
    if (m_iFile >= 0)
        close(m_iFile);
    m_iFile = -1;
    m_pucData = nullptr;
    m_lSize = 0;
    m_lOffset = 0;
    m_iAudioStream = -1;
    m_bMovie = false;
    m_iMovieTrack = 0;
    m_iFrameRate = 0;
    m_iFrameRateDivisor = 0;
    m_iOpenedFormat = -1;
    m_iOpenedChannels = 0;
    m_dLength = 0.0;
    m_bAtEnd = false;
    m_bFailed = false;
    m_bInputDrained = false;
    m_xPending.clear();
    m_uPendingFrames = 0;
    m_uPendingRead = 0;
}

void Tevra_StreamDecoder::GetFrameRate(s32& riRate, s32& riDivisor) const
{
    riRate = m_iFrameRate;
    riDivisor = m_iFrameRateDivisor;
}

void Tevra_StreamDecoder::Fail()
{
    // Damage is also an end, so Read stops decoding. Rewind refuses while m_bFailed is set, and
    // only Close clears it.
    m_bFailed = true;
    m_bAtEnd = true;
}

bool Tevra_StreamDecoder::FrameHasOpenedShape() const
{
    return m_pxFrame->format == m_iOpenedFormat && m_pxFrame->ch_layout.nb_channels == m_iOpenedChannels;
}

// Converts the next decoded frame into the pending buffer; false at the end of the sound (or on damage).
bool Tevra_StreamDecoder::DecodeMore()
{
    // Counts steps since this call began that gave no sound. A packet sent counts one and an empty
    // frame one more, so 128 packets that each give an empty frame use up the limit.
    u32 uFruitless = 0;
    while (uFruitless < MAX_FRUITLESS_PACKETS)
    {
        // Finished frames are collected before another packet is sent, since one packet can hold
        // several. EAGAIN means the decoder needs more input and leads on to the reading below.
        const s32 iReceived = avcodec_receive_frame(m_pxCodec, m_pxFrame);
        // The conversion was set up for the shape the stream opened with: a frame that changes it (another
        // channel count or sample format part way through) would be read past its planes.
        if (iReceived == 0 &&
            !Tevra_InputRefusal::Verify(FrameHasOpenedShape(), "a stream's samples change their shape part way"))
        {
            av_frame_unref(m_pxFrame);
            Fail();
            return false;
        }
        if (iReceived == 0 && !m_pxResampler)
        {
            // Already the device's format: the frame's samples as they are.
            const u32 uFrames = static_cast<u32>(m_pxFrame->nb_samples);
            if (m_xPending.size() < static_cast<size_t>(uFrames) * OUTPUT_CHANNELS)
                m_xPending.resize(static_cast<size_t>(uFrames) * OUTPUT_CHANNELS);
            std::memcpy(m_xPending.data(), m_pxFrame->data[0], static_cast<size_t>(uFrames) * OUTPUT_CHANNELS * sizeof(s16));
            av_frame_unref(m_pxFrame);
            m_uPendingFrames = uFrames;
            m_uPendingRead = 0;
            if (uFrames > 0)
                return true;
            ++uFruitless;
            continue;
        }
        if (iReceived == 0)
        {
            // An upper bound that includes what the resampler already holds; the count swr_convert
            // returns is the one to trust. Both are in frames, so the buffer needs twice as many
            // samples.
            const s32 iOutMax = swr_get_out_samples(m_pxResampler, m_pxFrame->nb_samples);
            if (iOutMax < 0)
            {
                Fail();
                return false;
            }
            if (m_xPending.size() < static_cast<size_t>(iOutMax) * OUTPUT_CHANNELS)
                m_xPending.resize(static_cast<size_t>(iOutMax) * OUTPUT_CHANNELS);
            u8* pucOut = reinterpret_cast<u8*>(m_xPending.data());
            const s32 iOut = swr_convert(m_pxResampler, &pucOut, iOutMax,
                                         const_cast<const u8**>(m_pxFrame->extended_data), m_pxFrame->nb_samples);
            av_frame_unref(m_pxFrame);
            if (iOut < 0)
            {
                Fail();
                return false;
            }
            m_uPendingFrames = static_cast<u32>(iOut);
            m_uPendingRead = 0;
            if (iOut > 0)
                return true;
            // No output is not the end: the resampler may keep a short frame in its delay line
            // until more input arrives.
            ++uFruitless;
            continue;
        }
        if (iReceived == AVERROR_EOF)
        {
            // What the resampler still holds comes last.
            const s32 iOutMax = m_pxResampler ? swr_get_out_samples(m_pxResampler, 0) : 0;
            if (iOutMax > 0)
            {
                if (m_xPending.size() < static_cast<size_t>(iOutMax) * OUTPUT_CHANNELS)
                    m_xPending.resize(static_cast<size_t>(iOutMax) * OUTPUT_CHANNELS);
                u8* pucOut = reinterpret_cast<u8*>(m_xPending.data());
                const s32 iOut = swr_convert(m_pxResampler, &pucOut, iOutMax, nullptr, 0);
                m_uPendingFrames = static_cast<u32>(iOut > 0 ? iOut : 0);
                m_uPendingRead = 0;
                // The end is not marked yet. The next call meets end of file again and sets
                // m_bAtEnd once the resampler has nothing more to give.
                if (iOut > 0)
                    return true;
            }
            m_bAtEnd = true;
            return false;
        }
        if (iReceived != AVERROR(EAGAIN))
        {
            Fail();
            return false;
        }
        if (m_bInputDrained)
        {
            m_bAtEnd = true;
            return false;
        }
        const s32 iRead = av_read_frame(m_pxFormat, m_pxPacket);
        if (iRead == AVERROR_EOF)
        {
            m_bInputDrained = true;
            // A null packet tells the decoder that no more input comes, so it releases the frames
            // it was holding back. The loop then goes on receiving until it answers end of file.
            avcodec_send_packet(m_pxCodec, nullptr);
            continue;
        }
        if (iRead < 0)
        {
            Fail();
            return false;
        }
        // Packets of other tracks do not count as fruitless, so a long run of a movie's pictures
        // between two pieces of sound cannot end it. The end of the file bounds this skipping.
        if (m_pxPacket->stream_index != m_iAudioStream)
        {
            av_packet_unref(m_pxPacket);
            continue;
        }
        const s32 iSent = avcodec_send_packet(m_pxCodec, m_pxPacket);
        av_packet_unref(m_pxPacket);
        if (iSent < 0 && iSent != AVERROR(EAGAIN))
        {
            Fail();
            return false;
        }
        ++uFruitless;
    }
    Fail();
    return false;
}

// psOut needs room for uMaxFrames * 2 samples. A result below uMaxFrames means the end or damage.
// With 1152 frames pending and 1000 asked for, 152 wait for the next call.
u32 Tevra_StreamDecoder::Read(s16* psOut, u32 uMaxFrames)
{
    if (!IsOpen() || !psOut)
        return 0;
    u32 uWritten = 0;
    while (uWritten < uMaxFrames)
    {
        const u32 uPendingFrames = m_uPendingFrames;
        if (m_uPendingRead >= uPendingFrames)
        {
            if (m_bAtEnd || !DecodeMore())
                break;
            // Goes round again because DecodeMore has replaced the pending counts, and the local
            // copy above is out of date.
            continue;
        }
        const u32 uCount = std::min(uMaxFrames - uWritten, uPendingFrames - m_uPendingRead);
        std::memcpy(psOut + uWritten * OUTPUT_CHANNELS, m_xPending.data() + m_uPendingRead * OUTPUT_CHANNELS,
                    uCount * OUTPUT_CHANNELS * sizeof(s16));
        m_uPendingRead += uCount;
        uWritten += uCount;
    }
    return uWritten;
}

bool Tevra_StreamDecoder::Rewind()
{
    if (!IsOpen() || m_bFailed)
        return false;
    // The allowed range ends at 0, so the seek may land before the start but not after it. The
    // older call is the second try.
    if (avformat_seek_file(m_pxFormat, m_iAudioStream, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(m_pxFormat, m_iAudioStream, 0, AVSEEK_FLAG_BACKWARD) < 0)
    {
        m_bAtEnd = true;
        return false;
    }
    // A decoder that has been drained keeps answering end of file until it is flushed.
    avcodec_flush_buffers(m_pxCodec);
    // The resampler's delay line belongs to the end just played; a fresh start has none.
    if (m_pxResampler)
        swr_close(m_pxResampler);
    if (m_pxResampler && swr_init(m_pxResampler) < 0)
    {
        Fail();
        return false;
    }
    // Frames converted before the seek belong to the old position. m_bInputDrained must go too, or
    // the decoder's first request for input would be taken as the end.
    m_uPendingFrames = 0;
    m_uPendingRead = 0;
    m_bAtEnd = false;
    m_bInputDrained = false;
    return true;
}
