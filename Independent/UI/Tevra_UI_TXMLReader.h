#pragma once
// A compiled UI layout ("TXML"): an XML tree turned into tables that the game reads without parsing text. It
// travels as the body of a UIXL chunk. Numbers are little-endian; offsets count from the first byte of the blob.
//
//   0  u32 magic "TXML" (0x4C4D5854)         16  u32 offset of the node block
//   4  u32 (not read; the writer puts 1)     20  u32 offset of the value table
//   8  u32 (not read; the writer puts the    24  u32 offset of the string pool
//          blob's size)                      28  ... the four areas, in this order
//  12  u32 offset of the node offset table
//
//   node offset table  one u32 a node: its offset inside the node block; node 0 is the document root
//   node               u16 name (value), u8 attribute count, u8 child count,
//                      per attribute u16 name (value), u16 value (value); per child u16 node index
//   value table        8 bytes a value: u32 type (0 text, 1 float, 2 integer, 3 boolean), u32 offset into the
//                      string pool (a zero-terminated text, or the 4-byte number)
//
// The areas follow each other, so their sizes are the gaps between the offsets: nodes = table bytes / 4,
// values = table bytes / 8. A blob without the magic is an empty layout, as the format intends. Everything else
// is checked once when the reader opens: offsets in order and inside the blob, every node, value and text inside
// its area, names that are texts, child indexes that exist, and a tree that reaches each node from the root at
// most once (so no cycle and no shared child) and no deeper than MAX_DEPTH. A blob that fails is refused with a
// report and read as empty.

#include "Independent/Core/Tevra_Types.h"

class Tevra_UI_TXMLReader
{
public:
    static constexpr u32 MAGIC = 0x4C4D5854u; // "TXML"
    static constexpr u32 HEADER_BYTES = 28;
    static constexpr u32 MAX_DEPTH = 64;
    static constexpr u32 SCRATCH_BYTES = 256;

    enum eValueType : u32
    {
        VALUE_TEXT = 0,
        VALUE_FLOAT = 1,
        VALUE_INTEGER = 2,
        VALUE_BOOLEAN = 3,
    };

    static constexpr s32 NO_NODE = -1;

    // Opens the reader over the blob (not copied: it must outlive the reader). A blob without the magic is valid
    // and empty; a damaged one is reported and invalid.
    Tevra_UI_TXMLReader(const u8* pucData, u32 uSize);

    // True when the blob passed its checks and holds a tree.
    bool IsValid() const { return m_bValid; }
    // True when the blob had the magic but failed a check.
    bool WasRefused() const { return m_bRefused; }
    u32 GetNodeCount() const { return m_uNodeCount; }

    // The document root (node 0), or NO_NODE for an empty or refused blob.
    s32 GetRoot() const { return m_bValid ? 0 : NO_NODE; }
    // The node's name (never null: "" for a bad node).
    const char* GetNodeName(s32 iNode) const;
    u32 GetChildCount(s32 iNode) const;
    s32 GetChild(s32 iNode, u32 uIndex) const;
    // The first child named so (names compared without case), or the next one after iAfter when it is given.
    s32 FindChild(s32 iNode, const char* pcName, s32 iAfter = NO_NODE) const;

    // Attributes, by name (without case). A missing attribute (or node) gives the default.
    const char* GetText(s32 iNode, const char* pcName, const char* pcDefault);
    f32 GetFloat(s32 iNode, const char* pcName, f32 fDefault) const;
    s32 GetInteger(s32 iNode, const char* pcName, s32 iDefault) const;
    bool GetBoolean(s32 iNode, const char* pcName, bool bDefault) const;
    // The same, of the named child node's attribute (the child's first node of that name).
    const char* GetChildText(s32 iNode, const char* pcChild, const char* pcName, const char* pcDefault);
    f32 GetChildFloat(s32 iNode, const char* pcChild, const char* pcName, f32 fDefault) const;
    s32 GetChildInteger(s32 iNode, const char* pcChild, const char* pcName, s32 iDefault) const;
    bool GetChildBoolean(s32 iNode, const char* pcChild, const char* pcName, bool bDefault) const;

private:
    struct Value
    {
        u32 uType;
        const u8* pucData; // the text or the 4 number bytes, inside the pool
    };
    const u8* NodeAt(s32 iNode) const;
    bool FindAttribute(s32 iNode, const char* pcName, Value& rxValue) const;
    bool GetValue(u32 uIndex, Value& rxValue) const;
    bool Check(u32 uSize);
    bool CheckTree();

    const u8* m_pucData;
    u32 m_uNodeTable = 0;
    u32 m_uNodeBlock = 0;
    u32 m_uNodeBlockBytes = 0;
    u32 m_uValueTable = 0;
    u32 m_uStringPool = 0;
    u32 m_uNodeCount = 0;
    u32 m_uValueCount = 0;
    bool m_bValid = false;
    bool m_bRefused = false;
    char m_acScratch[SCRATCH_BYTES];
};
