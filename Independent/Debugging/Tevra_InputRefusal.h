#pragma once
// The report for refused input from files: a record, chunk or file that is cut short, out of range or of an
// unknown kind is refused by its reader, which says so here and goes on. Outside input never raises an assertion
// (that would stop the program in a dialog); these lines go to the debugger output instead, at most a few a
// second, so that a damaged file of many records cannot flood it. Input from other machines is reported by the
// network transport's LogRemote, which holds back its lines the same way.

#include "Independent/Core/Tevra_Types.h"

class Tevra_InputRefusal
{
public:
    static constexpr u32 LINES_PER_SECOND = 16;

    // Reports one refusal, printf-style.
    static void Report(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
    // A reader's check of its input: true when the condition holds, else reports the refusal and returns false
    // (the reader then refuses as it would after a failed TEVRA_VERIFY).
    static bool Verify(bool bCondition, const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));
    // Counts out the lines left out of the current second (at the end of a load); the next report starts a
    // second of its own.
    static void EndReportWindow();
    // Every refusal reported so far, the held-back ones included, and the text of the last one.
    static u32 GetReportCount();
    static const char* GetLastReport();

    // While one lives, the program carries out what a file asked for (a level's message wiring being delivered):
    // a message made that way which nothing takes is the file's fault, reported here, not the program's.
    class FileDrivenScope
    {
    public:
        FileDrivenScope();
        ~FileDrivenScope();
        FileDrivenScope(const FileDrivenScope&) = delete;
        FileDrivenScope& operator=(const FileDrivenScope&) = delete;
    };
    static bool IsFileDriven();

    // Receives the text of every refusal, held back or not: the seam by which tests see what was refused.
    using Hook = void (*)(const char* pcText, void* pUser);
    static void SetHook(Hook pfnHook, void* pUser);
    static Hook GetHook(void** ppUser);
};
