// Bytes per second each client receives from a dedicated host through the entity update packages: 32 players on
// 32 machines and 100, 200 or 300 moving non-player humans over a 600 m square, simulated at 60 frames a second for 25 s of
// game time (the last 20 s measured, after every entity's first full update), with distance-based updates on and
// off. The records are the game's human and player records (position, yaw, pitch, health, posture, aim, weapon,
// action; players add lean, armour and their bits); the entities walk and run, turn, and change posture and action
// now and then. Every update goes the real way: the periodic client updates, the front's relay, the packages and the
// outgoing buffers. An update sent outside the packages (as a whole message to every machine) is counted.
//
// With zones on, 4 hills and 10 spawn tents stand on the square as in a zone game, their records the game's own
// (the hill's two counts, the tent's packed owner, capturer and progress): players step on and off the hills every
// few seconds and every tent is being captured all the time (10 s a capture, then the next).
//
// Counters: package_bytes_per_client_s (the packages' bytes), datagram_bytes_per_client_s (everything sent, with the
// transport's 24 bytes of datagram and message header each), whole_updates_per_client_s (updates sent outside the
// packages) and the host's time per simulated second. A common
// default client rate for engines of this kind is 25,000 bytes/s: the datagram figure should stay below it.
//
// What the savings cost: the first player's machine reads its packages as a client does, and every other human is
// shown through the client's interpolator (a tenth of a second behind the host). position_error_mean_m and
// position_error_max_m compare where it shows each human, every frame of the measured time, with where the host
// had it a tenth of a second earlier (the records are sent in sixteenths of a metre).

#include "BenchSupport.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_Network.h"
#include "tests/Support/NullNetworkTransport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{
constexpr u16 NPC_CLASS = 0x8000;
constexpr u16 PLAYER_CLASS = 0x8001;
constexpr u16 TENT_CLASS = 0x8013;
constexpr u16 HILL_CLASS = 0x8017;
constexpr u32 NUM_HILLS = 4;
constexpr u32 NUM_TENTS = 10;
constexpr u32 NUM_PLAYERS = 32;
constexpr u32 FRAMES_PER_SECOND = 60;
constexpr u32 WARM_UP_SECONDS = 5;
constexpr u32 MEASURED_SECONDS = 20;
constexpr f32 HALF_SIDE = 300.0f;
using Tevra_Maths::PI;

// The human record (52 bytes, fields 0..10) and the player's (68 bytes, four more fields).
struct HumanRecord
{
    u32 uPhysicalObject = 0;
    u32 uActor = 0;
    Tevra_Vector_3 xPosition;
    f32 fYaw = 0.0f;
    f32 fPitch = 0.0f;
    f32 fHealth = 1.0f;
    u32 uPosture = 0;
    u32 uAim = 0;
    u32 uWeapon = 1;
    u32 uAction = 0;
    u32 uWeaponAction = 0;
    f32 fLean = 0.0f;
    f32 fLeanForward = 0.0f;
    f32 fArmour = 1.0f;
    u32 uPlayerBits = 0;
};
constexpr u32 HUMAN_BYTES = 52;
constexpr u32 PLAYER_BYTES = 68;
static_assert(sizeof(HumanRecord) == PLAYER_BYTES);

void RegisterHumanFields(Tevra_NetMsg& rxLayout)
{
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 4, 32, 2, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterField(Tevra_FieldType_CompressedPosition, 8, 96, 1, Tevra_Threshold_Magnitude, 0.02f);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 20, 32, 12, -PI, PI, 2,
                                          Tevra_Threshold_Magnitude, 0.0017453292f);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 28, 32, 7, 0.0f, 1.0f, 1,
                                          Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 32, 32, 2, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 36, 32, 1, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 40, 32, 6, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 44, 32, 6, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 48, 32, 3, 1, Tevra_Threshold_AnyChange);
}

bool RegisterLayout(u16 uMessageId, u16 uClassification)
{
    if (uClassification == HILL_CLASS)
        return GLYNT_MPHillZone_UpdateData::RegisterUpdateMessage(uMessageId, uClassification);
    if (uClassification == TENT_CLASS)
        return GLYNT_MPSpawnZone_UpdateData::RegisterUpdateMessage(uMessageId, uClassification);
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE || (uClassification != NPC_CLASS && uClassification != PLAYER_CLASS))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    const bool bPlayer = uClassification == PLAYER_CLASS;
    pxLayout->BeginRegistration(uMessageId, uClassification, bPlayer ? 15 : 11, bPlayer ? PLAYER_BYTES : HUMAN_BYTES);
    RegisterHumanFields(*pxLayout);
    if (bPlayer)
    {
        pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 52, 32, 5, -1.0f, 1.0f, 1,
                                               Tevra_Threshold_Magnitude, 0.1f);
        pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 56, 32, 4, 0.0f, 1.0f, 2,
                                               Tevra_Threshold_Magnitude, 0.1f);
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 64, 32, 15, 1, Tevra_Threshold_AnyChange);
    }
    pxLayout->EndRegistration();
    return true;
}

// The same sequence in every repetition.
class Lcg
{
public:
    explicit Lcg(u32 uSeed) : m_uState(uSeed) {}
    f32 Next() // [0, 1)
    {
        m_uState = m_uState * 1664525u + 1013904223u;
        return static_cast<f32>(m_uState >> 8) / 16777216.0f;
    }

private:
    u32 m_uState;
};

// A walking human: its record is its client update.
class Walker : public Tevra_ServerEntity_PhysicalObject
{
public:
    Walker(Tevra_Guid uGuid, u16 uClassification, Lcg& rxRandom) : Tevra_Entity_Server(uGuid, uClassification)
    {
        SetHealth(100.0f);
        SetPosition({(rxRandom.Next() * 2.0f - 1.0f) * HALF_SIDE, -rxRandom.Next() * 5.0f,
                     (rxRandom.Next() * 2.0f - 1.0f) * HALF_SIDE});
        m_xRecord.fYaw = (rxRandom.Next() * 2.0f - 1.0f) * PI;
        m_fSpeed = uClassification == PLAYER_CLASS ? 5.0f : 1.5f + rxRandom.Next() * 2.5f;
        m_uBytes = uClassification == PLAYER_CLASS ? PLAYER_BYTES : HUMAN_BYTES;
    }

    // Players look about all the time; the others walk straight for a few seconds, then turn for a second.
    void Move(f32 fSeconds, Lcg& rxRandom)
    {
        const bool bPlayer = GetClassification() == PLAYER_CLASS;
        m_fSegmentLeft -= fSeconds;
        if (m_fSegmentLeft <= 0.0f)
        {
            m_bTurning = !m_bTurning;
            m_fSegmentLeft = m_bTurning ? 1.0f : 2.0f + rxRandom.Next() * 6.0f;
            m_fTurnRate = (rxRandom.Next() * 2.0f - 1.0f) * 1.5f;
        }
        if (bPlayer || m_bTurning)
            m_xRecord.fYaw += (bPlayer ? std::sin(m_fSegmentLeft * 3.0f) : m_fTurnRate) * fSeconds;
        if (m_xRecord.fYaw > PI)
            m_xRecord.fYaw -= 2.0f * PI;
        if (m_xRecord.fYaw < -PI)
            m_xRecord.fYaw += 2.0f * PI;
        Tevra_Vector_3 xPosition = GetPosition();
        xPosition.x += std::sin(m_xRecord.fYaw) * m_fSpeed * fSeconds;
        xPosition.z += std::cos(m_xRecord.fYaw) * m_fSpeed * fSeconds;
        if (std::fabs(xPosition.x) > HALF_SIDE || std::fabs(xPosition.z) > HALF_SIDE)
        {
            m_xRecord.fYaw = m_xRecord.fYaw > 0.0f ? m_xRecord.fYaw - PI : m_xRecord.fYaw + PI; // back at the edge
            xPosition = GetPosition();
        }
        SetPosition(xPosition);
        if (bPlayer)
            m_xRecord.fPitch = std::sin(m_fSegmentLeft * 2.0f) * 0.3f;
        // Now and then a new posture, action, aim, pitch or lean (each about every 3 s) and a new health.
        if (rxRandom.Next() < fSeconds / 3.0f)
            m_xRecord.uPosture = static_cast<u32>(rxRandom.Next() * 3.0f);
        if (rxRandom.Next() < fSeconds / 3.0f)
            m_xRecord.uAction = static_cast<u32>(rxRandom.Next() * 48.0f);
        if (rxRandom.Next() < fSeconds / 3.0f)
        {
            m_xRecord.uAim ^= 1u;
            m_xRecord.fPitch = (rxRandom.Next() - 0.5f) * 0.6f;
        }
        if (bPlayer && rxRandom.Next() < fSeconds / 3.0f)
            m_xRecord.fLean = rxRandom.Next() * 2.0f - 1.0f;
        if (rxRandom.Next() < fSeconds / 10.0f)
            m_xRecord.fHealth = rxRandom.Next();
    }

    void SendClientUpdate() override
    {
        m_xRecord.xPosition = GetPosition();
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, m_uBytes, GetClassification());
        if (!pxMessage)
            return;
        std::memcpy(pxMessage->GetData(), &m_xRecord, m_uBytes);
        SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
    }

private:
    HumanRecord m_xRecord;
    f32 m_fSpeed = 0.0f;
    f32 m_fTurnRate = 0.0f;
    f32 m_fSegmentLeft = 0.0f;
    bool m_bTurning = true;
    u32 m_uBytes = 0;
};

// A hill or a spawn tent in play: its record changes as players come and go, as the game's zones would send it.
class Zone : public Tevra_ServerEntity_PhysicalObject
{
public:
    Zone(Tevra_Guid uGuid, u16 uClassification, Lcg& rxRandom) : Tevra_Entity_Server(uGuid, uClassification)
    {
        SetPosition({(rxRandom.Next() * 2.0f - 1.0f) * HALF_SIDE, 0.0f, (rxRandom.Next() * 2.0f - 1.0f) * HALF_SIDE});
        // The captures and the hills' visitors do not all change at once.
        m_fTime = rxRandom.Next() * 10.0f;
    }

    void Move(f32 fSeconds, Lcg& rxRandom)
    {
        m_fTime += fSeconds;
        if (GetClassification() == HILL_CLASS)
        {
            if (rxRandom.Next() < fSeconds / 3.0f)
                m_xHill.m_uAlpha = static_cast<u8>(rxRandom.Next() * 3.0f);
            if (rxRandom.Next() < fSeconds / 3.0f)
                m_xHill.m_uBeta = static_cast<u8>(rxRandom.Next() * 3.0f);
            return;
        }
        // Each capture takes 10 s; the tent then belongs to the capturer and the other side starts taking it.
        const u32 uCapture = static_cast<u32>(m_fTime / 10.0f);
        const s32 eCapturer = uCapture % 2 == 0 ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_MP_BETA;
        const s32 eOwner = uCapture % 2 == 0 ? GLYNT_TEAM_MP_BETA : GLYNT_TEAM_MP_ALPHA;
        m_xTent.m_uPacked =
            GLYNT_MPSpawnZone_UpdateData::Encode(eOwner, eCapturer, std::fmod(m_fTime, 10.0f) / 10.0f);
    }

    void SendClientUpdate() override
    {
        const bool bHill = GetClassification() == HILL_CLASS;
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(
            TEVRA_MSG_CLIENTUPDATE, bHill ? GLYNT_MPHillZone_UpdateData::SIZE : GLYNT_MPSpawnZone_UpdateData::SIZE,
            GetClassification());
        if (!pxMessage)
            return;
        if (bHill)
            Tevra_WriteMessageData(*pxMessage, m_xHill);
        else
            Tevra_WriteMessageData(*pxMessage, m_xTent);
        SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
    }

private:
    GLYNT_MPHillZone_UpdateData m_xHill;
    GLYNT_MPSpawnZone_UpdateData m_xTent;
    f32 m_fTime = 0.0f;
};

// The first player's view of a human: the records its machine rebuilds from the packages, into the interpolator.
class Watcher : public Tevra_Entity_Client
{
public:
    explicit Watcher(Tevra_Guid uGuid) : Tevra_Entity_Client(uGuid) { s_xWatchers[uGuid] = this; }
    ~Watcher() override { s_xWatchers.erase(GetGuid()); }
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (s_bReading && pxMessage->GetMessageId() == TEVRA_MSG_CLIENTUPDATE)
            Take(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetSentTime());
        return true;
    }
    // A record that came whole, outside the packages.
    static void Show(Tevra_Guid uGuid, const u8* pucRecord, f32 fTime)
    {
        auto xFound = s_xWatchers.find(uGuid);
        if (xFound != s_xWatchers.end())
            xFound->second->Take(pucRecord, fTime);
    }
    void Take(const u8* pucRecord, f32 fTime)
    {
        f32 afPosition[3];
        std::memcpy(afPosition, pucRecord + 8, sizeof(afPosition));
        m_xShown.AddSample({afPosition[0], afPosition[1], afPosition[2]}, Tevra_Quat(), fTime);
        ++m_uSamples;
    }
    static inline std::map<Tevra_Guid, Watcher*> s_xWatchers;
    // Only what the packages deliver counts, not the host's own records.
    static inline bool s_bReading = false;
    Tevra_PosAndOriInterpolator m_xShown;
    u32 m_uSamples = 0;
};

constexpr u32 WATCHING_MACHINE = 1;
constexpr u32 SHOWN_BEHIND_FRAMES = 6; // the interpolator's tenth of a second at 60 frames a second

// Counts what is sent to the machines: every datagram with its headers, the packages' bytes and the update messages
// that found no room in a package, inside bundles too.
class CountingTransport : public NullNetworkTransport
{
public:
    void SendToMachine(u32 uMachine, const Tevra_Message& xMessage) override
    {
        if (uMachine == WATCHING_MACHINE)
        {
            const u8* pucData = static_cast<const u8*>(xMessage.GetConstData());
            m_xWatched.push_back({xMessage.GetMessageId(), xMessage.GetFrom(), xMessage.GetSentTime(),
                                  std::vector<u8>(pucData, pucData + xMessage.GetDataSize())});
        }
        m_uDatagramBytes += xMessage.GetDataSize() + TEVRA_NET_DATAGRAM_PREFIX_SIZE + TEVRA_NET_MESSAGE_HEADER_SIZE;
        BenchSupport::ForEachSentMessage(xMessage, [this](u16 uMessageId, u32 uSize) { Count(uMessageId, uSize); });
    }
    void Count(u16 uMessageId, u32 uDataSize)
    {
        if (uMessageId == TEVRA_MSG_CLIENTUPDATE_PACKAGE)
            m_uPackageBytes += uDataSize;
        else if (uMessageId == TEVRA_MSG_CLIENTUPDATE)
            ++m_uWholeUpdates;
    }
    // The watching machine's packages, read after each frame.
    void ReadWatched()
    {
        Watcher::s_bReading = true;
        for (const Sent& rxSent : m_xWatched)
            ReadPackages(rxSent);
        Watcher::s_bReading = false;
        m_xWatched.clear();
    }
    struct Sent
    {
        u16 m_uMessageId;
        Tevra_Guid m_uFrom;
        f32 m_fSentTime;
        std::vector<u8> m_xData;
    };
    static void ReadPackages(const Sent& rxSent)
    {
        const u8* pucData = rxSent.m_xData.data();
        const u32 uSize = static_cast<u32>(rxSent.m_xData.size());
        if (rxSent.m_uMessageId == TEVRA_MSG_CLIENTUPDATE_PACKAGE)
            Tevra_NetMsg_System::ProcessPacketOnClient(pucData, uSize, rxSent.m_fSentTime);
        if (rxSent.m_uMessageId == TEVRA_MSG_CLIENTUPDATE)
            Watcher::Show(rxSent.m_uFrom, pucData, rxSent.m_fSentTime);
        if (rxSent.m_uMessageId != TEVRA_MSG_BUNDLE)
            return;
        u32 uPosition = 0;
        while (uPosition < uSize)
        {
            Tevra_MessageHeader xHeader;
            const u32 uHeader = MessageHeader_Read(pucData + uPosition, uSize - uPosition, xHeader);
            if (uHeader == 0)
                break;
            if (xHeader.m_uMessageId == TEVRA_MSG_CLIENTUPDATE_PACKAGE)
                Tevra_NetMsg_System::ProcessPacketOnClient(pucData + uPosition + uHeader, xHeader.m_uDataSize,
                                                           xHeader.m_fSentTime);
            else if (xHeader.m_uMessageId == TEVRA_MSG_CLIENTUPDATE)
                Watcher::Show(xHeader.m_uFrom, pucData + uPosition + uHeader, xHeader.m_fSentTime);
            uPosition += uHeader + xHeader.m_uDataSize;
        }
    }
    u64 m_uPackageBytes = 0;
    u64 m_uDatagramBytes = 0;
    u64 m_uWholeUpdates = 0;
    std::vector<Sent> m_xWatched;
};

u64 s_uTicks = 0;
u64 BenchCounter()
{
    return s_uTicks;
}

void BM_UpdatePackageBytesPerClient(benchmark::State& xState)
{
    const bool bUseLOD = xState.range(0) != 0;
    const u32 uNumNpcs = static_cast<u32>(xState.range(1));
    const bool bZones = xState.range(2) != 0;
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
    Tevra_PlatformClock::SetCounterOverride(&BenchCounter);
    const u64 uTicksPerFrame = Tevra_PlatformClock::GetFrequency() / FRAMES_PER_SECOND;

    f64 fPackageBytes = 0.0;
    f64 fDatagramBytes = 0.0;
    f64 fHostSeconds = 0.0;
    f64 fWholeUpdates = 0.0;
    f64 fErrorSum = 0.0;
    f64 fErrorMax = 0.0;
    u64 uErrorSamples = 0;
    for (auto _ : xState)
    {
        xState.PauseTiming();
        s_uTicks = 1000000000ull;
        Tevra_Timers::Initialise();
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Entity_System::Init();
        Tevra_StaticMessage_System::Initialise();
        Tevra_Project_Entity::Hooks xHooks;
        xHooks.pfnRegisterUpdateMessage = &RegisterLayout;
        Tevra_Project_Entity::SetHooks(xHooks);
        Tevra_NetMsg_System::WorldQueries xQueries;
        xQueries.pfnGetEntityPosition = &Tevra_ServerEntity_PhysicalObject::GetEntityPosition;
        Tevra_NetMsg_System::SetWorldQueries(xQueries);
        Tevra_NetMsg_System::SetLODUpdatesAllowed(true);
        Tevra_NetMsg_System::SetPlayerEntityClassForProject(PLAYER_CLASS);

        CountingTransport xTransport;
        Tevra_Network::SetTransport(&xTransport);
        Tevra_Network::Start(true, true, NullNetworkHandler, NullNetworkHandler, 0, NUM_PLAYERS, NUM_PLAYERS, nullptr);
        Tevra_NetMsg_System::SetUseLOD(bUseLOD);
        for (u32 u = 0; u < NUM_PLAYERS; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0);
        }
        Lcg xRandom(12345);
        std::vector<Walker*> xWalkers;
        for (u32 u = 0; u < NUM_PLAYERS; ++u)
            xWalkers.push_back(TEVRA_NEW Walker(TEVRA_GUID_FIRST_PLAYER + u, PLAYER_CLASS, xRandom));
        for (u32 u = 0; u < uNumNpcs; ++u)
            xWalkers.push_back(TEVRA_NEW Walker(TEVRA_GUID_FIRST_RUNTIME + u, NPC_CLASS, xRandom));
        std::vector<Zone*> xZones;
        for (u32 u = 0; bZones && u < NUM_HILLS + NUM_TENTS; ++u)
            xZones.push_back(TEVRA_NEW Zone(TEVRA_GUID_FIRST_RUNTIME + uNumNpcs + u,
                                            u < NUM_HILLS ? HILL_CLASS : TENT_CLASS, xRandom));
        // The watching player sees every human but itself; the host's positions of the last frames beside them.
        std::vector<Watcher*> xWatchers(xWalkers.size(), nullptr);
        for (size_t u = 1; u < xWalkers.size(); ++u)
            xWatchers[u] = TEVRA_NEW Watcher(xWalkers[u]->GetGuid());
        std::vector<Tevra_Vector_3> xHistory(xWalkers.size() * (SHOWN_BEHIND_FRAMES + 1));
        xState.ResumeTiming();

        const u32 uWarmUp = WARM_UP_SECONDS * FRAMES_PER_SECOND;
        const u32 uFrames = uWarmUp + MEASURED_SECONDS * FRAMES_PER_SECOND;
        u64 uPackageStart = 0;
        u64 uDatagramStart = 0;
        u64 uWholeStart = 0;
        for (u32 uFrame = 0; uFrame < uFrames; ++uFrame)
        {
            if (uFrame == uWarmUp)
            {
                uPackageStart = xTransport.m_uPackageBytes;
                uDatagramStart = xTransport.m_uDatagramBytes;
                uWholeStart = xTransport.m_uWholeUpdates;
            }
            s_uTicks += uTicksPerFrame;
            Tevra_Timers::UpdateFrameTime();
            for (Walker* pxWalker : xWalkers)
                pxWalker->Move(Tevra_Timers::GetFrameTime(), xRandom);
            for (Zone* pxZone : xZones)
                pxZone->Move(Tevra_Timers::GetFrameTime(), xRandom);
            Tevra_Network::Flush();

            // The watching machine's view, outside the host's time.
            xState.PauseTiming();
            xTransport.ReadWatched();
            const u32 uSlot = uFrame % (SHOWN_BEHIND_FRAMES + 1);
            const u32 uShownSlot = (uFrame + 1) % (SHOWN_BEHIND_FRAMES + 1); // SHOWN_BEHIND_FRAMES frames ago
            for (size_t u = 1; u < xWalkers.size(); ++u)
            {
                xHistory[u * (SHOWN_BEHIND_FRAMES + 1) + uSlot] = xWalkers[u]->GetPosition();
                if (uFrame < uWarmUp || xWatchers[u]->m_uSamples == 0)
                    continue;
                Tevra_Vector_3 xShown;
                Tevra_Vector_3 xVelocity;
                xWatchers[u]->m_xShown.GetPositionAndVelocity(xShown, xVelocity);
                const f64 fError = (xShown - xHistory[u * (SHOWN_BEHIND_FRAMES + 1) + uShownSlot]).Magnitude();
                fErrorSum += fError;
                fErrorMax = fError > fErrorMax ? fError : fErrorMax;
                ++uErrorSamples;
            }
            xState.ResumeTiming();
        }
        fPackageBytes += static_cast<f64>(xTransport.m_uPackageBytes - uPackageStart);
        fDatagramBytes += static_cast<f64>(xTransport.m_uDatagramBytes - uDatagramStart);
        fWholeUpdates += static_cast<f64>(xTransport.m_uWholeUpdates - uWholeStart);
        fHostSeconds += MEASURED_SECONDS + WARM_UP_SECONDS;

        xState.PauseTiming();
        for (Watcher* pxWatcher : xWatchers)
            TEVRA_DELETE(pxWatcher);
        for (Walker* pxWalker : xWalkers)
            TEVRA_DELETE(pxWalker);
        for (Zone* pxZone : xZones)
            TEVRA_DELETE(pxZone);
        Tevra_Network::Stop();
        Tevra_Network::SetTransport(nullptr);
        Tevra_Entity_System::Shutdown();
        Tevra_StaticMessage_System::Shutdown();
        Tevra_Project_Entity::SetHooks({});
        Tevra_NetMsg_System::SetWorldQueries({});
        Tevra_NetMsg_System::SetLODUpdatesAllowed(false);
        Tevra_ClassifiedList_System::Shutdown();
        xState.ResumeTiming();
    }
    Tevra_PlatformClock::SetCounterOverride(nullptr);
    const f64 fClientSeconds = static_cast<f64>(xState.iterations()) * MEASURED_SECONDS * NUM_PLAYERS;
    xState.counters["package_bytes_per_client_s"] = fPackageBytes / fClientSeconds;
    xState.counters["datagram_bytes_per_client_s"] = fDatagramBytes / fClientSeconds;
    xState.counters["whole_updates_per_client_s"] = fWholeUpdates / fClientSeconds;
    xState.counters["position_error_mean_m"] = uErrorSamples ? fErrorSum / static_cast<f64>(uErrorSamples) : 0.0;
    xState.counters["position_error_max_m"] = fErrorMax;
    xState.counters["host_seconds_per_game_second"] =
        benchmark::Counter(fHostSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdatePackageBytesPerClient)
    ->ArgsProduct({{1, 0}, {100, 200, 300}, {0}})
    ->Args({1, 300, 1})
    ->Args({0, 300, 1})
    ->ArgNames({"lod", "moving", "zones"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace
