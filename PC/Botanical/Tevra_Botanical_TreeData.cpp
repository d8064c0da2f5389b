/*
 * Carries tree instances from a level's stored bytes to the constants the vertex programs read:
 * Read unpacks one record, Write stores the fields in the same order, and the expansion turns the
 * small integers into floats. The set maker supplies the array that such records are read into.
 */
#include "PC/Botanical/Tevra_Botanical_TreeData.h"
#include <initializer_list>

#include "Independent/Core/Tevra_RecordBytes.h"

void Tevra_Botanical_PackedInstance::Read(Tevra_RecordReader& rxReader)
{
    for (f32& rfValue : m_afPosition)
        rfValue = rxReader.ReadF32();
    // The cast keeps the bits, so a stored byte of 224 becomes -32, which the expansion turns into
    // -1.0.
    for (s8* pcBytes : {m_acRotation + 0, m_acRotation + 3, m_acRotation + 6})
        for (u32 u = 0; u < 3; ++u)
            pcBytes[u] = static_cast<s8>(rxReader.ReadU8());
    for (s8* pcBytes : {m_acSphericalR, m_acSphericalG, m_acSphericalB})
        for (u32 u = 0; u < 4; ++u)
            pcBytes[u] = static_cast<s8>(rxReader.ReadU8());
    // 12 + 9 + 12 bytes are read by now; 3 more end the 36-byte record, where the next instance
    // starts.
    rxReader.Skip(3);
}

void Tevra_Botanical_PackedInstance::Write(Tevra_RecordWriter& rxWriter) const
{
    for (f32 fValue : m_afPosition)
        rxWriter.WriteF32(fValue);
    for (s8 cValue : m_acRotation)
        rxWriter.WriteU8(static_cast<u8>(cValue));
    for (const s8* pcBytes : {m_acSphericalR, m_acSphericalG, m_acSphericalB})
        for (u32 u = 0; u < 4; ++u)
            rxWriter.WriteU8(static_cast<u8>(pcBytes[u]));
    rxWriter.WriteZeros(3);
}

void Tevra_Botanical_ExpandInstance(const Tevra_Botanical_PackedInstance& rxPacked,
                                    Tevra_Botanical_InstanceConstants& rxConstants)
{
    f32* const pf = rxConstants.m_af;
    for (u32 uRow = 0; uRow < 3; ++uRow)
    {
        for (u32 uColumn = 0; uColumn < 3; ++uColumn)
            pf[uRow * 4 + uColumn] = static_cast<f32>(rxPacked.m_acRotation[uRow * 3 + uColumn]) / 32.0f;
        pf[uRow * 4 + 3] = rxPacked.m_afPosition[uRow];
    }
    pf[3 * 4 + 3] = 0.0f;
    // Channel c fills register 4 + c: a byte of 96 becomes 1.5, and the blue constant lands in
    // float 27, the last one.
    const s8* const apcChannels[3] = {rxPacked.m_acSphericalR, rxPacked.m_acSphericalG, rxPacked.m_acSphericalB};
    for (u32 uChannel = 0; uChannel < 3; ++uChannel)
        for (u32 u = 0; u < 4; ++u)
            pf[(4 + uChannel) * 4 + u] = static_cast<f32>(apcChannels[uChannel][u]) / 64.0f;
}

Tevra_Botanical_InstanceSet* Tevra_Direct3D_Botanicals_Game_Render_MakeData(u32 uCount)
{
    Tevra_Botanical_InstanceSet* pxSet = TEVRA_NEW Tevra_Botanical_InstanceSet();
    // If the array cannot be had, the set is freed here; a set that is itself null skips this and
    // is returned as null.
    if (pxSet && !pxSet->m_xInstances.Allocate(uCount))
    {
        TEVRA_DELETE(pxSet);
        return nullptr;
    }
    return pxSet;
}
