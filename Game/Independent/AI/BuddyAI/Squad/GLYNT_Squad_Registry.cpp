#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"

#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"

#include <memory>
#include <vector>

namespace
{
std::vector<std::unique_ptr<GLYNT_Squad>> s_xSquads;
} // namespace

GLYNT_Squad* GLYNT_Squad_Registry::Find(Tevra_Guid uPlayer)
{
    if (!GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        return nullptr;
    for (const std::unique_ptr<GLYNT_Squad>& rpxSquad : s_xSquads)
        if (rpxSquad->GetLeaderGuid() == uPlayer)
            return rpxSquad.get();
    return nullptr;
}

GLYNT_Squad* GLYNT_Squad_Registry::ForPlayer(Tevra_Guid uPlayer)
{
    if (GLYNT_Squad* pxSquad = Find(uPlayer))
        return pxSquad;
    if (!GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        return nullptr;
    DropMissing();
    s_xSquads.push_back(std::make_unique<GLYNT_Squad>(uPlayer));
    return s_xSquads.back().get();
}

void GLYNT_Squad_Registry::DropMissing()
{
    std::erase_if(s_xSquads, [](const std::unique_ptr<GLYNT_Squad>& rpxSquad)
                  { return !GLYNT_ServerEntity_Player::FindPlayer(rpxSquad->GetLeaderGuid()); });
}

void GLYNT_Squad_Registry::Reset()
{
    s_xSquads.clear();
    s_xSquads.shrink_to_fit();
}

void GLYNT_Squad_Registry::InstallHooks()
{
    GLYNT_ServerPlayerHooks xHooks = GLYNT_ServerPlayer_Hooks::Get();
    xHooks.pfnSquadCommand = &HandleSquadCommand;
    xHooks.pfnUpdateSquad = &UpdateSquad;
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
}

void GLYNT_Squad_Registry::RemoveHooks()
{
    GLYNT_ServerPlayerHooks xHooks = GLYNT_ServerPlayer_Hooks::Get();
    xHooks.pfnSquadCommand = nullptr;
    xHooks.pfnUpdateSquad = nullptr;
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    Reset();
}

bool GLYNT_Squad_Registry::HandleSquadCommand(Tevra_Guid uPlayer, const Tevra_Message& rxMessage)
{
    GLYNT_Squad* pxSquad = ForPlayer(uPlayer);
    if (!pxSquad)
        return false;
    // The squad reports what it refuses itself.
    pxSquad->HandleActionCommand(rxMessage);
    return true;
}

void GLYNT_Squad_Registry::UpdateSquad(Tevra_Guid uPlayer)
{
    if (GLYNT_Squad* pxSquad = ForPlayer(uPlayer))
        pxSquad->Update();
}
