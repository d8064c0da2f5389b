#pragma once
// Tevra_Chunk_Navigation: the reader of the level's NAV1 chunk (layout in Tevra_NavigationChunkFormat.h), which
// hands the waypoint graph to Tevra_AI_Navigation_System.
//
// Everything is read into a graph of its own and checked before the navigation system takes it: a waypoint count
// above 65535, per-waypoint counts that do not add up to the connection or reference totals, a connection target,
// coverpoint reference or tree child outside its range, a box code above 128, a waypoint centre or radius or a
// connection cost that is no usable number (a cost below 0 would let a search loop), a section that does not fit
// in the body, a version above 11 or a second NAV1 in one level refuse the chunk whole with one report, and the
// level has no graph. The level plays on: a refused chunk never stops the load.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;
class Tevra_Chunk_Stream;

class Tevra_Chunk_Navigation
{
public:
    // Reads one NAV1 chunk whose 24-byte header has been read; the stream is at the body's start. False refuses
    // the chunk (reported; nothing loaded).
    static bool Process(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream);
    // The chunk loader's form: the body from the open file through a stream over it.
    static bool ProcessFile(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

    static void RegisterChunkReader();
    static void UnregisterChunkReader();
};
