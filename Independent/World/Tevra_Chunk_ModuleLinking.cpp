/*
 * Loads, for each module, the list of modules linked to it. Process reads the body and Parse walks
 * it in module order, passing each checked number to the module system. The environment's modules
 * must exist first, because their count is both the number of lists expected and the limit for
 * each link. Links are marked as loaded only after the last list has been stored.
 */
#include "Independent/World/Tevra_Chunk_ModuleLinking.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/World/Tevra_Module_System.h"

bool Tevra_Chunk_ModuleLinking::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Module links could not be read"))
        return false;
    return Parse(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_ModuleLinking::Parse
//   The link numbers index the module table, so each is checked against it before it is stored; a bad list
//   leaves no half-loaded links behind.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_ModuleLinking::Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    // Comes before the checks, so the early returns below leave the links as this call made them,
    // with nothing added from the file.
    Tevra_Module_System::BuildModuleLinks();
    if (rxHeader.m_iVersion == 0)
    {
        Tevra_InputRefusal::Report("Module linking format is out of date. Please re-export this level.");
        return false;
    }
    if (rxHeader.m_iVersion != TEVRA_CHUNK_MODULE_LINKING_VERSION)
    {
        Tevra_InputRefusal::Report("Unknown version number");
        return false;
    }
    const s32 iModules = Tevra_Module_System::GetNumberOfModules();
    const u32 uFileModules = rxHeader.GetWord(TEVRA_CHUNK_MLIN_COUNT_OFFSET);
    // The sign is tested first, since a negative count cast to u32 would become a huge number.
    if (!Tevra_InputRefusal::Verify(iModules >= 0 && uFileModules == static_cast<u32>(iModules),
                                    "Number of modules changed"))
        return false;

    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    for (s32 i = 0; i < iModules; ++i)
    {
        u32 uCount = 0;
        xStream >> uCount;
        // Measured again for each module, after its count word. A count of 5 needs 20 bytes here;
        // the product is 64-bit because 0x40000000 * 4 would wrap to 0 in 32 bits.
        const u64 uLeft = static_cast<u64>(xStream.GetStreamSize() - xStream.Tell());
        if (!Tevra_InputRefusal::Verify(!xStream.HasFailed() && static_cast<u64>(uCount) * 4u <= uLeft,
                                        "Module links cut short"))
        {
            Tevra_Module_System::ClearModuleLinks();
            return false;
        }
        for (u32 u = 0; u < uCount; ++u)
        {
            u32 uLinked = 0;
            xStream >> uLinked;
            // The range test runs first, so a bad number never reaches AddModuleLink. A link that
            // cannot be added drops the lists just as a bad number does.
            if (!Tevra_InputRefusal::Verify(uLinked < static_cast<u32>(iModules),
                                            "Module link beyond the module table") ||
                !Tevra_Module_System::AddModuleLink(i, static_cast<s32>(uLinked)))
            {
                Tevra_Module_System::ClearModuleLinks();
                return false;
            }
        }
    }
    Tevra_Module_System::MarkLinksLoaded();
    return true;
}
