#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Core/Tevra_Platform.h"
#include "PC/Debugging/Tevra_PlatformLogfile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// One record per live block. Blocks are taken with posix_memalign at their alignment, so the user address is
// the block itself: a block freed after the manager has shut down goes straight back to the system heap. The
// block size is still accounted as the requested size plus the alignment.
struct AllocationRecord
{
    void* pBlock;
    u32 uBlockSize;
    void* pUser;
    u32 uSize;
    u32 uKind;
    const char* pcFile;
    s32 iLine;
    u32 uFrame;
    u32 uExtra;
    AllocationRecord* pxPrev;
    AllocationRecord* pxNext;
};

struct Manager
{
    AllocationRecord* pxSpare = nullptr;
    AllocationRecord* apxBuckets[Tevra_MemoryManagement::NUM_BUCKETS] = {};
    u32 uRecordsCreated = 0;
    u32 uSpareCount = 0;
    u32 auKindCounts[Tevra_MemoryManagement::NUM_KINDS] = {};
    u64 uBytesEverAllocated = 0;
    u64 uBytesOutstanding = 0;
    u64 uPeakBytesOutstanding = 0;
    s64 aiCheckpointBlocks[Tevra_MemoryManagement::TEVRA_MM_STATE_NUM_TYPES] = {-1, -1};
    s64 aiCheckpointBytes[Tevra_MemoryManagement::TEVRA_MM_STATE_NUM_TYPES] = {-1, -1};
    bool bTracking = false;
    bool bBusy = false;
    bool bReportLeaks = true;
};

Manager* s_pxManager = nullptr;
u32 s_uCurrentFrame = 0;
bool s_bReportLeaks = true; // kept outside the manager so that it survives a quit before the manager exists

u32 BucketOf(const void* pAddress)
{
    return static_cast<u32>((reinterpret_cast<std::uintptr_t>(pAddress) >> 4) & (Tevra_MemoryManagement::NUM_BUCKETS - 1));
}

u32 LiveBlocks(const Manager& xManager)
{
    return xManager.uRecordsCreated - xManager.uSpareCount;
}

void* SystemAlloc(u32 uSize, u32 uAlignment)
{
    if (uAlignment <= alignof(std::max_align_t))
        return std::malloc(uSize);
    void* pBlock = nullptr;
    return posix_memalign(&pBlock, uAlignment, uSize) == 0 ? pBlock : nullptr;
}

bool IsPowerOfTwo(u32 u)
{
    return u != 0 && (u & (u - 1)) == 0;
}

void* TrackedAlloc(Manager& xManager, u32 uSize, u32 uKind, u32 uAlignment, const char* pcFile, s32 iLine,
                   u32 uExtra)
{
    if (uSize == 0)
        uSize = 1;

    TEVRA_ASSERT(!xManager.bBusy, "");
    xManager.bBusy = true;

    switch (uKind)
    {
    case Tevra_MemoryManagement::KIND_NEW:
    case Tevra_MemoryManagement::KIND_NEW_ARRAY:
    case Tevra_MemoryManagement::KIND_ALLOCATE:
        TEVRA_ASSERT(!uAlignment, "cannot be aligned");
        break;
    case Tevra_MemoryManagement::KIND_NEW_ALIGNED:
        break;
    default:
        TEVRA_FAIL("Unexpected case");
        xManager.bBusy = false;
        return nullptr;
    }
    ++xManager.auKindCounts[uKind];

    if (uAlignment != 0 && !TEVRA_VERIFY(IsPowerOfTwo(uAlignment), "alignment must be a power of two"))
    {
        while (!IsPowerOfTwo(uAlignment))
            uAlignment &= uAlignment - 1; // keep the highest bit, then double it below
        uAlignment <<= 1;
    }

    const u64 uBlockSize = static_cast<u64>(uSize) + uAlignment;
    if (uBlockSize > 0xFFFFFFFFu)
    {
        xManager.bBusy = false;
        return nullptr;
    }
    void* pBlock = SystemAlloc(uSize, uAlignment);
    if (!pBlock)
    {
        xManager.bBusy = false;
        return nullptr;
    }

    AllocationRecord* pxRecord = xManager.pxSpare;
    if (pxRecord)
    {
        xManager.pxSpare = pxRecord->pxNext;
        --xManager.uSpareCount;
    }
    else
    {
        pxRecord = static_cast<AllocationRecord*>(std::malloc(sizeof(AllocationRecord)));
        if (!TEVRA_VERIFY(pxRecord, "Couldn't acquire memory node."))
        {
            std::free(pBlock);
            xManager.bBusy = false;
            return nullptr;
        }
        ++xManager.uRecordsCreated;
    }

    pxRecord->pBlock = pBlock;
    pxRecord->uBlockSize = static_cast<u32>(uBlockSize);
    pxRecord->pUser = pBlock;
    pxRecord->uSize = uSize;
    pxRecord->uKind = uKind;
    pxRecord->pcFile = pcFile ? pcFile : "<unknown>";
    pxRecord->iLine = iLine;
    pxRecord->uFrame = s_uCurrentFrame;
    pxRecord->uExtra = uExtra;

    AllocationRecord*& rpxHead = xManager.apxBuckets[BucketOf(pBlock)];
    pxRecord->pxPrev = nullptr;
    pxRecord->pxNext = rpxHead;
    if (rpxHead)
        rpxHead->pxPrev = pxRecord;
    rpxHead = pxRecord;

    xManager.uBytesEverAllocated += uBlockSize;
    xManager.uBytesOutstanding += uBlockSize;
    if (xManager.uBytesOutstanding > xManager.uPeakBytesOutstanding)
        xManager.uPeakBytesOutstanding = xManager.uBytesOutstanding;

    xManager.bBusy = false;
    return pBlock;
}

void TrackedFree(Manager& xManager, void* pAddress, u32 uFreeKind)
{
    switch (uFreeKind)
    {
    case Tevra_MemoryManagement::KIND_DELETE:
    case Tevra_MemoryManagement::KIND_DELETE_ALIGNED:
    case Tevra_MemoryManagement::KIND_DELETE_ARRAY:
    case Tevra_MemoryManagement::KIND_DEALLOCATE:
        ++xManager.auKindCounts[uFreeKind];
        break;
    default:
        TEVRA_FAIL("Unexpected case");
        break;
    }

    AllocationRecord*& rpxHead = xManager.apxBuckets[BucketOf(pAddress)];
    AllocationRecord* pxNode = rpxHead;
    while (pxNode && pxNode->pUser != pAddress)
        pxNode = pxNode->pxNext;
    if (!pxNode)
    {
        TEVRA_ASSERT(pxNode != 0, "No matching address found for deallocate");
        return;
    }

    switch (uFreeKind)
    {
    case Tevra_MemoryManagement::KIND_DELETE:
        TEVRA_ASSERT(pxNode->uKind == Tevra_MemoryManagement::KIND_NEW,
                     "delete called for memory not alloced with new");
        break;
    case Tevra_MemoryManagement::KIND_DELETE_ARRAY:
        TEVRA_ASSERT(pxNode->uKind == Tevra_MemoryManagement::KIND_NEW_ARRAY,
                     "delete [] called for memory not alloced with new []");
        break;
    case Tevra_MemoryManagement::KIND_DELETE_ALIGNED:
        TEVRA_ASSERT(pxNode->uKind == Tevra_MemoryManagement::KIND_NEW_ALIGNED,
                     "delete align called for memory not alloced with new align");
        break;
    case Tevra_MemoryManagement::KIND_DEALLOCATE:
        TEVRA_ASSERT(pxNode->uKind == Tevra_MemoryManagement::KIND_ALLOCATE,
                     "Deallocate called for memory not alloced by Allocate");
        break;
    default:
        break;
    }

    xManager.uBytesOutstanding -= pxNode->uBlockSize;
    if (pxNode->pxPrev)
        pxNode->pxPrev->pxNext = pxNode->pxNext;
    else
        rpxHead = pxNode->pxNext;
    if (pxNode->pxNext)
        pxNode->pxNext->pxPrev = pxNode->pxPrev;

    void* pBlock = pxNode->pBlock;
    pxNode->pxPrev = nullptr;
    pxNode->pxNext = xManager.pxSpare;
    xManager.pxSpare = pxNode;
    ++xManager.uSpareCount;
    std::free(pBlock);
}

void Shutdown(Manager& xManager)
{
    xManager.bTracking = false;
    while (AllocationRecord* pxRecord = xManager.pxSpare)
    {
        xManager.pxSpare = pxRecord->pxNext;
        std::free(pxRecord);
    }
    xManager.uSpareCount = 0;

    u32 uLeaks = 0;
    for (AllocationRecord*& rpxHead : xManager.apxBuckets)
    {
        while (AllocationRecord* pxRecord = rpxHead)
        {
            rpxHead = pxRecord->pxNext;
            ++uLeaks;
            std::free(pxRecord); // the blocks themselves are left to the process's end
        }
    }

    if (uLeaks && s_bReportLeaks)
    {
        TEVRA_FAIL("TEVRA MEMORY MANAGER DETECTED MEMORY LEAKS - PLEASE SEE LOGFILE");
        char acStars[97];
        std::memset(acStars, '*', 96);
        acStars[96] = '\0';
        Tevra_PlatformLogfile::DebugPrintf("\n%s\nTEVRA MEMORY MANAGER DETECTED MEMORY LEAKS - TURN ON "
                                           "TEVRA_LOGFILES_ENABLED TO GET LIST OF LEAKS\n%s\n\n",
                                           acStars, acStars);
    }
}

// The dump is assembled in a 1 MiB buffer that is written out whenever the next piece would not fit, so a
// long dump is never cut or overwritten.
class DumpWriter
{
public:
    explicit DumpWriter(const char* pcPath) : m_pcPath(pcPath) {}
    ~DumpWriter() { Flush(); }

    void Append(const char* pcText)
    {
        const std::size_t uLength = std::strlen(pcText);
        if (m_uUsed + uLength >= BUFFER_SIZE)
            Flush();
        if (uLength >= BUFFER_SIZE)
        {
            Write(pcText);
            return;
        }
        std::memcpy(m_acBuffer + m_uUsed, pcText, uLength + 1);
        m_uUsed += uLength;
    }

private:
    static constexpr std::size_t BUFFER_SIZE = 1u << 20;

    void Flush()
    {
        if (m_uUsed == 0 && m_bStarted)
            return;
        m_acBuffer[m_uUsed] = '\0';
        Write(m_acBuffer);
        m_uUsed = 0;
    }

    void Write(const char* pcText)
    {
        if (!m_bStarted)
        {
            // The first piece empties the file.
            m_bStarted = true;
            if (!Tevra_PlatformLogfile::Create(m_pcPath))
                return;
        }
        Tevra_PlatformLogfile::AppendText(m_pcPath, pcText);
    }

    const char* m_pcPath;
    bool m_bStarted = false;
    std::size_t m_uUsed = 0;
    static char m_acBuffer[BUFFER_SIZE];
};
char DumpWriter::m_acBuffer[DumpWriter::BUFFER_SIZE];

// Appends one formatted cell to a dump line, which is cut at its buffer's end.
__attribute__((format(printf, 4, 5))) void AppendCell(char* pcLine, std::size_t uSize, std::size_t* puUsed,
                                                      const char* pcFormat, ...)
{
    if (*puUsed >= uSize - 1)
        return;
    va_list xArgs;
    va_start(xArgs, pcFormat);
    const int iWritten = std::vsnprintf(pcLine + *puUsed, uSize - *puUsed, pcFormat, xArgs);
    va_end(xArgs);
    if (iWritten > 0)
        *puUsed = std::min(uSize - 1, *puUsed + static_cast<std::size_t>(iWritten));
}

bool SourceMentions(const char* pcFile, const char* pcName)
{
    for (const char* pc = pcFile; *pc; ++pc)
        if (Tevra_String::StartsWith(pc, pcName, true))
            return true;
    return false;
}

void DumpLocked(Manager& xManager, const char* pcName, const char* pcFolder, u32 uColumns)
{
    const bool bWasTracking = xManager.bTracking;
    xManager.bTracking = false;

    char acPath[257];
    std::snprintf(acPath, sizeof(acPath), "%s%s", pcFolder ? pcFolder : "Logfiles\\",
                  pcName ? pcName : "Malloc.txt");

    DumpWriter xWriter(acPath);
    char acLine[Tevra_PlatformLogfile::MAX_LINE_CHARS + 1];
    std::snprintf(acLine, sizeof(acLine), "Memory dump: %llu bytes outstanding in %u allocations.\n\n",
                  static_cast<unsigned long long>(xManager.uBytesOutstanding), LiveBlocks(xManager));
    xWriter.Append(acLine);

    static const char* const s_apcHeadings[] = {"Frame\t",       "Bytes\t",      "File and line\t",
                                                "Return addr\t", "Extra info\t", "Actual address\t"};
    for (u32 u = 0; u < 6; ++u)
        if (uColumns & (1u << u))
            xWriter.Append(s_apcHeadings[u]);
    xWriter.Append("\n");

    for (const AllocationRecord* pxHead : xManager.apxBuckets)
    {
        for (const AllocationRecord* pxRecord = pxHead; pxRecord; pxRecord = pxRecord->pxNext)
        {
            std::size_t uUsed = 0;
            if (uColumns & Tevra_MemoryManagement::DUMP_FRAME)
                AppendCell(acLine, sizeof(acLine), &uUsed, "%u\t", pxRecord->uFrame);
            if (uColumns & Tevra_MemoryManagement::DUMP_BYTES)
                AppendCell(acLine, sizeof(acLine), &uUsed, "%u\t", pxRecord->uBlockSize);
            if (uColumns & Tevra_MemoryManagement::DUMP_FILE_AND_LINE)
                AppendCell(acLine, sizeof(acLine), &uUsed, "%s @ %i\t", pxRecord->pcFile, pxRecord->iLine);
            if (uColumns & Tevra_MemoryManagement::DUMP_EXTRA)
                AppendCell(acLine, sizeof(acLine), &uUsed, "0x%08X\t", pxRecord->uExtra);
            if (uColumns & Tevra_MemoryManagement::DUMP_EXTRA_INFO)
            {
                // Engine strings show their text, bounded by the block.
                if (SourceMentions(pxRecord->pcFile, "Tevra_String."))
                {
                    const char* pcText = static_cast<const char*>(pxRecord->pUser);
                    const int iLength = static_cast<int>(strnlen(pcText, std::min<u32>(pxRecord->uSize, 256)));
                    AppendCell(acLine, sizeof(acLine), &uUsed, "%.*s\t", iLength, pcText);
                }
                else
                {
                    AppendCell(acLine, sizeof(acLine), &uUsed, "\t");
                }
            }
            if (uColumns & Tevra_MemoryManagement::DUMP_ADDRESS)
                AppendCell(acLine, sizeof(acLine), &uUsed, "0x%016llX\t",
                           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pxRecord->pUser)));
            AppendCell(acLine, sizeof(acLine), &uUsed, "\n");
            xWriter.Append(acLine);
        }
    }

    xManager.bTracking = bWasTracking;
}

// Starts the manager before every other static initialiser of the program, so that its exit handler runs
// after every static destructor.
struct ManagerStarter
{
    ManagerStarter() { Tevra_MemoryManagement::Create(); }
};
__attribute__((init_priority(101))) ManagerStarter s_xManagerStarter;
} // namespace

void Tevra_MemoryManagement::Create()
{
    Tevra_CriticalSectionLock xLock;
    if (s_pxManager)
        return;
    void* pStorage = std::malloc(sizeof(Manager));
    if (!pStorage)
        return;
    s_pxManager = new (pStorage) Manager;
    s_pxManager->bTracking = true;
    std::atexit(&Tevra_MemoryManagement::Destroy);
}

void Tevra_MemoryManagement::Destroy()
{
    Tevra_CriticalSectionLock xLock;
    if (!s_pxManager)
        return;
    Shutdown(*s_pxManager);
    s_pxManager->~Manager();
    std::free(s_pxManager);
    s_pxManager = nullptr;
}

bool Tevra_MemoryManagement::IsTracking()
{
    Tevra_CriticalSectionLock xLock;
    return s_pxManager && s_pxManager->bTracking;
}

void Tevra_MemoryManagement::SetReportLeaks(bool bReportLeaks)
{
    s_bReportLeaks = bReportLeaks;
}

bool Tevra_MemoryManagement::GetReportLeaks()
{
    return s_bReportLeaks;
}

void Tevra_MemoryManagement::SetCurrentFrame(u32 uFrame)
{
    s_uCurrentFrame = uFrame;
}

void* Tevra_MemoryManagement::Alloc(u32 uSize, u32 uKind, u32 uAlignment, const char* pcFile, s32 iLine,
                                    u32 uExtra)
{
    Tevra_CriticalSectionLock xLock;
    if (!s_pxManager)
        Create();
    if (!s_pxManager || !s_pxManager->bTracking)
        return SystemAlloc(uSize ? uSize : 1, uAlignment);
    return TrackedAlloc(*s_pxManager, uSize, uKind, uAlignment, pcFile, iLine, uExtra);
}

void Tevra_MemoryManagement::Free(void* pAddress, u32 uFreeKind, const char* pcFile, s32 iLine)
{
    if (!pAddress)
        return;
    Tevra_CriticalSectionLock xLock;
    if (!s_pxManager || !s_pxManager->bTracking)
    {
        std::free(pAddress);
        return;
    }
    TrackedFree(*s_pxManager, pAddress, uFreeKind);
}

void Tevra_MemoryManagement::DumpMemory(const char* pcName, const char* pcFolder, u32 uColumnFlags)
{
    Tevra_CriticalSectionLock xLock;
    if (!s_pxManager || !s_pxManager->bTracking)
        return;
    DumpLocked(*s_pxManager, pcName, pcFolder, uColumnFlags);
}

void Tevra_MemoryManagement::Checkpoint(s32 iState)
{
    Tevra_CriticalSectionLock xLock;
    if (!s_pxManager || !s_pxManager->bTracking)
        return;
    if (!TEVRA_VERIFY(0 <= iState && iState < TEVRA_MM_STATE_NUM_TYPES, "State out of range"))
        return;

    Manager& xManager = *s_pxManager;
    const s64 iBlocks = LiveBlocks(xManager);
    const s64 iBytes = static_cast<s64>(xManager.uBytesOutstanding);
    constexpr u32 ALL_TEXT_COLUMNS = DUMP_FRAME | DUMP_BYTES | DUMP_FILE_AND_LINE | DUMP_EXTRA | DUMP_EXTRA_INFO;
    char acName[64];
    if (xManager.aiCheckpointBlocks[iState] != -1 &&
        (xManager.aiCheckpointBlocks[iState] != iBlocks || xManager.aiCheckpointBytes[iState] != iBytes))
    {
        std::snprintf(acName, sizeof(acName), "Memory_Checkpoint_Leak_State_%02i.txt", iState);
        DumpLocked(xManager, acName, nullptr, ALL_TEXT_COLUMNS);
        TEVRA_ASSERT_FORMATTED(false, ("Memory environment has changed since the last time in this state. "
                                       "Previous: %i allocs, %i bytes. Current: %i allocs, %i bytes. See comment "
                                       "for explanation.",
                                       static_cast<int>(xManager.aiCheckpointBlocks[iState]),
                                       static_cast<int>(xManager.aiCheckpointBytes[iState]),
                                       static_cast<int>(iBlocks), static_cast<int>(iBytes)));
    }
    xManager.aiCheckpointBlocks[iState] = iBlocks;
    xManager.aiCheckpointBytes[iState] = iBytes;
    std::snprintf(acName, sizeof(acName), "Memory_Checkpoint_Last_State_%02i.txt", iState);
    DumpLocked(xManager, acName, nullptr, ALL_TEXT_COLUMNS);
}

u32 Tevra_MemoryManagement::GetLiveBlockCount()
{
    Tevra_CriticalSectionLock xLock;
    return s_pxManager ? LiveBlocks(*s_pxManager) : 0;
}

u64 Tevra_MemoryManagement::GetBytesOutstanding()
{
    Tevra_CriticalSectionLock xLock;
    return s_pxManager ? s_pxManager->uBytesOutstanding : 0;
}

u64 Tevra_MemoryManagement::GetPeakBytesOutstanding()
{
    Tevra_CriticalSectionLock xLock;
    return s_pxManager ? s_pxManager->uPeakBytesOutstanding : 0;
}

u64 Tevra_MemoryManagement::GetBytesEverAllocated()
{
    Tevra_CriticalSectionLock xLock;
    return s_pxManager ? s_pxManager->uBytesEverAllocated : 0;
}

void Tevra_MemoryManagement::ForEachLiveBlock(void (*pfnVisit)(const BlockInfo& xBlock, void* pUser), void* pUser)
{
    Tevra_CriticalSectionLock xLock;
    if (!s_pxManager || !pfnVisit)
        return;
    for (const AllocationRecord* pxHead : s_pxManager->apxBuckets)
        for (const AllocationRecord* pxRecord = pxHead; pxRecord; pxRecord = pxRecord->pxNext)
            pfnVisit(BlockInfo{pxRecord->pUser, pxRecord->uSize, pxRecord->uBlockSize, pxRecord->uKind,
                               pxRecord->pcFile, pxRecord->iLine, pxRecord->uFrame, pxRecord->uExtra},
                     pUser);
}
