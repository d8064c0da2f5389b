// Look-at messages: any bytes, cut into messages for a host's look-at trigger. Each piece is [selector][size]
// [data]: the count change (78) from the remote machine or from this machine to the server half, the setup (77)
// or the active flag (39) to the client half. After each input frames run, so the halves count, report and fire.
// A message of any size or content must be refused or taken without a crash, a read out of bounds or a count
// above the machines' players; every pooled message goes back. The remote machine's reports must raise no
// assertion (a peer must not be able to raise one on the host): one ends the run as a finding. What this machine
// says to itself may still raise them, and they are passed over.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_LookAtTrigger.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr Tevra_Guid TRIGGER_GUID = 100001;

void PushWord(std::vector<u8>& rxBytes, u32 uWord)
{
    for (u32 u = 0; u < 4; ++u)
        rxBytes.push_back(static_cast<u8>(uWord >> (8 * u)));
}

void PushFloat(std::vector<u8>& rxBytes, f32 fValue)
{
    u32 uWord = 0;
    std::memcpy(&uWord, &fValue, sizeof(uWord));
    PushWord(rxBytes, uWord);
}

// A look-at trigger that any one player fires at once: the server half, and the host's own client half.
void BuildTrigger()
{
    std::vector<u8> xRecord;
    PushWord(xRecord, 2); // activatable header: version, active
    PushWord(xRecord, 1);
    PushWord(xRecord, 4); // trigger: version, five blocks and padding
    for (u32 u = 0; u < 3; ++u)
        PushWord(xRecord, 0xFFFFFFFFu);
    PushWord(xRecord, 0);
    for (const f32 fValue : {10.0f, 0.0f, 0.866f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        PushFloat(xRecord, fValue);
    for (const u32 uValue : {1u, 0u, 1u})
        PushWord(xRecord, uValue);
    for (const f32 fValue : {0.0f, 0.0f, 5.0f, 0.0f, 0.0f, -1.0f})
        PushFloat(xRecord, fValue);
    PushWord(xRecord, 4);

    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = TEVRA_CHUNK_ENTI;
    xHeader.m_iSize = static_cast<s32>(TEVRA_CHUNK_ENTI_HEADER_BYTES + xRecord.size());
    xHeader.m_iVersion = TEVRA_CHUNK_ENTITY_VERSION;
    xHeader.m_auExtension[0] = TRIGGER_GUID;
    xHeader.m_auExtension[1] = Tevra_MakeEntityClassWord(TevraEntityClass_LookAtTrigger, false);
    xHeader.m_uHeaderBytes = TEVRA_CHUNK_ENTI_HEADER_BYTES;
    Tevra_Chunk_Entity::CreateEntity(xHeader, xRecord.data(), static_cast<u32>(xRecord.size()));
}

void ToServerHalf(const u8* pucData, u32 uSize, bool bRemote)
{
    // A client half reports in its machine's player's name.
    Tevra_Message xMessage;
    xMessage.Describe(TEVRA_MSG_LOOKAT_COUNTCHANGE, TevraEntityClass_LookAtTrigger, TRIGGER_GUID,
                      bRemote ? Tevra_Network::GetMachinePlayer(1, 0) : TRIGGER_GUID, 0.0f, uSize ? pucData : nullptr,
                      uSize, true);
    if (bRemote)
    {
        Tevra_Network::ReceiveMessage(1, xMessage);
        Tevra_Network::Update();
        return;
    }
    // The host's own player: trusted.
    const FuzzSupport::Trusted xTrusted;
    if (Tevra_Entity_Server* pxServer = Tevra_Entity_Server::FindEntity(TRIGGER_GUID))
        pxServer->HandleMessage(&xMessage);
}

void ToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize)
{
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, TevraEntityClass_LookAtTrigger, TEVRA_GUID_CLIENTENTITIES, TRIGGER_GUID, 0.0f,
                      uSize ? pucData : nullptr, uSize, true);
    // The host's data to its own client: trusted.
    const FuzzSupport::Trusted xTrusted;
    if (Tevra_Entity_Client* pxClient = Tevra_Entity_System::FindClientEntity(TRIGGER_GUID))
        pxClient->HandleMessage(&xMessage);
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
    // From here on an assertion is a finding, but for the trusted deliveries.
    FuzzSupport::AbortOnAssert();
    std::atexit([] { Tevra_Assert::SetReportHook(nullptr, nullptr); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    BuildTrigger();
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
        switch (uSelector & 3)
        {
        case 0:
            ToServerHalf(pucPiece, uPiece, true);
            break;
        case 1:
            ToServerHalf(pucPiece, uPiece, false);
            break;
        case 2:
            ToClientHalf(TEVRA_MSG_LOOKAT_SETUP, pucPiece, uPiece);
            break;
        default:
            ToClientHalf(TEVRA_MSG_CLIENTUPDATE, pucPiece, uPiece);
            break;
        }
        uPosition += uPiece;
        Tevra_Entity_System::Update();
    }
    for (u32 u = 0; u < 4; ++u)
        Tevra_Entity_System::Update();
    // The host and its one remote machine have two players between them.
    const Tevra_ServerEntity_LookAtTrigger* pxTrigger =
        dynamic_cast<Tevra_ServerEntity_LookAtTrigger*>(Tevra_Entity_Server::FindEntity(TRIGGER_GUID));
    if (pxTrigger && (pxTrigger->GetPlayerLookers() < 0 || pxTrigger->GetPlayerLookers() > 2))
        std::abort();
    Tevra_Network::FlushPending();
    Tevra_Entity_System::Reset();
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    return 0;
}
