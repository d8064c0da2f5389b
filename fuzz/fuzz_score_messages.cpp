// What a client takes from its host about the game's score: the score message (0x805F), the awards' HEAD,
// FRAGMENT and TAIL (0x8060..0x8062) and the frag, flag and bomb events (0x8063..0x8065). The input is a list of
// messages (u8 kind, u8 spare, u16 data size, then the data; a size past the end is cut to what is left). Each
// goes to its handler as the client's dispatch hands it over, over a table that knows a few players. A message of
// the wrong size, a count beyond its data or a bad magic word must be refused with the rate-limited report:
// nothing may assert, crash or read past its data.

#include "FuzzSupport.h"

#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr u16 MESSAGE_IDS[] = {0x805F, 0x8060, 0x8061, 0x8062, 0x8063, 0x8064, 0x8065};
constexpr Tevra_Guid PLAYERS[] = {1000, 1001, 1005, TEVRA_GUID_UNREGISTERED};

Tevra_Guid Player(u32 uIndex)
{
    return uIndex < 3 ? PLAYERS[uIndex] : TEVRA_GUID_UNREGISTERED;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    // A capture-the-flag game, so that the flag events are shown (set-up, not input).
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_CTF);
    GLYNT_ScoreHooks xScore;
    xScore.pfnGetClientPlayer = &Player;
    xScore.pfnGetPlayerTeam = [](Tevra_Guid uGuid) { return uGuid == 1001 ? 5 : 4; };
    GLYNT_Score_System::SetHooks(xScore);
    GLYNT_Score_System::Initialise();
    GLYNT_Score_System::Get()->UpdatePlayerList();
    GLYNT_EventHooks xEvents;
    xEvents.pfnShowKillLine = [](const char16_t*) {};
    xEvents.pfnAnnounce = [](s32, u32) {};
    xEvents.pfnGetLocalPlayer = []() -> Tevra_Guid { return 1005; };
    GLYNT_Multiplayer_EventSystem::SetHooks(xEvents);
    GLYNT_AwardsHooks xAwards;
    xAwards.pfnHasClientPlayer = [](Tevra_Guid uGuid) { return uGuid == 1005; };
    GLYNT_Awards_System::SetHooks(xAwards);
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    Tevra_RecordReader xReader(pucData, static_cast<u32>(uSize));
    for (u32 uMessages = 0; uMessages < 64 && xReader.GetRemaining() >= 4; ++uMessages)
    {
        const u16 uId = MESSAGE_IDS[xReader.ReadU8() % (sizeof(MESSAGE_IDS) / sizeof(MESSAGE_IDS[0]))];
        xReader.ReadU8();
        u32 uDataSize = xReader.ReadU16();
        if (uDataSize > xReader.GetRemaining())
            uDataSize = xReader.GetRemaining();
        // The data in a buffer of its exact size, so that a read past it is seen.
        const u8* pucSpan = xReader.ReadSpan(uDataSize);
        std::vector<u8> xData(pucSpan, pucSpan ? pucSpan + uDataSize : pucSpan);
        Tevra_Message xMessage;
        xMessage.Describe(uId, 0, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, static_cast<f32>(uMessages) * 0.1f,
                          xData.empty() ? nullptr : xData.data(), uDataSize, false);
        // It came from the host, over the network.
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        if (uId == GLYNT_Score_System::MSG_SCORE_FRAGMENTS)
            GLYNT_Score_System::HandleMessage(xMessage);
        else if (uId <= GLYNT_Awards_System::MSG_TAIL)
            GLYNT_Awards_System::HandleMessage(xMessage);
        else
            GLYNT_Multiplayer_EventSystem::HandleMessage(xMessage);
    }
    // What the pages read afterwards.
    GLYNT_Score_System::SetSortType(GLYNT_SCORE_SORT_SCOREBOARD);
    GLYNT_Score_System::GetWinnerGuid();
    GLYNT_Awards_System::GetEndOfGameTextId(1005);
    GLYNT_Awards_System::ClearAll();
    GLYNT_Score_System::Reset();
    return 0;
}
