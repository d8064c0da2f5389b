/*
 * Serves files by handle from a fixed table of records, in two ways. Open maps one window of the
 * file at a time and Read moves that window as the position advances; PlatformFileAccess_LoadAsync
 * allocates a buffer for the whole file and starts a thread that fills it in pieces, and Read then
 * copies from it once the loaded flag is set. GetAsyncStatus reports on that flag word, which is
 * the state the reader thread and the callers share. Close ends either kind and frees the record;
 * a handle must be closed before it can be opened again.
 */
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
enum : u32
{
    // Set when the load starts and kept by the reader's final update, this bit tells Read and
    // Close whether pucData is an allocated buffer or a mapped view.
    FLAG_ASYNCHRONOUS = 1u << 0,
    FLAG_LOADED = 1u << 1,
    FLAG_FAILED = 1u << 2,
    // Set by Close to make the reader stop early; the reader clears it in its last update.
    FLAG_CANCEL = 1u << 3,
};

// One open file. The reader thread of an asynchronous load writes only the buffer and the flags word; every
// change of the flags is one atomic operation, so a cancel request and the thread's final update cannot undo
// each other.
struct OpenFile
{
    std::atomic<u32> uFlags{0};
    int iDescriptor = -1; // -1 when the record is free
    u8* pucData = nullptr; // the mapped view, or the whole file for an asynchronous load
    // The position belongs to the callers and has no lock, so calls on one handle must not
    // overlap.
    u64 uPosition = 0;
    u64 uSize = 0;
    // The file range the view covers, start included and end excluded. Its difference is the
    // length passed to munmap, so the pair must change together with pucData. For an asynchronous
    // load it spans the whole file and is not consulted.
    u64 uWindowStart = 0;
    u64 uWindowEnd = 0;
    std::thread xReader;
    char acName[Tevra_PlatformFileAccess::MAX_NAME_CHARS] = "";
};

OpenFile g_axOpenFiles[TEVRA_MAX_OPEN_FILES];
std::atomic<Tevra_PlatformFileAccess::ReadPieceHook> s_pfnReadPieceHook{nullptr};

OpenFile* GetRecord(s32 iHandle)
{
    if (!TEVRA_VERIFY(iHandle >= 0 && iHandle < TEVRA_MAX_OPEN_FILES, "Invalid file handle."))
        return nullptr;
    return &g_axOpenFiles[iHandle];
}

// A record taken by an open: position 0, the first window (or the whole buffer) at hand, flags cleared.
void FillRecord(OpenFile& rxFile, int iDescriptor, u8* pucData, u64 uSize, u64 uWindowEnd, const char* pcPath)
{
    // The caller must own the record and no reader may be running yet, which is why a relaxed
    // store is enough here.
    rxFile.uFlags.store(0, std::memory_order_relaxed);
    rxFile.iDescriptor = iDescriptor;
    rxFile.pucData = pucData;
    rxFile.uPosition = 0;
    rxFile.uSize = uSize;
    rxFile.uWindowStart = 0;
    rxFile.uWindowEnd = uWindowEnd;
    // A longer path is cut to fit; the name serves only for messages, so nothing is opened through
    // it.
    std::strncpy(rxFile.acName, pcPath, sizeof(rxFile.acName) - 1);
    rxFile.acName[sizeof(rxFile.acName) - 1] = '\0';
}

// Opens an existing file for sequential reading and gets its size.
int OpenForReading(const char* pcPath, u64& ruSize)
{
    char acPath[Tevra_PlatformPath::MAX_PATH_CHARS];
    if (!Tevra_PlatformPath::Resolve(pcPath, acPath, sizeof(acPath)))
        return -1;
    const int iDescriptor = open(acPath, O_RDONLY | O_CLOEXEC);
    if (iDescriptor < 0)
        return -1;
    struct stat xStat;
    // Folders and devices can be opened too, but have no size that could be mapped or read as a
    // whole, so only regular files pass.
    if (fstat(iDescriptor, &xStat) != 0 || !S_ISREG(xStat.st_mode))
    {
        close(iDescriptor);
        return -1;
    }
    posix_fadvise(iDescriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    ruSize = static_cast<u64>(xStat.st_size);
    return iDescriptor;
}

u64 WindowLength(u64 uStart, u64 uSize)
{
    // uStart must not exceed uSize, or the unsigned subtraction wraps. With W for WINDOW_BYTES and
    // a file of 2.5 W, a start of W gives W and a start of 2 W gives 0.5 W.
    const u64 uRest = uSize - uStart;
    return uRest < Tevra_PlatformFileAccess::WINDOW_BYTES ? uRest : Tevra_PlatformFileAccess::WINDOW_BYTES;
}

u8* MapWindow(int iDescriptor, u64 uStart, u64 uLength)
{
    // The offset given to mmap must be a multiple of the page size. Callers pass 0 or a multiple
    // of WINDOW_BYTES, so that constant has to stay a multiple of the page size.
    void* pView = mmap(nullptr, uLength, PROT_READ, MAP_PRIVATE, iDescriptor, static_cast<off_t>(uStart));
    return pView == MAP_FAILED ? nullptr : static_cast<u8*>(pView);
}

// Only forgets the values: the view or buffer, the descriptor and the thread must have been
// released before, as Close does.
void ResetRecord(OpenFile& rxFile)
{
    rxFile.iDescriptor = -1;
    rxFile.pucData = nullptr;
    rxFile.uPosition = 0;
    rxFile.uSize = 0;
    rxFile.uWindowStart = 0;
    rxFile.uWindowEnd = 0;
    rxFile.uFlags.store(0, std::memory_order_relaxed);
    rxFile.acName[0] = '\0';
}

// Runs on the reader thread until the file is read, a piece fails or Close asks it to stop. The
// record's size, buffer and descriptor must not change before it has been joined.
void PlatformFileAccess_ReadThread(OpenFile* pxFile)
{
    u64 uDone = 0;
    u32 uPiece = 0;
    bool bFailed = false;
    // The cancel bit is looked at between pieces, so a cancel waits for one piece at most.
    while (uDone < pxFile->uSize && !(pxFile->uFlags.load(std::memory_order_acquire) & FLAG_CANCEL))
    {
        const u64 uRest = pxFile->uSize - uDone;
        const u32 uWanted = uRest < Tevra_PlatformFileAccess::ASYNC_PIECE_BYTES
                                ? static_cast<u32>(uRest)
                                : Tevra_PlatformFileAccess::ASYNC_PIECE_BYTES;
        ssize_t iRead;
        // pread takes its own offset and leaves the descriptor's position alone; a call
        // interrupted by a signal is simply repeated.
        do
            iRead = pread(pxFile->iDescriptor, pxFile->pucData + uDone, uWanted, static_cast<off_t>(uDone));
        while (iRead < 0 && errno == EINTR);
        // A short piece counts as a failure and is not continued, for instance when the file
        // shrank after its size was taken.
        if (iRead != static_cast<ssize_t>(uWanted))
        {
            bFailed = true;
            break;
        }
        uDone += uWanted;
        if (Tevra_PlatformFileAccess::ReadPieceHook pfnHook = s_pfnReadPieceHook.load())
            pfnHook(uPiece);
        ++uPiece;
    }
    // The last act, one atomic update: the loaded and cancel bits are cleared, loaded is set when every byte
    // arrived, failed when a piece came up short.
    u32 uFlags = pxFile->uFlags.load(std::memory_order_relaxed);
    // A failed exchange reloads uFlags, so the new value is worked out again from the latest bits.
    // Flags of 9 (asynchronous and cancel) become 3 if all bytes had arrived, or 1 if the reader
    // stopped early. The release order makes the buffer's bytes visible to whoever then sees the
    // loaded bit with an acquire load.
    u32 uNewFlags;
    do
    {
        uNewFlags = uFlags & ~(FLAG_LOADED | FLAG_CANCEL);
        if (bFailed)
            uNewFlags |= FLAG_FAILED;
        else if (uDone == pxFile->uSize)
            uNewFlags |= FLAG_LOADED;
    } while (!pxFile->uFlags.compare_exchange_weak(uFlags, uNewFlags, std::memory_order_release,
                                                   std::memory_order_relaxed));
}
} // namespace

void Tevra_PlatformFileAccess::Initialise()
{
    // Records still open are left alone, so a repeated call does not lose their descriptors, views
    // or threads.
    for (OpenFile& rxFile : g_axOpenFiles)
        if (rxFile.iDescriptor < 0)
            ResetRecord(rxFile);
}

void Tevra_PlatformFileAccess::Shutdown()
{
    for (s32 i = 0; i < TEVRA_MAX_OPEN_FILES; ++i)
    {
        if (g_axOpenFiles[i].iDescriptor < 0)
            continue;
        TEVRA_ASSERT_FORMATTED(g_axOpenFiles[i].iDescriptor < 0,
                               ("File with handle %u wasn't closed.", static_cast<unsigned>(i)));
        // Closed here, so that neither its buffer nor its reader thread outlives the file layer.
        Close(i);
    }
}

bool Tevra_PlatformFileAccess::Open(s32 iHandle, const char* pcPath)
{
    OpenFile* pxFile = GetRecord(iHandle);
    // A handle in use is refused rather than reopened, since filling its record again would leak
    // the old view and descriptor.
    if (!pxFile || !pcPath || pxFile->iDescriptor >= 0)
        return false;
    u64 uSize = 0;
    const int iDescriptor = OpenForReading(pcPath, uSize);
    if (iDescriptor < 0)
        return false;
    // An empty file cannot be mapped, so it cannot be opened this way.
    u8* pucView = uSize ? MapWindow(iDescriptor, 0, WindowLength(0, uSize)) : nullptr;
    if (!pucView)
    {
        close(iDescriptor);
        return false;
    }
    // The record is filled only after every step has succeeded, so a failed open leaves it free.
    FillRecord(*pxFile, iDescriptor, pucView, uSize, WindowLength(0, uSize), pcPath);
    return true;
}

// Returns as soon as the reader has started; true means the load has begun, and GetAsyncStatus
// tells how it ends. The record owns the buffer until Close.
bool PlatformFileAccess_LoadAsync(s32 iHandle, const char* pcPath)
{
    OpenFile* pxFile = GetRecord(iHandle);
    if (!pxFile || !pcPath || pxFile->iDescriptor >= 0)
        return false;
    u64 uSize = 0;
    const int iDescriptor = OpenForReading(pcPath, uSize);
    if (iDescriptor < 0)
        return false;
    // The allocation size is a u32, so a larger file would be cut by the cast below.
    if (uSize > 0xFFFFFFFFu)
    {
        close(iDescriptor);
        return false;
    }
    void* pBuffer = Tevra_MemoryManagement::Alloc(static_cast<u32>(uSize), Tevra_MemoryManagement::KIND_ALLOCATE, 0,
                                                  __FILE__, __LINE__, 0);
    if (!pBuffer)
    {
        close(iDescriptor);
        return false;
    }
    FillRecord(*pxFile, iDescriptor, static_cast<u8*>(pBuffer), uSize, uSize, pcPath);
    if (uSize == 0)
    {
        // Nothing to read: the load is complete at once.
        pxFile->uFlags.store(FLAG_ASYNCHRONOUS | FLAG_LOADED, std::memory_order_release);
        return true;
    }
    // The record and this flag must be complete before the thread starts, because the reader uses
    // them at once and its final update carries the asynchronous bit over.
    pxFile->uFlags.store(FLAG_ASYNCHRONOUS, std::memory_order_release);
    pxFile->xReader = std::thread(PlatformFileAccess_ReadThread, pxFile);
    return true;
}

bool Tevra_PlatformFileAccess::OpenFromMemory(s32 iHandle, const void* pAddress, u32 uSize)
{
    return false;
}

// Copies exactly uNumBytes and advances the position, or returns false; a request reaching past
// the end is refused whole, not shortened.
bool Tevra_PlatformFileAccess::Read(s32 iHandle, void* pDestination, u32 uNumBytes)
{
    OpenFile* pxFile = GetRecord(iHandle);
    if (!pxFile)
        return false;
    // The acquire load pairs with the reader's release, so once loaded is seen the buffer can be
    // read without a lock.
    const u32 uFlags = pxFile->uFlags.load(std::memory_order_acquire);
    if ((uFlags & FLAG_ASYNCHRONOUS) && !(uFlags & FLAG_LOADED))
    {
        TEVRA_FAIL("Asyncronous loading hasn't finished yet");
        return false;
    }
    // The data pointer is also null after a failed window mapping, which is how later reads of
    // that file fail.
    if (!pxFile->pucData || pxFile->iDescriptor < 0)
        return false;
    // The size is compared first so that the subtraction cannot wrap. For a 100-byte file at
    // position 90, 10 bytes pass (90 is not above 90) and 20 are refused (90 is above 80).
    if (uNumBytes > pxFile->uSize || pxFile->uPosition > pxFile->uSize - uNumBytes)
        return false;
    if (uNumBytes == 0)
        return true;

    u8* pucDestination = static_cast<u8*>(pDestination);
    if (uFlags & FLAG_ASYNCHRONOUS)
    {
        std::memcpy(pucDestination, pxFile->pucData + pxFile->uPosition, uNumBytes);
        pxFile->uPosition += uNumBytes;
        return true;
    }

    u64 uLeft = uNumBytes;
    while (uLeft > 0)
    {
        // Skip moves the position without touching the view, so the window is checked here, on
        // use. One read may cross several windows, each mapped in turn.
        if (pxFile->uPosition < pxFile->uWindowStart || pxFile->uPosition >= pxFile->uWindowEnd)
        {
            if (pxFile->pucData)
            {
                const bool iUnmappedOkay = munmap(pxFile->pucData, pxFile->uWindowEnd - pxFile->uWindowStart) == 0;
                TEVRA_ASSERT(iUnmappedOkay, "Error unmapping file");
                pxFile->pucData = nullptr;
            }
            // Rounds down to a window boundary: with windows of W bytes, position 2.2 W gives a
            // start of 2 W, and in a file of 2.5 W the end becomes 2.5 W.
            pxFile->uWindowStart = pxFile->uPosition / WINDOW_BYTES * WINDOW_BYTES;
            pxFile->uWindowEnd = pxFile->uWindowStart + WindowLength(pxFile->uWindowStart, pxFile->uSize);
            pxFile->pucData =
                MapWindow(pxFile->iDescriptor, pxFile->uWindowStart, pxFile->uWindowEnd - pxFile->uWindowStart);
            if (!pxFile->pucData)
            {
                TEVRA_ASSERT_FORMATTED(false, ("Error mapping view of file. Further attempts to read this file will "
                                               "fail.\nFile %s\nFile mapping start %u",
                                               pxFile->acName, static_cast<unsigned>(pxFile->uWindowStart)));
                // An empty range matches the null view. Bytes copied from earlier windows stay
                // counted in the position.
                pxFile->uWindowStart = 0;
                pxFile->uWindowEnd = 0;
                return false;
            }
        }
        const u64 uInWindow = pxFile->uWindowEnd - pxFile->uPosition;
        const u64 uCopy = uLeft < uInWindow ? uLeft : uInWindow;
        std::memcpy(pucDestination, pxFile->pucData + (pxFile->uPosition - pxFile->uWindowStart), uCopy);
        pucDestination += uCopy;
        pxFile->uPosition += uCopy;
        uLeft -= uCopy;
    }
    return true;
}

bool Tevra_PlatformFileAccess::Skip(s32 iHandle, u32 uNumBytes)
{
    OpenFile* pxFile = GetRecord(iHandle);
    if (!pxFile)
        return false;
    // No limit is applied here; a position beyond the end makes the next Read fail.
    pxFile->uPosition += uNumBytes;
    return true;
}

s32 Tevra_PlatformFileAccess::GetAsyncStatus(s32 iHandle)
{
    OpenFile* pxFile = GetRecord(iHandle);
    if (!pxFile)
        return ASYNC_FAILED;
    if (!TEVRA_VERIFY(pxFile->iDescriptor >= 0, "No file open with specified handle."))
        return ASYNC_FAILED;
    const u32 uFlags = pxFile->uFlags.load(std::memory_order_acquire);
    if (!TEVRA_VERIFY(uFlags & FLAG_ASYNCHRONOUS, "This file isn't being loadad asyncronously"))
        return ASYNC_FAILED;
    if (uFlags & FLAG_FAILED)
        return ASYNC_FAILED;
    if (uFlags & FLAG_LOADED)
        return ASYNC_LOADED;
    // Neither bit is set while the reader is still at work.
    return ASYNC_LOADING;
}

// Releases everything the record holds and frees the handle, even when a system call fails; the
// result only reports that failure. False is also returned for a handle that is not open.
bool Tevra_PlatformFileAccess::Close(s32 iHandle)
{
    OpenFile* pxFile = GetRecord(iHandle);
    if (!pxFile || pxFile->iDescriptor < 0)
        return false;
    bool bClosed;
    if (pxFile->uFlags.load(std::memory_order_acquire) & FLAG_ASYNCHRONOUS)
    {
        // The reader stops after the piece it is reading; the buffer is released only once it has ended.
        pxFile->uFlags.fetch_or(FLAG_CANCEL, std::memory_order_acq_rel);
        // An empty file was complete without a reader, so there may be no thread to join.
        if (pxFile->xReader.joinable())
            pxFile->xReader.join();
        Tevra_MemoryManagement::Free(pxFile->pucData, Tevra_MemoryManagement::KIND_DEALLOCATE, __FILE__, __LINE__);
        bClosed = close(pxFile->iDescriptor) == 0;
    }
    else
    {
        // The unmapping is done first and its result kept, so that the descriptor is closed
        // whether or not it succeeded.
        const bool bUnmapped =
            !pxFile->pucData || munmap(pxFile->pucData, pxFile->uWindowEnd - pxFile->uWindowStart) == 0;
        bClosed = close(pxFile->iDescriptor) == 0 && bUnmapped;
    }
    ResetRecord(*pxFile);
    return bClosed;
}

bool Tevra_PlatformFileAccess::FileExists(const char* pcPath)
{
    if (!pcPath)
        return false;
    char acPath[Tevra_PlatformPath::MAX_PATH_CHARS];
    if (!Tevra_PlatformPath::Resolve(pcPath, acPath, sizeof(acPath)))
        return false;
    struct stat xStat;
    // A folder, or a file this process may not read, counts as absent.
    return stat(acPath, &xStat) == 0 && S_ISREG(xStat.st_mode) && access(acPath, R_OK) == 0;
}

u64 Tevra_PlatformFileAccess::GetFileSize(s32 iHandle)
{
    OpenFile* pxFile = GetRecord(iHandle);
    // For an asynchronous load this is the full size from the start, not the number of bytes read
    // so far.
    return pxFile && pxFile->iDescriptor >= 0 ? pxFile->uSize : 0;
}

u64 Tevra_PlatformFileAccess::GetReadPosition(s32 iHandle)
{
    OpenFile* pxFile = GetRecord(iHandle);
    return pxFile && pxFile->iDescriptor >= 0 ? pxFile->uPosition : 0;
}

bool Tevra_PlatformFileAccess::IsOpen(s32 iHandle)
{
    // Checks the range itself instead of using GetRecord, so an invalid handle gives false without
    // an assertion.
    return iHandle >= 0 && iHandle < TEVRA_MAX_OPEN_FILES && g_axOpenFiles[iHandle].iDescriptor >= 0;
}

void Tevra_PlatformFileAccess::SetReadPieceHook(ReadPieceHook pfnHook)
{
    // The hook runs on the reader thread after each complete piece, with the piece's number
    // counted from 0; null turns it off.
    s_pfnReadPieceHook.store(pfnHook);
}
