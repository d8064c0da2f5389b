// Free-AI updates a second: 50 militia soldiers on the demo level ("Depot"), each with its free AI running and the
// local player as the threat its squad knows (seen, where he stands), fight through the whole game's frames. Only the
// soldiers' free-AI updates are timed (the benchmark's manual time); the game's frame around them (movement,
// firing, the network, the player) runs as in the program. Reported as "ai_updates_per_s", with
// "free_ai_soldiers" and "alerted_soldiers": how many soldiers still run free AI, and how many of them are alerted,
// after the last frame.
//
// Every repetition starts the game afresh; the clock moves a fixed 1/60 s a frame and the random streams start from
// their reset state once the soldiers stand, so each repetition plays the same fight.

#include "GameBenchSupport.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace
{
constexpr Tevra_Guid BENCH_SQUAD = 109000;
constexpr Tevra_Guid FIRST_SOLDIER = 109001;
constexpr u32 SKIN_MILITIA = 3;
constexpr s32 WEAPON_M16_M203 = 2;
constexpr u32 FRAMES_PER_REPETITION = 600; // 10 s of fighting

// The clock: a fixed 1/60 s a frame.
u64 s_uTicks = 0;
u64 FixedCounter()
{
    return s_uTicks;
}
void NextFrame()
{
    s_uTicks += Tevra_PlatformClock::GetFrequency() / 60u;
}

// The soldiers' squad: it knows the player, seen where he stands, and tells every member so.
class BenchSquad : public GLYNT_AI_SquadManagerLink, public GLYNT_AI_SenseKnowledge
{
public:
    Tevra_Guid GetGuid() const override { return BENCH_SQUAD; }
    Tevra_Vector_3 GetPosition() const override { return Tevra_Vector_3(0.0f, 0.0f, 10.0f); }
    void UpdateSeen(Tevra_Guid, Tevra_Guid, u32, f32) override {}
    void UpdateHeard(Tevra_Guid, const GLYNT_AI_SoundRecord&) override {}
    void SetSenseLinkBit(Tevra_Guid, Tevra_Guid, u32, bool) override {}
    const GLYNT_AI_SenseLink* FindLink(Tevra_Guid, Tevra_Guid uEntity) const override
    {
        return uEntity == m_xPlayer.m_uGuid ? &m_xPlayer : nullptr;
    }
    const GLYNT_AI_SenseLink* FindBestTarget(const Tevra_Vector_3&, Tevra_Guid, bool& rbConfirmed) const override
    {
        rbConfirmed = true;
        return &m_xPlayer;
    }
    // The player, where he stands now.
    void See(const GLYNT_ServerEntity_Player& rxPlayer)
    {
        m_xPlayer.m_uGuid = rxPlayer.GetGuid();
        m_xPlayer.m_xPosition = rxPlayer.Tevra_ServerEntity_PhysicalObject::GetPosition();
        m_xPlayer.SetType(GLYNT_VISIBILITY_SEEN);
        m_xPlayer.SetConfirmed(true);
    }

    static BenchSquad* s_pxLiving;
    // This squad by its GUID, the level's own squads by theirs.
    static GLYNT_AI_SquadManagerLink* Find(Tevra_Guid uGuid)
    {
        if (uGuid == BENCH_SQUAD)
            return s_pxLiving;
        return GLYNT_Gamescene_SquadManager::FindSquadManagerLink(uGuid);
    }

private:
    GLYNT_AI_SenseLink m_xPlayer;
};
BenchSquad* BenchSquad::s_pxLiving = nullptr;

// The free AI every NPC gets while the benchmark runs: the game's own, with its updates timed.
class TimedFreeAI : public GLYNT_FreeAI_System
{
public:
    explicit TimedFreeAI(GLYNT_ServerEntity_NPC& rxOwner) : GLYNT_FreeAI_System(&rxOwner) {}
    void Update() override
    {
        const auto xStart = std::chrono::steady_clock::now();
        GLYNT_FreeAI_System::Update();
        s_fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - xStart).count();
        ++s_uUpdates;
    }
    static GLYNT_NPCFreeAI* Create(GLYNT_ServerEntity_NPC& rxOwner) { return new TimedFreeAI(rxOwner); }

    static double s_fSeconds;
    static u64 s_uUpdates;
};
double TimedFreeAI::s_fSeconds = 0.0;
u64 TimedFreeAI::s_uUpdates = 0;

const GLYNT_ServerEntity_Player* FindLocalPlayer()
{
    const GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    return pxController ? GLYNT_ServerEntity_Player::FindPlayer(pxController->GetGuid()) : nullptr;
}

// Frames of the whole game until the test holds; false when it never does.
template <class Test> bool RunUntil(Test fnTest, u32 uFrames)
{
    for (u32 u = 0; u < uFrames && !fnTest(); ++u)
    {
        NextFrame();
        GLYNT_Core::Update();
    }
    return fnTest();
}

void BM_FreeAIFrame(benchmark::State& rxState)
{
    const u32 uSoldiers = static_cast<u32>(rxState.range(0));
    Tevra_PlatformPath::SetDataRoot(GLYNT_DATA_DIR);
    s_uTicks = 1000000000000ull;
    Tevra_PlatformClock::SetCounterOverride(FixedCounter);
    BenchSupport::StartGame();
    BenchSquad xSquad;
    BenchSquad::s_pxLiving = &xSquad;
    GLYNT_AI_SquadManagerLink::SetFinder(&BenchSquad::Find);
    GLYNT_NPCFreeAI::SetMaker(&TimedFreeAI::Create);

    GLYNT_Core::SetEnvironmentPath("Depot");
    const bool bJoined =
        RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; }, 1000);
    const bool bPlayer = bJoined && RunUntil([] { return FindLocalPlayer() != nullptr; }, 600);
    std::vector<Tevra_Guid> xSoldiers;
    if (!bJoined)
        rxState.SkipWithError("the demo level did not load: build the glynt_demo_content target");
    else if (!bPlayer)
        rxState.SkipWithError("the local player never came into the game");
    else
    {
        xSquad.See(*FindLocalPlayer());
        // Ten files of soldiers across the north yard, five deep, north of the pane and the pool, facing south.
        for (u32 u = 0; u < uSoldiers; ++u)
        {
            // Made as a start point makes its soldier, without the start point: armed, placed, turned, with an AI
            // system of the bench's squad.
            GLYNT_ServerEntity_NPC* pxNPC = TEVRA_NEW GLYNT_ServerEntity_NPC(FIRST_SOLDIER + u);
            pxNPC->SetAI(new GLYNT_AI_System(pxNPC->GetGuid(), BENCH_SQUAD, TEVRA_GUID_UNREGISTERED));
            pxNPC->SetSkin(SKIN_MILITIA);
            pxNPC->SetHealth(pxNPC->GetMaxHealth());
            pxNPC->CreateInventories(true, WEAPON_M16_M203);
            pxNPC->SetPosition(Tevra_Vector_3(-9.0f + 2.0f * static_cast<f32>(u % 10), 0.0f,
                                              15.0f + 1.0f * static_cast<f32>((u / 10) % 5)));
            Tevra_Matrix xFacingSouth;
            Tevra_Euler_3(0.0f, 3.14159265f, 0.0f).ToMatrix(xFacingSouth);
            pxNPC->SetOrientation(xFacingSouth);
            if (GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC))
            {
                pxAI->ChangeState(GLYNT_AI_TOPLEVEL_STATE_FREEAI);
            }
            xSoldiers.push_back(pxNPC->GetGuid());
        }
        Tevra_Random::Reset();
    }

    TimedFreeAI::s_fSeconds = 0.0;
    TimedFreeAI::s_uUpdates = 0;
    for (auto _ : rxState)
    {
        const double fBefore = TimedFreeAI::s_fSeconds;
        if (const GLYNT_ServerEntity_Player* pxPlayer = FindLocalPlayer())
            xSquad.See(*pxPlayer);
        NextFrame();
        GLYNT_Core::Update();
        rxState.SetIterationTime(TimedFreeAI::s_fSeconds - fBefore);
    }
    rxState.counters["ai_updates_per_s"] = TimedFreeAI::s_fSeconds > 0.0
                                               ? static_cast<double>(TimedFreeAI::s_uUpdates) / TimedFreeAI::s_fSeconds
                                               : 0.0;
    u32 uFree = 0;
    u32 uAlerted = 0;
    for (const Tevra_Guid uGuid : xSoldiers)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uGuid);
        const GLYNT_AI_System* pxAI = pxNPC ? GLYNT_AI_System::Of(*pxNPC) : nullptr;
        const GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
        uFree += pxAI && pxAI->IsDoingFreeAI() ? 1 : 0;
        uAlerted += pxFreeAI && pxFreeAI->GetStateMachine()->GetState() == GLYNT_FREEAI_STATE_ALERTED ? 1 : 0;
    }
    rxState.counters["free_ai_soldiers"] = static_cast<double>(uFree);
    rxState.counters["alerted_soldiers"] = static_cast<double>(uAlerted);

    BenchSupport::StopGame();
    GLYNT_NPCFreeAI::SetMaker(nullptr);
    GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
    BenchSquad::s_pxLiving = nullptr;
    Tevra_PlatformClock::SetCounterOverride(nullptr);
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_PlatformPath::SetDataRoot(nullptr);
}
// Each repetition starts the game, places the soldiers and plays a fixed number of frames.
BENCHMARK(BM_FreeAIFrame)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(FRAMES_PER_REPETITION);
} // namespace
