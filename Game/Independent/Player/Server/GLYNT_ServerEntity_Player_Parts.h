#pragma once

#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

// What the files of the server player share: the hooks it asks, the events it raises and the guard that lets it
// take damage for the length of one call. Each file of the server player holds one of its sections.
namespace GLYNT_ServerPlayer_Parts
{
inline const GLYNT_ServerPlayerHooks& Hooks()
{
    return GLYNT_ServerPlayer_Hooks::Get();
}

inline void RaiseEvent(Tevra_Guid uPlayer, eGLYNT_PlayerEvent eEvent)
{
    if (Hooks().pfnPlayerEvent)
        Hooks().pfnPlayerEvent(uPlayer, eEvent);
}


// Lets an object take damage for the length of one call, whatever its flag said before.
class DamageableForCall
{
public:
    explicit DamageableForCall(Tevra_ServerEntity_PhysicalObject& rxObject)
        : m_rxObject(rxObject), m_bWas(rxObject.IsDamageable())
    {
        m_rxObject.SetDamageable(true);
    }
    ~DamageableForCall() { m_rxObject.SetDamageable(m_bWas); }
    DamageableForCall(const DamageableForCall&) = delete;
    DamageableForCall& operator=(const DamageableForCall&) = delete;

private:
    Tevra_ServerEntity_PhysicalObject& m_rxObject;
    bool m_bWas;
};
} // namespace GLYNT_ServerPlayer_Parts
