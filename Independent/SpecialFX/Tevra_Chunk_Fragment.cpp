/*
 * Builds one fragment type from a chunk body: a shape ID, a count and that many entries. Read
 * loads the body and passes on the result of Parse, which gathers the entries in a temporary array
 * and creates the type only once all of them have passed. Tevra_Fragment_System has to be
 * initialised before a chunk arrives.
 */
#include "Independent/SpecialFX/Tevra_Chunk_Fragment.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"

#include <cmath>

namespace
{
constexpr u32 FIXED_BYTES = 8; // shape ID and entry count
} // namespace

bool Tevra_Chunk_Fragment::Read(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Fragment chunk could not be read"))
        return false;
    return Parse(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Chunk_Fragment::Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    // With the version constant at 0, the two bounds together admit version 0 alone.
    if (!Tevra_InputRefusal::Verify(rxHeader.m_iVersion <= TEVRA_CHUNK_FRAGMENT_VERSION && rxHeader.m_iVersion >= 0,
                                    "Unknown chunk version"))
        return false;
    if (!TEVRA_VERIFY(Tevra_Fragment_System::IsInitialised(), "Not Initialised"))
        return false;

    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    const u32 uShapeID = xReader.ReadU32();
    const u32 uCount = xReader.ReadU32();
    if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Fragment chunk cut short"))
        return false;
    // The first type read for a shape stands.
    if (Tevra_Fragment_System::FindFragmentType(uShapeID))
        return false;
    // Dividing the space left, not multiplying the count, keeps a huge count from overflowing. The
    // subtraction cannot wrap, as both fixed words were read by now. With 24-byte entries a
    // 56-byte body holds at most (56 - 8) / 24 = 2.
    if (!Tevra_InputRefusal::Verify(uCount <= (uBodyBytes - FIXED_BYTES) / Tevra_FragmentEntry::SIZE,
                                    "Fragment entries run past the chunk"))
        return false;

    Tevra_FragmentEntry* pxEntries = uCount ? TEVRA_NEW_ARRAY(Tevra_FragmentEntry, uCount) : nullptr;
    if (uCount && !pxEntries)
        return false;
    bool bValid = true;
    for (u32 uEntry = 0; uEntry < uCount; ++uEntry)
    {
        Tevra_FragmentEntry& rxEntry = pxEntries[uEntry];
        rxEntry.Read(xReader);
        // One bad offset makes bValid false for good; the remaining entries are still read, but
        // the whole chunk is then refused.
        bValid = bValid && std::isfinite(rxEntry.m_xOffset.x) && std::isfinite(rxEntry.m_xOffset.y) &&
                 std::isfinite(rxEntry.m_xOffset.z);
    }
    bool bMade = false;
    Tevra_FragmentType* pxType = nullptr;
    // The order matters: AddFragmentType runs only when the entries passed, so a bad chunk takes
    // no place in the table.
    if (Tevra_InputRefusal::Verify(bValid && !xReader.Failed(), "Fragment entry out of range") &&
        Tevra_Fragment_System::AddFragmentType(uShapeID, pxType) && pxType)
    {
        pxType->m_bWholeObject = (rxHeader.m_iFlags & TEVRA_CHUNK_FRAGMENT_FLAG_WHOLE_OBJECT) != 0;
        bMade = Tevra_Fragment_System::SetEntries(*pxType, pxEntries, static_cast<s32>(uCount));
    }
    // The array is freed here on success and refusal alike, so no pointer into it may be used
    // afterwards. It is null for a count of 0.
    TEVRA_DELETE_ARRAY(pxEntries);
    return bMade;
}

void Tevra_Chunk_Fragment::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_FRAG, &Tevra_Chunk_Fragment::Read);
}
