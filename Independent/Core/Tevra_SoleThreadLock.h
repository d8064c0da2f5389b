#pragma once
// The lock of a resource that one thread uses almost alone: that thread enters with plain stores, any other
// thread with an atomic exchange (after one process-wide barrier). The tracked memory manager's bookkeeping and
// the process-wide critical section each have one.

#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Types.h"

#include <atomic>
#include <thread>

// A spin lock that its holder may take again, the holder named by the address of a thread-local byte.
//
// An atomic exchange costs about as much as a whole allocation from the system heap (or the making and freeing
// of a message), and in the engine one thread does the allocating and the messaging (other threads, the sound
// mixer's among them, use the system heap). So the first
// thread to take the lock becomes its "sole" thread and, for as long as no other thread has taken it, enters
// with plain stores: it raises m_uSoleInside (its depth), then checks that the lock is not shared yet. The
// first time another thread comes, that thread marks the lock shared, makes every running thread of the process
// pass a full memory barrier (the system's process-wide barrier, this once) and waits until the sole thread is
// out. The barrier orders the sole thread's "raise, then check" against the newcomer's "share, then look":
// either the newcomer sees the sole thread inside and waits, or the sole thread sees the lock shared. While it
// is shared every thread, the sole one too, takes the lock with an atomic exchange.
//
// Other threads allocate now and then (loading, a one-off job), and the sole thread would otherwise pay the
// exchange for the rest of the run. So when the sole thread has taken the shared lock SOLE_RUN_TO_RECLAIM times
// in a row, no other thread in between, it takes back its plain entries as it lets the lock go: it clears
// "settled" and "shared", then frees the lock. A thread that comes after that shares the lock again as the first
// newcomer did (one process-wide barrier), so a thread that allocates seldom costs a barrier per
// SOLE_RUN_TO_RECLAIM of the sole thread's entries at most, and threads that take turns keep the lock shared. A
// thread that was waiting for the lock when it went back checks "settled" once it holds the lock and, finding it
// cleared, lets go and shares it again: only the sole thread may be inside while the lock is not settled.
// Without the system's barrier there is no sole thread and the lock is shared from the start.
class Tevra_SoleThreadLock
{
public:
    void Lock()
    {
        const void* pSelf = &t_cThreadTag;
        if (m_pSole.load(std::memory_order_relaxed) == pSelf)
        {
            const u32 uInside = m_uSoleInside.load(std::memory_order_relaxed);
            m_uSoleInside.store(uInside + 1, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (uInside != 0 || !m_bShared.load(std::memory_order_relaxed))
                return;
            m_uSoleInside.store(0, std::memory_order_release);
        }
        LockOtherwise(pSelf);
    }

    void Unlock()
    {
        const u32 uInside = m_uSoleInside.load(std::memory_order_relaxed);
        if (uInside != 0 && m_pSole.load(std::memory_order_relaxed) == &t_cThreadTag)
        {
            m_uSoleInside.store(uInside - 1, std::memory_order_release);
            return;
        }
        UnlockShared();
    }

private:
    static constexpr u32 SOLE_RUN_TO_RECLAIM = 16384;

    // The paths other than the sole thread's plain entries are kept out of line, so that the plain entries
    // stay short where they are inlined.
    __attribute__((noinline)) void LockOtherwise(const void* pSelf)
    {
        if (m_pHolder.load(std::memory_order_relaxed) == pSelf)
        {
            ++m_uDepth;
            return;
        }
        if (!m_pSole.load(std::memory_order_relaxed) && BecomeSole(pSelf))
        {
            Lock();
            return;
        }
        LockShared(pSelf);
    }

    __attribute__((noinline)) void UnlockShared()
    {
        if (--m_uDepth != 0)
            return;
        if (m_uSoleRun >= SOLE_RUN_TO_RECLAIM)
        {
            // Only the sole thread's run gets this far. Both flags are cleared before the lock is let go, so
            // whoever takes it next sees them cleared.
            m_uSoleRun = 0;
            m_bSettled.store(false, std::memory_order_relaxed);
            m_bShared.store(false, std::memory_order_relaxed);
        }
        m_pHolder.store(nullptr, std::memory_order_release);
    }

    // The first thread to come becomes the sole thread, when the system has the barrier that ends that state.
    bool BecomeSole(const void* pSelf)
    {
        static const bool s_bBarrier = Tevra_Platform::EnableProcessBarrier();
        if (!s_bBarrier)
        {
            m_bShared.store(true, std::memory_order_relaxed);
            m_bSettled.store(true, std::memory_order_release);
            return false;
        }
        const void* pExpected = nullptr;
        return m_pSole.compare_exchange_strong(pExpected, pSelf, std::memory_order_relaxed);
    }

    void LockShared(const void* pSelf)
    {
        for (;;)
        {
            if (!m_bSettled.load(std::memory_order_acquire))
                Share();
            const void* pExpected = nullptr;
            while (!m_pHolder.compare_exchange_weak(pExpected, pSelf, std::memory_order_acquire,
                                                    std::memory_order_relaxed))
            {
                Wait([this] { return m_pHolder.load(std::memory_order_relaxed) == nullptr; });
                pExpected = nullptr;
            }
            // Still settled: the sole thread enters through here too until this thread lets go.
            if (m_bSettled.load(std::memory_order_relaxed))
                break;
            // The sole thread took its plain entries back while this thread waited.
            m_pHolder.store(nullptr, std::memory_order_release);
        }
        m_uDepth = 1;
        if (m_pSole.load(std::memory_order_relaxed) == pSelf)
            ++m_uSoleRun;
        else
            m_uSoleRun = 0;
    }

    // Ends the sole thread's plain entries; a thread that comes while another does it waits for it.
    void Share()
    {
        for (;;)
        {
            bool bExpected = false;
            if (m_bShared.compare_exchange_strong(bExpected, true, std::memory_order_seq_cst))
            {
                // It fails only in a child of fork() that cannot register, where the sole thread is gone.
                Tevra_Platform::ProcessBarrier();
                Wait([this] { return m_uSoleInside.load(std::memory_order_acquire) == 0; });
                m_bSettled.store(true, std::memory_order_release);
                return;
            }
            // Shared by another thread; should the sole thread take the lock back before this one saw it
            // settled, this one shares it again.
            Wait([this] {
                return m_bSettled.load(std::memory_order_acquire) || !m_bShared.load(std::memory_order_relaxed);
            });
            if (m_bSettled.load(std::memory_order_acquire))
                return;
        }
    }

    template <class Ready> static void Wait(Ready&& fnReady)
    {
        for (u32 uSpins = 0; !fnReady(); ++uSpins)
        {
            if (uSpins < 128)
            {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
            else
            {
                // The holder may have been descheduled: let it run.
                std::this_thread::yield();
            }
        }
    }

    static inline thread_local char t_cThreadTag = 0;
    std::atomic<const void*> m_pHolder{nullptr};
    std::atomic<const void*> m_pSole{nullptr};
    std::atomic<u32> m_uSoleInside{0};
    std::atomic<bool> m_bShared{false};
    std::atomic<bool> m_bSettled{false};
    u32 m_uDepth = 0;
    u32 m_uSoleRun = 0; // the sole thread's shared entries since another thread last held the lock
};
