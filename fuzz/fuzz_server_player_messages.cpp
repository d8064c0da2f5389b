// A player's messages on the host, from any bytes: each piece [message][size][data], the message one of the
// player state machine's (state request, respawn acknowledgement, spawn parameters, drop-flag request, the attack
// notices), with a frame of the state machine between pieces. Nothing may be read past its data, and the machine
// must stay in a valid state: a state 0..8, a player info within its ranges, and no play without a respawn
// request having gone out.
//
// Seeds (fuzz/corpus/server_player_messages): a life's requests (play, acknowledgement, dead), spawn parameters, a
// drop-flag request and refused requests.

#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Network/Tevra_Message.h"

#include <cstdlib>
#include <vector>

namespace
{
constexpr u16 s_auMessages[] = {
    GLYNT_MSG_PLAYER_STATEREQ,         GLYNT_MSG_PLAYER_RESPAWNACK,       GLYNT_MSG_PLAYER_SPAWNPARAMSREQ,
    GLYNT_MSG_PLAYER_DROPFLAGREQ,      GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, GLYNT_MSG_INVENTORY_SPECIAL_ATTACK,
    GLYNT_MSG_INVENTORY_USE_STOP,
};

class FuzzOwner : public GLYNT_PlayerState_Owner
{
public:
    Tevra_Guid GetPlayerGuid() const override { return 1001; }
    Tevra_Vector_3 GetStatePosition() const override { return Tevra_Vector_3(1.0f, 0.0f, 1.0f); }
    Tevra_Vector_3 GetFacing() const override { return Tevra_Vector_3(0.0f, 0.0f, 1.0f); }
    bool GetVelocity(Tevra_Vector_3& rxVelocity) const override
    {
        rxVelocity = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
        return true;
    }
    f32 GetStateHealth() const override { return m_fHealth; }
    void SetStateHealth(f32 fHealth) override { m_fHealth = fHealth; }
    void ApplyStateProperties(const GLYNT_PlayerStateProperties&) override {}
    void PlaceAtStartPosition() override {}
    Tevra_Message* Respawn(s32, s32& riSpawnError, u16, Tevra_Guid) override
    {
        // No network here: the placement is made, the message cannot be.
        riSpawnError = 0;
        ++m_uPlacements;
        m_fHealth = 100.0f;
        return nullptr;
    }
    u32 GetCommandFlags() const override { return 0; }
    bool IsInMissionArea() const override { return true; }
    bool IsInServerPlayerList() const override { return true; }
    void SetLoadoutFromInfo(const GLYNT_PlayerInfo&) override {}
    bool GetInventorySnapshot(GLYNT_InventorySnapshot&) const override { return false; }
    f32 m_fHealth = 100.0f;
    u32 m_uPlacements = 0;
};

using FuzzSupport::Check;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules = 1;
    GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize > 8192)
        return 0;
    FuzzOwner xOwner;
    GLYNT_PlayerState_Server xState(&xOwner);
    FuzzSupport::ForEachMessage(puData, uSize, s_auMessages, 1001, [&](Tevra_Message& rxMessage, u8 uSelector) {
        xState.HandleMessage(&rxMessage);
        xState.Update(uSelector & 0x40 ? 1.0f : 0.1f);
        const s32 eState = xState.GetCurrentState();
        Check(eState >= 0 && eState < GLYNT_NUM_PLAYERSTATES);
        // Respawn never makes its message here, so play is never reached.
        Check(eState != GLYNT_PLAYERSTATE_SPAWNPROTECT && eState != GLYNT_PLAYERSTATE_PLAYING);
        const GLYNT_PlayerInfo& rxInfo = xState.GetStateInfo().m_xPlayerInfo;
        Check(rxInfo.GetTeam() >= 0 && rxInfo.GetTeam() <= 7 && rxInfo.GetSpawnZone() >= -1 &&
              rxInfo.GetSpawnZone() <= 9);
    });
    return 0;
}
