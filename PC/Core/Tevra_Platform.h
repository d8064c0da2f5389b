#pragma once
// Process-wide platform services of the engine core.

class Tevra_Platform
{
public:
    // The one process-wide critical section: it serialises the tracked memory manager and the network's
    // message pool. It is recursive, because the message pool allocates while holding it.
    static void EnterCriticalSection();
    static void LeaveCriticalSection();
};

// Holds the process-wide critical section for the lifetime of a scope.
class Tevra_CriticalSectionLock
{
public:
    Tevra_CriticalSectionLock() { Tevra_Platform::EnterCriticalSection(); }
    ~Tevra_CriticalSectionLock() { Tevra_Platform::LeaveCriticalSection(); }
    Tevra_CriticalSectionLock(const Tevra_CriticalSectionLock&) = delete;
    Tevra_CriticalSectionLock& operator=(const Tevra_CriticalSectionLock&) = delete;
};
