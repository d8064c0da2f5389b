#include "Support/TemporaryHome.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

TemporaryHome::TemporaryHome()
{
    std::string xTemplate = (std::filesystem::temp_directory_path() / "glynt-home-XXXXXX").string();
    if (!mkdtemp(xTemplate.data()))
        throw std::runtime_error("cannot make a temporary home folder");
    m_xPath = xTemplate;
    const char* pcHome = std::getenv("HOME");
    const char* pcDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    m_bHadHome = pcHome != nullptr;
    m_bHadDocuments = pcDocuments != nullptr;
    m_xOldHome = pcHome ? pcHome : "";
    m_xOldDocuments = pcDocuments ? pcDocuments : "";
    setenv("HOME", m_xPath.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
}

TemporaryHome::~TemporaryHome()
{
    if (m_bHadHome)
        setenv("HOME", m_xOldHome.c_str(), 1);
    else
        unsetenv("HOME");
    if (m_bHadDocuments)
        setenv("XDG_DOCUMENTS_DIR", m_xOldDocuments.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    std::error_code xError;
    std::filesystem::permissions(m_xPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 xError);
    std::filesystem::remove_all(m_xPath, xError);
}
