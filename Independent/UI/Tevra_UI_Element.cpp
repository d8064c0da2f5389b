/*
 * Builds a tree of screen elements from the nodes of a layout, works out where each one lies in
 * pixels and draws the different kinds. Create makes an element by its type name, reads its
 * properties, links it under its parent and repeats this for the child elements. Placement is
 * lazy: a change marks a whole subtree dirty, and UpdateLayout later resolves an element after its
 * parent, starting from the root's rectangle, which is the screen. The Draw methods of the visible
 * kinds read the stored absolute rectangle as it stands, so the layout has to be updated before
 * they run. Their colours, except the plain element's, pass through ApplyDrawRules, which brings
 * in the parent's colour and the layout's alpha.
 */
#include "Independent/UI/Tevra_UI_Element.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "Independent/UI/Tevra_UI_TXMLReader.h"

#include <cmath>
#include <cstring>

namespace
{
// Cuts the fraction off, so 127.5 becomes 127. The negated test also sends NaN to 0, and the upper
// limit is applied before the cast because converting an out-of-range float to an integer is
// undefined.
u32 ClampByte(f32 fValue)
{
    if (!(fValue > 0.0f))
        return 0;
    return fValue >= 255.0f ? 255u : static_cast<u32>(fValue);
}

u32 ClampChannel(s32 iValue)
{
    return iValue < 0 ? 0u : (iValue > 255 ? 255u : static_cast<u32>(iValue));
}

// A blend mode of the layout: 1 gives the additive preset, 2 the multiplying one, anything else alpha blending.
s32 BlendFromLayout(s32 iMode)
{
    return iMode == 1 ? 5 : (iMode == 2 ? 6 : 1);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Shared readers of property nodes
// ---------------------------------------------------------------------------------------------------------------
void Tevra_UI_TexCoords::Read(Tevra_UI_TXMLReader& rxReader, s32 iNode, const char* pcChild)
{
    // Without the child node the coordinates keep the values they had before the call. When it is
    // there, afUV is filled in the order u0, u1, v0, v1, so each pair below is one axis.
    const s32 iChild = rxReader.FindChild(iNode, pcChild);
    if (iChild == Tevra_UI_TXMLReader::NO_NODE)
        return;
    afUV[0] = rxReader.GetFloat(iChild, "u0", 0.0f);
    afUV[1] = rxReader.GetFloat(iChild, "u1", 0.0f);
    afUV[2] = rxReader.GetFloat(iChild, "v0", 1.0f);
    afUV[3] = rxReader.GetFloat(iChild, "v1", 1.0f);
    // Negative coordinates are moved up by whole textures; the steps are counted so a huge value cannot spin.
    for (u32 uPair = 0; uPair < 2; ++uPair)
    {
        f32& rfFirst = afUV[uPair * 2];
        f32& rfSecond = afUV[uPair * 2 + 1];
        if (!std::isfinite(rfFirst) || !std::isfinite(rfSecond))
        {
            // One bad value replaces both ends of the axis, as the pair is only meaningful
            // together; the whole texture is shown along that axis.
            rfFirst = 0.0f;
            rfSecond = 1.0f;
            continue;
        }
        const f32 fLowest = rfFirst < rfSecond ? rfFirst : rfSecond;
        if (fLowest < 0.0f)
        {
            // Both ends move by the same whole number, which keeps their distance and direction:
            // -1.25 and 0.75 need two steps and become 0.75 and 2.75.
            const f32 fSteps = std::ceil(-fLowest);
            rfFirst += fSteps;
            rfSecond += fSteps;
        }
    }
}

s32 Tevra_UI_ReadTexture(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    const char* pcName = rxReader.GetChildText(iNode, "texture", "relative", "");
    const std::size_t uLength = std::strlen(pcName);
    // This also covers a missing texture node, whose default is the empty name. The result -1
    // stands for no texture found.
    if (uLength < 6)
        return -1;
    // Names are written from the game's graphics folder; the registry knows them from just after it.
    for (std::size_t uStart = 0; uStart < 2; ++uStart)
        if (uLength >= uStart + 9 && std::strncmp(pcName + uStart, "graphics\\", 9) == 0)
        {
            pcName += uStart + 9;
            break;
        }
    return Tevra_TextureManagement::FindTexture(Tevra_HashNameNoExtension(pcName));
}

// Packs the colour as alpha, red, green, blue from the top byte down. The three colour channels
// are integers from 0 to 255, but alpha is a fraction: r 255, g 128, b 0 and alpha 0.5 give
// 0x7FFF8000.
u32 Tevra_UI_ReadColour(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    const u32 uRed = ClampChannel(rxReader.GetInteger(iNode, "r", 255));
    const u32 uGreen = ClampChannel(rxReader.GetInteger(iNode, "g", 255));
    const u32 uBlue = ClampChannel(rxReader.GetInteger(iNode, "b", 255));
    const u32 uAlpha = ClampByte(rxReader.GetFloat(iNode, "alpha", 1.0f) * 255.0f);
    return (uAlpha << 24) | (uRed << 16) | (uGreen << 8) | uBlue;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_UI_Element
// ---------------------------------------------------------------------------------------------------------------
Tevra_UI_Element::~Tevra_UI_Element()
{
    // The children's chain is freed in a loop: a long row of siblings costs no stack.
    Tevra_UI_Element* pxChild = m_pxFirstChild;
    // The next sibling is read before the delete, since the link goes with the node. Each child
    // frees its own children in turn, so the recursion is only as deep as the tree.
    while (pxChild)
    {
        Tevra_UI_Element* pxNext = pxChild->m_pxNextSibling;
        pxChild->m_pxNextSibling = nullptr;
        TEVRA_DELETE(pxChild);
        pxChild = pxNext;
    }
}

// Empty by default, so that a type with nothing beyond the base properties needs no override.
void Tevra_UI_Element::ReadOwnProperties(Tevra_UI_TXMLReader&, s32)
{
}

// Makes the element for one node and, by recursion, its descendants. A parent's destructor frees
// the elements linked below it, while the element created without a parent belongs to the caller.
// An unrecognised type gives a Tevra_UI_Plain instead of a failure, so its children are still
// built. If an allocation gives null, that node's subtree is left out and its siblings go on.
Tevra_UI_Element* Tevra_UI_Element::Create(Tevra_UI_Layout& rxLayout, Tevra_UI_TXMLReader& rxReader, s32 iNode,
                                           Tevra_UI_Element* pxParent)
{
    const char* pcType = rxReader.GetText(iNode, "type", "");
    Tevra_UI_Element* pxElement = nullptr;
    if (Tevra_String::Equals(pcType, "root", true))
        pxElement = TEVRA_NEW Tevra_UI_Root(rxLayout);
    else if (Tevra_String::Equals(pcType, "group", true))
        pxElement = TEVRA_NEW Tevra_UI_Group(rxLayout);
    else if (Tevra_String::Equals(pcType, "image", true))
        pxElement = TEVRA_NEW Tevra_UI_Image(rxLayout);
    else if (Tevra_String::Equals(pcType, "text", true))
        pxElement = TEVRA_NEW Tevra_UI_TextElement(rxLayout);
    else if (Tevra_String::Equals(pcType, "rotscaleimage", true))
        pxElement = TEVRA_NEW Tevra_UI_RotScaleImage(rxLayout);
    else if (Tevra_String::Equals(pcType, "frame", true))
        pxElement = TEVRA_NEW Tevra_UI_FrameImage(rxLayout);
    else if (Tevra_String::Equals(pcType, "gauge", true))
        pxElement = TEVRA_NEW Tevra_UI_Gauge(rxLayout);
    else
        pxElement = TEVRA_NEW Tevra_UI_Plain(rxLayout);
    if (!pxElement)
        return nullptr;

    // The name comes before the properties because a text element prints it when it reports a
    // missing string.
    pxElement->m_xName = rxReader.GetText(iNode, "name", "");
    pxElement->m_uNameHash = Tevra_HashName(pxElement->m_xName.GetTextOrEmpty());
    pxElement->ReadBaseProperties(rxReader, iNode);
    pxElement->m_bLayoutDirty = true;
    pxElement->ReadOwnProperties(rxReader, iNode);
    rxLayout.CountElement();

    // The parent is linked only after the properties are read, so a ReadOwnProperties override
    // cannot rely on it.
    pxElement->m_pxParent = pxParent;
    if (pxParent)
    {
        // Appends at the end of the sibling chain, which keeps the children in the order of the
        // layout. Walking a pointer to the link handles the first child and later ones alike.
        Tevra_UI_Element** ppxLink = &pxParent->m_pxFirstChild;
        while (*ppxLink)
            ppxLink = &(*ppxLink)->m_pxNextSibling;
        *ppxLink = pxElement;
    }

    // The reader has checked that the tree has no cycle and is at most 64 deep, so this recursion ends.
    const u32 uChildren = rxReader.GetChildCount(iNode);
    for (u32 u = 0; u < uChildren; ++u)
    {
        const s32 iChild = rxReader.GetChild(iNode, u);
        // The other child nodes, such as "rect" or "colour", hold properties and were read above
        // by name.
        if (Tevra_String::Equals(rxReader.GetNodeName(iChild), "UIElement", true))
            Create(rxLayout, rxReader, iChild, pxElement);
    }
    return pxElement;
}

// A missing block leaves its node index at NO_NODE, which is still passed to the reader; the code
// counts on getting the default back. An element without a "rect" is thus 64 by 64 at its parent's
// origin.
void Tevra_UI_Element::ReadBaseProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    const s32 iRect = rxReader.FindChild(iNode, "rect");
    m_afRect[0] = rxReader.GetFloat(iRect, "x", 0.0f);
    m_afRect[1] = rxReader.GetFloat(iRect, "y", 0.0f);
    m_afRect[2] = rxReader.GetFloat(iRect, "w", 64.0f);
    m_afRect[3] = rxReader.GetFloat(iRect, "h", 64.0f);

    const s32 iAnchor = rxReader.FindChild(iNode, "anchor");
    m_afAnchor[0] = rxReader.GetFloat(iAnchor, "x", 0.0f);
    m_afAnchor[1] = rxReader.GetFloat(iAnchor, "y", 0.0f);
    const s32 iAnchorType = rxReader.GetInteger(iAnchor, "type", 0);
    // Anything but 1 and 2 becomes 0, the plain scaling that UpdateLayout has as its default case.
    m_iAnchorType = (iAnchorType == 1 || iAnchorType == 2) ? iAnchorType : 0;

    const s32 iColour = rxReader.FindChild(iNode, "colour");
    m_uColour = iColour == Tevra_UI_TXMLReader::NO_NODE ? 0xFFFFFFFFu : Tevra_UI_ReadColour(rxReader, iColour);

    const s32 iRender = rxReader.FindChild(iNode, "render");
    m_iBlendMode = BlendFromLayout(rxReader.GetInteger(iRender, "blendmode", 0));

    // The flags are rebuilt from nothing, and their attributes sit on different nodes: "inherit"
    // on the colour, "clip" on the anchor and "uvwrap" on the render node.
    m_uFlags = 0;
    if (rxReader.GetInteger(iColour, "inherit", 0) != 0)
        m_uFlags |= FLAG_INHERIT_COLOUR;
    if (rxReader.GetInteger(iAnchor, "clip", 0) != 0)
        m_uFlags |= FLAG_CLIP;
    if (rxReader.GetInteger(iRender, "uvwrap", 0) != 0)
        m_uFlags |= FLAG_UV_WRAP;
    // Both bits start out equal. SetVisible changes only FLAG_VISIBLE, so the stored bit still
    // tells what the layout asked for.
    if (!rxReader.GetBoolean(iNode, "hidden", false))
        m_uFlags |= FLAG_VISIBLE | FLAG_VISIBLE_STORED;
}

// The point from which the children's coordinates count, here the top left corner. The gauge
// overrides it to make its children follow the fill.
void Tevra_UI_Element::GetChildOrigin(f32& rfX, f32& rfY) const
{
    rfX = m_afAbsoluteRect[0];
    rfY = m_afAbsoluteRect[1];
}

// The whole subtree is marked because a child's rectangle is derived from its parent's scale and
// origin. UpdateLayout depends on this: it takes a clean element as proof that nothing above it
// has changed.
void Tevra_UI_Element::MarkDirty()
{
    m_bLayoutDirty = true;
    OnLayoutChanged();
    for (Tevra_UI_Element* pxChild = m_pxFirstChild; pxChild; pxChild = pxChild->m_pxNextSibling)
        pxChild->MarkDirty();
}

void Tevra_UI_Element::SetRect(const f32* pfRect)
{
    for (u32 u = 0; u < 4; ++u)
        m_afRect[u] = pfRect[u];
    MarkDirty();
}

void Tevra_UI_Element::SetPosition(f32 fX, f32 fY)
{
    m_afRect[0] = fX;
    m_afRect[1] = fY;
    MarkDirty();
}

// Converts pixels to layout units by dividing by the element's own scale. An element 64 units wide
// and shown 128 pixels wide has scale 2, so a position of 100 pixels is stored as 50.
void Tevra_UI_Element::SetPositionInPixels(f32 fX, f32 fY)
{
    f32 fScaleX = 1.0f;
    f32 fScaleY = 1.0f;
    GetScale(fScaleX, fScaleY);
    SetPosition(fX / fScaleX, fY / fScaleY);
}

// The scale is the shown size over the layout size, or 1 where the layout size is not positive,
// which avoids a division by zero. It uses the rectangle last computed; GetScale is the variant
// that updates the layout first.
void Tevra_UI_Element::GetOwnScale(f32& rfX, f32& rfY) const
{
    rfX = m_afRect[2] > 0.0f ? m_afAbsoluteRect[2] / m_afRect[2] : 1.0f;
    rfY = m_afRect[3] > 0.0f ? m_afAbsoluteRect[3] / m_afRect[3] : 1.0f;
}

const f32* Tevra_UI_Element::GetAbsoluteRect()
{
    UpdateLayout();
    return m_afAbsoluteRect;
}

void Tevra_UI_Element::GetScale(f32& rfX, f32& rfY)
{
    UpdateLayout();
    GetOwnScale(rfX, rfY);
}

void Tevra_UI_Element::UpdateLayout()
{
    // The root has no parent and returns here; PlaceOnScreen sets its rectangle instead.
    if (!m_bLayoutDirty || !m_pxParent)
        return;
    // The parent must be resolved first, as its scale and child origin are read from its absolute
    // rectangle just below.
    m_pxParent->UpdateLayout();
    f32 fScaleX = 1.0f;
    f32 fScaleY = 1.0f;
    m_pxParent->GetOwnScale(fScaleX, fScaleY);
    f32 fOriginX = 0.0f;
    f32 fOriginY = 0.0f;
    m_pxParent->GetChildOrigin(fOriginX, fOriginY);

    // The anchor point itself scales with the parent in every mode; the modes differ in how the
    // offset from it and the size are treated.
    m_afAbsoluteAnchor[0] = m_afAnchor[0] * fScaleX + fOriginX;
    m_afAbsoluteAnchor[1] = m_afAnchor[1] * fScaleY + fOriginY;
    switch (m_iAnchorType)
    {
    case 1:
        // The offset from the anchor and the size count as pixels and do not scale. With parent
        // scale 2, origin 0, anchor 100 and x 110, the anchor lands at 200 and the element at 210,
        // while a width of 64 stays 64. The position is cut to whole pixels.
        m_afAbsoluteRect[0] = std::trunc(m_afAbsoluteAnchor[0] + (m_afRect[0] - m_afAnchor[0]));
        m_afAbsoluteRect[1] = std::trunc(m_afAbsoluteAnchor[1] + (m_afRect[1] - m_afAnchor[1]));
        m_afAbsoluteRect[2] = m_afRect[2];
        m_afAbsoluteRect[3] = m_afRect[3];
        break;
    case 2:
    {
        // As in type 1 the element hangs on its scaled anchor, but offset and size are multiplied
        // by the layout's scale and the parent's. A layout scale of 0.75 and parent scale of 2
        // turn an offset of 10 into 15 and a width of 64 into 96. Only the position is cut to
        // whole pixels.
        const f32 fKX = m_pxLayout->GetScaleX();
        const f32 fKY = m_pxLayout->GetScaleY();
        m_afAbsoluteRect[0] = std::trunc((m_afRect[0] - m_afAnchor[0]) * fKX * fScaleX + m_afAbsoluteAnchor[0]);
        m_afAbsoluteRect[1] = std::trunc((m_afRect[1] - m_afAnchor[1]) * fKY * fScaleY + m_afAbsoluteAnchor[1]);
        m_afAbsoluteRect[2] = fKX * fScaleX * m_afRect[2];
        m_afAbsoluteRect[3] = fKY * fScaleY * m_afRect[3];
        break;
    }
    default:
        // Position and size simply scale with the parent, without rounding: at scale 2 and origin
        // 0, x 110 becomes 220 and a width of 64 becomes 128. The anchor has no influence here.
        m_afAbsoluteRect[0] = m_afRect[0] * fScaleX + fOriginX;
        m_afAbsoluteRect[1] = m_afRect[1] * fScaleY + fOriginY;
        m_afAbsoluteRect[2] = m_afRect[2] * fScaleX;
        m_afAbsoluteRect[3] = m_afRect[3] * fScaleY;
        break;
    }
    m_bLayoutDirty = false;
}

// Returns the visibility from before the call, so a caller can put it back. Nothing is marked
// dirty, since hiding does not move the element or its children.
bool Tevra_UI_Element::SetVisible(bool bVisible)
{
    const bool bWas = IsVisible();
    if (bVisible)
        m_uFlags |= FLAG_VISIBLE;
    else
        m_uFlags &= ~FLAG_VISIBLE;
    return bWas;
}

void Tevra_UI_Element::SetAlpha(f32 fAlpha)
{
    m_uColour = (m_uColour & 0x00FFFFFFu) | (ClampByte(fAlpha * 255.0f) << 24);
}

// Without bWithAlpha the present alpha is kept and the top byte of uColour is ignored.
void Tevra_UI_Element::SetColour(u32 uColour, bool bWithAlpha)
{
    m_uColour = bWithAlpha ? uColour : ((m_uColour & 0xFF000000u) | (uColour & 0x00FFFFFFu));
}

void Tevra_UI_Element::SetColourRGB(f32 fRed, f32 fGreen, f32 fBlue)
{
    const auto Channel = [](f32 f) { return ClampByte((f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f)) * 255.0f); };
    m_uColour = (m_uColour & 0xFF000000u) | (Channel(fRed) << 16) | (Channel(fGreen) << 8) | Channel(fBlue);
}

// Turns an element's colour into the one to draw with. An inheriting element is multiplied by its
// parent's draw colour; any other takes the layout's alpha.
u32 Tevra_UI_Element::ApplyDrawRules(u32 uColour, bool bParentChannels) const
{
    if (bParentChannels && (m_uFlags & FLAG_INHERIT_COLOUR) && m_pxParent)
    {
        // The parent's colour comes from the same rules, so the layout's alpha has already entered
        // at the nearest ancestor that does not inherit. Returning early keeps it from being
        // applied twice.
        const u32 uParent = m_pxParent->GetDrawColour();
        u32 uResult = 0;
        // Each of the four channels is multiplied as a fraction of 255, alpha included: 128 under
        // a parent's 128 gives 64.
        for (u32 uShift = 0; uShift < 32; uShift += 8)
            uResult |= ((((uParent >> uShift) & 0xFFu) * ((uColour >> uShift) & 0xFFu)) / 255u) << uShift;
        return uResult;
    }
    const f32 fLayoutAlpha = m_pxLayout->GetAlpha();
    // At exactly 1 the step is skipped, because dividing by 256 would turn an alpha of 255 into
    // 254. A layout alpha of 0.5 becomes 127 and brings 255 down to 126.
    if (fLayoutAlpha != 1.0f)
    {
        const u32 uLayoutAlpha = ClampByte(fLayoutAlpha * 255.0f);
        const u32 uAlpha = ((uColour >> 24) * uLayoutAlpha) / 256u;
        uColour = (uColour & 0x00FFFFFFu) | (uAlpha << 24);
    }
    return uColour;
}

u32 Tevra_UI_Element::GetDrawColour() const
{
    return ApplyDrawRules(m_uColour, true);
}

// Takes the texture coordinates as two edges per axis, while the quad wants a start and an extent:
// 0.25 to 0.75 is passed on as 0.25 and 0.5.
void Tevra_UI_Element::DrawQuad(f32 fX, f32 fY, f32 fWidth, f32 fHeight, f32 fU0, f32 fU1, f32 fV0, f32 fV1,
                                u32 uColour, s32 iTexture) const
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(fX, fY, fWidth, fHeight);
    xQuad.SetTextureRectangle(fU0, fV0, fU1 - fU0, fV1 - fV0);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = iTexture;
    xQuad.m_iBlend = m_iBlendMode;
    xQuad.Render(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Root, plain element
// ---------------------------------------------------------------------------------------------------------------
void Tevra_UI_Root::ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    m_pxLayout->SetName(rxReader.GetText(iNode, "name", "[noname]"));
    // A root without a "strings" node sets no page, and GetPageText then answers with its
    // placeholder.
    const char* pcPage = rxReader.GetChildText(iNode, "strings", "page", nullptr);
    if (pcPage)
        m_pxTextPage = Tevra_LocalisedText::FindPage(Tevra_HashName(pcPage));
}

void Tevra_UI_Root::PlaceOnScreen(s32 iWidth, s32 iHeight)
{
    // Draw calls this each time, so an unchanged size must stop here or the whole tree would be
    // marked dirty again.
    if (iWidth == m_iScreenWidth && iHeight == m_iScreenHeight)
        return;
    m_iScreenWidth = iWidth;
    m_iScreenHeight = iHeight;
    // Only the absolute rectangle follows the screen. m_afRect keeps the layout's design size, and
    // the ratio of the two is the scale the children get: a design width of 640 on a screen 1280
    // wide gives 2.
    m_afAbsoluteRect[0] = 0.0f;
    m_afAbsoluteRect[1] = 0.0f;
    m_afAbsoluteRect[2] = static_cast<f32>(iWidth);
    m_afAbsoluteRect[3] = static_cast<f32>(iHeight);
    MarkDirty();
}

// Shows nothing itself, but notices a changed screen size. The other elements have to be placed
// after this call, or they would still use the old size.
void Tevra_UI_Root::Draw()
{
    PlaceOnScreen(Tevra_Render::GetScreenWidth(), Tevra_Render::GetScreenHeight());
}

// Without a page this gives a visible placeholder, while an id outside the page gives null, so
// callers can tell the two apart and must expect null.
const char16_t* Tevra_UI_Root::GetPageText(s32 iTextID) const
{
    if (!m_pxTextPage)
        return u"!NO TEXT PAGE!";
    if (iTextID < 0 || static_cast<u32>(iTextID) >= m_pxTextPage->GetNumStrings())
        return nullptr;
    return m_pxTextPage->GetText(iTextID);
}

// Keeps the low byte of each character, so text up to U+00FF comes through unchanged. The buffer
// is always terminated when it has any room: longer text is cut at uSize - 1 characters, and a
// null text gives an empty string.
void Tevra_UI_Root::GetPageTextNarrow(s32 iTextID, char* pcBuffer, u32 uSize) const
{
    if (!pcBuffer || uSize == 0)
        return;
    const char16_t* pwcText = GetPageText(iTextID);
    u32 u = 0;
    for (; pwcText && pwcText[u] && u + 1 < uSize; ++u)
        pcBuffer[u] = static_cast<char>(pwcText[u] & 0xFF);
    pcBuffer[u] = 0;
}

void Tevra_UI_Plain::Draw()
{
    // The colour is fixed, a white with alpha 32 of 255, so neither the element's colour nor the
    // layout's alpha affects it.
    DrawQuad(m_afAbsoluteRect[0], m_afAbsoluteRect[1], m_afAbsoluteRect[2], m_afAbsoluteRect[3], 0.0f, 1.0f, 0.0f,
             1.0f, 0x20FFFFFFu, Tevra_Quad2D::TEXTURE_NONE);
}

// ---------------------------------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------------------------------
void Tevra_UI_Image::ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    m_xTexCoords.Read(rxReader, iNode, "texcoords");
    m_iTexture = Tevra_UI_ReadTexture(rxReader, iNode);
}

void Tevra_UI_Image::Draw()
{
    const f32* pfUV = m_xTexCoords.afUV;
    // The quad starts half a pixel left of and above the layout position, at 99.5 for 100; its
    // size does not change.
    DrawQuad(m_afAbsoluteRect[0] - 0.5f, m_afAbsoluteRect[1] - 0.5f, m_afAbsoluteRect[2], m_afAbsoluteRect[3], pfUV[0],
             pfUV[1], pfUV[2], pfUV[3], GetDrawColour(), m_iTexture);
}

void Tevra_UI_RotScaleImage::ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    Tevra_UI_Image::ReadOwnProperties(rxReader, iNode);
    // The texture's size is taken from the layout, not from the texture found, so the values there
    // decide how large the picture is drawn.
    const s32 iTexture = rxReader.FindChild(iNode, "texture");
    m_fTextureWidth = rxReader.GetFloat(iTexture, "width", 1.0f);
    m_fTextureHeight = rxReader.GetFloat(iTexture, "height", 1.0f);
    const s32 iRotScale = rxReader.FindChild(iNode, "rotscale");
    m_fAngle = rxReader.GetFloat(iRotScale, "angle", 0.0f);
    m_fXScale = rxReader.GetFloat(iRotScale, "xscale", 1.0f);
    m_fYScale = rxReader.GetFloat(iRotScale, "yscale", 1.0f);
    m_fPivotX = rxReader.GetFloat(iRotScale, "xpivot", 1.0f);
    m_fPivotY = rxReader.GetFloat(iRotScale, "ypivot", 1.0f);
}

// Builds the four corners in texture pixels around the pivot, turns them, scales them to the
// screen and moves them to the rectangle's centre. The rectangle supplies only the centre and the
// scale, not the picture's size.
void Tevra_UI_RotScaleImage::Draw()
{
    f32 fScaleX = 1.0f;
    f32 fScaleY = 1.0f;
    GetOwnScale(fScaleX, fScaleY);
    const f32 fCentreX = std::round(m_afAbsoluteRect[0] + m_afAbsoluteRect[2] * 0.5f);
    const f32 fCentreY = std::round(m_afAbsoluteRect[1] + m_afAbsoluteRect[3] * 0.5f);
    const f32* pfUV = m_xTexCoords.afUV;
    // For a texture 64 wide, coordinates from 0 to 1, a pivot of 32 and a scale of 1, the edges
    // lie at -32 and 32.
    const f32 fLeft = (m_fTextureWidth * pfUV[0] - m_fPivotX) * m_fXScale;
    const f32 fRight = (m_fTextureWidth * pfUV[1] - m_fPivotX) * m_fXScale;
    const f32 fTop = (m_fTextureHeight * pfUV[2] - m_fPivotY) * m_fYScale;
    const f32 fBottom = (m_fTextureHeight * pfUV[3] - m_fPivotY) * m_fYScale;
    const f32 afPX[4] = {fLeft, fRight, fRight, fLeft};
    const f32 afPY[4] = {fTop, fTop, fBottom, fBottom};
    // Degrees become radians, with the sign turned for the formula below. With y pointing down, a
    // positive angle turns clockwise: at 90 degrees the point (32, 0) goes to (0, 32), below the
    // centre.
    const f32 fAngle = -m_fAngle * 3.14159265f / 180.0f;
    const f32 fSin = std::sin(fAngle);
    const f32 fCos = std::cos(fAngle);
    // Half a texel, added to every corner's coordinates; a texture size of 0 gives no shift
    // instead of a division by zero.
    const f32 fHalfU = m_fTextureWidth != 0.0f ? 0.5f / m_fTextureWidth : 0.0f;
    const f32 fHalfV = m_fTextureHeight != 0.0f ? 0.5f / m_fTextureHeight : 0.0f;
    const f32 afU[4] = {pfUV[0], pfUV[1], pfUV[1], pfUV[0]};
    const f32 afV[4] = {pfUV[2], pfUV[2], pfUV[3], pfUV[3]};
    Tevra_Quad2D xQuad = {};
    for (u32 u = 0; u < 4; ++u)
    {
        // The screen scale is applied after the rotation, so unequal scales stretch the picture
        // along the screen's axes, not along its own.
        xQuad.m_afX[u] = (fSin * afPY[u] + fCos * afPX[u]) * fScaleX + fCentreX;
        xQuad.m_afY[u] = (fCos * afPY[u] - fSin * afPX[u]) * fScaleY + fCentreY;
        xQuad.m_afU[u] = afU[u] + fHalfU;
        xQuad.m_afV[u] = afV[u] + fHalfV;
    }
    // The corners were written directly rather than through SetRectangle, so the flag is set by
    // hand.
    xQuad.m_bPositionSet = true;
    const u32 uColour = GetDrawColour();
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = m_iTexture;
    xQuad.m_iBlend = m_iBlendMode;
    xQuad.Render(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Gauge
// ---------------------------------------------------------------------------------------------------------------
void Tevra_UI_Gauge::ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    m_xTexCoords.Read(rxReader, iNode, "texcoords");
    m_xEmptyTexCoords.Read(rxReader, iNode, "emptytexcoords");
    m_iTexture = Tevra_UI_ReadTexture(rxReader, iNode);
    const s32 iParams = rxReader.FindChild(iNode, "params");
    m_iSteps = rxReader.GetInteger(iParams, "steps", 100);
    m_iValue = rxReader.GetInteger(iParams, "val", 75);
    const s32 iDirection = rxReader.GetInteger(iParams, "direction", 0);
    // Directions 0 to 3 fill upward, downward, leftward and rightward; any other number is treated
    // as 0.
    m_iDirection = iDirection >= 0 && iDirection <= 3 ? iDirection : 0;
    const s32 iEmpty = rxReader.FindChild(iNode, "emptyarea");
    m_bEmptyVisible = rxReader.GetBoolean(iEmpty, "visible", false);
    m_uEmptyColour = Tevra_UI_ReadColour(rxReader, iEmpty);
}

// A gauge of no steps (or a value outside them) would divide by zero or draw outside itself: it shows empty, or
// full, instead.
f32 Tevra_UI_Gauge::GetFraction() const
{
    if (m_iSteps <= 0)
        return 0.0f;
    const f32 fFraction = static_cast<f32>(m_iValue) / static_cast<f32>(m_iSteps);
    return fFraction < 0.0f ? 0.0f : (fFraction > 1.0f ? 1.0f : fFraction);
}

// The children have to be placed again, because GetChildOrigin depends on the value. The value is
// stored as given, and GetFraction limits it when it is used.
void Tevra_UI_Gauge::SetValue(s32 iValue)
{
    m_iValue = iValue;
    MarkDirty();
}

// Shifts the children's origin with the fill. In directions 1 and 3 a child at 0 sits on the
// moving edge. In directions 0 and 2 it is a child placed at the gauge's full height or width that
// does: with a height of 200 and a fraction of 0.75 the origin moves up 150, so a child 200 below
// it lies at 50, where Draw makes its cut.
void Tevra_UI_Gauge::GetChildOrigin(f32& rfX, f32& rfY) const
{
    const f32 fFraction = GetFraction();
    rfX = m_afAbsoluteRect[0];
    rfY = m_afAbsoluteRect[1];
    switch (m_iDirection)
    {
    case 0:
        rfY -= m_afAbsoluteRect[3] * fFraction;
        break;
    case 1:
        rfY += m_afAbsoluteRect[3] * fFraction;
        break;
    case 2:
        rfX -= m_afAbsoluteRect[2] * fFraction;
        break;
    default:
        rfX += m_afAbsoluteRect[2] * fFraction;
        break;
    }
}

void Tevra_UI_Gauge::Draw()
{
    const f32 fFraction = GetFraction();
    const bool bFilledFirst = m_iDirection == 0 || m_iDirection == 2;
    // fShare is the part of the first quad and fLeft that of the second. At 75 of 100, direction 0
    // has fLeft 0.25 with the filled quad at the far end; direction 1 has fLeft 0.75 with the
    // filled quad at the near end.
    const f32 fShare = bFilledFirst ? fFraction : 1.0f - fFraction;
    const f32 fLeft = 1.0f - fShare;
    const u32 uColour = GetDrawColour();
    const u32 uEmptyColour = ApplyDrawRules(m_uEmptyColour, true);
    // The first quad covers the far part (from the cut to the end), the second the near part (start to cut).
    const Tevra_UI_TexCoords& rxFirst = bFilledFirst ? m_xTexCoords : m_xEmptyTexCoords;
    const Tevra_UI_TexCoords& rxSecond = bFilledFirst ? m_xEmptyTexCoords : m_xTexCoords;
    // The filled part is drawn in every direction, the empty one only if the layout made it
    // visible.
    const bool bDrawFirst = bFilledFirst || m_bEmptyVisible;
    const bool bDrawSecond = !bFilledFirst || m_bEmptyVisible;
    const u32 uFirstColour = bFilledFirst ? uColour : uEmptyColour;
    const u32 uSecondColour = bFilledFirst ? uEmptyColour : uColour;
    const f32 fX = m_afAbsoluteRect[0];
    const f32 fY = m_afAbsoluteRect[1];
    const f32 fW = m_afAbsoluteRect[2];
    const f32 fH = m_afAbsoluteRect[3];
    const f32* pfA = rxFirst.afUV;
    const f32* pfB = rxSecond.afUV;
    if (m_iDirection <= 1)
    {
        // The texture is cut at the same fraction as the rectangle, so the picture is uncovered
        // instead of squeezed. A height of 200 with fLeft 0.25 puts the cut at 50 and leaves 150
        // for the first quad.
        const f32 fCut = fH * fLeft;
        if (bDrawFirst)
            DrawQuad(fX - 0.5f, fY + fCut - 0.5f, fW, fH - fCut, pfA[0], pfA[1], pfA[2] + (pfA[3] - pfA[2]) * fLeft,
                     pfA[3], uFirstColour, m_iTexture);
        if (bDrawSecond)
            DrawQuad(fX, fY, fW, fCut, pfB[0], pfB[1], pfB[2], pfB[2] + (pfB[3] - pfB[2]) * fLeft, uSecondColour,
                     m_iTexture);
    }
    else
    {
        const f32 fCut = fW * fLeft;
        if (bDrawFirst)
            DrawQuad(fX + fCut - 0.5f, fY - 0.5f, fW - fCut, fH, pfA[0] + (pfA[1] - pfA[0]) * fLeft, pfA[1], pfA[2],
                     pfA[3], uFirstColour, m_iTexture);
        if (bDrawSecond)
            DrawQuad(fX, fY, fCut, fH, pfB[0], pfB[0] + (pfB[1] - pfB[0]) * fLeft, pfB[2], pfB[3], uSecondColour,
                     m_iTexture);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Frame: nine slices, the corners kept at their texture size times the border scale.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_UI_FrameImage::ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    m_xOuter.Read(rxReader, iNode, "texcoords");
    m_xInner.Read(rxReader, iNode, "innertexcoords");
    m_iTexture = Tevra_UI_ReadTexture(rxReader, iNode);
    m_fBorderScale = rxReader.GetChildFloat(iNode, "border", "scale", 1.0f);
    const s32 iTexture = rxReader.FindChild(iNode, "texture");
    m_fTextureWidth = rxReader.GetFloat(iTexture, "width", 64.0f);
    m_fTextureHeight = rxReader.GetFloat(iTexture, "height", 64.0f);
}

void Tevra_UI_FrameImage::Draw()
{
    f32 fScaleX = 1.0f;
    f32 fScaleY = 1.0f;
    GetOwnScale(fScaleX, fScaleY);
    const f32* pfInner = m_xInner.afUV;
    const f32* pfOuter = m_xOuter.afUV;
    // The border widths in texture pixels, measured from the texture's edges to the inner
    // coordinates: a width of 64 with inner coordinates 0.25 and 0.75 gives 16 on each side.
    const f32 fLeft = m_fTextureWidth * pfInner[0];
    const f32 fRight = (1.0f - pfInner[1]) * m_fTextureWidth;
    const f32 fTop = m_fTextureHeight * pfInner[2];
    const f32 fBottom = (1.0f - pfInner[3]) * m_fTextureHeight;
    const f32 fX = m_afAbsoluteRect[0];
    const f32 fY = m_afAbsoluteRect[1];
    const f32 afX[4] = {fX, fX + fLeft * m_fBorderScale * fScaleX,
                        fX + m_afAbsoluteRect[2] - fRight * m_fBorderScale * fScaleX, fX + m_afAbsoluteRect[2]};
    const f32 afY[4] = {fY, fY + fTop * m_fBorderScale * fScaleY,
                        fY + m_afAbsoluteRect[3] - fBottom * m_fBorderScale * fScaleY, fY + m_afAbsoluteRect[3]};
    const f32 afU[4] = {pfOuter[0], pfInner[0], pfInner[1], pfOuter[1]};
    const f32 afV[4] = {pfOuter[2], pfInner[2], pfInner[3], pfOuter[3]};
    const u32 uColour = GetDrawColour();
    // Neighbouring slices read their shared edge from the same array entry, so they meet without a
    // gap.
    for (u32 uRow = 0; uRow < 3; ++uRow)
        for (u32 uColumn = 0; uColumn < 3; ++uColumn)
            DrawQuad(afX[uColumn], afY[uRow], afX[uColumn + 1] - afX[uColumn], afY[uRow + 1] - afY[uRow],
                     afU[uColumn], afU[uColumn + 1], afV[uRow], afV[uRow + 1], uColour, m_iTexture);
}

// ---------------------------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The engine font of a layout's font name: the name as loaded, or a loaded font whose name matches it up to its
// own extension; font 0 when none does (a layout may name a font this build does not have).
s32 FindLayoutFont(const char* pcName)
{
    if (!pcName || !pcName[0])
        return 0;
    const s32 iExact = Tevra_Font_System::FindFontInternal(pcName);
    if (iExact >= 0)
        return iExact;
    const std::size_t uLength = std::strlen(pcName);
    for (s32 i = 0; i < Tevra_Font_System::TEVRA_MAX_FONTS; ++i)
    {
        const Tevra_Font* pxFont = Tevra_Font_System::GetFont(i);
        const char* pcFont = pxFont ? pxFont->m_szFileName : nullptr;
        // The length test comes first so that the character after the name exists. Requiring a dot
        // there lets "small" match "small.fnt" but not "small2.fnt"; the first matching slot wins.
        if (pcFont && std::strlen(pcFont) > uLength && pcFont[uLength] == '.' &&
            Tevra_String::StartsWith(pcFont, pcName, true))
            return i;
    }
    return 0;
}

// Indexed by the layout's "align" value from 0 to 10. A zero entry means that the value sets no
// alignment and the format flags stay as they are.
constexpr u32 ALIGN_FLAGS[11] = {0x44, 0x42, 0x48, 0, 0x04, 0x02, 0x08, 0, 0x24, 0x22, 0x28};
} // namespace

Tevra_UI_TextElement::~Tevra_UI_TextElement()
{
    // Only the element's own buffer is freed. m_pwcText may point into the text page instead,
    // which does not belong to the element.
    TEVRA_DELETE_ARRAY(m_pwcOwned);
}

void Tevra_UI_TextElement::ReadOwnProperties(Tevra_UI_TXMLReader& rxReader, s32 iNode)
{
    char acFont[64] = {};
    const char* pcFont = rxReader.GetChildText(iNode, "font", "relative", "");
    u32 u = 0;
    // Copies the name up to its first dot, or at most 63 characters, because FindLayoutFont
    // matches names without their extension.
    for (; pcFont[u] && pcFont[u] != '.' && u + 1 < sizeof(acFont); ++u)
        acFont[u] = pcFont[u];
    acFont[u] = 0;
    m_iFont = FindLayoutFont(acFont);
    m_uFontHash = acFont[0] ? Tevra_HashName(acFont) : 0;

    const s32 iScale = rxReader.FindChild(iNode, "scale");
    m_fScaleValue = iScale == Tevra_UI_TXMLReader::NO_NODE ? 1.0f : rxReader.GetFloat(iScale, "value", 0.0f);

    const s32 iText = rxReader.FindChild(iNode, "text");
    // Without a text node the text, shadow and alignment keep their initial values.
    if (iText == Tevra_UI_TXMLReader::NO_NODE)
        return;
    m_iTextID = rxReader.GetInteger(iText, "id", -1);
    const Tevra_UI_Element* pxRoot = m_pxLayout->GetRoot();
    // The type is checked before the cast below. The root must already be known to the layout at
    // this point; otherwise the element falls back to its "value" text.
    if (m_iTextID >= 0 && pxRoot && pxRoot->GetType() == TYPE_ROOT)
    {
        const Tevra_UI_Root* pxTextRoot = static_cast<const Tevra_UI_Root*>(pxRoot);
        if (pxTextRoot->GetTextPage())
        {
            // The page's string is used in place, not copied, so the page has to outlive this use
            // of it.
            m_pwcText = pxTextRoot->GetPageText(m_iTextID);
            if (!m_pwcText)
                Tevra_InputRefusal::Report("UI layout: element \"%s\" names text %d, which its page lacks", GetName(),
                                           m_iTextID);
        }
    }
    // Reached without a page string, including after the report above, so a wrong id still shows
    // the layout's own text.
    if (!m_pwcText)
        SetText(rxReader.GetText(iText, "value", "NO STRING"));
    m_iDropShadow = rxReader.GetInteger(iText, "dropshadow", 0);
    m_iAlign = rxReader.GetInteger(iText, "align", 0);
    if (m_iAlign >= 0 && m_iAlign <= 10 && ALIGN_FLAGS[m_iAlign] != 0)
        m_uFormatFlags = ALIGN_FLAGS[m_iAlign];
}

// Makes room for uLength characters and a terminator. uSpare has to be at least 1, since the
// terminator comes out of it: 10 characters with 8 spare give 18 places, enough for later texts of
// up to 17. The old contents are not carried over.
bool Tevra_UI_TextElement::Reserve(u32 uLength, u32 uSpare)
{
    if (m_pwcOwned && uLength + 1 <= m_uCapacity)
        return true;
    char16_t* pwcNew = TEVRA_NEW_ARRAY(char16_t, uLength + uSpare);
    if (!pwcNew)
        return false;
    // The old buffer goes only once the new one exists, so a failed allocation leaves the text
    // intact. m_pwcText may still point at the freed buffer, which is why both SetText versions
    // set it again.
    TEVRA_DELETE_ARRAY(m_pwcOwned);
    m_pwcOwned = pwcNew;
    m_uCapacity = uLength + uSpare;
    return true;
}

void Tevra_UI_TextElement::SetText(const char* pcText)
{
    const u32 uLength = pcText ? static_cast<u32>(std::strlen(pcText)) : 0;
    if (!Reserve(uLength, 8))
        return;
    // The step through u8 stops a negative char from being sign-extended: the byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (u32 u = 0; u < uLength; ++u)
        m_pwcOwned[u] = static_cast<char16_t>(static_cast<u8>(pcText[u]));
    m_pwcOwned[uLength] = 0;
    m_pwcText = m_pwcOwned;
}

// A null text counts as empty. If no buffer can be had, the previous text stays.
void Tevra_UI_TextElement::SetText(const char16_t* pwcText)
{
    u32 uLength = 0;
    while (pwcText && pwcText[uLength])
        ++uLength;
    if (!Reserve(uLength, 9))
        return;
    for (u32 u = 0; u < uLength; ++u)
        m_pwcOwned[u] = pwcText[u];
    m_pwcOwned[uLength] = 0;
    m_pwcText = m_pwcOwned;
}

// The shadow fades out sooner than its text: alpha 255 gives 152, 165 gives 8, and from 164 down
// there is no shadow.
u32 Tevra_UI_TextElement::GetShadowAlpha(u32 uAlpha)
{
    const s32 iAlpha = 8 * static_cast<s32>(uAlpha / 5) - 256;
    return iAlpha > 0 ? static_cast<u32>(iAlpha) : 0u;
}

void Tevra_UI_TextElement::Draw()
{
    if (!m_pwcText || !Tevra_Font_System::GetFont(m_iFont))
        return;
    f32 fScaleX = 1.0f;
    f32 fScaleY = 1.0f;
    GetOwnScale(fScaleX, fScaleY);
    // No font-variant table is registered: the layout's font keeps its scale, and a refit has nothing to choose.
    m_bRefit = false;
    // Text has one scale for both axes, so the average of the element's two is used. Results near
    // a half or near 1 are then set to exactly that, so 1.1 becomes 1.
    f32 fScale = m_fFontScale * (fScaleX + fScaleY) * 0.5f * m_fScaleValue;
    if (fScale > 0.43f && fScale < 0.57f)
        fScale = 0.5f;
    else if (fScale > 0.95f && fScale < 1.2f)
        fScale = 1.0f;
    const f32 fLeft = std::trunc(m_afAbsoluteRect[0]);
    const f32 fTop = std::trunc(m_fVerticalOffset * fScale + m_afAbsoluteRect[1]);
    // The font system gets left, top, right and bottom here, unlike the element's own rectangle,
    // which holds a width and a height.
    const f32 afRect[4] = {fLeft, fTop, fLeft + m_afAbsoluteRect[2], fTop + m_afAbsoluteRect[3]};
    const u32 uFlags = m_uFormatFlags | Tevra_Font_System::FLAG_WRAP | Tevra_Font_System::FLAG_IN_RECT;
    const u32 uColour = GetDrawColour();

    // The selected font and text option are shared by all text drawing, so both are remembered and
    // put back at the end.
    const s32 iPreviousFont = Tevra_Font_System::GetCurrentFontHandle();
    Tevra_Font_System::SelectFont(m_iFont);
    const s32 iPreviousOption = Tevra_Font_System::SetTextOption(m_iBlendMode);
    if (m_iDropShadow != 0)
    {
        const u32 uShadowAlpha = GetShadowAlpha(uColour >> 24);
        if (uShadowAlpha > 0)
        {
            // The offset is 3 pixels on a screen 1024 wide and grows with the width, to 6 at 2048;
            // the same amount is used downward.
            const f32 fOffset = static_cast<f32>(Tevra_Render::GetScreenWidth()) * 3.0f / 1024.0f;
            const f32 afShadow[4] = {afRect[0] + fOffset, afRect[1] + fOffset, afRect[2] + fOffset,
                                     afRect[3] + fOffset};
            // The colour holds only an alpha, which makes the shadow black. It is drawn before the
            // text so that the text lies on top.
            Tevra_Font_System::RenderText(m_pwcText, afShadow, 0.0f, 0.0f, 1.0f, fScale, uShadowAlpha << 24, uFlags);
        }
    }
    Tevra_Font_System::RenderText(m_pwcText, afRect, 0.0f, 0.0f, 1.0f, fScale, uColour, uFlags);
    Tevra_Font_System::SetTextOption(iPreviousOption);
    // A negative handle means that there was no font to go back to.
    if (iPreviousFont >= 0)
        Tevra_Font_System::SelectFont(iPreviousFont);
}
