// The small sound and chat chunks on any bytes: the first byte picks MRVB (module reverb; the next two words are
// its module count and default type, against a level of four modules) or RUDE (the chat's words; the next word
// is the count); the rest is the body. What is kept must hold: every module's type within -1..6.

#include "FuzzSupport.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Multiplayer/Tevra_Chunk_RudeWords.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Sound/Tevra_ModuleReverb_System.h"

namespace
{
s32 FourModules()
{
    return 4;
}
s32 ModuleAt(const Tevra_Vector_3& xPosition)
{
    return static_cast<s32>(xPosition.x) & 7;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_ModuleReverb_System::ModuleQueries xQueries;
    xQueries.pfnGetNumberOfModules = &FourModules;
    xQueries.pfnFindModule = &ModuleAt;
    Tevra_ModuleReverb_System::SetModuleQueries(xQueries);
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize < 9 || uSize > 0x10000)
        return 0;
    Tevra_RecordReader xHeader(pucData + 1, 8);
    const u32 uCount = xHeader.ReadU32();
    const s32 iSecond = xHeader.ReadS32();
    if ((pucData[0] & 1) == 0)
    {
        Tevra_ModuleReverb_System::Parse(0, uCount, iSecond, pucData + 9, static_cast<u32>(uSize - 9));
        for (s32 i = 0; i < 8; ++i)
        {
            const Tevra_Vector_3 xPosition(static_cast<f32>(i), 0.0f, 0.0f);
            const s32 eType = Tevra_ModuleReverb_System::GetReverbTypeAtPosition(&xPosition);
            FuzzSupport::Check(eType >= 0 && eType < Tevra_ModuleReverb_System::NUM_REVERB_TYPES);
        }
        Tevra_ModuleReverb_System::Free();
    }
    else
    {
        Tevra_Chunk_RudeWords::Parse(uCount, pucData + 5, static_cast<u32>(uSize - 5));
        Tevra_Multiplayer_Comms_System::ClearWordList();
    }
    return 0;
}
