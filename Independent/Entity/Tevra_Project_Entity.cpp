#include "Independent/Entity/Tevra_Project_Entity.h"

namespace
{
Tevra_Project_Entity::Hooks s_xHooks;
} // namespace

void Tevra_Project_Entity::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const Tevra_Project_Entity::Hooks& Tevra_Project_Entity::GetHooks()
{
    return s_xHooks;
}

bool Tevra_Project_Entity::HandleUntargetedMessage(Tevra_Message* pxMessage)
{
    return s_xHooks.pfnHandleUntargetedMessage && s_xHooks.pfnHandleUntargetedMessage(pxMessage);
}

bool Tevra_Project_Entity::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    return s_xHooks.pfnRegisterUpdateMessage && s_xHooks.pfnRegisterUpdateMessage(uMessageId, uClassification);
}

f32 Tevra_Project_Entity::GetUpdatePeriod(u16 uMessageId, u16 uClassification)
{
    return s_xHooks.pfnGetUpdatePeriod ? s_xHooks.pfnGetUpdatePeriod(uMessageId, uClassification) : 0.0f;
}

Tevra_EntityExtension* Tevra_Project_Entity::CreateServerExtension(u16 uClassification)
{
    return s_xHooks.pfnCreateServerExtension ? s_xHooks.pfnCreateServerExtension(uClassification) : nullptr;
}

Tevra_EntityExtension* Tevra_Project_Entity::CreateClientExtension(u16 uClassification)
{
    return s_xHooks.pfnCreateClientExtension ? s_xHooks.pfnCreateClientExtension(uClassification) : nullptr;
}
