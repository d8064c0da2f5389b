/*
 * Opens a media container through libavformat, limited to the demuxers and decoders the caller
 * names, and finds a stream in it by kind and position. A context from Open belongs to the caller.
 */
#include "PC/Core/Tevra_FFmpegInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

AVFormatContext* Tevra_FFmpegInput::Open(const char* pcPath, AVIOContext* pxIO, const char* pcFormats,
                                         const char* pcCodecs)
{
    if (!pcPath && !pxIO)
        return nullptr;
    AVFormatContext* pxFormat = avformat_alloc_context();
    if (!pxFormat)
        return nullptr;
    if (pxIO)
    {
        // Both must be set before the open call; the flag also tells FFmpeg to leave the reader
        // alone when it closes the context.
        pxFormat->pb = pxIO;
        pxFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // Without its lists the context would open anything: a failed copy is a failed open.
    pxFormat->format_whitelist = av_strdup(pcFormats);
    pxFormat->codec_whitelist = av_strdup(pcCodecs);
    if (!pxFormat->format_whitelist || !pxFormat->codec_whitelist)
    {
        avformat_free_context(pxFormat);
        return nullptr;
    }
    // avformat_open_input frees the context itself when it fails.
    if (avformat_open_input(&pxFormat, pxIO ? nullptr : pcPath, nullptr, nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(pxFormat, nullptr) < 0)
    {
        avformat_close_input(&pxFormat);
        return nullptr;
    }
    return pxFormat;
}

s32 Tevra_FFmpegInput::FindTrack(const AVFormatContext* pxFormat, s32 iMediaType, s32 iTrack)
{
    if (!pxFormat || iTrack < 0)
        return -1;
    // The count drops only at streams of the wanted kind. With video, audio, audio and iTrack 1
    // for audio, the result is index 2.
    for (u32 u = 0; u < pxFormat->nb_streams; ++u)
        if (pxFormat->streams[u]->codecpar->codec_type == iMediaType && iTrack-- == 0)
            return static_cast<s32>(u);
    return -1;
}
