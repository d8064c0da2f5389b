// Localised text pages: the bytes become one text chunk (LTXT, PTXT or HTXT, by the first byte, with the version
// and header words that follow) in a file loaded as the project text file; then texts are looked up by ID, page
// and hash.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Independent/Interface/Tevra_LocalisedText.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    // Byte 0: the type and the language; byte 1: the version; bytes 2..9: two header words; the rest: the body.
    if (uSize < 10 || uSize > 0x100000)
        return 0;
    static const u32 s_auTypes[3] = {TEVRA_CHUNK_LTXT, TEVRA_CHUNK_PTXT, TEVRA_CHUNK_HTXT};
    static const u32 s_auHeaderBytes[3] = {TEVRA_CHUNK_LTXT_HEADER_BYTES, TEVRA_CHUNK_PTXT_HEADER_BYTES,
                                           TEVRA_CHUNK_HTXT_HEADER_BYTES};
    const u32 uKind = pucData[0] % 3;
    const u32 uLanguage = (pucData[0] / 3) % TEVRA_LT_L_NUM_LANGUAGES;
    const u32 uHeaderBytes = s_auHeaderBytes[uKind];
    const u32 uBodyBytes = static_cast<u32>(uSize - 10);

    std::vector<u8> xFile(TEVRA_CHUNK_MAGIC_BYTES + uHeaderBytes + uBodyBytes + TEVRA_CHUNK_END_MARKER_BYTES, 0);
    u8* pucOut = xFile.data();
    for (u32 u = 0; u < TEVRA_CHUNK_MAGIC_BYTES; ++u)
        pucOut[u] = static_cast<u8>(TEVRA_CHUNK_MAGIC[u]);
    pucOut += TEVRA_CHUNK_MAGIC_BYTES;
    Tevra_WriteLE32(pucOut, s_auTypes[uKind]);
    Tevra_WriteLE32(pucOut + 4, uHeaderBytes + uBodyBytes);
    Tevra_WriteLE32(pucOut + 8, static_cast<u32>(static_cast<s8>(pucData[1])));
    for (u32 u = 16; u < uHeaderBytes; ++u)
        pucOut[u] = pucData[2 + (u - 16)];
    for (u32 u = 0; u < uBodyBytes; ++u)
        pucOut[uHeaderBytes + u] = pucData[10 + u];
    if (!FuzzSupport::WriteScratch(xFile.data(), xFile.size()))
        return 0;

    Tevra_LocalisedText::Initialise(FuzzSupport::ScratchPath().c_str(), uLanguage);
    const u32 uPageID = Tevra_ReadLE32(pucData + 2);
    // IDs the program may ask for: whether the file holds them is the file's matter (a negative ID is the
    // program's own mistake, asserted on).
    for (s32 i = 0; i < 8; ++i)
    {
        Tevra_LocalisedText::GetText(i);
        Tevra_LocalisedText::GetPageText(i, uPageID);
    }
    if (Tevra_HashedLocalisedText::IsInitialised() && uBodyBytes >= 4)
        Tevra_HashedLocalisedText::GetText(Tevra_ReadLE32(pucData + 10));
    Tevra_LocalisedText::Shutdown();
    Tevra_HashedLocalisedText::Shutdown();
    return 0;
}
