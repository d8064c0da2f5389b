#pragma once
// Test support: the reports the transport makes about input from other machines (Tevra_NetTransport_System::
// LogRemote), which are rate-limited instead of raised as assertions. Counts those made while it lives, the
// suppressed ones included, and tells the last one's format.

#include "Independent/Network/Tevra_NetTransport_System.h"

#include <string>

class RemoteReportCapture
{
public:
    RemoteReportCapture() : m_uStart(Tevra_NetTransport_System::GetRemoteReportCount()) {}

    u32 Count() const { return Tevra_NetTransport_System::GetRemoteReportCount() - m_uStart; }
    // Whether a report was made and the last one starts with the text.
    bool LastStartsWith(const std::string& xText) const
    {
        return Count() > 0 && std::string(Tevra_NetTransport_System::GetLastRemoteReport()).rfind(xText, 0) == 0;
    }

private:
    u32 m_uStart;
};
