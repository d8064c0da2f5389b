#pragma once
// Test support: assertions raised by the engine are captured instead of shown. While an AssertCapture is alive
// every report is recorded (and answered "Ignore Once"); with none alive an assertion fails the running test.

#include "Independent/Debugging/Tevra_Assert.h"

#include <string>
#include <vector>

class AssertCapture
{
public:
    struct Entry
    {
        std::string xFile;
        int iLine;
        std::string xExpression;
        std::string xMessage;
        std::string xReport;
    };

    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    // How the captured dialog answers (Ignore Once by default).
    void SetAnswer(Tevra_Assert::eChoice eAnswer) { m_eAnswer = eAnswer; }

    std::size_t Count() const { return m_xEntries.size(); }
    const std::vector<Entry>& Entries() const { return m_xEntries; }
    // True when a captured report's message contains the text.
    bool HasMessage(const std::string& xText) const;
    void Clear() { m_xEntries.clear(); }

private:
    static Tevra_Assert::eChoice OnReport(const Tevra_Assert::Report& xReport, void* pUser);

    std::vector<Entry> m_xEntries;
    Tevra_Assert::eChoice m_eAnswer = Tevra_Assert::eChoice::IgnoreOnce;
    Tevra_Assert::ReportHook m_pfnPreviousHook;
    void* m_pPreviousUser;
    bool m_bPreviousIgnoreAll;
};

// Captures the debugger output while alive.
class DebugOutputCapture
{
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    const std::string& Text() const { return m_xText; }
    void Clear() { m_xText.clear(); }

private:
    std::string m_xText;
};
