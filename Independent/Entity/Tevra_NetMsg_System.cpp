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

#include <algorithm>
#include <cmath>
#include <cstring>

Tevra_NetMsg_System_State g_xNetMsgSystem;

namespace
{
// Squared distances of the steps of distance-based updates: 25, 200, 400 and 500 m.
constexpr f32 LOD_DISTANCES_SQUARED[] = {625.0f, 40000.0f, 160000.0f, 250000.0f};
constexpr u32 LOD_NEAR_LEVELS = 3; // below this level an entity in an unrelated module counts as further away
constexpr u32 MAX_WAITED = 255;
constexpr u32 PACKAGE_BITS = uTEVRA_NETMSG_UPDATE_PACKAGE_MAX_SIZE * 8;
constexpr u32 OFFSET_LIMIT_MS = (1u << Tevra_NetMsg_PackageFormat::TIME_OFFSET_BITS) - 1;
constexpr f32 OFFSET_LIMIT_SECONDS = static_cast<f32>(OFFSET_LIMIT_MS) * 0.001f;
using Tevra_NetMsg_PackageFormat::MAX_ENTRIES;

Tevra_NetMsg_System_State& NetMsgState()
{
    return g_xNetMsgSystem;
}

bool IsDue(u32 uNow, u32 uTime)
{
    return static_cast<s32>(uNow - uTime) >= 0;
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

// Where an entity is this round, asked of the world once and only when a receiver needs it.
struct EntityPlace
{
    bool m_bAsked = false;
    bool m_bKnown = false;
    bool m_bModuleAsked = false;
    s32 m_iModule = -1;
    Tevra_Vector_3 m_xPosition;
};

// How many steps of distance lie between the receiver of a package and the entity (0: near). An entity in a
// module that is neither the receiver's nor linked to it counts as one step further, at least level 1.
u32 DistanceLevel(const Tevra_NetMsg_UpdatePackage& rxPackage, EntityPlace& rxEntity)
{
    const Tevra_NetMsg_System::WorldQueries& xQueries = NetMsgState().m_xQueries;
    const f32 fDistanceSquared = (rxPackage.m_xPosition - rxEntity.m_xPosition).MagnitudeSquared();
    u32 uLevel = 0;
    for (f32 fStep : LOD_DISTANCES_SQUARED)
        uLevel += fStep <= fDistanceSquared ? 1u : 0u;
    if (uLevel < LOD_NEAR_LEVELS && rxPackage.m_iModule >= 0 && xQueries.pfnFindModule)
    {
        if (!rxEntity.m_bModuleAsked)
        {
            rxEntity.m_iModule = xQueries.pfnFindModule(rxEntity.m_xPosition, -1);
            rxEntity.m_bModuleAsked = true;
        }
        const s32 iModule = rxEntity.m_iModule;
        const bool bLinked = xQueries.pfnIsModuleLinked && xQueries.pfnIsModuleLinked(rxPackage.m_iModule, iModule);
        if (iModule >= 0 && iModule != rxPackage.m_iModule && !bLinked)
            uLevel = uLevel == 0 ? 1u : LOD_NEAR_LEVELS;
    }
    return uLevel;
}

// The fields of a delta to the slot's receiver: those that changed against what it was last sent, and those
// still being resent. Fields that never change are left to full updates.
void FieldsToWrite(const Tevra_NetMsg_ServerState& rxServerState, u32 uSlot, u32& ruChanged, u32& ruWrite)
{
    const Tevra_NetMsg& rxLayout = *rxServerState.m_pxLayout;
    const u8* pucLastSent = rxServerState.GetLastSent(uSlot);
    const u8* pucCountdowns = rxServerState.GetCountdowns(uSlot);
    ruChanged = 0;
    ruWrite = 0;
    for (u32 u = 0; u < rxLayout.GetNumFields(); ++u)
    {
        const Tevra_NetMsg_Field& rxField = rxLayout.GetField(u);
        if (rxField.m_ucThresholdType == Tevra_Threshold_ConstantValue)
            continue;
        if (rxField.Differs(rxServerState.m_pucCurrent, pucLastSent))
            ruChanged |= 1u << u;
        if (pucCountdowns[u] > 0)
            ruWrite |= 1u << u;
    }
    ruWrite |= ruChanged;
}

// Bits of an entry: its header, the field data (each delta field with its index, and the end marker) and the
// resume flag.
u32 EntryBits(const Tevra_NetMsg_ServerState& rxServerState, u32 uWrite, bool bFull)
{
    const Tevra_NetMsg& rxLayout = *rxServerState.m_pxLayout;
    u32 uBits = Tevra_NetMsg_UpdatePackage::GetEntryHeaderBits(rxLayout.GetMessageId(), rxLayout.GetClassification(),
                                                              rxServerState.m_uGuid,
                                                              NetMsgState().m_uPlayerClassification);
    uBits += Tevra_NetMsg::uBITS_FOR_FIELD_INDEX + 1;
    for (u32 u = 0; u < rxLayout.GetNumFields(); ++u)
    {
        if (bFull || (uWrite & (1u << u)))
            uBits += rxLayout.GetField(u).GetWireBits() + (bFull ? 0u : Tevra_NetMsg::uBITS_FOR_FIELD_INDEX);
    }
    return uBits;
}

// ---------------------------------------------------------------------------------------------------------------
// WriteEntry: one entity's entry for a slot's receiver. A changed field is copied as sent to this receiver and
// written again in its next three entries; a full update writes every field.
// ---------------------------------------------------------------------------------------------------------------
void WriteEntry(Tevra_NetMsg_UpdatePackage& rxPackage, const Tevra_NetMsg_Candidate& rxCandidate, u32 uSlot)
{
    Tevra_NetMsg_ServerState& rxServerState = *rxCandidate.m_pxState;
    const Tevra_NetMsg& rxLayout = *rxServerState.m_pxLayout;
    Tevra_BitPacker& rxPacker = rxPackage.m_xPacker;
    rxPackage.AddEntryHeader(rxLayout.GetMessageId(), rxLayout.GetClassification(), rxServerState.m_uGuid,
                             NetMsgState().m_uPlayerClassification);
    if (rxCandidate.m_bFull)
        rxPacker.Pack(Tevra_NetMsg::uFIELD_INDEX_FULL, Tevra_NetMsg::uBITS_FOR_FIELD_INDEX);
    u8* pucLastSent = rxServerState.GetLastSent(uSlot);
    u8* pucCountdowns = rxServerState.GetCountdowns(uSlot);
    for (u32 u = 0; u < rxLayout.GetNumFields(); ++u)
    {
        const u32 uBit = 1u << u;
        const Tevra_NetMsg_Field& rxField = rxLayout.GetField(u);
        if (rxCandidate.m_uChanged & uBit)
        {
            std::memcpy(pucLastSent + rxField.m_ucOffset, rxServerState.m_pucCurrent + rxField.m_ucOffset,
                        rxField.GetByteSize());
            pucCountdowns[u] = Tevra_NetMsg_System::RESEND_UPDATES;
        }
        else if ((rxCandidate.m_uWrite & uBit) && pucCountdowns[u] > 0)
            --pucCountdowns[u];
        if (!rxCandidate.m_bFull && !(rxCandidate.m_uWrite & uBit))
            continue;
        if (!rxCandidate.m_bFull)
            rxPacker.Pack(u, Tevra_NetMsg::uBITS_FOR_FIELD_INDEX);
        rxField.WriteValue(rxPacker, rxServerState.m_pucCurrent);
    }
    if (!rxCandidate.m_bFull)
        rxPacker.Pack(Tevra_NetMsg::uFIELD_INDEX_END, Tevra_NetMsg::uBITS_FOR_FIELD_INDEX);
    Tevra_NetMsg_ServerState::Slot& rxSlot = rxServerState.m_pxSlots[uSlot];
    rxPacker.Pack(rxSlot.m_bSentLastTime ? 0u : 1u, 1);
    rxSlot.m_bSentLastTime = true;
    rxSlot.m_bPending = false;
    rxSlot.m_bFull = false;
    rxSlot.m_ucWaited = 0;
}

// Room for a candidate list per package, one entry per server state.
bool ReserveCandidates(u32 uNeeded)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (uNeeded <= xState.m_uCandidateCapacity)
        return true;
    u32 uCapacity = xState.m_uCandidateCapacity ? xState.m_uCandidateCapacity : 64u;
    while (uCapacity < uNeeded)
        uCapacity *= 2;
    Tevra_NetMsg_Candidate* pxCandidates = TEVRA_NEW_ARRAY(Tevra_NetMsg_Candidate, uCapacity * xState.m_uMaxPackages);
    if (!pxCandidates)
        return false;
    TEVRA_DELETE_ARRAY(xState.m_pxCandidates);
    xState.m_pxCandidates = pxCandidates;
    xState.m_uCandidateCapacity = uCapacity;
    return true;
}

// What receives the package this round: every client machine without distance-based updates, else the remote
// player of the package (a local player needs none).
bool PackageHasReceiver(const Tevra_NetMsg_UpdatePackage& rxPackage)
{
    return !NetMsgState().m_bLODInUse || Tevra_Network::FindMachineOfPlayer(rxPackage.m_uPlayerGuid, false) > 0;
}

// ---------------------------------------------------------------------------------------------------------------
// ConsiderState: what one entity owes each receiver this round. A fresh record is owed to every receiver; a
// distant one takes it only every level + 1 records (full updates reach every receiver), and what it has not
// taken stays owed. A record with nothing new for a receiver costs nothing, and the receiver's next entry of the
// entity carries the resume flag.
// ---------------------------------------------------------------------------------------------------------------
void ConsiderState(Tevra_NetMsg_ServerState& rxServerState, const bool* pbReceives)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    const bool bFresh = rxServerState.m_bFresh;
    rxServerState.m_bFresh = false;
    EntityPlace xPlace;
    const u32 uSlots = xState.m_uPackagesInUse < rxServerState.m_uNumSlots ? xState.m_uPackagesInUse
                                                                          : rxServerState.m_uNumSlots;
    for (u32 u = 0; u < uSlots; ++u)
    {
        if (!pbReceives[u])
            continue;
        const Tevra_NetMsg_UpdatePackage& rxPackage = xState.m_pxPackages[u];
        Tevra_NetMsg_ServerState::Slot& rxSlot = rxServerState.m_pxSlots[u];
        if (rxSlot.m_uReceiver != rxPackage.m_uReceiver)
            rxServerState.ResetSlot(u, rxPackage.m_uReceiver);
        if (bFresh)
            rxSlot.m_bPending = true;
        if (!rxSlot.m_bPending)
            continue;

        u32 uLevel = 0;
        if (xState.m_bLODInUse && rxPackage.m_bHasPosition && !rxSlot.m_bFull)
        {
            if (!xPlace.m_bAsked)
            {
                bool bAlive = false;
                xPlace.m_bAsked = true;
                xPlace.m_bKnown = xState.m_xQueries.pfnGetEntityPosition &&
                                  xState.m_xQueries.pfnGetEntityPosition(rxServerState.m_uGuid, xPlace.m_xPosition,
                                                                         bAlive);
            }
            if (xPlace.m_bKnown)
                uLevel = DistanceLevel(rxPackage, xPlace);
        }
        if (rxSlot.m_ucWaited < uLevel)
        {
            if (bFresh)
                ++rxSlot.m_ucWaited;
            continue;
        }

        Tevra_NetMsg_Candidate xCandidate;
        xCandidate.m_pxState = &rxServerState;
        xCandidate.m_bFull = rxSlot.m_bFull;
        if (xCandidate.m_bFull)
        {
            // Every field goes; those that changed are resent after it as after a delta.
            u32 uWrite = 0;
            FieldsToWrite(rxServerState, u, xCandidate.m_uChanged, uWrite);
            xCandidate.m_uWrite = uWrite;
        }
        else
        {
            FieldsToWrite(rxServerState, u, xCandidate.m_uChanged, xCandidate.m_uWrite);
            if (xCandidate.m_uWrite == 0)
            {
                if (bFresh)
                    rxSlot.m_bSentLastTime = false;
                rxSlot.m_bPending = false;
                rxSlot.m_ucWaited = 0;
                continue;
            }
        }
        xCandidate.m_uBits = EntryBits(rxServerState, xCandidate.m_uWrite, xCandidate.m_bFull);
        xCandidate.m_fPriority =
            static_cast<f32>(rxSlot.m_ucWaited + 1u) / static_cast<f32>((xCandidate.m_bFull ? 0u : uLevel) + 1u);
        xState.m_pxCandidates[u * xState.m_uCandidateCapacity + xState.m_puNumCandidates[u]++] = xCandidate;
    }
}

// Calls the function with every server state of every layout.
template <class F> void ForEachServerState(F&& xFunction)
{
    struct Visit
    {
        static void Layout(Tevra_NetMsg* pxLayout, void* pUser)
        {
            for (Tevra_HashedList<Tevra_NetMsg_ServerState>::Iterator xIterator(&pxLayout->GetServerStates());
                 !xIterator.Done(); xIterator.Next())
                (*static_cast<F*>(pUser))(*xIterator.GetCurrent());
        }
    };
    Tevra_NetMsg::ForEach(&Visit::Layout, &xFunction);
}

// ---------------------------------------------------------------------------------------------------------------
// ChooseEntries: from the candidates in order of priority, those that fit one package's 1024 bytes and 255
// entries, with a time-offset entry for every time but the earliest. Returns how many were chosen (marked) and
// their earliest time.
// ---------------------------------------------------------------------------------------------------------------
u32 ChooseEntries(Tevra_NetMsg_Candidate* pxFirst, Tevra_NetMsg_Candidate* pxLast, u32 uBits, f32& rfEarliest)
{
    constexpr u32 MAX_TIMES = 16;
    f32 afTimes[MAX_TIMES];
    u32 uTimes = 0;
    u32 uEntries = 0;
    u32 uChosen = 0;
    for (Tevra_NetMsg_Candidate* pxCandidate = pxFirst; pxCandidate != pxLast; ++pxCandidate)
    {
        const f32 fTime = pxCandidate->m_pxState->m_fTime;
        bool bNewTime = true;
        for (u32 u = 0; u < uTimes && bNewTime; ++u)
            bNewTime = afTimes[u] != fTime;
        const bool bOffset = bNewTime && uTimes > 0;
        const u32 uCost = pxCandidate->m_uBits + (bOffset ? Tevra_NetMsg_UpdatePackage::TIME_OFFSET_ENTRY_BITS : 0u);
        const u32 uNewEntries = 1 + (bOffset ? 1u : 0u);
        if (uBits + uCost > PACKAGE_BITS || uEntries + uNewEntries > MAX_ENTRIES || (bNewTime && uTimes == MAX_TIMES))
            continue;
        if (bNewTime)
            afTimes[uTimes++] = fTime;
        rfEarliest = uChosen == 0 || fTime < rfEarliest ? fTime : rfEarliest;
        uBits += uCost;
        uEntries += uNewEntries;
        pxCandidate->m_bChosen = true;
        ++uChosen;
    }
    return uChosen;
}

// ---------------------------------------------------------------------------------------------------------------
// FillAndSend: a receiver's budget for this send, up to MAX_PACKAGES_PER_RECEIVER packages, goes to the entries
// that have waited longest for their distance, the nearest first among equals; an entry that finds no room stays
// owed and waits on, so it comes first soon. In each package the entries follow the order of their records' times,
// each new time after a time-offset entry from the package's base time, the earliest record's time (a record
// older than the offsets reach from the window's start is sent as of that reach).
// ---------------------------------------------------------------------------------------------------------------
void FillAndSend(u32 uSlot, Tevra_Guid uTo, Tevra_Guid uFrom)
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    Tevra_NetMsg_UpdatePackage& rxPackage = xState.m_pxPackages[uSlot];
    Tevra_NetMsg_Candidate* pxBegin = xState.m_pxCandidates + uSlot * xState.m_uCandidateCapacity;
    Tevra_NetMsg_Candidate* pxLast = pxBegin + xState.m_puNumCandidates[uSlot];
    std::sort(pxBegin, pxLast, [](const Tevra_NetMsg_Candidate& rxA, const Tevra_NetMsg_Candidate& rxB) {
        if (rxA.m_fPriority != rxB.m_fPriority)
            return rxA.m_fPriority > rxB.m_fPriority;
        return rxA.m_pxState->m_uGuid < rxB.m_pxState->m_uGuid;
    });
    const f32 fLowest = rxPackage.m_fBaseTime - OFFSET_LIMIT_SECONDS;
    for (u32 uPackage = 0; uPackage < Tevra_NetMsg_System::MAX_PACKAGES_PER_RECEIVER && pxBegin != pxLast; ++uPackage)
    {
        rxPackage.Empty(rxPackage.m_fBaseTime);
        f32 fEarliest = 0.0f;
        if (ChooseEntries(pxBegin, pxLast, rxPackage.m_xPacker.GetBitsPacked(), fEarliest) == 0)
            break;
        // The chosen ones go into the package in the order of their times; the others keep their order, closed
        // up, for the next package.
        Tevra_NetMsg_Candidate axChosen[MAX_ENTRIES];
        u32 uChosen = 0;
        Tevra_NetMsg_Candidate* pxKept = pxBegin;
        for (Tevra_NetMsg_Candidate* pxCandidate = pxBegin; pxCandidate != pxLast; ++pxCandidate)
        {
            if (pxCandidate->m_bChosen)
                axChosen[uChosen++] = *pxCandidate;
            else
                *pxKept++ = *pxCandidate;
        }
        pxLast = pxKept;
        std::sort(axChosen, axChosen + uChosen,
                  [](const Tevra_NetMsg_Candidate& rxA, const Tevra_NetMsg_Candidate& rxB) {
                      if (rxA.m_pxState->m_fTime != rxB.m_pxState->m_fTime)
                          return rxA.m_pxState->m_fTime < rxB.m_pxState->m_fTime;
                      return rxA.m_pxState->m_uGuid < rxB.m_pxState->m_uGuid;
                  });
        const f32 fWindowStart = rxPackage.m_fBaseTime;
        rxPackage.m_fBaseTime = fEarliest > fLowest ? fEarliest : fLowest;
        u32 uOffsetMs = 0;
        for (u32 u = 0; u < uChosen; ++u)
        {
            const Tevra_NetMsg_Candidate* pxCandidate = &axChosen[u];
            const f32 fOffset = pxCandidate->m_pxState->m_fTime - rxPackage.m_fBaseTime;
            const f32 fMilliseconds = fOffset > 0.0f ? std::nearbyint(fOffset * 1000.0f) : 0.0f;
            const u32 uMilliseconds = fMilliseconds >= static_cast<f32>(OFFSET_LIMIT_MS)
                                          ? OFFSET_LIMIT_MS
                                          : static_cast<u32>(fMilliseconds);
            if (uMilliseconds != uOffsetMs)
            {
                rxPackage.AddTimeOffset(uMilliseconds);
                uOffsetMs = uMilliseconds;
            }
            WriteEntry(rxPackage, *pxCandidate, uSlot);
        }
        rxPackage.Send(uTo, uFrom);
        rxPackage.m_fBaseTime = fWindowStart;
    }
    // Owed still; each has waited one more record.
    for (Tevra_NetMsg_Candidate* pxCandidate = pxBegin; pxCandidate != pxLast; ++pxCandidate)
    {
        Tevra_NetMsg_ServerState::Slot& rxSlot = pxCandidate->m_pxState->m_pxSlots[uSlot];
        if (rxSlot.m_ucWaited < MAX_WAITED)
            ++rxSlot.m_ucWaited;
    }
}

void FreePackages()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    TEVRA_DELETE_ARRAY(xState.m_pxPackages);
    TEVRA_DELETE_ARRAY(xState.m_pxCandidates);
    TEVRA_DELETE_ARRAY(xState.m_puNumCandidates);
    TEVRA_DELETE_ARRAY(xState.m_pbReceives);
    xState.m_uMaxPackages = 0;
    xState.m_uPackagesInUse = 0;
    xState.m_uCandidateCapacity = 0;
}

void DestroyLayouts()
{
    Tevra_NetMsg::DestroyAll();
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
        xState.m_puNumCandidates = TEVRA_NEW_ARRAY(u32, uPackages);
        xState.m_pbReceives = TEVRA_NEW_ARRAY(bool, uPackages);
        if (xState.m_pxPackages && xState.m_puNumCandidates && xState.m_pbReceives)
            xState.m_uMaxPackages = uPackages;
        else
            FreePackages();
    }
    xState.m_bPrepared = false;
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

bool Tevra_NetMsg_System::GetLODUpdatesAllowed()
{
    return NetMsgState().m_bLODAllowed;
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
//   The first call after a send empties every package for its receiver (player i of the network with
//   distance-based updates, else every client machine), stamps it with the window's start and takes the receiver's
//   position and module. A package that meets another receiver than before gets a new receiver key, and every
//   entity then owes the new receiver a full update.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::PreparePackages()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!xState.m_bInitialised || xState.m_uMaxPackages == 0 || xState.m_bPrepared)
        return;
    const f32 fNow = Tevra_Timers::GetGlobalTime();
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
        rxPackage.Empty(fNow);
        rxPackage.m_uPlayerGuid = Tevra_Network::GetPlayerGuid(u);
        const Tevra_Guid uReceiverGuid = xState.m_bLODInUse ? rxPackage.m_uPlayerGuid : TEVRA_GUID_ALLREMOTECLIENTS;
        if (rxPackage.m_uReceiver == 0 || rxPackage.m_uReceiverGuid != uReceiverGuid ||
            rxPackage.m_bReceiverLOD != xState.m_bLODInUse)
        {
            rxPackage.m_uReceiver = xState.m_uNextReceiver++;
            if (xState.m_uNextReceiver == 0)
                xState.m_uNextReceiver = 1;
            rxPackage.m_uReceiverGuid = uReceiverGuid;
            rxPackage.m_bReceiverLOD = xState.m_bLODInUse;
        }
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
//   Every entity's latest record is weighed for every receiver, each package is filled within its budget and
//   goes out; what did not fit stays owed to the next one.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_System::SendPackages()
{
    Tevra_NetMsg_System_State& xState = NetMsgState();
    if (!xState.m_bInitialised || xState.m_uMaxPackages == 0)
        return;
    const bool bPrepared = xState.m_bPrepared;
    xState.m_bPrepared = false;

    u32 uStates = 0;
    ForEachServerState([&](Tevra_NetMsg_ServerState&) { ++uStates; });
    const u32 uInUse = xState.m_uPackagesInUse;
    const bool bRoom = ReserveCandidates(uStates);
    bool* pbReceives = xState.m_pbReceives;
    for (u32 u = 0; u < uInUse; ++u)
    {
        pbReceives[u] = bRoom && bPrepared && PackageHasReceiver(xState.m_pxPackages[u]);
        xState.m_puNumCandidates[u] = 0;
    }
    ForEachServerState([&](Tevra_NetMsg_ServerState& rxServerState) { ConsiderState(rxServerState, pbReceives); });

    for (u32 u = 0; u < uInUse; ++u)
    {
        Tevra_NetMsg_UpdatePackage& rxPackage = xState.m_pxPackages[u];
        if (pbReceives[u] && !xState.m_bLODInUse)
            FillAndSend(u, TEVRA_GUID_ALLREMOTECLIENTS, TEVRA_GUID_UNREGISTERED);
        else if (pbReceives[u])
            FillAndSend(u, TEVRA_GUID_PLAYERCLIENT, rxPackage.m_uPlayerGuid);
        // What went out must not go again should a send come before the next preparation.
        rxPackage.Empty(rxPackage.m_fBaseTime);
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
            xState.m_uMaxPackages);
        if (!pxServerState || !pxServerState->IsValid())
        {
            TEVRA_DELETE(pxServerState);
            return false;
        }
        pxLayout->GetServerStates().Add(pxServerState);
    }

    // The latest record is what the packages send; a full update that falls due is owed to every receiver.
    std::memcpy(pxServerState->m_pucCurrent, pData, pxLayout->GetDataSize());
    pxServerState->m_fTime = Tevra_Timers::GetGlobalTime();
    pxServerState->m_bFresh = true;
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    if (IsDue(uNow, pxServerState->m_uTimeOfNextFullUpdate))
    {
        for (u32 u = 0; u < pxServerState->m_uNumSlots; ++u)
            pxServerState->m_pxSlots[u].m_bFull = true;
        ScheduleNextFullUpdate(*pxServerState, uNow);
    }
    return true;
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
