#pragma once
// Tevra_FFmpegInput: a sound or movie file's container opened through libavformat, for the decoders that read
// them. Only the containers and codecs the game's files come in are allowed: FFmpeg's other demuxers trust sizes
// in their headers (a damaged file in one of them asked for gigabytes), and none of them is ever needed.

#include "Independent/Core/Tevra_Types.h"

struct AVFormatContext;
struct AVIOContext;

namespace Tevra_FFmpegInput
{
// Streamed sound (music, ambience, speech).
inline constexpr const char* SOUND_FORMATS = "flac,wav,ogg,mp3";
inline constexpr const char* SOUND_CODECS =
    "flac,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le,pcm_u8,vorbis,mp3,mp3float,adpcm_ms,adpcm_ima_wav";
// Movies: their pictures and their sound tracks.
inline constexpr const char* MOVIE_FORMATS = "matroska,webm,nut,avi";
inline constexpr const char* MOVIE_CODECS =
    "mpeg4,h264,vp8,vp9,binkvideo,rawvideo,binkaudio_rdft,binkaudio_dct,opus,"
    "flac,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le,pcm_u8,vorbis,mp3,mp3float,adpcm_ms,adpcm_ima_wav";

// Opens the container and reads its streams' information: from the file at pcPath, or, when pxIO is given, through
// the caller's reader (which the caller keeps and frees). Null when anything fails; nothing is then left to free.
AVFormatContext* Open(const char* pcPath, AVIOContext* pxIO, const char* pcFormats, const char* pcCodecs);

// The index of the file's iTrack-th stream of the media kind (0 the first, in the file's order), -1 without one.
s32 FindTrack(const AVFormatContext* pxFormat, s32 iMediaType, s32 iTrack);
} // namespace Tevra_FFmpegInput
