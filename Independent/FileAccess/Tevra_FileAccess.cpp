/*
 * Puts one handle-based reader over the platform's files and the Huffman decoders. An open takes a
 * handle, passes it to the platform layer and then resets the handle's name, position and
 * compressed flag; that handle indexes the per-handle arrays until Close() frees it. Typed reads
 * end in ReadRaw(), which picks decoder or platform and counts the bytes delivered.
 * SetCompressed() switches a file over in mid-read, and the decoder then pulls its coded bytes
 * through callbacks into the same platform file. Initialise() must come before the opens, and
 * string results live in one buffer shared by all handles.
 */
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cstring>

namespace
{
// Null until Initialise() runs, so it also serves as the test for whether the layer is up.
Tevra_HandleList* s_pxHandleList = nullptr;
char g_aacFileNames[TEVRA_MAX_OPEN_FILES][Tevra_FileAccess::MAX_FILE_NAME_CHARS];
bool g_abFileIsCompressed[TEVRA_MAX_OPEN_FILES];
u32 g_auPositions[TEVRA_MAX_OPEN_FILES];
// One decoder per handle, made in Initialise() and reused by each file opened on that handle.
// SetCompressed() lends it out, but it stays owned here until Shutdown().
Tevra_HuffmanReader* g_apxDecoders[TEVRA_MAX_OPEN_FILES];

// The last string read, shared by all handles.
char s_acString[Tevra_FileAccess::MAX_STRING_CHARS + 1];
u32 s_uStringLength = 0;
// Keeps a missing or failed string apart from an empty one: both have length 0, but
// GetLastString() gives null for the first and "" for the second.
bool s_bStringIsNull = true;

// A compressed file's decoder reads the open platform file itself, past the engine's own position.
bool ReadPlatformFile(s32 iFileHandle, void* pDestination, u32 uNumBytes)
{
    return Tevra_PlatformFileAccess::Read(iFileHandle, pDestination, uNumBytes);
}

u64 GetPlatformBytesLeft(s32 iFileHandle)
{
    return Tevra_PlatformFileAccess::GetFileSize(iFileHandle) - Tevra_PlatformFileAccess::GetReadPosition(iFileHandle);
}

// The list is tested before it is used, so a call made before Initialise() is reported and
// refused. The helpers that index the arrays do not check again, so a public method has to pass
// this first.
bool IsValid(s32 iFileHandle)
{
    return TEVRA_VERIFY(s_pxHandleList && s_pxHandleList->IsValidHandle(iFileHandle) &&
                            s_pxHandleList->IsHandleInUse(iFileHandle),
                        "Invalid file handle.");
}

// Reads up to n bytes through the decoder or the platform layer and counts them; true when all n came.
bool ReadRaw(s32 iFileHandle, void* pDestination, u32 uNumBytes)
{
    if (g_abFileIsCompressed[iFileHandle])
    {
        // The decoder may deliver part of a request. Those bytes still count towards the position
        // although the call fails: 60 bytes out of 100 move it by 60.
        const u32 uRead = g_apxDecoders[iFileHandle]->Read(pDestination, uNumBytes);
        g_auPositions[iFileHandle] += uRead;
        return uRead == uNumBytes;
    }
    // The platform read is all or nothing, so a failure leaves the count unchanged.
    if (!Tevra_PlatformFileAccess::Read(iFileHandle, pDestination, uNumBytes))
        return false;
    g_auPositions[iFileHandle] += uNumBytes;
    return true;
}

s32 TakeHandle(const char* pcPath)
{
    s32 iFileHandle = TEVRA_INVALID_HANDLE;
    if (!TEVRA_VERIFY(s_pxHandleList, "File access is not initialised."))
        return TEVRA_INVALID_HANDLE;
    if (!s_pxHandleList->AllocateHandle(iFileHandle))
    {
        TEVRA_FAIL("Too many files open");
        if (pcPath)
            Tevra_PlatformLogfile::DebugPrintf("Unable to open file \"%s\" (too many files open.)\n", pcPath);
        return TEVRA_INVALID_HANDLE;
    }
    return iFileHandle;
}

// Called once the platform open has succeeded. It clears what the handle's last file left behind,
// so a new file starts uncompressed at position 0.
void Opened(s32 iFileHandle, const char* pcName)
{
    std::strncpy(g_aacFileNames[iFileHandle], pcName, Tevra_FileAccess::MAX_FILE_NAME_CHARS - 1);
    // strncpy writes no terminator when the name fills the space; a longer name is cut to 255
    // characters.
    g_aacFileNames[iFileHandle][Tevra_FileAccess::MAX_FILE_NAME_CHARS - 1] = '\0';
    g_abFileIsCompressed[iFileHandle] = false;
    g_auPositions[iFileHandle] = 0;
}
} // namespace

void Tevra_FileAccess::Initialise()
{
    if (!TEVRA_VERIFY(!s_pxHandleList, "File access is already initialised."))
        return;
    s_pxHandleList = TEVRA_NEW Tevra_HandleList(TEVRA_MAX_OPEN_FILES);
    for (s32 i = 0; i < TEVRA_MAX_OPEN_FILES; ++i)
    {
        g_apxDecoders[i] = TEVRA_NEW Tevra_HuffmanReader();
        g_abFileIsCompressed[i] = false;
        g_auPositions[i] = 0;
        g_aacFileNames[i][0] = '\0';
    }
    s_bStringIsNull = true;
    s_uStringLength = 0;
    Tevra_PlatformFileAccess::Initialise();
}

void Tevra_FileAccess::Shutdown()
{
    if (!TEVRA_VERIFY(s_pxHandleList, "File access is not initialised."))
        return;
    // The platform layer reports any file still open (and closes it).
    Tevra_PlatformFileAccess::Shutdown();
    for (s32 i = 0; i < TEVRA_MAX_OPEN_FILES; ++i)
        TEVRA_DELETE(g_apxDecoders[i]);
    TEVRA_DELETE(s_pxHandleList);
}

bool Tevra_FileAccess::IsInitialised()
{
    return s_pxHandleList != nullptr;
}

bool Tevra_FileAccess::HasFreeHandle()
{
    // Compares the handles in use with the list's size. With TEVRA_MAX_OPEN_FILES at 1 this is
    // true only while nothing is open, and it is quietly false before Initialise().
    return s_pxHandleList && s_pxHandleList->GetCount() < s_pxHandleList->GetSize();
}

s32 Tevra_FileAccess::Open(const char* pcPath, u32 uFlags)
{
    if (!TEVRA_VERIFY(pcPath, "No file name given."))
        return TEVRA_INVALID_HANDLE;
    const s32 iFileHandle = TakeHandle(pcPath);
    if (iFileHandle == TEVRA_INVALID_HANDLE)
        return TEVRA_INVALID_HANDLE;
    if (!Tevra_PlatformFileAccess::Open(iFileHandle, pcPath))
    {
        // A failed open must give its handle back; with a single handle in the list, keeping it
        // would block the opens that follow.
        s_pxHandleList->FreeHandle(iFileHandle);
        return TEVRA_INVALID_HANDLE;
    }
    Opened(iFileHandle, pcPath);
    return iFileHandle;
}

s32 Tevra_FileAccess::OpenAsync(const char* pcPath)
{
    if (!TEVRA_VERIFY(pcPath, "No file name given."))
        return TEVRA_INVALID_HANDLE;
    const s32 iFileHandle = TakeHandle(pcPath);
    if (iFileHandle == TEVRA_INVALID_HANDLE)
        return TEVRA_INVALID_HANDLE;
    // Success here means only that the load was started. The handle is returned while the data may
    // still be on its way, so callers poll GetAsyncStatus() before they read.
    if (!PlatformFileAccess_LoadAsync(iFileHandle, pcPath))
    {
        s_pxHandleList->FreeHandle(iFileHandle);
        return TEVRA_INVALID_HANDLE;
    }
    Opened(iFileHandle, pcPath);
    return iFileHandle;
}

s32 Tevra_FileAccess::OpenFromMemory(const void* pAddress, u32 uSize)
{
    const s32 iFileHandle = TakeHandle(nullptr);
    if (iFileHandle == TEVRA_INVALID_HANDLE)
        return TEVRA_INVALID_HANDLE;
    if (!Tevra_PlatformFileAccess::OpenFromMemory(iFileHandle, pAddress, uSize))
    {
        s_pxHandleList->FreeHandle(iFileHandle);
        TEVRA_FAIL("platform can't open from memory");
        return TEVRA_INVALID_HANDLE;
    }
    Opened(iFileHandle, "memory file");
    return iFileHandle;
}

s32 Tevra_FileAccess::GetAsyncStatus(s32 iFileHandle)
{
    if (!IsValid(iFileHandle))
        return Tevra_PlatformFileAccess::ASYNC_FAILED;
    return Tevra_PlatformFileAccess::GetAsyncStatus(iFileHandle);
}

bool Tevra_FileAccess::Read(s32 iFileHandle, void* pDestination, s32 iNumBytes)
{
    if (!IsValid(iFileHandle))
        return false;
    // A count of 0 is reported and fails here, unlike in Skip(); a null destination is refused
    // without a report.
    if (!TEVRA_VERIFY(iNumBytes > 0, "Invalid number of bytes requested.") || !pDestination)
        return false;
    return ReadRaw(iFileHandle, pDestination, static_cast<u32>(iNumBytes));
}

bool Tevra_FileAccess::Skip(s32 iFileHandle, s32 iNumBytes)
{
    if (!IsValid(iFileHandle))
        return false;
    // A count of 0 is reported but still succeeds, since there is nothing to move over; a negative
    // count fails.
    if (!TEVRA_VERIFY(iNumBytes > 0, "Invalid number of bytes specified."))
        return iNumBytes == 0;
    u32 uLeft = static_cast<u32>(iNumBytes);
    if (g_abFileIsCompressed[iFileHandle])
    {
        // Coded data has no direct way to a later decoded byte, so the skipped bytes are decoded
        // and thrown away. A skip of 2500 goes as 1024, 1024 and 452; if a piece fails, the
        // position keeps what was decoded up to then.
        u8 aucScratch[SKIP_PIECE_BYTES];
        while (uLeft > 0)
        {
            const u32 uPiece = uLeft < SKIP_PIECE_BYTES ? uLeft : SKIP_PIECE_BYTES;
            if (!ReadRaw(iFileHandle, aucScratch, uPiece))
                return false;
            uLeft -= uPiece;
        }
        return true;
    }
    // The count must stay a 32-bit byte count; the platform layer refuses the next read past the end.
    if (uLeft > 0xFFFFFFFFu - g_auPositions[iFileHandle] || !Tevra_PlatformFileAccess::Skip(iFileHandle, uLeft))
        return false;
    g_auPositions[iFileHandle] += uLeft;
    return true;
}

const char* Tevra_FileAccess::ReadString(s32 iFileHandle, u32* puLength, u32* puNumWords)
{
    if (puLength)
        *puLength = 0;
    if (puNumWords)
        *puNumWords = 0;
    // The shared result is reset before the handle is checked, so after a refused call
    // GetLastString() gives null and not the string before it.
    s_bStringIsNull = true;
    s_uStringLength = 0;
    s_acString[0] = '\0';
    if (!IsValid(iFileHandle))
        return nullptr;

    u32 uLength = 0;
    u32 uWords = 0;
    bool bTerminated = false;
    bool bFailed = false;
    // Whole words are read, so the file stays on the 4-byte padding of its strings. The limit of
    // 512 is a multiple of 4: the last word fills bytes 508 to 511 and leaves the extra byte for
    // the terminator.
    while (uLength < MAX_STRING_CHARS)
    {
        if (!ReadRaw(iFileHandle, s_acString + uLength, 4))
        {
            bFailed = true;
            break;
        }
        ++uWords;
        const void* pNul = std::memchr(s_acString + uLength, '\0', 4);
        // The bytes "abc" NUL give length 3 from one word. "abcd" has no NUL in its first word, so
        // a second is read, giving length 4 and two words.
        if (pNul)
        {
            uLength = static_cast<u32>(static_cast<const char*>(pNul) - s_acString);
            bTerminated = true;
            break;
        }
        uLength += 4;
    }
    if (!bTerminated && !bFailed)
    {
        // A file's string is outside input: cut and reported, never asserted.
        Tevra_InputRefusal::Report("String was too long to read into buffer");
        // The rest of the string is passed over up to its terminating word, so the next read is in step.
        u8 aucWord[4];
        // These words go into a scratch buffer, so the 512 characters already kept stay intact.
        // They still count as words of the string, and running out of data here makes the whole
        // read fail.
        for (;;)
        {
            if (!ReadRaw(iFileHandle, aucWord, 4))
            {
                bFailed = true;
                break;
            }
            ++uWords;
            if (std::memchr(aucWord, '\0', 4))
                break;
        }
        uLength = MAX_STRING_CHARS;
    }
    if (puNumWords)
        *puNumWords = uWords;
    if (bFailed)
    {
        s_acString[0] = '\0';
        return nullptr;
    }
    s_acString[uLength] = '\0';
    // The no-string word begins with a NUL, so it arrives here with length 0 and its four bytes
    // still whole in the buffer, ready to compare. An empty string padded with zeros reads as 0
    // instead and is returned as "".
    if (uWords == 1 && Tevra_ReadLE32(reinterpret_cast<const u8*>(s_acString)) == NULL_STRING_WORD)
    {
        s_acString[0] = '\0';
        return nullptr;
    }
    s_uStringLength = uLength;
    s_bStringIsNull = false;
    if (puLength)
        *puLength = uLength;
    return s_acString;
}

const char* Tevra_FileAccess::GetLastString(u32* puLength, u32* puNumWords)
{
    // The same word count as ReadString gives: the characters and their NUL, in whole words.
    if (puLength)
        *puLength = s_bStringIsNull ? 0 : s_uStringLength;
    // Adding 4 before the division makes room for the NUL: length 3 gives 7 / 4 = 1 word, length 4
    // gives 8 / 4 = 2. A null result counts as the single no-string word.
    if (puNumWords)
        *puNumWords = s_bStringIsNull ? 1 : (s_uStringLength + 4) / 4;
    return s_bStringIsNull ? nullptr : s_acString;
}

u32 Tevra_FileAccess::ReadLine(s32 iFileHandle, char* pcBuffer, u32 uBufferSize)
{
    if (!TEVRA_VERIFY(uBufferSize, "uBfrSize") || !pcBuffer)
        return 0;
    // Emptied before the handle check, so a refused handle still leaves the caller a valid empty
    // string.
    pcBuffer[0] = '\0';
    if (!IsValid(iFileHandle))
        return 0;
    u32 uLength = 0;
    // One place is kept for the terminator. When the buffer fills first, the rest of the line
    // stays in the file for the next call: "ab" with its line ending and a buffer of 3 stores "ab"
    // and leaves the ending unread.
    while (uLength + 1 < uBufferSize)
    {
        char cCharacter;
        // The end of the data closes a line just as a line feed does, so a return of 0 can mean
        // either an empty line or nothing left.
        if (!ReadRaw(iFileHandle, &cCharacter, 1) || cCharacter == '\n' || cCharacter == '\0')
            break;
        if (cCharacter != '\r')
            pcBuffer[uLength++] = cCharacter;
    }
    pcBuffer[uLength] = '\0';
    return uLength;
}

void Tevra_FileAccess::Close(s32 iFileHandle, u32 uFlags)
{
    if (!IsValid(iFileHandle))
        return;
    // The decoder reads from the platform file, so it is ended before that file is closed.
    if (g_abFileIsCompressed[iFileHandle])
        g_apxDecoders[iFileHandle]->EndRead();
    g_abFileIsCompressed[iFileHandle] = false;
    Tevra_PlatformFileAccess::Close(iFileHandle);
    // Freed last, so the handle cannot be given out again while the platform still holds its
    // record.
    s_pxHandleList->FreeHandle(iFileHandle);
}

const char* Tevra_FileAccess::GetFileName(s32 iFileHandle)
{
    if (!IsValid(iFileHandle))
        return "";
    // Points into the handle's own slot, so the text changes when the handle is reused for another
    // file.
    return g_aacFileNames[iFileHandle];
}

u32 Tevra_FileAccess::GetPosition(s32 iFileHandle)
{
    if (!IsValid(iFileHandle))
        return 0;
    return g_auPositions[iFileHandle];
}

void Tevra_FileAccess::SetPosition(s32 iFileHandle, u32 uPosition)
{
    if (IsValid(iFileHandle))
        g_auPositions[iFileHandle] = uPosition;
}

u32 Tevra_FileAccess::GetSize(s32 iFileHandle)
{
    if (!IsValid(iFileHandle))
        return 0;
    if (g_abFileIsCompressed[iFileHandle])
        return g_apxDecoders[iFileHandle]->GetPackage().m_uUncompressedSize;
    const u64 uSize = Tevra_PlatformFileAccess::GetFileSize(iFileHandle);
    // Sizes beyond 32 bits are held at the largest u32 instead of wrapping to a small number.
    return uSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(uSize);
}

Tevra_HuffmanReader* Tevra_FileAccess::SetCompressed(s32 iFileHandle)
{
    if (!IsValid(iFileHandle))
        return nullptr;
    if (!TEVRA_VERIFY(!g_abFileIsCompressed[iFileHandle], "You've already called SetCompressed() for this file."))
        return nullptr;
    // From here on every read goes through the decoder: a refused package leaves it with nothing to give, so
    // the reads fail rather than hand out coded bytes.
    g_abFileIsCompressed[iFileHandle] = true;
    Tevra_HuffmanReader::FileSource xSource;
    xSource.pfnRead = ReadPlatformFile;
    xSource.pfnGetBytesLeft = GetPlatformBytesLeft;
    // The flag stays set after a refusal: IsCompressed() is true, another SetCompressed() is
    // refused, and the file has to be closed to clear it. The position is not reset either, so 8
    // plain bytes followed by 100 decoded ones give 108.
    if (!g_apxDecoders[iFileHandle]->StartOnFile(iFileHandle, xSource))
        return nullptr;
    return g_apxDecoders[iFileHandle];
}

bool Tevra_FileAccess::IsCompressed(s32 iFileHandle)
{
    return IsValid(iFileHandle) && g_abFileIsCompressed[iFileHandle];
}
