// Corona chunks: any bytes, loaded as a chunk file whose CRNA chunks add the level's static coronas. A malformed
// chunk must be refused without a crash, a read past its body, a hang or a leak; every entry taken is then brought
// up to date again and the level reset gives every pooled corona back.
//
// Seeds (fuzz/corpus/corona_chunks): files the content writer made from descriptions: one lamp's corona, and two
// chunks, one directional without a texture.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"
#include "Independent/SpecialFX/Tevra_StaticCorona_System.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Corona_System::Initialise();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    for (s32 i = 0; i < Tevra_StaticCorona_System::GetArraySize(); ++i)
    {
        Tevra_StaticCorona* pxEntry = Tevra_StaticCorona_System::GetCorona(i);
        if (!pxEntry)
            std::abort();
        Tevra_StaticCorona_System::UpdateCorona(*pxEntry);
    }
    Tevra_Corona_System::ResetLevel();
    if (Tevra_Corona_System::GetNumCoronas() != 0)
        std::abort();
    return 0;
}
