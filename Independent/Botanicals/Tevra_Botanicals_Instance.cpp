/*
 * Keeps the level's placed plants as a list of heap records and draws them as shape instances.
 * AddInstance stores a copy of the record it is given, and the list owns that copy until
 * DestroyAllInstances. RenderShapes walks the list, settles each record's module, tests visibility
 * and template, and makes the shape instance on the first draw that gets that far. Templates are
 * reached by the index held in the record, so they must be in place before drawing.
 */
#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"

#include "Independent/Botanicals/Tevra_Botanicals_Template.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/World/Tevra_Module_System.h"

namespace
{
Tevra_Botanicals_InstanceManager::InstanceList s_xInstances;

// Kind-1 templates with a shape are the only ones the shape path draws.
const Tevra_Botanicals_Template* GetShapeTemplate(s32 iIndex)
{
    // The range is tested here because GetTemplate reports a bad index with an assert; a record
    // still at the default index -1 is passed over quietly.
    if (iIndex < 0 || iIndex >= Tevra_Botanicals_TemplateManager::GetTemplateCount())
        return nullptr;
    const Tevra_Botanicals_Template* pxTemplate = Tevra_Botanicals_TemplateManager::GetTemplate(iIndex);
    if (!pxTemplate || pxTemplate->m_uKind != Tevra_Botanicals_Template::KIND_SHAPE || pxTemplate->m_uShapeId == 0)
        return nullptr;
    return pxTemplate;
}
} // namespace

void Tevra_Botanicals_InstanceManager::Initialise()
{
}

void Tevra_Botanicals_InstanceManager::DestroyAllInstances()
{
    for (auto* pxElement = s_xInstances.GetFront(); pxElement; pxElement = pxElement->GetNext())
    {
        Tevra_Botanicals_Instance* pxInstance = pxElement->GetValue();
        // The pointer to the shape instance lives in the record, so it must be deleted before the
        // record.
        TEVRA_DELETE(pxInstance->m_pxShapeInstance);
        TEVRA_DELETE(pxInstance);
    }
    s_xInstances.RemoveAll();
}

bool Tevra_Botanicals_InstanceManager::AddInstance(const Tevra_Botanicals_Instance& xInstance)
{
    Tevra_Botanicals_Instance* pxInstance = TEVRA_NEW Tevra_Botanicals_Instance(xInstance);
    if (!pxInstance)
        return false;
    // A shape instance belongs to one record: with the pointer copied, DestroyAllInstances would
    // delete it twice.
    pxInstance->m_pxShapeInstance = nullptr;
    if (!s_xInstances.AddBack(pxInstance))
    {
        TEVRA_DELETE(pxInstance);
        return false;
    }
    return true;
}

u32 Tevra_Botanicals_InstanceManager::GetInstanceCount()
{
    u32 uCount = 0;
    for (auto* pxElement = s_xInstances.GetFront(); pxElement; pxElement = pxElement->GetNext())
        ++uCount;
    return uCount;
}

const Tevra_Botanicals_InstanceManager::InstanceList& Tevra_Botanicals_InstanceManager::GetInstanceList()
{
    return s_xInstances;
}

void Tevra_Botanicals_InstanceManager::RenderShapes()
{
    for (auto* pxElement = s_xInstances.GetFront(); pxElement; pxElement = pxElement->GetNext())
    {
        Tevra_Botanicals_Instance& rxInstance = *pxElement->GetValue();
        // An instance stored without a module, or with one the level does not have, takes the module holding
        // it, once the level's modules are there.
        if (rxInstance.m_iModuleIndex < 0 || rxInstance.m_iModuleIndex >= Tevra_Module_System::GetNumberOfModules())
            rxInstance.m_iModuleIndex = Tevra_Module_System::IsPointInModule(rxInstance.m_xPos, -1);
        // When no module holds the position the index stays negative: the plant is skipped and the
        // search is made again on the next call.
        if (rxInstance.m_iModuleIndex < 0 || !Tevra_Module_System::IsModuleVisible(rxInstance.m_iModuleIndex))
            continue;
        const Tevra_Botanicals_Template* pxTemplate = GetShapeTemplate(rxInstance.m_iTemplateIndex);
        if (!pxTemplate)
            continue;
        if (!rxInstance.m_pxShapeInstance)
        {
            rxInstance.m_pxShapeInstance = TEVRA_NEW Tevra_ShapeInstance(pxTemplate->m_uShapeId);
            if (!rxInstance.m_pxShapeInstance)
                continue;
            rxInstance.m_pxShapeInstance->m_uFlags = Tevra_ShapeInstance::FLAG_NO_SHADOW;
            // The scale and rotation go into the transform once, here; later changes to the record
            // do not reach a shape instance already made.
            const Tevra_Matrix xScale(rxInstance.m_fScale, 0.0f, 0.0f, 0.0f, rxInstance.m_fScale, 0.0f, 0.0f, 0.0f,
                                      rxInstance.m_fScale);
            Tevra_Matrix xTransform;
            rxInstance.m_xRotation.Multiply(xScale, xTransform);
            rxInstance.m_pxShapeInstance->SetTransform(rxInstance.m_xPos, xTransform);
        }
        rxInstance.m_pxShapeInstance->Render(0);
    }
}
