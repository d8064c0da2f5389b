/*
 * Turns a failed condition into a report, a choice and, if needed, a stop in the debugger.
 * Tevra_Assert() is the centre: it builds the text, sends it to the debugger output, then takes
 * the choice from the report hook or, without one, from the platform dialog. The formatted form
 * gets there in two steps, SetFormattedContext() and then FailFormatted(), which share the static
 * context. Its return value only tells the call site whether to break.
 */
#include "Independent/Debugging/Tevra_Assert.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Tevra_Printf.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

extern const char* const g_pcTevraBuildTimestamp;

namespace
{
bool s_bIgnoreAll = false;

// The formatted-assertion context, from SetFormattedContext() to the end of FailFormatted().
const char* s_pcContextFile = nullptr;
int s_iContextLine = 0;
const char* s_pcContextExpression = nullptr;
bool* s_pbContextIgnore = nullptr;

Tevra_Assert::ReportHook s_pfnReportHook = nullptr;
void* s_pReportHookUser = nullptr;

// The copy loop still runs at exactly 996 characters, so a last CR LF pair can bring the text to
// 998; with the terminator that is 999, within MAX_REPORT_CHARS.
constexpr unsigned DIALOG_TEXT_LIMIT = 996;
} // namespace

void Tevra_Assert::SetIgnoreAll(bool bIgnoreAll)
{
    s_bIgnoreAll = bIgnoreAll;
}

bool Tevra_Assert::GetIgnoreAll()
{
    return s_bIgnoreAll;
}

void Tevra_Assert::SetReportHook(ReportHook pfnHook, void* pUser)
{
    s_pfnReportHook = pfnHook;
    s_pReportHookUser = pUser;
}

// Hands back both halves of the pair, so that a caller can put the earlier hook back later; ppUser
// may be null.
Tevra_Assert::ReportHook Tevra_Assert::GetReportHook(void** ppUser)
{
    if (ppUser)
        *ppUser = s_pReportHookUser;
    return s_pfnReportHook;
}

unsigned Tevra_Assert::BuildReport(char* pcBuffer, unsigned uSize, const char* pcFile, int iLine,
                                   const char* pcExpression, const char* pcMessage)
{
    if (!pcBuffer || uSize == 0)
        return 0;
    char acTime[100];
    char acDate[100];
    Tevra_PlatformLogfile::FormatLocalTime(acTime, sizeof(acTime));
    Tevra_PlatformLogfile::FormatLocalDate(acDate, sizeof(acDate));

    // An assertion that always fails has the expression "0": print it as nothing.
    const char* pcShownExpression = (pcExpression && std::strcmp(pcExpression, "0") != 0) ? pcExpression : "";
    return Tevra_String::Printf(
        pcBuffer,
        "Assertion failed: %s\r\n\r\n%s\r\n\r\nIn file: \"%s\"\r\nAt line: %d\r\n\r\nBuild timestamp: %s\r\n"
        "Error timestamp: %s, %s.\r\n",
        uSize, true, pcShownExpression, pcMessage ? pcMessage : "", pcFile ? pcFile : "", iLine,
        g_pcTevraBuildTimestamp, acTime, acDate);
}

unsigned Tevra_Assert::BuildDialogText(char* pcBuffer, unsigned uSize, const char* pcReport)
{
    if (!pcBuffer || uSize == 0)
        return 0;
    unsigned uOut = 0;
    for (const char* pc = pcReport; *pc && uOut <= DIALOG_TEXT_LIMIT; ++pc)
    {
        // Each line feed below brings its own carriage return, so keeping this one would turn CR
        // LF into CR CR LF.
        if (*pc == '\r')
            continue;
        if (*pc == '\n')
        {
            // The pair is written whole or not at all, with room kept for the terminator: with
            // uSize 10 and 8 characters written, the copy ends here.
            if (uOut + 2 >= uSize)
                break;
            pcBuffer[uOut++] = '\r';
            pcBuffer[uOut++] = '\n';
        }
        else
        {
            if (uOut + 1 >= uSize)
                break;
            pcBuffer[uOut++] = *pc;
        }
    }
    pcBuffer[uOut] = '\0';
    return uOut;
}

void Tevra_Assert::CopyToClipboard(const char* pcText)
{
    // A clipboard that cannot be opened is skipped.
    Tevra_PlatformDebug::SetClipboardText(pcText);
}

bool Tevra_Assert::AskQuit()
{
    if (Tevra_PlatformDebug::AskYesNo("Would you like to quit now?", "Assertion recovery") ==
        Tevra_PlatformDebug::eYesNo::Yes)
    {
        // std::exit does not unwind the stack, so memory still held by the interrupted callers
        // would otherwise be reported as leaks.
        Tevra_MemoryManagement::SetReportLeaks(false);
        std::exit(1);
    }
    return false;
}

// Only the pointers are kept, so the strings and the flag must outlive the FailFormatted() call
// that follows. There is one slot: a second call before then replaces the first site.
void Tevra_Assert::SetFormattedContext(const char* pcFile, int iLine, const char* pcExpression, bool* pbIgnore)
{
    s_pcContextFile = pcFile;
    s_iContextLine = iLine;
    s_pcContextExpression = pcExpression;
    s_pbContextIgnore = pbIgnore;
}

bool Tevra_Assert::FailFormatted(const char* pcFormat, ...)
{
    char acMessage[MAX_FORMATTED_CHARS];
    acMessage[0] = '\0';
    if (pcFormat)
    {
        va_list xArgs;
        va_start(xArgs, pcFormat);
        InternalPrintfToBfr(xArgs, acMessage, pcFormat, sizeof(acMessage), true);
        va_end(xArgs);
    }

    const bool bBreak =
        ::Tevra_Assert(s_pcContextFile, s_iContextLine, s_pcContextExpression, acMessage, s_pbContextIgnore);
    // Without this, a later FailFormatted() with no context of its own would report this site
    // again and could set its ignore flag.
    SetFormattedContext(nullptr, 0, nullptr, nullptr);
    return bBreak;
}

// True comes back only for Break or NotShown with a debugger attached; each other path returns
// false and the caller carries on with its own failure handling.
bool Tevra_Assert(const char* pcFile, int iLine, const char* pcExpression, const char* pcMessage, bool* pbIgnore)
{
    char acReport[Tevra_Assert::MAX_REPORT_CHARS];
    Tevra_Assert::BuildReport(acReport, sizeof(acReport), pcFile, iLine, pcExpression, pcMessage);

    // Every report reaches the debugger output, so a headless run or a silenced game still leaves a trace.
    Tevra_PlatformLogfile::DebugOutput(acReport);

    if (Tevra_Assert::GetIgnoreAll())
    {
        // The site's own flag is set too, so this site stays silent even after ignore-all is
        // switched off again.
        if (pbIgnore)
            *pbIgnore = true;
        return false;
    }

    Tevra_Assert::eChoice eChoice;
    if (s_pfnReportHook)
    {
        // The report points into acReport on this stack frame, so a hook that keeps the text must
        // copy it.
        const Tevra_Assert::Report xReport{pcFile, iLine, pcExpression, pcMessage, acReport};
        eChoice = s_pfnReportHook(xReport, s_pReportHookUser);
    }
    else
    {
        char acDialogText[Tevra_Assert::MAX_REPORT_CHARS];
        Tevra_Assert::BuildDialogText(acDialogText, sizeof(acDialogText), acReport);
        eChoice = Tevra_PlatformDebug::ShowAssertDialog(acDialogText);
    }

    switch (eChoice)
    {
    case Tevra_Assert::eChoice::IgnoreOnce:
        return false;
    case Tevra_Assert::eChoice::IgnoreAlways:
        if (pbIgnore)
            *pbIgnore = true;
        return false;
    case Tevra_Assert::eChoice::DisableAsserts:
        // The button is hidden; should it ever be pressed it silences every dialog.
        Tevra_Assert::SetIgnoreAll(true);
        return false;
    case Tevra_Assert::eChoice::Break:
    // With no dialog to answer, the failure is treated as Break, so a headless run under a
    // debugger still stops.
    case Tevra_Assert::eChoice::NotShown:
        break;
    }

    Tevra_Assert::CopyToClipboard(acReport);
    // The stop is left to the call site, which keeps its frame on the stack when the debugger
    // halts.
    if (Tevra_PlatformDebug::IsDebuggerPresent())
        return true;
    Tevra_Assert::AskQuit();
    return false;
}

void Tevra_DebugBreak()
{
    Tevra_PlatformDebug::Break();
}
