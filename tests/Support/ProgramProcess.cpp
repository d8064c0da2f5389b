/*
 * Runs a child process whose output a reader thread gathers through one pipe. The constructor
 * spawns the child, starts Read and enters the object in a global list; Read appends to m_xOutput
 * under m_xMutex until the pipe closes, while WaitForText and Output look at the same text under
 * that lock. Wait reaps the child and joins the reader, and the destructor does both for a child
 * not yet reaped. StopAll walks the list, which has its own mutex, taken before an object's.
 */
#include "Support/ProgramProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace
{
// Guards the list below, whose pointers are not owned: an object enters at the end of a successful
// start and leaves first thing in its destructor.
std::mutex s_xRunningMutex;
std::vector<ProgramProcess*> s_xRunning;
} // namespace

void ProgramProcess::Register()
{
    std::lock_guard<std::mutex> xLock(s_xRunningMutex);
    s_xRunning.push_back(this);
}

void ProgramProcess::Unregister()
{
    std::lock_guard<std::mutex> xLock(s_xRunningMutex);
    std::erase(s_xRunning, this);
}

void ProgramProcess::StopAll(std::FILE* pxStream)
{
    constexpr std::size_t SHOWN_BYTES = 6000;
    std::lock_guard<std::mutex> xLock(s_xRunningMutex);
    for (ProgramProcess* pxProgram : s_xRunning)
    {
        // Only kills: the child is reaped later by Wait or the destructor, and the object stays in
        // the list.
        if (pxProgram->m_iPid > 0 && !pxProgram->m_bExited)
            kill(pxProgram->m_iPid, SIGKILL);
        const std::string xOutput = pxProgram->Output();
        // Of 10000 bytes the first 4000 are skipped; 6000 or fewer are shown whole.
        const std::size_t uFrom = xOutput.size() > SHOWN_BYTES ? xOutput.size() - SHOWN_BYTES : 0;
        std::fprintf(pxStream, "\n--- %s (pid %d), %s its output:\n%s\n", pxProgram->m_xCommand.c_str(),
                     pxProgram->m_iPid, uFrom ? "the end of" : "all", xOutput.c_str() + uFrom);
    }
    std::fflush(pxStream);
}

ProgramProcess::ProgramProcess(const std::string& xProgram, const std::vector<std::string>& xArguments,
                               const std::vector<std::string>& xEnvironment)
{
    int aiPipe[2];
    if (pipe(aiPipe) != 0)
        return;

    // A setting given here replaces the one of the same name this process has.
    const auto IsGiven = [&xEnvironment](const char* pcEntry) {
        // The name is compared with its '=', so a given "PATH=/bin" replaces "PATH=/usr/bin" but
        // not "PATHS=x". An entry without '=' is compared in full.
        const char* pcEquals = std::strchr(pcEntry, '=');
        const size_t uNameBytes = pcEquals ? static_cast<size_t>(pcEquals - pcEntry) + 1 : std::strlen(pcEntry);
        for (const std::string& rxGiven : xEnvironment)
            if (rxGiven.compare(0, uNameBytes, pcEntry, uNameBytes) == 0)
                return true;
        return false;
    };
    std::vector<std::string> xEnvironmentText;
    for (char** ppc = environ; *ppc; ++ppc)
        if (!IsGiven(*ppc))
            xEnvironmentText.emplace_back(*ppc);
    xEnvironmentText.insert(xEnvironmentText.end(), xEnvironment.begin(), xEnvironment.end());
    // The pointers are taken once the strings are all in place, since a growing vector would move
    // them.
    std::vector<char*> xEnvp;
    for (std::string& rxText : xEnvironmentText)
        xEnvp.push_back(rxText.data());
    // posix_spawn finds the end of both arrays by a null pointer.
    xEnvp.push_back(nullptr);

    std::vector<std::string> xArgumentText{xProgram};
    xArgumentText.insert(xArgumentText.end(), xArguments.begin(), xArguments.end());
    std::vector<char*> xArgv;
    for (std::string& rxText : xArgumentText)
        xArgv.push_back(rxText.data());
    xArgv.push_back(nullptr);

    posix_spawn_file_actions_t xActions;
    posix_spawn_file_actions_init(&xActions);
    // Both streams share one pipe, so the output holds them in the order they were written.
    posix_spawn_file_actions_adddup2(&xActions, aiPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&xActions, aiPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&xActions, aiPipe[0]);
    pid_t iChild = 0;
    // The program is given as a path: posix_spawn does not search PATH. It returns the error
    // number instead of setting errno.
    const int iSpawned = posix_spawn(&iChild, xArgv[0], &xActions, nullptr, xArgv.data(), xEnvp.data());
    posix_spawn_file_actions_destroy(&xActions);
    // The parent must give up its writing end, or the reader would never see the end of the
    // output.
    close(aiPipe[1]);
    if (iSpawned != 0)
    {
        close(aiPipe[0]);
        m_xOutput = std::string("spawn failed: ") + std::strerror(iSpawned);
        return;
    }
    m_iPid = iChild;
    m_iPipe = aiPipe[0];
    for (const std::string& rxText : xArgumentText)
        m_xCommand.append(m_xCommand.empty() ? "" : " ").append(rxText);
    m_xReader = std::thread(&ProgramProcess::Read, this);
    Register();
}

ProgramProcess::~ProgramProcess()
{
    // Taking the object off the list first keeps StopAll from using it while it is torn down.
    Unregister();
    if (m_iPid > 0 && !m_bExited)
    {
        kill(m_iPid, SIGKILL);
        waitpid(m_iPid, nullptr, 0);
    }
    // The pipe is closed only after the reader has finished with it.
    if (m_xReader.joinable())
        m_xReader.join();
    if (m_iPipe >= 0)
        close(m_iPipe);
}

void ProgramProcess::Read()
{
    char acBuffer[4096];
    for (;;)
    {
        const ssize_t iRead = read(m_iPipe, acBuffer, sizeof(acBuffer));
        if (iRead < 0 && errno == EINTR)
            continue;
        // Locked only after the blocking read, so that others can look at the output while the
        // child is silent.
        std::lock_guard<std::mutex> xLock(m_xMutex);
        if (iRead <= 0)
        {
            m_bOutputClosed = true;
            return;
        }
        m_xOutput.append(acBuffer, static_cast<std::size_t>(iRead));
    }
}

bool ProgramProcess::Signal(int iSignal) const
{
    return m_iPid > 0 && !m_bExited && kill(m_iPid, iSignal) == 0;
}

bool ProgramProcess::WaitForText(const std::string& xText, std::chrono::milliseconds xTimeout)
{
    const auto xDeadline = std::chrono::steady_clock::now() + xTimeout;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> xLock(m_xMutex);
            // The text is looked for before the closed flag, so a line printed just before the end
            // still counts. The whole output is searched, including what came before this call.
            if (m_xOutput.find(xText) != std::string::npos)
                return true;
            if (m_bOutputClosed)
                return false;
        }
        if (std::chrono::steady_clock::now() > xDeadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ProgramProcess::Wait(std::chrono::milliseconds xTimeout)
{
    if (m_iPid <= 0)
        return false;
    const auto xDeadline = std::chrono::steady_clock::now() + xTimeout;
    int iStatus = 0;
    for (;;)
    {
        const pid_t iDone = waitpid(m_iPid, &iStatus, WNOHANG);
        if (iDone == m_iPid)
            break;
        if (std::chrono::steady_clock::now() > xDeadline)
        {
            kill(m_iPid, SIGKILL);
            waitpid(m_iPid, &iStatus, 0);
            m_bExited = true;
            m_iExitCode = -1;
            // Joined before the note is added, so the note follows the last of the child's output.
            if (m_xReader.joinable())
                m_xReader.join();
            std::lock_guard<std::mutex> xLock(m_xMutex);
            m_xOutput += "\n[killed: the program did not end]\n";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_bExited = true;
    // An exit status of 3 gives true and the code 3; a child ended by a signal gives false and -1.
    m_iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    if (m_xReader.joinable())
        m_xReader.join();
    return WIFEXITED(iStatus);
}

std::string ProgramProcess::Output() const
{
    std::lock_guard<std::mutex> xLock(m_xMutex);
    return m_xOutput;
}
