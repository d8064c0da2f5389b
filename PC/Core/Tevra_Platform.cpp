#include "Independent/Core/Tevra_Platform.h"

#include <linux/membarrier.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The lock itself is a plain mutex; re-entry by the thread that holds it is counted per thread, so that only
// the outermost Enter and Leave touch the mutex. It is made on first use and never destroyed, so it serves
// from the first static initialiser that allocates to the last destructor that frees.
std::mutex& CriticalSection()
{
    static std::mutex* const s_pxCriticalSection = new std::mutex;
    return *s_pxCriticalSection;
}

thread_local unsigned t_uCriticalSectionDepth = 0;
} // namespace

// Text is drawn at the size its font was made for, whatever the screen.
f32 Tevra_Platform::GetFontScale()
{
    return 1.0f;
}

void Tevra_Platform::EnterCriticalSection()
{
    if (t_uCriticalSectionDepth++ == 0)
        CriticalSection().lock();
}

void Tevra_Platform::LeaveCriticalSection()
{
    if (--t_uCriticalSectionDepth == 0)
        CriticalSection().unlock();
}

namespace
{
long Membarrier(int iCommand)
{
    return syscall(__NR_membarrier, iCommand, 0u, 0);
}
} // namespace

bool Tevra_Platform::EnableProcessBarrier()
{
    const long iCommands = Membarrier(MEMBARRIER_CMD_QUERY);
    if (iCommands < 0 || !(iCommands & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
        return false;
    return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

bool Tevra_Platform::ProcessBarrier()
{
    if (Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return true;
    // A child of fork() may have to register again.
    return EnableProcessBarrier() && Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0;
}
