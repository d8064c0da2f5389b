// The crash report. A fatal signal (a bad memory access, an illegal instruction, a floating-point trap, an abort)
// runs the handler on its own stack, so that a stack overflow can be reported too. The handler writes the signal,
// the faulting address, the build time stamp and a stack trace to the crash file, then lets the signal take its
// default course, which ends the program.
//
// A call to a pure virtual function (an object used while it is built or torn down) reaches the C++ run time's
// handler for it, which this program supplies: the report then names that reason beside the abort it ends in.
//
// Only async-signal-safe calls run in the handler: the file's path is resolved when the handler is installed, the
// text is formatted by hand, and the stack trace is written straight to the file (the unwinder is loaded at
// installation, not in the handler).

#include "Game/Independent/Startup/GLYNT_Core.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

extern const char* const g_pcTevraBuildTimestamp;

struct GLYNT_CrashInfo
{
    int iSignal;
    const siginfo_t* pxInfo;
};

namespace
{
constexpr int s_aiFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr u32 MAX_FRAMES = 64;
constexpr std::size_t ALTERNATE_STACK_SIZE = 64 * 1024;

alignas(16) char s_acAlternateStack[ALTERNATE_STACK_SIZE];
// Why the program is ending, when it knows before the signal comes; read by the handler.
const char* volatile s_pcCrashReason = nullptr;
char s_acCrashFolder[PATH_MAX];
char s_acCrashFile[PATH_MAX];

// A fixed-capacity text for the handler: no allocation, no locale, no stdio.
class ReportText
{
public:
    void Add(const char* pcText)
    {
        while (*pcText && m_uLength < sizeof(m_acText))
            m_acText[m_uLength++] = *pcText++;
    }
    void AddUnsigned(unsigned long long uValue, unsigned uBase)
    {
        char acDigits[24];
        u32 uCount = 0;
        do
        {
            acDigits[uCount++] = "0123456789abcdef"[uValue % uBase];
            uValue /= uBase;
        } while (uValue && uCount < sizeof(acDigits));
        if (uBase == 16)
            Add("0x");
        while (uCount)
        {
            const char acOne[2] = {acDigits[--uCount], '\0'};
            Add(acOne);
        }
    }
    void WriteTo(int iFile) const
    {
        std::size_t uWritten = 0;
        while (uWritten < m_uLength)
        {
            const ssize_t iResult = write(iFile, m_acText + uWritten, m_uLength - uWritten);
            if (iResult <= 0)
            {
                if (iResult < 0 && errno == EINTR)
                    continue;
                return;
            }
            uWritten += static_cast<std::size_t>(iResult);
        }
    }

private:
    char m_acText[1024];
    std::size_t m_uLength = 0;
};

const char* SignalName(int iSignal)
{
    switch (iSignal)
    {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "unknown signal";
    }
}

// The crash file's path with its folder matched without case against the folders that exist, as the log files
// are ("logfiles\crash.txt" reaches an existing "Logfiles"), made absolute so that a later change of the working
// folder does not move it.
void ResolveCrashPath(const char* pcPath)
{
    std::string xPath = pcPath;
    for (char& rc : xPath)
        if (rc == '\\')
            rc = '/';

    char acWorkingFolder[PATH_MAX];
    const std::string xWorkingFolder = getcwd(acWorkingFolder, sizeof(acWorkingFolder)) ? acWorkingFolder : ".";

    const std::size_t uSlash = xPath.rfind('/');
    const std::string xName = uSlash == std::string::npos ? xPath : xPath.substr(uSlash + 1);
    std::string xFolder = uSlash == std::string::npos ? "." : xPath.substr(0, uSlash);
    if (uSlash != std::string::npos)
    {
        if (DIR* pxDir = opendir(xWorkingFolder.c_str()))
        {
            while (dirent* pxEntry = readdir(pxDir))
            {
                if (strcasecmp(pxEntry->d_name, xFolder.c_str()) == 0)
                {
                    xFolder = pxEntry->d_name;
                    break;
                }
            }
            closedir(pxDir);
        }
    }

    const std::string xFullFolder = xWorkingFolder + "/" + xFolder;
    const std::string xFile = xFullFolder + "/" + xName;
    if (xFile.size() >= sizeof(s_acCrashFile))
    {
        s_acCrashFolder[0] = s_acCrashFile[0] = '\0'; // no report rather than one in the wrong place
        return;
    }
    xFullFolder.copy(s_acCrashFolder, xFullFolder.size());
    s_acCrashFolder[xFullFolder.size()] = '\0';
    xFile.copy(s_acCrashFile, xFile.size());
    s_acCrashFile[xFile.size()] = '\0';
}

void OnFatalSignal(int iSignal, siginfo_t* pxInfo, void*)
{
    const GLYNT_CrashInfo xCrash{iSignal, pxInfo};
    GLYNT_Core::WriteCrashDump(xCrash);
    // The handler was reset to the default action on entry: the signal, raised again, ends the program once the
    // handler returns (a fault of the program's own code faults again on the same instruction).
    raise(iSignal);
}
} // namespace

void GLYNT_Core::InstallCrashHandler()
{
    ResolveCrashPath(CRASH_FILE);

    // The unwinder is loaded on its first use; that must not happen inside the handler.
    void* apFrames[2];
    backtrace(apFrames, 2);

    stack_t xStack{};
    xStack.ss_sp = s_acAlternateStack;
    xStack.ss_size = sizeof(s_acAlternateStack);
    sigaltstack(&xStack, nullptr);

    struct sigaction xAction{};
    xAction.sa_sigaction = &OnFatalSignal;
    xAction.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&xAction.sa_mask);
    for (int iSignal : s_aiFatalSignals)
        sigaction(iSignal, &xAction, nullptr);
}

bool GLYNT_Core::WriteCrashDump(const GLYNT_CrashInfo& rxCrash)
{
    const bool bWritten = WriteMiniDump(s_acCrashFile, rxCrash);
    ReportText xNote;
    xNote.Add(bWritten ? "The program crashed; a crash report is in " : "The program crashed; no crash report could be written to ");
    xNote.Add(s_acCrashFile);
    xNote.Add("\n");
    xNote.WriteTo(STDERR_FILENO);
    return bWritten;
}

bool GLYNT_Core::WriteMiniDump(const char* pcFileName, const GLYNT_CrashInfo& rxCrash)
{
    if (!pcFileName || !*pcFileName)
        return false;
    mkdir(s_acCrashFolder, 0777); // an existing folder is fine
    const int iFile = open(pcFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iFile < 0)
        return false;

    ReportText xReport;
    xReport.Add("GLYNT crash report\n\nSignal: ");
    xReport.AddUnsigned(static_cast<unsigned>(rxCrash.iSignal), 10);
    xReport.Add(" ");
    xReport.Add(SignalName(rxCrash.iSignal));
    if (rxCrash.pxInfo)
    {
        xReport.Add("\nCode: ");
        xReport.AddUnsigned(static_cast<unsigned>(rxCrash.pxInfo->si_code), 10);
        xReport.Add("\nAddress: ");
        xReport.AddUnsigned(reinterpret_cast<unsigned long long>(rxCrash.pxInfo->si_addr), 16);
    }
    if (const char* pcReason = s_pcCrashReason)
    {
        xReport.Add("\nReason: ");
        xReport.Add(pcReason);
    }
    xReport.Add("\nProcess: ");
    xReport.AddUnsigned(static_cast<unsigned>(getpid()), 10);
    xReport.Add("\nBuild timestamp: ");
    xReport.Add(g_pcTevraBuildTimestamp);
    xReport.Add("\n\nStack trace:\n");
    xReport.WriteTo(iFile);

    void* apFrames[MAX_FRAMES];
    const int iFrames = backtrace(apFrames, MAX_FRAMES);
    backtrace_symbols_fd(apFrames, iFrames, iFile);
    const bool bClosed = close(iFile) == 0;
    return iFrames > 0 && bClosed;
}

void GLYNT_Core::OnPureVirtualCall()
{
    s_pcCrashReason = "pure virtual function call";
    throw "purevirtualcaught";
}

// The C++ run time calls this from the table slot of a pure virtual function; the program's own definition takes
// the place of the library's.
extern "C" [[noreturn]] void __cxa_pure_virtual()
{
    GLYNT_Core::OnPureVirtualCall();
}
