/*
 * Keeps one reverb type per module of the level plus a default, and answers which type applies at
 * a position. Process loads a chunk's body and hands it to Parse, which checks it, sizes the array
 * to the level and fills it through SetModuleReverb. Lookups ask the installed queries which
 * module holds the position and fall back to the default where the array has no answer. The
 * queries must be installed before a chunk is parsed, or the level counts as having no modules.
 */
#include "Independent/Sound/Tevra_ModuleReverb_System.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <vector>

namespace
{
constexpr u32 TEVRA_CHUNK_MRVB = Tevra_MakeChunkID("MRVB");
constexpr s32 TEVRA_CHUNK_MODULEREVERB_VERSION = 0;

Tevra_ModuleReverb_System::ModuleQueries s_xQueries;
s32 s_eDefaultReverbType = 0;
std::vector<s32> s_xModuleReverb;
// Not the same as a non-empty array: Allocate(0) sets it with no entries, while a chunk that lists
// no modules leaves it false.
bool s_bAllocated = false;

s32 LevelModules()
{
    return s_xQueries.pfnGetNumberOfModules ? s_xQueries.pfnGetNumberOfModules() : 0;
}

bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Module reverb could not be read"))
        return false;
    return Tevra_ModuleReverb_System::Parse(rxHeader.m_iVersion, rxHeader.GetWord(16),
                                            static_cast<s32>(rxHeader.GetWord(20)), xBody.GetBytes(), xBody.GetSize());
}
} // namespace

void Tevra_ModuleReverb_System::SetModuleQueries(const ModuleQueries& xQueries)
{
    s_xQueries = xQueries;
}

void Tevra_ModuleReverb_System::Allocate(s32 iNumberOfModules)
{
    TEVRA_ASSERT(!s_bAllocated, "Module reverb data already allocated");
    Free();
    // A negative count gives an empty array; cast to size_t unchanged it would become a huge size.
    s_xModuleReverb.assign(static_cast<size_t>(iNumberOfModules > 0 ? iNumberOfModules : 0), NO_REVERB_TYPE);
    s_bAllocated = true;
}

void Tevra_ModuleReverb_System::Free()
{
    s_eDefaultReverbType = 0;
    s_xModuleReverb.clear();
    s_xModuleReverb.shrink_to_fit();
    s_bAllocated = false;
}

void Tevra_ModuleReverb_System::SetModuleReverb(s32 iModule, s32 eType)
{
    if (!s_bAllocated)
        return;
    if (!TEVRA_VERIFY(iModule >= 0 && iModule < GetNumberOfModules(), "Invalid module index"))
        return;
    s_xModuleReverb[static_cast<size_t>(iModule)] = eType;
}

s32 Tevra_ModuleReverb_System::GetModuleReverb(s32 iModule)
{
    if (!s_bAllocated)
        return NO_REVERB_TYPE;
    if (!TEVRA_VERIFY(iModule >= 0 && iModule < GetNumberOfModules(), "Invalid module index"))
        return NO_REVERB_TYPE;
    return s_xModuleReverb[static_cast<size_t>(iModule)];
}

s32 Tevra_ModuleReverb_System::GetReverbTypeAtPosition(const Tevra_Vector_3* pxPosition)
{
    if (!TEVRA_VERIFY(pxPosition, "Null position pointer") || !s_bAllocated)
        return s_eDefaultReverbType;
    // Entries are matched to modules by index alone, so with differing counts an entry could
    // belong to another module.
    if (!TEVRA_VERIFY(GetNumberOfModules() == LevelModules(), "Incorrect number of modules in reverb system"))
        return s_eDefaultReverbType;
    const s32 iModule = s_xQueries.pfnFindModule ? s_xQueries.pfnFindModule(*pxPosition) : -1;
    // With default 2 and entries {-1, 5}, module 0 gives 2 and module 1 gives 5; a position in no
    // module (-1) also gives 2.
    if (iModule < 0 || iModule >= GetNumberOfModules() || s_xModuleReverb[static_cast<size_t>(iModule)] == NO_REVERB_TYPE)
        return s_eDefaultReverbType;
    return s_xModuleReverb[static_cast<size_t>(iModule)];
}

void Tevra_ModuleReverb_System::SetDefaultReverbType(s32 eType)
{
    s_eDefaultReverbType = eType;
}

s32 Tevra_ModuleReverb_System::GetDefaultReverbType()
{
    return s_eDefaultReverbType;
}

s32 Tevra_ModuleReverb_System::GetNumberOfModules()
{
    return static_cast<s32>(s_xModuleReverb.size());
}

bool Tevra_ModuleReverb_System::IsAllocated()
{
    return s_bAllocated;
}

bool Tevra_ModuleReverb_System::Parse(s32 iVersion, u32 uCount, s32 eDefault, const u8* pucBody, u32 uBodyBytes)
{
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_CHUNK_MODULEREVERB_VERSION, "Unknown chunk version");
    // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and pass the check.
    if (!Tevra_InputRefusal::Verify(eDefault >= 0 && eDefault < NUM_REVERB_TYPES, "Unknown default reverb type") ||
        !Tevra_InputRefusal::Verify(static_cast<u64>(uCount) * 4 <= uBodyBytes,
                                    "Module reverb holds more modules than its body."))
        return false;
    // A second chunk before the level's reset is the file's fault: reported, then it replaces the first.
    if (!Tevra_InputRefusal::Verify(!s_bAllocated, "Module reverb data already allocated"))
        Free();
    // Set before the count is tested, so a chunk without modules still gives the level its default
    // type.
    s_eDefaultReverbType = eDefault;
    if (uCount == 0)
        return true;
    const s32 iLevelModules = LevelModules();
    // With 12 types in the chunk and 10 modules in the level, the array gets 10 entries, all
    // NO_REVERB_TYPE, and the loop below stores none of the 12.
    const bool bMatches = Tevra_InputRefusal::Verify(static_cast<s64>(uCount) == iLevelModules,
                                                     "Number of modules changed");
    const s32 eKeptDefault = s_eDefaultReverbType;
    Allocate(iLevelModules);
    // Allocating starts from nothing, the default with it; the header's stands.
    s_eDefaultReverbType = eKeptDefault;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    for (u32 u = 0; u < uCount; ++u)
    {
        // Read before any check, so that a refused type still moves the reader on and the next
        // value belongs to the next module.
        const s32 eType = xReader.ReadS32();
        if (bMatches && Tevra_InputRefusal::Verify(eType >= NO_REVERB_TYPE && eType < NUM_REVERB_TYPES,
                                                   "Unknown reverb type of module %u", static_cast<unsigned>(u)))
            SetModuleReverb(static_cast<s32>(u), eType);
    }
    return true;
}

void Tevra_ModuleReverb_System::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_MRVB, &Process);
}

void Tevra_ModuleReverb_System::UnregisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_MRVB, nullptr);
}
