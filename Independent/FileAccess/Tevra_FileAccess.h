#pragma once
// The engine's only way to read its resource files: the chunk loaders open a file by name, read it in typed pieces
// (bytes, skips, padded strings, lines), switch to decoded reading when the file turns out to be compressed, and
// close it. Handles are small integers; per handle the layer keeps the file name, the number of bytes delivered
// since the open and the decoder. The bytes come from the platform layer. Resources are loaded one file after
// another: one file can be open at a time.
//
// Every handle, count and string is checked before use: an invalid handle or count is reported and refused.

#include "Independent/Core/Tevra_Types.h"

class Tevra_HuffmanReader;

class Tevra_FileAccess
{
public:
    static constexpr u32 MAX_FILE_NAME_CHARS = 256;     // including the terminator
    static constexpr u32 MAX_STRING_CHARS = 512;        // the longest string ReadString keeps
    static constexpr u32 NULL_STRING_WORD = 0x00FFFF00; // bytes 00 FF FF 00 stand for a missing string
    static constexpr u32 SKIP_PIECE_BYTES = 1024;       // compressed skips decode through a buffer of this size

    // Creates the handle list and the decoders and initialises the platform layer; first call of engine start-up.
    static void Initialise();
    // Reports a file still open (and closes it), then releases everything.
    static void Shutdown();
    static bool IsInitialised();
    // True while one more file can be opened beside those open now.
    static bool HasFreeHandle();

    // Opens a file (memory-mapped); returns the handle or -1. The flags are not used.
    static s32 Open(const char* pcPath, u32 uFlags = 0);
    // Loads the whole file in the background; reads are refused until GetAsyncStatus() gives 2.
    static s32 OpenAsync(const char* pcPath);
    // Not available on this platform: reports and returns -1.
    static s32 OpenFromMemory(const void* pAddress, u32 uSize);
    // 0 failed, 1 still loading, 2 loaded.
    static s32 GetAsyncStatus(s32 iFileHandle);

    // Reads exactly iNumBytes bytes (decoded when the file is compressed); false when fewer came.
    static bool Read(s32 iFileHandle, void* pDestination, s32 iNumBytes);
    // Moves on by iNumBytes bytes (decoding them when compressed).
    static bool Skip(s32 iFileHandle, s32 iNumBytes);

    // Reads a chunk string: 4 bytes at a time up to the word holding its NUL. Returns the shared string buffer
    // (valid until the next string read), or null for the no-string word 00 FF FF 00 or a failed read. The length
    // is the count of characters before the NUL; the word count is the number of 4-byte words the string took.
    // A string longer than 512 characters is reported, cut to 512, and the rest of it is skipped up to its
    // terminating word, so the next read starts after it.
    static const char* ReadString(s32 iFileHandle, u32* puLength = nullptr, u32* puNumWords = nullptr);
    // The result of the last ReadString() with its length and word count.
    static const char* GetLastString(u32* puLength, u32* puNumWords);
    // Reads one line a byte at a time: a carriage return is dropped, a line feed or NUL ends it, at most
    // uBufferSize - 1 characters are stored. Returns the number stored.
    static u32 ReadLine(s32 iFileHandle, char* pcBuffer, u32 uBufferSize);

    static void Close(s32 iFileHandle, u32 uFlags = 0);

    static const char* GetFileName(s32 iFileHandle);
    // Bytes delivered since the open (decoded bytes for a compressed file).
    static u32 GetPosition(s32 iFileHandle);
    // Sets the count only; the file does not move.
    static void SetPosition(s32 iFileHandle, u32 uPosition);
    // The size of the data read through the handle: the file's size, or the decoded size once compressed.
    static u32 GetSize(s32 iFileHandle);

    // From now on reads and skips go through the handle's decoder, started on the file from its current place.
    // Returns the decoder, or null when the compressed data's package is refused.
    static Tevra_HuffmanReader* SetCompressed(s32 iFileHandle);
    static bool IsCompressed(s32 iFileHandle);
};
