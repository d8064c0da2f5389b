// A client receiving its host's cutscene controller messages: 47 and 48 (play, play from a time; 16 bytes of
// play data), 50 (the option mask) and 49 (not found) for a controller's client half, made by the first 47 or 48
// for its GUID, and 83 (skip the camera cutscenes) through the client's message dispatch. The level holds two
// cutscenes: "Intro" (3 s, a camera looking at a marker, letterboxed) and "Ambient" (looping 2 s, a marker).
//
// Input: pieces of [selector][size][data]. The selector's value modulo 5 picks 47, 48, 50, 83 or 49; its bit 0x40
// picks the second controller GUID. A frame runs after each message. Data of the wrong size must be refused with a
// report, any hash, time or mask must play safely: no read past the data, no assertion (a peer must not be able to
// raise one), no message left out of the pool; once the halves are gone no cutscene plays and the camera is free.
//
// Seeds (fuzz/corpus/cutscene_messages): play data in the controller's layout for both cutscenes (from 0 s and from
// 1.5 s), an option mask, a skip, and a play followed by a skip.

#include "FuzzClientMessages.h"
#include "FuzzCutscenes.h"
#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cstdlib>

namespace
{
constexpr Tevra_Guid CUTSCENE_CONTROLLER_A = 100400;
constexpr Tevra_Guid CUTSCENE_CONTROLLER_B = 100401;
constexpr u16 CUTSCENE_MESSAGES[] = {TEVRA_MSG_CUTSCENE_PLAY, TEVRA_MSG_CUTSCENE_PLAYFROMTIME,
                                     TEVRA_MSG_CUTSCENE_SETOPTIONS, TEVRA_MSG_SKIPCUTSCENES,
                                     TEVRA_MSG_CUTSCENE_NOTFOUND};

// The game makes no client half of these messages: the engine's cutscene controller does.
bool CutsceneFuzzNoGameHalf(Tevra_Message*)
{
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::StartClientHalves(&CutsceneFuzzNoGameHalf, nullptr);
    Tevra_Cutscene_System::Initialise();
    Tevra_Cutscene* pxIntro = FuzzSupport::AddFuzzCutscenes();
    // The target reaches the halves: the host's 48 for the intro makes one, which plays it with the camera.
    {
        u8 aucPlay[16] = {};
        Tevra_RecordWriter xWriter(aucPlay, sizeof(aucPlay));
        xWriter.WriteU32(pxIntro->GetNameHash());
        xWriter.WriteU32(0);
        xWriter.WriteU32(0xFFFFFFFFu);
        xWriter.WriteU32(1);
        Tevra_Message xPlay;
        xPlay.Describe(TEVRA_MSG_CUTSCENE_PLAYFROMTIME, TevraEntityClass_CutsceneController, TEVRA_GUID_CLIENTENTITIES,
                       CUTSCENE_CONTROLLER_A, 0.0f, aucPlay, sizeof(aucPlay), true);
        Tevra_MessageAccess::SetSourceMachine(&xPlay, 0);
        Tevra_Entity_System::DeliverMessageToClientEntity(&xPlay);
        FuzzSupport::Check(pxIntro->IsPlaying() && Tevra_Cutscene_System::IsCameraCutscenePlaying());
        Tevra_Entity_System::Reset();
        FuzzSupport::Check(!pxIntro->IsPlaying());
    }
    // From here on an assertion is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Cutscene_System::Reset(); // the level's cutscenes go with it
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize > 0x1000)
        return 0;
    FuzzSupport::ForEachMessage(
        puData, uSize, CUTSCENE_MESSAGES, CUTSCENE_CONTROLLER_A, [](Tevra_Message& rxMessage, u8 uSelector) {
            rxMessage.SetFrom((uSelector & 0x40) ? CUTSCENE_CONTROLLER_B : CUTSCENE_CONTROLLER_A);
            rxMessage.SetTo(TEVRA_GUID_CLIENTENTITIES);
            // It came from the host, over the network.
            Tevra_MessageAccess::SetSourceMachine(&rxMessage, 0);
            if (rxMessage.GetMessageId() == TEVRA_MSG_SKIPCUTSCENES)
                Tevra_Network::HandleClientMessage(&rxMessage);
            else
                Tevra_Entity_System::DeliverMessageToClientEntity(&rxMessage);
            Tevra_Timers::UpdateFrameTime();
            Tevra_Cutscene_System::Update();
            Tevra_Entity_System::Update();
        });
    // The halves go (a level's end): what they played finishes with them.
    Tevra_Entity_System::Reset();
    Tevra_Cutscene_System::Update();
    FuzzSupport::Check(!Tevra_Cutscene_System::IsCameraCutscenePlaying() &&
                       Tevra_Cutscene_System::GetNumberOfPlayingCutscenes() == 0);
    FuzzSupport::Check(Tevra_Network::GetNumberOfFreeMessages() == TEVRA_NETWORK_MESSAGE_POOL_SIZE);
    return 0;
}
