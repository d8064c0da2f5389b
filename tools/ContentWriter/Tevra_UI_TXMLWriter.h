#pragma once
// Writes compiled UI layouts ("TXML", the format drawn in Independent/UI/Tevra_UI_TXMLReader.h) from a tree built
// in code (the reader's tests) or compiled from an XML layout file (the content writer's "uixl" statement, through
// pugixml). Values are stored once each; the areas are written in the reader's order and the blob is padded to
// whole words.

#include "Independent/Core/Tevra_Types.h"

#include <string>
#include <vector>

class Tevra_ChunkWriter;

class Tevra_UI_TXMLWriter
{
public:
    struct Value
    {
        u32 uType = 0; // 0 text, 1 float, 2 integer, 3 boolean (another number is written as it is)
        std::string xText;
        f32 fValue = 0.0f;
        s32 iValue = 0;

        static Value Text(const std::string& xText);
        static Value Float(f32 fValue);
        static Value Integer(s32 iValue);
        static Value Boolean(bool bValue);
        // An XML attribute's text as the compiler stores it: "true" / "false" as booleans, a whole number as an
        // integer, another number as a float, anything else as text.
        static Value FromXML(const std::string& xText);
    };
    struct Node
    {
        std::string xName;
        std::vector<std::pair<std::string, Value>> xAttributes;
        std::vector<Node> xChildren;

        Node& Attribute(const std::string& xName, const Value& xValue);
        Node& Attribute(const std::string& xName, const char* pcText) { return Attribute(xName, Value::Text(pcText)); }
        Node& Attribute(const std::string& xName, f32 fValue) { return Attribute(xName, Value::Float(fValue)); }
        Node& Attribute(const std::string& xName, s32 iValue) { return Attribute(xName, Value::Integer(iValue)); }
        Node& Child(const std::string& xName);
    };

    // The blob of a document whose root is xDocument (node 0). Empty, with the reason in pxError, when a node
    // has more than 255 attributes or children or the document more than 65536 nodes or values.
    static std::vector<u8> Write(const Node& xDocument, std::string* pxError = nullptr);
    // An XML layout file's text compiled to a blob; empty with the reason when the XML does not parse.
    static std::vector<u8> CompileXML(const std::string& xXML, std::string* pxError = nullptr);
    // A UIXL chunk holding the blob.
    static void WriteChunk(Tevra_ChunkWriter& rxWriter, const std::vector<u8>& xBlob);
};
