// The particle-effect system: effect IDs and the table behind them, removal of dead effects, the render queue,
// the heat-haze pass, and the life cycle of effects and templates.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/PFX/Tevra_RandTree.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "PC/SpecialFX/Tevra_Platform_PFX_Vertices.h"
#include "Support/AssertCapture.h"

#include <map>
#include <vector>

using namespace Tevra_PFXChunks;

namespace
{
// An effect of one source that emits a few particles a second, running for fLifeTime (looping or not).
struct EffectSet
{
    ParticleTemplate xParticle;
    SourceTemplate xSource;
    EffectTemplate xEffect;
};

EffectSet MakeEffectSet(const char* pcName, f32 fLifeTime, bool bLooping)
{
    EffectSet xSet;
    xSet.xParticle.xName = std::string(pcName) + "_p";
    xSet.xParticle.fLife = 0.5f;
    xSet.xParticle.xSize = Graph::Of({0.2f});
    xSet.xSource.xName = std::string(pcName) + "_s";
    // The source runs as long as the effect, so emission does not end early within a lifetime.
    xSet.xSource.fDuration = fLifeTime;
    xSet.xSource.xReleaseRate = Graph::Of({20.0f});
    // 20 a second with a life of 0.5 s keeps about 10 alive, so the cap of 16 is not what limits
    // the emission.
    xSet.xSource.uMaxParticles = 16;
    xSet.xEffect.xName = pcName;
    xSet.xEffect.fLifeTime = fLifeTime;
    xSet.xEffect.uFlags = bLooping ? u32(Tevra_PFX_EffectTemplate::FLAG_LOOPING) : 0u;
    return xSet;
}

struct BatchLog
{
    u32 uBatches = 0;
    u32 uVertices = 0;
    std::vector<bool> xInHeatHazePass;
};

// pUser must be the BatchLog that was given to SetBatchObserver, and that log has to exist for as
// long as batches are drawn.
void OnBatch(const Tevra_PFX_Vertex*, u32 uNumVertices, const Tevra_PFX_ParticleTemplate&, u32, void* pUser)
{
    BatchLog& rxLog = *static_cast<BatchLog*>(pUser);
    ++rxLog.uBatches;
    rxLog.uVertices += uNumVertices;
    // Read during the draw itself: the flag is down again once the pass is over, so a test cannot
    // ask for it afterwards.
    rxLog.xInHeatHazePass.push_back(Tevra_PFX_System::IsHeatHazePass());
}

class Tevra_PFX_SystemTest : public PFXTest
{
protected:
    void LoadShortSet(const char* pcName, f32 fLifeTime = 2.0f, bool bLooping = false)
    {
        const EffectSet xSet = MakeEffectSet(pcName, fLifeTime, bLooping);
        ASSERT_TRUE(LoadSet(xSet.xParticle, xSet.xSource, xSet.xEffect));
    }
};
} // namespace

TEST_F(Tevra_PFX_SystemTest, IDsStartAtOneAndAreNeverReused)
{
    LoadShortSet("fx");
    EXPECT_EQ(Tevra_PFX_System::GetEffect(TEVRA_PFX_INVALID_EFFECT_ID), nullptr);
    // Not const, because DestroyEffect writes the invalid ID back into the variable it is given.
    u32 uFirst = Create("fx");
    const u32 uSecond = Create("fx");
    EXPECT_EQ(uFirst, 1u);
    EXPECT_EQ(uSecond, 2u);
    ASSERT_TRUE(Tevra_PFX_System::GetEffect(uFirst));
    EXPECT_EQ(Tevra_PFX_System::GetEffect(uFirst)->GetID(), uFirst);

    Tevra_PFX_System::DestroyEffect(uFirst);
    EXPECT_EQ(uFirst, TEVRA_PFX_INVALID_EFFECT_ID) << "the holder's ID is cleared";
    Frame();
    // The literal 1 is needed here: uFirst has been cleared and no longer names the effect.
    EXPECT_EQ(Tevra_PFX_System::GetEffect(1), nullptr);
    EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), 1u);

    // A template that is not there gives a dead effect that still took an ID.
    AssertCapture xAsserts;
    EXPECT_EQ(Create("no such effect"), TEVRA_PFX_INVALID_EFFECT_ID);
    EXPECT_TRUE(xAsserts.HasMessage("No template found for this effect."));
    // The IDs 1 and 2 went to the first two effects and 3 to the failed one, so the next is 4.
    EXPECT_EQ(Create("fx"), 4u);
    Tevra_PFX_System::Reset();
    EXPECT_EQ(Create("fx"), 5u) << "a reset keeps counting";
    // ID 2 was live until the reset. A holder that kept it gets nothing, not one of the effects
    // created since.
    EXPECT_EQ(Tevra_PFX_System::GetEffect(2), nullptr);
    EXPECT_EQ(Tevra_PFX_System::GetEffect(999), nullptr);
}

TEST_F(Tevra_PFX_SystemTest, RemovingAnEffectMovesTheLastIntoItsSlot)
{
    LoadShortSet("fx");
    std::vector<u32> xIDs;
    for (u32 u = 0; u < 10; ++u)
        xIDs.push_back(Create("fx"));
    for (u32 u = 0; u < 10; ++u)
        ASSERT_EQ(Tevra_PFX_System::FindEffectIndex(xIDs[u]), static_cast<s32>(u));
    // A copy, because DestroyEffect clears its argument and xIDs[3] is still needed for the lookup
    // below.
    u32 uThird = xIDs[3];
    Tevra_PFX_System::DestroyEffect(uThird);
    // No frame is run here: the render call by itself takes the destroyed effect out of the table.
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);

    EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), 9u);
    EXPECT_EQ(Tevra_PFX_System::GetEffect(xIDs[3]), nullptr);
    // The effect at index 9 fills the hole at 3, and both its ID lookup and its table entry have
    // to say so.
    EXPECT_EQ(Tevra_PFX_System::FindEffectIndex(xIDs[9]), 3);
    ASSERT_TRUE(Tevra_PFX_System::GetEffect(xIDs[9]));
    EXPECT_EQ(Tevra_PFX_System::GetEffectAtIndex(3), Tevra_PFX_System::GetEffect(xIDs[9]));
    // The others keep their places. Index 8 is the telling one: closing the gap by shifting would
    // have moved it to 7.
    for (u32 u : {0u, 1u, 2u, 4u, 8u})
        EXPECT_EQ(Tevra_PFX_System::FindEffectIndex(xIDs[u]), static_cast<s32>(u));
}

TEST_F(Tevra_PFX_SystemTest, AFullTableRefusesNewEffects)
{
    LoadShortSet("fx");
    // No frame runs while the table fills, so no effect can leave it and the count reaches the
    // limit exactly.
    for (u32 u = 0; u < TEVRA_PFX_MAX_ACTIVE_EFFECTS; ++u)
        ASSERT_NE(Create("fx"), TEVRA_PFX_INVALID_EFFECT_ID);
    EXPECT_FALSE(Tevra_PFX_System::CanCreateEffect());
    EXPECT_EQ(Create("fx"), TEVRA_PFX_INVALID_EFFECT_ID);
    EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), TEVRA_PFX_MAX_ACTIVE_EFFECTS);
}

// Effects of groups that no pass draws this frame (camera-relative ones, and late ones while the game skips the
// late pass) still leave the table when they die.
TEST_F(Tevra_PFX_SystemTest, DeadEffectsLeaveTheTableWhateverPassesRun)
{
    // 0.1 s of running and 0.5 s of particle life come to about 18 frames, well within the 40
    // allowed below.
    LoadShortSet("short", 0.1f);
    for (u32 uFlags : {0xFu | Tevra_PFX_Effect::FLAG_CAMERA_RELATIVE, 0xFu | Tevra_PFX_Effect::FLAG_LATE_GROUP})
    {
        // Filling the table again for the second flag works only if the first round has left it
        // empty.
        for (u32 u = 0; u < TEVRA_PFX_MAX_ACTIVE_EFFECTS; ++u)
            ASSERT_NE(Create("short", {0, 0, 10}, uFlags), TEVRA_PFX_INVALID_EFFECT_ID);
        // One effect speaks for all of them, since they were created with the same flags. The
        // check that follows makes sure that the world pass below does not draw them.
        const u32 uGroup = Tevra_PFX_System::GetEffectAtIndex(0)->GetRenderGroup();
        EXPECT_NE(uGroup, u32(Tevra_PFX_Effect::RENDER_GROUP_WORLD));
        for (u32 uFrame = 0; uFrame < 40 && Tevra_PFX_System::GetNumEffects(); ++uFrame)
        {
            Frame();
            Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
        }
        EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), 0u) << "group " << uGroup;
        EXPECT_TRUE(Tevra_PFX_System::CanCreateEffect());
    }
}

TEST_F(Tevra_PFX_SystemTest, AFullRenderQueueIsDrawnBeforeItTakesMore)
{
    LoadShortSet("fx");
    const u32 uID = Create("fx");
    // At 20 a second, three frames emit about two particles, enough for the source to have
    // something to queue.
    Frames(3);
    Tevra_PFX_Entity_Effect* pxEffect = Find(uID);
    ASSERT_TRUE(pxEffect);
    const Tevra_PFX_Source* pxSource = pxEffect->GetSource(0);
    ASSERT_GT(pxSource->GetNumParticles(), 0u);
    BatchLog xLog;
    Tevra_Platform_PFX::SetBatchObserver(&OnBatch, &xLog);
    // Entries are queued directly, one particle each, so their number is exact and does not depend
    // on how many particles the source holds.
    for (u32 u = 0; u < TEVRA_PFX_RENDER_QUEUE_SIZE; ++u)
        Tevra_PFX_System::QueueParticles(pxSource->GetParticleTemplate(), pxSource->GetParticles(), 1,
                                         {1, 1, 1, 1}, pxEffect);
    EXPECT_EQ(Tevra_PFX_System::GetNumRenderQueueEntries(), TEVRA_PFX_RENDER_QUEUE_SIZE);
    EXPECT_EQ(xLog.uBatches, 0u);
    // One entry more than fits: the full queue is drawn first, one batch an entry, and the new
    // entry is then alone in it.
    Tevra_PFX_System::QueueParticles(pxSource->GetParticleTemplate(), pxSource->GetParticles(), 1, {1, 1, 1, 1},
                                     pxEffect);
    EXPECT_EQ(xLog.uBatches, TEVRA_PFX_RENDER_QUEUE_SIZE);
    EXPECT_EQ(Tevra_PFX_System::GetNumRenderQueueEntries(), 1u);
    Tevra_PFX_System::FlushRenderQueue();
    EXPECT_EQ(xLog.uBatches, TEVRA_PFX_RENDER_QUEUE_SIZE + 1);
    EXPECT_EQ(Tevra_PFX_System::GetNumRenderQueueEntries(), 0u);
}

TEST_F(Tevra_PFX_SystemTest, HeatHazeParticlesAreDrawnInTheirOwnPass)
{
    EffectSet xSet = MakeEffectSet("haze", 2.0f, false);
    xSet.xParticle.uBlendMode = Tevra_PFX_ParticleTemplate::BLEND_MODE_HEAT_HAZE;
    ASSERT_TRUE(LoadSet(xSet.xParticle, xSet.xSource, xSet.xEffect));
    // One effect more than the pass has room for; each has a single source.
    for (u32 u = 0; u < TEVRA_MAX_NO_OF_PFX_HEATHAZE_SOURCES + 1; ++u)
        ASSERT_NE(Create("haze"), TEVRA_PFX_INVALID_EFFECT_ID);
    Frames(3);

    BatchLog xLog;
    Tevra_Platform_PFX::SetBatchObserver(&OnBatch, &xLog);
    // Has to exist before the render call, which is where the assert about too many sources is
    // raised.
    AssertCapture xAsserts;
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
    EXPECT_TRUE(xAsserts.HasMessage("Too many heat haze sources"));
    EXPECT_EQ(xLog.uBatches, TEVRA_MAX_NO_OF_PFX_HEATHAZE_SOURCES) << "the 17th source is dropped";
    for (bool bInPass : xLog.xInHeatHazePass)
        EXPECT_TRUE(bInPass);
    EXPECT_EQ(Tevra_PFX_System::GetNumHeatHazeSources(), 0u) << "the list is emptied by its pass";
    EXPECT_FALSE(Tevra_PFX_System::IsHeatHazePass());
}

TEST_F(Tevra_PFX_SystemTest, AResetKeepsTheTemplatesAndALevelResetDropsThem)
{
    LoadShortSet("fx");
    ASSERT_NE(Create("fx"), TEVRA_PFX_INVALID_EFFECT_ID);
    Tevra_PFX_System::Reset();
    EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), 0u);
    EXPECT_TRUE(Tevra_PFX_System::HasEffectTemplate(Tevra_HashName("fx")));
    // Works without loading anything again, which shows that the template is still usable and not
    // merely listed.
    ASSERT_NE(Create("fx"), TEVRA_PFX_INVALID_EFFECT_ID);
    Tevra_PFX_System::ResetLevel();
    EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), 0u);
    EXPECT_FALSE(Tevra_PFX_System::HasEffectTemplate(Tevra_HashName("fx")));
    EXPECT_FALSE(Tevra_PFX_System::HasParticleTemplate(Tevra_HashName("fx_p")));
}

// An effect with a stream of its own (a placed one) moves no number anything else draws from the main stream: not
// through the other effects' ID tree as effects come and go around it, not through their updates, not as the
// pictures are drawn, and not when it goes itself. Its own particles repeat from the seed.
TEST_F(Tevra_PFX_SystemTest, AnEffectWithItsOwnStreamMovesNoNumberTheOthersDraw)
{
    // Running 0.3 s, these effects die during the run, so the table and the ID tree see removals
    // as well as insertions.
    LoadShortSet("fx", 0.3f);
    EffectSet xPlaced = MakeEffectSet("placed", 2.0f, true);
    // Random rotation every frame and the random spread below make the placed effect draw numbers
    // throughout its life, so a leak into the main stream would show.
    xPlaced.xParticle.uFlags = Tevra_PFX_ParticleTemplate::FLAG_RANDOM_ROTATION_EVERY_FRAME;
    xPlaced.xSource.xSpread = Graph::Of({0.5f, 0.5f, 0.0f});
    ASSERT_TRUE(LoadSet(xPlaced.xParticle, xPlaced.xSource, xPlaced.xEffect));
    BatchLog xLog;
    Tevra_Platform_PFX::SetBatchObserver(&OnBatch, &xLog);

    struct Outcome
    {
        std::vector<u64> xMainStates; // the main stream after each frame
        Tevra_Vector_3 xFirstParticle; // where the placed effect's first particle is at frame 20
    };
    // Starts from the same state each time: no effects, the main stream reset and the effects' own
    // stream seeded. Two runs can then differ only through the arguments.
    const auto Run = [](u32 uPlacedFlags, u32 uSeed) {
        Tevra_PFX_System::Reset();
        Tevra_Random::Reset();
        Tevra_PFX_System::SeedOwnRandom(uSeed);
        Outcome xOutcome;
        // Flags of 0 mean a run without the placed effect, the baseline for the comparison.
        u32 uPlaced = uPlacedFlags ? Create("placed", {2.0f, 0.0f, 10.0f}, uPlacedFlags) : 0;
        for (u32 uFrame = 0; uFrame < 40; ++uFrame)
        {
            // A new effect every third frame, 14 in 40 frames, keeps the ID tree changing while
            // the placed effect is there.
            if (uFrame % 3 == 0)
                EXPECT_NE(Create("fx", {static_cast<f32>(uFrame) * 0.1f, 0.0f, 10.0f}), TEVRA_PFX_INVALID_EFFECT_ID);
            // Ten frames are left after the removal, so numbers drawn because of it would still
            // show in the recorded states.
            if (uFrame == 30 && uPlaced)
                Tevra_PFX_System::DestroyEffect(uPlaced);
            Frame();
            Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
            if (uFrame == 20 && uPlaced)
            {
                const Tevra_PFX_Source* pxSource = Find(uPlaced) ? Find(uPlaced)->GetSource(0) : nullptr;
                EXPECT_TRUE(pxSource && pxSource->GetNumParticles() > 0);
                if (pxSource && pxSource->GetNumParticles() > 0)
                    xOutcome.xFirstParticle = pxSource->GetParticles()[0].m_xPosition;
            }
            u32 uX = 0;
            u32 uY = 0;
            Tevra_Random::GetState(uX, uY);
            // Both halves of the state are packed into one number, so a difference in either makes
            // the frames unequal.
            xOutcome.xMainStates.push_back((static_cast<u64>(uX) << 32) | uY);
        }
        return xOutcome;
    };
    const u32 OWN = Tevra_PFX_Effect::FLAG_CAMERA_MASK | Tevra_PFX_Effect::FLAG_OWN_RANDOM;
    const Outcome xWithout = Run(0, 77);
    const Outcome xWith = Run(OWN, 77);
    EXPECT_EQ(xWith.xMainStates, xWithout.xMainStates);
    EXPECT_GT(xLog.uBatches, 0u);
    // The same effect drawing from the main stream does move it: the comparison above sees every draw.
    EXPECT_NE(Run(Tevra_PFX_Effect::FLAG_CAMERA_MASK, 77).xMainStates, xWithout.xMainStates);

    EXPECT_EQ(Run(OWN, 77).xFirstParticle, xWith.xFirstParticle) << "the seed repeats";
    EXPECT_NE(Run(OWN, 78).xFirstParticle, xWith.xFirstParticle);
    // The log is a local variable, so the observer is taken off before it goes out of scope.
    Tevra_Platform_PFX::SetBatchObserver(nullptr, nullptr);
}

// The tree follows a table that appends and fills holes from its end, whatever order the keys come in.
TEST(Tevra_RandTree, FollowsATableThatMovesItsLastEntryIntoHoles)
{
    // Puts the stream at its start, so the same sequence of insertions and removals comes up on
    // every run.
    Tevra_Random::Reset();
    Tevra_RandTree xTree;
    std::vector<u32> xTable; // keys by index
    std::map<u32, bool> xPresent;
    u32 uNextKey = 1;
    for (u32 uStep = 0; uStep < 3000; ++uStep)
    {
        const u32 uRoll = Tevra_Random::Next() >> 1;
        // Two rolls in three insert and one removes, so the table grows by about a third of an
        // entry a step, to roughly 1000. Below five entries it only inserts, so a removal has
        // something to choose from.
        if (xTable.size() < 5 || uRoll % 3 != 0)
        {
            // Mixes small rising keys with widely spaced ones, so they do not arrive in sorted
            // order. They stay distinct: the counter ends at 3001 at most, below 7919, the
            // smallest multiplied key.
            const u32 uKey = (uRoll & 1) ? uNextKey++ * 7919u : uNextKey++;
            s32 iValue = -1;
            ASSERT_FALSE(xTree.Insert(uKey, iValue));
            // A new key gets the next free index, which is the table's size before the push below.
            ASSERT_EQ(iValue, static_cast<s32>(xTable.size()));
            xTable.push_back(uKey);
        }
        else
        {
            const u32 uIndex = uRoll % static_cast<u32>(xTable.size());
            // Remove gives the index the key had and moves the last index into the hole by itself;
            // the two lines below do the same to the table.
            ASSERT_EQ(xTree.Remove(xTable[uIndex]), static_cast<s32>(uIndex));
            xTable[uIndex] = xTable.back();
            xTable.pop_back();
        }
    }
    ASSERT_TRUE(xTree.IsConsistent());
    ASSERT_EQ(xTree.GetNumberOfNodes(), xTable.size());
    for (u32 u = 0; u < xTable.size(); ++u)
        ASSERT_EQ(xTree.Find(xTable[u]), static_cast<s32>(u));
    s32 iValue = -1;
    EXPECT_TRUE(xTree.Insert(xTable[0], iValue)) << "a key present is reported";
    // The existing key's index comes back in iValue, replacing the -1, and nothing is inserted.
    EXPECT_EQ(iValue, 0);
    // No key made above comes near this value, so it stands for an absent key; both Find and
    // Remove answer -1.
    EXPECT_EQ(xTree.Find(0xFFFFFFFF), -1);
    EXPECT_EQ(xTree.Remove(0xFFFFFFFF), -1);
    xTree.Clear();
    EXPECT_EQ(xTree.GetNumberOfNodes(), 0u);
}
