#include "PC/Core/Tevra_Platform.h"

#include <mutex>

namespace
{
// Made on first use and never destroyed, so the lock serves from the first static initialiser that allocates
// to the last destructor that frees.
std::recursive_mutex& CriticalSection()
{
    static std::recursive_mutex* const s_pxCriticalSection = new std::recursive_mutex;
    return *s_pxCriticalSection;
}
} // namespace

void Tevra_Platform::EnterCriticalSection()
{
    CriticalSection().lock();
}

void Tevra_Platform::LeaveCriticalSection()
{
    CriticalSection().unlock();
}
