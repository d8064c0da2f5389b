#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include "Independent/Core/Memory/Tevra_Poison.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_SoleThreadLock.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>


// Every block the manager hands out carries its record in a header right in front of the caller's bytes, so a
// free finds the record at once:
//
//   system block   [ slack ][ BlockHeader, 48 bytes ][ the caller's bytes ... ]
//                  ^ malloc or posix_memalign        ^ the address Alloc returns
//
// The slack is empty unless an alignment above 16 was asked; then the returned address is the first multiple of
// the alignment at least 48 bytes into the block, so the header's alignment gives the slack back.
//
// The live table has one entry per tracked block: the address of its header, or, on a free entry, the index of
// the next free entry (shifted up, with bit 0 set). A header keeps the index of its entry, so a free checks
// "table[index] == header" and knows without a search that the address is a live block of this manager; an
// address the manager never handed out, or one freed already, fails the check and is left alone. The table is
// also what the leak report, the statistics and the dump walk.
//
// Small blocks (up to 256 bytes, no alignment asked) are made with room for any size of their 16-byte class, and
// a freed one is kept on its class's list, up to 32 per class, for the next allocation of that class: a frame's
// short-lived objects then cost no trip to the system heap. A kept block is no longer live (no entry, a cleared
// check, so freeing it again is refused), and its bytes are poisoned for the address sanitizer until it is handed
// out again. Shut-down gives the kept blocks back.
//
// One lock guards the table and the statistics. It is held only for that bookkeeping (the system heap is called
// outside it, and assertions are raised after it is released), so it is almost never contended. A thread may
// take it again while it holds it: a memory dump writes its file with the lock held, and whatever that
// allocates comes back here.

#if defined(__SANITIZE_ADDRESS__)
#define TEVRA_MM_UNCHECKED_READ __attribute__((no_sanitize_address, noinline))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVRA_MM_UNCHECKED_READ __attribute__((no_sanitize_address, noinline))
#endif
#endif
#ifndef TEVRA_MM_UNCHECKED_READ
#define TEVRA_MM_UNCHECKED_READ inline
#endif

namespace
{
struct alignas(16) BlockHeader
{
    const char* pcFile;
    u64 uCheck;          // the header's own address, keyed: a header of ours, not stray bytes
    u32 uSize;           // the requested size (1 when 0 was asked)
    u32 uSlot;           // the block's entry in the live table; UNTRACKED for a block made while not tracking
    s32 iLine;
    u32 uFrame;
    u32 uExtra;
    u8 uKind;
    u8 uAlignmentShift;  // log2(alignment) + 1; 0 when no alignment was asked
    BlockHeader* pxNextKept; // the next block on a kept list, while this one is kept
};
constexpr std::size_t BLOCK_HEADER_BYTES = sizeof(BlockHeader);
static_assert(BLOCK_HEADER_BYTES == 48 && BLOCK_HEADER_BYTES % alignof(std::max_align_t) == 0,
              "the caller's bytes must keep the system heap's alignment");

constexpr u32 UNTRACKED = 0xFFFFFFFFu;
constexpr u32 NO_SLOT = 0xFFFFFFFFu;
constexpr u64 CHECK_KEY = 0x7E77A6B1C0DE5EEDull;
constexpr u32 FIRST_TABLE_ENTRIES = 1024;
constexpr u32 SMALL_BLOCK_MAX = 256;
constexpr u32 SMALL_CLASSES = SMALL_BLOCK_MAX / 16;
constexpr u32 KEPT_PER_CLASS = 32;

// The class of a small size (at least 1) and the room every block of the class has.
constexpr u32 SmallClassOf(u32 uSize)
{
    return (uSize - 1) >> 4;
}
constexpr u32 SmallRoomOf(u32 uClass)
{
    return (uClass + 1) << 4;
}

struct Manager
{
    Tevra_SoleThreadLock xLock;
    std::uintptr_t* puTable = nullptr; // the live table
    u32 uTableEntries = 0;             // entries allocated
    u32 uTableUsed = 0;                // entries ever used: the walks stop here
    u32 uFreeEntry = NO_SLOT;          // first free entry below uTableUsed
    u32 uLiveBlocks = 0;
    u64 uBytesEverAllocated = 0;
    u64 uBytesOutstanding = 0;
    u64 uPeakBytesOutstanding = 0;
    BlockHeader* apxKept[SMALL_CLASSES] = {}; // freed small blocks kept for reuse, by class
    u32 auKept[SMALL_CLASSES] = {};
    s64 aiCheckpointBlocks[Tevra_MemoryManagement::TEVRA_MM_STATE_NUM_TYPES] = {-1, -1};
    s64 aiCheckpointBytes[Tevra_MemoryManagement::TEVRA_MM_STATE_NUM_TYPES] = {-1, -1};
    bool bCreated = false;
    bool bTracking = false;
};

// Constant-initialised: it exists before any static initialiser runs, so the first allocation can always take
// the lock.
constinit Manager s_xManager;
std::atomic<u32> s_uCurrentFrame{0};
bool s_bReportLeaks = true; // kept apart from the manager so that it survives a restart

// Holds the manager's lock for a scope.
class ManagerScope
{
public:
    ManagerScope() { s_xManager.xLock.Lock(); }
    ~ManagerScope() { s_xManager.xLock.Unlock(); }
    ManagerScope(const ManagerScope&) = delete;
    ManagerScope& operator=(const ManagerScope&) = delete;
};

bool IsPowerOfTwo(u32 u)
{
    return u != 0 && (u & (u - 1)) == 0;
}

u64 CheckOf(const BlockHeader* pxHeader)
{
    return static_cast<u64>(reinterpret_cast<std::uintptr_t>(pxHeader)) ^ CHECK_KEY;
}

u32 AlignmentOf(const BlockHeader& xHeader)
{
    return xHeader.uAlignmentShift ? 1u << (xHeader.uAlignmentShift - 1) : 0;
}

// The bytes in front of the caller's address: the header, after slack that keeps the alignment.
std::size_t LeadOf(u32 uAlignment)
{
    if (uAlignment <= alignof(std::max_align_t))
        return BLOCK_HEADER_BYTES;
    return (BLOCK_HEADER_BYTES + uAlignment - 1) & ~static_cast<std::size_t>(uAlignment - 1);
}

void* SystemAlloc(std::size_t uBytes, u32 uAlignment)
{
    if (uAlignment <= alignof(std::max_align_t))
        return std::malloc(uBytes);
    void* pBlock = nullptr;
    return posix_memalign(&pBlock, uAlignment, uBytes) == 0 ? pBlock : nullptr;
}

void* SystemBlockOf(BlockHeader* pxHeader)
{
    if (pxHeader->uAlignmentShift == 0)
        return pxHeader;
    return reinterpret_cast<char*>(pxHeader) + BLOCK_HEADER_BYTES - LeadOf(AlignmentOf(*pxHeader));
}

// The counted size: the requested size plus the alignment asked.
u32 BlockSizeOf(const BlockHeader& xHeader)
{
    return xHeader.uSize + AlignmentOf(xHeader);
}

// Where the header of a block with this address would be; null for an address no block of ours can have.
BlockHeader* HeaderOf(void* pAddress)
{
    const std::uintptr_t uAddress = reinterpret_cast<std::uintptr_t>(pAddress);
    if (uAddress % alignof(std::max_align_t) != 0 || uAddress < 4096)
        return nullptr;
    return reinterpret_cast<BlockHeader*>(uAddress - BLOCK_HEADER_BYTES);
}

struct HeaderPeek
{
    u32 uSlot;
    u64 uCheck;
};

// Reads what a header would say before anything is known about the address: for an address the manager never
// handed out, these are the bytes in front of someone else's block, read only to be refused. (The address
// sanitizer would stop at exactly that read, so it is told to let this one through.)
TEVRA_MM_UNCHECKED_READ HeaderPeek PeekHeader(const BlockHeader* pxHeader)
{
    const volatile BlockHeader* pxRead = pxHeader;
    return HeaderPeek{pxRead->uSlot, pxRead->uCheck};
}

bool IsLiveEntry(const Manager& xManager, const BlockHeader* pxHeader, u32 uSlot)
{
    return uSlot < xManager.uTableUsed && xManager.puTable[uSlot] == reinterpret_cast<std::uintptr_t>(pxHeader);
}

const BlockHeader* LiveHeaderAt(const Manager& xManager, u32 uSlot)
{
    const std::uintptr_t uEntry = xManager.puTable[uSlot];
    return (uEntry & 1) ? nullptr : reinterpret_cast<const BlockHeader*>(uEntry);
}

bool GrowTable(Manager& xManager)
{
    if (xManager.uTableEntries >= 0x40000000u)
        return false;
    const u32 uEntries = xManager.uTableEntries ? xManager.uTableEntries * 2 : FIRST_TABLE_ENTRIES;
    void* pTable = std::realloc(xManager.puTable, uEntries * sizeof(std::uintptr_t));
    if (!pTable)
        return false;
    xManager.puTable = static_cast<std::uintptr_t*>(pTable);
    xManager.uTableEntries = uEntries;
    return true;
}

u32 TakeEntry(Manager& xManager, const BlockHeader* pxHeader)
{
    u32 uSlot = xManager.uFreeEntry;
    if (uSlot != NO_SLOT)
    {
        xManager.uFreeEntry = static_cast<u32>(xManager.puTable[uSlot] >> 1);
    }
    else
    {
        if (xManager.uTableUsed == xManager.uTableEntries && !GrowTable(xManager))
            return NO_SLOT;
        uSlot = xManager.uTableUsed++;
    }
    xManager.puTable[uSlot] = reinterpret_cast<std::uintptr_t>(pxHeader);
    return uSlot;
}

void ReleaseEntry(Manager& xManager, u32 uSlot)
{
    xManager.puTable[uSlot] = (static_cast<std::uintptr_t>(xManager.uFreeEntry) << 1) | 1;
    xManager.uFreeEntry = uSlot;
}

void CreateLocked(Manager& xManager)
{
    if (xManager.bCreated)
        return;
    xManager.bCreated = true;
    xManager.bTracking = true;
    std::atexit(&Tevra_MemoryManagement::Destroy);
}

// Empties the manager for a later start; the leaked blocks themselves are left to the process's end. Returns
// the number of blocks that were still live.
u32 ShutdownLocked(Manager& xManager)
{
    const u32 uLeaks = xManager.uLiveBlocks;
    for (u32 uClass = 0; uClass < SMALL_CLASSES; ++uClass)
    {
        while (BlockHeader* pxKept = xManager.apxKept[uClass])
        {
            xManager.apxKept[uClass] = pxKept->pxNextKept;
            TEVRA_UNPOISON(pxKept + 1, SmallRoomOf(uClass));
            std::free(pxKept);
        }
        xManager.auKept[uClass] = 0;
    }
    std::free(xManager.puTable);
    xManager.puTable = nullptr;
    xManager.uTableEntries = 0;
    xManager.uTableUsed = 0;
    xManager.uFreeEntry = NO_SLOT;
    xManager.uLiveBlocks = 0;
    xManager.uBytesEverAllocated = 0;
    xManager.uBytesOutstanding = 0;
    xManager.uPeakBytesOutstanding = 0;
    std::fill(std::begin(xManager.aiCheckpointBlocks), std::end(xManager.aiCheckpointBlocks), -1);
    std::fill(std::begin(xManager.aiCheckpointBytes), std::end(xManager.aiCheckpointBytes), -1);
    xManager.bCreated = false;
    xManager.bTracking = false;
    return uLeaks;
}

// Reports a free whose kind does not match the block's allocation.
void CheckFreeKind(u32 uFreeKind, u32 uKind)
{
    switch (uFreeKind)
    {
    case Tevra_MemoryManagement::KIND_DELETE:
        TEVRA_ASSERT(uKind == Tevra_MemoryManagement::KIND_NEW, "delete called for memory not alloced with new");
        break;
    case Tevra_MemoryManagement::KIND_DELETE_ARRAY:
        TEVRA_ASSERT(uKind == Tevra_MemoryManagement::KIND_NEW_ARRAY,
                     "delete [] called for memory not alloced with new []");
        break;
    case Tevra_MemoryManagement::KIND_DELETE_ALIGNED:
        TEVRA_ASSERT(uKind == Tevra_MemoryManagement::KIND_NEW_ALIGNED,
                     "delete align called for memory not alloced with new align");
        break;
    case Tevra_MemoryManagement::KIND_DEALLOCATE:
        TEVRA_ASSERT(uKind == Tevra_MemoryManagement::KIND_ALLOCATE,
                     "Deallocate called for memory not alloced by Allocate");
        break;
    default:
        break;
    }
}

bool IsFreeKind(u32 uKind)
{
    return uKind == Tevra_MemoryManagement::KIND_DELETE || uKind == Tevra_MemoryManagement::KIND_DELETE_ALIGNED ||
           uKind == Tevra_MemoryManagement::KIND_DELETE_ARRAY || uKind == Tevra_MemoryManagement::KIND_DEALLOCATE;
}

void ReportLeaks()
{
    TEVRA_FAIL("TEVRA MEMORY MANAGER DETECTED MEMORY LEAKS - PLEASE SEE LOGFILE");
    char acStars[97];
    std::memset(acStars, '*', 96);
    acStars[96] = '\0';
    Tevra_PlatformLogfile::DebugPrintf("\n%s\nTEVRA MEMORY MANAGER DETECTED MEMORY LEAKS - TURN ON "
                                       "TEVRA_LOGFILES_ENABLED TO GET LIST OF LEAKS\n%s\n\n",
                                       acStars, acStars);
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
    // What the dump's own writing allocates is not tracked, so it does not show up in the dump or the counts.
    const bool bWasTracking = xManager.bTracking;
    xManager.bTracking = false;

    char acPath[257];
    std::snprintf(acPath, sizeof(acPath), "%s%s", pcFolder ? pcFolder : "Logfiles\\",
                  pcName ? pcName : "Malloc.txt");

    DumpWriter xWriter(acPath);
    char acLine[Tevra_PlatformLogfile::MAX_LINE_CHARS + 1];
    std::snprintf(acLine, sizeof(acLine), "Memory dump: %llu bytes outstanding in %u allocations.\n\n",
                  static_cast<unsigned long long>(xManager.uBytesOutstanding), xManager.uLiveBlocks);
    xWriter.Append(acLine);

    static const char* const s_apcHeadings[] = {"Frame\t",       "Bytes\t",      "File and line\t",
                                                "Return addr\t", "Extra info\t", "Actual address\t"};
    for (u32 u = 0; u < 6; ++u)
        if (uColumns & (1u << u))
            xWriter.Append(s_apcHeadings[u]);
    xWriter.Append("\n");

    // By index: a block freed while the file is written leaves its entry, and nothing here moves the table.
    for (u32 uSlot = 0; uSlot < xManager.uTableUsed; ++uSlot)
    {
        const BlockHeader* pxHeader = LiveHeaderAt(xManager, uSlot);
        if (!pxHeader)
            continue;
        const void* pUser = pxHeader + 1;
        std::size_t uUsed = 0;
        if (uColumns & Tevra_MemoryManagement::DUMP_FRAME)
            AppendCell(acLine, sizeof(acLine), &uUsed, "%u\t", pxHeader->uFrame);
        if (uColumns & Tevra_MemoryManagement::DUMP_BYTES)
            AppendCell(acLine, sizeof(acLine), &uUsed, "%u\t", BlockSizeOf(*pxHeader));
        if (uColumns & Tevra_MemoryManagement::DUMP_FILE_AND_LINE)
            AppendCell(acLine, sizeof(acLine), &uUsed, "%s @ %i\t", pxHeader->pcFile, pxHeader->iLine);
        if (uColumns & Tevra_MemoryManagement::DUMP_EXTRA)
            AppendCell(acLine, sizeof(acLine), &uUsed, "0x%08X\t", pxHeader->uExtra);
        if (uColumns & Tevra_MemoryManagement::DUMP_EXTRA_INFO)
        {
            // Engine strings show their text, bounded by the block.
            if (SourceMentions(pxHeader->pcFile, "Tevra_String."))
            {
                const char* pcText = static_cast<const char*>(pUser);
                const int iLength = static_cast<int>(strnlen(pcText, std::min<u32>(pxHeader->uSize, 256)));
                AppendCell(acLine, sizeof(acLine), &uUsed, "%.*s\t", iLength, pcText);
            }
            else
            {
                AppendCell(acLine, sizeof(acLine), &uUsed, "\t");
            }
        }
        if (uColumns & Tevra_MemoryManagement::DUMP_ADDRESS)
            AppendCell(acLine, sizeof(acLine), &uUsed, "0x%016llX\t",
                       static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pUser)));
        AppendCell(acLine, sizeof(acLine), &uUsed, "\n");
        xWriter.Append(acLine);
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
    ManagerScope xScope;
    CreateLocked(s_xManager);
}

void Tevra_MemoryManagement::Destroy()
{
    u32 uLeaks = 0;
    {
        ManagerScope xScope;
        if (!s_xManager.bCreated)
            return;
        uLeaks = ShutdownLocked(s_xManager);
    }
    if (uLeaks && s_bReportLeaks)
        ReportLeaks();
}

bool Tevra_MemoryManagement::IsTracking()
{
    ManagerScope xScope;
    return s_xManager.bCreated && s_xManager.bTracking;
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
    s_uCurrentFrame.store(uFrame, std::memory_order_relaxed);
}

namespace
{
void FillHeader(BlockHeader* pxHeader, u32 uSize, u32 uKind, u32 uAlignment, const char* pcFile, s32 iLine,
                u32 uExtra)
{
    pxHeader->pcFile = pcFile ? pcFile : "<unknown>";
    pxHeader->uCheck = CheckOf(pxHeader);
    pxHeader->uSize = uSize;
    pxHeader->uSlot = UNTRACKED;
    pxHeader->iLine = iLine;
    pxHeader->uFrame = s_uCurrentFrame.load(std::memory_order_relaxed);
    pxHeader->uExtra = uExtra;
    pxHeader->uKind = static_cast<u8>(uKind);
    pxHeader->uAlignmentShift = uAlignment ? static_cast<u8>(__builtin_ctz(uAlignment) + 1) : 0;
    pxHeader->pxNextKept = nullptr;
}

// Enters a block in the live table and the statistics, with the lock held. False when the table cannot grow.
bool RecordLocked(Manager& xManager, BlockHeader* pxHeader, u32 uBlockSize)
{
    if (!xManager.bTracking) [[unlikely]]
        return true;
    const u32 uSlot = TakeEntry(xManager, pxHeader);
    if (uSlot == NO_SLOT) [[unlikely]]
        return false;
    pxHeader->uSlot = uSlot;
    ++xManager.uLiveBlocks;
    xManager.uBytesEverAllocated += uBlockSize;
    xManager.uBytesOutstanding += uBlockSize;
    if (xManager.uBytesOutstanding > xManager.uPeakBytesOutstanding)
        xManager.uPeakBytesOutstanding = xManager.uBytesOutstanding;
    return true;
}

// Keeps a freed small block for reuse when its class has room, with the lock held.
bool KeepLocked(Manager& xManager, BlockHeader* pxHeader)
{
    if (pxHeader->uAlignmentShift != 0 || pxHeader->uSize > SMALL_BLOCK_MAX)
        return false;
    const u32 uClass = SmallClassOf(pxHeader->uSize);
    if (xManager.auKept[uClass] >= KEPT_PER_CLASS)
        return false;
    pxHeader->uCheck = 0;
    pxHeader->pxNextKept = xManager.apxKept[uClass];
    xManager.apxKept[uClass] = pxHeader;
    ++xManager.auKept[uClass];
    TEVRA_POISON(pxHeader + 1, SmallRoomOf(uClass));
    return true;
}

// Takes the system block (or a kept one), writes the header and records the block. The size is at least 1 and
// the alignment is 0 or a checked power of two.
inline void* AllocBlock(u32 uSize, u32 uKind, u32 uAlignment, const char* pcFile, s32 iLine, u32 uExtra)
{
    Manager& xManager = s_xManager;
    const bool bSmall = uAlignment == 0 && uSize <= SMALL_BLOCK_MAX;
    if (bSmall) [[likely]]
    {
        const u32 uClass = SmallClassOf(uSize);
        xManager.xLock.Lock();
        BlockHeader* pxHeader = xManager.apxKept[uClass];
        if (pxHeader)
        {
            // Only a created manager keeps blocks, so there is nothing to create here.
            xManager.apxKept[uClass] = pxHeader->pxNextKept;
            --xManager.auKept[uClass];
            TEVRA_UNPOISON(pxHeader + 1, uSize);
            FillHeader(pxHeader, uSize, uKind, 0, pcFile, iLine, uExtra);
            if (RecordLocked(xManager, pxHeader, uSize)) [[likely]]
            {
                xManager.xLock.Unlock();
                return pxHeader + 1;
            }
            KeepLocked(xManager, pxHeader);
            xManager.xLock.Unlock();
            TEVRA_ASSERT(false, "Couldn't acquire memory node.");
            return nullptr;
        }
        xManager.xLock.Unlock();
    }

    const std::size_t uLead = LeadOf(uAlignment);
    const u32 uRoom = bSmall ? SmallRoomOf(SmallClassOf(uSize)) : uSize;
    void* pSystemBlock = SystemAlloc(uLead + uRoom, uAlignment);
    if (!pSystemBlock)
        return nullptr;
    char* pcUser = static_cast<char*>(pSystemBlock) + uLead;
    if (uRoom != uSize)
    {
        // The room past the size asked is not the caller's.
        TEVRA_POISON(pcUser, uRoom);
        TEVRA_UNPOISON(pcUser, uSize);
    }
    BlockHeader* pxHeader = reinterpret_cast<BlockHeader*>(pcUser - BLOCK_HEADER_BYTES);
    FillHeader(pxHeader, uSize, uKind, uAlignment, pcFile, iLine, uExtra);

    xManager.xLock.Lock();
    if (!xManager.bCreated) [[unlikely]]
        CreateLocked(xManager);
    const bool bRecorded = RecordLocked(xManager, pxHeader, uSize + uAlignment);
    xManager.xLock.Unlock();

    if (!bRecorded) [[unlikely]]
    {
        TEVRA_ASSERT(bRecorded, "Couldn't acquire memory node.");
        std::free(pSystemBlock);
        return nullptr;
    }
    return pcUser;
}

// Alloc with an alignment or an unusual kind: checked, reported, then made.
__attribute__((noinline)) void* AllocChecked(u32 uSize, u32 uKind, u32 uAlignment, const char* pcFile, s32 iLine,
                                              u32 uExtra)
{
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
        return nullptr;
    }
    if (uAlignment != 0 && !TEVRA_VERIFY(IsPowerOfTwo(uAlignment), "alignment must be a power of two"))
    {
        while (!IsPowerOfTwo(uAlignment))
            uAlignment &= uAlignment - 1; // keep the highest bit, then double it below
        uAlignment <<= 1;
    }
    if (static_cast<u64>(uSize) + uAlignment > 0xFFFFFFFFu)
        return nullptr;
    return AllocBlock(uSize, uKind, uAlignment, pcFile, iLine, uExtra);
}
} // namespace

void* Tevra_MemoryManagement::Alloc(u32 uSize, u32 uKind, u32 uAlignment, const char* pcFile, s32 iLine,
                                    u32 uExtra)
{
    if (uSize == 0)
        uSize = 1;
    if (uAlignment != 0 || (uKind != KIND_NEW && uKind != KIND_NEW_ARRAY && uKind != KIND_ALLOCATE)) [[unlikely]]
        return AllocChecked(uSize, uKind, uAlignment, pcFile, iLine, uExtra);
    return AllocBlock(uSize, uKind, 0, pcFile, iLine, uExtra);
}

void Tevra_MemoryManagement::Free(void* pAddress, u32 uFreeKind, const char* pcFile, s32 iLine)
{
    if (!pAddress)
        return;
    if (!IsFreeKind(uFreeKind)) [[unlikely]]
        TEVRA_FAIL("Unexpected case");

    BlockHeader* pxHeader = HeaderOf(pAddress);
    void* pSystemBlock = nullptr;
    bool bFound = true;
    u32 uBlockKind = NUM_KINDS; // the kind of the tracked block freed

    Manager& xManager = s_xManager;
    xManager.xLock.Lock();
    const HeaderPeek xPeek = pxHeader ? PeekHeader(pxHeader) : HeaderPeek{UNTRACKED, 0};
    const bool bOurs = pxHeader && xPeek.uCheck == CheckOf(pxHeader);
    if (!xManager.bCreated) [[unlikely]]
    {
        // After shut-down every block goes straight back to the system heap.
        pSystemBlock = bOurs ? SystemBlockOf(pxHeader) : pAddress;
    }
    else if (pxHeader && IsLiveEntry(xManager, pxHeader, xPeek.uSlot)) [[likely]]
    {
        uBlockKind = pxHeader->uKind;
        xManager.uBytesOutstanding -= BlockSizeOf(*pxHeader);
        --xManager.uLiveBlocks;
        ReleaseEntry(xManager, xPeek.uSlot);
        if (!KeepLocked(xManager, pxHeader))
            pSystemBlock = SystemBlockOf(pxHeader);
    }
    else if (bOurs && xPeek.uSlot == UNTRACKED)
    {
        // Made while the manager was not tracking (during a dump): it has no entry to leave.
        pSystemBlock = SystemBlockOf(pxHeader);
    }
    else
    {
        bFound = false;
    }
    if (pSystemBlock && bOurs)
        pxHeader->uCheck = 0;
    xManager.xLock.Unlock();

    TEVRA_ASSERT(bFound, "No matching address found for deallocate");
    // Each free kind is its allocation kind plus one.
    if (uBlockKind != NUM_KINDS && uBlockKind + 1 != uFreeKind) [[unlikely]]
        CheckFreeKind(uFreeKind, uBlockKind);
    std::free(pSystemBlock);
}

void Tevra_MemoryManagement::DumpMemory(const char* pcName, const char* pcFolder, u32 uColumnFlags)
{
    ManagerScope xScope;
    if (!s_xManager.bCreated || !s_xManager.bTracking)
        return;
    DumpLocked(s_xManager, pcName, pcFolder, uColumnFlags);
}

void Tevra_MemoryManagement::Checkpoint(s32 iState)
{
    if (!TEVRA_VERIFY(0 <= iState && iState < TEVRA_MM_STATE_NUM_TYPES, "State out of range"))
        return;

    constexpr u32 ALL_TEXT_COLUMNS = DUMP_FRAME | DUMP_BYTES | DUMP_FILE_AND_LINE | DUMP_EXTRA | DUMP_EXTRA_INFO;
    bool bChanged = false;
    s64 iPreviousBlocks = 0;
    s64 iPreviousBytes = 0;
    s64 iBlocks = 0;
    s64 iBytes = 0;
    {
        ManagerScope xScope;
        Manager& xManager = s_xManager;
        if (!xManager.bCreated || !xManager.bTracking)
            return;
        iBlocks = xManager.uLiveBlocks;
        iBytes = static_cast<s64>(xManager.uBytesOutstanding);
        iPreviousBlocks = xManager.aiCheckpointBlocks[iState];
        iPreviousBytes = xManager.aiCheckpointBytes[iState];
        char acName[64];
        if (iPreviousBlocks != -1 && (iPreviousBlocks != iBlocks || iPreviousBytes != iBytes))
        {
            bChanged = true;
            std::snprintf(acName, sizeof(acName), "Memory_Checkpoint_Leak_State_%02i.txt", iState);
            DumpLocked(xManager, acName, nullptr, ALL_TEXT_COLUMNS);
        }
        xManager.aiCheckpointBlocks[iState] = iBlocks;
        xManager.aiCheckpointBytes[iState] = iBytes;
        std::snprintf(acName, sizeof(acName), "Memory_Checkpoint_Last_State_%02i.txt", iState);
        DumpLocked(xManager, acName, nullptr, ALL_TEXT_COLUMNS);
    }
    TEVRA_ASSERT_FORMATTED(!bChanged, ("Memory environment has changed since the last time in this state. "
                                       "Previous: %i allocs, %i bytes. Current: %i allocs, %i bytes. See comment "
                                       "for explanation.",
                                       static_cast<int>(iPreviousBlocks), static_cast<int>(iPreviousBytes),
                                       static_cast<int>(iBlocks), static_cast<int>(iBytes)));
}

u32 Tevra_MemoryManagement::GetLiveBlockCount()
{
    ManagerScope xScope;
    return s_xManager.uLiveBlocks;
}

u64 Tevra_MemoryManagement::GetBytesOutstanding()
{
    ManagerScope xScope;
    return s_xManager.uBytesOutstanding;
}

u64 Tevra_MemoryManagement::GetPeakBytesOutstanding()
{
    ManagerScope xScope;
    return s_xManager.uPeakBytesOutstanding;
}

u64 Tevra_MemoryManagement::GetBytesEverAllocated()
{
    ManagerScope xScope;
    return s_xManager.uBytesEverAllocated;
}

void Tevra_MemoryManagement::ForEachLiveBlock(void (*pfnVisit)(const BlockInfo& xBlock, void* pUser), void* pUser)
{
    ManagerScope xScope;
    const Manager& xManager = s_xManager;
    if (!xManager.bCreated || !pfnVisit)
        return;
    for (u32 uSlot = 0; uSlot < xManager.uTableUsed; ++uSlot)
        if (const BlockHeader* pxHeader = LiveHeaderAt(xManager, uSlot))
            pfnVisit(BlockInfo{pxHeader + 1, pxHeader->uSize, BlockSizeOf(*pxHeader), pxHeader->uKind,
                               pxHeader->pcFile, pxHeader->iLine, pxHeader->uFrame, pxHeader->uExtra},
                     pUser);
}
