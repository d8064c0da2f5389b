// The save-file reader: any bytes from the disk are either refused whole or give a record that the core data
// takes over and writes back without reading or writing outside its buffers.

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/LoadAndSave/GLYNT_SaveFile.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
Tevra_Assert::eChoice AbortOnAssert(const Tevra_Assert::Report& xReport, void*)
{
    // A record the decoder accepted must never trip an assertion further on.
    (void)xReport;
    std::abort();
}

u8 s_auEncoded[GLYNT_SaveFile::FILE_SIZE];
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static bool s_bHooked = false;
    if (!s_bHooked)
    {
        Tevra_Assert::SetReportHook(&AbortOnAssert, nullptr);
        s_bHooked = true;
    }
    if (uSize > 0xFFFFFFFFu)
        return 0;
    static GLYNT_SaveData s_xRecord;
    s_xRecord.SetDefaults();
    if (!GLYNT_SaveFile::Decode(pData, static_cast<u32>(uSize), s_xRecord))
        return 0;
    static GLYNT_Core_Data s_xCore;
    s_xCore.ApplySaveData(s_xRecord);
    s_xCore.CopyProfileToPlayers();
    if (GLYNT_SaveFile::Encode(s_xCore.GetSaveData(), s_auEncoded, sizeof(s_auEncoded)) != GLYNT_SaveFile::FILE_SIZE)
        std::abort();
    return 0;
}
