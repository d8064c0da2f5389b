#pragma once
// Test support: makes a fresh empty folder the current directory while alive, then goes back and removes it.
// Log files and memory dumps are written relative to the current directory, so tests that write them use one.

#include <filesystem>
#include <string>

class TempCurrentDirectory
{
public:
    TempCurrentDirectory();
    ~TempCurrentDirectory();
    TempCurrentDirectory(const TempCurrentDirectory&) = delete;
    TempCurrentDirectory& operator=(const TempCurrentDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_xPath; }

    // The whole content of a file below the folder ("" when it cannot be read).
    std::string ReadFile(const std::string& xRelativePath) const;

private:
    std::filesystem::path m_xPrevious;
    std::filesystem::path m_xPath;
};
