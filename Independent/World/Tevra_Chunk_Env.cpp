/*
 * Turns a module-list body into an environment record and matching entries in the module system.
 * ReadModuleList loads the body and passes it to ParseModuleList, which finds or adds the
 * environment named at the front, makes it current, sizes its module array and binds the module
 * system to it. Only then does ReadModule run once a module. The records carry no index: a
 * module's number is its place in the list, so the stream must stand exactly at the next record
 * after each one, and the first refused record ends the parse.
 */
#include "Independent/World/Tevra_Chunk_Env.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"

namespace
{
constexpr u32 RESOURCE_TYPE_CHUNK_BUFFER = 23;

u32 ListBytesLeft(Tevra_Chunk_MemoryStream& rxStream)
{
    return static_cast<u32>(rxStream.GetStreamSize() - rxStream.Tell());
}

// One module's record after its name. False when the module must be refused.
bool ReadModule(Tevra_Chunk_MemoryStream& rxStream, Tevra_Environment& rxEnvironment, s32 iModule)
{
    Tevra_String xName;
    Tevra_Vector_3 xOffset;
    u32 uRegion = 0;
    u32 uReqdRegions = 0;
    u32 uFlags = 0;
    s32 iMeshSize = 0;
    // One failure check after the whole chain covers all six reads, so no field is used before it
    // is known to have been there.
    rxStream >> xName >> xOffset >> uRegion >> uReqdRegions >> uFlags >> iMeshSize;
    if (!Tevra_InputRefusal::Verify(!rxStream.HasFailed(), "Module list cut short"))
        return false;
    // Regions are bits of a 32-bit mask.
    if (!Tevra_InputRefusal::Verify(uRegion < TEVRA_MAX_REGIONS, "Module region beyond the 32 regions"))
        return false;
    // Only reported: a module whose required mask lacks its own region still loads. Region 3, for
    // example, expects bit 0x8 in the mask. The range check above keeps the shift below 32.
    Tevra_InputRefusal::Verify(uReqdRegions & (1u << uRegion), "dest->m_uReqdRegions & (1u << dest->m_uRegion)");

    Tevra_Env_Module* pxDest = rxEnvironment.GetModule(iModule);
    if (!pxDest)
        return false;
    pxDest->m_uRegion = uRegion;
    pxDest->m_uReqdRegions = uReqdRegions;
    pxDest->m_uFlags = uFlags;
    Tevra_Module_System::SetModuleOffset(iModule, xOffset);

    // A size of zero or less means that no mesh bytes follow, so the cast below sees positive
    // numbers only.
    if (iMeshSize > 0)
    {
        const u32 uMeshSize = static_cast<u32>(iMeshSize);
        if (!Tevra_InputRefusal::Verify(uMeshSize <= ListBytesLeft(rxStream),
                                        "Collision mesh runs past the module list"))
            return false;
        // Also only a report. It can fire when a second list for the same environment brings a
        // mesh for a module that has one.
        Tevra_InputRefusal::Verify(!Tevra_Module_System::GetModule(iModule), "Duplicate collision mesh for module %i.",
                                   static_cast<int>(iModule));
        Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_CHUNK_BUFFER);
        // The mesh reads through its own stream laid over the same bytes, bounded by its recorded
        // size, so it cannot run into the next module's record. The outer cursor stays put until
        // the Skip below.
        Tevra_Chunk_MemoryStream xMeshBytes(uMeshSize, static_cast<const void*>(rxStream.GetCurrentPointer()));
        Tevra_CollisionMesh* pxMesh = TEVRA_NEW Tevra_CollisionMesh(xMeshBytes);
        Tevra_ResourceAllocator::PopResourceType();
        if (!pxMesh || !pxMesh->IsValid())
        {
            TEVRA_DELETE(pxMesh);
            return Tevra_InputRefusal::Verify(false, "Module's collision mesh refused");
        }
        // A mesh that used fewer bytes than recorded is reported but kept. The Skip goes by the
        // recorded size: if 400 is recorded and 396 are read, the next record is still taken from
        // byte 400.
        Tevra_InputRefusal::Verify(static_cast<u32>(xMeshBytes.Tell()) == uMeshSize, "Incorrect chunk size");
        Tevra_Module_System::SetModuleMesh(iModule, pxMesh);
        rxStream.Skip(uMeshSize);
    }
    Tevra_InputRefusal::Verify(Tevra_Module_System::GetModule(iModule),
                               "No collision mesh for module. Re-export the level.");
    return true;
}
} // namespace

// The inner block ends the body's life before the file is refused. A false result without
// bRefused, when no environment could be made, does not refuse the file.
bool Tevra_Chunk_Env::ReadModuleList(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    bool bRefused = false;
    bool bRead = false;
    {
        const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
        bRefused = !Tevra_InputRefusal::Verify(xBody.IsRead(), "Module list could not be read");
        if (!bRefused)
            bRead = ParseModuleList(rxHeader, xBody.GetBytes(), xBody.GetSize(), bRefused);
    }
    if (bRefused)
        Tevra_Chunk_Loaders::RefuseFile();
    return bRead;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Env::ParseModuleList
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Env::ParseModuleList(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes,
                                      bool& rbRefused)
{
    rbRefused = false;
    // A version that differs in either direction is reported, and the body is still parsed with
    // the one layout below.
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion <= TEVRA_CHUNK_ENVIRONMENT_MODULELIST_VERSION,
                               "Unknown chunk version");
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion >= TEVRA_CHUNK_ENVIRONMENT_MODULELIST_VERSION, "Version >= 6");

    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    Tevra_String xName;
    xStream >> xName;
    // The count comes from the chunk header, not the body. It is checked in 64 bits, since a u32
    // product can wrap: 0x80000000 times any even record size would give 0. The check comes before
    // CreateModules, so an impossible count never reaches the allocation.
    const u32 uCount = rxHeader.GetWord(TEVRA_CHUNK_EMOD_COUNT_OFFSET);
    if (!Tevra_InputRefusal::Verify(!xStream.HasFailed() && xName.GetText(),
                                    "Module list without an environment name") ||
        !Tevra_InputRefusal::Verify(static_cast<u64>(uCount) * TEVRA_CHUNK_EMOD_MIN_MODULE_BYTES <=
                                        ListBytesLeft(xStream),
                                    "Module count runs past the module list"))
    {
        rbRefused = true;
        return false;
    }

    // A second list of one environment takes the one loaded already, after a report (the name is the file's).
    Tevra_Environment* pxEnvironment =
        xName.GetText() ? Tevra_Environment_System::FindEnvironment(Tevra_HashName(xName.GetText())) : nullptr;
    if (pxEnvironment)
        Tevra_InputRefusal::Report("Already have an environment-system with this hash-ID.");
    else
        pxEnvironment = Tevra_Environment_System::AddEnvironment(xName.GetText());
    // rbRefused stays false here, which is how the caller tells this case from bad data.
    if (!pxEnvironment)
        return false;
    Tevra_Environment_System::SetCurrentEnvironment(pxEnvironment);
    // A second list for the same environment keeps the modules the first made, and must describe as many.
    if (!pxEnvironment->HasModules())
        pxEnvironment->CreateModules(uCount);
    // CreateModules sets the count only once its allocation has succeeded, so a failed allocation
    // is caught here too, although its result is not looked at.
    if (!Tevra_InputRefusal::Verify(pxEnvironment->NumberOfModules() == static_cast<s32>(uCount),
                                    "Module count changed.") ||
        !Tevra_Module_System::SetEnvironment(pxEnvironment))
    {
        rbRefused = true;
        return false;
    }

    for (u32 u = 0; u < uCount; ++u)
    {
        if (!ReadModule(xStream, *pxEnvironment, static_cast<s32>(u)))
        {
            rbRefused = true;
            return false;
        }
    }
    return true;
}
