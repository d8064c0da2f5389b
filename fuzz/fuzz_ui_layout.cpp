// Compiled UI layouts (the body of a UIXL chunk): any bytes loaded into the UI system's slots, every element laid
// out on a screen whose size the first bytes choose, searched by name and set with text, and unloaded. A damaged
// layout must be refused with a report and load empty: no crash, read out of bounds, endless walk or leak.

#include "FuzzSupport.h"

#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "Independent/UI/Tevra_UI_System.h"

namespace
{
void Visit(Tevra_UI_Layout& rxLayout, Tevra_UI_Element* pxElement, u32& ruVisited)
{
    for (; pxElement && ruVisited < 100000; pxElement = pxElement->GetNextSibling())
    {
        ++ruVisited;
        volatile f32 fSum = pxElement->GetAbsoluteRect()[2];
        fSum = fSum + static_cast<f32>(pxElement->GetDrawColour());
        if (rxLayout.FindElementByHash(pxElement->GetNameHash()) == nullptr)
            __builtin_trap(); // every element is found by its own name
        if (pxElement->GetType() == Tevra_UI_Element::TYPE_TEXT)
            static_cast<Tevra_UI_TextElement*>(pxElement)->SetText("fuzz");
        Visit(rxLayout, pxElement->GetFirstChild(), ruVisited);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_UI_System::Initialise();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize < 2 || uSize > 0x100000)
        return 0;
    const s32 iWidth = 64 + pucData[0] * 8;
    const s32 iHeight = 48 + pucData[1] * 6;
    Tevra_UI_System::LoadFromChunk(pucData + 2, static_cast<u32>(uSize - 2));
    for (u32 u = 0; u < Tevra_UI_System::NUM_SLOTS; ++u)
    {
        Tevra_UI_Layout* pxLayout = Tevra_UI_System::GetSlot(u);
        if (!pxLayout || !pxLayout->GetRoot())
            continue;
        if (pxLayout->GetRoot()->GetType() == Tevra_UI_Element::TYPE_ROOT)
            static_cast<Tevra_UI_Root*>(pxLayout->GetRoot())->PlaceOnScreen(iWidth, iHeight);
        u32 uVisited = 0;
        Visit(*pxLayout, pxLayout->GetRoot(), uVisited);
    }
    Tevra_UI_System::UnloadAllLayouts();
    return 0;
}
