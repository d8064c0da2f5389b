/*
 * Gives a static object light parameters, lists it by GUID and sends its state to the clients. The
 * constructor enters the object in a list shared by the whole file, FindEntity looks there, and
 * the destructor takes it out again. RegisterUpdateMessage describes the same 112 bytes that
 * SendClientUpdate fills through FillLightData and writes, so the layout and the writers must
 * change together.
 */
#include "Independent/Entity/Light/Tevra_ServerEntity_DestructibleLight.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
Tevra_EntityKindList<Tevra_ServerEntity_DestructibleLight, Tevra_ServerEntity_DestructibleLight::LIST_LOG2_BUCKETS>
    s_xServerLights;
} // namespace

Tevra_ServerEntity_DestructibleLight::Tevra_ServerEntity_DestructibleLight(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_DestructibleLight), Tevra_ServerEntity_StaticObject(false, uGuid)
{
    // Only the static object's class is replaced. A class that a more derived kind gave to the
    // shared virtual base stays.
    if (GetClassification() == TevraEntityClass_StaticObject)
        SetClassification(TevraEntityClass_DestructibleLight);
    // A second light with the same GUID is reported and still constructed, but it stays out of the
    // list, so FindEntity goes on returning the first. m_bListed records this for the destructor.
    if (Tevra_InputRefusal::Verify(!s_xServerLights.GetList().FindObject(GetGuid()),
                                   "light %u already exists in list", static_cast<unsigned>(GetGuid())))
    {
        s_xServerLights.Add(this);
        m_bListed = true;
    }
}

Tevra_ServerEntity_DestructibleLight::~Tevra_ServerEntity_DestructibleLight()
{
    if (m_bListed)
        s_xServerLights.Remove(this);
}

Tevra_ServerEntity_DestructibleLight* Tevra_ServerEntity_DestructibleLight::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerLights.Find(uGuid);
}

bool Tevra_ServerEntity_DestructibleLight::RegisterUpdateMessage()
{
    if (Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_DestructibleLight))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    // 10 + 14 = 24 fields over 56 + 56 = 112 bytes. The light's fields are placed relative to the
    // base offset of this registration, so they must be registered between the begin and end
    // calls.
    pxLayout->BeginRegistration(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_DestructibleLight,
                                Tevra_PhysicalObjectUpdate::NUM_FIELDS + Tevra_LightParameters::NUM_FIELDS,
                                Tevra_LightData::SIZE);
    Tevra_PhysicalObjectUpdate::RegisterFields(*pxLayout);
    Tevra_LightParameters::RegisterFields(*pxLayout);
    pxLayout->EndRegistration();
    return true;
}

bool Tevra_ServerEntity_DestructibleLight::HandleMessage(Tevra_Message* pxMessage)
{
    return Tevra_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
}

void Tevra_ServerEntity_DestructibleLight::FillLightData(Tevra_LightData& rxData) const
{
    FillCreateData(rxData.m_xObject);
    rxData.m_xLight = m_xLight;
}

void Tevra_ServerEntity_DestructibleLight::SendClientUpdate()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, Tevra_LightData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    Tevra_LightData xData;
    FillLightData(xData);
    Tevra_WriteMessageData(*pxMessage, xData);
    // Health of exactly 0 counts as out: 0.1 sends an ordinary update, 0 or -5 a guaranteed one.
    pxMessage->SetGuaranteed(GetHealth() <= 0.0f);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}
