/*
 * Serves the local time through one replaceable clock, held in a file-wide pointer that falls back
 * to the system clock while null.
 */
#include "Independent/Entity/Triggers/Tevra_LocalClock.h"

namespace
{
class SystemClock : public Tevra_LocalClock
{
public:
    Tevra_Time_System::DateAndTime GetLocalTime() const override { return Tevra_Time_System::GetLocalTime(); }
};

const SystemClock s_xSystemClock;
const Tevra_LocalClock* s_pxInstalled = nullptr;
} // namespace

const Tevra_LocalClock& Tevra_LocalClock::Get()
{
    return s_pxInstalled ? *s_pxInstalled : s_xSystemClock;
}

void Tevra_LocalClock::Install(const Tevra_LocalClock* pxClock)
{
    // Only the pointer is kept, so an installed clock must outlive its use.
    s_pxInstalled = pxClock;
}
