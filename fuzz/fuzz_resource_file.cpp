// Resource files and chunk dispatch: any bytes, loaded as a chunk file (plain or compressed) with the container's
// own readers, the localised text, the render settings, the sound system's resource hooks (sounds, properties and
// mappings, on OpenAL Soft's null device), other resource hooks that read what they are given, and a game hook. A malformed file must
// be refused without a crash, a read out of bounds, a hang or a leak.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <cstdlib>

namespace
{
bool ReadData(s32 iFileHandle, u32 uDataSize)
{
    u8 aucScratch[256];
    while (uDataSize > 0)
    {
        const u32 uPiece = uDataSize < sizeof(aucScratch) ? uDataSize : sizeof(aucScratch);
        if (!Tevra_FileAccess::Read(iFileHandle, aucScratch, static_cast<s32>(uPiece)))
            return false;
        uDataSize -= uPiece;
    }
    return true;
}

bool GameHook(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_FileReader& rxStream)
{
    if (rxHeader.m_uType != Tevra_MakeChunkID("glob"))
        return false;
    if (!rxStream.GetNewChunkHeader(rxHeader, 16))
        return false;
    const u32 uBody = rxHeader.GetBodyBytes();
    return ReadData(rxStream.GetFileHandle(), uBody > 64 ? 64 : uBody);
}

void Install()
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Chunk_Loaders::SetUnknownChunkHandler(&GameHook);
    Tevra_Chunk_RenderSettings::RegisterChunkReader();
    Tevra_Chunk_ResourceFile::Hooks xHooks;
    xHooks.pfnProcessPlatformResource = [](const Tevra_Chunk_Header& rxHeader, s32 iFileHandle, const char*) {
        return ReadData(iFileHandle, rxHeader.GetWord(24));
    };
    xHooks.pfnRequestTexture = [](const char* pcName) -> s32 { return pcName[0] == 'x' ? -1 : pcName[0] & 3; };
    xHooks.pfnIsTextureLoaded = [](s32 iIndex) { return iIndex == 1; };
    xHooks.pfnLoadTexture = [](s32 iFileHandle, u32 uDataSize, s32) { ReadData(iFileHandle, uDataSize); };
    Tevra_Chunk_ResourceFile::SetHooks(&xHooks);
    // The sounds a file loads are recorded at the reset point and unloaded after each input.
    setenv("ALSOFT_DRIVERS", "null", 0);
    Tevra_Sound_System::Initialise();
    Tevra_Sound_System::SetResetPoint();
    std::atexit([] { Tevra_Sound_System::Shutdown(); });
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (!FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    // The project text load runs the whole file through the loader with the localised text operational.
    const u32 uLanguage = uSize > 9 ? pucData[9] % TEVRA_LT_L_NUM_LANGUAGES : 0;
    Tevra_LocalisedText::SetPageResetGroup(uSize > 10 ? pucData[10] & 1 : 0);
    Tevra_LocalisedText::Initialise(FuzzSupport::ScratchPath().c_str(), uLanguage);
    // IDs the program may ask for (a negative one would be its own mistake, asserted on).
    for (s32 i = 0; i < 4; ++i)
    {
        Tevra_LocalisedText::GetText(i);
        Tevra_LocalisedText::GetPageText(i, static_cast<u32>(i + 1));
        Tevra_HashedLocalisedText::GetText(static_cast<u32>(i - 1));
    }
    Tevra_LocalisedText::ResetPages(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
    Tevra_LocalisedText::Shutdown();
    Tevra_HashedLocalisedText::Shutdown();
    Tevra_LocalisedText::SetPageResetGroup(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
    Tevra_Sound_System::Reset();
    Tevra_Render::SetSphereMap(nullptr);
    return 0;
}
