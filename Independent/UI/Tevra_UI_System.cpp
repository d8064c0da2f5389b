/*
 * Keeps the loaded layouts in a fixed table and finds them by name hash. LoadFromChunk builds a
 * layout and gives it a slot, and the table then owns it until it is replaced or unloaded. The
 * front-end mark has to be set before a load, because a layout copies it while being built and
 * later changes do not reach it.
 */
#include "Independent/UI/Tevra_UI_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/UI/Tevra_UI_Layout.h"

namespace
{
Tevra_UI_Layout* s_apxSlots[Tevra_UI_System::NUM_SLOTS] = {};
bool s_bFrontEndMark = false;
f32 s_fScaleX = 1.0f;
f32 s_fScaleY = 1.0f;
} // namespace

void Tevra_UI_System::Initialise()
{
    UnloadAllLayouts();
    s_bFrontEndMark = false;
}

void Tevra_UI_System::Shutdown()
{
    UnloadAllLayouts();
    s_bFrontEndMark = false;
}

bool Tevra_UI_System::LoadFromChunk(const u8* pucData, u32 uSize)
{
    Tevra_UI_Layout* pxLayout = Tevra_UI_Layout::Build(pucData, uSize);
    if (!pxLayout)
        return false;
    // The whole table is scanned before a free slot is used, since the name may sit further on:
    // with slot 0 empty and the name held in slot 5, the new layout goes into slot 5.
    s32 iFree = -1;
    for (u32 u = 0; u < NUM_SLOTS; ++u)
    {
        if (s_apxSlots[u] && s_apxSlots[u]->GetNameHash() == pxLayout->GetNameHash())
        {
            // The old layout is deleted only once its replacement exists, so a failed build leaves
            // it in place.
            TEVRA_DELETE(s_apxSlots[u]);
            s_apxSlots[u] = pxLayout;
            return true;
        }
        if (!s_apxSlots[u] && iFree < 0)
            iFree = static_cast<s32>(u);
    }
    if (iFree < 0)
    {
        // Layouts come from files: a full table is the content's fault, reported and survived.
        Tevra_InputRefusal::Report("No free UI layout slots! (\"%s\" not loaded)", pxLayout->GetName());
        TEVRA_DELETE(pxLayout);
        return false;
    }
    s_apxSlots[iFree] = pxLayout;
    return true;
}

Tevra_UI_Layout* Tevra_UI_System::FindLayoutByHash(u32 uHash)
{
    for (Tevra_UI_Layout* pxLayout : s_apxSlots)
        if (pxLayout && pxLayout->GetNameHash() == uHash)
            return pxLayout;
    return nullptr;
}

Tevra_UI_Layout* Tevra_UI_System::FindLayout(const char* pcName)
{
    return FindLayoutByHash(Tevra_HashName(pcName));
}

Tevra_UI_Layout* Tevra_UI_System::GetSlot(u32 uSlot)
{
    return uSlot < NUM_SLOTS ? s_apxSlots[uSlot] : nullptr;
}

void Tevra_UI_System::UnloadLayouts(bool bFrontEndOnly)
{
    // The scale factors return to 1 on a front-end-only unload too, even if no layout is removed.
    s_fScaleX = 1.0f;
    s_fScaleY = 1.0f;
    for (Tevra_UI_Layout*& rpxLayout : s_apxSlots)
        if (rpxLayout && (!bFrontEndOnly || rpxLayout->IsFrontEnd()))
            TEVRA_DELETE(rpxLayout);
}

void Tevra_UI_System::UnloadAllLayouts()
{
    UnloadLayouts(false);
}

void Tevra_UI_System::SetFrontEndMark(bool bMark)
{
    s_bFrontEndMark = bMark;
}

bool Tevra_UI_System::GetFrontEndMark()
{
    return s_bFrontEndMark;
}

f32 Tevra_UI_System::GetScaleX()
{
    return s_fScaleX;
}

f32 Tevra_UI_System::GetScaleY()
{
    return s_fScaleY;
}
