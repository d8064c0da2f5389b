#pragma once
// Test support: a program run as a child process, its standard output and error gathered while it runs, so that a
// test can wait for a line it prints, start another program meanwhile, and collect its exit status. A program
// still running when the object dies is killed, and so is every running program when a test runs out of time
// (StopAll, after their output has been shown).

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ProgramProcess
{
public:
    // Starts the program with the arguments and, on top of this process's environment, the given "NAME=value"
    // settings (each replaces a setting of the same name).
    ProgramProcess(const std::string& xProgram, const std::vector<std::string>& xArguments,
                   const std::vector<std::string>& xEnvironment);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Started() const { return m_iPid > 0; }
    // True once the output holds the text; false when the time runs out or the program ends without it.
    bool WaitForText(const std::string& xText, std::chrono::milliseconds xTimeout);
    // True once the program has ended; a program still running after the time is killed (false).
    bool Wait(std::chrono::milliseconds xTimeout);
    // Sends the signal (SIGTERM, SIGINT: what an operator or a service manager sends) to a program still running.
    bool Signal(int iSignal) const;
    bool Exited() const { return m_bExited; }
    int ExitCode() const { return m_iExitCode; }
    std::string Output() const;

    // Kills every program still running and writes to the stream what each was and what it last printed. For the
    // test main when a test runs out of time: a test stopped there cannot show its programs' output itself.
    static void StopAll(std::FILE* pxStream);

private:
    void Read();
    void Register();
    void Unregister();

    std::string m_xCommand;

    int m_iPid = -1;
    int m_iPipe = -1;
    std::thread m_xReader;
    mutable std::mutex m_xMutex;
    std::string m_xOutput;
    bool m_bOutputClosed = false;
    bool m_bExited = false;
    int m_iExitCode = -1;
};
