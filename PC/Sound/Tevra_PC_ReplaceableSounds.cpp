/*
 * Keeps a table of where each replaceable sound's data lies in one shared file, and moves that
 * data in and out of the sound device on demand. Initialise must come first, since it sizes the
 * table and stores the file name; AddSound then fills in records without reading any sample data.
 * Load reads one sound through its record, and Replace unloads one sound before loading another.
 * An index with no record falls back to asking the device whether its sound is resident. Shutdown
 * empties both the table and the name, so that Initialise can run again.
 */
#include "PC/Sound/Tevra_PC_ReplaceableSounds.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Sound/Tevra_PlatformSound.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Sound/Tevra_SoundTypes.h"
#include "PC/Sound/Tevra_OpenAL.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// One entry per loaded sound index. The offset and size outlive an unload, so the same sound can
// be loaded again later.
struct ReplaceableRecord
{
    u32 m_uByteOffset = Tevra_PC_ReplaceableSounds::INVALID_BYTE_OFFSET;
    u32 m_uFileSize = 0;
    // Set by Load alone, so a sound loaded whole by other means stays false here even while the
    // device holds its data.
    bool m_bInMemory = false;
};

char s_acReplaceableSoundFile[Tevra_PC_ReplaceableSounds::MAX_FILE_NAME_CHARS] = {};
std::vector<ReplaceableRecord> s_xReplaceableSoundData;

bool ReplaceableIndexValid(s32 iLoadedIndex)
{
    return TEVRA_VERIFY(iLoadedIndex >= 0 && iLoadedIndex < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS,
                        "invalid loaded sound index");
}

// An index the table does not name: the level's content decides which sounds are replaceable, so a sound loaded
// whole answers for itself (its data is in memory) and one with no data at all is refused as the content's fault.
bool HasReplaceableData(s32 iLoadedIndex)
{
    // Does no range check of its own: callers run ReplaceableIndexValid first. The empty test
    // covers calls before Initialise or after Shutdown.
    return !s_xReplaceableSoundData.empty() &&
           s_xReplaceableSoundData[static_cast<size_t>(iLoadedIndex)].m_uByteOffset !=
               Tevra_PC_ReplaceableSounds::INVALID_BYTE_OFFSET;
}

bool ResidentWithoutTable(s32 iLoadedIndex)
{
    if (Tevra_DirectSound::IsSoundLoaded(iLoadedIndex))
        return true;
    Tevra_InputRefusal::Report("Invalid replaceable sound.");
    return false;
}

bool ReplaceableRecordValid(const ReplaceableRecord& rxRecord)
{
    if (!TEVRA_VERIFY(rxRecord.m_uByteOffset != Tevra_PC_ReplaceableSounds::INVALID_BYTE_OFFSET,
                      "Invalid replaceable sound."))
        return false;
    // AddSound turns away a size of 0, so a record with an offset set is expected to have a size
    // too.
    TEVRA_ASSERT(rxRecord.m_uFileSize != 0, "Invalid replaceable sound size.");
    return true;
}
} // namespace

void Tevra_PC_ReplaceableSounds::Initialise(u32, const char* pcFileName)
{
    TEVRA_ASSERT(std::strlen(s_acReplaceableSoundFile) == 0, "Replaceable sounds loaded twice?");
    std::snprintf(s_acReplaceableSoundFile, sizeof(s_acReplaceableSoundFile), "%s", pcFileName ? pcFileName : "");
    // The table takes the full index range, not the count passed in, so an index accepted by
    // ReplaceableIndexValid always fits once the table exists.
    s_xReplaceableSoundData.assign(TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS, ReplaceableRecord{});
}

bool Tevra_PC_ReplaceableSounds::AddSound(u32 uSoundID, u32 uByteOffset, u32 uSize)
{
    // Tested before RegisterSound, so a refused entry registers nothing.
    if (uSize == 0 || s_xReplaceableSoundData.empty())
        return false;
    const s32 iIndex = Tevra_Sound_System::RegisterSound(static_cast<s32>(uSoundID));
    if (iIndex < 0 || iIndex >= static_cast<s32>(s_xReplaceableSoundData.size()))
        return false;
    s_xReplaceableSoundData[static_cast<size_t>(iIndex)] = ReplaceableRecord{uByteOffset, uSize, false};
    return true;
}

bool Tevra_PC_ReplaceableSounds::Load(s32 iLoadedIndex)
{
    if (!ReplaceableIndexValid(iLoadedIndex))
        return false;
    if (!HasReplaceableData(iLoadedIndex))
        return ResidentWithoutTable(iLoadedIndex);
    ReplaceableRecord& rxRecord = s_xReplaceableSoundData[static_cast<size_t>(iLoadedIndex)];
    // Loading a sound twice succeeds without opening the file again.
    if (rxRecord.m_bInMemory)
        return true;
    if (!ReplaceableRecordValid(rxRecord))
        return false;
    // The bounds test below adds in 64 bits: an offset of 0xFFFFFFF0 and a size of 0x20 would wrap
    // to 0x10 in 32 bits and pass. The && chain then skips to the data only if the range fits, and
    // reads only if the skip worked.
    const s32 iFileHandle = Tevra_FileAccess::Open(s_acReplaceableSoundFile);
    // The file is outside input: gone, it is reported and the sound stays silent.
    if (!Tevra_InputRefusal::Verify(iFileHandle != TEVRA_INVALID_HANDLE, "Failed to open file for replaceable sound."))
        return false;
    // The file is outside input: it may have changed since its table was read.
    const bool bLoaded = static_cast<u64>(rxRecord.m_uByteOffset) + rxRecord.m_uFileSize <=
                             Tevra_FileAccess::GetSize(iFileHandle) &&
                         Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(rxRecord.m_uByteOffset)) &&
                         Tevra_DirectSound::LoadSoundFromResource(iFileHandle, rxRecord.m_uFileSize, iLoadedIndex);
    if (Tevra_InputRefusal::Verify(bLoaded, "Replaceable sound data in %s is damaged.", s_acReplaceableSoundFile))
        rxRecord.m_bInMemory = true;
    // Reached whether or not the read worked, so the handle is closed on both paths.
    Tevra_FileAccess::Close(iFileHandle);
    return bLoaded;
}

bool Tevra_PC_ReplaceableSounds::Replace(s32 iExistingLoadedIndex, s32 iNewLoadedIndex)
{
    if (!ReplaceableIndexValid(iExistingLoadedIndex) || !ReplaceableIndexValid(iNewLoadedIndex))
        return false;
    // Sounds loaded whole have nothing to swap: the new one plays when its data is there.
    if (!HasReplaceableData(iExistingLoadedIndex) || !HasReplaceableData(iNewLoadedIndex))
        return ResidentWithoutTable(iNewLoadedIndex);
    ReplaceableRecord& rxExisting = s_xReplaceableSoundData[static_cast<size_t>(iExistingLoadedIndex)];
    const ReplaceableRecord& rxNew = s_xReplaceableSoundData[static_cast<size_t>(iNewLoadedIndex)];
    TEVRA_ASSERT(rxExisting.m_bInMemory, "Replaced sound not in memory.");
    TEVRA_ASSERT(!rxNew.m_bInMemory, "Sound to replace with is already in memory.");
    // The new record is checked before the unload, so a refusal there leaves the existing sound
    // loaded.
    if (!ReplaceableRecordValid(rxNew) || !Tevra_DirectSound::UnloadSound(iExistingLoadedIndex))
        return false;
    // Cleared before Load, because the old data is already gone: if Load fails, neither sound is
    // in memory and the result is false.
    rxExisting.m_bInMemory = false;
    return Load(iNewLoadedIndex);
}

void Tevra_PC_ReplaceableSounds::UnloadAll()
{
    for (size_t u = 0; u < s_xReplaceableSoundData.size(); ++u)
        if (s_xReplaceableSoundData[u].m_bInMemory)
        {
            Tevra_DirectSound::UnloadSound(static_cast<s32>(u));
            s_xReplaceableSoundData[u].m_bInMemory = false;
        }
}

void Tevra_PC_ReplaceableSounds::Shutdown()
{
    // Must run before the clear, as the table's flags are what tell UnloadAll which indices to
    // release.
    UnloadAll();
    s_xReplaceableSoundData.clear();
    s_xReplaceableSoundData.shrink_to_fit();
    // A sound system started again in the same process reads its table afresh.
    s_acReplaceableSoundFile[0] = '\0';
}

bool Tevra_PC_ReplaceableSounds::IsInMemory(s32 iLoadedIndex)
{
    // A plain query: an index out of range, or no table, gives false without a report.
    return iLoadedIndex >= 0 && static_cast<size_t>(iLoadedIndex) < s_xReplaceableSoundData.size() &&
           s_xReplaceableSoundData[static_cast<size_t>(iLoadedIndex)].m_bInMemory;
}

const char* Tevra_PC_ReplaceableSounds::GetFileName()
{
    return s_acReplaceableSoundFile;
}

void Platform_InitialiseReplaceableSounds(u32 uCount, const char* pcFileName)
{
    Tevra_PC_ReplaceableSounds::Initialise(uCount, pcFileName);
}

bool Platform_AddReplaceableSound(u32 uSoundID, u32 uByteOffset, u32 uSize)
{
    return Tevra_PC_ReplaceableSounds::AddSound(uSoundID, uByteOffset, uSize);
}
