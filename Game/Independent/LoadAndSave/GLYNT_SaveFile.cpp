/*
 * Turns a save record into the save file's bytes and back, with the version word first and the
 * record's own Write and Read doing the rest.
 */
#include "Game/Independent/LoadAndSave/GLYNT_SaveFile.h"

#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Independent/Core/Tevra_RecordBytes.h"

// The 4 is the version word; a changed record size stops the build here until FILE_SIZE follows.
static_assert(GLYNT_SaveFile::FILE_SIZE == 4 + GLYNT_SaveData::STORED_SIZE);

u32 GLYNT_SaveFile::Encode(const GLYNT_SaveData& rxData, u8* pBuffer, u32 uBufferSize)
{
    if (uBufferSize < FILE_SIZE)
        return 0;
    Tevra_RecordWriter xWriter(pBuffer, FILE_SIZE);
    xWriter.WriteS32(VERSION);
    rxData.Write(xWriter);
    // The position test catches a record that wrote too little, which Failed() does not show.
    if (xWriter.Failed() || xWriter.GetPosition() != FILE_SIZE)
        return 0;
    return FILE_SIZE;
}

bool GLYNT_SaveFile::Decode(const u8* pData, u32 uSize, GLYNT_SaveData& rxData)
{
    if (!pData || uSize != FILE_SIZE)
        return false;
    Tevra_RecordReader xReader(pData, uSize);
    if (xReader.ReadS32() != VERSION)
        return false;
    // Read into a record of its own first, so that a refused file changes nothing.
    GLYNT_SaveData xRead;
    xRead.Read(xReader);
    if (xReader.Failed() || xReader.GetRemaining() != 0 || !xRead.IsValid())
        return false;
    rxData = xRead;
    return true;
}
