/*
 * Moves the whole process into a uniquely named folder and back again. The current directory is
 * shared by all threads, so nested objects must end in reverse order.
 */
#include "Support/TempCurrentDirectory.h"

#include <fstream>
#include <random>
#include <sstream>

TempCurrentDirectory::TempCurrentDirectory() : m_xPrevious(std::filesystem::current_path())
{
    std::random_device xRandom;
    for (;;)
    {
        m_xPath = std::filesystem::temp_directory_path() / ("glynt_test_" + std::to_string(xRandom()));
        // An existing folder answers false, so a name already taken draws another number; other
        // errors throw.
        if (std::filesystem::create_directory(m_xPath))
            break;
    }
    std::filesystem::current_path(m_xPath);
}

TempCurrentDirectory::~TempCurrentDirectory()
{
    std::error_code xError;
    // Step out before deleting, or the process would stand in a removed directory.
    std::filesystem::current_path(m_xPrevious, xError);
    std::filesystem::remove_all(m_xPath, xError);
}

std::string TempCurrentDirectory::ReadFile(const std::string& xRelativePath) const
{
    std::ifstream xFile(m_xPath / xRelativePath, std::ios::binary);
    std::ostringstream xText;
    xText << xFile.rdbuf();
    return xText.str();
}
