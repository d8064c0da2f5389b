// One server frame of the entity system with N server entities and their client halves on one machine (a
// single-player game): the frame update (every server half updates and sends one message to another entity, which
// the network front routes to its server half by GUID), then a full pass of the periodic client updates (every
// server half sends its state To its client halves, delivered to the client half by GUID), then the end-of-frame
// sweep. Reported as microseconds of processor time per entity ("us_per_entity", so that other work on the machine
// does not count), over 1,000 to 20,000 entities: a cost that grows faster than the count shows as a figure that
// grows along the sizes.
//
// Beside it, the removal of N server entities and their client halves (each pair deleted in the order they were
// made, as a level's entities leave), reported the same way.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr u16 BENCH_CLASS = 0x8100;
constexpr u16 MSG_POKE = 0x8101;

u32 s_uHandled = 0;

class BenchServer : public virtual Tevra_Entity_Server
{
public:
    explicit BenchServer(Tevra_Guid uGuid, Tevra_Guid uTarget) : Tevra_Entity_Server(uGuid, BENCH_CLASS), m_uTarget(uTarget)
    {
    }

    void Update() override
    {
        ++m_uFrames;
        if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(MSG_POKE, 4, 0))
        {
            *static_cast<u32*>(pxMessage->GetData()) = m_uFrames;
            SendMessage(pxMessage, m_uTarget);
        }
    }

    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (pxMessage->GetMessageId() != MSG_POKE)
            return Tevra_Entity_Server::HandleMessage(pxMessage);
        ++s_uHandled;
        return true;
    }

    void SendClientUpdate() override
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, 16, BENCH_CLASS);
        if (!pxMessage)
            return;
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        pxMessage->SetFrom(GetGuid());
        Tevra_Network::SendToServer(pxMessage, true, true);
    }

private:
    Tevra_Guid m_uTarget;
    u32 m_uFrames = 0;
};

class BenchClient : public Tevra_Entity_Client
{
public:
    explicit BenchClient(Tevra_Guid uGuid) : Tevra_Entity_Client(uGuid) { SetClassification(BENCH_CLASS); }

    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (pxMessage->GetMessageId() != TEVRA_MSG_CLIENTUPDATE)
            return Tevra_Entity_Client::HandleMessage(pxMessage);
        ++s_uHandled;
        return true;
    }
};

bool Handler(Tevra_Message*)
{
    return true;
}

// The systems an entity needs, with N server halves (each poking another by GUID) and their client halves.
class BenchWorld
{
public:
    explicit BenchWorld(u32 uEntities)
    {
        Tevra_Timers::Initialise();
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Network::Start(false, true, Handler, Handler, 1, 8, 1, nullptr);
        Tevra_Entity_System::Init();
        Tevra_StaticMessage_System::Initialise();
        Populate(uEntities);
    }

    ~BenchWorld()
    {
        Tevra_Entity_System::Shutdown();
        Tevra_StaticMessage_System::Shutdown();
        Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }

    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    void Populate(u32 uEntities)
    {
        for (u32 u = 0; u < uEntities; ++u)
        {
            const Tevra_Guid uGuid = TEVRA_GUID_FIRST_ENTITY_FILE + u;
            TEVRA_NEW BenchServer(uGuid, TEVRA_GUID_FIRST_ENTITY_FILE + (u * 7919u + 1) % uEntities);
            TEVRA_NEW BenchClient(uGuid);
        }
    }
};

constexpr s64 ENTITY_COUNTS[] = {1000, 2000, 5000, 10000, 14000, 16000, 20000};

void EntityCounts(benchmark::internal::Benchmark* pxBenchmark)
{
    for (s64 iCount : ENTITY_COUNTS)
        pxBenchmark->Arg(iCount);
}

void BM_EntityServerFrame(benchmark::State& xState)
{
    const u32 uEntities = static_cast<u32>(xState.range(0));
    BenchWorld xWorld(uEntities);

    s_uHandled = 0;
    double fSeconds = 0.0;
    for (auto _ : xState)
    {
        const double fStart = BenchSupport::ProcessCpuSeconds();
        Tevra_Entity_System::Update();
        Tevra_Entity_System::SendAllClientUpdates(true);
        fSeconds += BenchSupport::ProcessCpuSeconds() - fStart;
    }
    if (s_uHandled != 2ull * uEntities * static_cast<u64>(xState.iterations()))
        xState.SkipWithError("messages were lost");
    xState.counters["us_per_entity"] =
        fSeconds * 1e6 / (static_cast<double>(uEntities) * static_cast<double>(xState.iterations()));
}
BENCHMARK(BM_EntityServerFrame)->Apply(EntityCounts)->Unit(benchmark::kMillisecond);

// Every iteration makes the same N pairs (untimed) and deletes them in the order they were made (timed).
void BM_EntityRemoval(benchmark::State& xState)
{
    const u32 uEntities = static_cast<u32>(xState.range(0));
    BenchWorld xWorld(0);

    double fSeconds = 0.0;
    for (auto _ : xState)
    {
        xState.PauseTiming();
        xWorld.Populate(uEntities);
        xState.ResumeTiming();
        const double fStart = BenchSupport::ProcessCpuSeconds();
        for (u32 u = 0; u < uEntities; ++u)
        {
            const Tevra_Guid uGuid = TEVRA_GUID_FIRST_ENTITY_FILE + u;
            Tevra_Entity_Server* pxServer = Tevra_Entity_System::FindServerEntity(uGuid);
            Tevra_Entity_Client* pxClient = Tevra_Entity_System::FindClientEntity(uGuid);
            TEVRA_DELETE(pxServer);
            TEVRA_DELETE(pxClient);
        }
        fSeconds += BenchSupport::ProcessCpuSeconds() - fStart;
        xState.PauseTiming();
        if (Tevra_Entity_System::GetNumberOfServerEntities() != 0 ||
            Tevra_Entity_System::GetNumberOfClientEntities() != 0)
            xState.SkipWithError("entities were left behind");
        xState.ResumeTiming();
    }
    xState.counters["us_per_entity"] =
        fSeconds * 1e6 / (static_cast<double>(uEntities) * static_cast<double>(xState.iterations()));
}
BENCHMARK(BM_EntityRemoval)->Apply(EntityCounts)->Unit(benchmark::kMillisecond);
} // namespace
