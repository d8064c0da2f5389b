// The update packages on a client: each entry of a received package rebuilds one entity's record and hands it to
// the client half. The package comes from another machine, so every bit is taken through the checked read, an
// entry is applied only once it has been read whole, and a package that fails is reported (rate-limited: a peer
// must not be able to flood the output or raise a dialog) and the rest of it abandoned.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_NetMsg_States.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_NetMsg_System_State.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <cstring>

namespace
{
using Tevra_NetMsg_PackageFormat::COUNT_BITS;
using Tevra_NetMsg_PackageFormat::SHORT_GUID_BITS;
using Tevra_NetMsg_PackageFormat::TIME_OFFSET_BITS;
constexpr u32 MAX_RECORD_BYTES = 256; // a layout's record is at most 255 bytes

enum class eEntry
{
    Applied,
    Refused, // reported; the rest of the package is abandoned
    Stopped, // the layouts went away while a record was being delivered
};

void RefusePackage(const char* pcReason)
{
    Tevra_NetTransport_System::LogRemote("update package abandoned: %s", pcReason);
}

// The record as an ordinary message of the layout, To the client halves From the entity, at the given time.
void Deliver(const Tevra_NetMsg& rxLayout, Tevra_Guid uGuid, const u8* pRecord, f32 fTime)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(rxLayout.GetMessageId(), rxLayout.GetDataSize(),
                                                           rxLayout.GetClassification(), pRecord);
    if (!pxMessage)
        return;
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(uGuid);
    pxMessage->SetSentTime(fTime);
    Tevra_Entity_System::DeliverMessageToClientEntity(pxMessage);
    Tevra_Network::FreeMessage(pxMessage);
}

// The layout of an entry, registered on first sight.
Tevra_NetMsg* FindLayout(u16 uMessageId, u16 uClassification, const char*& rpcReason)
{
    if (Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(uMessageId, uClassification))
        return pxLayout;
    if (!Tevra_Entity_System::RegisterUpdateMessage(uMessageId, uClassification))
    {
        rpcReason = "failed to register message on client";
        return nullptr;
    }
    Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(uMessageId, uClassification);
    if (!pxLayout)
        rpcReason = "Tevra_Entity_System::RegisterUpdateMessage returned true but didn't create object";
    return pxLayout;
}

// ---------------------------------------------------------------------------------------------------------------
// ReadEntry: one entry, a time offset (which moves the current time) or an update. An update for an entity that
// has no record yet is read and dropped unless it is a full update, which starts the record. The entry is read
// into a copy; only a whole entry reaches the record. With the resume flag the record as it was is delivered
// first, 0.1 s earlier: the server skipped updates in between, and the client half may interpolate from it.
// ---------------------------------------------------------------------------------------------------------------
eEntry ReadEntry(Tevra_BitUnpacker& rxUnpacker, f32 fSentTime, f32& rfNow)
{
    const Tevra_NetMsg_System_State& xState = g_xNetMsgSystem;
    u32 uOtherId = 0;
    u16 uMessageId = TEVRA_MSG_CLIENTUPDATE;
    if (!rxUnpacker.TryUnpack(1, uOtherId) || (uOtherId && !Tevra_MessageHeader::ReadID(rxUnpacker, uMessageId)))
    {
        RefusePackage("entry header cut short");
        return eEntry::Refused;
    }
    if (uMessageId == 0)
    {
        u32 uMilliseconds = 0;
        if (!rxUnpacker.TryUnpack(TIME_OFFSET_BITS, uMilliseconds))
        {
            RefusePackage("time offset cut short");
            return eEntry::Refused;
        }
        rfNow = fSentTime + static_cast<f32>(uMilliseconds) * 0.001f;
        return eEntry::Applied;
    }

    u32 uOtherClassification = 0;
    u16 uClassification = xState.m_uPlayerClassification;
    u32 uFullGuid = 0;
    Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
    bool bRead = rxUnpacker.TryUnpack(1, uOtherClassification) &&
                 (!uOtherClassification || Tevra_MessageHeader::ReadClassification(rxUnpacker, uClassification)) &&
                 rxUnpacker.TryUnpack(1, uFullGuid);
    if (bRead && uFullGuid)
        bRead = Tevra_MessageHeader::ReadGuid(rxUnpacker, uGuid);
    else if (bRead)
    {
        u32 uPlayer = 0;
        bRead = rxUnpacker.TryUnpack(SHORT_GUID_BITS, uPlayer);
        uGuid = TEVRA_GUID_FIRST_PLAYER + uPlayer;
    }
    if (!bRead)
    {
        RefusePackage("entry header cut short");
        return eEntry::Refused;
    }
    if (!uOtherClassification && uClassification == 0)
    {
        RefusePackage("player entity classification not set. You need to call "
               "Tevra_NetMsg_System::SetPlayerEntityClassForProject()");
        return eEntry::Refused;
    }
    if (Tevra_IsDestinationGuid(uGuid) || uGuid == TEVRA_GUID_UNREGISTERED)
    {
        RefusePackage("update for a GUID that names no entity");
        return eEntry::Refused;
    }

    const char* pcReason = nullptr;
    Tevra_NetMsg* pxLayout = FindLayout(uMessageId, uClassification, pcReason);
    if (!pxLayout)
    {
        RefusePackage(pcReason);
        return eEntry::Refused;
    }
    const u32 uSize = pxLayout->GetDataSize();

    Tevra_NetMsg_ClientState* pxClientState = pxLayout->GetClientStates().FindObject(uGuid);
    u8 aucRecord[MAX_RECORD_BYTES] = {};
    u8 aucPrevious[MAX_RECORD_BYTES] = {};
    if (pxClientState)
        std::memcpy(aucRecord, pxClientState->m_pucData, uSize);
    std::memcpy(aucPrevious, aucRecord, uSize);

    // Nothing to build a delta on: read it to find the next entry, and drop it.
    Tevra_BitUnpacker xPeek = rxUnpacker;
    u32 uFirst = 0;
    const bool bStartsFull = xPeek.TryUnpack(Tevra_NetMsg::uBITS_FOR_FIELD_INDEX, uFirst) &&
                             uFirst == Tevra_NetMsg::uFIELD_INDEX_FULL;
    u32 uFieldsRead = 0;
    bool bResume = false;
    if (!pxLayout->Unpack(aucRecord, rxUnpacker, uFieldsRead, bResume))
    {
        RefusePackage("entry cut short or naming a field past its layout");
        return eEntry::Refused;
    }
    if (!pxClientState && !bStartsFull)
        return eEntry::Applied;

    const bool bNew = pxClientState == nullptr;
    if (bNew)
    {
        pxClientState = TEVRA_NEW Tevra_NetMsg_ClientState(uGuid, pxLayout);
        if (!pxClientState || !pxClientState->IsValid())
        {
            TEVRA_DELETE(pxClientState);
            return eEntry::Applied;
        }
        pxLayout->GetClientStates().Add(pxClientState);
    }
    std::memcpy(pxClientState->m_pucData, aucRecord, uSize);

    // A client half may end the system's layouts while it handles its record (a level ends): nothing read from
    // them may be used after that.
    const u32 uGeneration = xState.m_uGeneration;
    if (bResume && !bNew)
    {
        Deliver(*pxLayout, uGuid, aucPrevious, rfNow - Tevra_NetMsg_System::RESUME_REDELIVERY_SECONDS);
        if (xState.m_uGeneration != uGeneration)
            return eEntry::Stopped;
    }
    Deliver(*pxLayout, uGuid, aucRecord, rfNow);
    return xState.m_uGeneration != uGeneration ? eEntry::Stopped : eEntry::Applied;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_System::ProcessPacketOnClient
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::ProcessPacketOnClient(const u8* pData, u32 uDataSize, f32 fSentTime)
{
    if (!pData || uDataSize == 0)
    {
        RefusePackage("no data / zero data size");
        return;
    }
    if (uDataSize > uTEVRA_NETMSG_UPDATE_PACKAGE_MAX_SIZE)
    {
        RefusePackage("too much data received");
        return;
    }
    Tevra_BitUnpacker xUnpacker(pData, uDataSize);
    u32 uEntries = 0;
    xUnpacker.TryUnpack(COUNT_BITS, uEntries);
    f32 fNow = fSentTime;
    for (u32 u = 0; u < uEntries; ++u)
    {
        const eEntry eResult = ReadEntry(xUnpacker, fSentTime, fNow);
        if (eResult != eEntry::Applied)
            return;
    }
    // What is left is the padding to the byte boundary: fewer than 8 bits, all zero.
    const u32 uLeft = xUnpacker.GetNumBitsRemaining();
    u32 uPadding = 0;
    if (uLeft >= COUNT_BITS || !xUnpacker.TryUnpack(uLeft, uPadding) || uPadding != 0)
        Tevra_NetTransport_System::LogRemote("ProcessPacketOnClient read unexpected amount of data");
}
