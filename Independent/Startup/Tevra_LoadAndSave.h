#pragma once
// Tevra_LoadAndSave: the running level into a save block and back (checkpoint saves).
//
// A saved level is a chunk file in memory:
//   0   8 bytes  "Tevra   "
//   8   SMGM     the delayed static messages (only while some wait; 16-byte header)
//       ENTI     one per live server half, in classification order, then GUID order (24-byte header)
//       MMUG     the interactive music's last step (16-byte header)
//       ...      the game's own chunks, written by its save hook
//   end 16 zero bytes
//
// Loading walks the chunks in memory after the level has been cleared. Every chunk's size is checked against the
// header it needs and the bytes that are left before anything is read: a size of 0, below the header or past the
// end, a missing end marker and a chunk that none of the readers takes are refused with a report (the blocks are
// the program's own, but a damaged one must not be followed). Entities and states read before a refusal stay.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;
class Tevra_SaveBlock;
struct Tevra_Chunk_Header;

class Tevra_LoadAndSave
{
public:
    // What the game adds to a save, installed by its start-up (a null hook does nothing and succeeds).
    struct ProjectHooks
    {
        // Before anything is written.
        void (*pfnPreSave)() = nullptr;
        // Writes the game's chunks after the engine's; false fails the save.
        bool (*pfnSave)(Tevra_SaveBlock& rxBlock) = nullptr;
        // A chunk the engine does not read, handed over with only its type read; the hook reads the rest of its
        // header and its body (the stream then stands at the next chunk), or refuses it with false.
        bool (*pfnLoadUnknownChunk)(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream) = nullptr;
    };
    static void SetProjectHooks(const ProjectHooks& rxHooks);

    // Writes the level into the block after what it holds (normally the magic of a rewound block). False when the
    // block could not take all of it or the game's hook failed: what was written is then incomplete.
    static bool Save(Tevra_SaveBlock& rxBlock);
    // Reads a saved level back: false for bytes that do not begin with the magic (nothing is cleared then) and for
    // a walk that met a chunk it refused.
    static bool Load(const u8* pucBytes, u32 uSize, bool bClearFirst);
    static bool Load(const Tevra_SaveBlock& rxBlock, bool bClearFirst);
    // Clears the level, then loads the chunk file by path.
    static bool LoadFile(const char* pcPath);
    // Destroys every entity (the local players' client halves stay), forgets the delayed static messages and
    // empties the dynamics pools; a pool still in use after the entities have gone is reported and kept.
    static void ClearLevelState();

    static constexpr u32 MMUG_HEADER_BYTES = 16;
    static constexpr u32 SMGM_HEADER_BYTES = 16;
};
