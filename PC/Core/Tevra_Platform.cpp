#include "PC/Core/Tevra_Platform.h"

#include <mutex>
#include <sys/single_threaded.h>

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

const volatile char* Tevra_Platform::GetSingleThreadedFlag()
{
    return &__libc_single_threaded;
}
