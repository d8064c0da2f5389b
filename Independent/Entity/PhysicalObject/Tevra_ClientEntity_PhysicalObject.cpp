#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"

namespace
{
Tevra_EntityKindList<Tevra_ClientEntity_PhysicalObject, Tevra_ClientEntity_PhysicalObject::LIST_LOG2_BUCKETS>
    s_xClientPhysicalObjects;
} // namespace

Tevra_ClientEntity_PhysicalObject::Tevra_ClientEntity_PhysicalObject()
{
    if (TEVRA_VERIFY(!s_xClientPhysicalObjects.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientPhysicalObjects.Add(this);
        m_bListed = true;
    }
}

Tevra_ClientEntity_PhysicalObject::~Tevra_ClientEntity_PhysicalObject()
{
    if (m_bListed)
        s_xClientPhysicalObjects.Remove(this);
}

Tevra_ClientEntity_PhysicalObject* Tevra_ClientEntity_PhysicalObject::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xClientPhysicalObjects.GetList().FindObject(uGuid, bSkipDestroyPending);
}

void Tevra_ClientEntity_PhysicalObject::SetHealthAt(f32 fHealth, f32 fTime)
{
    if (fTime < m_fHealthTime)
        return;
    m_fHealthTime = fTime;
    if (m_fHealth > 0.0f && fHealth <= 0.0f)
    {
        m_fHealth = 0.0f;
        OnDestroyed();
        return;
    }
    if (fHealth != m_fHealth)
    {
        OnHealthChanged(fHealth);
        m_fHealth = fHealth;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_PhysicalObject::ReadCreateData
//   The data is read whole before anything is applied.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ClientEntity_PhysicalObject::ReadCreateData(Tevra_RecordReader& rxReader)
{
    if (rxReader.ReadS32() != CREATE_DATA_VERSION)
        return false;
    Tevra_Vector_3 xPosition;
    xPosition.x = rxReader.ReadF32();
    xPosition.y = rxReader.ReadF32();
    xPosition.z = rxReader.ReadF32();
    Tevra_Quat xOrientation;
    xOrientation.x = rxReader.ReadF32();
    xOrientation.y = rxReader.ReadF32();
    xOrientation.z = rxReader.ReadF32();
    xOrientation.w = rxReader.ReadF32();
    const f32 fHealth = rxReader.ReadF32();
    const u32 uShapeID = rxReader.ReadU32();
    const u32 uSkinID = rxReader.ReadU32();
    const u32 uAnimID = rxReader.ReadU32();
    rxReader.Skip(72 - 44); // animation value and flags, extents, damageable, flags, time, texture animation
    if (rxReader.Failed())
        return false;
    m_uShapeID = uAnimID ? 0u : uShapeID;
    m_uSkinID = uAnimID ? uSkinID : 0u;
    m_uAnimID = uAnimID;
    SetHealthAt(fHealth, 0.0f);
    if (xOrientation.Normalise() == 0.0f)
        xOrientation.SetIdentity();
    AddPositionSample(xPosition, xOrientation, CREATE_SAMPLE_TIME);
    return true;
}
