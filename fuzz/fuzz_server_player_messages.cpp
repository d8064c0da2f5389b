// A player's messages on the host, from another machine, from any bytes: each piece [message][size][data], the
// message one of the player state machine's (state request, respawn acknowledgement, spawn parameters, drop-flag
// request, the attack notices) or a squad order, with a frame of the state machine between pieces. The messages
// arrive from the player's own machine; a selector with bit 0x20 set claims another player as their sender. Nothing
// may be read past its data, no assertion may be raised (another machine must not be able to raise one), and the
// machine must stay in a valid state: a state 0..8, a player info within its ranges, no play without a respawn
// request having gone out, and a kit taken only while the player chooses one and within the game's rules. A squad
// order passes its checks only with a command the squad handles and a sound point.
//
// Seeds (fuzz/corpus/server_player_messages): a life's requests (play, acknowledgement, dead), spawn parameters, a
// drop-flag request, refused requests and squad orders.

#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Message_VoiceCommand.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstdlib>
#include <vector>

namespace
{
constexpr u16 s_auMessages[] = {
    GLYNT_MSG_PLAYER_STATEREQ,         GLYNT_MSG_PLAYER_RESPAWNACK,       GLYNT_MSG_PLAYER_SPAWNPARAMSREQ,
    GLYNT_MSG_PLAYER_DROPFLAGREQ,      GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, GLYNT_MSG_INVENTORY_SPECIAL_ATTACK,
    GLYNT_MSG_INVENTORY_USE_STOP,      GLYNT_MSG_ACTION_COMMAND,
};

constexpr Tevra_Guid PLAYER = 1001;      // machine 1's player
constexpr Tevra_Guid OTHER_PLAYER = 1002; // nobody's on this host

// The game's rules for the spawn parameters, as the running game installs them.
class RulesWorld : public GLYNT_PlayerState_World
{
public:
    bool ValidatePlayerInfo(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo) const override
    {
        return GLYNT_Game_State::ValidatePlayerInfo(uPlayer, rxInfo);
    }
};

bool IsChoosingKit(s32 eState)
{
    return eState == GLYNT_PLAYERSTATE_STARTING || eState == GLYNT_PLAYERSTATE_SPECTATING ||
           eState == GLYNT_PLAYERSTATE_CALLMEDIC || eState == GLYNT_PLAYERSTATE_DEAD;
}

class FuzzOwner : public GLYNT_PlayerState_Owner
{
public:
    Tevra_Guid GetPlayerGuid() const override { return PLAYER; }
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
    void SetLoadoutFromInfo(const GLYNT_PlayerInfo& rxInfo) override
    {
        // A new kit only while the player chooses one, and only one the rules allow.
        FuzzSupport::Check(m_pxState && IsChoosingKit(m_pxState->GetCurrentState()));
        GLYNT_PlayerInfo xCopy = rxInfo;
        FuzzSupport::Check(GLYNT_Game_State::ValidatePlayerInfo(PLAYER, xCopy));
    }
    bool GetInventorySnapshot(GLYNT_InventorySnapshot&) const override { return false; }
    f32 m_fHealth = 100.0f;
    u32 m_uPlacements = 0;
    const GLYNT_PlayerState_Server* m_pxState = nullptr;
};

using FuzzSupport::Check;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Entity_System::Init();
    static NullNetworkTransport s_xTransport;
    StartHostWithOneMachine(s_xTransport);
    // A team game under its own rules.
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_TDM);
    GLYNT_Core_Data::Get().GetCurrentGameRules().SetDefaults(GLYNT_GAME_TYPE_TDM);
    static RulesWorld s_xWorld;
    GLYNT_PlayerState_World::Set(&s_xWorld);
    // From here on an assertion is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize > 8192)
        return 0;
    FuzzOwner xOwner;
    GLYNT_PlayerState_Server xState(&xOwner);
    xOwner.m_pxState = &xState;
    FuzzSupport::ForEachMessage(puData, uSize, s_auMessages, PLAYER, [&](Tevra_Message& rxMessage, u8 uSelector) {
        // It came from machine 1, over the network.
        Tevra_MessageAccess::SetSourceMachine(&rxMessage, 1);
        if (uSelector & 0x20)
            rxMessage.SetFrom(OTHER_PLAYER);
        if (rxMessage.GetMessageId() == GLYNT_MSG_ACTION_COMMAND)
        {
            // A squad order: what the player entity and its squad check before anything is read.
            GLYNT_Message_VoiceCommand xCommand;
            if (Tevra_Network_SenderCheck::Check(rxMessage, PLAYER) && GLYNT_Squad::ReadActionCommand(rxMessage, xCommand))
                Check(xCommand.m_uCommand >= 1 && xCommand.m_uCommand <= 16 && xCommand.IsPointSound());
        }
        else
            xState.HandleMessage(&rxMessage);
        xState.Update(uSelector & 0x40 ? 1.0f : 0.1f);
        const s32 eState = xState.GetCurrentState();
        Check(eState >= 0 && eState < GLYNT_NUM_PLAYERSTATES);
        // Respawn never makes its message here, so play is never reached.
        Check(eState != GLYNT_PLAYERSTATE_SPAWNPROTECT && eState != GLYNT_PLAYERSTATE_PLAYING);
        const GLYNT_PlayerInfo& rxInfo = xState.GetStateInfo().m_xPlayerInfo;
        Check(rxInfo.GetTeam() >= 0 && rxInfo.GetTeam() <= 7 && rxInfo.GetSpawnZone() >= -1 &&
              rxInfo.GetSpawnZone() <= 9);
        // What the host told the machine goes out.
        Tevra_Network::Flush();
        Tevra_Network::FlushPending();
    });
    // Every message is back in the pool.
    Check(Tevra_Network::GetNumberOfFreeMessages() == TEVRA_NETWORK_MESSAGE_POOL_SIZE);
    return 0;
}
