// The interactive music's files: the MMUS chunk's body (the first two words of the input are its version and
// track count) and the MMUG save chunk (the input's tail read as one). A track whose states name files outside
// its list, or a damaged save, is refused; what is loaded must then hold every file index the system may use.

#include "FuzzSupport.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Sound/Tevra_Chunk_MetaMusic.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize < 8 || uSize > 0x10000)
        return 0;
    Tevra_RecordReader xHeader(pucData, 8);
    const s32 iVersion = xHeader.ReadS32() & 7;
    const u32 uCount = xHeader.ReadU32() & 0xFF;
    std::vector<Tevra_MetaMusic_Track> xTracks;
    if (Tevra_Chunk_MetaMusic::Parse(iVersion > 6 ? 6 : iVersion, uCount, pucData + 8, static_cast<u32>(uSize - 8),
                                     xTracks))
    {
        for (const Tevra_MetaMusic_Track& rxTrack : xTracks)
            for (const Tevra_MetaMusic_StateEntry& rxEntry : rxTrack.m_axStates)
                FuzzSupport::Check(rxEntry.m_iFileCount == 0 ||
                                   (rxEntry.m_iFirstFile >= 0 && rxEntry.m_iFileCount > 0 &&
                                    static_cast<size_t>(rxEntry.m_iFirstFile + rxEntry.m_iFileCount) <=
                                        rxTrack.m_xFiles.size()));
        Tevra_MetaMusic_System::LoadTracks(std::move(xTracks));
    }
    const size_t uSave = uSize > 28 ? 28 : uSize;
    Tevra_MetaMusic_System::LoadFromSaveBlock(pucData + uSize - uSave, static_cast<u32>(uSave));
    Tevra_MetaMusic_System::Reset();
    return 0;
}
