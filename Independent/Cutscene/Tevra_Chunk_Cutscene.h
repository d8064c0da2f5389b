#pragma once
// The readers of the cutscene chunks (layout in Tevra_CutsceneChunkFormat.h) into the loaded cutscene records
// (Tevra_CutsceneRecords.h). A small loading context ties each chunk to the cutscene and actor read last: a
// refused CUTS leaves none, so the chunks after it are refused too.
//
// What the file says is checked before it is kept: a count that does not fit the chunk, an index past the list
// it indexes, a chunk beyond the counts its CUTS or CTAC declared, an unknown kind, a track without a pivot, a
// name list wider than its chunk, a second cutscene of a name already loaded or a soundtrack name that leaves
// its folder refuses the chunk with a report; the chunks before it stay loaded.

#include "Independent/Core/Tevra_Types.h"

#include <string>

struct Tevra_Chunk_Header;
struct Tevra_CutsceneRecord;

class Tevra_Chunk_Cutscene
{
public:
    // The loader's forms.
    static bool ProcessCutscene(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessActor(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessTrack(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessAttachment(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessEvent(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

    // Bodies in memory.
    static bool ProcessCutscene(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ProcessActor(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ProcessTrack(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ProcessAttachment(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ProcessEvent(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);

    // Installs (or removes) the five readers in the chunk loader.
    static void RegisterReaders(bool bRegister);

    // The cutscenes loaded so far, in load order.
    static u32 GetNumberOfCutscenes();
    static const Tevra_CutsceneRecord* GetCutscene(u32 uIndex);
    static const Tevra_CutsceneRecord* FindCutscene(u32 uNameHash);
    // Forgets every loaded cutscene and the loading context (level reset).
    static void Reset();

    // True when a soundtrack name names a file inside the soundtrack folder: relative, without a ".." part or a
    // drive. Either slash separates parts.
    static bool IsSoundTrackNameInsideFolder(const std::string& xName);
};
