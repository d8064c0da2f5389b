#pragma once
// Tracked memory management: the engine's own heap memory is taken through Alloc() and returned through Free().
// While the manager runs every block is recorded with its size, kind, source position and frame, a free must
// name the kind that matches its allocation, and the blocks still outstanding at exit are reported as leaks.
//
// Allocation kinds and the free kind that matches each:
//   0 new (one object)      -> 1 delete
//   2 aligned new           -> 3 aligned delete     (the only kind that takes an alignment)
//   4 new [] (array)        -> 5 delete []
//   6 Allocate (raw block)  -> 7 Deallocate
// A mismatched free is reported and still releases the block.
//
// Each block carries its record in a header in front of the address handed out, so a free finds it without a
// search. The manager's lock serialises only this bookkeeping; it is the manager's own, not the process-wide
// critical section.

#include "Independent/Core/Tevra_Types.h"

class Tevra_MemoryManagement
{
public:
    enum eKind : u32
    {
        KIND_NEW = 0,
        KIND_DELETE = 1,
        KIND_NEW_ALIGNED = 2,
        KIND_DELETE_ALIGNED = 3,
        KIND_NEW_ARRAY = 4,
        KIND_DELETE_ARRAY = 5,
        KIND_ALLOCATE = 6,
        KIND_DEALLOCATE = 7,
        NUM_KINDS = 8,
    };

    // Columns of a memory dump.
    enum eDumpColumn : u32
    {
        DUMP_FRAME = 1,
        DUMP_BYTES = 2,
        DUMP_FILE_AND_LINE = 4,
        DUMP_EXTRA = 8,
        DUMP_EXTRA_INFO = 16,
        DUMP_ADDRESS = 32,
    };

    static constexpr s32 TEVRA_MM_STATE_NUM_TYPES = 2;

    // Returns the user address, or null (unknown kind, heap exhausted). A size of 0 gives a distinct 1-byte block.
    static void* Alloc(u32 uSize, u32 uKind, u32 uAlignment, const char* pcFile, s32 iLine, u32 uExtra);
    // Frees a block; null does nothing. The source position is accepted and not used.
    static void Free(void* pAddress, u32 uFreeKind, const char* pcFile = nullptr, s32 iLine = 0);

    // Builds and starts the manager if it does not exist yet. Runs before the program's other static
    // initialisers; the first allocation also creates it, so no tracked free ever meets an untracked block.
    static void Create();
    // Shuts the manager down (leak report) and releases it. Registered to run at exit by Create().
    static void Destroy();
    static bool IsTracking();

    static void SetReportLeaks(bool bReportLeaks);
    static bool GetReportLeaks();

    // The time system's frame counter, recorded with each allocation.
    static void SetCurrentFrame(u32 uFrame);

    // Development diagnostics: a dump of every live block to folder + name ("Logfiles\\" and "Malloc.txt"
    // when null), and a memory checkpoint that reports a change since the state's last visit.
    static void DumpMemory(const char* pcName, const char* pcFolder, u32 uColumnFlags);
    static void Checkpoint(s32 iState);

    // Statistics.
    static u32 GetLiveBlockCount();
    static u64 GetBytesOutstanding();
    static u64 GetPeakBytesOutstanding();
    static u64 GetBytesEverAllocated();

    // One live block as the diagnostics see it.
    struct BlockInfo
    {
        const void* pAddress;
        u32 uSize;       // requested size
        u32 uBlockSize;  // requested size plus alignment
        u32 uKind;
        const char* pcFile;
        s32 iLine;
        u32 uFrame;
        u32 uExtra;
    };
    // Calls the function for every live block, under the lock; the function must not allocate through the
    // manager.
    static void ForEachLiveBlock(void (*pfnVisit)(const BlockInfo& xBlock, void* pUser), void* pUser);
};
