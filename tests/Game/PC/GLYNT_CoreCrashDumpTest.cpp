#include "Game/Independent/Startup/GLYNT_Core.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs a crash in a child process whose working folder is a fresh folder; returns the child's wait status.
template <class Crash> int CrashInFolder(const std::string& xFolder, Crash fnCrash)
{
    const pid_t iChild = fork();
    if (iChild == 0)
    {
        if (chdir(xFolder.c_str()) != 0)
            _exit(100);
        GLYNT_Core::InstallCrashHandler();
        fnCrash();
        _exit(101); // not reached
    }
    int iStatus = 0;
    waitpid(iChild, &iStatus, 0);
    return iStatus;
}

std::string ReadFile(const std::string& xPath)
{
    std::ifstream xFile(xPath);
    std::stringstream xText;
    xText << xFile.rdbuf();
    return xText.str();
}

std::string MakeFolder()
{
    char acTemplate[] = "/tmp/glynt_crash_XXXXXX";
    const char* pcFolder = mkdtemp(acTemplate);
    return pcFolder ? pcFolder : "";
}

void RemoveFolder(const std::string& xFolder)
{
    const std::string xCommand = "rm -rf '" + xFolder + "'";
    EXPECT_EQ(std::system(xCommand.c_str()), 0);
}

// Deep enough to run off the end of the stack; the frame's array keeps the calls from being folded away.
volatile int s_iRecursionLimit = INT_MAX;
int Recurse(int iDepth)
{
    volatile char acFrame[1024];
    acFrame[0] = static_cast<char>(iDepth);
    if (iDepth >= s_iRecursionLimit)
        return acFrame[0];
    return Recurse(iDepth + 1) + acFrame[0];
}
} // namespace

TEST(CrashDump, FatalSignalWritesAReportAndEndsTheProgram)
{
    const std::string xFolder = MakeFolder();
    ASSERT_FALSE(xFolder.empty());
    const int iStatus = CrashInFolder(xFolder, [] { raise(SIGSEGV); });
    ASSERT_TRUE(WIFSIGNALED(iStatus)) << "status " << iStatus;
    EXPECT_EQ(WTERMSIG(iStatus), SIGSEGV);

    const std::string xReport = ReadFile(xFolder + "/logfiles/crash.txt");
    EXPECT_NE(xReport.find("Signal: 11 SIGSEGV"), std::string::npos) << xReport;
    EXPECT_NE(xReport.find("Build timestamp: "), std::string::npos);
    EXPECT_NE(xReport.find("Stack trace:\n"), std::string::npos);
    // At least one frame follows the heading.
    EXPECT_GT(xReport.size(), xReport.find("Stack trace:\n") + 14);
    RemoveFolder(xFolder);
}

TEST(CrashDump, StackOverflowIsReportedFromTheAlternateStackIntoAnExistingLogFolder)
{
    const std::string xFolder = MakeFolder();
    ASSERT_FALSE(xFolder.empty());
    ASSERT_EQ(mkdir((xFolder + "/Logfiles").c_str(), 0777), 0);
    const int iStatus = CrashInFolder(xFolder, [] { Recurse(0); });
    ASSERT_TRUE(WIFSIGNALED(iStatus)) << "status " << iStatus;
    EXPECT_EQ(WTERMSIG(iStatus), SIGSEGV);
    const std::string xReport = ReadFile(xFolder + "/Logfiles/crash.txt");
    EXPECT_NE(xReport.find("SIGSEGV"), std::string::npos) << xReport;
    RemoveFolder(xFolder);
}

TEST(CrashDump, AbortIsReported)
{
    const std::string xFolder = MakeFolder();
    ASSERT_FALSE(xFolder.empty());
    const int iStatus = CrashInFolder(xFolder, [] { std::abort(); });
    ASSERT_TRUE(WIFSIGNALED(iStatus)) << "status " << iStatus;
    EXPECT_EQ(WTERMSIG(iStatus), SIGABRT);
    EXPECT_NE(ReadFile(xFolder + "/logfiles/crash.txt").find("Signal: 6 SIGABRT"), std::string::npos);
    RemoveFolder(xFolder);
}

namespace
{
// An object whose constructor calls one of its own pure virtual functions. The member called is read from a
// volatile pointer at run time, so the optimiser can neither tell which function the call reaches nor put the one
// override it knows of in its place (calling a pure virtual function is undefined, so it would be free to): the call
// goes through the object's table, whose slot still holds the run time's pure-virtual entry at that point.
struct HalfBuilt
{
    HalfBuilt();
    virtual ~HalfBuilt() = default;
    virtual void Run() = 0;
};
void (HalfBuilt::*volatile s_pfnRun)() = &HalfBuilt::Run;
HalfBuilt::HalfBuilt()
{
    (this->*s_pfnRun)();
}
struct Whole : HalfBuilt
{
    void Run() override {}
};
// Nothing in the program catches the handler's exception; the test's harness would, so the object is built where
// no exception may leave.
void BuildWhole() noexcept
{
    Whole xWhole;
}
} // namespace

TEST(CrashDump, PureVirtualCallIsReportedWithItsReason)
{
    const std::string xFolder = MakeFolder();
    ASSERT_FALSE(xFolder.empty());
    const int iStatus = CrashInFolder(xFolder, [] { BuildWhole(); });
    ASSERT_TRUE(WIFSIGNALED(iStatus)) << "status " << iStatus;
    EXPECT_EQ(WTERMSIG(iStatus), SIGABRT);
    const std::string xReport = ReadFile(xFolder + "/logfiles/crash.txt");
    EXPECT_NE(xReport.find("Signal: 6 SIGABRT"), std::string::npos) << xReport;
    EXPECT_NE(xReport.find("Reason: pure virtual function call"), std::string::npos) << xReport;
    RemoveFolder(xFolder);
}
