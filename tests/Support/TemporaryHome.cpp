/*
 * Saves two environment variables, overrides them for the object's life and puts them back before
 * the member folder is deleted.
 */
#include "Support/TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
{
    const char* pcHome = std::getenv("HOME");
    const char* pcDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    m_bHadHome = pcHome != nullptr;
    m_bHadDocuments = pcDocuments != nullptr;
    // Copies, since setenv may invalidate getenv's pointers; the flags tell unset from empty.
    m_xOldHome = pcHome ? pcHome : "";
    m_xOldDocuments = pcDocuments ? pcDocuments : "";
    setenv("HOME", m_xFolder.Path().c_str(), 1);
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
}
