/*
 * Passes the entity system's questions on to functions the game has installed, held in two tables,
 * one for entities and one for level-file entities. Each call tests its own pointer first and
 * gives a neutral answer (false, 0 or null) when it is not set, so callers need no check of their
 * own.
 */
#include "Independent/Entity/Tevra_Project_Entity.h"

namespace
{
// The pointers in both tables start as null, so the calls below give their defaults even before
// SetHooks has run.
Tevra_Project_Entity::Hooks s_xProjectHooks;
Tevra_Project_Chunk_Entity::Hooks s_xChunkHooks;
} // namespace

void Tevra_Project_Entity::SetHooks(const Hooks& xHooks)
{
    // The whole table is replaced: a hook left null in the new one switches off a hook installed
    // earlier. To change a single hook, copy GetHooks(), alter the copy and set it.
    s_xProjectHooks = xHooks;
}

const Tevra_Project_Entity::Hooks& Tevra_Project_Entity::GetHooks()
{
    // The reference is to the live table, so it shows the effect of a later SetHooks.
    return s_xProjectHooks;
}

bool Tevra_Project_Entity::HandleUntargetedMessage(Tevra_Message* pxMessage)
{
    return s_xProjectHooks.pfnHandleUntargetedMessage && s_xProjectHooks.pfnHandleUntargetedMessage(pxMessage);
}

bool Tevra_Project_Entity::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    return s_xProjectHooks.pfnRegisterUpdateMessage &&
           s_xProjectHooks.pfnRegisterUpdateMessage(uMessageId, uClassification);
}

f32 Tevra_Project_Entity::GetUpdatePeriod(u16 uMessageId, u16 uClassification)
{
    return s_xProjectHooks.pfnGetUpdatePeriod ? s_xProjectHooks.pfnGetUpdatePeriod(uMessageId, uClassification) : 0.0f;
}

Tevra_EntityExtension* Tevra_Project_Entity::CreateServerExtension(u16 uClassification)
{
    return s_xProjectHooks.pfnCreateServerExtension ? s_xProjectHooks.pfnCreateServerExtension(uClassification)
                                                    : nullptr;
}

Tevra_EntityExtension* Tevra_Project_Entity::CreateClientExtension(u16 uClassification)
{
    return s_xProjectHooks.pfnCreateClientExtension ? s_xProjectHooks.pfnCreateClientExtension(uClassification)
                                                    : nullptr;
}

Tevra_EntityExtension* Tevra_Project_Entity::CreateServerExtensionFromData(u16 uClassification,
                                                                          Tevra_Chunk_Stream& rxStream)
{
    // Without a hook the stream is not touched, so its read position stays where the caller left
    // it.
    return s_xProjectHooks.pfnCreateServerExtensionFromData
               ? s_xProjectHooks.pfnCreateServerExtensionFromData(uClassification, rxStream)
               : nullptr;
}

Tevra_EntityExtension* Tevra_Project_Entity::CreateClientExtensionFromData(u16 uClassification,
                                                                          Tevra_Chunk_Stream& rxStream)
{
    return s_xProjectHooks.pfnCreateClientExtensionFromData
               ? s_xProjectHooks.pfnCreateClientExtensionFromData(uClassification, rxStream)
               : nullptr;
}

void Tevra_Project_Chunk_Entity::SetHooks(const Hooks& xHooks)
{
    s_xChunkHooks = xHooks;
}

bool Tevra_Project_Chunk_Entity::CreateServerEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    // False covers both a missing hook and one that declined the record.
    return s_xChunkHooks.pfnCreateServerEntity && s_xChunkHooks.pfnCreateServerEntity(rxHeader, rxRecord);
}

bool Tevra_Project_Chunk_Entity::CreateClientEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    return s_xChunkHooks.pfnCreateClientEntity && s_xChunkHooks.pfnCreateClientEntity(rxHeader, rxRecord);
}
