#pragma once
// GLYNT_Entity_Factory: the game's factory of level-file entities. The engine offers it each entity record it reads
// on the machine that runs the server (and, on any machine, the records of breakable glass, whose server half lives
// on clients too); the factory builds the server half of the record's classification, or declines so that the
// engine builds its own kind or reports "Unknown entity type".
//
// Every classification the game takes has a slot in one table (GLYNT_Entity_Factory.cpp). A slot holds the builder
// of the class that serves it; while that class does not exist yet the slot is empty and the factory declines the
// record, so the engine's report names what is missing. Filling a slot is one line of the table.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;
struct Tevra_Chunk_Header;

class GLYNT_Entity_Factory
{
public:
    // Builds the server half of one record (the GUID is the record's; the stream is the record's data).
    using Builder = void (*)(u32 uGuid, Tevra_Chunk_Stream& rxRecord);

    struct Slot
    {
        u16 uClassification;
        const char* pcClass; // the class that serves the classification
        Builder pfnBuild;    // null while that class is not built
    };

    // The entity-chunk hook: true when the record's classification has a filled slot (the entity was built, or its
    // record was refused with a report), false when the factory declines it.
    static bool CreateServerEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord);

    // The slot of a classification; null when the game takes no such classification (0x8015 among them).
    static const Slot* FindSlot(u16 uClassification);
    // The whole table, in classification order.
    static const Slot* GetSlots(u32& ruCount);
};
