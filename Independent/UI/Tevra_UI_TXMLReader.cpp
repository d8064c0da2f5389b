/*
 * Reads a compiled tree of nodes, attributes and typed values straight from the caller's blob,
 * without building a copy. The constructor checks every record and then the shape of the tree, and
 * the getters serve data only when both checks passed. A lookup goes from a node index to its
 * record, from there to a value index, and from the value to bytes in the string pool. The typed
 * getters find an attribute by name and convert whatever type it was stored as. The blob must
 * outlive the reader and any text taken from it.
 */
#include "Independent/UI/Tevra_UI_TXMLReader.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace
{
// A node record starts with a 16-bit name index, a byte counting attributes and a byte counting
// children.
constexpr u32 NODE_FIXED_BYTES = 4;
// A value record is a 32-bit type followed by a 32-bit offset into the string pool.
constexpr u32 VALUE_BYTES = 8;
constexpr u32 MAX_NODES = 0x10000; // child indexes are 16 bits
} // namespace

Tevra_UI_TXMLReader::Tevra_UI_TXMLReader(const u8* pucData, u32 uSize) : m_pucData(pucData)
{
    m_acScratch[0] = 0;
    // Data that is too short for the magic or lacks it is neither valid nor refused; m_bRefused is
    // kept for blobs that carry the magic and then fail.
    if (!pucData || uSize < 4 || Tevra_ReadLE32(pucData) != MAGIC)
        return;
    // The tree walk reads nodes through the getters, which serve only a blob whose records passed their checks.
    m_bValid = Check(uSize);
    // CheckTree runs only after Check has passed, because it follows child indexes without testing
    // their range.
    m_bValid = m_bValid && CheckTree();
    m_bRefused = !m_bValid;
}

// ---------------------------------------------------------------------------------------------------------------
// Check
//   Every area and every record inside it, so that the getters below read without further bounds tests.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_UI_TXMLReader::Check(u32 uSize)
{
    if (!Tevra_InputRefusal::Verify(uSize >= HEADER_BYTES, "UI layout: %u bytes hold no header", uSize))
        return false;
    m_uNodeTable = Tevra_ReadLE32(m_pucData + 12);
    m_uNodeBlock = Tevra_ReadLE32(m_pucData + 16);
    m_uValueTable = Tevra_ReadLE32(m_pucData + 20);
    m_uStringPool = Tevra_ReadLE32(m_pucData + 24);
    // The rising order keeps the areas from overlapping and keeps the subtractions below from
    // wrapping around zero.
    if (!Tevra_InputRefusal::Verify(HEADER_BYTES <= m_uNodeTable && m_uNodeTable <= m_uNodeBlock &&
                                        m_uNodeBlock <= m_uValueTable && m_uValueTable <= m_uStringPool &&
                                        m_uStringPool <= uSize,
                                    "UI layout: area offsets %u, %u, %u, %u out of order or past the %u bytes",
                                    m_uNodeTable, m_uNodeBlock, m_uValueTable, m_uStringPool, uSize))
        return false;
    const u32 uTableBytes = m_uNodeBlock - m_uNodeTable;
    const u32 uValueBytes = m_uStringPool - m_uValueTable;
    if (!Tevra_InputRefusal::Verify(uTableBytes % 4 == 0 && uValueBytes % VALUE_BYTES == 0,
                                    "UI layout: node table of %u bytes or value table of %u bytes is cut",
                                    uTableBytes, uValueBytes))
        return false;
    // With offsets 64, 72, 100 and 124, the node table has 8 bytes for 2 nodes, the node block 28
    // bytes, and the value table 24 bytes for 3 values.
    m_uNodeCount = uTableBytes / 4;
    m_uValueCount = uValueBytes / VALUE_BYTES;
    m_uNodeBlockBytes = m_uValueTable - m_uNodeBlock;
    // At least one node is needed because the tree walk starts at node 0 unconditionally.
    if (!Tevra_InputRefusal::Verify(m_uNodeCount >= 1 && m_uNodeCount <= MAX_NODES,
                                    "UI layout: %u nodes (1..65536)", m_uNodeCount))
        return false;

    const u32 uPoolBytes = uSize - m_uStringPool;
    const u8* pucPool = m_pucData + m_uStringPool;
    for (u32 u = 0; u < m_uValueCount; ++u)
    {
        const u8* pucValue = m_pucData + m_uValueTable + u * VALUE_BYTES;
        const u32 uType = Tevra_ReadLE32(pucValue);
        const u32 uOffset = Tevra_ReadLE32(pucValue + 4);
        if (uType == VALUE_TEXT)
        {
            // The getters hand out text as plain C strings, so a terminating zero must lie inside
            // the pool. The offset is compared first, which keeps the length given to memchr above
            // zero.
            if (!Tevra_InputRefusal::Verify(uOffset < uPoolBytes &&
                                                std::memchr(pucPool + uOffset, 0, uPoolBytes - uOffset) != nullptr,
                                            "UI layout: text value %u is not ended inside the string pool", u))
                return false;
        }
        else if (uType <= VALUE_BOOLEAN)
        {
            // Numbers and booleans take 4 bytes in the pool: with a pool of 16 bytes, offset 12
            // passes and 13 fails. Types above VALUE_BOOLEAN get no offset check, and GetValue
            // gives them a null data pointer instead.
            if (!Tevra_InputRefusal::Verify(uOffset <= uPoolBytes && uPoolBytes - uOffset >= 4,
                                            "UI layout: number value %u lies past the string pool", u))
                return false;
        }
    }

    // Names must be text values, since GetNodeName and FindAttribute use their bytes as strings
    // without looking at the type.
    const auto IsTextValue = [this](u32 uIndex) {
        return uIndex < m_uValueCount && Tevra_ReadLE32(m_pucData + m_uValueTable + uIndex * VALUE_BYTES) == 0;
    };
    for (u32 u = 0; u < m_uNodeCount; ++u)
    {
        const u32 uOffset = Tevra_ReadLE32(m_pucData + m_uNodeTable + u * 4);
        // The fixed part must fit before the two counts in it can be read. Comparing the offset
        // first keeps the subtraction from wrapping.
        if (!Tevra_InputRefusal::Verify(uOffset <= m_uNodeBlockBytes && m_uNodeBlockBytes - uOffset >= NODE_FIXED_BYTES,
                                        "UI layout: node %u lies past the node block", u))
            return false;
        const u8* pucNode = m_pucData + m_uNodeBlock + uOffset;
        const u32 uAttributes = pucNode[2];
        const u32 uChildren = pucNode[3];
        // Attributes take 4 bytes each and children 2, so a node with 2 attributes and 3 children
        // needs 4 + 8 + 6 = 18 bytes.
        const u32 uBytes = NODE_FIXED_BYTES + uAttributes * 4 + uChildren * 2;
        if (!Tevra_InputRefusal::Verify(m_uNodeBlockBytes - uOffset >= uBytes,
                                        "UI layout: node %u with %u attributes and %u children runs past the node block",
                                        u, uAttributes, uChildren))
            return false;
        if (!Tevra_InputRefusal::Verify(IsTextValue(Tevra_ReadLE16(pucNode)), "UI layout: node %u has no name", u))
            return false;
        for (u32 a = 0; a < uAttributes; ++a)
        {
            const u8* pucAttribute = pucNode + NODE_FIXED_BYTES + a * 4;
            if (!Tevra_InputRefusal::Verify(IsTextValue(Tevra_ReadLE16(pucAttribute)) &&
                                                Tevra_ReadLE16(pucAttribute + 2) < m_uValueCount,
                                            "UI layout: attribute %u of node %u names no value", a, u))
                return false;
        }
        for (u32 c = 0; c < uChildren; ++c)
        {
            // The child list follows the attributes, so its start moves with their count: after 2
            // attributes it begins at byte 12 of the node.
            const u32 uChild = Tevra_ReadLE16(pucNode + NODE_FIXED_BYTES + uAttributes * 4 + c * 2);
            if (!Tevra_InputRefusal::Verify(uChild < m_uNodeCount, "UI layout: child %u of node %u is node %u of %u",
                                            c, u, uChild, m_uNodeCount))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// CheckTree
//   A walk from the root that meets each node once: a node met twice is a cycle or a child with two parents,
//   either of which would make the element tree loop or free an element twice.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_UI_TXMLReader::CheckTree()
{
    u8* pucSeen = TEVRA_NEW_ARRAY(u8, m_uNodeCount);
    // Two entries per node, its index and its depth: 3 nodes need room for 6.
    u32* puStack = TEVRA_NEW_ARRAY(u32, m_uNodeCount * 2);
    // Running out of memory counts as a failed check, so the blob is then refused although its
    // content may be sound.
    if (!pucSeen || !puStack)
    {
        TEVRA_DELETE_ARRAY(pucSeen);
        TEVRA_DELETE_ARRAY(puStack);
        Tevra_InputRefusal::Report("UI layout: no memory to check %u nodes", m_uNodeCount);
        return false;
    }
    bool bSound = true;
    u32 uTop = 0;
    puStack[uTop++] = 0; // node
    puStack[uTop++] = 0; // depth
    // Nodes are marked when pushed, not when popped. Marking the root here means that a child link
    // back to it is caught as well.
    pucSeen[0] = 1;
    while (bSound && uTop > 0)
    {
        // The depth was pushed last, so it has to be popped first.
        const u32 uDepth = puStack[--uTop];
        const u32 uNode = puStack[--uTop];
        const u32 uChildren = GetChildCount(static_cast<s32>(uNode));
        for (u32 c = 0; c < uChildren && bSound; ++c)
        {
            const u32 uChild = static_cast<u32>(GetChild(static_cast<s32>(uNode), c));
            if (pucSeen[uChild])
            {
                Tevra_InputRefusal::Report("UI layout: node %u is reached twice (a cycle or a shared child)", uChild);
                bSound = false;
            }
            else if (uDepth + 1 > MAX_DEPTH)
            {
                // The root has depth 0, so a node at depth MAX_DEPTH is still accepted and its
                // children are not. Code that recurses over the tree relies on this limit.
                Tevra_InputRefusal::Report("UI layout: the tree is deeper than %u", MAX_DEPTH);
                bSound = false;
            }
            else
            {
                pucSeen[uChild] = 1;
                // Each node is pushed once, so the stack never holds more than every node.
                puStack[uTop++] = uChild;
                puStack[uTop++] = uDepth + 1;
            }
        }
    }
    TEVRA_DELETE_ARRAY(pucSeen);
    TEVRA_DELETE_ARRAY(puStack);
    // Nodes that cannot be reached from the root are not visited and do not make the blob fail.
    return bSound;
}

// The gate for all node access: it gives null for an unchecked or refused blob and for an index
// outside the table, and its callers turn that into an empty result.
const u8* Tevra_UI_TXMLReader::NodeAt(s32 iNode) const
{
    if (!m_bValid || iNode < 0 || static_cast<u32>(iNode) >= m_uNodeCount)
        return nullptr;
    return m_pucData + m_uNodeBlock + Tevra_ReadLE32(m_pucData + m_uNodeTable + static_cast<u32>(iNode) * 4);
}

// True means only that the index exists. For an unknown type pucData is null, so callers must look
// at uType before reading through it, except for names, which Check has proved to be text.
bool Tevra_UI_TXMLReader::GetValue(u32 uIndex, Value& rxValue) const
{
    if (uIndex >= m_uValueCount)
        return false;
    const u8* pucValue = m_pucData + m_uValueTable + uIndex * VALUE_BYTES;
    rxValue.uType = Tevra_ReadLE32(pucValue);
    rxValue.pucData = rxValue.uType <= VALUE_BOOLEAN ? m_pucData + m_uStringPool + Tevra_ReadLE32(pucValue + 4)
                                                     : nullptr;
    return true;
}

const char* Tevra_UI_TXMLReader::GetNodeName(s32 iNode) const
{
    const u8* pucNode = NodeAt(iNode);
    Value xName;
    if (!pucNode || !GetValue(Tevra_ReadLE16(pucNode), xName))
        return "";
    return reinterpret_cast<const char*>(xName.pucData);
}

u32 Tevra_UI_TXMLReader::GetChildCount(s32 iNode) const
{
    const u8* pucNode = NodeAt(iNode);
    return pucNode ? pucNode[3] : 0;
}

// Gives the child's index in the node table, not its position among its siblings.
s32 Tevra_UI_TXMLReader::GetChild(s32 iNode, u32 uIndex) const
{
    const u8* pucNode = NodeAt(iNode);
    if (!pucNode || uIndex >= pucNode[3])
        return NO_NODE;
    return Tevra_ReadLE16(pucNode + NODE_FIXED_BYTES + pucNode[2] * 4u + uIndex * 2);
}

// Returns the first child with the given name, or the next one after iAfter, so passing back each
// result steps through all children of that name.
s32 Tevra_UI_TXMLReader::FindChild(s32 iNode, const char* pcName, s32 iAfter) const
{
    const u32 uChildren = GetChildCount(iNode);
    u32 u = 0;
    if (iAfter != NO_NODE)
    {
        while (u < uChildren && GetChild(iNode, u) != iAfter)
            ++u;
        // Steps past iAfter itself: with children 4, 7, 9 and iAfter 7, the search resumes at 9.
        // If iAfter is no child of this node, u ends beyond the count and the result is NO_NODE.
        ++u;
    }
    for (; u < uChildren; ++u)
    {
        const s32 iChild = GetChild(iNode, u);
        if (Tevra_String::Equals(GetNodeName(iChild), pcName, true))
            return iChild;
    }
    return NO_NODE;
}

bool Tevra_UI_TXMLReader::FindAttribute(s32 iNode, const char* pcName, Value& rxValue) const
{
    const u8* pucNode = NodeAt(iNode);
    if (!pucNode)
        return false;
    for (u32 a = 0; a < pucNode[2]; ++a)
    {
        const u8* pucAttribute = pucNode + NODE_FIXED_BYTES + a * 4;
        Value xName;
        // The first attribute with a matching name wins; later ones of the same name are not
        // looked at.
        if (GetValue(Tevra_ReadLE16(pucAttribute), xName) &&
            Tevra_String::Equals(reinterpret_cast<const char*>(xName.pucData), pcName, true))
            return GetValue(Tevra_ReadLE16(pucAttribute + 2), rxValue);
    }
    return false;
}

// Stored text is returned as a pointer into the blob, but numbers are formatted into the reader's
// one scratch buffer. Such a result lasts until the next number is fetched as text and no longer
// than the reader, so it must be copied to be kept. A missing attribute gives pcDefault, an
// unknown type an empty string.
const char* Tevra_UI_TXMLReader::GetText(s32 iNode, const char* pcName, const char* pcDefault)
{
    Value xValue;
    if (!FindAttribute(iNode, pcName, xValue))
        return pcDefault;
    switch (xValue.uType)
    {
    case VALUE_TEXT:
        return reinterpret_cast<const char*>(xValue.pucData);
    case VALUE_FLOAT:
        Tevra_String::Printf(m_acScratch, "%f", SCRATCH_BYTES, true,
                             static_cast<double>(std::bit_cast<f32>(Tevra_ReadLE32(xValue.pucData))));
        return m_acScratch;
    case VALUE_INTEGER:
        Tevra_String::Printf(m_acScratch, "%d", SCRATCH_BYTES, true,
                             static_cast<s32>(Tevra_ReadLE32(xValue.pucData)));
        return m_acScratch;
    case VALUE_BOOLEAN:
        return Tevra_ReadLE32(xValue.pucData) ? "true" : "false";
    default:
        return "";
    }
}

f32 Tevra_UI_TXMLReader::GetFloat(s32 iNode, const char* pcName, f32 fDefault) const
{
    Value xValue;
    if (!FindAttribute(iNode, pcName, xValue))
        return fDefault;
    switch (xValue.uType)
    {
    case VALUE_TEXT:
    {
        const char* pcText = reinterpret_cast<const char*>(xValue.pucData);
        char* pcEnd = nullptr;
        const f32 fParsed = std::strtof(pcText, &pcEnd);
        // An unmoved end pointer means that no number was found: "12px" gives 12, while "px" gives
        // the default.
        return pcEnd != pcText ? fParsed : fDefault;
    }
    case VALUE_FLOAT:
        return std::bit_cast<f32>(Tevra_ReadLE32(xValue.pucData));
    case VALUE_INTEGER:
        return static_cast<f32>(static_cast<s32>(Tevra_ReadLE32(xValue.pucData)));
    case VALUE_BOOLEAN:
        return Tevra_ReadLE32(xValue.pucData) ? 1.0f : 0.0f;
    // An unknown type gives the caller's default here, whereas GetInteger gives 0 and GetBoolean
    // false.
    default:
        return fDefault;
    }
}

namespace
{
// A float truncated towards zero, held inside the integer range (a layout's number may be anything).
s32 TruncateToInteger(f32 fValue)
{
    // Only NaN differs from itself; it has no integer value and becomes 0.
    if (!(fValue == fValue))
        return 0;
    // This is the largest float below 2 to the power 31. The next one up no longer fits an s32,
    // and converting it would be undefined, so everything from here on gives the maximum.
    if (fValue >= 2147483520.0f)
        return 2147483647;
    if (fValue <= -2147483648.0f)
        return static_cast<s32>(0x80000000u);
    // The fraction is dropped towards zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<s32>(fValue);
}
} // namespace

s32 Tevra_UI_TXMLReader::GetInteger(s32 iNode, const char* pcName, s32 iDefault) const
{
    Value xValue;
    if (!FindAttribute(iNode, pcName, xValue))
        return iDefault;
    switch (xValue.uType)
    {
    case VALUE_TEXT:
    {
        const char* pcText = reinterpret_cast<const char*>(xValue.pucData);
        char* pcEnd = nullptr;
        const f32 fParsed = std::strtof(pcText, &pcEnd);
        // Text passes through a float, so "2.9" gives 2 and "16777217" gives 16777216, whereas a
        // stored integer keeps all its digits.
        return pcEnd != pcText ? TruncateToInteger(fParsed) : iDefault;
    }
    case VALUE_FLOAT:
        return TruncateToInteger(std::bit_cast<f32>(Tevra_ReadLE32(xValue.pucData)));
    case VALUE_INTEGER:
        return static_cast<s32>(Tevra_ReadLE32(xValue.pucData));
    case VALUE_BOOLEAN:
        return Tevra_ReadLE32(xValue.pucData) ? 1 : 0;
    default:
        return 0;
    }
}

bool Tevra_UI_TXMLReader::GetBoolean(s32 iNode, const char* pcName, bool bDefault) const
{
    Value xValue;
    if (!FindAttribute(iNode, pcName, xValue))
        return bDefault;
    switch (xValue.uType)
    {
    case VALUE_TEXT:
        // Only the exact word counts: "True" or "1" written as text are false.
        return std::strcmp(reinterpret_cast<const char*>(xValue.pucData), "true") == 0;
    case VALUE_FLOAT:
        // The float is truncated before the test, so 0.5 and -0.5 are false and 1.0 is true.
        return TruncateToInteger(std::bit_cast<f32>(Tevra_ReadLE32(xValue.pucData))) != 0;
    case VALUE_INTEGER:
    case VALUE_BOOLEAN:
        return Tevra_ReadLE32(xValue.pucData) != 0;
    default:
        return false;
    }
}

// The default covers both a missing child and a missing attribute, and only the first child of
// that name is looked at. The lifetime of the result is that of GetText.
const char* Tevra_UI_TXMLReader::GetChildText(s32 iNode, const char* pcChild, const char* pcName,
                                              const char* pcDefault)
{
    const s32 iChild = FindChild(iNode, pcChild);
    return iChild == NO_NODE ? pcDefault : GetText(iChild, pcName, pcDefault);
}

f32 Tevra_UI_TXMLReader::GetChildFloat(s32 iNode, const char* pcChild, const char* pcName, f32 fDefault) const
{
    const s32 iChild = FindChild(iNode, pcChild);
    return iChild == NO_NODE ? fDefault : GetFloat(iChild, pcName, fDefault);
}

// A child that exists but holds an unknown type gives 0, not iDefault, as in GetInteger.
s32 Tevra_UI_TXMLReader::GetChildInteger(s32 iNode, const char* pcChild, const char* pcName, s32 iDefault) const
{
    const s32 iChild = FindChild(iNode, pcChild);
    return iChild == NO_NODE ? iDefault : GetInteger(iChild, pcName, iDefault);
}

// bDefault is used only when the child or its attribute is missing; text other than "true" gives
// false even if the default is true.
bool Tevra_UI_TXMLReader::GetChildBoolean(s32 iNode, const char* pcChild, const char* pcName, bool bDefault) const
{
    const s32 iChild = FindChild(iNode, pcChild);
    return iChild == NO_NODE ? bDefault : GetBoolean(iChild, pcName, bDefault);
}
