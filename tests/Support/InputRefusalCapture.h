#pragma once
// Test support: the refusals of file input reported through Tevra_InputRefusal, which are rate-limited instead of
// raised as assertions. Records those made while it lives, the held-back ones included.

#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <string>
#include <vector>

class InputRefusalCapture
{
public:
    InputRefusalCapture()
    {
        m_pfnPreviousHook = Tevra_InputRefusal::GetHook(&m_pPreviousUser);
        Tevra_InputRefusal::SetHook(&OnReport, this);
    }
    ~InputRefusalCapture() { Tevra_InputRefusal::SetHook(m_pfnPreviousHook, m_pPreviousUser); }
    InputRefusalCapture(const InputRefusalCapture&) = delete;
    InputRefusalCapture& operator=(const InputRefusalCapture&) = delete;

    u32 Count() const { return static_cast<u32>(m_xReports.size()); }
    std::string Last() const { return m_xReports.empty() ? std::string() : m_xReports.back(); }
    // True when a refusal's text contains the text.
    bool HasMessage(const std::string& xText) const
    {
        for (const std::string& xReport : m_xReports)
            if (xReport.find(xText) != std::string::npos)
                return true;
        return false;
    }
    void Clear() { m_xReports.clear(); }

private:
    static void OnReport(const char* pcText, void* pUser)
    {
        InputRefusalCapture& rxThis = *static_cast<InputRefusalCapture*>(pUser);
        rxThis.m_xReports.emplace_back(pcText);
        if (rxThis.m_pfnPreviousHook)
            rxThis.m_pfnPreviousHook(pcText, rxThis.m_pPreviousUser);
    }

    std::vector<std::string> m_xReports;
    Tevra_InputRefusal::Hook m_pfnPreviousHook;
    void* m_pPreviousUser;
};
