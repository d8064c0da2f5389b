// The level's water: any bytes, loaded as a chunk file whose WTCN chunks set the water controller and whose WTPK
// chunks make water surfaces with their packets (on a device that records its calls). Whatever loaded is then
// advanced a frame, and the level is reset. Malformed data must be refused without a crash, a read out of bounds,
// a hang or a leak, and a refused packet must leave no surface behind.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_Water.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Water::Initialise();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x40000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    Tevra_Water::UpdateWaveCycle(0.02f);
    Tevra_Water::Reset();
    if (Tevra_Water::GetNumberOfSurfaces() != 0)
        std::abort();
    Tevra_Water::GetController()->SetDefaults();
    return 0;
}
