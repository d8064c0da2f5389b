/*
 * Owns the environments, filed in a hash tree under the hash of their names, and tracks which one
 * is current. An environment holds its module array, made once by CreateModules, and the region
 * bits gathered during a frame; its module queries go through GetModule, which reports a bad index
 * and gives null. Removing an environment or clearing the registry also drops the current pointer
 * when it would be left dangling.
 */
#include "Independent/World/Tevra_Environment_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Made on first use, so that no allocation happens before the program starts.
Tevra_HashTree<Tevra_Environment>* s_pxRegistry = nullptr;
// Borrowed: the registry owns the environments. Null means that none is current.
Tevra_Environment* s_pxCurrent = nullptr;

Tevra_HashTree<Tevra_Environment>& Registry()
{
    if (!s_pxRegistry)
        s_pxRegistry = TEVRA_NEW Tevra_HashTree<Tevra_Environment>;
    return *s_pxRegistry;
}

// The environments go before the tree, which is what leads to them. Registry() makes a new tree
// when one is next needed.
void DestroyAll()
{
    if (s_pxRegistry)
    {
        s_pxRegistry->DeleteAll();
        TEVRA_DELETE(s_pxRegistry);
    }
    s_pxCurrent = nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Environment
// ---------------------------------------------------------------------------------------------------------------
Tevra_Environment::Tevra_Environment(const char* pcName) : m_xName(pcName)
{
}

Tevra_Environment::~Tevra_Environment()
{
    TEVRA_DELETE_ARRAY(m_pxModules);
}

bool Tevra_Environment::CreateModules(u32 uCount)
{
    // m_bValid marks the modules as made, not the array pointer, so an environment created with 0
    // modules also counts as done. A failed allocation leaves the flag unset, and the call may be
    // repeated.
    if (!TEVRA_VERIFY(!m_bValid, "Created modules twice!"))
        return false;
    if (uCount)
    {
        m_pxModules = TEVRA_NEW_ARRAY(Tevra_Env_Module, uCount);
        if (!TEVRA_VERIFY(m_pxModules, "Out of memory for the environment's modules"))
            return false;
    }
    m_uNumberOfModules = uCount;
    m_bValid = true;
    return true;
}

bool Tevra_Environment::IsValidModuleIndex(s32 iModuleIdx) const
{
    // With 8 modules, 0 to 7 pass, while -1 and 8 are reported and give false.
    return TEVRA_VERIFY(0 <= iModuleIdx && iModuleIdx < static_cast<s32>(m_uNumberOfModules),
                        "Invalid module index.");
}

Tevra_Env_Module* Tevra_Environment::GetModule(s32 iModuleIdx)
{
    return IsValidModuleIndex(iModuleIdx) ? &m_pxModules[iModuleIdx] : nullptr;
}

bool Tevra_Environment::IsModuleFlagged(s32 iModuleIdx)
{
    const Tevra_Env_Module* pxModule = GetModule(iModuleIdx);
    // A bad index reads as not flagged.
    return pxModule && (pxModule->m_uFlags & MODULE_FLAG_FLAGGED_OUT);
}

u32 Tevra_Environment::GetRequiredRegions(s32 iModuleIdx)
{
    const Tevra_Env_Module* pxModule = GetModule(iModuleIdx);
    return pxModule ? pxModule->m_uReqdRegions : 0;
}

void Tevra_Environment::AddModuleRegion(s32 iModuleIdx)
{
    // Region 5 sets bit 0x20. Several modules of one region set the same bit, and the shift relies
    // on the region being below 32, as the module-list reader ensures.
    if (const Tevra_Env_Module* pxModule = GetModule(iModuleIdx))
        m_uFrameRegions |= 1u << pxModule->m_uRegion;
}

void Tevra_Environment::ClearFrameWords()
{
    // Regions are only ever added during a frame, so without this call those of earlier frames
    // would stay set.
    m_uFrameRequiredRegions = 0;
    m_uFrameRegions = 0;
}

const Tevra_StartPosition* Tevra_Environment::GetStartPosition(u32 uIndex) const
{
    // The start positions are shared by the whole level, so every environment gives the same
    // answer.
    const Tevra_StartPosition* pxPosition = Tevra_EnvironmentStartPositions::GetPosition(uIndex);
    TEVRA_VERIFY(pxPosition, "Invalid start position index");
    return pxPosition;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Environment_System
// ---------------------------------------------------------------------------------------------------------------
Tevra_Environment* Tevra_Environment_System::AddEnvironment(const char* pcName)
{
    if (!TEVRA_VERIFY(pcName, "No environment name"))
        return nullptr;
    // The hash alone is the key: two names with the same hash count as one environment.
    const u32 uHash = Tevra_HashName(pcName);
    if (Tevra_Environment* pxExisting = Registry().Find(uHash))
    {
        TEVRA_FAIL("Already have an environment-system with this hash-ID.");
        return pxExisting;
    }
    Tevra_Environment* pxEnvironment = TEVRA_NEW Tevra_Environment(pcName);
    if (!pxEnvironment)
        return nullptr;
    if (!Registry().Add(uHash, pxEnvironment))
    {
        // The registry did not take the environment, so it is still owned here.
        TEVRA_DELETE(pxEnvironment);
        return nullptr;
    }
    // The first environment becomes current by itself; later ones need SetCurrentEnvironment.
    if (!s_pxCurrent)
        s_pxCurrent = pxEnvironment;
    return pxEnvironment;
}

Tevra_Environment* Tevra_Environment_System::GetOrAddEnvironment(const char* pcName)
{
    if (!TEVRA_VERIFY(pcName, "No environment name"))
        return nullptr;
    // Looks first, because AddEnvironment reports a name that is already there as an error.
    if (Tevra_Environment* pxExisting = FindEnvironment(Tevra_HashName(pcName)))
        return pxExisting;
    return AddEnvironment(pcName);
}

Tevra_Environment* Tevra_Environment_System::FindEnvironment(u32 uHash)
{
    // Tests the pointer instead of calling Registry(), so that a mere lookup never allocates the
    // tree.
    return s_pxRegistry ? s_pxRegistry->Find(uHash) : nullptr;
}

bool Tevra_Environment_System::RemoveEnvironment(u32 uHash)
{
    Tevra_Environment* pxEnvironment = FindEnvironment(uHash);
    if (!pxEnvironment)
        return false;
    // A found environment proves that the registry exists. The entry and the current pointer are
    // both dropped before the delete, and no other environment takes over as current.
    s_pxRegistry->Remove(uHash);
    if (s_pxCurrent == pxEnvironment)
        s_pxCurrent = nullptr;
    TEVRA_DELETE(pxEnvironment);
    return true;
}

void Tevra_Environment_System::ClearAll()
{
    DestroyAll();
}

void Tevra_Environment_System::SetCurrentEnvironment(Tevra_Environment* pxEnvironment)
{
    s_pxCurrent = pxEnvironment;
}

Tevra_Environment* Tevra_Environment_System::GetEnvironment()
{
    return s_pxCurrent;
}

u32 Tevra_Environment_System::GetNumberOfEnvironments()
{
    return s_pxRegistry ? s_pxRegistry->GetNodeCount() : 0;
}

void Tevra_Environment_System::ResetLevel()
{
    DestroyAll();
}

void Tevra_Environment_System::Shutdown()
{
    DestroyAll();
}

void Tevra_Environment_System::ClearFrameWords()
{
    // Only the current environment is cleared; the others keep their words.
    if (s_pxCurrent)
        s_pxCurrent->ClearFrameWords();
}
