/*
 * Exercises the process-wide memory manager: pairing of allocation and free kinds, alignment,
 * refused frees, use from several threads, dump files, checkpoints and shutdown. The manager is
 * shared by the whole process, so the tests note its counts first and compare against them at the
 * end, and must give back what they take. Reports are collected by AssertCapture, and tests that
 * write files work in a temporary current directory. The shutdown test destroys and recreates the
 * manager, so it needs an empty one at its start; the quitting test runs in a child process
 * because it ends the process.
 */
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Support/AssertCapture.h"
#include "Support/TempCurrentDirectory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using MM = Tevra_MemoryManagement;

namespace
{
// The diagnostics' view of one live block (a copy, taken under the lock).
bool FindBlock(const void* pAddress, MM::BlockInfo* pxOut)
{
    // Carries the wanted address in and the result out. The callback captures nothing and gets its
    // state through the void pointer alone.
    struct Search
    {
        const void* pAddress;
        MM::BlockInfo xFound;
        bool bFound;
    } xSearch{pAddress, {}, false};
    MM::ForEachLiveBlock(
        [](const MM::BlockInfo& xBlock, void* pUser) {
            Search& xS = *static_cast<Search*>(pUser);
            if (xBlock.pAddress == xS.pAddress)
            {
                xS.xFound = xBlock;
                xS.bFound = true;
            }
        },
        &xSearch);
    // pxOut may be null when only the block's presence matters, and it is left untouched when the
    // address is not found.
    if (xSearch.bFound && pxOut)
        *pxOut = xSearch.xFound;
    return xSearch.bFound;
}

// Counts matches by restarting the search one character after the last hit, so overlapping matches
// count too: "aa" is found twice in "aaa".
std::size_t CountOf(const std::string& xText, const std::string& xPart)
{
    std::size_t uCount = 0;
    for (std::size_t uAt = xText.find(xPart); uAt != std::string::npos; uAt = xText.find(xPart, uAt + 1))
        ++uCount;
    return uCount;
}

// Formats an address the way the dump's last column does, with 16 upper-case hex digits and
// leading zeros, so that whole lines can be compared.
std::string Hex16(const void* pAddress)
{
    char acText[32];
    std::snprintf(acText, sizeof(acText), "0x%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pAddress)));
    return acText;
}
} // namespace

TEST(Tevra_MemoryManagement, EveryKindPairsWithItsFree)
{
    const u32 auKinds[] = {MM::KIND_NEW, MM::KIND_NEW_ALIGNED, MM::KIND_NEW_ARRAY, MM::KIND_ALLOCATE};
    // Blocks taken outside this test may be live already, so the checks below use differences from
    // these starting values.
    const u32 uBlocks = MM::GetLiveBlockCount();
    const u64 uBytes = MM::GetBytesOutstanding();
    std::vector<void*> xBlocks;
    for (u32 uKind : auKinds)
    {
        void* pBlock = MM::Alloc(40, uKind, 0, "Here.cpp", 10 + static_cast<s32>(uKind), 0);
        ASSERT_NE(pBlock, nullptr);
        MM::BlockInfo xInfo;
        ASSERT_TRUE(FindBlock(pBlock, &xInfo));
        EXPECT_EQ(xInfo.uKind, uKind);
        EXPECT_EQ(xInfo.uSize, 40u);
        EXPECT_EQ(xInfo.iLine, 10 + static_cast<s32>(uKind));
        EXPECT_STREQ(xInfo.pcFile, "Here.cpp");
        xBlocks.push_back(pBlock);
    }
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks + 4);
    EXPECT_EQ(MM::GetBytesOutstanding(), uBytes + 160);
    // The free kind that belongs to an allocation kind is the next number, which is why adding 1
    // gives the right partner here.
    for (std::size_t u = 0; u < xBlocks.size(); ++u)
        MM::Free(xBlocks[u], auKinds[u] + 1);
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    EXPECT_EQ(MM::GetBytesOutstanding(), uBytes);
    EXPECT_GE(MM::GetPeakBytesOutstanding(), uBytes + 160);
    EXPECT_GE(MM::GetBytesEverAllocated(), 160u);

    MM::Free(nullptr, MM::KIND_DELETE); // nothing
}

TEST(Tevra_MemoryManagement, ZeroBytesGiveDistinctOneByteBlocks)
{
    // A request for nothing is stored as one byte, which gives the two blocks addresses of their
    // own. The null file name is listed as "<unknown>".
    void* pFirst = MM::Alloc(0, MM::KIND_ALLOCATE, 0, nullptr, 0, 0);
    void* pSecond = MM::Alloc(0, MM::KIND_ALLOCATE, 0, nullptr, 0, 0);
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_NE(pFirst, pSecond);
    MM::BlockInfo xInfo;
    ASSERT_TRUE(FindBlock(pFirst, &xInfo));
    EXPECT_EQ(xInfo.uSize, 1u);
    EXPECT_STREQ(xInfo.pcFile, "<unknown>");
    MM::Free(pFirst, MM::KIND_DEALLOCATE);
    MM::Free(pSecond, MM::KIND_DEALLOCATE);
}

TEST(Tevra_MemoryManagement, AlignedBlocksAreAlignedAndCountTheirAlignment)
{
    for (u32 uAlignment : {16u, 64u, 4096u})
    {
        const u64 uBytes = MM::GetBytesOutstanding();
        void* pBlock = MM::Alloc(100, MM::KIND_NEW_ALIGNED, uAlignment, __FILE__, __LINE__, 0);
        ASSERT_NE(pBlock, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % uAlignment, 0u);
        // Touches all the requested bytes: moving the start up to an aligned address must not push
        // the end of the data out of the block.
        std::memset(pBlock, 0x5A, 100);
        MM::BlockInfo xInfo;
        ASSERT_TRUE(FindBlock(pBlock, &xInfo));
        // The alignment is added to the size to leave room for that move, so 100 bytes at 64
        // occupy 164 and at 4096 occupy 4196. The outstanding bytes count the slack as well.
        EXPECT_EQ(xInfo.uBlockSize, 100 + uAlignment);
        EXPECT_EQ(MM::GetBytesOutstanding(), uBytes + 100 + uAlignment);
        MM::Free(pBlock, MM::KIND_DELETE_ALIGNED);
        EXPECT_EQ(MM::GetBytesOutstanding(), uBytes);
    }

    // Kinds that take no alignment report it and honour it all the same.
    AssertCapture xCapture;
    void* pBlock = MM::Alloc(8, MM::KIND_NEW, 32, __FILE__, __LINE__, 0);
    ASSERT_EQ(xCapture.Count(), 1u);
    EXPECT_EQ(xCapture.Entries()[0].xMessage, "cannot be aligned");
    EXPECT_EQ(xCapture.Entries()[0].xExpression, "!uAlignment");
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % 32, 0u);
    MM::Free(pBlock, MM::KIND_DELETE);
}

TEST(Tevra_MemoryManagement, MismatchedFreesAreReportedAndStillFree)
{
    const struct
    {
        u32 uKind;
        u32 uFreeKind;
        const char* pcMessage;
    } axCases[] = {
        {MM::KIND_NEW_ALIGNED, MM::KIND_DELETE, "delete called for memory not alloced with new"},
        {MM::KIND_NEW, MM::KIND_DELETE_ARRAY, "delete [] called for memory not alloced with new []"},
        {MM::KIND_ALLOCATE, MM::KIND_DELETE_ALIGNED, "delete align called for memory not alloced with new align"},
        {MM::KIND_NEW_ARRAY, MM::KIND_DEALLOCATE, "Deallocate called for memory not alloced by Allocate"},
    };
    for (const auto& xCase : axCases)
    {
        const u32 uBlocks = MM::GetLiveBlockCount();
        // The other kinds report any alignment, so they get 0 to keep the wrong free kind the one
        // thing at fault.
        const u32 uAlignment = xCase.uKind == MM::KIND_NEW_ALIGNED ? 16 : 0;
        void* pBlock = MM::Alloc(24, xCase.uKind, uAlignment, __FILE__, __LINE__, 0);
        // Created after Alloc and before Free, so the single entry expected below can come only
        // from the free.
        AssertCapture xCapture;
        MM::Free(pBlock, xCase.uFreeKind);
        ASSERT_EQ(xCapture.Count(), 1u) << xCase.pcMessage;
        EXPECT_EQ(xCapture.Entries()[0].xMessage, xCase.pcMessage);
        EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks); // released: the leak check and the sanitizer agree
    }
}

TEST(Tevra_MemoryManagement, OddKindsAndUnknownAddresses)
{
    AssertCapture xCapture;
    // None of these numbers is an allocation kind, so each one gives null and one report, six in
    // all.
    for (u32 uKind : {1u, 3u, 5u, 7u, 8u, 99u})
        EXPECT_EQ(MM::Alloc(16, uKind, 0, __FILE__, __LINE__, 0), nullptr) << uKind;
    EXPECT_EQ(xCapture.Count(), 6u);
    EXPECT_TRUE(xCapture.HasMessage("Unexpected case"));

    // An odd free kind is reported and the free goes on.
    xCapture.Clear();
    const u32 uBlocks = MM::GetLiveBlockCount();
    void* pBlock = MM::Alloc(16, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    MM::Free(pBlock, MM::KIND_NEW_ARRAY);
    EXPECT_EQ(xCapture.Count(), 1u);
    EXPECT_TRUE(xCapture.HasMessage("Unexpected case"));
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);

    // A block the manager never handed out is reported and left alone (the test frees it itself), and so is a
    // second free of a tracked block.
    xCapture.Clear();
    void* pForeign = std::malloc(32);
    MM::Free(pForeign, MM::KIND_DEALLOCATE);
    std::free(pForeign);
    // No allocation may come between the two frees below. The address could be handed out again,
    // and the second free would then release a live block instead of being refused.
    void* pTwice = MM::Alloc(16, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    MM::Free(pTwice, MM::KIND_DEALLOCATE);
    MM::Free(pTwice, MM::KIND_DEALLOCATE);
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_EQ(xCapture.Entries()[0].xMessage, "No matching address found for deallocate");
    EXPECT_EQ(xCapture.Entries()[1].xMessage, "No matching address found for deallocate");
}

// Thousands of live blocks freed in a shuffled order, then more taken: every block stays listed exactly once and
// the counts come back to where they started.
TEST(Tevra_MemoryManagement, ManyBlocksFreedInAnyOrderKeepTheCounts)
{
    const u32 uBlocks = MM::GetLiveBlockCount();
    const u64 uBytes = MM::GetBytesOutstanding();
    std::vector<void*> xBlocks;
    for (u32 u = 0; u < 5000; ++u)
        xBlocks.push_back(MM::Alloc(1 + u % 100, MM::KIND_ALLOCATE, 0, "Many.cpp", static_cast<s32>(u), 0));
    // The fixed seed makes the order the same on each run with a given library, so a failure can
    // be repeated.
    std::shuffle(xBlocks.begin(), xBlocks.end(), std::mt19937(5));
    for (u32 u = 0; u < 3000; ++u)
        MM::Free(xBlocks[u], MM::KIND_DEALLOCATE);
    xBlocks.erase(xBlocks.begin(), xBlocks.begin() + 3000);
    // Appended behind the 2000 survivors, so the vector now holds KIND_ALLOCATE blocks up to index
    // 1999 and aligned ones from 2000 on. The last loop picks its free kind by that position.
    // Alignments alternate between 0 and 64.
    for (u32 u = 0; u < 1000; ++u)
        xBlocks.push_back(MM::Alloc(8, MM::KIND_NEW_ALIGNED, u % 2 ? 64 : 0, "Many.cpp", -1, 0));
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks + 3000);

    // The set drops duplicates, so visits are counted separately: a block listed twice would raise
    // uVisits above 3000 while the set stayed the same.
    struct Seen
    {
        std::set<const void*> xAddresses;
        u32 uVisits = 0;
    } xSeen;
    MM::ForEachLiveBlock(
        [](const MM::BlockInfo& xBlock, void* pUser) {
            Seen& xS = *static_cast<Seen*>(pUser);
            // Other live blocks are listed too; the file name picks out those of this test.
            if (std::strcmp(xBlock.pcFile, "Many.cpp") == 0)
            {
                xS.xAddresses.insert(xBlock.pAddress);
                ++xS.uVisits;
            }
        },
        &xSeen);
    EXPECT_EQ(xSeen.uVisits, 3000u);
    EXPECT_EQ(xSeen.xAddresses, std::set<const void*>(xBlocks.begin(), xBlocks.end()));

    for (u32 u = 0; u < xBlocks.size(); ++u)
        MM::Free(xBlocks[u], u < 2000 ? MM::KIND_DEALLOCATE : MM::KIND_DELETE_ALIGNED);
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    EXPECT_EQ(MM::GetBytesOutstanding(), uBytes);
}

// Freed small blocks are handed out again: under a long churn of sizes on both sides of the small-block limit no
// two live blocks share bytes, the counts come back, and a block freed twice is refused once and never handed out
// twice.
TEST(Tevra_MemoryManagement, FreedBlocksHandedOutAgainStayApartAndCounted)
{
    const u32 uBlocks = MM::GetLiveBlockCount();
    const u64 uBytes = MM::GetBytesOutstanding();
    // One slot of the churn. A null pointer means the slot is empty; otherwise all uSize bytes
    // should still hold cMark.
    struct Live
    {
        unsigned char* pcBytes = nullptr;
        u32 uSize = 0;
        unsigned char cMark = 0;
    };
    std::vector<Live> xLive(200);
    std::mt19937 xRandom(11);
    u32 uDamaged = 0;
    for (u32 u = 0; u < 20000; ++u)
    {
        Live& rxSlot = xLive[xRandom() % xLive.size()];
        // The whole block is checked before it is freed. If another live block shared bytes with
        // it, that block's fill would have overwritten part of the mark.
        if (rxSlot.pcBytes)
        {
            for (u32 uAt = 0; uAt < rxSlot.uSize; ++uAt)
                uDamaged += rxSlot.pcBytes[uAt] != rxSlot.cMark;
            MM::Free(rxSlot.pcBytes, MM::KIND_DEALLOCATE);
        }
        // Sizes run from 1 to 300.
        rxSlot.uSize = 1 + xRandom() % 300;
        rxSlot.cMark = static_cast<unsigned char>(u);
        rxSlot.pcBytes = static_cast<unsigned char*>(MM::Alloc(rxSlot.uSize, MM::KIND_ALLOCATE, 0, "Churn.cpp", 0, 0));
        ASSERT_NE(rxSlot.pcBytes, nullptr);
        std::memset(rxSlot.pcBytes, rxSlot.cMark, rxSlot.uSize);
    }
    EXPECT_EQ(uDamaged, 0u);
    // A slot that was never chosen still holds null, which Free ignores.
    for (const Live& xSlot : xLive)
        MM::Free(xSlot.pcBytes, MM::KIND_DEALLOCATE);
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    EXPECT_EQ(MM::GetBytesOutstanding(), uBytes);

    AssertCapture xCapture;
    void* pTwice = MM::Alloc(40, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    MM::Free(pTwice, MM::KIND_DEALLOCATE);
    MM::Free(pTwice, MM::KIND_DEALLOCATE);
    ASSERT_EQ(xCapture.Count(), 1u);
    EXPECT_EQ(xCapture.Entries()[0].xMessage, "No matching address found for deallocate");
    // Had the refused second free listed the block as available again, two requests in a row could
    // both receive it. The different sizes also show that a reused block is recorded with the size
    // now asked for, 33, and not an earlier one.
    void* pFirst = MM::Alloc(40, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    void* pSecond = MM::Alloc(33, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    EXPECT_NE(pFirst, pSecond);
    MM::BlockInfo xInfo;
    ASSERT_TRUE(FindBlock(pSecond, &xInfo));
    EXPECT_EQ(xInfo.uSize, 33u);
    MM::Free(pFirst, MM::KIND_DEALLOCATE);
    MM::Free(pSecond, MM::KIND_DEALLOCATE);
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
}

// Addresses that are not the start of a live block: inside one, in the alignment slack in front of an aligned
// one, or an aligned block freed twice. Each is reported and the live block is left as it was.
TEST(Tevra_MemoryManagement, AddressesNotStartingALiveBlockAreRefused)
{
    AssertCapture xCapture;
    char* pcBlock = static_cast<char*>(MM::Alloc(256, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0));
    char* pcAligned = static_cast<char*>(MM::Alloc(64, MM::KIND_NEW_ALIGNED, 128, __FILE__, __LINE__, 0));
    // The bytes in front of pcBlock + 64 are now 0xFF, so refusing that address cannot depend on
    // the memory there happening to be zero.
    std::memset(pcBlock, 0xFF, 256);
    const u32 uBlocks = MM::GetLiveBlockCount();
    MM::Free(pcBlock + 64, MM::KIND_DEALLOCATE);
    MM::Free(pcBlock + 3, MM::KIND_DEALLOCATE);
    MM::Free(pcAligned - 64, MM::KIND_DELETE_ALIGNED);
    EXPECT_EQ(xCapture.Count(), 3u);
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    EXPECT_TRUE(FindBlock(pcBlock, nullptr));

    xCapture.Clear();
    MM::Free(pcAligned, MM::KIND_DELETE_ALIGNED);
    MM::Free(pcAligned, MM::KIND_DELETE_ALIGNED);
    MM::Free(pcBlock, MM::KIND_DEALLOCATE);
    ASSERT_EQ(xCapture.Count(), 1u);
    EXPECT_EQ(xCapture.Entries()[0].xMessage, "No matching address found for deallocate");
    // Two blocks are gone, not three: the refused second free of pcAligned takes nothing off the
    // count.
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks - 2);
}

TEST(Tevra_MemoryManagement, RecordsTheFrame)
{
    MM::SetCurrentFrame(1234);
    void* pBlock = MM::Alloc(4, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    // The frame is changed back before the lookup, so 1234 can come only from what was stored with
    // the block at allocation.
    MM::SetCurrentFrame(0);
    MM::BlockInfo xInfo;
    ASSERT_TRUE(FindBlock(pBlock, &xInfo));
    EXPECT_EQ(xInfo.uFrame, 1234u);
    MM::Free(pBlock, MM::KIND_DEALLOCATE);
}

TEST(Tevra_MemoryManagement, ThreadsShareTheManagerSafely)
{
    const u32 uBlocks = MM::GetLiveBlockCount();
    const u64 uBytes = MM::GetBytesOutstanding();
    std::vector<std::thread> xThreads;
    for (int iThread = 0; iThread < 4; ++iThread)
    {
        xThreads.emplace_back([iThread] {
            // Each thread frees blocks of its own only; what the threads share here is the manager
            // itself.
            void* apBlocks[32] = {};
            for (int i = 0; i < 4000; ++i)
            {
                // 7 and 32 have no common factor, so 32 turns visit all 32 slots and a block stays
                // live for 32 turns before it is replaced.
                void*& rpBlock = apBlocks[(i * 7 + iThread) % 32];
                if (rpBlock)
                    MM::Free(rpBlock, MM::KIND_DEALLOCATE);
                rpBlock = MM::Alloc(static_cast<u32>(16 + i % 240), MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
            }
            for (void* pBlock : apBlocks)
                MM::Free(pBlock, MM::KIND_DEALLOCATE);
        });
    }
    // The counts can be compared only after all threads have ended, since until then blocks are
    // still coming and going.
    for (std::thread& xThread : xThreads)
        xThread.join();
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    EXPECT_EQ(MM::GetBytesOutstanding(), uBytes);
}

// The thread that ran alone before takes its turns with the others once they start.
TEST(Tevra_MemoryManagement, TheFirstThreadAndLaterOnesAllocateAtOnce)
{
    const u32 uBlocks = MM::GetLiveBlockCount();
    const u64 uBytes = MM::GetBytesOutstanding();
    // Replaces the blocks of a 16 slot table in steps of 5, which reach each slot once in 16
    // turns. During the first 16 turns Free gets null and does nothing. The seed shifts the
    // starting slot for each thread.
    const auto Churn = [](int iSeed) {
        void* apBlocks[16] = {};
        for (int i = 0; i < 20000; ++i)
        {
            void*& rpBlock = apBlocks[(i * 5 + iSeed) % 16];
            MM::Free(rpBlock, MM::KIND_DEALLOCATE);
            rpBlock = MM::Alloc(static_cast<u32>(8 + i % 100), MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
        }
        for (void* pBlock : apBlocks)
            MM::Free(pBlock, MM::KIND_DEALLOCATE);
    };
    std::vector<std::thread> xThreads;
    for (int iThread = 1; iThread <= 3; ++iThread)
        xThreads.emplace_back(Churn, iThread);
    // The calling thread churns too, while the three others are being served, instead of just
    // waiting for them.
    Churn(0);
    for (std::thread& xThread : xThreads)
        xThread.join();
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    EXPECT_EQ(MM::GetBytesOutstanding(), uBytes);
}

// Two threads hand each other blocks to free while the first also runs long stretches alone, so the lock goes
// back and forth between shared entries and the first thread's own: no block is handed out twice (each keeps
// the marks its maker wrote until its freer checks them), and the counts come out exact.
TEST(Tevra_MemoryManagement, ThreadsFreeEachOthersBlocksAndTheCountsStayExact)
{
    constexpr u32 MAILBOX = 64;
    constexpr int ROUNDS = 4;
    constexpr int ALONE_PAIRS = 40000; // more than the first thread's run that takes the plain entries back
    constexpr int SHARED_PAIRS = 20000;
    const u32 uBlocks = MM::GetLiveBlockCount();
    const u64 uBytes = MM::GetBytesOutstanding();
    const u64 uEver = MM::GetBytesEverAllocated();

    // A block in a mailbox belongs to whichever thread exchanges it out. The exchange is atomic,
    // so no two threads can take the same pointer and free it twice.
    std::atomic<void*> aapMailbox[2][MAILBOX] = {};
    // Passes the turn between the threads. In round r the first thread stores 2r + 1 when its run
    // alone is over, and the second answers 2r + 2 when its share is done: 1 and 2 in round 0, 3
    // and 4 in round 1.
    std::atomic<int> iPhase{0};
    std::atomic<u32> uBadMarks{0};
    // Plain integers are enough: each thread adds to its own element, and the sum is read after
    // the join.
    u64 auBytesTaken[2] = {0, 0};

    // Takes a block of 16 to 256 bytes marked with its maker and number, leaves it for the other thread, and
    // frees what the other thread left in the same place.
    const auto Exchange = [&](int iSelf, int iPair) {
        // At least 16 bytes, because two 8 byte marks are written. Pair 10 of thread 1 gives (370
        // + 11) % 241 = 140, so 156 bytes.
        const u32 uSize = 16 + static_cast<u32>((iPair * 37 + iSelf * 11) % 241);
        u64* puBlock = static_cast<u64*>(MM::Alloc(uSize, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0));
        // The maker is in the upper half and the pair number in the lower: thread 1, pair 5 gives
        // 0x100000005. Pair numbers go on from round to round, so no two blocks get the same mark.
        const u64 uMark = (static_cast<u64>(iSelf) << 32) | static_cast<u32>(iPair);
        puBlock[0] = uMark;
        // The complement lets the freer check the block without knowing who made it, since damage
        // to either word breaks the relation.
        puBlock[1] = ~uMark;
        auBytesTaken[iSelf] += uSize;
        // Swaps the new block into this thread's own row, then trades what came out for an entry
        // of the other row. Pair 10 uses slot 10 in its own row and slot 70 % 64 = 6 in the other.
        // The release half publishes the marks written above, and the acquire half makes them
        // visible to the thread that takes the block.
        void* pTheirs = aapMailbox[iSelf][iPair % MAILBOX].exchange(puBlock, std::memory_order_acq_rel);
        pTheirs = aapMailbox[1 - iSelf][(iPair * 7) % MAILBOX].exchange(pTheirs, std::memory_order_acq_rel);
        // Slots start out null, so early pairs may come away with nothing to free.
        if (!pTheirs)
            return;
        const u64* puTheirs = static_cast<const u64*>(pTheirs);
        // The marks must be read before Free, because afterwards the memory can go to another
        // allocation.
        if (puTheirs[0] != ~puTheirs[1])
            uBadMarks.fetch_add(1, std::memory_order_relaxed);
        MM::Free(pTheirs, MM::KIND_DEALLOCATE);
    };

    std::thread xSecond([&] {
        for (int iRound = 0; iRound < ROUNDS; ++iRound)
        {
            // Waits for the odd number of this round, so this thread stays out of the manager
            // while the first one runs alone.
            while (iPhase.load(std::memory_order_acquire) != 2 * iRound + 1)
                std::this_thread::yield();
            for (int i = 0; i < SHARED_PAIRS; ++i)
                Exchange(1, iRound * SHARED_PAIRS + i);
            iPhase.store(2 * iRound + 2, std::memory_order_release);
        }
    });
    // These blocks outlive the rounds: 16 stay live through each shared stretch and are freed by
    // the first thread afterwards.
    void* apAlone[16] = {};
    for (int iRound = 0; iRound < ROUNDS; ++iRound)
    {
        for (int i = 0; i < ALONE_PAIRS; ++i)
        {
            void*& rpBlock = apAlone[i % 16];
            MM::Free(rpBlock, MM::KIND_DEALLOCATE);
            const u32 uSize = 8 + static_cast<u32>(i % 200);
            rpBlock = MM::Alloc(uSize, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
            auBytesTaken[0] += uSize;
        }
        // From here both threads exchange blocks at the same time, until each has done its
        // SHARED_PAIRS.
        iPhase.store(2 * iRound + 1, std::memory_order_release);
        for (int i = 0; i < SHARED_PAIRS; ++i)
            Exchange(0, iRound * SHARED_PAIRS + i);
        // Without this wait the second thread could still be allocating when the next run alone
        // begins, and that run would not be alone.
        while (iPhase.load(std::memory_order_acquire) != 2 * iRound + 2)
            std::this_thread::yield();
    }
    xSecond.join();
    for (void* pBlock : apAlone)
        MM::Free(pBlock, MM::KIND_DEALLOCATE);
    // Whatever was still in the mailboxes has no other owner after the join and must be freed
    // here, or the counts below would not match. Empty slots give null.
    for (auto& rapMailbox : aapMailbox)
        for (std::atomic<void*>& rpBlock : rapMailbox)
            MM::Free(rpBlock.exchange(nullptr), MM::KIND_DEALLOCATE);

    EXPECT_EQ(uBadMarks.load(), 0u);
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    EXPECT_EQ(MM::GetBytesOutstanding(), uBytes);
    // No block here asked for an alignment, so the manager's running total must grow by exactly
    // the sizes requested. An update lost between threads would show as a difference.
    EXPECT_EQ(MM::GetBytesEverAllocated() - uEver, auBytesTaken[0] + auBytesTaken[1]);
}

TEST(Tevra_MemoryManagement, DumpListsEveryLiveBlock)
{
    TempCurrentDirectory xDirectory;
    MM::SetCurrentFrame(12);
    void* pThing = MM::Alloc(24, MM::KIND_NEW, 0, "Game/Thing.cpp", 321, 0xABCD);
    // This block's text is expected in the extra info column, while pThing's stays empty. The
    // string and its terminator take 6 of the 16 bytes.
    char* pcText = static_cast<char*>(MM::Alloc(16, MM::KIND_NEW_ARRAY, 0, "Independent/Core/Tevra_String.h", 9, 0));
    std::strcpy(pcText, "hello");
    MM::SetCurrentFrame(0);

    // 63 sets the bits of all six columns, and a null folder puts the file into Logfiles.
    MM::DumpMemory("Dump.txt", nullptr, 63);
    const std::string xDump = xDirectory.ReadFile("Logfiles/Dump.txt");
    // The counts are read after the dump was written, so the text matches only if no tracked block
    // was gained or lost in between.
    const std::string xHeader =
        "Memory dump: " + std::to_string(MM::GetBytesOutstanding()) + " bytes outstanding in " +
        std::to_string(MM::GetLiveBlockCount()) +
        " allocations.\n\nFrame\tBytes\tFile and line\tReturn addr\tExtra info\tActual address\t\n";
    EXPECT_NE(xDump.find(xHeader), std::string::npos) << xDump;
    EXPECT_NE(xDump.find("\n12\t24\tGame/Thing.cpp @ 321\t0x0000ABCD\t\t" + Hex16(pThing) + "\t\n"), std::string::npos)
        << xDump;
    EXPECT_NE(xDump.find("\n12\t16\tIndependent/Core/Tevra_String.h @ 9\t0x00000000\thello\t" + Hex16(pcText) + "\t\n"),
              std::string::npos)
        << xDump;

    // Chosen columns only, into another folder.
    MM::DumpMemory("Few.txt", "Dumps\\", MM::DUMP_BYTES | MM::DUMP_FILE_AND_LINE);
    const std::string xFew = xDirectory.ReadFile("Dumps/Few.txt");
    EXPECT_NE(xFew.find("allocations.\n\nBytes\tFile and line\t\n"), std::string::npos) << xFew;
    EXPECT_NE(xFew.find("\n24\tGame/Thing.cpp @ 321\t\n"), std::string::npos) << xFew;

    // The default name.
    MM::DumpMemory(nullptr, nullptr, MM::DUMP_FRAME);
    EXPECT_TRUE(std::filesystem::exists("Logfiles/Malloc.txt"));

    MM::Free(pThing, MM::KIND_DELETE);
    MM::Free(pcText, MM::KIND_DELETE_ARRAY);
}

TEST(Tevra_MemoryManagement, DumpLargerThanItsBufferIsWrittenWhole)
{
    TempCurrentDirectory xDirectory;
    // Each line carries a name of 204 characters, so 6000 lines come to more than 1.2 million
    // bytes, past the 1 MiB checked below.
    const std::string xFile = std::string(200, 'f') + ".cpp";
    std::vector<void*> xBlocks;
    for (int i = 0; i < 6000; ++i)
        xBlocks.push_back(MM::Alloc(1, MM::KIND_ALLOCATE, 0, xFile.c_str(), i, 0));

    MM::DumpMemory("Big.txt", nullptr, 63);
    const std::string xDump = xDirectory.ReadFile("Logfiles/Big.txt");
    EXPECT_GT(xDump.size(), std::size_t{1} << 20);
    EXPECT_EQ(CountOf(xDump, "Memory dump: "), 1u);
    // An exact count shows that no line is lost or written twice where the buffer is flushed. It
    // holds only while no other live block has a file name ending in .cpp.
    EXPECT_EQ(CountOf(xDump, ".cpp @ "), 6000u);
    for (int i : {0, 2999, 5999})
        EXPECT_NE(xDump.find(".cpp @ " + std::to_string(i) + "\t"), std::string::npos) << i;

    for (void* pBlock : xBlocks)
        MM::Free(pBlock, MM::KIND_DEALLOCATE);
}

TEST(Tevra_MemoryManagement, CheckpointReportsAChangeSinceTheLastVisit)
{
    TempCurrentDirectory xDirectory;
    AssertCapture xCapture;
    // The first visit has nothing to compare with and just records the counts. The second finds
    // them unchanged, so neither reports.
    MM::Checkpoint(0);
    MM::Checkpoint(0);
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_TRUE(std::filesystem::exists("Logfiles/Memory_Checkpoint_Last_State_00.txt"));
    EXPECT_FALSE(std::filesystem::exists("Logfiles/Memory_Checkpoint_Leak_State_00.txt"));

    const u32 uBlocks = MM::GetLiveBlockCount();
    const u64 uBytes = MM::GetBytesOutstanding();
    void* pBlock = MM::Alloc(10, MM::KIND_ALLOCATE, 0, "Leaky.cpp", 5, 0);
    MM::Checkpoint(0);
    ASSERT_EQ(xCapture.Count(), 1u);
    char acExpected[256];
    std::snprintf(acExpected, sizeof(acExpected),
                  "Memory environment has changed since the last time in this state. Previous: %u allocs, %u bytes. "
                  "Current: %u allocs, %u bytes. See comment for explanation.",
                  uBlocks, static_cast<u32>(uBytes), uBlocks + 1, static_cast<u32>(uBytes + 10));
    EXPECT_EQ(xCapture.Entries()[0].xMessage, acExpected);
    const std::string xLeak = xDirectory.ReadFile("Logfiles/Memory_Checkpoint_Leak_State_00.txt");
    EXPECT_NE(xLeak.find("Leaky.cpp @ 5\t"), std::string::npos);
    EXPECT_EQ(xLeak.find("Actual address"), std::string::npos); // columns 1 to 16 only

    // The other state keeps its own counts.
    MM::Checkpoint(1);
    EXPECT_EQ(xCapture.Count(), 1u);
    MM::Free(pBlock, MM::KIND_DEALLOCATE);

    xCapture.Clear();
    // With the folder removed, its absence at the end shows that a refused state writes no file at
    // all. 2 and -1 lie just outside the valid states 0 and 1.
    std::filesystem::remove_all("Logfiles");
    MM::Checkpoint(2);
    MM::Checkpoint(-1);
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(xCapture.HasMessage("State out of range"));
    EXPECT_FALSE(std::filesystem::exists("Logfiles"));
}

TEST(Tevra_MemoryManagement, ShutDownReportsLeaksWithTheBanner)
{
    // Destroy reports whatever is live, so a block left by another test would spoil the checks
    // below. This stops the test before it touches the manager.
    ASSERT_EQ(MM::GetLiveBlockCount(), 0u) << "this test restarts the manager";
    void* pLeak = MM::Alloc(10, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    {
        AssertCapture xCapture;
        // Both captures must exist before Destroy, since the leak is announced twice: as an
        // assertion and as a banner in the debug output.
        DebugOutputCapture xOutput;
        MM::Destroy();
        ASSERT_EQ(xCapture.Count(), 1u);
        EXPECT_EQ(xCapture.Entries()[0].xExpression, "0");
        EXPECT_EQ(xCapture.Entries()[0].xMessage, "TEVRA MEMORY MANAGER DETECTED MEMORY LEAKS - PLEASE SEE LOGFILE");
        const std::string xStars(96, '*');
        EXPECT_NE(xOutput.Text().find("\n" + xStars +
                                      "\nTEVRA MEMORY MANAGER DETECTED MEMORY LEAKS - TURN ON TEVRA_LOGFILES_ENABLED "
                                      "TO GET LIST OF LEAKS\n" +
                                      xStars + "\n\n"),
                  std::string::npos)
            << xOutput.Text();
    }
    EXPECT_FALSE(MM::IsTracking());
    // The leaked block itself was left alone; freed now, it goes straight back to the system heap.
    MM::Free(pLeak, MM::KIND_DEALLOCATE);

    // With leak reports switched off, shutting down says nothing.
    MM::Create();
    EXPECT_TRUE(MM::IsTracking());
    pLeak = MM::Alloc(10, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    // The setting belongs to the whole process, so it is switched back on below once Destroy has
    // been seen to stay silent.
    MM::SetReportLeaks(false);
    {
        AssertCapture xCapture;
        DebugOutputCapture xOutput;
        MM::Destroy();
        EXPECT_EQ(xCapture.Count(), 0u);
        EXPECT_EQ(xOutput.Text(), "");
    }
    MM::SetReportLeaks(true);
    // Freed while no manager is tracking, as in the first half. Create comes last, so later tests
    // find a running, empty manager.
    MM::Free(pLeak, MM::KIND_DEALLOCATE);
    MM::Create();
}

namespace
{
// Keeps the block reachable and live until the process ends, so that there is a leak the exit
// could report.
void* s_pKeptUntilExit = nullptr;

// Turns a leak banner into exit code 2, which the test can tell from the expected 1. _Exit ends
// the process at once, without running further exit handlers.
void ExitOnLeakReport(const char* pcText, void*)
{
    if (std::strstr(pcText, "MEMORY LEAKS"))
        std::_Exit(2);
}

Tevra_PlatformDebug::eDialogResult AnswerBreak(const char*)
{
    return Tevra_PlatformDebug::eDialogResult::Break;
}

Tevra_PlatformDebug::eYesNo AnswerYes(const char*, const char*)
{
    return Tevra_PlatformDebug::eYesNo::Yes;
}

// Runs in the child process. The report hook is removed so that the failure reaches the dialogs,
// whose answers are Break and then Yes. Hooks, dialogs and the leaked block must all be in place
// before TEVRA_FAIL, because the process is expected to end there.
void QuitFromTheRecoveryBox()
{
    Tevra_Assert::SetReportHook(nullptr, nullptr);
    Tevra_PlatformLogfile::SetOutputHook(&ExitOnLeakReport, nullptr);
    Tevra_PlatformDebug::DialogServices xServices;
    xServices.pfnShowAssertDialog = &AnswerBreak;
    xServices.pfnAskYesNo = &AnswerYes;
    Tevra_PlatformDebug::SetDialogServices(&xServices);
    s_pKeptUntilExit = MM::Alloc(10, MM::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    TEVRA_FAIL("quit here");
}
} // namespace

TEST(Tevra_MemoryManagementDeathTest, QuittingFromTheRecoveryBoxReportsNoLeaks)
{
    // In this style the child starts the test program afresh and runs just this test, so it
    // inherits no threads or manager state from tests run before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 1 means the quit went through without a leak banner; 2 would come from
    // ExitOnLeakReport. Returning from the function instead of exiting fails the test as well.
    EXPECT_EXIT(QuitFromTheRecoveryBox(), ::testing::ExitedWithCode(1), "");
}
