#pragma once
// Test support: the game's core data (GLYNT_Core_Data::Get(), the program's one instance) as the guard found it
// is put back when the guard goes, so that a test's game type, join request, settings and loaded save record do
// not reach the next test. A fixture holds one as its first member: it goes after the fixture's TearDown.

#include "Game/Independent/Rules/GLYNT_Core_Data.h"

#include <memory>

class CoreDataGuard
{
public:
    CoreDataGuard() : m_pxSaved(std::make_unique<GLYNT_Core_Data>(GLYNT_Core_Data::Get())) {}
    ~CoreDataGuard() { GLYNT_Core_Data::Get() = *m_pxSaved; }
    CoreDataGuard(const CoreDataGuard&) = delete;
    CoreDataGuard& operator=(const CoreDataGuard&) = delete;

private:
    std::unique_ptr<GLYNT_Core_Data> m_pxSaved;
};
