#pragma once
// Test support: the refusals of file input reported through Tevra_InputRefusal, which are rate-limited instead of
// raised as assertions. Counts those made while it lives, the held-back ones included, and tells the last one.

#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <string>

class InputRefusalCapture
{
public:
    InputRefusalCapture() : m_uStart(Tevra_InputRefusal::GetReportCount()) {}

    u32 Count() const { return Tevra_InputRefusal::GetReportCount() - m_uStart; }
    std::string Last() const { return Count() > 0 ? std::string(Tevra_InputRefusal::GetLastReport()) : std::string(); }
    // Whether a refusal was reported and the last one holds the text.
    bool LastContains(const std::string& xText) const { return Last().find(xText) != std::string::npos; }

private:
    u32 m_uStart;
};
