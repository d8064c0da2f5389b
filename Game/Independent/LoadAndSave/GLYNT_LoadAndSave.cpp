/*
 * Moves the save record between the core data and the platform's save file, and passes the game's
 * own chunks of a checkpoint save block to whoever reads them. A load decodes the file over a
 * record of defaults and applies the result; a save encodes the core data's record and writes it.
 * Both use the same static byte buffer, with no lock around it, so a load and a save must not
 * overlap. Two file-level flags outlive the calls: one says that settings still wait to be
 * written, the other that the last load refused its file.
 */
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/LoadAndSave/GLYNT_SaveFile.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"

namespace
{
// The interactive music's state in a checkpoint save block.
constexpr u32 MUSIC_STATE_CHUNK = Tevra_MakeChunkID("MMUG");

bool s_bSettingsChanged = false;
bool s_bSaveFileRefused = false;

// The file's bytes; static, so that the 15 KB never sit on the stack.
u8 s_auFileBytes[GLYNT_SaveFile::FILE_SIZE];
} // namespace

bool GLYNT_LoadAndSave::LoadSaveFile(GLYNT_Core_Data& rxCoreData)
{
    // The defaults go in first because a missing file skips Decode and a refused one leaves the
    // record untouched; a complete record reaches ApplySaveData either way.
    GLYNT_SaveData xRecord;
    xRecord.SetDefaults();
    s_bSaveFileRefused = false;
    u32 uSize = 0;
    bool bUsed = false;
    if (GLYNT_Platform::ReadSaveFile(s_auFileBytes, sizeof(s_auFileBytes), uSize))
    {
        bUsed = GLYNT_SaveFile::Decode(s_auFileBytes, uSize, xRecord);
        if (!bUsed)
        {
            // The file is kept as it was, beside the next one, and the front end tells the player.
            const bool bAside = GLYNT_Platform::SetAsideSaveFile();
            Tevra_InputRefusal::Report("Save file %s is damaged or of another version: defaults used%s",
                                       GLYNT_Platform::GetSavePath(), bAside ? ", the file kept as .bad" : "");
            s_bSaveFileRefused = true;
        }
    }
    rxCoreData.ApplySaveData(xRecord);
    // Comes after the apply, so the core data's flag ends clear whatever applying the record did
    // to it. s_bSettingsChanged is not touched here.
    rxCoreData.ClearSettingsChanged();
    rxCoreData.CopyProfileToPlayers();
    return bUsed;
}

bool GLYNT_LoadAndSave::WriteSaveFile(GLYNT_Core_Data& rxCoreData)
{
    // Size 0 means that encoding failed; the platform write is then skipped, so a half-filled
    // buffer never goes to the file.
    const u32 uSize = GLYNT_SaveFile::Encode(rxCoreData.GetSaveData(), s_auFileBytes, sizeof(s_auFileBytes));
    const bool bWritten = uSize != 0 && GLYNT_Platform::WriteSaveFile(s_auFileBytes, uSize);
    if (bWritten)
    {
        rxCoreData.ClearSettingsChanged();
        rxCoreData.ClearProfileChanged();
    }
    else
    {
        Tevra_PlatformLogfile::DebugPrintf("Failed to write the save file %s: settings kept for the next try\n",
                                           GLYNT_Platform::GetSavePath());
        s_bSettingsChanged = true;
    }
    rxCoreData.CopyProfileToPlayers();
    return bWritten;
}

void GLYNT_LoadAndSave::WriteProfileStore(GLYNT_Core_Data& rxCoreData)
{
    rxCoreData.ClearProfileChanged();
}

bool GLYNT_LoadAndSave::SaveIfChanged(GLYNT_Core_Data& rxCoreData)
{
    if (rxCoreData.GetSavingEnabled())
    {
        if (!s_bSettingsChanged && !rxCoreData.GetSettingsChanged())
            return true;
        // Cleared before the write, not after it: WriteSaveFile raises it again on failure, and a
        // later clear would lose that retry.
        s_bSettingsChanged = false;
        return WriteSaveFile(rxCoreData);
    }
    if (rxCoreData.GetProfileChanged())
        WriteProfileStore(rxCoreData);
    return true;
}

namespace
{
// Holds a single reader: registering another replaces it.
struct GameChunkReader
{
    u32 uType = 0;
    GLYNT_LoadAndSave::ChunkReader pfnRead = nullptr;
} s_xGameChunk;
} // namespace

void GLYNT_LoadAndSave::SetGameChunkReader(u32 uType, ChunkReader pfnRead)
{
    s_xGameChunk.uType = uType;
    s_xGameChunk.pfnRead = pfnRead;
}

bool GLYNT_LoadAndSave::LoadUnknownChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream)
{
    // Asked before the music, so a reader registered for the music's type would take that chunk
    // instead.
    if (s_xGameChunk.pfnRead && rxHeader.m_uType == s_xGameChunk.uType)
        return s_xGameChunk.pfnRead(rxHeader, rxStream);
    if (rxHeader.m_uType != MUSIC_STATE_CHUNK)
    {
        Tevra_InputRefusal::Report("Unhandled chunk type %c%c%c%c", TEVRA_CHUNK_TYPE_CHARS(rxHeader.m_uType));
        return false;
    }
    if (!rxStream.GetNewChunkHeader(rxHeader, TEVRA_CHUNK_HEADER_BYTES))
        return false;
    // The music reads its state from the whole chunk, header included, where the stream lies in memory; a state
    // it refuses leaves the music as it is.
    if (const u8* pucBody = rxStream.GetCurrentPointer())
        Tevra_MetaMusic_System::LoadFromSaveBlock(pucBody - TEVRA_CHUNK_HEADER_BYTES,
                                                  static_cast<u32>(rxHeader.m_iSize));
    // Runs whether or not the music took anything, so the result tells of the stream alone.
    return rxStream.EndChunkRead(false);
}

bool GLYNT_LoadAndSave::GetSettingsChanged()
{
    return s_bSettingsChanged;
}

void GLYNT_LoadAndSave::SetSettingsChanged(bool bChanged)
{
    s_bSettingsChanged = bChanged;
}

bool GLYNT_LoadAndSave::WasSaveFileRefused()
{
    return s_bSaveFileRefused;
}

void GLYNT_LoadAndSave::ClearSaveFileRefused()
{
    s_bSaveFileRefused = false;
}
