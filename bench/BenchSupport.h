#pragma once
// Helpers the benchmark programs share.

#include <ctime>

namespace BenchSupport
{
// The processor time this process has used, in seconds: the measure of work done on every thread, whatever else
// the machine is busy with.
inline double ProcessCpuSeconds()
{
    timespec xTime;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &xTime);
    return static_cast<double>(xTime.tv_sec) + static_cast<double>(xTime.tv_nsec) * 1e-9;
}

// A log output hook that drops the text, so that reports made while measuring cost no output.
inline void DiscardOutput(const char*, void*) {}
} // namespace BenchSupport
