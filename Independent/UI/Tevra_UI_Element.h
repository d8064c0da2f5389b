#pragma once
// The elements of a UI layout: a tree read from a compiled layout (Tevra_UI_TXMLReader), each element placed in
// its parent's units and drawn as 2D quads or text. The classes, by the layout's "type" (compared without case):
//
//   root (0)  group (1)  image (2)  rotscaleimage (3)  gauge (4)  frame (5)  text (6)  any other: plain (7)
//
// An element owns its first child and, through it, the whole chain of siblings after that child. Positions: each
// element's rect is in its parent's units; a layout pass turns it into pixels (the absolute rect) by the parent's
// scale and origin and the element's anchor type (0 scales with the parent, 1 keeps its pixel size, 2 scales by
// the layout scale factors). Colours are ARGB.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_UI_Layout;
class Tevra_UI_TXMLReader;
class Tevra_LocalisedText_Page;

class Tevra_UI_Element
{
public:
    enum eType : s32
    {
        TYPE_ROOT = 0,
        TYPE_GROUP = 1,
        TYPE_IMAGE = 2,
        TYPE_ROTSCALEIMAGE = 3,
        TYPE_GAUGE = 4,
        TYPE_FRAME = 5,
        TYPE_TEXT = 6,
        TYPE_PLAIN = 7,
    };
    static constexpr u32 FLAG_INHERIT_COLOUR = 1;
    static constexpr u32 FLAG_CLIP = 2;
    static constexpr u32 FLAG_UV_WRAP = 4;
    static constexpr u32 FLAG_VISIBLE = 8;
    static constexpr u32 FLAG_VISIBLE_STORED = 16;
    static constexpr u32 ELEMENT_BYTES = 104; // what each element adds to its layout's byte count

    virtual ~Tevra_UI_Element();
    // Reads the class's own properties from its node.
    virtual void ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode);
    virtual s32 GetType() const = 0;
    // Where the children's positions start, in pixels.
    virtual void GetChildOrigin(f32& rfX, f32& rfY) const;
    virtual void OnLayoutChanged() {}
    virtual void Draw() {}

    // Makes the element of a node (and its children) under the parent (none for the layout's root), reading the
    // base properties and the class's own. Null when the memory ran out.
    static Tevra_UI_Element* Create(Tevra_UI_Layout& rxLayout, Tevra_UI_TXMLReader& rxReader, s32 iNode,
                                    Tevra_UI_Element* pxParent);

    const char* GetName() const { return m_xName.GetTextOrEmpty(); }
    u32 GetNameHash() const { return m_uNameHash; }
    Tevra_UI_Layout* GetLayout() const { return m_pxLayout; }
    Tevra_UI_Element* GetParent() const { return m_pxParent; }
    Tevra_UI_Element* GetFirstChild() const { return m_pxFirstChild; }
    Tevra_UI_Element* GetNextSibling() const { return m_pxNextSibling; }

    // x, y, w, h in the parent's units.
    const f32* GetRect() const { return m_afRect; }
    void SetRect(const f32* pfRect);
    void SetPosition(f32 fX, f32 fY);
    void SetPositionInPixels(f32 fX, f32 fY);
    // x, y, w, h in pixels, brought up to date first.
    const f32* GetAbsoluteRect();
    // Absolute size over rect size, (1, 1) where the rect's size is not positive.
    void GetScale(f32& rfX, f32& rfY);
    // Returns the previous visibility.
    bool SetVisible(bool bVisible);
    bool IsVisible() const { return (m_uFlags & FLAG_VISIBLE) != 0; }
    void SetAlpha(f32 fAlpha);
    f32 GetAlpha() const { return static_cast<f32>(m_uColour >> 24) / 255.0f; }
    void SetColour(u32 uColour, bool bWithAlpha);
    void SetColourRGB(f32 fRed, f32 fGreen, f32 fBlue);
    u32 GetColour() const { return m_uColour; }
    u32 GetDrawColour() const;
    u32 GetFlags() const { return m_uFlags; }
    s32 GetAnchorType() const { return m_iAnchorType; }
    s32 GetBlendMode() const { return m_iBlendMode; }

    // Brings the absolute rect up to date (parents first); the root is placed by its own draw.
    void UpdateLayout();
    // Marks this element and every descendant for a new layout pass.
    void MarkDirty();

protected:
    explicit Tevra_UI_Element(Tevra_UI_Layout& rxLayout) : m_pxLayout(&rxLayout) {}
    // The colour a layout-alpha and inheritance apply to (the draw colour and a gauge's empty colour).
    u32 ApplyDrawRules(u32 uColour, bool bParentChannels) const;
    // The children's scale, from this element's absolute and own sizes.
    void GetOwnScale(f32& rfX, f32& rfY) const;
    void DrawQuad(f32 fX, f32 fY, f32 fWidth, f32 fHeight, f32 fU0, f32 fU1, f32 fV0, f32 fV1, u32 uColour,
                  s32 iTexture) const;

    Tevra_String m_xName;
    u32 m_uNameHash = 0;
    Tevra_UI_Layout* m_pxLayout;
    Tevra_UI_Element* m_pxParent = nullptr;
    Tevra_UI_Element* m_pxFirstChild = nullptr;
    Tevra_UI_Element* m_pxNextSibling = nullptr;
    f32 m_afRect[4] = {0.0f, 0.0f, 64.0f, 64.0f};
    f32 m_afAnchor[2] = {0.0f, 0.0f};
    s32 m_iAnchorType = 0;
    s32 m_iBlendMode = 1;
    u32 m_uColour = 0xFFFFFFFFu;
    u32 m_uFlags = FLAG_VISIBLE | FLAG_VISIBLE_STORED;
    f32 m_afAbsoluteRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 m_afAbsoluteAnchor[2] = {0.0f, 0.0f};
    bool m_bLayoutDirty = true;

private:
    void ReadBaseProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode);
};

// Texture coordinates in the order u0, u1, v0, v1.
struct Tevra_UI_TexCoords
{
    f32 afUV[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Reads a property node ("u0" 0, "u1" 0, "v0" 1, "v1" 1); negative pairs are raised by whole steps of 1.
    void Read(Tevra_UI_TXMLReader& rxReader, s32 iNode, const char* pcChild);
};

// The texture of a "texture" property node's "relative" name, -1 without one.
s32 Tevra_UI_ReadTexture(Tevra_UI_TXMLReader& rxReader, s32 iNode);
// The colour of a node's "r", "g", "b" (0..255) and "alpha" (0..1) attributes.
u32 Tevra_UI_ReadColour(Tevra_UI_TXMLReader& rxReader, s32 iNode);

class Tevra_UI_Root : public Tevra_UI_Element
{
public:
    explicit Tevra_UI_Root(Tevra_UI_Layout& rxLayout) : Tevra_UI_Element(rxLayout) {}
    void ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode) override;
    s32 GetType() const override { return TYPE_ROOT; }
    void Draw() override;
    // The text of the layout's page, "!NO TEXT PAGE!" without a page (null when the page lacks the ID).
    const char16_t* GetPageText(s32 iTextID) const;
    // A narrow copy of it (each character cut to 8 bits) into a buffer of uSize bytes.
    void GetPageTextNarrow(s32 iTextID, char* pcBuffer, u32 uSize) const;
    Tevra_LocalisedText_Page* GetTextPage() const { return m_pxTextPage; }
    // Places the root over the whole screen of that size (done by each draw).
    void PlaceOnScreen(s32 iWidth, s32 iHeight);

private:
    Tevra_LocalisedText_Page* m_pxTextPage = nullptr;
    s32 m_iScreenWidth = 0;
    s32 m_iScreenHeight = 0;
};

class Tevra_UI_Group : public Tevra_UI_Element
{
public:
    explicit Tevra_UI_Group(Tevra_UI_Layout& rxLayout) : Tevra_UI_Element(rxLayout) {}
    s32 GetType() const override { return TYPE_GROUP; }
};

class Tevra_UI_Plain : public Tevra_UI_Element
{
public:
    explicit Tevra_UI_Plain(Tevra_UI_Layout& rxLayout) : Tevra_UI_Element(rxLayout) {}
    s32 GetType() const override { return TYPE_PLAIN; }
    void Draw() override;
};

class Tevra_UI_Image : public Tevra_UI_Element
{
public:
    explicit Tevra_UI_Image(Tevra_UI_Layout& rxLayout) : Tevra_UI_Element(rxLayout) {}
    void ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode) override;
    s32 GetType() const override { return TYPE_IMAGE; }
    void Draw() override;
    s32 GetTexture() const { return m_iTexture; }
    void SetTexture(s32 iTexture) { m_iTexture = iTexture; }
    const Tevra_UI_TexCoords& GetTexCoords() const { return m_xTexCoords; }

protected:
    s32 m_iTexture = -1;
    Tevra_UI_TexCoords m_xTexCoords;
};

class Tevra_UI_RotScaleImage : public Tevra_UI_Image
{
public:
    explicit Tevra_UI_RotScaleImage(Tevra_UI_Layout& rxLayout) : Tevra_UI_Image(rxLayout) {}
    void ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode) override;
    s32 GetType() const override { return TYPE_ROTSCALEIMAGE; }
    void Draw() override;
    void SetAngle(f32 fDegrees) { m_fAngle = fDegrees; }
    void SetScale(f32 fX, f32 fY)
    {
        m_fXScale = fX;
        m_fYScale = fY;
    }

private:
    f32 m_fPivotX = 1.0f;
    f32 m_fPivotY = 1.0f;
    f32 m_fXScale = 1.0f;
    f32 m_fYScale = 1.0f;
    f32 m_fAngle = 0.0f;
    f32 m_fTextureWidth = 1.0f;
    f32 m_fTextureHeight = 1.0f;
};

class Tevra_UI_Gauge : public Tevra_UI_Element
{
public:
    explicit Tevra_UI_Gauge(Tevra_UI_Layout& rxLayout) : Tevra_UI_Element(rxLayout) {}
    void ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode) override;
    s32 GetType() const override { return TYPE_GAUGE; }
    void GetChildOrigin(f32& rfX, f32& rfY) const override;
    void Draw() override;
    // The filled share val / steps, kept within 0..1; 0 for a gauge of no steps.
    f32 GetFraction() const;
    void SetValue(s32 iValue);
    s32 GetValue() const { return m_iValue; }
    s32 GetSteps() const { return m_iSteps; }
    s32 GetDirection() const { return m_iDirection; }

private:
    s32 m_iTexture = -1;
    Tevra_UI_TexCoords m_xTexCoords;
    Tevra_UI_TexCoords m_xEmptyTexCoords;
    s32 m_iSteps = 100;
    s32 m_iValue = 50;
    s32 m_iDirection = 1;
    bool m_bEmptyVisible = false;
    u32 m_uEmptyColour = 0xFFFFFFFFu;
};

class Tevra_UI_FrameImage : public Tevra_UI_Element
{
public:
    explicit Tevra_UI_FrameImage(Tevra_UI_Layout& rxLayout) : Tevra_UI_Element(rxLayout) {}
    void ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode) override;
    s32 GetType() const override { return TYPE_FRAME; }
    void Draw() override;

private:
    s32 m_iTexture = -1;
    Tevra_UI_TexCoords m_xOuter;
    Tevra_UI_TexCoords m_xInner;
    f32 m_fBorderScale = 1.0f;
    f32 m_fTextureWidth = 64.0f;
    f32 m_fTextureHeight = 64.0f;
};

class Tevra_UI_TextElement : public Tevra_UI_Element
{
public:
    explicit Tevra_UI_TextElement(Tevra_UI_Layout& rxLayout) : Tevra_UI_Element(rxLayout) {}
    ~Tevra_UI_TextElement() override;
    void ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode) override;
    s32 GetType() const override { return TYPE_TEXT; }
    void OnLayoutChanged() override { m_bRefit = true; }
    void Draw() override;

    void SetText(const char* pcText);
    void SetText(const char16_t* pwcText);
    const char16_t* GetText() const { return m_pwcText; }
    s32 GetTextID() const { return m_iTextID; }
    s32 GetFont() const { return m_iFont; }
    void SetFont(s32 iFont) { m_iFont = iFont; }
    u32 GetFormatFlags() const { return m_uFormatFlags; }
    // The shadow's alpha for a drawing alpha: none below 165.
    static u32 GetShadowAlpha(u32 uAlpha);

private:
    // Makes room for uLength characters and the terminator in the owned buffer.
    bool Reserve(u32 uLength, u32 uSpare);

    s32 m_iFont = 0;
    u32 m_uFontHash = 0;
    f32 m_fFontScale = 1.0f;
    f32 m_fVerticalOffset = 0.0f;
    s32 m_iTextID = -1;
    const char16_t* m_pwcText = nullptr; // the owned buffer or a text page's text
    char16_t* m_pwcOwned = nullptr;
    u32 m_uCapacity = 0;
    s32 m_iDropShadow = 0;
    s32 m_iAlign = 0;
    u32 m_uFormatFlags = 0x44;
    f32 m_fScaleValue = 1.0f;
    bool m_bRefit = true;
};
