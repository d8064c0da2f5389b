#include "tools/ContentWriter/Tevra_UI_TXMLWriter.h"

#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/UI/Tevra_UI_TXMLReader.h"
#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <pugixml.hpp>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

Tevra_UI_TXMLWriter::Value Tevra_UI_TXMLWriter::Value::Text(const std::string& xText)
{
    Value xValue;
    xValue.uType = Tevra_UI_TXMLReader::VALUE_TEXT;
    xValue.xText = xText;
    return xValue;
}

Tevra_UI_TXMLWriter::Value Tevra_UI_TXMLWriter::Value::Float(f32 fValue)
{
    Value xValue;
    xValue.uType = Tevra_UI_TXMLReader::VALUE_FLOAT;
    xValue.fValue = fValue;
    return xValue;
}

Tevra_UI_TXMLWriter::Value Tevra_UI_TXMLWriter::Value::Integer(s32 iValue)
{
    Value xValue;
    xValue.uType = Tevra_UI_TXMLReader::VALUE_INTEGER;
    xValue.iValue = iValue;
    return xValue;
}

Tevra_UI_TXMLWriter::Value Tevra_UI_TXMLWriter::Value::Boolean(bool bValue)
{
    Value xValue;
    xValue.uType = Tevra_UI_TXMLReader::VALUE_BOOLEAN;
    xValue.iValue = bValue ? 1 : 0;
    return xValue;
}

Tevra_UI_TXMLWriter::Value Tevra_UI_TXMLWriter::Value::FromXML(const std::string& xText)
{
    if (xText == "true" || xText == "false")
        return Boolean(xText == "true");
    if (!xText.empty())
    {
        char* pcEnd = nullptr;
        const long lValue = std::strtol(xText.c_str(), &pcEnd, 10);
        if (*pcEnd == 0 && lValue >= -2147483647L - 1 && lValue <= 2147483647L)
            return Integer(static_cast<s32>(lValue));
        const f32 fValue = std::strtof(xText.c_str(), &pcEnd);
        if (*pcEnd == 0)
            return Float(fValue);
    }
    return Text(xText);
}

Tevra_UI_TXMLWriter::Node& Tevra_UI_TXMLWriter::Node::Attribute(const std::string& xAttribute, const Value& xValue)
{
    xAttributes.emplace_back(xAttribute, xValue);
    return *this;
}

Tevra_UI_TXMLWriter::Node& Tevra_UI_TXMLWriter::Node::Child(const std::string& xChild)
{
    xChildren.emplace_back();
    xChildren.back().xName = xChild;
    return xChildren.back();
}

namespace UI_TXMLWriter
{
struct Flat
{
    const Tevra_UI_TXMLWriter::Node* pxNode;
    std::vector<u32> xChildren;
};

void Flatten(const Tevra_UI_TXMLWriter::Node& rxNode, std::vector<Flat>& rxOut)
{
    const std::size_t uIndex = rxOut.size();
    rxOut.push_back({&rxNode, {}});
    for (const Tevra_UI_TXMLWriter::Node& rxChild : rxNode.xChildren)
    {
        const u32 uChild = static_cast<u32>(rxOut.size());
        Flatten(rxChild, rxOut);
        rxOut[uIndex].xChildren.push_back(uChild);
    }
}

class ValueTable
{
public:
    u32 Add(const Tevra_UI_TXMLWriter::Value& rxValue)
    {
        const auto xKey = std::make_tuple(rxValue.uType, rxValue.xText, std::bit_cast<u32>(rxValue.fValue),
                                          rxValue.iValue);
        const auto xFound = m_xIndex.find(xKey);
        if (xFound != m_xIndex.end())
            return xFound->second;
        const u32 uIndex = static_cast<u32>(m_xValues.size());
        u32 uOffset = static_cast<u32>(m_xPool.size());
        if (rxValue.uType == Tevra_UI_TXMLReader::VALUE_TEXT)
        {
            m_xPool.insert(m_xPool.end(), rxValue.xText.begin(), rxValue.xText.end());
            m_xPool.push_back(0);
        }
        else
        {
            const u32 uBits = rxValue.uType == Tevra_UI_TXMLReader::VALUE_FLOAT
                                  ? std::bit_cast<u32>(rxValue.fValue)
                                  : static_cast<u32>(rxValue.iValue);
            u8 aucBytes[4];
            Tevra_WriteLE32(aucBytes, uBits);
            m_xPool.insert(m_xPool.end(), aucBytes, aucBytes + 4);
        }
        m_xValues.emplace_back(rxValue.uType, uOffset);
        m_xIndex.emplace(xKey, uIndex);
        return uIndex;
    }
    std::vector<std::pair<u32, u32>> m_xValues;
    std::vector<u8> m_xPool;

private:
    std::map<std::tuple<u32, std::string, u32, s32>, u32> m_xIndex;
};

void PutLE32(std::vector<u8>& rxOut, u32 uValue)
{
    u8 aucBytes[4];
    Tevra_WriteLE32(aucBytes, uValue);
    rxOut.insert(rxOut.end(), aucBytes, aucBytes + 4);
}

void PutLE16(std::vector<u8>& rxOut, u32 uValue)
{
    rxOut.push_back(static_cast<u8>(uValue));
    rxOut.push_back(static_cast<u8>(uValue >> 8));
}

bool Fail(std::string* pxError, const std::string& xReason)
{
    if (pxError)
        *pxError = xReason;
    return false;
}
} // namespace UI_TXMLWriter

std::vector<u8> Tevra_UI_TXMLWriter::Write(const Node& xDocument, std::string* pxError)
{
    using namespace UI_TXMLWriter;
    std::vector<Flat> xNodes;
    Flatten(xDocument, xNodes);
    if (xNodes.size() > 0x10000)
    {
        Fail(pxError, "more than 65536 nodes");
        return {};
    }

    ValueTable xValues;
    std::vector<u8> xBlock;
    std::vector<u32> xOffsets;
    for (const Flat& rxFlat : xNodes)
    {
        const Node& rxNode = *rxFlat.pxNode;
        if (rxNode.xAttributes.size() > 255 || rxFlat.xChildren.size() > 255)
        {
            Fail(pxError, "node \"" + rxNode.xName + "\" has more than 255 attributes or children");
            return {};
        }
        xOffsets.push_back(static_cast<u32>(xBlock.size()));
        PutLE16(xBlock, xValues.Add(Value::Text(rxNode.xName)));
        xBlock.push_back(static_cast<u8>(rxNode.xAttributes.size()));
        xBlock.push_back(static_cast<u8>(rxFlat.xChildren.size()));
        for (const auto& [xName, xValue] : rxNode.xAttributes)
        {
            PutLE16(xBlock, xValues.Add(Value::Text(xName)));
            PutLE16(xBlock, xValues.Add(xValue));
        }
        for (const u32 uChild : rxFlat.xChildren)
            PutLE16(xBlock, uChild);
    }
    if (xValues.m_xValues.size() > 0x10000)
    {
        Fail(pxError, "more than 65536 values");
        return {};
    }

    const u32 uNodeTable = Tevra_UI_TXMLReader::HEADER_BYTES;
    const u32 uNodeBlock = uNodeTable + static_cast<u32>(xOffsets.size()) * 4;
    const u32 uValueTable = uNodeBlock + static_cast<u32>(xBlock.size());
    const u32 uStringPool = uValueTable + static_cast<u32>(xValues.m_xValues.size()) * 8;
    std::vector<u8> xBlob;
    PutLE32(xBlob, Tevra_UI_TXMLReader::MAGIC);
    PutLE32(xBlob, 1);
    PutLE32(xBlob, 0); // the size, filled in below
    PutLE32(xBlob, uNodeTable);
    PutLE32(xBlob, uNodeBlock);
    PutLE32(xBlob, uValueTable);
    PutLE32(xBlob, uStringPool);
    for (const u32 uOffset : xOffsets)
        PutLE32(xBlob, uOffset);
    xBlob.insert(xBlob.end(), xBlock.begin(), xBlock.end());
    for (const auto& [uType, uOffset] : xValues.m_xValues)
    {
        PutLE32(xBlob, uType);
        PutLE32(xBlob, uOffset);
    }
    xBlob.insert(xBlob.end(), xValues.m_xPool.begin(), xValues.m_xPool.end());
    while (xBlob.size() % 4 != 0)
        xBlob.push_back(0);
    Tevra_WriteLE32(xBlob.data() + 8, static_cast<u32>(xBlob.size()));
    return xBlob;
}

namespace UI_TXMLWriter
{
void FromXML(const pugi::xml_node& rxXML, Tevra_UI_TXMLWriter::Node& rxNode)
{
    rxNode.xName = rxXML.name();
    for (const pugi::xml_attribute& rxAttribute : rxXML.attributes())
        rxNode.Attribute(rxAttribute.name(), Tevra_UI_TXMLWriter::Value::FromXML(rxAttribute.value()));
    for (const pugi::xml_node& rxChild : rxXML.children())
        if (rxChild.type() == pugi::node_element)
            FromXML(rxChild, rxNode.Child(""));
}
} // namespace UI_TXMLWriter

std::vector<u8> Tevra_UI_TXMLWriter::CompileXML(const std::string& xXML, std::string* pxError)
{
    using namespace UI_TXMLWriter;
    pugi::xml_document xDocument;
    const pugi::xml_parse_result xResult = xDocument.load_buffer(xXML.data(), xXML.size());
    if (!xResult)
    {
        Fail(pxError, std::string("XML: ") + xResult.description() + " at byte " + std::to_string(xResult.offset));
        return {};
    }
    // The document itself is node 0; its elements are its children.
    Node xRoot;
    xRoot.xName = "#document";
    for (const pugi::xml_node& rxChild : xDocument.children())
        if (rxChild.type() == pugi::node_element)
            FromXML(rxChild, xRoot.Child(""));
    return Write(xRoot, pxError);
}

void Tevra_UI_TXMLWriter::WriteChunk(Tevra_ChunkWriter& rxWriter, const std::vector<u8>& xBlob)
{
    rxWriter.BeginChunk(GLYNT_CHUNK_UIXL, 0);
    rxWriter.WriteBytes(xBlob.data(), xBlob.size());
    rxWriter.EndChunk();
}
