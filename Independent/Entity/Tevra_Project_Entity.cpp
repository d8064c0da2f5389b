#include "Independent/Entity/Tevra_Project_Entity.h"

namespace
{
Tevra_Project_Entity::Hooks s_xHooks;
Tevra_Project_Chunk_Entity::Hooks s_xChunkHooks;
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

Tevra_EntityExtension* Tevra_Project_Entity::CreateServerExtensionFromData(u16 uClassification,
                                                                          Tevra_Chunk_Stream& rxStream)
{
    return s_xHooks.pfnCreateServerExtensionFromData ? s_xHooks.pfnCreateServerExtensionFromData(uClassification, rxStream)
                                                     : nullptr;
}

Tevra_EntityExtension* Tevra_Project_Entity::CreateClientExtensionFromData(u16 uClassification,
                                                                          Tevra_Chunk_Stream& rxStream)
{
    return s_xHooks.pfnCreateClientExtensionFromData ? s_xHooks.pfnCreateClientExtensionFromData(uClassification, rxStream)
                                                     : nullptr;
}

void Tevra_Project_Chunk_Entity::SetHooks(const Hooks& xHooks)
{
    s_xChunkHooks = xHooks;
}

bool Tevra_Project_Chunk_Entity::CreateServerEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    return s_xChunkHooks.pfnCreateServerEntity && s_xChunkHooks.pfnCreateServerEntity(rxHeader, rxRecord);
}

bool Tevra_Project_Chunk_Entity::CreateClientEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    return s_xChunkHooks.pfnCreateClientEntity && s_xChunkHooks.pfnCreateClientEntity(rxHeader, rxRecord);
}
