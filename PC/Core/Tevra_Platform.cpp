#include "Independent/Core/Tevra_Platform.h"

#include "Independent/Core/Tevra_SoleThreadLock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The engine's main thread makes and frees nearly every message: it enters with plain stores, and a thread
// that comes now and then pays for the sharing (Tevra_SoleThreadLock). Constant-initialised, it serves from the
// first static initialiser to the last destructor. It may be taken again by its holder.
constinit Tevra_SoleThreadLock s_xCriticalSection;
} // namespace

// Text is drawn at the size its font was made for, whatever the screen.
f32 Tevra_Platform::GetFontScale()
{
    return 1.0f;
}

void Tevra_Platform::EnterCriticalSection()
{
    s_xCriticalSection.Lock();
}

void Tevra_Platform::LeaveCriticalSection()
{
    s_xCriticalSection.Unlock();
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
