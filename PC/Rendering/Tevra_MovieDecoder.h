#pragma once
// Tevra_MovieDecoder: the pictures of one movie file, decoded through FFmpeg (libavformat finds the container from
// the content, libavcodec decodes the first picture track, libswscale turns each frame into 32-bit ARGB texels,
// rows from the top). It decodes one frame when asked; the caller keeps the time.
//
// A file that cannot be opened, has no picture track, or whose decoder cannot start is refused by Open. A file that
// turns out damaged ends where the damage begins.

#include "Independent/Core/Tevra_Types.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class Tevra_MovieDecoder
{
public:
    Tevra_MovieDecoder() = default;
    ~Tevra_MovieDecoder();
    Tevra_MovieDecoder(const Tevra_MovieDecoder&) = delete;
    Tevra_MovieDecoder& operator=(const Tevra_MovieDecoder&) = delete;

    // A file of the machine's file system (a resolved path).
    bool Open(const char* pcPath);
    void Close();
    bool IsOpen() const { return m_pxFormat != nullptr; }

    u32 GetWidth() const { return m_uWidth; }
    u32 GetHeight() const { return m_uHeight; }
    // Frames a second as a rate and its divisor (30 and 1 for 30 frames a second).
    s32 GetFrameRate() const { return m_iFrameRate; }
    s32 GetFrameRateDivisor() const { return m_iFrameRateDivisor; }

    // The next frame into puTexels (width x height texels, 0xAARRGGBB); false at the end (or at damage).
    bool DecodeNext(u32* puTexels);
    // Back to the first frame; false when the file cannot seek.
    bool Rewind();
    // Frames decoded since the start (or the last rewind).
    u32 GetFramesDecoded() const { return m_uFramesDecoded; }

private:
    AVFormatContext* m_pxFormat = nullptr;
    AVCodecContext* m_pxCodec = nullptr;
    AVFrame* m_pxFrame = nullptr;
    AVPacket* m_pxPacket = nullptr;
    SwsContext* m_pxScale = nullptr;
    s32 m_iStream = -1;
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    s32 m_iFrameRate = 0;
    s32 m_iFrameRateDivisor = 1;
    u32 m_uFramesDecoded = 0;
    bool m_bDrained = false;
};
