#pragma once
// Reading and writing the save file, and the settings-changed flag the options screens raise. The game reads
// the save file as the last step of its start, and writes it when the options screens close with changed
// settings and at shut-down.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Core_Data;
class Tevra_Chunk_Stream;
struct Tevra_Chunk_Header;

class GLYNT_LoadAndSave
{
public:
    // Fills a record with the defaults, takes the save file's record over it when the file is sound (a missing,
    // foreign or damaged file leaves the defaults), applies it to the core data, clears the settings-changed
    // flag and copies the current profile's settings to the players. True when the file was used.
    static bool LoadSaveFile(GLYNT_Core_Data& rxCoreData);
    // Writes the core data's save record. On success the changed flags are cleared; a failed write is reported
    // and leaves every changed flag set, so that the next save step tries again. The current profile's settings
    // are copied to the players either way.
    static bool WriteSaveFile(GLYNT_Core_Data& rxCoreData);
    // The platform's profile store (nothing to do on the PC); clears the profile-changed flag.
    static void WriteProfileStore(GLYNT_Core_Data& rxCoreData);
    // The save step of the options screens and of shut-down: while saving is enabled and anything changed (this
    // flag or the core data's settings), clears this flag and writes the save file; while saving is disabled and
    // the profile changed, only the profile store runs. False when a write failed.
    static bool SaveIfChanged(GLYNT_Core_Data& rxCoreData);

    // The game's chunks in a checkpoint save block, handed over by the engine's reader with only their type read.
    // The music-state chunk (type "MMUG") is taken: the rest of its 16-byte header is read, the interactive music
    // restores its state from it (a state it refuses is reported and left), and the stream then stands at the next
    // chunk. Any other type is refused with a report ("Unhandled chunk type"), as is a music chunk whose size does
    // not fit.
    static bool LoadUnknownChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream);
    // A chunk of the game's own that a system above reads (the players' intelligence): handed over as the music's
    // is, with only its type read. Null: none.
    using ChunkReader = bool (*)(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream);
    static void SetGameChunkReader(u32 uType, ChunkReader pfnRead);

    // The last LoadSaveFile found a file it could not use (moved aside to ".bad"); the front end says so once.
    static bool WasSaveFileRefused();
    static void ClearSaveFileRefused();

    // Raised by the options screens when they apply a change; the save step clears it before it writes.
    static bool GetSettingsChanged();
    static void SetSettingsChanged(bool bChanged);
};
