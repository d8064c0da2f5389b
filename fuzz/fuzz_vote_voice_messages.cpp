// What another machine sends about votes and voice chat. On the host: a client's vote requests (0x803E..0x8040),
// voice packets (79, 0x807D..0x8081) and mute lists (0x8080), and the voice states only a host sends (0x807A..
// 0x807C), each received from machine 1 or 2 with a From the input chooses (its own player, another's, the host's
// player or none) and dispatched as the host's front dispatches it. On a client: the host's vote state (0x803D),
// voice packets, system state and mute-list copies, handed to the client's handlers.
//
// The input is a list of messages: u8 kind, u8 sender (machine and From), u16 data size, then the data (a size past
// the end is cut to what is left); u8 kind 0xFF lets the host's votes and voice chat take a frame of 0.5 s. A
// message of the wrong size, an unknown type or mission, or a claim for another's player must be refused with the
// rate-limited report: nothing may assert, crash or read past its data.

#include "FuzzSupport.h"

#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "tests/Support/NullNetworkTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using Voting = GLYNT_Multiplayer_Voting_System;
using Voice = GLYNT_Multiplayer_Voice_System;

// The host's messages from a client, then the client's from the host (kind >= HOST_KINDS).
constexpr u16 HOST_MESSAGE_IDS[] = {0x803E, 0x803F, 0x8040, 79, 0x8080, 0x807A, 0x807C, 0x807D};
constexpr u32 HOST_KINDS = sizeof(HOST_MESSAGE_IDS) / sizeof(HOST_MESSAGE_IDS[0]);
constexpr u16 CLIENT_MESSAGE_IDS[] = {0x803D, 79, 0x807A, 0x807C};
constexpr u32 CLIENT_KINDS = sizeof(CLIENT_MESSAGE_IDS) / sizeof(CLIENT_MESSAGE_IDS[0]);
// The players: the host's own, machine 1's, machine 2's; and a From of nobody.
constexpr Tevra_Guid FROMS[] = {1000, 1001, 1002, TEVRA_GUID_UNREGISTERED};

bool IsVoteServerPlayer(Tevra_Guid uPlayer)
{
    return uPlayer >= 1000 && uPlayer <= 1002;
}

bool GetVoiceServerPlayer(Tevra_Guid uPlayer, bool& rbInPlay, s32& riTeam)
{
    rbInPlay = true;
    riTeam = uPlayer == 1001 ? 5 : 4;
    return IsVoteServerPlayer(uPlayer);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    // A team deathmatch on a host with two remote machines (set-up, not input); one mission a map vote may name.
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_TDM);
    GLYNT_Core_Data::Get().GetCurrentGameRules().SetDefaults(GLYNT_GAME_TYPE_TDM);
    GLYNT_Mission* pxMission = GLYNT_Mission::Create();
    pxMission->m_uMissionID = 6;
    pxMission->m_strName = "Yard";
    pxMission->m_uCategoryMask = 1u << GLYNT_GAME_TYPE_TDM;
    GLYNT_Mission_Table::AddMission(pxMission);
    static NullNetworkTransport s_xTransport;
    Tevra_Network::SetTransport(&s_xTransport);
    Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 1, 8, 4, nullptr);
    for (u32 u = 0; u < 2; ++u)
    {
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0);
    }
    Tevra_Network::FlushPending();

    GLYNT_VotingHooks xVoting;
    xVoting.pfnIsServerPlayer = &IsVoteServerPlayer;
    Voting::SetHooks(xVoting);
    GLYNT_VoiceHooks xVoice;
    xVoice.pfnGetServerPlayer = &GetVoiceServerPlayer;
    Voice::SetHooks(xVoice);
    GLYNT_Server::Hooks xServer;
    xServer.pfnCastVote = [](s32 iType, Tevra_Guid uVoter) {
        Voting::CastVote(static_cast<u32>(iType), uVoter);
        return true;
    };
    xServer.pfnStartPlayerVote = [](Tevra_Guid uInitiator, Tevra_Guid uTarget) {
        Voting::StartPlayerVote(uInitiator, uTarget);
        return true;
    };
    xServer.pfnStartMapVote = [](Tevra_Guid uInitiator, u32 uMission) {
        Voting::StartMapVote(uInitiator, uMission);
        return true;
    };
    xServer.pfnVoiceMessage = [](Tevra_Message* pxMessage) { return Voice::HandleServerMessage(*pxMessage); };
    GLYNT_Server::SetHooks(xServer);
    Voice::Initialise(8);
    for (Tevra_Guid uPlayer : {1000u, 1001u, 1002u})
    {
        Voting::AddVoter(uPlayer);
        Voice::AddPlayer(uPlayer);
    }
    Voice::SetLocalPlayer(1000);
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    Tevra_RecordReader xReader(pucData, static_cast<u32>(uSize));
    for (u32 uMessages = 0; uMessages < 64 && xReader.GetRemaining() >= 4; ++uMessages)
    {
        const u32 uKind = xReader.ReadU8();
        const u32 uSender = xReader.ReadU8();
        u32 uDataSize = xReader.ReadU16();
        if (uDataSize > xReader.GetRemaining())
            uDataSize = xReader.GetRemaining();
        const u8* pucSpan = xReader.ReadSpan(uDataSize);
        // The data in a buffer of its exact size, so that a read past it is seen.
        std::vector<u8> xData(pucSpan, pucSpan ? pucSpan + uDataSize : pucSpan);
        if (uKind == 0xFF)
        {
            Voting::Update(0.5f);
            Voice::Update();
            continue;
        }
        const u32 uChoice = uKind % (HOST_KINDS + CLIENT_KINDS);
        const Tevra_Guid uFrom = FROMS[(uSender >> 1) % 4];
        Tevra_Message xMessage;
        if (uChoice < HOST_KINDS)
        {
            xMessage.Describe(HOST_MESSAGE_IDS[uChoice], 0, TEVRA_GUID_SERVER, uFrom, 0.0f,
                              xData.empty() ? nullptr : xData.data(), uDataSize, (uSender & 0x80) != 0);
            Tevra_Network::ReceiveMessage(1 + (uSender & 1), xMessage);
            Tevra_Network::Update();
            continue;
        }
        xMessage.Describe(CLIENT_MESSAGE_IDS[uChoice - HOST_KINDS], 0, TEVRA_GUID_CLIENT, uFrom, 0.0f,
                          xData.empty() ? nullptr : xData.data(), uDataSize, false);
        // It came from the host, over the network.
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        if (xMessage.GetMessageId() == Voting::MSG_VOTING_STATE)
        {
            Tevra_RecordReader xState(xData.empty() ? nullptr : xData.data(), uDataSize);
            GLYNT_VotingState xRead;
            if (uDataSize == GLYNT_VotingState::SIZE && xRead.Read(xState))
                Voting::ApplyState(xRead);
        }
        else
            Voice::HandleClientMessage(xMessage);
    }
    // What the console and the HUD read afterwards.
    Voting::CountYesVotes(GLYNT_VOTING_TYPE_PLAYER);
    Voting::CountVotes(GLYNT_VOTING_TYPE_MAP);
    Voice::GetNumTalkers();
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    Voting::Reset();
    return 0;
}
