// Compiled UI layouts: the blob reader's values and checks, element classes and properties, the slot table, the
// layout pass, and a layout drawn on the real OpenGL device (160 x 120) with its gauge, anchored box and frame.

#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "Independent/UI/Tevra_UI_System.h"
#include "Independent/UI/Tevra_UI_TXMLReader.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/InputRefusalCapture.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "tools/ContentWriter/Tevra_UI_TXMLWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Node = Tevra_UI_TXMLWriter::Node;
using Value = Tevra_UI_TXMLWriter::Value;

Node& Element(Node& rxParent, const char* pcType, const char* pcName)
{
    return rxParent.Child("UIElement").Attribute("type", pcType).Attribute("name", pcName);
}

// x and y count from the parent's corner in layout units: a child at 10 in a panel at 100 lies at
// 110 before scaling.
void Rect(Node& rxElement, f32 fX, f32 fY, f32 fW, f32 fH)
{
    rxElement.Child("rect").Attribute("x", fX).Attribute("y", fY).Attribute("w", fW).Attribute("h", fH);
}

// A document with one root element named so, sized 1024 x 768; the caller adds to the root.
Node Document(const char* pcName, Node** ppxRoot)
{
    Node xDocument;
    xDocument.xName = "#document";
    Node& rxRoot = Element(xDocument, "root", pcName);
    Rect(rxRoot, 0.0f, 0.0f, 1024.0f, 768.0f);
    *ppxRoot = &rxRoot;
    return xDocument;
}

// Fatal assertions need a function returning void, so a document the writer rejects is recorded
// with EXPECT and an empty blob goes back to the caller.
std::vector<u8> Blob(const Node& rxDocument)
{
    std::string xError;
    std::vector<u8> xBlob = Tevra_UI_TXMLWriter::Write(rxDocument, &xError);
    EXPECT_FALSE(xBlob.empty()) << xError;
    return xBlob;
}

// Ties the UI system's lifetime to a scope. A failed ASSERT leaves the test by a return, and the
// destructor still shuts the system down, so no layout carries over. Declare it before the first
// load.
struct LayoutGuard
{
    LayoutGuard() { Tevra_UI_System::Initialise(); }
    ~LayoutGuard() { Tevra_UI_System::Shutdown(); }
};
} // namespace

TEST(Tevra_UI_TXMLReader, AttributesConvertBetweenTypesAndMissingOnesTakeTheDefault)
{
    Node xDocument;
    Node& rxNode = xDocument.Child("n");
    rxNode.Attribute("text", "2.75").Attribute("word", "True").Attribute("yes", "true");
    rxNode.Attribute("f", Value::Float(-3.5f)).Attribute("i", Value::Integer(7)).Attribute("b", Value::Boolean(true));
    // Type 9 has no conversion: the attribute exists, so it reads as empty text and 0 below, and
    // not as the defaults "x" and 5. Only an absent attribute takes the default.
    rxNode.Attribute("odd", Value{9, "", 0.0f, 0});
    const std::vector<u8> xBlob = Blob(xDocument);
    Tevra_UI_TXMLReader xReader(xBlob.data(), static_cast<u32>(xBlob.size()));
    ASSERT_TRUE(xReader.IsValid());
    const s32 iNode = xReader.FindChild(xReader.GetRoot(), "N"); // names without case
    ASSERT_NE(iNode, Tevra_UI_TXMLReader::NO_NODE);

    EXPECT_FLOAT_EQ(xReader.GetFloat(iNode, "TEXT", 0.0f), 2.75f);
    // The fraction is dropped towards zero: 2.75 gives 2, and -3.5 gives -3 where rounding down
    // would give -4.
    EXPECT_EQ(xReader.GetInteger(iNode, "text", 0), 2);
    EXPECT_EQ(xReader.GetInteger(iNode, "f", 0), -3);
    EXPECT_STREQ(xReader.GetText(iNode, "i", ""), "7");
    EXPECT_STREQ(xReader.GetText(iNode, "f", ""), "-3.500000");
    EXPECT_STREQ(xReader.GetText(iNode, "b", ""), "true");
    EXPECT_STREQ(xReader.GetText(iNode, "odd", "x"), "");
    EXPECT_EQ(xReader.GetInteger(iNode, "odd", 5), 0);
    // The defaults passed in these three boolean checks are the opposite of the expected answers,
    // so a lookup that fell back on them would fail.
    EXPECT_TRUE(xReader.GetBoolean(iNode, "yes", false));
    EXPECT_FALSE(xReader.GetBoolean(iNode, "word", true)) << "only the exact word \"true\" is true";
    EXPECT_TRUE(xReader.GetBoolean(iNode, "f", false));
    EXPECT_FLOAT_EQ(xReader.GetFloat(iNode, "missing", 4.5f), 4.5f);
    EXPECT_STREQ(xReader.GetText(iNode, "missing", "dflt"), "dflt");
}

// Two outcomes are kept apart. Without the magic the reader is merely invalid and reports nothing;
// with the magic but a broken structure it is also marked as refused and leaves a message.
TEST(Tevra_UI_TXMLReader, ABlobWithoutTheMagicIsEmptyAndDamagedOnesAreRefusedWithAReport)
{
    Node* pxRoot = nullptr;
    Node xDocument = Document("Damaged", &pxRoot);
    Element(*pxRoot, "image", "Picture");
    const std::vector<u8> xGood = Blob(xDocument);
    {
        std::vector<u8> xNoMagic = xGood;
        xNoMagic[0] = 'X';
        InputRefusalCapture xRefusals;
        Tevra_UI_TXMLReader xReader(xNoMagic.data(), static_cast<u32>(xNoMagic.size()));
        EXPECT_FALSE(xReader.IsValid());
        EXPECT_FALSE(xReader.WasRefused());
        EXPECT_EQ(xRefusals.Count(), 0u);
    }
    // The header holds the offset of the node table at byte 12 and of the node block at byte 16.
    // The table has one 4-byte entry per node, relative to the block, so t + 4 in the damage
    // functions is the entry of node 1.
    const u32 uNodeTable = Tevra_ReadLE32(xGood.data() + 12);
    const u32 uNodeBlock = Tevra_ReadLE32(xGood.data() + 16);
    struct Fault
    {
        const char* pcWhat;
        void (*pfnDamage)(std::vector<u8>&, u32, u32);
        const char* pcReport;
    };
    // Each case damages one thing, and the expected message shows which check caught it. Cut to 20
    // bytes, the blob keeps the offsets at 12 and 16 but ends before the header field at 24.
    const Fault axFaults[] = {
        {"cut short", [](std::vector<u8>& x, u32, u32) { x.resize(20); }, "no header"},
        {"pool past the end", [](std::vector<u8>& x, u32, u32) { Tevra_WriteLE32(x.data() + 24, 0xFFFF0000u); },
         "out of order"},
        {"node past the block", [](std::vector<u8>& x, u32 t, u32) { Tevra_WriteLE32(x.data() + t + 4, 0x7FFF0000u); },
         "past the node block"},
        {"child of itself: a cycle",
         [](std::vector<u8>& x, u32 t, u32 b) {
             // Node 1 (the root element) has one attribute pair of two each: its child list follows them.
             const u32 uNode = b + Tevra_ReadLE32(x.data() + t + 4);
             // Byte 2 of a node counts its 4-byte attribute entries, which follow a 4-byte head;
             // with two entries the children start at 4 + 2 * 4 = 12. A child index is 16 bits,
             // low byte first, so 1 and 0 make node 1 its own child, and a walk that did not
             // remember visited nodes would never end.
             const u32 uChildren = uNode + 4 + x[uNode + 2] * 4u;
             x[uChildren] = 1;
             x[uChildren + 1] = 0;
         },
         "reached twice"},
        {"child beyond the nodes",
         [](std::vector<u8>& x, u32 t, u32 b) {
             const u32 uNode = b + Tevra_ReadLE32(x.data() + t + 4);
             const u32 uChildren = uNode + 4 + x[uNode + 2] * 4u;
             // Low byte 0xEE and high byte 0x0E make index 3822, far beyond the few nodes of this
             // document.
             x[uChildren] = 0xEE;
             x[uChildren + 1] = 0x0E;
         },
         "child 0 of node 1"},
    };
    for (const Fault& rxFault : axFaults)
    {
        SCOPED_TRACE(rxFault.pcWhat);
        std::vector<u8> xBad = xGood;
        rxFault.pfnDamage(xBad, uNodeTable, uNodeBlock);
        InputRefusalCapture xRefusals;
        Tevra_UI_TXMLReader xReader(xBad.data(), static_cast<u32>(xBad.size()));
        EXPECT_FALSE(xReader.IsValid());
        EXPECT_TRUE(xReader.WasRefused());
        EXPECT_TRUE(xRefusals.HasMessage(rxFault.pcReport)) << xRefusals.Last();

        // A new guard each round starts with an empty table, so the layout lands in slot 0 again.
        // The load returns true even for a refused blob: the layout takes its slot but has no
        // root, and lookups in it give null.
        LayoutGuard xGuard;
        ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xBad.data(), static_cast<u32>(xBad.size())));
        const Tevra_UI_Layout* pxLayout = Tevra_UI_System::GetSlot(0);
        ASSERT_NE(pxLayout, nullptr);
        EXPECT_EQ(pxLayout->GetRoot(), nullptr) << "a refused layout loads empty";
        EXPECT_EQ(pxLayout->FindElement("Picture"), nullptr);
    }
}

TEST(Tevra_UI_Layout, ElementsTakeTheirClassByTypeWithoutCaseAndReadTheirProperties)
{
    Node* pxRoot = nullptr;
    Node xDocument = Document("Classes", &pxRoot);
    Node& rxGroup = Element(*pxRoot, "Group", "Menu");
    Node& rxImage = Element(rxGroup, "IMAGE", "Picture");
    rxImage.Child("texcoords").Attribute("u0", -1.5f).Attribute("u1", -0.5f).Attribute("v0", 0.25f).Attribute("v1",
                                                                                                             0.75f);
    rxImage.Child("colour").Attribute("r", 16).Attribute("g", 32).Attribute("b", 48).Attribute("alpha", 0.5f);
    rxImage.Child("render").Attribute("blendmode", 1);
    Element(rxGroup, "text", "Label").Child("text").Attribute("value", "Start").Attribute("align", 6);
    Element(rxGroup, "gauge", "Bar");
    Element(rxGroup, "frame", "Box");
    Element(rxGroup, "rotscaleimage", "Dial");
    // A type without a class of its own is still built, as type 7, and still reads the hidden
    // attribute.
    Element(rxGroup, "sprocket", "Unknown").Attribute("hidden", Value::Boolean(true));

    LayoutGuard xGuard;
    const std::vector<u8> xBlob = Blob(xDocument);
    ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xBlob.data(), static_cast<u32>(xBlob.size())));
    Tevra_UI_Layout* pxLayout = Tevra_UI_System::FindLayout("classes");
    ASSERT_NE(pxLayout, nullptr);
    // The root, the group and the group's six children make 1 + 1 + 6 = 8; the unknown type counts
    // too.
    EXPECT_EQ(pxLayout->GetElementCount(), 8u);
    EXPECT_EQ(pxLayout->GetElementBytes(), 8u * 104u);

    const struct
    {
        const char* pcName;
        s32 iType;
    } axTypes[] = {{"Menu", 1}, {"Picture", 2}, {"Label", 6}, {"Bar", 4}, {"Box", 5}, {"Dial", 3}, {"Unknown", 7}};
    for (const auto& rxCase : axTypes)
    {
        const Tevra_UI_Element* pxElement = pxLayout->FindElement(rxCase.pcName);
        ASSERT_NE(pxElement, nullptr) << rxCase.pcName;
        EXPECT_EQ(pxElement->GetType(), rxCase.iType) << rxCase.pcName;
    }
    EXPECT_EQ(pxLayout->FindText("Picture"), nullptr) << "a typed search wants its type";

    const Tevra_UI_Image* pxImage = pxLayout->FindImage("Picture");
    ASSERT_NE(pxImage, nullptr);
    const f32* pfUV = pxImage->GetTexCoords().afUV;
    // Both ends of a negative u range move up by the same whole number: -1.5 + 2 = 0.5 and -0.5 +
    // 2 = 1.5. That keeps the width of 1; wrapping each end by itself would give 0.5 twice and an
    // empty range.
    EXPECT_FLOAT_EQ(pfUV[0], 0.5f);
    EXPECT_FLOAT_EQ(pfUV[1], 1.5f);
    EXPECT_FLOAT_EQ(pfUV[2], 0.25f);
    EXPECT_FLOAT_EQ(pfUV[3], 0.75f);
    // Packed as alpha, red, green, blue: 0.5 * 255 = 127.5 is cut to 127, or 0x7F, and 16, 32, 48
    // are 0x10, 0x20, 0x30.
    EXPECT_EQ(pxImage->GetColour(), 0x7F102030u);
    // The number in the document is not the one the element holds: blend mode 1 comes back as 5,
    // just as align 6 becomes the flags 0x08 below.
    EXPECT_EQ(pxImage->GetBlendMode(), 5);

    Tevra_UI_TextElement* pxText = pxLayout->FindText("Label");
    ASSERT_NE(pxText, nullptr);
    EXPECT_EQ(std::u16string(pxText->GetText()), u"Start");
    EXPECT_EQ(pxText->GetFormatFlags(), 0x08u);
    // Longer than the loaded "Start", so the element cannot rely on the room the loaded text took.
    pxText->SetText(u"A much longer label than before");
    EXPECT_EQ(std::u16string(pxText->GetText()), u"A much longer label than before");

    EXPECT_FALSE(pxLayout->FindElement("Unknown")->IsVisible());
    Tevra_UI_Gauge* pxGauge = pxLayout->FindGauge("Bar");
    ASSERT_NE(pxGauge, nullptr);
    EXPECT_FLOAT_EQ(pxGauge->GetFraction(), 0.75f) << "a gauge without parameters stands at 75 of 100";
}

// The visible cases lie on 1.6 * alpha - 256: 165 gives 264 - 256 = 8 and 255 gives 408 - 256 =
// 152. At 164 that line would give 6.4, yet 0 is expected, so the shadow begins with a step and
// does not fade in from nothing.
TEST(Tevra_UI_Layout, ShadowAlphaShowsOnlyFromAnAlphaOf165)
{
    const struct
    {
        u32 uAlpha;
        u32 uShadow;
    } axCases[] = {{160, 0}, {164, 0}, {165, 8}, {255, 152}};
    for (const auto& rxCase : axCases)
        EXPECT_EQ(Tevra_UI_TextElement::GetShadowAlpha(rxCase.uAlpha), rxCase.uShadow) << rxCase.uAlpha;
}

TEST(Tevra_UI_System, ALayoutOfTheSameNameReplacesItsSlotAndAFullTableRefusesTheNewOne)
{
    LayoutGuard xGuard;
    for (u32 u = 0; u < Tevra_UI_System::NUM_SLOTS; ++u)
    {
        Node* pxRoot = nullptr;
        const std::string xName = "Layout" + std::to_string(u);
        // The document is a temporary, so pxRoot points to a live node only within this statement.
        const std::vector<u8> xBlob = Blob(Document(xName.c_str(), &pxRoot));
        ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xBlob.data(), static_cast<u32>(xBlob.size())));
    }
    Tevra_UI_Layout* apxBefore[Tevra_UI_System::NUM_SLOTS];
    for (u32 u = 0; u < Tevra_UI_System::NUM_SLOTS; ++u)
        apxBefore[u] = Tevra_UI_System::GetSlot(u);

    Node* pxRoot = nullptr;
    // The table is full here, so this load can succeed only by taking over the slot of the layout
    // with the same name. Slots fill in loading order, which puts "Layout7" in slot 7.
    Node xAgain = Document("Layout7", &pxRoot);
    Element(*pxRoot, "image", "New");
    const std::vector<u8> xAgainBlob = Blob(xAgain);
    ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xAgainBlob.data(), static_cast<u32>(xAgainBlob.size())));
    // Slot 7 is left out because its address proves nothing either way; finding the element "New"
    // shows the exchange.
    for (u32 u = 0; u < Tevra_UI_System::NUM_SLOTS; ++u)
        if (u != 7)
            EXPECT_EQ(Tevra_UI_System::GetSlot(u), apxBefore[u]) << u;
    ASSERT_NE(Tevra_UI_System::GetSlot(7), nullptr);
    EXPECT_NE(Tevra_UI_System::GetSlot(7)->FindElement("New"), nullptr);

    InputRefusalCapture xRefusals;
    const std::vector<u8> xExtra = Blob(Document("OneTooMany", &pxRoot));
    EXPECT_FALSE(Tevra_UI_System::LoadFromChunk(xExtra.data(), static_cast<u32>(xExtra.size())));
    EXPECT_TRUE(xRefusals.HasMessage("No free UI layout slots!"));
    EXPECT_EQ(Tevra_UI_System::FindLayout("OneTooMany"), nullptr);

    // Front-end layouts go when the front end is left; the others stay.
    Tevra_UI_System::UnloadLayouts(false);
    // The mark counts at loading time: clearing it afterwards does not change what "FrontEndOnly"
    // was loaded as. The unload with false just before has to empty the full table, or neither of
    // the next two layouts would find a slot.
    Tevra_UI_System::SetFrontEndMark(true);
    const std::vector<u8> xFrontEnd = Blob(Document("FrontEndOnly", &pxRoot));
    Tevra_UI_System::LoadFromChunk(xFrontEnd.data(), static_cast<u32>(xFrontEnd.size()));
    Tevra_UI_System::SetFrontEndMark(false);
    const std::vector<u8> xGame = Blob(Document("GameOnly", &pxRoot));
    Tevra_UI_System::LoadFromChunk(xGame.data(), static_cast<u32>(xGame.size()));
    Tevra_UI_System::UnloadLayouts(true);
    EXPECT_EQ(Tevra_UI_System::FindLayout("FrontEndOnly"), nullptr);
    EXPECT_NE(Tevra_UI_System::FindLayout("GameOnly"), nullptr);
}

TEST(Tevra_UI_Layout, AnchorsPlaceChildrenByTheirParentsScale)
{
    Node* pxRoot = nullptr;
    Node xDocument = Document("Anchors", &pxRoot);
    Node& rxPanel = Element(*pxRoot, "group", "Panel");
    Rect(rxPanel, 100.0f, 100.0f, 200.0f, 100.0f);
    Node& rxScaled = Element(rxPanel, "image", "Scaled");
    Rect(rxScaled, 10.0f, 20.0f, 30.0f, 40.0f);
    Node& rxFixed = Element(rxPanel, "image", "Fixed");
    Rect(rxFixed, 10.0f, 20.0f, 30.0f, 40.0f);
    rxFixed.Child("anchor").Attribute("type", 1).Attribute("x", 5.0f).Attribute("y", 5.0f);
    Node& rxGauge = Element(rxPanel, "gauge", "Gauge");
    Rect(rxGauge, 0.0f, 0.0f, 10.0f, 50.0f);
    rxGauge.Child("params").Attribute("steps", 0).Attribute("val", 10);
    LayoutGuard xGuard;
    const std::vector<u8> xBlob = Blob(xDocument);
    ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xBlob.data(), static_cast<u32>(xBlob.size())));
    Tevra_UI_Layout* pxLayout = Tevra_UI_System::FindLayout("Anchors");
    ASSERT_NE(pxLayout, nullptr);
    // The cast is unchecked and relies on Document giving its outermost element the type "root".
    auto* pxRootElement = static_cast<Tevra_UI_Root*>(pxLayout->GetRoot());
    pxRootElement->PlaceOnScreen(2048, 1536); // twice the layout's size

    const f32* pfScaled = pxLayout->FindElement("Scaled")->GetAbsoluteRect();
    // The scale is 2048 / 1024 = 2, which puts the panel at 200, 200. The child then lies at 200 +
    // 10 * 2 = 220 and 200 + 20 * 2 = 240, and its size doubles to 60 x 80.
    EXPECT_FLOAT_EQ(pfScaled[0], 220.0f);
    EXPECT_FLOAT_EQ(pfScaled[1], 240.0f);
    EXPECT_FLOAT_EQ(pfScaled[2], 60.0f);
    EXPECT_FLOAT_EQ(pfScaled[3], 80.0f);
    const f32* pfFixed = pxLayout->FindElement("Fixed")->GetAbsoluteRect();
    // The anchor point is 200 + 5 * 2 = 210, and the unscaled distance 10 - 5 = 5 from it gives
    // 215. Downwards it is 210 + (20 - 5) = 225.
    EXPECT_FLOAT_EQ(pfFixed[0], 215.0f) << "the anchor scales; the offset from it does not";
    EXPECT_FLOAT_EQ(pfFixed[1], 225.0f);
    EXPECT_FLOAT_EQ(pfFixed[2], 30.0f) << "anchor type 1 keeps its size in pixels";
    EXPECT_FLOAT_EQ(pfFixed[3], 40.0f);

    // Moving the panel moves its children on the next pass.
    pxLayout->FindElement("Panel")->SetPosition(0.0f, 0.0f);
    // Now 0 + 10 * 2 = 20. The rectangle is fetched again after the move, with no second
    // PlaceOnScreen.
    EXPECT_FLOAT_EQ(pxLayout->FindElement("Scaled")->GetAbsoluteRect()[0], 20.0f);

    Tevra_UI_Gauge* pxGauge = pxLayout->FindGauge("Gauge");
    EXPECT_FLOAT_EQ(pxGauge->GetFraction(), 0.0f) << "a gauge of no steps is empty, not a division by zero";
}

TEST(Tevra_UI_Layout, DrawnLayoutMatchesItsReference)
{
    // A fatal failure inside a helper ends only that helper; the macro makes it end this test too,
    // so nothing is drawn without a device.
    ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(160, 120));
    {
        Node* pxRoot = nullptr;
        Node xDocument = Document("Drawn", &pxRoot);
        // A gauge at 75 of 100 filling upwards in green, with its empty part shown dark red; 100 px high at this
        // screen (the layout is 1024 x 768 on a 160 x 120 screen, so 640 units make 100 px).
        Node& rxGauge = Element(*pxRoot, "gauge", "Gauge");
        // The scale is 160 / 1024 = 120 / 768 = 0.15625, so the gauge covers columns 10 to 29, and
        // the pixels read at column 15 lie inside it.
        Rect(rxGauge, 64.0f, 64.0f, 128.0f, 640.0f);
        rxGauge.Child("colour").Attribute("r", 0).Attribute("g", 255).Attribute("b", 0);
        rxGauge.Child("params").Attribute("steps", 100).Attribute("val", 75).Attribute("direction", 0);
        rxGauge.Child("emptyarea").Attribute("visible", Value::Boolean(true)).Attribute("r", 128).Attribute("g", 0)
            .Attribute("b", 0);
        // A blue panel with a white box anchored in pixels inside it, and a grey box that hides its child.
        Node& rxPanel = Element(*pxRoot, "image", "Panel");
        Rect(rxPanel, 384.0f, 128.0f, 512.0f, 384.0f);
        rxPanel.Child("colour").Attribute("r", 40).Attribute("g", 60).Attribute("b", 200);
        Node& rxFixed = Element(rxPanel, "image", "Fixed");
        Rect(rxFixed, 16.0f, 8.0f, 20.0f, 10.0f);
        rxFixed.Child("anchor").Attribute("type", 1);
        Node& rxHidden = Element(*pxRoot, "image", "Hidden");
        // On the screen this is columns 60 to 139 and rows 90 to 109, around the pixel (100, 100)
        // that must stay black.
        Rect(rxHidden, 384.0f, 576.0f, 512.0f, 128.0f);
        rxHidden.Attribute("hidden", Value::Boolean(true));
        Element(rxHidden, "image", "UnderHidden");

        // Lives in the inner block so that the layouts are gone before the device closes.
        LayoutGuard xGuard;
        const std::vector<u8> xBlob = Blob(xDocument);
        ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xBlob.data(), static_cast<u32>(xBlob.size())));
        Tevra_Render::BeginFrame();
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF000000, 1.0f, 0);
        Tevra_Platform_Render::SetFullScreenViewport();
        Tevra_UI_System::FindLayout("Drawn")->Draw(1.0f);
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();

        // The gauge spans rows 10..109: its upper 25 rows dark red, its lower 75 green.
        const auto Pixel = [&](u32 uX, u32 uY) {
            // Four bytes a pixel, upper rows first; alpha is dropped, so the result compares as
            // 0xRRGGBB.
            const unsigned char* puc = &xPicture.xRGBA[(uY * xPicture.uWidth + uX) * 4];
            return (u32(puc[0]) << 16) | (u32(puc[1]) << 8) | puc[2];
        };
        EXPECT_EQ(Pixel(15, 20), 0x800000u);
        EXPECT_EQ(Pixel(15, 40), 0x00FF00u);
        EXPECT_EQ(Pixel(15, 100), 0x00FF00u);
        // The fill begins at row 10 + 25 = 35. Rows 33 and 36 sit close on either side of that
        // edge, so a fill from the wrong end or of the wrong height fails here.
        EXPECT_EQ(Pixel(15, 33), 0x800000u);
        EXPECT_EQ(Pixel(15, 36), 0x00FF00u);
        // The pixel-anchored box keeps 20 x 10 pixels inside the scaled panel.
        EXPECT_EQ(Pixel(80, 32), 0xFFFFFFu);
        // The panel starts at column 60, row 20, and the box adds its 16 and 8 unscaled: columns
        // 76 to 95, rows 28 to 37. Column 105 is past the box and shows the panel's 40, 60, 200. A
        // scaled box would end near column 66 and leave column 80 blue.
        EXPECT_EQ(Pixel(80 + 25, 32), 0x283CC8u);
        // Nothing of the hidden box or its child.
        EXPECT_EQ(Pixel(100, 100), 0x000000u);
        EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Independent/UI/Pictures/layout.png"));
    }
    PictureDevice::Close();
}
