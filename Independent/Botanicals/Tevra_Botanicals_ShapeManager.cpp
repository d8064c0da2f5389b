/*
 * Keeps a list of separately allocated shape keys and provides the botanicals' start-up, which
 * empties templates and instances. FindShape hands out the stored pointer itself, and RemoveShape
 * takes that same pointer back.
 */
#include "Independent/Botanicals/Tevra_Botanicals_ShapeManager.h"

#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "Independent/Botanicals/Tevra_Botanicals_Template.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LinkList.h"

namespace
{
Tevra_LinkList<u32*> s_xShapes;
} // namespace

void Tevra_Botanicals_ShapeManager::Initialise()
{
    Tevra_Botanicals_InstanceManager::Initialise();
    Tevra_Botanicals_TemplateManager::DestroyTemplates();
    Tevra_Botanicals_InstanceManager::DestroyAllInstances();
}

void Tevra_Botanicals_ShapeManager::AddShape(u32 uKey)
{
    // Each key has its own allocation, which the list owns; equal keys are not filtered out, so
    // one value can be stored twice.
    u32* puKey = TEVRA_NEW u32(uKey);
    if (puKey && !s_xShapes.AddBack(puKey))
        TEVRA_DELETE(puKey);
}

u32* Tevra_Botanicals_ShapeManager::FindShape(u32 uKey)
{
    for (auto* pxElement = s_xShapes.GetFront(); pxElement; pxElement = pxElement->GetNext())
        if (*pxElement->GetValue() == uKey)
            return pxElement->GetValue();
    return nullptr;
}

void Tevra_Botanicals_ShapeManager::RemoveShape(u32* puKey)
{
    // The match is on the pointer, not the value: a pointer to an equal key held elsewhere removes
    // nothing.
    for (auto* pxElement = s_xShapes.GetBack(); pxElement; pxElement = pxElement->GetPrev())
        if (pxElement->GetValue() == puKey)
        {
            TEVRA_DELETE(pxElement->GetValue());
            s_xShapes.Remove(pxElement);
            return;
        }
}

void Tevra_Botanicals_ShapeManager::DestroyAllShapes()
{
    // The front is fetched afresh on each pass, since Remove takes away the node just used.
    while (auto* pxElement = s_xShapes.GetFront())
    {
        TEVRA_DELETE(pxElement->GetValue());
        s_xShapes.Remove(pxElement);
    }
}

u32 Tevra_Botanicals_ShapeManager::GetShapeCount()
{
    u32 uCount = 0;
    for (auto* pxElement = s_xShapes.GetFront(); pxElement; pxElement = pxElement->GetNext())
        ++uCount;
    return uCount;
}
