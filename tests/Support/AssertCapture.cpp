/*
 * Records assertion reports and debugger output in memory by installing hooks for the lifetime of
 * an object. Each object passes itself or its string as the hook's user pointer, so the hook must
 * be gone before the object is.
 */
#include "Support/AssertCapture.h"

#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <gtest/gtest.h>

AssertCapture::AssertCapture()
{
    m_pfnPreviousHook = Tevra_Assert::GetReportHook(&m_pPreviousUser);
    m_bPreviousIgnoreAll = Tevra_Assert::GetIgnoreAll();
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_Assert::SetReportHook(&AssertCapture::OnReport, this);
}

// Puts back the hook and flag found at construction, so captures can nest, provided that the last
// one created is destroyed first.
AssertCapture::~AssertCapture()
{
    Tevra_Assert::SetReportHook(m_pfnPreviousHook, m_pPreviousUser);
    Tevra_Assert::SetIgnoreAll(m_bPreviousIgnoreAll);
}

bool AssertCapture::HasMessage(const std::string& xText) const
{
    for (const Entry& xEntry : m_xEntries)
        if (xEntry.xMessage.find(xText) != std::string::npos)
            return true;
    return false;
}

Tevra_Assert::eChoice AssertCapture::OnReport(const Tevra_Assert::Report& xReport, void* pUser)
{
    AssertCapture& xThis = *static_cast<AssertCapture*>(pUser);
    // The texts are copied into strings, so entries outlive the report; a null file, expression or
    // message becomes an empty string.
    xThis.m_xEntries.push_back(Entry{xReport.pcFile ? xReport.pcFile : "", xReport.iLine,
                                     xReport.pcExpression ? xReport.pcExpression : "",
                                     xReport.pcMessage ? xReport.pcMessage : "", xReport.pcText});
    return xThis.m_eAnswer;
}

namespace
{
void AppendOutput(const char* pcText, void* pUser)
{
    static_cast<std::string*>(pUser)->append(pcText);
}
} // namespace

DebugOutputCapture::DebugOutputCapture()
{
    Tevra_PlatformLogfile::SetOutputHook(&AppendOutput, &m_xText);
}

DebugOutputCapture::~DebugOutputCapture()
{
    // The hook is cleared rather than restored, so these captures do not nest.
    Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
}
