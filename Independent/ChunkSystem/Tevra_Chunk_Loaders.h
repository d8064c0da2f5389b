#pragma once
// Resource files and chunk dispatch. All data the game loads comes in chunk files: the loader opens one, checks
// its magic ("Tevra" in any case, or "TevraCmp" for the compressed form, which switches the file layer to decoded
// reading), and hands every chunk to the reader that owns its type. The engine knows 65 chunk types (their header
// lengths are in Tevra_ChunkFormat.h); each system registers the reader of its types, and every other type goes
// to one hook that the game installs. While a file loads, a loading bar can advance with the bytes read.
//
// A file is refused when it is missing, has no magic, or its chunk list is malformed: cut short, a chunk whose
// size does not fit, or a reader that read past its chunk's end. The chunks before the fault have reached their
// readers; the load reports false.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;
class Tevra_Chunk_FileReader;
class Tevra_ProgressBarBase;

// A chunk reader: the loader has read the header (common 16 bytes and the type's extension); the reader reads
// the body through the file layer (or a Tevra_Chunk_FileReader it makes on the handle). True says the chunk was
// understood: bytes it left unread are then reported; after false they are skipped silently.
using Tevra_Chunk_Reader = bool (*)(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

// The game's hook for types the engine does not know. It gets the header with only its type read and the
// stream; for a type it reads it calls GetNewChunkHeader itself with the length its type needs, reads the body
// and returns true; for any other type it returns false without touching the stream.
using Tevra_Chunk_UnknownChunkHandler = bool (*)(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_FileReader& rxStream);

class Tevra_Chunk_Loaders
{
public:
    // Opens, loads and closes a file. False when it cannot be opened, is no chunk file or is malformed.
    static bool LoadFile(const char* pcPath);
    // The same with a flag for the file layer's open and close.
    static bool LoadFileEx(const char* pcPath, u32 uFlags);
    // Loads an already open file (the caller closes it), with the load depth counted.
    static bool LoadOpenFile(s32 iFileHandle);
    // The load itself, without depth counting.
    static bool LoadFromHandle(s32 iFileHandle);

    // Installs the reader of a known type (null removes it). False for a type the engine does not know. The
    // container's own types are registered from the start; the localised text registers its types as the program
    // starts, the other systems when they start.
    static bool RegisterChunkReader(u32 uType, Tevra_Chunk_Reader pfnReader);
    static Tevra_Chunk_Reader GetChunkReader(u32 uType);
    // The game's hook; installed once during its start-up.
    static void SetUnknownChunkHandler(Tevra_Chunk_UnknownChunkHandler pfnHandler);

    // The loading bar: its progress runs from its value when the outermost load begins to fEndValue as the file
    // is read; after each visible change the frame is redrawn (begin frame, callback, bar, end frame).
    static void EnableLoadingBar(Tevra_ProgressBarBase* pxBar, f32 fEndValue, void (*pfnCallback)(f32 fProgress));
    static void DisableLoadingBar();
    // The renderer's frame calls around a redraw of the bar.
    static void SetLoadingBarFrameHooks(void (*pfnBeginFrame)(), void (*pfnEndFrame)());
    // The byte count the position is measured against (0 or less: the bar does not move).
    static void SetLoadTotalSize(u32 uTotalSize);
    static void UpdateLoadingBar(u32 uPosition);
    static void UpdateLoadingBarFromFile(s32 iFileHandle);

    // -1 when no load runs; 0 for the outermost load.
    static s32 GetLoadDepth();

    // Called by a reader that found its chunk unusable (data that would leave what it loads broken, after it has
    // reported why): the load stops after this chunk and reports false.
    static void RefuseFile();

    // The PADD reader: skips the body.
    static bool ProcessPadding(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
};
