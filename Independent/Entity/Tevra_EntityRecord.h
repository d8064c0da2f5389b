#pragma once
// Checks shared by the readers of entity records (the bodies of ENTI chunks, Tevra_Chunk_Entity). A record comes
// from a level file or a saved game: every count it holds is checked against the bytes the record still has
// before storage is made for it. A reader that meets a record it cannot take gives the record up (the stream's
// error state); the factory then reports the record and refuses the entity, and the level goes on loading.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;
class Tevra_Message;

namespace Tevra_EntityRecord
{
// Bytes left to read in the record; a stream that cannot say counts as holding enough.
u32 GetBytesLeft(Tevra_Chunk_Stream& rxRecord);
// True when the count is not negative and its entries fit in the bytes left; otherwise the record is reported
// ("<what> count <n> does not fit the record") and given up.
bool CheckCount(Tevra_Chunk_Stream& rxRecord, s64 iCount, u32 uEntryBytes, const char* pcWhat);
// Reads a size-prefixed block (s32 n, then n bytes) and skips it; a size that does not fit gives the record up.
void SkipSizedBlock(Tevra_Chunk_Stream& rxRecord);
// Reads the record's s32 version word into riVersion. A version outside iOldest..iNewest has a layout this reader
// cannot guess: it is reported (pcReport) and the record given up. False when the record is given up.
bool ReadVersion(Tevra_Chunk_Stream& rxRecord, s32 iOldest, s32 iNewest, s32& riVersion, const char* pcReport);
// Reports an entity whose record was given up: "Bad record for entity type <type> (Guid <guid>) - refused". The
// caller then destroys (or does not build) the entity.
void ReportBadRecord(u32 uClassification, u32 uGuid);
// Gives the record up: it cannot be taken.
void Refuse(Tevra_Chunk_Stream& rxRecord);
// Whether the record was given up or read past its end.
bool IsRefused(const Tevra_Chunk_Stream& rxRecord);

// The little-endian u32 that a logic message's data starts with (a key, an index, a GUID); false, reported,
// when the data is shorter.
bool ReadMessageWord(const Tevra_Message& xMessage, u32& ruWord);
} // namespace Tevra_EntityRecord
