/*
 * Packs the armoury's byte table into bit words and back, and moves the create and loadout records
 * in and out of messages. Both Read methods take their fields first and judge the reader once at
 * the end, so after a false answer the fields must not be used.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ArmouryRecords.h"

void GLYNT_ArmouryTable::ToWords(const u8 (&aucTable)[NUM_WEAPONS], u32 (&auWords)[NUM_WORDS])
{
    for (u32& ruWord : auWords)
        ruWord = 0;
    // Type 35 lands in word 35 / 32 = 1 at bit 35 % 32 = 3. A byte other than 1 leaves its bit
    // clear.
    for (u32 u = 0; u < NUM_WEAPONS; ++u)
        if (aucTable[u] == 1)
            auWords[u / BITS_PER_WORD] |= 1u << (u % BITS_PER_WORD);
}

void GLYNT_ArmouryTable::FromWords(const u32 (&auWords)[NUM_WORDS], u8 (&aucTable)[NUM_WEAPONS])
{
    for (u32 u = 0; u < NUM_WEAPONS; ++u)
        aucTable[u] = (auWords[u / BITS_PER_WORD] >> (u % BITS_PER_WORD)) & 1u;
}

void GLYNT_Armoury_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xStatic.Write(rxWriter);
    for (u32 uWord : m_auWords)
        rxWriter.WriteU32(uWord);
}

bool GLYNT_Armoury_CreateData::Read(Tevra_RecordReader& rxReader)
{
    m_xStatic.ReadPart(rxReader);
    for (u32& ruWord : m_auWords)
        ruWord = rxReader.ReadU32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_Armoury_TakeWeaponsData::Write(Tevra_RecordWriter& rxWriter) const
{
    for (s32 iWeapon : m_aiWeapons)
        rxWriter.WriteU32(static_cast<u32>(iWeapon));
}

bool GLYNT_Armoury_TakeWeaponsData::Read(Tevra_RecordReader& rxReader)
{
    for (s32& riWeapon : m_aiWeapons)
        riWeapon = static_cast<s32>(rxReader.ReadU32());
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_Armoury_TakeWeaponsData::Apply(u8 (&aucTable)[GLYNT_ArmouryTable::NUM_WEAPONS]) const
{
    // The range test keeps a received type from indexing outside the table, and skips 0 as an
    // empty slot.
    for (s32 iWeapon : m_aiWeapons)
        if (iWeapon >= 1 && iWeapon < static_cast<s32>(GLYNT_ArmouryTable::NUM_WEAPONS))
            aucTable[iWeapon] = 1;
}
