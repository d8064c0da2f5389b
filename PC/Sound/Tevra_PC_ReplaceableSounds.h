#pragma once
// Tevra_PC_ReplaceableSounds: sounds (spoken dialogue) whose data stays in the resource file that lists them until
// it is wanted. The resource file's replaceable-sound table (read by the PC resource reader) names the file and,
// per sound ID, where its RIFF WAVE image lies in it; the sound system registers each ID without data. Load brings
// one sound's data in, Replace lets one go and brings another in its place, so that only a few are resident; every
// level reset lets them all go.

#include "Independent/Core/Tevra_Types.h"

class Tevra_PC_ReplaceableSounds
{
public:
    static constexpr u32 INVALID_BYTE_OFFSET = 0xFFFFFFFFu;
    static constexpr u32 MAX_FILE_NAME_CHARS = 260;

    // A second table in one run is reported ("Replaceable sounds loaded twice?") and takes the place of the first.
    static void Initialise(u32 uCount, const char* pcFileName);
    // Registers the sound ID with the sound system and keeps where its data lies; false for a size of 0 or an ID
    // the sound system refuses.
    static bool AddSound(u32 uSoundID, u32 uByteOffset, u32 uSize);
    static bool Load(s32 iLoadedIndex);
    static bool Replace(s32 iExistingLoadedIndex, s32 iNewLoadedIndex);
    static void UnloadAll();
    static void Shutdown();

    static bool IsInMemory(s32 iLoadedIndex);
    static const char* GetFileName();
};
