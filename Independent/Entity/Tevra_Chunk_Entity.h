#pragma once
// Tevra_Chunk_Entity: entity chunks into entities, and entities back into saved games.
//
// A level's entity file holds one ENTI chunk per placed entity and SMSG chunks with the editor-wired message
// blocks; the SMSG chunks come first, so the message sets are filled before any entity sends. A saved game holds
// one ENTI chunk per live server half and, when delayed static messages wait, one SMGM chunk. The layouts are in
// Tevra_EntityChunkFormat.h.
//
// Building an entity from its record: on the server its server half (a GUID that already has one is refused with
// its whole record), and unless the machine is a dedicated server its client half; the game's factory is asked
// first, then the engine's. Records are read through bounded streams over the chunk's body: a record shorter than
// its kind expects is reported by the stream and never read past, and a record its kind cannot take (a count that
// does not fit, a record cut short) is reported and its entity refused; the level goes on loading.
//
// The entity system also installs the reader of the level's start positions (STPS, Tevra_StartPositions).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;
class Tevra_Entity_Server;
class Tevra_SaveBlock;
struct Tevra_Chunk_Header;

class Tevra_Chunk_Entity
{
public:
    // The engine's kinds that live above the entity floor (the placed particle effect, the cutscene controller) are
    // built by makers the start-up installs (Tevra_EngineLinks, the cutscene system): the server half for its GUID,
    // the client half for the pending client GUID; each reports and destroys what its record refuses. Without makers
    // such records are refused as unknown. A null maker of one half leaves that half unmade.
    using ServerKindMaker = void (*)(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    using ClientKindMaker = void (*)(Tevra_Chunk_Stream& rxRecord);
    static constexpr u32 MAX_KIND_MAKERS = 4;
    // Both null takes the classification's makers back. False when the table is full.
    static bool SetKindMakers(u16 uClassification, ServerKindMaker pfnServer, ClientKindMaker pfnClient);

    // The chunk dispatch's readers of ENTI and SMSG (the entity system installs them while it runs).
    static void RegisterChunkReaders();
    static void UnregisterChunkReaders();

    // ENTI from a file: the body is read into temporary storage and built; false when it cannot be read.
    static bool ReadEntityChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // Builds the halves of one record (a read ENTI header and its body). A refused record is reported; the load
    // goes on (true).
    static bool CreateEntity(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    // Writes one server half into a saved game; nothing for a kind with nothing to save. False when the save block
    // could not take it.
    static bool WriteEntity(Tevra_Entity_Server* pxEntity, Tevra_SaveBlock& rxSaveBlock);

    // SMSG from a file, and from its body in memory. False when the chunk is refused (an unknown set, a count
    // the chunk cannot hold, records that run past its end); a refused set is left empty.
    static bool ReadStaticMessages(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ReadStaticMessages(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);

    // SMGM: written only when delayed messages wait; read from a stream whose chunk header has been read.
    static bool WriteStaticMessageState(Tevra_Chunk_Stream& rxStream);
    static bool ReadStaticMessageState(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream);
};
