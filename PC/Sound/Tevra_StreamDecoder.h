#pragma once
// Tevra_StreamDecoder: the sound of one streamed file, decoded through FFmpeg (libavformat finds the container
// from the content, libavcodec decodes the first audio track, libswresample converts it) into interleaved 16-bit
// stereo at the device's rate. It reads from a file or from bytes in memory, starts nothing of its own and
// decodes only when asked, so the caller decides how far ahead it runs.
//
// A file that cannot be opened, has no audio or whose decoder cannot start is refused by Open. A file that turns
// out damaged while it plays ends where the damage begins: Read answers what came before and HasFailed says why
// the end came early.

#include "Independent/Core/Tevra_Types.h"

#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class Tevra_StreamDecoder
{
public:
    static constexpr u32 OUTPUT_RATE = 44100;
    static constexpr u32 OUTPUT_CHANNELS = 2;

    Tevra_StreamDecoder() = default;
    ~Tevra_StreamDecoder();
    Tevra_StreamDecoder(const Tevra_StreamDecoder&) = delete;
    Tevra_StreamDecoder& operator=(const Tevra_StreamDecoder&) = delete;

    // FFmpeg's own log lines off (they go to stderr).
    static void SilenceLibraryLog();

    // A file of the machine's file system (a resolved path).
    bool OpenFile(const char* pcPath);
    // The sound track iTrack (0 the first) of a movie file (a resolved path): refused when the movie has no such
    // track.
    bool OpenMovieSound(const char* pcPath, s32 iTrack);
    // Bytes the caller keeps alive until Close.
    bool OpenMemory(const u8* pucData, u32 uSize);
    void Close();
    bool IsOpen() const { return m_pxFormat != nullptr; }

    // Decodes up to uMaxFrames stereo frames (2 samples each) into psOut; the number written, 0 at the end.
    u32 Read(s16* psOut, u32 uMaxFrames);
    bool IsAtEnd() const { return m_bAtEnd; }
    bool HasFailed() const { return m_bFailed; }
    // Back to the first sample; false when the file cannot seek (it is then at its end).
    bool Rewind();

    // Seconds of sound as the container states them (0 when it does not say).
    f64 GetLength() const { return m_dLength; }
    // The frame rate of the file's picture track, when it has one (the time base of its frames): numerator and
    // divisor, both 0 without one.
    void GetFrameRate(s32& riRate, s32& riDivisor) const;

private:
    bool OpenDescriptor(const char* pcPath);
    bool OpenInput();
    bool DecodeMore();
    void Fail();

    // Where the bytes come from: a file descriptor or memory.
    s32 m_iFile = -1;
    const u8* m_pucData = nullptr;
    s64 m_lSize = 0;
    s64 m_lOffset = 0;
    static s32 ReadPacket(void* pOpaque, u8* pucBuffer, s32 iSize);
    static s64 Seek(void* pOpaque, s64 lOffset, s32 iWhence);

    AVFormatContext* m_pxFormat = nullptr;
    AVIOContext* m_pxIO = nullptr;
    AVCodecContext* m_pxCodec = nullptr;
    AVFrame* m_pxFrame = nullptr;
    AVPacket* m_pxPacket = nullptr;
    SwrContext* m_pxResampler = nullptr;
    s32 m_iAudioStream = -1;
    // A movie's sound track: the movie's containers and codecs, and the track asked for.
    bool m_bMovie = false;
    s32 m_iMovieTrack = 0;
    s32 m_iFrameRate = 0;
    s32 m_iFrameRateDivisor = 0;
    f64 m_dLength = 0.0;
    bool m_bAtEnd = false;
    bool m_bFailed = false;
    bool m_bInputDrained = false;
    // The decoded samples' shape as the stream opened: a frame of another shape is damage.
    s32 m_iOpenedFormat = -1;
    s32 m_iOpenedChannels = 0;
    bool FrameHasOpenedShape() const;

    // Converted frames not yet handed out.
    std::vector<s16> m_xPending;  // grows to the largest frame and stays: no clearing per frame
    u32 m_uPendingFrames = 0;     // frames of m_xPending that hold sound
    u32 m_uPendingRead = 0;       // of them, those already handed out
};
