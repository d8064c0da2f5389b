#pragma once
// Stream files made in code: sound synthesised here and encoded with FFmpeg's FLAC encoder into a FLAC file,
// the container the stream slots find from the content. The files keep the names the engine opens
// (".bik"). The demo's streams are written by WriteFiles; tests make their fixtures with the same functions.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

#include <string>
#include <vector>

class Tevra_StreamContent
{
public:
    static constexpr u32 RATE = 44100;

    // Interleaved 16-bit stereo at RATE, encoded as a whole FLAC file; empty when the encoder fails.
    static std::vector<u8> EncodeFlac(const std::vector<s16>& xStereo);
    static bool WriteFile(const std::string& xPath, const std::vector<u8>& xBytes);

    // Sound to build streams from, appended to xStereo: a tone of a frequency with a soft attack and release,
    // and silence.
    static void AppendTone(std::vector<s16>& xStereo, f32 fSeconds, f32 fFrequency, f32 fVolume);
    static void AppendSilence(std::vector<s16>& xStereo, f32 fSeconds);
    // Bars of a beat at a tempo: each beat a short note of the frequency, the first of each bar louder.
    static void AppendBars(std::vector<s16>& xStereo, u32 uBars, f32 fBeatsPerMinute, u32 uBeatsPerBar,
                           f32 fFrequency, f32 fVolume);

    // A score in the standard layout: one file a state, named after it, under a folder of stream paths
    // ("sounds\\music\\Score"): intro (2 bars), ambient, tension and action loops (4 bars each, at the tempo),
    // the six transitions and the three outros (1 bar each). Every step fades in over 0.25 s and out over 0.5 s.
    static Tevra_MetaMusic_Track MakeScoreTrack(const std::string& xName, const std::string& xFolder,
                                                f32 fBeatsPerMinute, u32 uBeatsPerBar);
    // The score's files under the data folder (the folder's stream paths made file paths).
    static bool WriteScoreFiles(const std::string& xDataFolder, const Tevra_MetaMusic_Track& xTrack);
    // MMUS: the tracks, at the chunk's newest version.
    static void WriteMetaMusic(class Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_MetaMusic_Track>& xTracks,
                               s32 iFlags = 0);
    // SBSN: a level's ambience, at the chunk's newest version, with the box tree over the sounds' outer boxes (a
    // rotated box by the sphere round it). An older version leaves out what it did not have.
    static void WriteBackgroundSounds(class Tevra_ChunkWriter& rxWriter, const std::string& xDefaultName,
                                      f32 fDefaultVolume, u32 uAmbientFlags,
                                      const std::vector<Tevra_StreamingBackgroundSound>& xSounds, s32 iVersion = 3);
    // RUDE: the chat's word list (version 1).
    static void WriteRudeWords(class Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xWords);
    // The file name (without folder and extension) of a state in the standard layout.
    static const char* GetScoreStateName(s32 eState);

    // The counting test movie: frame n shows the number n in black digits on white, the image uWidth x uHeight,
    // uFrames frames at uFramesPerSecond, mpeg4 in Matroska (the name keeps ".bik"); empty when the encoder fails.
    // Each of xSoundTracks (interleaved 16-bit stereo at RATE) becomes a FLAC sound track, in order.
    static std::vector<u8> EncodeCountingMovie(u32 uFrames, u32 uWidth, u32 uHeight, u32 uFramesPerSecond,
                                               const std::vector<std::vector<s16>>& xSoundTracks = {});
    // Frame n of the counting movie as the encoder is given it: 32-bit pixels, 0xFFRRGGBB, rows from the top.
    static std::vector<u32> DrawCountingFrame(u32 uFrame, u32 uWidth, u32 uHeight);

    // The demo's stream files under the data folder.
    static bool WriteFiles(const std::string& xDataFolder);
};
