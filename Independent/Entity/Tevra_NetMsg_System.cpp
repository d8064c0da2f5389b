// The update-package system's life, settings and server half: preparing the packages, taking update messages,
// writing each entity's entry and sending. The client half is in Tevra_NetMsg_Receive.cpp.

#include "Independent/Entity/Tevra_NetMsg_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_NetMsg_States.h"
#include "Independent/Entity/Tevra_NetMsg_System_State.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>
#include <cstring>

Tevra_NetMsg_System_State g_xNetMsgSystem;

namespace
{
// Squared distances of the steps of distance-based updates: 25, 200, 400 and 500 m.
constexpr f32 LOD_DISTANCES_SQUARED[] = {625.0f, 40000.0f, 160000.0f, 250000.0f};
constexpr u32 LOD_NEAR_LEVELS = 3; // below this level an entity in an unrelated module counts as further away
using Tevra_NetMsg_PackageFormat::MAX_ENTRIES;

Tevra_NetMsg_System_State& NetMsgState()
{
    return g_xNetMsgSystem;
}

bool IsDue(u32 uNow, u32 uTime)
{
    return static_cast<s32>(uNow - uTime) >= 0;
}

// The entry header of the pending update, into every target; the pending mark is then cleared.
void AddPendingHeaders()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!xState.m_bHeaderPending)
        return;
    const f32 fNow = Tevra_Timers::GetGlobalTime();
    for (u32 u = 0; u < xState.m_uNumTargets; ++u)
        xState.m_ppxTargets[u]->AddEntryHeader(xState.m_uPendingMessageId, xState.m_uPendingClassification,
                                               xState.m_uPendingGuid, xState.m_uPlayerClassification, fNow);
    xState.m_bHeaderPending = false;
}

void PackIntoTargets(u32 uValue, u32 uBits)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    for (u32 u = 0; u < xState.m_uNumTargets; ++u)
        xState.m_ppxTargets[u]->m_xPacker.Pack(uValue, uBits);
}

// One field's value into every target, its index first in a delta.
void WriteField(const Tevra_NetMsg_ServerState& rxServerState, u32 uIndex, bool bForced)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!bForced)
    {
        AddPendingHeaders();
        TEVRA_ASSERT(uIndex < 32, "field index too big for range");
        PackIntoTargets(uIndex, Tevra_NetMsg::uBITS_FOR_FIELD_INDEX);
    }
    const Tevra_NetMsg_Field& rxField = rxServerState.m_pxLayout->GetField(uIndex);
    for (u32 u = 0; u < xState.m_uNumTargets; ++u)
        rxField.WriteValue(xState.m_ppxTargets[u]->m_xPacker, rxServerState.m_pucCurrent);
}

// A field is written when it changed, and in the three updates after it changed; in a full update always.
void ConsiderField(Tevra_NetMsg_ServerState& rxServerState, u32 uIndex, bool bForced)
{
    const Tevra_NetMsg_Field& rxField = rxServerState.m_pxLayout->GetField(uIndex);
    if (!bForced && rxField.m_ucThresholdType == Tevra_Threshold_ConstantValue)
        return;
    u8& rucCountdown = rxServerState.m_pucResendCountdowns[uIndex];
    bool bWrite = bForced;
    if (rxField.HasChanged(rxServerState.m_pucCurrent, rxServerState.m_pucLastSent))
    {
        rucCountdown = Tevra_NetMsg_System::RESEND_UPDATES;
        bWrite = true;
    }
    else if (rucCountdown > 0)
    {
        --rucCountdown;
        bWrite = true;
    }
    if (bWrite)
        WriteField(rxServerState, uIndex, bForced);
}

// How many steps of distance lie between the receiver of a package and the entity (0: near). An entity in a
// module that is neither the receiver's nor linked to it counts as one step further, at least level 1.
u32 DistanceLevel(Tevra_NetMsg_UpdatePackage& rxPackage, const Tevra_Vector_3& xEntity)
{
    const Tevra_NetMsg_System::WorldQueries& xQueries = NetMsgState().m_xQueries;
    const f32 fDistanceSquared = (rxPackage.m_xPosition - xEntity).MagnitudeSquared();
    u32 uLevel = 0;
    for (f32 fStep : LOD_DISTANCES_SQUARED)
        uLevel += fStep <= fDistanceSquared ? 1u : 0u;
    if (uLevel < LOD_NEAR_LEVELS && rxPackage.m_iModule >= 0 && xQueries.pfnFindModule)
    {
        const s32 iModule = xQueries.pfnFindModule(xEntity, -1);
        const bool bLinked = xQueries.pfnIsModuleLinked && xQueries.pfnIsModuleLinked(rxPackage.m_iModule, iModule);
        if (iModule >= 0 && iModule != rxPackage.m_iModule && !bLinked)
            uLevel = uLevel == 0 ? 1u : LOD_NEAR_LEVELS;
    }
    return uLevel;
}

// The packages this update goes to: every package without distance-based updates; with them, each remote
// player's package, skipping a distant entity's deltas as its level says.
void ChooseTargets(Tevra_NetMsg_ServerState& rxServerState, bool bFull)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    xState.m_uNumTargets = 0;
    if (!xState.m_bLODInUse)
    {
        if (xState.m_uPackagesInUse > 0)
            xState.m_ppxTargets[xState.m_uNumTargets++] = &xState.m_pxPackages[0];
        return;
    }
    Tevra_Vector_3 xEntity;
    bool bAlive = false;
    const bool bEntityKnown = !bFull && xState.m_xQueries.pfnGetEntityPosition &&
                              xState.m_xQueries.pfnGetEntityPosition(rxServerState.m_uGuid, xEntity, bAlive);
    for (u32 u = 0; u < xState.m_uPackagesInUse; ++u)
    {
        Tevra_NetMsg_UpdatePackage& rxPackage = xState.m_pxPackages[u];
        if (Tevra_Network::FindMachineOfPlayer(rxPackage.m_uPlayerGuid, false) <= 0)
            continue;
        if (bEntityKnown && rxPackage.m_bHasPosition && u < rxServerState.m_uNumDistanceCounters)
        {
            u8& rucCounter = rxServerState.m_pucDistanceCounters[u];
            if (rucCounter < DistanceLevel(rxPackage, xEntity))
            {
                ++rucCounter;
                continue;
            }
            rucCounter = 0;
        }
        xState.m_ppxTargets[xState.m_uNumTargets++] = &rxPackage;
    }
}

// Whether every target has room for the entry: its fields, its record and a header with a time offset, and a
// place in the package's 255 entries.
bool TargetsHaveRoom(const Tevra_NetMsg& rxLayout)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    for (u32 u = 0; u < xState.m_uNumTargets; ++u)
    {
        const Tevra_NetMsg_UpdatePackage& rxPackage = *xState.m_ppxTargets[u];
        const u32 uEntries = rxPackage.GetNumEntries() + 1 + (rxPackage.m_bTimeOffsetPending ? 1u : 0u);
        if (rxLayout.GetNumFields() + rxLayout.GetDataSize() + rxPackage.GetBytesUsed() +
                    Tevra_NetMsg_System::HEADER_ROOM_BYTES >=
                uTEVRA_NETMSG_UPDATE_PACKAGE_MAX_SIZE ||
            uEntries > MAX_ENTRIES)
            return false;
    }
    return true;
}

// The full-update schedule moves forward by whole intervals past now.
void ScheduleNextFullUpdate(Tevra_NetMsg_ServerState& rxServerState, u32 uNow)
{
    u32& ruNext = rxServerState.m_uTimeOfNextFullUpdate;
    TEVRA_ASSERT(IsDue(uNow, ruNext), "Error in heartbeat timers!");
    const u32 uInterval = rxServerState.m_uFullUpdateInterval;
    const u32 uLate = IsDue(uNow, ruNext) ? uNow - ruNext : 0u;
    ruNext += uInterval * (uLate / uInterval + 1);
    TEVRA_ASSERT(!IsDue(uNow, ruNext), "Next full update should be in the future!");
}

// ---------------------------------------------------------------------------------------------------------------
// WriteUpdate: one entity's entry. A full update is due on its schedule (and at once for a new entity); a delta
// writes the changed and still-resent fields. An entity with nothing to write costs nothing, and its next entry
// carries the resume flag, which tells the client that time passed without an update.
// ---------------------------------------------------------------------------------------------------------------
bool WriteUpdate(Tevra_NetMsg_ServerState& rxServerState)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    const Tevra_NetMsg& rxLayout = *rxServerState.m_pxLayout;
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    const bool bFull = IsDue(uNow, rxServerState.m_uTimeOfNextFullUpdate);

    ChooseTargets(rxServerState, bFull);
    if (!TargetsHaveRoom(rxLayout))
    {
        xState.m_bHeaderPending = false;
        Tevra_NetTransport_System::LogRemote("no room for update package (entity %u)",
                                             static_cast<unsigned>(rxServerState.m_uGuid));
        return false;
    }

    if (bFull)
    {
        AddPendingHeaders();
        PackIntoTargets(Tevra_NetMsg::uFIELD_INDEX_FULL, Tevra_NetMsg::uBITS_FOR_FIELD_INDEX);
        for (u32 u = 0; u < rxLayout.GetNumFields(); ++u)
            ConsiderField(rxServerState, u, true);
        ScheduleNextFullUpdate(rxServerState, uNow);
    }
    else
    {
        for (u32 u = 0; u < rxLayout.GetNumFields(); ++u)
            ConsiderField(rxServerState, u, false);
    }

    if (xState.m_bHeaderPending)
    {
        xState.m_bHeaderPending = false;
        rxServerState.m_bSentLastTime = false;
        return true;
    }
    if (!bFull)
        PackIntoTargets(Tevra_NetMsg::uFIELD_INDEX_END, Tevra_NetMsg::uBITS_FOR_FIELD_INDEX);
    PackIntoTargets(rxServerState.m_bSentLastTime ? 0u : 1u, 1);
    rxServerState.m_bSentLastTime = true;
    return true;
}

void FreePackages()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    TEVRA_DELETE_ARRAY(xState.m_pxPackages);
    TEVRA_DELETE_ARRAY(xState.m_ppxTargets);
    xState.m_uMaxPackages = 0;
    xState.m_uPackagesInUse = 0;
    xState.m_uNumTargets = 0;
}

void DestroyLayouts()
{
    Tevra_NetMsg::DestroyAll();
    NetMsgState().m_bHeaderPending = false;
    ++NetMsgState().m_uGeneration;
}

void OnNetworkStart()
{
    Tevra_NetMsg_System::Initialise();
}

void OnNetworkStop()
{
    Tevra_NetMsg_System::Shutdown();
}

bool TakeMessage(Tevra_Message* pxMessage)
{
    return Tevra_NetMsg_System::AddUpdateMessage(pxMessage);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::SetWorldQueries(const WorldQueries& xQueries)
{
    NetMsgState().m_xQueries = xQueries;
}

const Tevra_NetMsg_System::WorldQueries& Tevra_NetMsg_System::GetWorldQueries()
{
    return NetMsgState().m_xQueries;
}

void Tevra_NetMsg_System::Initialise()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!TEVRA_VERIFY(!xState.m_bInitialised, "Tevra_NetMsg_System already initialised"))
        return;
    if (!xState.m_bLODAllowed)
        xState.m_bLODInUse = false;
    if (Tevra_Network::IsServer())
    {
        const u32 uPlayers = Tevra_Network::GetMaxNumberOfPlayers();
        const u32 uPackages = xState.m_bLODAllowed && uPlayers > 0 ? uPlayers : 1u;
        xState.m_pxPackages = TEVRA_NEW_ARRAY(Tevra_NetMsg_UpdatePackage, uPackages);
        xState.m_ppxTargets = TEVRA_NEW_ARRAY(Tevra_NetMsg_UpdatePackage*, uPackages);
        if (xState.m_pxPackages && xState.m_ppxTargets)
            xState.m_uMaxPackages = uPackages;
        else
            FreePackages();
    }
    xState.m_bPrepared = false;
    xState.m_bHeaderPending = false;
    xState.m_uRunningBytes = 0;
    xState.m_uStaggerMs = 0;
    xState.m_bInitialised = true;
}

void Tevra_NetMsg_System::Shutdown()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    DestroyLayouts();
    FreePackages();
    xState.m_bPrepared = false;
    xState.m_bInitialised = false;
}

void Tevra_NetMsg_System::Reset()
{
    DestroyLayouts();
    NetMsgState().m_bPrepared = false;
}

bool Tevra_NetMsg_System::IsInitialised()
{
    return NetMsgState().m_bInitialised;
}

void Tevra_NetMsg_System::InstallNetworkHooks()
{
    Tevra_Network_UpdatePackageHooks xHooks;
    xHooks.pfnStart = &OnNetworkStart;
    xHooks.pfnStop = &OnNetworkStop;
    xHooks.pfnPreparePackages = &Tevra_NetMsg_System::PreparePackages;
    xHooks.pfnSendPackages = &Tevra_NetMsg_System::SendPackages;
    xHooks.pfnTakeMessage = &TakeMessage;
    xHooks.pfnReceivePackage = &Tevra_NetMsg_System::ProcessPacketOnClient;
    Tevra_Network::SetUpdatePackageHooks(xHooks);
}

void Tevra_NetMsg_System::RemoveNetworkHooks()
{
    Tevra_Network::SetUpdatePackageHooks(Tevra_Network_UpdatePackageHooks());
}

// ---------------------------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::SetLODUpdatesAllowed(bool bAllowed)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!TEVRA_VERIFY(!xState.m_bInitialised, "can't change whether LOD updates are allowed once initialised"))
        return;
    xState.m_bLODAllowed = bAllowed;
    xState.m_bLODInUse = bAllowed;
}

void Tevra_NetMsg_System::SetUseLOD(bool bUse)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!TEVRA_VERIFY(xState.m_bLODAllowed || !bUse, "LOD updates are not allowed"))
        return;
    if (bUse == xState.m_bLODInUse)
        return;
    if (!xState.m_bPrepared)
    {
        xState.m_bLODInUse = bUse;
        return;
    }
    SendPackages();
    xState.m_bLODInUse = bUse;
    PreparePackages();
}

bool Tevra_NetMsg_System::GetUseLOD()
{
    return NetMsgState().m_bLODInUse;
}

void Tevra_NetMsg_System::SetPlayerEntityClassForProject(u16 uClassification)
{
    NetMsgState().m_uPlayerClassification = uClassification;
}

u32 Tevra_NetMsg_System::GetNumberOfPackagesInUse()
{
    return NetMsgState().m_uPackagesInUse;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_System::PreparePackages
//   After a send every package is emptied for its receiver (player i of the network with distance-based updates)
//   and takes the receiver's position and module. In the frames until the next send, a package that holds
//   entries starts the frame's entries with a time offset; an empty one moves its base time to now.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::PreparePackages()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!xState.m_bInitialised || xState.m_uMaxPackages == 0)
        return;
    const f32 fNow = Tevra_Timers::GetGlobalTime();
    if (xState.m_bPrepared)
    {
        for (u32 u = 0; u < xState.m_uPackagesInUse; ++u)
        {
            Tevra_NetMsg_UpdatePackage& rxPackage = xState.m_pxPackages[u];
            if (rxPackage.HoldsMessages())
                rxPackage.m_bTimeOffsetPending = true;
            else
                rxPackage.m_fBaseTime = fNow;
        }
        return;
    }

    u32 uInUse = 1;
    if (xState.m_bLODInUse)
    {
        uInUse = Tevra_Network::GetNumberOfPlayers();
        if (!TEVRA_VERIFY(uInUse <= xState.m_uMaxPackages, "too many players"))
            uInUse = xState.m_uMaxPackages;
    }
    const WorldQueries& xQueries = xState.m_xQueries;
    for (u32 u = 0; u < uInUse; ++u)
    {
        Tevra_NetMsg_UpdatePackage& rxPackage = xState.m_pxPackages[u];
        rxPackage.Empty(fNow, Tevra_Network::GetPlayerGuid(u));
        bool bAlive = false;
        rxPackage.m_bHasPosition = xState.m_bLODInUse && xQueries.pfnGetEntityPosition &&
                                   xQueries.pfnGetEntityPosition(rxPackage.m_uPlayerGuid, rxPackage.m_xPosition,
                                                                 bAlive) &&
                                   bAlive;
        if (!rxPackage.m_bHasPosition)
            rxPackage.m_iModule = -1;
        else if (xQueries.pfnFindModule)
            rxPackage.m_iModule = xQueries.pfnFindModule(rxPackage.m_xPosition, rxPackage.m_iModule);
    }
    xState.m_uPackagesInUse = uInUse;
    xState.m_bPrepared = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_System::SendPackages
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::SendPackages()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!xState.m_bInitialised || xState.m_uMaxPackages == 0)
        return;
    xState.m_bPrepared = false;
    for (u32 u = 0; u < xState.m_uPackagesInUse; ++u)
    {
        Tevra_NetMsg_UpdatePackage& rxPackage = xState.m_pxPackages[u];
        if (!xState.m_bLODInUse)
            rxPackage.Send(TEVRA_GUID_ALLREMOTECLIENTS, TEVRA_GUID_UNREGISTERED);
        else if (Tevra_Network::FindMachineOfPlayer(rxPackage.m_uPlayerGuid, false) > 0)
            rxPackage.Send(TEVRA_GUID_PLAYERCLIENT, rxPackage.m_uPlayerGuid);
        // What went out must not go again should a send come before the next preparation.
        rxPackage.Empty(rxPackage.m_fBaseTime, rxPackage.m_uPlayerGuid);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_System::AddUpdateMessage
//   A message whose ID, classification or GUID has no encoding in an entry header goes the ordinary way.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_NetMsg_System::AddUpdateMessage(Tevra_Message* pxMessage)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!xState.m_bInitialised || !xState.m_bPrepared || !pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    const u16 uClassification = pxMessage->GetClassification();
    Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(uMessageId, uClassification);
    if (!pxLayout)
    {
        if (!Tevra_Entity_System::RegisterUpdateMessage(uMessageId, uClassification))
            return false;
        pxLayout = Tevra_NetMsg::FindNetMsgObject(uMessageId, uClassification);
    }
    if (!TEVRA_VERIFY(!pxMessage->IsGuaranteed(), "net msg system doesn't do guaranteed messages") ||
        !TEVRA_VERIFY(pxLayout, "Tevra_Entity_System::RegisterUpdateMessage returned true but didn't create object"))
        return false;
    if (!TEVRA_VERIFY(pxMessage->GetDataSize() == pxLayout->GetDataSize(),
                      "netmsg data size and tevra message data size do not match. No updates will be sent"))
        return true;
    const Tevra_Guid uGuid = pxMessage->GetFrom();
    if (!Tevra_MessageHeader::IsEncodableID(uMessageId) ||
        !Tevra_MessageHeader::IsEncodableClassification(uClassification) ||
        !Tevra_MessageHeader::IsEncodableGuid(uGuid) || uGuid == TEVRA_GUID_UNREGISTERED)
        return false;

    const u8* pData = static_cast<const u8*>(pxMessage->GetConstData());
    Tevra_NetMsg_ServerState* pxServerState = pxLayout->GetServerStates().FindObject(uGuid);
    if (!pxServerState)
    {
        const f32 fPeriod = Tevra_Entity_System::GetUpdatePeriod(uMessageId, uClassification);
        const f32 fInterval = std::nearbyint(fPeriod * 1000.0f);
        const u32 uInterval = fInterval >= 1.0f && fInterval < 4.0e9f ? static_cast<u32>(fInterval) : 1u;
        xState.m_uRunningBytes += pxLayout->GetDataSize() + STAGGER_STATE_OVERHEAD;
        if (xState.m_uRunningBytes >= STAGGER_BYTES)
        {
            xState.m_uRunningBytes = 0;
            xState.m_uStaggerMs += STAGGER_STEP_MS;
            if (xState.m_uStaggerMs > STAGGER_MAX_MS)
                xState.m_uStaggerMs = 0;
        }
        pxServerState = TEVRA_NEW Tevra_NetMsg_ServerState(
            uGuid, pxLayout, pData, uInterval, Tevra_Timers::GetMSecsSinceStart() - xState.m_uStaggerMs,
            xState.m_bLODAllowed ? xState.m_uMaxPackages : 0u);
        if (!pxServerState || !pxServerState->IsValid())
        {
            TEVRA_DELETE(pxServerState);
            return false;
        }
        pxLayout->GetServerStates().Add(pxServerState);
    }

    xState.m_bHeaderPending = true;
    xState.m_uPendingMessageId = uMessageId;
    xState.m_uPendingClassification = uClassification;
    xState.m_uPendingGuid = uGuid;
    std::memcpy(pxServerState->m_pucCurrent, pData, pxLayout->GetDataSize());
    return WriteUpdate(*pxServerState);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_System::ForgetGuid
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::ForgetGuid(Tevra_Guid uGuid)
{
    if (Tevra_NetMsg::GetNumberOfLayouts() == 0)
        return;
    Tevra_NetMsg::ForEach([](Tevra_NetMsg* pxLayout, void* pUser) { pxLayout->ForgetGuid(*static_cast<Tevra_Guid*>(pUser)); },
                          &uGuid);
}
