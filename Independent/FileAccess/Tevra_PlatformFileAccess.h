#pragma once
// What file access asks of the platform: the reads of resource files and the resolution of the engine's paths.
// Declarations only: the platform layer (PC/FileAccess) implements them.

#include "Independent/Core/Tevra_Types.h"

// Files that can be open at once: resources are loaded one file after another.
constexpr s32 TEVRA_MAX_OPEN_FILES = 1;

// The platform layer under the engine's file access. A resource file is opened either as a read-only memory
// mapping, read through a sliding window of at most 32 MiB, or as an asynchronous whole-file load into memory by
// a short-lived reader thread. Handles are the engine file layer's; there is one record per handle.
class Tevra_PlatformFileAccess
{
public:
    static constexpr u32 WINDOW_BYTES = 0x2000000;  // 32 MiB: the largest mapped view
    static constexpr u32 ASYNC_PIECE_BYTES = 4096;  // the reader thread's read size
    static constexpr u32 MAX_NAME_CHARS = 256;      // the name kept for reports, terminator included

    enum eAsyncStatus : s32
    {
        ASYNC_FAILED = 0,
        ASYNC_LOADING = 1,
        ASYNC_LOADED = 2,
    };

    // Marks every record free.
    static void Initialise();
    // Reports (and closes) every file still open.
    static void Shutdown();

    // Memory-mapped open; false when the file is missing, empty or cannot be mapped.
    static bool Open(s32 iHandle, const char* pcPath);
    // Not available on this platform: always false.
    static bool OpenFromMemory(s32 iHandle, const void* pAddress, u32 uSize);

    // Copies the next uNumBytes bytes; false (and nothing read) when they pass the end of the file.
    static bool Read(s32 iHandle, void* pDestination, u32 uNumBytes);
    // Moves the read position on; a later read past the end fails.
    static bool Skip(s32 iHandle, u32 uNumBytes);

    // 0 failed, 1 still loading, 2 loaded.
    static s32 GetAsyncStatus(s32 iHandle);

    static bool Close(s32 iHandle);

    // True when the path names a readable regular file. It takes no handle, so it also answers while a resource
    // file is open.
    static bool FileExists(const char* pcPath);

    // The open file's size and read position in bytes (0 for a free or invalid handle).
    static u64 GetFileSize(s32 iHandle);
    static u64 GetReadPosition(s32 iHandle);
    static bool IsOpen(s32 iHandle);

    // Diagnostics: called by the reader thread after each piece it has read (index from 0). Tests use it to
    // hold a load in flight.
    using ReadPieceHook = void (*)(u32 uPiece);
    static void SetReadPieceHook(ReadPieceHook pfnHook);
};

// Asynchronous whole-file load: the file is read into a buffer by its own thread; reads are refused until the
// status turns to loaded.
bool PlatformFileAccess_LoadAsync(s32 iHandle, const char* pcPath);

// Paths as the engine writes them ("Environments\\Level.lvl", "Logfiles\\Memory.txt") name files on a file system
// that ignores case and takes either separator. Here the separators become '/', relative paths are taken under
// the data root (the executable's folder, which the entry point makes the current directory), and each component
// is matched without case against what exists, so that every spelling of a name reaches the one file.
class Tevra_PlatformPath
{
public:
    static constexpr u32 MAX_PATH_CHARS = 1024; // a resolved path, including the terminator

    // The folder relative paths are resolved under; null or empty means the current directory.
    static void SetDataRoot(const char* pcFolder);
    static const char* GetDataRoot();

    // Resolves a path into pcOut (uOutSize characters including the terminator). A component that exists with
    // the given spelling is kept; otherwise the first entry of its folder that matches it without case is taken;
    // when none does (a file about to be created) the rest of the path is kept as given. False when the path is
    // null or the result does not fit.
    static bool Resolve(const char* pcPath, char* pcOut, u32 uOutSize);
};
