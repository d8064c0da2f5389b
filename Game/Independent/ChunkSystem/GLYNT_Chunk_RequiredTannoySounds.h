#pragma once
// The reader of the sounds a level needs ("rqts", layout in GLYNT_ChunkFormat.h), and the two flag tables it
// fills: one flag per tannoy sound ID and one per scripted sound ID (IDs 0..999), which the dialogue side asks
// before it loads a sound of either kind.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;
struct Tevra_Chunk_Header;

class GLYNT_Chunk_RequiredTannoySounds
{
public:
    // Version 1: clears both tables, marks them loaded and sets the flag of each listed ID. Any other version is
    // skipped and leaves the tables as they were. A count of 65535 or more, or one that runs past the chunk, is
    // reported and the chunk not taken (the tables as they were); an ID of 1000 or more is reported and passed over.
    // False when the chunk was not read whole.
    static bool Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader);

    static bool AreLoaded();
    static bool IsTannoySoundRequired(u32 uSoundID);
    static bool IsScriptedSoundRequired(u32 uSoundID);
    // Both tables cleared and marked not loaded (a new level).
    static void Reset();
};
