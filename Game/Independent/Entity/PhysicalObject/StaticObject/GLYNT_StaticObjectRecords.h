#pragma once
// The records a game static object sends its client halves, each with Write and Read beside its drawing. Offsets
// count from the first byte of the message's data; every field is little-endian. Reserved bytes are written 0 and
// never read. Read refuses anything but one whole record (ReadPart leaves what follows to a derived kind's record).

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

// The state update (TEVRA_MSG_CLIENTUPDATE), 64 bytes, and the head of every game level object's update:
//   0  u32 game physical-object word, 0 (not read)
//   4  reserved
//   8  the engine physical object's state (56 bytes, Tevra_PhysicalObjectUpdate)
struct GLYNT_StaticObject_UpdateData
{
    static constexpr u32 SIZE = 64;
    static constexpr u32 OBJECT_OFFSET = 8;

    Tevra_PhysicalObjectUpdate m_xObject;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool ReadPart(Tevra_RecordReader& rxReader);
    bool Read(Tevra_RecordReader& rxReader) { return ReadPart(rxReader) && rxReader.IsAtEnd(); }
};

// The create data (GLYNT_MSG_CLIENTCREATE), 76 bytes:
//   0  u32 game physical-object word, 0 (not read)      4  reserved
//   8  the engine physical object's state (56 bytes)     64 reserved
//   68 u32 explosion type                                72 u8 aim-assist zone (0 / 1)       73 reserved (3)
struct GLYNT_StaticObject_CreateData
{
    static constexpr u32 SIZE = 76;

    Tevra_PhysicalObjectUpdate m_xObject;
    u32 m_uExplosionType = 0;
    bool m_bAimAssistZone = false;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool ReadPart(Tevra_RecordReader& rxReader);
    bool Read(Tevra_RecordReader& rxReader) { return ReadPart(rxReader) && rxReader.IsAtEnd(); }
};

// GLYNT_MSG_REPLACE_STATICOBJECT, 12 bytes:
//   0  u32 shape ID (name hash) of the destroyed model
//   4  u32 animation ID (name hash); 0: the model is a plain shape
//   8  u8 instant: 1 shows the end state without effects (the object was destroyed before the client joined)
//   9  reserved (3)
struct GLYNT_StaticObject_ReplaceData
{
    static constexpr u32 SIZE = 12;

    u32 m_uShapeID = 0;
    u32 m_uAnimID = 0;
    bool m_bInstant = false;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};
