// Movement messages: any bytes, cut into messages for the host's server players and the local client half. Each
// piece is [selector][size][data]: a direct command (39) or a package (67) from the remote machine for its own
// player, the same naming the host's local player, or the host's answers (68, 69) to the client half. After
// each piece the clock moves on a little. Nothing may be read out of bounds, the host's local player may not
// move, the remote player's body must stay a real place, and every pooled message goes back. What arrives from
// the remote machine must raise no assertion (a peer must not be able to raise one on the host): one ends the run
// as a finding. The client half's pieces are its host's answers, which a client takes on trust; their checks
// may still raise assertions, which are passed over.

#include "FuzzSupport.h"

#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Player/Movement/GLYNT_Entity_NetworkFPSPlayer.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cmath>
#include <cstdlib>

namespace
{
class FuzzServerPlayer : public GLYNT_ServerEntity_NetworkFPSPlayer
{
public:
    explicit FuzzServerPlayer(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, 0x8001) {}
    bool CanChangePosture(s32) override { return true; }
    void ChangePosture(s32) override {}
    void SetZoomed(bool) override {}
    void ProcessCommandActions(const GLYNT_PlayerCommand&) override {}
};

class FuzzClient : public GLYNT_Entity_NetworkFPSPlayer
{
public:
    bool IsInputDisabled() override { return false; }
    void GetMoveAxes(f32& rfWalk, f32& rfStrafe) override { rfWalk = rfStrafe = 0.0f; }
    void GetLookAxes(f32& rfA, f32& rfB) override { rfA = rfB = 0.0f; }
    bool IsLookInverted() override { return false; }
    bool ConsumeJumpRequest() override { return false; }
    bool IsLeaning() override { return false; }
    bool IsZoomed() override { return false; }
    bool GetButton5() override { return false; }
    void ConvertLookToAngles(f32& rfDPitch, f32& rfDYaw, f32, f32, bool) override { rfDPitch = rfDYaw = 0.0f; }
    void AddAngleOffsets(f32&, f32&) override {}
};

FuzzServerPlayer* s_pxRemote = nullptr;
FuzzServerPlayer* s_pxLocal = nullptr;
FuzzClient* s_pxClient = nullptr;

void ResetBody(FuzzServerPlayer& rxPlayer, const Tevra_Vector_3& xPosition)
{
    Tevra_Dynamic_Object* pxBody = rxPlayer.GetDynamicObject();
    pxBody->SetPosition(xPosition);
    pxBody->ClearMotion();
    rxPlayer.ResetInternetPlay();
}

void FromRemote(u16 uMessageId, Tevra_Guid uGuid, const u8* pucData, u32 uSize, f32 fSentTime)
{
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0x8001, uGuid, uGuid, fSentTime, uSize ? pucData : nullptr, uSize, false);
    Tevra_Network::ReceiveMessage(1, xMessage);
    Tevra_Network::Update();
}

void ToClient(u16 uMessageId, const u8* pucData, u32 uSize, f32 fSentTime)
{
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0, TEVRA_GUID_PLAYER, s_pxClient->GetGuid(), fSentTime, uSize ? pucData : nullptr,
                      uSize, false);
    // The host's own data to its client: trusted.
    const FuzzSupport::Trusted xTrusted;
    s_pxClient->HandleMessage(&xMessage);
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
    Tevra_FileAccess::Initialise();
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    SetInternetPlay(true);
    s_pxRemote = new FuzzServerPlayer(Tevra_Network::GetMachinePlayer(1, 0));
    s_pxRemote->CreateBody(Tevra_Vector_3(), nullptr);
    s_pxClient = new FuzzClient();
    s_pxLocal = new FuzzServerPlayer(s_pxClient->GetGuid());
    s_pxLocal->CreateBody(Tevra_Vector_3(), nullptr);
    // From here on an assertion is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    ResetBody(*s_pxRemote, Tevra_Vector_3());
    ResetBody(*s_pxLocal, Tevra_Vector_3(10.0f, 0.0f, 0.0f));
    s_pxClient->Reset();
    const u32 uLength = static_cast<u32>(uSize < 4096 ? uSize : 4096);
    u32 uPosition = 0;
    while (uLength - uPosition >= 2)
    {
        const u8 uSelector = pucData[uPosition];
        u32 uPiece = pucData[uPosition + 1];
        uPosition += 2;
        if (uPiece > uLength - uPosition)
            uPiece = uLength - uPosition;
        const u8* pucPiece = pucData + uPosition;
        // The high bits of the selector move the sent time around the clock, into the past and the future.
        const f32 fSentTime = Tevra_Timers::GetGlobalTime() + static_cast<f32>(static_cast<s32>(uSelector >> 3) - 8);
        switch (uSelector & 7)
        {
        case 0:
            FromRemote(TEVRA_MSG_CLIENTUPDATE, s_pxRemote->GetGuid(), pucPiece, uPiece, fSentTime);
            break;
        case 1:
        case 2:
            FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, s_pxRemote->GetGuid(), pucPiece, uPiece, fSentTime);
            break;
        case 3:
            FromRemote(TEVRA_MSG_PLAYER_UPDATEPACKAGE, s_pxLocal->GetGuid(), pucPiece, uPiece, fSentTime);
            break;
        case 4:
            FromRemote(TEVRA_MSG_CLIENTUPDATE, s_pxLocal->GetGuid(), pucPiece, uPiece, fSentTime);
            break;
        case 5:
            ToClient(TEVRA_MSG_PLAYER_POSITIONACK, pucPiece, uPiece, fSentTime);
            break;
        default:
            ToClient(TEVRA_MSG_PLAYER_POSITIONCORRECTION, pucPiece, uPiece, fSentTime);
            break;
        }
        uPosition += uPiece;
        Tevra_Timers::UpdateFrameTime();
    }

    const Tevra_Vector_3& xLocal = s_pxLocal->GetDynamicObject()->GetPosition();
    if (xLocal.x != 10.0f || xLocal.z != 0.0f || s_pxLocal->GetLastSequence() != GLYNT_ServerEntity_NetworkFPSPlayer::NO_SEQUENCE)
        std::abort();
    const Tevra_Vector_3& xRemote = s_pxRemote->GetDynamicObject()->GetPosition();
    if (!std::isfinite(xRemote.x) || !std::isfinite(xRemote.y) || !std::isfinite(xRemote.z))
        std::abort();
    Tevra_Network::FlushPending();
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    return 0;
}
