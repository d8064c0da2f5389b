#pragma once
// Tevra_LocalClock: where level logic reads the computer's local time (the clock trigger). The engine's clock
// asks the time system; a test installs its own clock to set the time.

#include "Independent/Core/Tevra_Time_System.h"

class Tevra_LocalClock
{
public:
    virtual ~Tevra_LocalClock() = default;
    virtual Tevra_Time_System::DateAndTime GetLocalTime() const = 0;

    // The clock in use: the one installed, or the system's.
    static const Tevra_LocalClock& Get();
    // Installs a clock (not owned); null goes back to the system's.
    static void Install(const Tevra_LocalClock* pxClock);
};
