#pragma once
// Test support: a temporary home folder for the length of a test. HOME points into it and XDG_DOCUMENTS_DIR is
// cleared (a test may set it), so nothing a test writes reaches the real user's folders.

#include "Support/TempFolder.h"

#include <filesystem>
#include <string>

class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    std::filesystem::path Path() const { return m_xFolder.Path(); }

private:
    TempFolder m_xFolder;
    std::string m_xOldHome;
    std::string m_xOldDocuments;
    bool m_bHadHome;
    bool m_bHadDocuments;
};
