#pragma once
// Test support: a temporary home folder for the length of a test. HOME points into it and XDG_DOCUMENTS_DIR is
// cleared (or set by the test), so nothing a test writes reaches the real user's folders.

#include <filesystem>
#include <string>

class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& Path() const { return m_xPath; }

private:
    std::filesystem::path m_xPath;
    std::string m_xOldHome;
    std::string m_xOldDocuments;
    bool m_bHadHome;
    bool m_bHadDocuments;
};
