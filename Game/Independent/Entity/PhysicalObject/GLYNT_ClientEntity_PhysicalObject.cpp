/*
 * Keeps the client's physical objects in one file-wide list, which construction joins and
 * destruction leaves, so that they can be found by GUID. It also supplies the time stamp against
 * which updates are checked and reads the version in front of the engine's create data.
 */
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_MessageIds.h"

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_PhysicalObject, GLYNT_ClientEntity_PhysicalObject::LIST_LOG2_BUCKETS>
    s_xClientPhysicalObjects;

// Engine messages that are always accepted: the change of animation and the advanced light's creation.
constexpr u16 MSG_CHANGE_ANIMATION = 8;
constexpr u16 MSG_ADVANCEDLIGHT_CREATE = 57;
} // namespace

GLYNT_ClientEntity_PhysicalObject::GLYNT_ClientEntity_PhysicalObject()
{
    if (TEVRA_VERIFY(!s_xClientPhysicalObjects.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientPhysicalObjects.Add(this);
        // Remembers that this object itself was added, so a duplicate GUID's object, which was
        // not, skips the removal in the destructor.
        m_bListed = true;
    }
}

GLYNT_ClientEntity_PhysicalObject::~GLYNT_ClientEntity_PhysicalObject()
{
    if (m_bListed)
        s_xClientPhysicalObjects.Remove(this);
}

GLYNT_ClientEntity_PhysicalObject* GLYNT_ClientEntity_PhysicalObject::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xClientPhysicalObjects.GetList().FindObject(uGuid, bSkipDestroyPending);
}

const Tevra_HashedList<GLYNT_ClientEntity_PhysicalObject>& GLYNT_ClientEntity_PhysicalObject::GetList()
{
    return s_xClientPhysicalObjects.GetList();
}

f32* GLYNT_ClientEntity_PhysicalObject::GetMessageTimeStamp(u16 uMessageId)
{
    switch (uMessageId)
    {
    case TEVRA_MSG_DESTRUCT:
    case MSG_CHANGE_ANIMATION:
    case MSG_ADVANCEDLIGHT_CREATE:
    case GLYNT_MSG_CLIENTCREATE:
        return nullptr;
    case TEVRA_MSG_CLIENTUPDATE:
        // The caller gets the address of the member, not a copy, so the stamp can be both compared
        // and advanced through it.
        return &m_fUpdateTimeStamp;
    default:
        // Another kind carries no stamp (the host may send an entity any kind): its handler takes or refuses it.
        return nullptr;
    }
}

bool GLYNT_ClientEntity_PhysicalObject::ReadCreateData(Tevra_RecordReader& rxReader)
{
    // Failed() is tested as well as the value, so data too short to hold a version is refused even
    // if the read returns 0.
    if (rxReader.ReadS32() != CREATE_DATA_VERSION || rxReader.Failed())
        return false;
    return Tevra_ClientEntity_PhysicalObject::ReadCreateData(rxReader);
}
