/*
 * Keeps one squad per server player in a single list and connects the player's hooks to it. The
 * frame and the order message go through ForPlayer, which creates a squad on demand, while saving
 * and the restored call use Find and create none. Reading a record replaces the player's squad
 * before applying the data. InstallHooks must run before the player can reach any of this, and
 * RemoveHooks undoes it and empties the list.
 */
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"

#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"

#include <memory>
#include <vector>

namespace
{
// Each squad is held by pointer, so its address stays the same when the list grows or other squads
// are erased.
std::vector<std::unique_ptr<GLYNT_Squad>> s_xSquads;
} // namespace

GLYNT_Squad* GLYNT_Squad_Registry::Find(Tevra_Guid uPlayer)
{
    // The player is checked before the list, so a squad whose player has gone is not handed out
    // even while it still waits to be dropped.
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
    // Leftover squads are cleared only when a new one is made, which bounds the list without a
    // search every frame. Pointers to the dropped squads become invalid.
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
    // The current set is fetched, changed and put back, so hooks that belong to others are kept.
    GLYNT_ServerPlayerHooks xHooks = GLYNT_ServerPlayer_Hooks::Get();
    xHooks.pfnSquadCommand = &HandleSquadCommand;
    xHooks.pfnUpdateSquad = &UpdateSquad;
    xHooks.pfnWriteSquadRecord = &WriteSquadRecord;
    xHooks.pfnReadSquadRecord = &ReadSquadRecord;
    xHooks.pfnSquadRestored = &SquadRestored;
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
}

void GLYNT_Squad_Registry::RemoveHooks()
{
    GLYNT_ServerPlayerHooks xHooks = GLYNT_ServerPlayer_Hooks::Get();
    xHooks.pfnSquadCommand = nullptr;
    xHooks.pfnUpdateSquad = nullptr;
    xHooks.pfnWriteSquadRecord = nullptr;
    xHooks.pfnReadSquadRecord = nullptr;
    xHooks.pfnSquadRestored = nullptr;
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    // The squads go after the hooks are cleared, so no hook call can create a new one behind the
    // reset.
    Reset();
}

bool GLYNT_Squad_Registry::HandleSquadCommand(Tevra_Guid uPlayer, const Tevra_Message& rxMessage)
{
    GLYNT_Squad* pxSquad = ForPlayer(uPlayer);
    if (!pxSquad)
        return false;
    // The squad reports what it refuses itself.
    pxSquad->HandleActionCommand(rxMessage);
    // True means that the player has a squad to take the message, not that the order was accepted.
    return true;
}

void GLYNT_Squad_Registry::UpdateSquad(Tevra_Guid uPlayer)
{
    if (GLYNT_Squad* pxSquad = ForPlayer(uPlayer))
        pxSquad->Update();
}

void GLYNT_Squad_Registry::WriteSquadRecord(Tevra_Guid uPlayer, u8* pucRecord)
{
    static_assert(GLYNT_Squad_Record::SIZE == GLYNT_PLAYER_SQUAD_RECORD_SIZE);
    GLYNT_Squad_Record xRecord;
    if (const GLYNT_Squad* pxSquad = Find(uPlayer))
        pxSquad->FillRecord(xRecord);
    // Without a squad the record is written with its initial values, so the save data still gets
    // its full block.
    xRecord.Write(pucRecord);
}

bool GLYNT_Squad_Registry::ReadSquadRecord(Tevra_Guid uPlayer, const u8* pucRecord)
{
    GLYNT_Squad_Record xRecord;
    // The record is parsed before anything is erased, so unreadable data leaves the present squad
    // untouched.
    if (!xRecord.Read(pucRecord, GLYNT_Squad_Record::SIZE))
        return false;
    // A player read from saved data is a new entity: a squad left by an earlier one of his guid (the player a
    // restored checkpoint replaces) is not his, and goes.
    std::erase_if(s_xSquads, [uPlayer](const std::unique_ptr<GLYNT_Squad>& rpxSquad)
                  { return rpxSquad->GetLeaderGuid() == uPlayer; });
    if (GLYNT_Squad* pxSquad = ForPlayer(uPlayer))
        pxSquad->ApplyRecord(xRecord);
    return true;
}

void GLYNT_Squad_Registry::SquadRestored(Tevra_Guid uPlayer)
{
    if (GLYNT_Squad* pxSquad = Find(uPlayer))
        pxSquad->ReissuePreviousOrder();
}
