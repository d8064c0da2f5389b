/*
 * Turns a compiled blob into a tree of elements, then draws or searches that tree. Build copies
 * the blob, has a reader check it and creates the root element from it; the layout owns both the
 * copy and the tree until its destructor. Draw walks the tree recursively, and the finders share
 * one search in the same depth-first order. Names are matched by hash alone, so the text of a name
 * is not compared.
 */
#include "Independent/UI/Tevra_UI_Layout.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_System.h"
#include "Independent/UI/Tevra_UI_TXMLReader.h"

#include <cstring>

Tevra_UI_Layout* Tevra_UI_Layout::Build(const u8* pucData, u32 uSize)
{
    Tevra_UI_Layout* pxLayout = TEVRA_NEW Tevra_UI_Layout();
    if (!pxLayout)
        return nullptr;
    pxLayout->m_bFrontEnd = Tevra_UI_System::GetFrontEndMark();
    if (pucData && uSize > 0)
    {
        pxLayout->m_pucData = TEVRA_NEW_ARRAY(u8, uSize);
        if (!pxLayout->m_pucData)
        {
            TEVRA_DELETE(pxLayout);
            return nullptr;
        }
        std::memcpy(pxLayout->m_pucData, pucData, uSize);
        pxLayout->m_uSize = uSize;
    }
    // The reader lives only during this call and borrows the layout's own copy, not the caller's
    // buffer. Empty input hands it null and 0, which leaves it neither valid nor refused.
    Tevra_UI_TXMLReader xReader(pxLayout->m_pucData, pxLayout->m_uSize);
    pxLayout->m_bRefused = xReader.WasRefused();
    const s32 iRootNode = xReader.FindChild(xReader.GetRoot(), "UIElement");
    if (xReader.IsValid() && iRootNode != Tevra_UI_TXMLReader::NO_NODE)
        pxLayout->m_pxRoot = Tevra_UI_Element::Create(*pxLayout, xReader, iRootNode, nullptr);
    return pxLayout;
}

Tevra_UI_Layout::~Tevra_UI_Layout()
{
    // The tree goes first, while the blob that the reader's texts point into still exists.
    TEVRA_DELETE(m_pxRoot);
    TEVRA_DELETE_ARRAY(m_pucData);
}

void Tevra_UI_Layout::SetName(const char* pcName)
{
    m_xName = pcName;
    m_uNameHash = Tevra_HashName(pcName);
}

void Tevra_UI_Layout::CountElement()
{
    ++m_uElementCount;
    m_uElementBytes += Tevra_UI_Element::ELEMENT_BYTES;
}

f32 Tevra_UI_Layout::GetScaleX() const
{
    return Tevra_UI_System::GetScaleX();
}

f32 Tevra_UI_Layout::GetScaleY() const
{
    return Tevra_UI_System::GetScaleY();
}

namespace
{
// Draws a chain of siblings and, under each visible one, its children. Depth is bounded by the reader's check.
void DrawChain(Tevra_UI_Element* pxElement)
{
    for (; pxElement; pxElement = pxElement->GetNextSibling())
    {
        // Updating comes before the visibility test, so a hidden element is still updated while
        // its children are not.
        pxElement->UpdateLayout();
        if (!pxElement->IsVisible())
            continue;
        pxElement->Draw();
        // Flushing after each element submits its primitives before those of its children, so
        // drawing follows the tree order.
        Tevra_Platform_Render::FlushPrimitiveBatches();
        DrawChain(pxElement->GetFirstChild());
    }
}

// Tests an element, then its whole subtree, then its next sibling, and returns the first hit. A
// negative iType accepts any type; otherwise a same-named element of another type is passed over
// and the search goes on.
Tevra_UI_Element* FindInChain(Tevra_UI_Element* pxElement, u32 uHash, s32 iType)
{
    for (; pxElement; pxElement = pxElement->GetNextSibling())
    {
        if (pxElement->GetNameHash() == uHash && (iType < 0 || pxElement->GetType() == iType))
            return pxElement;
        if (Tevra_UI_Element* pxFound = FindInChain(pxElement->GetFirstChild(), uHash, iType))
            return pxFound;
    }
    return nullptr;
}
} // namespace

void Tevra_UI_Layout::Draw(f32 fAlpha)
{
    Tevra_Platform_Render::FlushPrimitiveBatches();
    // Set before the walk, so that GetAlpha already gives the new value while the elements draw.
    m_fAlpha = fAlpha;
    DrawChain(m_pxRoot);
    Tevra_Platform_Render::FlushPrimitiveBatches();
}

Tevra_UI_Element* Tevra_UI_Layout::FindElementByHash(u32 uHash, Tevra_UI_Element* pxUnder) const
{
    // A childless pxUnder widens the search to the whole tree, so a hit does not prove that the
    // element lies beneath it.
    Tevra_UI_Element* pxStart = (pxUnder && pxUnder->GetFirstChild()) ? pxUnder->GetFirstChild() : m_pxRoot;
    return FindInChain(pxStart, uHash, -1);
}

Tevra_UI_Element* Tevra_UI_Layout::FindElement(const char* pcName, Tevra_UI_Element* pxUnder) const
{
    return FindElementByHash(Tevra_HashName(pcName), pxUnder);
}

namespace
{
// T and iType must stand for the same class: the static_cast checks nothing itself and relies on
// the type test in FindInChain.
template <class T>
T* FindTyped(const Tevra_UI_Layout& rxLayout, const char* pcName, Tevra_UI_Element* pxUnder, s32 iType)
{
    Tevra_UI_Element* pxStart = (pxUnder && pxUnder->GetFirstChild()) ? pxUnder->GetFirstChild() : rxLayout.GetRoot();
    return static_cast<T*>(FindInChain(pxStart, Tevra_HashName(pcName), iType));
}
} // namespace

Tevra_UI_Group* Tevra_UI_Layout::FindGroup(const char* pcName, Tevra_UI_Element* pxUnder) const
{
    return FindTyped<Tevra_UI_Group>(*this, pcName, pxUnder, Tevra_UI_Element::TYPE_GROUP);
}

Tevra_UI_Image* Tevra_UI_Layout::FindImage(const char* pcName, Tevra_UI_Element* pxUnder) const
{
    return FindTyped<Tevra_UI_Image>(*this, pcName, pxUnder, Tevra_UI_Element::TYPE_IMAGE);
}

Tevra_UI_RotScaleImage* Tevra_UI_Layout::FindRotScaleImage(const char* pcName, Tevra_UI_Element* pxUnder) const
{
    return FindTyped<Tevra_UI_RotScaleImage>(*this, pcName, pxUnder, Tevra_UI_Element::TYPE_ROTSCALEIMAGE);
}

Tevra_UI_Gauge* Tevra_UI_Layout::FindGauge(const char* pcName, Tevra_UI_Element* pxUnder) const
{
    return FindTyped<Tevra_UI_Gauge>(*this, pcName, pxUnder, Tevra_UI_Element::TYPE_GAUGE);
}

Tevra_UI_FrameImage* Tevra_UI_Layout::FindFrame(const char* pcName, Tevra_UI_Element* pxUnder) const
{
    return FindTyped<Tevra_UI_FrameImage>(*this, pcName, pxUnder, Tevra_UI_Element::TYPE_FRAME);
}

Tevra_UI_TextElement* Tevra_UI_Layout::FindText(const char* pcName, Tevra_UI_Element* pxUnder) const
{
    return FindTyped<Tevra_UI_TextElement>(*this, pcName, pxUnder, Tevra_UI_Element::TYPE_TEXT);
}
