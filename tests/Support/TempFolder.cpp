/*
 * Owns one uniquely named folder from construction to destruction, and writes by joining relative
 * names to m_xPath. ReadFile is static and joins nothing, so it needs the full path, such as
 * operator/ gives.
 */
#include "Support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempFolder::TempFolder()
{
    const char* pcBase = std::getenv("TMPDIR");
    std::string xTemplate = std::string(pcBase && *pcBase ? pcBase : "/tmp") + "/glynt_test_XXXXXX";
    // mkdtemp overwrites the six X's in place, so xTemplate holds the real folder name afterwards.
    if (!mkdtemp(xTemplate.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_xPath = xTemplate;
}

TempFolder::~TempFolder()
{
    std::error_code xError;
    // With the error_code a failed removal is ignored; a throw from a destructor would end the
    // program.
    std::filesystem::remove_all(m_xPath, xError);
}

void TempFolder::MakeFolder(const std::string& xRelative) const
{
    std::filesystem::create_directories(m_xPath + "/" + xRelative);
}

void TempFolder::WriteFile(const std::string& xRelative, const std::vector<unsigned char>& xBytes) const
{
    const std::filesystem::path xPath = m_xPath + "/" + xRelative;
    // For "a/b.txt" this makes "a" first, since ofstream creates no folders.
    std::filesystem::create_directories(xPath.parent_path());
    std::ofstream xOutput(xPath, std::ios::binary | std::ios::trunc);
    xOutput.write(reinterpret_cast<const char*>(xBytes.data()), static_cast<std::streamsize>(xBytes.size()));
}

void TempFolder::WriteFile(const std::string& xRelative, const std::string& xText) const
{
    WriteFile(xRelative, std::vector<unsigned char>(xText.begin(), xText.end()));
}

std::vector<unsigned char> TempFolder::ReadFile(const std::string& xPath)
{
    std::ifstream xInput(xPath, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(xInput), std::istreambuf_iterator<char>());
}
