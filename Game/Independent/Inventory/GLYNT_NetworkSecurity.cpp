#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
f32 s_fProtectionTime = 0.0f;

bool IsExternalGame()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive();
}

bool Disallow(Tevra_Guid uFirer, const char* pcReason)
{
    char acName[96] = "";
    const char16_t* pwcName = Tevra_Network::GetPlayerName(uFirer);
    if (pwcName)
        Tevra_String::WideToUTF8(pwcName, acName, sizeof(acName));
    Tevra_NetTransport_System::LogRemote("%u (%s): disallowed bullet (%s)\n", uFirer, acName, pcReason);
    return false;
}

// An AI-driven actor (a level entity's GUID) fires on the host, which runs its AI: its attack messages come from
// no other machine (the actor refuses inventory messages from a machine that may not speak for it), so where it
// fired from needs no check.
bool IsHostsOwnActor(Tevra_Guid uFirer)
{
    if (uFirer < TEVRA_GUID_FIRST_ENTITY_FILE)
        return false;
    const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(uFirer);
    return pxActor && !pxActor->IsDestroyPending() && !pxActor->IsPlayer();
}

bool IsWithin(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const Tevra_Vector_3 xD(xA.x - xB.x, xA.y - xB.y, xA.z - xB.z);
    // NaN fails the comparison and so counts as far away.
    return xD.DotProduct(xD) <= GLYNT_NetworkSecurity::MAX_OFFSET_SQUARED;
}
} // namespace

void GLYNT_NetworkSecurity::Initialise()
{
    s_fProtectionTime = 0.0f;
}

void GLYNT_NetworkSecurity::Reset()
{
    s_fProtectionTime = 0.0f;
}

void GLYNT_NetworkSecurity::Shutdown()
{
    s_fProtectionTime = 0.0f;
}

void GLYNT_NetworkSecurity::Update(f32 fFrameTime)
{
    const u32 uPlayers = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetNumberOfPlayers() : 0;
    if (IsExternalGame() && uPlayers > 1 && Tevra_Network::GetTimeSinceLastDispatch() * 1000.0f > STALL_MS)
    {
        s_fProtectionTime = uPlayers == 2 ? PROTECTION_TWO_PLAYERS : PROTECTION_MORE_PLAYERS;
        return;
    }
    s_fProtectionTime -= fFrameTime;
    if (!(s_fProtectionTime > 0.0f))
        s_fProtectionTime = 0.0f;
}

bool GLYNT_NetworkSecurity::IsActive()
{
    return IsExternalGame() && Tevra_Network::GetNumberOfPlayers() > 1 && s_fProtectionTime > 0.0f;
}

f32 GLYNT_NetworkSecurity::GetProtectionTime()
{
    return s_fProtectionTime;
}

bool GLYNT_NetworkSecurity::ValidateBullet(Tevra_Guid uFirer, const GLYNT_Attack_Hit& xBullet)
{
    if (!IsExternalGame())
        return true;
    if (!xBullet.HasSourcePosition())
        return Disallow(uFirer, "no source pos");
    if (const GLYNT_ServerPlayerLink* pxFirer = GLYNT_ServerPlayerLink::Find(uFirer))
    {
        const Tevra_Vector_3 xFirer = pxFirer->GetNetworkPosition();
        if (!IsWithin(xBullet.m_xSourcePosition, xFirer))
            return Disallow(uFirer, "firer in wrong place");
        if (!(xFirer.x >= -NET_RANGE_XZ && xFirer.x <= NET_RANGE_XZ && xFirer.y >= -NET_RANGE_Y &&
              xFirer.y <= NET_RANGE_Y && xFirer.z >= -NET_RANGE_XZ && xFirer.z <= NET_RANGE_XZ))
            return Disallow(uFirer, "firer pos out of netmsg range");
    }
    else if (!IsHostsOwnActor(uFirer))
    {
        return Disallow(uFirer, "no firer");
    }
    if (xBullet.m_uHitEntity < TEVRA_GUID_FIRST_PLAYER)
        return true;
    if (!xBullet.HasEntityPosition())
        return Disallow(uFirer, "no entity pos");
    Tevra_Vector_3 xVictim;
    if (const GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(xBullet.m_uHitEntity))
        xVictim = pxPlayer->GetNetworkPosition();
    // An object that an earlier bullet of the same burst destroyed still stands where the firer saw it until the
    // frame ends: the burst's later hits on it are honest, not hits on something that was never there.
    else if (const GLYNT_ServerEntity_PhysicalObject* pxObject =
                 GLYNT_ServerEntity_PhysicalObject::FindEntity(xBullet.m_uHitEntity, false))
        pxObject->GetPosition(xVictim);
    else
        return Disallow(uFirer, "no hit entity");
    if (!IsWithin(xBullet.m_xEntityPosition, xVictim))
        return Disallow(uFirer, "hit entity in wrong place");
    return true;
}

bool GLYNT_NetworkSecurity::SparesVictim(Tevra_Guid uAttacker, Tevra_Guid uVictim)
{
    if (!IsActive() || !GLYNT_ServerPlayerLink::Find(uVictim))
        return false;
    if (Tevra_Network::FindMachineOfPlayer(uAttacker, true) != 0)
        return false;
    return Tevra_Network::FindMachineOfPlayer(uVictim, true) != 0;
}
