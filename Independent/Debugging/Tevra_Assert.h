#pragma once
// Assertions: every precondition in the engine reports through Tevra_Assert(). Each call site owns a static
// ignore flag, so one site can be silenced for the rest of the run; an ignore-all switch silences them all.
// After a report the caller handles the failure itself (return null, -1 or false, skip the item, go on).
//
// Sites use the macros below:
//   TEVRA_ASSERT(cond, "message");                  report-only statement
//   if (!TEVRA_VERIFY(cond, "message")) return -1;  the condition is always evaluated; the result is its truth
//   TEVRA_ASSERT_FORMATTED(cond, ("fmt %d", x));    report with a formatted message
//   TEVRA_FAIL("message");                          an assertion that always fails (expression "0")

#include "Independent/Debugging/Tevra_PlatformDebug.h"

class Tevra_Assert
{
public:
    using eChoice = Tevra_PlatformDebug::eDialogResult;

    // One assertion as the report hook sees it.
    struct Report
    {
        const char* pcFile;
        int iLine;
        const char* pcExpression;
        const char* pcMessage;
        const char* pcText; // the formatted report
    };

    // Replaces the dialog for every assertion that reaches the dialog step (tests capture reports with it).
    using ReportHook = eChoice (*)(const Report& xReport, void* pUser);

    static constexpr unsigned MAX_REPORT_CHARS = 1000;   // including the terminator
    static constexpr unsigned MAX_FORMATTED_CHARS = 2048; // the formatted message, including the terminator

    static void SetIgnoreAll(bool bIgnoreAll);
    static bool GetIgnoreAll();

    // The formatted form: SetFormattedContext() stores the site, FailFormatted() formats the message, reports
    // and clears the context.
    static void SetFormattedContext(const char* pcFile, int iLine, const char* pcExpression, bool* pbIgnore);
    static bool FailFormatted(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));

    // Builds the report text into pcBuffer (at most uSize characters including the terminator); returns the
    // number of characters written.
    static unsigned BuildReport(char* pcBuffer, unsigned uSize, const char* pcFile, int iLine,
                                const char* pcExpression, const char* pcMessage);

    // The text shown in the dialog's edit box: line feeds become CR LF, carriage returns of the report are
    // dropped, and the copy stops once more than 996 characters are written.
    static unsigned BuildDialogText(char* pcBuffer, unsigned uSize, const char* pcReport);

    static void CopyToClipboard(const char* pcText);

    // The recovery question after "Break" without a debugger; returns false or ends the program with code 1.
    static bool AskQuit();

    static void SetReportHook(ReportHook pfnHook, void* pUser);
    static ReportHook GetReportHook(void** ppUser);
};

// The one assertion routine. Returns true when the caller should break into the debugger.
bool Tevra_Assert(const char* pcFile, int iLine, const char* pcExpression, const char* pcMessage, bool* pbIgnore);

// Stops in the debugger at the call site.
void Tevra_DebugBreak();

#define TEVRA_ASSERT_SITE_(expr_text, msg)                                                                     \
    do                                                                                                         \
    {                                                                                                          \
        if (Tevra_Assert(__FILE__, __LINE__, expr_text, msg, &s_bTevraAssertIgnore))                           \
            Tevra_DebugBreak();                                                                                \
    } while (0)

#define TEVRA_ASSERT(cond, msg)                                                                                \
    do                                                                                                         \
    {                                                                                                          \
        static bool s_bTevraAssertIgnore = false;                                                              \
        if (!s_bTevraAssertIgnore && !(cond))                                                                  \
            TEVRA_ASSERT_SITE_(#cond, msg);                                                                    \
    } while (0)

#define TEVRA_VERIFY(cond, msg)                                                                                \
    ([&]() -> bool {                                                                                           \
        static bool s_bTevraAssertIgnore = false;                                                              \
        if (cond)                                                                                              \
            return true;                                                                                       \
        if (!s_bTevraAssertIgnore)                                                                             \
            TEVRA_ASSERT_SITE_(#cond, msg);                                                                    \
        return false;                                                                                          \
    }())

#define TEVRA_FAIL(msg) TEVRA_ASSERT(0, msg)

// TEVRA_ASSERT_FORMATTED(cond, ("format", args...)): the parenthesised list is handed to FailFormatted.
#define TEVRA_ASSERT_FORMATTED(cond, fmt_and_args)                                                             \
    do                                                                                                         \
    {                                                                                                          \
        static bool s_bTevraAssertIgnore = false;                                                              \
        if (!s_bTevraAssertIgnore && !(cond))                                                                  \
        {                                                                                                      \
            Tevra_Assert::SetFormattedContext(__FILE__, __LINE__, #cond, &s_bTevraAssertIgnore);               \
            if (Tevra_Assert::FailFormatted fmt_and_args)                                                      \
                Tevra_DebugBreak();                                                                            \
        }                                                                                                      \
    } while (0)
