// A host's cutscene controllers receiving their messages: activate (3), deactivate (4), play at a time (19), set and
// clear an option (22, 23) and the state request (46), from the remote machine's player or from the host's own
// level logic. Two controllers stand in the level, one for "Intro" (a camera cutscene) and one for "Ambient" (a
// loop). A frame runs after each message.
//
// Input: pieces of [selector][size][data]. The selector's value modulo 6 picks the message; its bit 0x40 picks the
// second controller; its bit 0x20 makes it the host's own. Another machine may not start, stop or change a
// cutscene: its message must leave the controller as it was, with at most a rate-limited report (an assertion is a
// finding). The host's own messages of any size or content must play safely: no read past the data, a bad size
// refused with a report. Every pooled message goes back.
//
// Seeds (fuzz/corpus/cutscene_host_messages): an activation, a play at 1.5 s, an option set and cleared, a state
// request, each from the host and from the remote machine.

#include "FuzzCutscenes.h"
#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_CutsceneController.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr Tevra_Guid CUTSCENE_HOST_CONTROLLER_A = 100400;
constexpr Tevra_Guid CUTSCENE_HOST_CONTROLLER_B = 100401;
constexpr u16 CUTSCENE_HOST_MESSAGES[] = {TEVRA_MSG_ACTIVATE,           TEVRA_MSG_DEACTIVATE,
                                          TEVRA_MSG_CUTSCENE_PLAYATTIME,  TEVRA_MSG_CUTSCENE_SETOPTION,
                                          TEVRA_MSG_CUTSCENE_CLEAROPTION, TEVRA_MSG_CUTSCENE_REQUESTSTATE};

// A controller of the newest record version for the named cutscene, neither playing nor started with the level.
void BuildCutsceneHostController(Tevra_Guid uGuid, const std::string& xName)
{
    std::vector<u8> xRecord;
    auto Word = [&](u32 uWord) {
        for (u32 u = 0; u < 4; ++u)
            xRecord.push_back(static_cast<u8>(uWord >> (8 * u)));
    };
    Word(static_cast<u32>(Tevra_ServerEntity_CutsceneController::VERSION));
    xRecord.insert(xRecord.end(), xName.begin(), xName.end());
    do
        xRecord.push_back(0);
    while (xRecord.size() % 4 != 0);
    Word(0);           // flags
    Word(0);           // time
    Word(0xFFFFFFFFu); // options
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = TEVRA_CHUNK_ENTI;
    xHeader.m_iSize = static_cast<s32>(TEVRA_CHUNK_ENTI_HEADER_BYTES + xRecord.size());
    xHeader.m_iVersion = TEVRA_CHUNK_ENTITY_VERSION;
    xHeader.m_auExtension[0] = uGuid;
    xHeader.m_auExtension[1] = Tevra_MakeEntityClassWord(TevraEntityClass_CutsceneController, false);
    xHeader.m_uHeaderBytes = TEVRA_CHUNK_ENTI_HEADER_BYTES;
    Tevra_Chunk_Entity::CreateEntity(xHeader, xRecord.data(), static_cast<u32>(xRecord.size()));
}

Tevra_ServerEntity_CutsceneController* FindCutsceneHostController(Tevra_Guid uGuid)
{
    return dynamic_cast<Tevra_ServerEntity_CutsceneController*>(Tevra_Entity_Server::FindEntity(uGuid));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    static NullNetworkTransport s_xTransport;
    StartHostWithOneMachine(s_xTransport);
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_Cutscene_System::Initialise();
    Tevra_Cutscene* pxIntro = FuzzSupport::AddFuzzCutscenes();
    // The target reaches the controllers: the level's activation plays the intro.
    {
        BuildCutsceneHostController(CUTSCENE_HOST_CONTROLLER_A, "Intro");
        Tevra_Message xActivate;
        xActivate.Describe(TEVRA_MSG_ACTIVATE, 0, CUTSCENE_HOST_CONTROLLER_A, CUTSCENE_HOST_CONTROLLER_A, 0.0f, nullptr,
                           0, true);
        Tevra_ServerEntity_CutsceneController* pxController = FindCutsceneHostController(CUTSCENE_HOST_CONTROLLER_A);
        FuzzSupport::Check(pxController && pxController->HandleMessage(&xActivate) &&
                           (pxController->GetFlags() & Tevra_ServerEntity_CutsceneController::FLAG_PLAYING) &&
                           pxIntro->IsPlaying());
        Tevra_Network::FlushPending();
        Tevra_Entity_System::Reset();
        Tevra_Cutscene_System::Update();
    }
    // From here on an assertion is a finding, but for the host's own deliveries.
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Entity_System::Reset();
        Tevra_Cutscene_System::Reset();
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize > 0x1000)
        return 0;
    BuildCutsceneHostController(CUTSCENE_HOST_CONTROLLER_A, "Intro");
    BuildCutsceneHostController(CUTSCENE_HOST_CONTROLLER_B, "Ambient");
    FuzzSupport::ForEachMessage(
        puData, uSize, CUTSCENE_HOST_MESSAGES, CUTSCENE_HOST_CONTROLLER_A, [](Tevra_Message& rxMessage, u8 uSelector) {
            const Tevra_Guid uController = (uSelector & 0x40) ? CUTSCENE_HOST_CONTROLLER_B : CUTSCENE_HOST_CONTROLLER_A;
            rxMessage.SetTo(uController);
            Tevra_ServerEntity_CutsceneController* pxController = FindCutsceneHostController(uController);
            FuzzSupport::Check(pxController != nullptr);
            if (uSelector & 0x20)
            {
                // The host's own level logic: trusted.
                rxMessage.SetFrom(uController);
                const FuzzSupport::Trusted xTrusted;
                pxController->HandleMessage(&rxMessage);
            }
            else
            {
                const u32 uFlags = pxController->GetFlags();
                const u32 uOptions = pxController->GetOptionMask();
                const bool bPlaying = Tevra_Cutscene_System::GetNumberOfPlayingCutscenes() != 0;
                rxMessage.SetFrom(Tevra_Network::GetMachinePlayer(1, 0));
                Tevra_Network::ReceiveMessage(1, rxMessage);
                Tevra_Network::Update();
                FuzzSupport::Check(pxController->GetFlags() == uFlags && pxController->GetOptionMask() == uOptions &&
                                   (Tevra_Cutscene_System::GetNumberOfPlayingCutscenes() != 0) == bPlaying);
            }
            Tevra_Timers::UpdateFrameTime();
            Tevra_Cutscene_System::Update();
            Tevra_Entity_System::Update();
        });
    // The level ends: the controllers go, and what they played finishes with them.
    Tevra_Network::FlushPending();
    Tevra_Entity_System::Reset();
    Tevra_Cutscene_System::Update();
    FuzzSupport::Check(!Tevra_Cutscene_System::IsCameraCutscenePlaying() &&
                       Tevra_Cutscene_System::GetNumberOfPlayingCutscenes() == 0);
    FuzzSupport::Check(Tevra_Network::GetNumberOfFreeMessages() == TEVRA_NETWORK_MESSAGE_POOL_SIZE);
    return 0;
}
