// Entity effects and their sources: emission (bursts, rates, distance activation), the particle step, stopping
// and restarting, moving, culling, and what effects ask of lights and the level.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "Support/AssertCapture.h"

#include <cmath>
#include <vector>

using namespace Tevra_PFXChunks;

namespace
{
// Steps particle effects frame by frame and checks what their sources, particles and requests to
// the level report. Tests start from the Set that Straight builds, change the fields under test,
// load the three templates, create the effect by its name and advance it with Frame, Frames or
// TimersFrame. The fake services are plain functions, so what they record lives in variables at
// file scope that outlast a test. Tests that use those variables therefore zero, restore or empty
// them around their own checks.
struct Set
{
    ParticleTemplate xParticle;
    SourceTemplate xSource;
    EffectTemplate xEffect;
};

// A source that launches straight along the effect's forward axis at 3 units a second.
Set Straight(const char* pcName)
{
    Set xSet;
    xSet.xParticle.xName = std::string(pcName) + "_p";
    xSet.xParticle.fLife = 2.0f;
    xSet.xSource.xName = std::string(pcName) + "_s";
    xSet.xSource.xSpeed = Graph::Of({3.0f});
    xSet.xSource.fDuration = 10.0f;
    // Room for the fastest rate used here: 30 a second with a life of 2 s keeps about 60 alive, so
    // the cap of 64 does not cut an emission count short.
    xSet.xSource.uMaxParticles = 64;
    xSet.xEffect.xName = pcName;
    xSet.xEffect.fLifeTime = 10.0f;
    return xSet;
}

class Tevra_PFX_EffectTest : public PFXTest
{
protected:
    // Hides any Load of the base class inside these tests. A failed ASSERT returns from this
    // helper only; the calling test carries on with its next line.
    void Load(const Set& rxSet) { ASSERT_TRUE(LoadSet(rxSet.xParticle, rxSet.xSource, rxSet.xEffect)); }
    // The ID must belong to an effect still in the table that has at least one source. EXPECT is
    // used because ASSERT cannot return from a function with a result, so a failed lookup is
    // reported but does not stop the call.
    static Tevra_PFX_Source& SourceOf(u32 uEffectID)
    {
        Tevra_PFX_Entity_Effect* pxEffect = Find(uEffectID);
        EXPECT_TRUE(pxEffect);
        return *pxEffect->GetSource(0);
    }
};

// ---- Fake services ------------------------------------------------------------------------------------------

struct Photon
{
    Tevra_Vector_3 xPosition;
    f32 fRadius = 0.0f;
    // Release clears this flag instead of freeing the object, so a test can still count and read
    // photons after the effect has let them go.
    bool bLive = true;
};
// Owns each photon created since the last clear, released ones included, in order of creation;
// back() is the newest.
std::vector<Photon*> s_xPhotons;

// Each photon is allocated on its own because the effect keeps the pointer as its handle: the
// handle has to stay valid when the vector grows and moves its elements.
void* CreatePhoton()
{
    s_xPhotons.push_back(new Photon);
    return s_xPhotons.back();
}
void SetPhoton(void* pPhoton, const Tevra_Vector_3& xPosition, f32 fRadius, const Tevra_Vector_3&)
{
    static_cast<Photon*>(pPhoton)->xPosition = xPosition;
    static_cast<Photon*>(pPhoton)->fRadius = fRadius;
}
void ReleasePhoton(void* pPhoton)
{
    static_cast<Photon*>(pPhoton)->bLive = false;
}
u32 LivePhotons()
{
    u32 uCount = 0;
    for (const Photon* pxPhoton : s_xPhotons)
        uCount += pxPhoton->bLive ? 1 : 0;
    return uCount;
}

u32 s_uModuleRebuilds = 0;
bool s_bModulesVisible = true;
// Gives the same one-entry list for any box, so tests learn from the number of calls, not from the
// list. The caller's array needs room for one entry.
bool ModulesInBox(const Tevra_BoundingBox&, u16* puModules, u32, u32& ruCount)
{
    ++s_uModuleRebuilds;
    puModules[0] = 3;
    ruCount = 1;
    return true;
}
bool ModuleVisible(u32, u32)
{
    return s_bModulesVisible;
}
// Shares its flag with ModuleVisible, so the module list and the box test cannot disagree. The
// output argument is left as the caller set it.
bool BoxInVisibleModule(const Tevra_BoundingBox&, u32, s32&)
{
    return s_bModulesVisible;
}

bool SampleLighting(const Tevra_Vector_3&, f32* pfRows)
{
    // Three rows of four. The negative entry shows that magnitudes are summed: 0.5 and -0.25 must
    // count as 0.75, where a signed sum would give 0.25.
    const f32 afRows[12] = {0.5f, -0.25f, 0, 0, 0.1f, 0.1f, 0.1f, 0, 2, 0, 0, 0};
    for (u32 u = 0; u < 12; ++u)
        pfRows[u] = afRows[u];
    return true;
}
} // namespace

TEST_F(Tevra_PFX_EffectTest, ABurstFillsItsArrayOnTheFirstUpdateOnly)
{
    Set xSet = Straight("burst");
    xSet.xSource.uMaxParticles = 40;
    // 0.5 s is 15 frames and the test runs 11, so the source is still within its time when the
    // count reaches zero. A second burst would therefore show up.
    xSet.xSource.fDuration = 0.5f;
    xSet.xSource.uFlags = Tevra_PFX_SourceTemplate::FLAG_BURST;
    xSet.xParticle.fLife = 0.2f;
    Load(xSet);
    const u32 uID = Create("burst");
    Frame();
    EXPECT_EQ(SourceOf(uID).GetNumParticles(), 40u);
    u32 uPrevious = 40;
    // Particles live 0.2 s, about 6 frames, so ten more frames see them all out. Comparing with
    // the frame before catches even a partial refill.
    for (u32 u = 0; u < 10; ++u)
    {
        Frame();
        const u32 uNow = SourceOf(uID).GetNumParticles();
        EXPECT_LE(uNow, uPrevious) << "frame " << u;
        uPrevious = uNow;
    }
    EXPECT_EQ(uPrevious, 0u);
}

// 10 a second at 1/30 s a frame: the accumulator carries the fractions, so one particle every third frame,
// each born as long ago as its share of the frame says.
TEST_F(Tevra_PFX_EffectTest, AReleaseRateEmitsOnTheFramesItsFractionsAddUpTo)
{
    Set xSet = Straight("rate");
    xSet.xSource.xReleaseRate = Graph::Of({10.0f});
    Load(xSet);
    const u32 uID = Create("rate");
    std::vector<u32> xEmissionFrames;
    u32 uCount = 0;
    // 31 frames are just over a second, well inside the 2 s life, so no particle dies and a rise
    // in the count can only be an emission.
    for (u32 uFrame = 0; uFrame < 31; ++uFrame)
    {
        Frame();
        const u32 uNow = SourceOf(uID).GetNumParticles();
        ASSERT_LE(uNow, uCount + 1);
        if (uNow > uCount)
            xEmissionFrames.push_back(uFrame);
        uCount = uNow;
    }
    // A third of a particle a frame gives about ten emissions in 31 frames; the bound leaves room
    // for one falling outside the run.
    ASSERT_GE(xEmissionFrames.size(), 9u);
    for (std::size_t u = 1; u < xEmissionFrames.size(); ++u)
        EXPECT_EQ(xEmissionFrames[u] - xEmissionFrames[u - 1], 3u);
    // Three frames apart, less than a particle's share of a frame between the two ages' offsets.
    const Tevra_PFX_Particle* pxParticles = SourceOf(uID).GetParticles();
    // Age is a fraction of the life, hence the multiplication: 0.1 s between births is 0.05 of a 2
    // s life. Entry 0 is the older one, as nothing has died to disturb the order of birth.
    const f32 fGap = (pxParticles[0].m_fAge - pxParticles[1].m_fAge) * xSet.xParticle.fLife;
    EXPECT_NEAR(fGap, 3 * FRAME_TIME, 1e-4f);
}

TEST_F(Tevra_PFX_EffectTest, AParticleCrossingTheCollisionPlaneIsMirroredBack)
{
    Set xSet = Straight("bounce");
    xSet.xSource.uMaxParticles = 1;
    // Restitution scales the velocity but not the mirrored distance. The particle overshoots the
    // plane by 0.15 and comes back the full 0.15, to 9.9, while its speed of 3 becomes -1.5.
    xSet.xSource.fRestitution = 0.5f;
    xSet.xSource.uFlags = Tevra_PFX_SourceTemplate::FLAG_BURST | Tevra_PFX_SourceTemplate::FLAG_COLLISION_PLANE;
    Load(xSet);
    const u32 uID = Create("bounce");
    // The plane faces back along -z, just beyond the source: the particle passes it in its first step.
    Find(uID)->SetCollisionPlane({0, 0, 10.05f}, {0, 0, -1});
    Frame();
    ASSERT_EQ(SourceOf(uID).GetNumParticles(), 1u);
    const Tevra_PFX_Particle& rxParticle = SourceOf(uID).GetParticles()[0];
    // Born a frame ago at 10 (so at 10.1), stepped to 10.2, mirrored through 10.05.
    EXPECT_NEAR(rxParticle.m_xPosition.z, 9.9f, 1e-4f);
    EXPECT_NEAR(rxParticle.m_xVelocity.z, -1.5f, 1e-4f) << "the bounce keeps half the speed";
}

TEST_F(Tevra_PFX_EffectTest, ASourceRunsForItsDurationAndAZeroDurationNever)
{
    Set xSet = Straight("timed");
    xSet.xSource.xReleaseRate = Graph::Of({30.0f});
    xSet.xSource.fDuration = 0.5f;
    // The effect outlives the source's 0.5 s by far, so it is the source's own duration that ends
    // the emission.
    xSet.xEffect.fLifeTime = 5.0f;
    Load(xSet);
    const u32 uID = Create("timed");
    Frames(15);
    const u32 uEmitted = SourceOf(uID).GetNumParticles();
    EXPECT_GE(uEmitted, 14u);
    const f32 fAge = SourceOf(uID).GetParticles()[0].m_fAge;
    // 25 frames in all are 0.83 s, less than the particles' 2 s life. None has died yet, so an
    // unchanged count means that none was emitted.
    Frames(10);
    EXPECT_EQ(SourceOf(uID).GetNumParticles(), uEmitted) << "past its time the source emits no more";
    EXPECT_GT(SourceOf(uID).GetParticles()[0].m_fAge, fAge) << "but its particles age";

    // Drops the loaded templates, so the same names can be loaded again with another duration.
    Tevra_PFX_System::ResetLevel();
    xSet.xSource.fDuration = 0.0f;
    Load(xSet);
    const u32 uIdle = Create("timed");
    Frames(10);
    EXPECT_EQ(SourceOf(uIdle).GetNumParticles(), 0u);
    // The source's clock has not moved either: a zero duration keeps it from starting, rather than
    // ending it after one step.
    EXPECT_EQ(SourceOf(uIdle).GetTime(), 0.0f);
}

// A camera must stay in the band for the delay before the source emits, and out of it as long before it stops.
TEST_F(Tevra_PFX_EffectTest, DistanceActivationWaitsForItsDelay)
{
    Set xSet = Straight("near");
    xSet.xSource.uFlags = Tevra_PFX_SourceTemplate::FLAG_DISTANCE_ACTIVATION;
    xSet.xSource.fActivationNear = 1.0f;
    xSet.xSource.fActivationFar = 20.0f;
    xSet.xSource.fActivationDelay = 2.0f;
    xSet.xSource.fDuration = 100.0f;
    xSet.xEffect.fLifeTime = 100.0f;
    Load(xSet);
    const u32 uID = Create("near");
    // Counts the frames until the source changes between emitting and not, starting from whatever
    // state it is in. Gives 0 if nothing changes in 199 frames, which fails the comparisons with 2
    // s below.
    const auto FramesUntilFlip = [&]() {
        const bool bStart = SourceOf(uID).IsEmitting();
        for (u32 u = 1; u < 200; ++u)
        {
            Frame();
            if (SourceOf(uID).IsEmitting() != bStart)
                return u;
        }
        return 0u;
    };
    // The effect stands at z = 10, so the camera is now 90 away, outside the band of 1 to 20. Back
    // at the origin it is 10 away and inside.
    Tevra_Camera::SetPosition({0, 0, 100});
    ASSERT_TRUE(SourceOf(uID).IsEmitting());
    // 2 s are 60 frames; the tolerance of one and a half frames accepts 59 to 61.
    EXPECT_NEAR(FramesUntilFlip() * FRAME_TIME, 2.0f, 1.5f * FRAME_TIME) << "stops 2 s after the camera left";
    Tevra_Camera::SetPosition({0, 0, 0});
    EXPECT_NEAR(FramesUntilFlip() * FRAME_TIME, 2.0f, 1.5f * FRAME_TIME) << "starts 2 s after it came back";
}

TEST_F(Tevra_PFX_EffectTest, ADormantEffectDrawsNothingUntilRestarted)
{
    Set xSet = Straight("dormant");
    xSet.xSource.xReleaseRate = Graph::Of({30.0f});
    Load(xSet);
    const u32 uID = Create("dormant", {0, 0, 10}, 0xF | Tevra_PFX_Effect::FLAG_CREATE_FINISHED);
    ASSERT_NE(uID, TEVRA_PFX_INVALID_EFFECT_ID);
    EXPECT_EQ(Find(uID)->GetState(), Tevra_PFX_Effect::STATE_FINISHED);
    Frames(5);
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
    EXPECT_EQ(Find(uID)->GetNumParticles(), 0u);
    EXPECT_EQ(Triangles(), 0u);

    Find(uID)->Restart();
    EXPECT_EQ(Find(uID)->GetState(), Tevra_PFX_Effect::STATE_ACTIVE);
    Frames(5);
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
    EXPECT_GT(Find(uID)->GetNumParticles(), 0u);
    // Each particle is drawn as two triangles, so five particles would give ten.
    EXPECT_EQ(Triangles(), 2 * Find(uID)->GetNumParticles());

    // Kept effects finish instead of dying; an immediate stop clears the particles.
    Find(uID)->SetStopped(true);
    EXPECT_EQ(Find(uID)->GetState(), Tevra_PFX_Effect::STATE_DEAD) << "created without the keep flag";
    EXPECT_EQ(Find(uID)->GetNumParticles(), 0u);
}

TEST_F(Tevra_PFX_EffectTest, MovingTheEffectCarriesItsSourcesAndATeleportGivesNoMovement)
{
    Set xSet = Straight("moving");
    xSet.xSource.uFlags = Tevra_PFX_SourceTemplate::FLAG_INHERIT_VELOCITY;
    xSet.xSource.fInheritedVelocity = 1.0f;
    xSet.xEffect.xSources.emplace_back();
    // Off the effect's centre, so that a turn of the effect moves the source and not only its
    // axes.
    xSet.xEffect.xSources[0].xOffset = {1, 0, 0};
    Load(xSet);
    TimersFrame();
    const u32 uID = Create("moving");
    Tevra_PFX_Entity_Effect& rxEffect = *Find(uID);
    EXPECT_EQ(SourceOf(uID).GetPosition(), Tevra_Vector_3(1, 0, 10));

    // The same position with a turn: nothing moves, the sources turn.
    Tevra_Matrix xTurn(0, 0, 1, 0, 1, 0, -1, 0, 0); // a quarter turn about y: +x goes to -z
    rxEffect.SetPosition({0, 0, 10}, &xTurn, false);
    // The offset turns with the effect: (1, 0, 0) becomes (0, 0, -1), which from z = 10 puts the
    // source at z = 9.
    EXPECT_EQ(SourceOf(uID).GetPosition(), Tevra_Vector_3(0, 0, 9));
    EXPECT_TRUE(SourceOf(uID).GetOrientation().IsApproximatelyEqual(xTurn, 1e-6f));
    EXPECT_EQ(rxEffect.GetMovement(), Tevra_Vector_3());

    // A null matrix leaves the orientation as it was; the launch along +x below depends on the
    // turn still being in place.
    rxEffect.SetPosition({0, 0, 10.5f}, nullptr, false);
    EXPECT_EQ(rxEffect.GetMovement(), Tevra_Vector_3(0, 0, 0.5f));
    rxEffect.EmitParticles(0, 1);
    const Tevra_Vector_3 xMoved = SourceOf(uID).GetParticles()[0].m_xVelocity;
    EXPECT_NEAR(xMoved.x, 3.0f, 1e-4f) << "launched along the turned forward axis";
    // Half a unit in one frame of 1/30 s is 15 units a second. The turned launch adds nothing
    // along z, so this component shows the inherited movement alone.
    EXPECT_NEAR(xMoved.z, 0.5f / FRAME_TIME, 1e-2f) << "with the effect's movement";

    // Without the teleport flag, this jump of 9.5 units would hand new particles 285 units a
    // second.
    rxEffect.SetPosition({0, 0, 20}, nullptr, true);
    EXPECT_EQ(rxEffect.GetMovement(), Tevra_Vector_3());
    rxEffect.EmitParticles(0, 1);
    const Tevra_Vector_3 xTeleported = SourceOf(uID).GetParticles()[1].m_xVelocity;
    EXPECT_NEAR(xTeleported.z, 0.0f, 1e-4f) << "a teleport gives new particles no movement";
}

// Culling turned off makes the effect visible in every camera of its mask, whatever the level's modules say;
// being in a camera's view still takes the frustum.
TEST_F(Tevra_PFX_EffectTest, CullingOffStillNeedsTheFrustumForTheView)
{
    Tevra_PFX_Services xServices;
    xServices.pfnGetModulesInBox = &ModulesInBox;
    xServices.pfnIsModuleVisible = &ModuleVisible;
    xServices.pfnIsBoxInVisibleModule = &BoxInVisibleModule;
    Tevra_PFX_System::SetServices(xServices);
    s_bModulesVisible = false;
    Load(Straight("culled"));
    const u32 uFront = Create("culled", {0, 0, 10});
    const u32 uBehind = Create("culled", {0, 0, -10}, 0xF | Tevra_PFX_Effect::FLAG_NO_CULLING);
    const u32 uOpen = Create("culled", {0, 0, 10}, 0xF | Tevra_PFX_Effect::FLAG_NO_CULLING);
    TimersFrame();
    // With false the mask tells whether the effect counts as visible at all; with true it also has
    // to lie in the camera's frustum. This effect is in front of the camera, so only its module
    // can hide it.
    EXPECT_EQ(Find(uFront)->GetVisibilityMask(false), 0u) << "its module is not seen";
    EXPECT_EQ(Find(uBehind)->GetVisibilityMask(false), 1u);
    EXPECT_EQ(Find(uBehind)->GetVisibilityMask(true), 0u) << "behind the camera";
    EXPECT_EQ(Find(uOpen)->GetVisibilityMask(true), 1u);
    // The flag outlives this test, and the other test with module services expects it to be true.
    s_bModulesVisible = true;
}

// An effect whose box changes every frame rebuilds its module list every frame: after 30 such rebuilds in a row
// the list is set aside for 1200 frames.
TEST_F(Tevra_PFX_EffectTest, AModuleListRebuiltEveryFrameIsSuspended)
{
    Tevra_PFX_Services xServices;
    xServices.pfnGetModulesInBox = &ModulesInBox;
    xServices.pfnIsModuleVisible = &ModuleVisible;
    xServices.pfnIsBoxInVisibleModule = &BoxInVisibleModule;
    Tevra_PFX_System::SetServices(xServices);
    Load(Straight("wanderer"));
    const u32 uID = Create("wanderer");
    // Zeroed after Create, so that only the calls made in the loop below are counted.
    s_uModuleRebuilds = 0;
    for (u32 u = 0; u < 100; ++u)
    {
        Find(uID)->SetPosition({0, 0, 10.0f + 0.1f * static_cast<f32>(u)}, nullptr, false);
        Frame();
    }
    // 31 calls in 100 frames: for the other 69 the list is left alone although the box keeps
    // changing.
    EXPECT_EQ(s_uModuleRebuilds, 31u);
    EXPECT_EQ(Find(uID)->GetVisibilityMask(false), 1u) << "the box test stands in";
    for (u32 u = 0; u < 1200; ++u)
        TimersFrame();
    // The move changes the box again, so the effect needs a new list; the pause being over, that
    // makes one more call.
    Find(uID)->SetPosition({0, 0, 30}, nullptr, false);
    Frame();
    EXPECT_EQ(s_uModuleRebuilds, 32u) << "the list is used again after its pause";
}

TEST_F(Tevra_PFX_EffectTest, PhotonsFollowTheEffectOrItsParticles)
{
    Tevra_PFX_Services xServices;
    xServices.pfnCreatePhoton = &CreatePhoton;
    xServices.pfnSetPhoton = &SetPhoton;
    xServices.pfnReleasePhoton = &ReleasePhoton;
    Tevra_PFX_System::SetServices(xServices);
    for (bool bPerParticle : {false, true})
    {
        Set xSet = Straight(bPerParticle ? "sparkles" : "lamp");
        xSet.xSource.xReleaseRate = Graph::Of({30.0f});
        xSet.xEffect.xLightRadius = Graph::Of({4.0f});
        xSet.xEffect.uFlags = Tevra_PFX_EffectTemplate::FLAG_PHOTONS |
                              (bPerParticle ? u32(Tevra_PFX_EffectTemplate::FLAG_PHOTON_PER_PARTICLE) : 0u);
        Load(xSet);
        const u32 uID = Create(xSet.xEffect.xName.c_str(), {0, 0, 10});
        Frames(5);
        // The photons are placed before the sources run: they show the particles of the frame before.
        const u32 uExpected = bPerParticle ? Find(uID)->GetNumParticles() : 1;
        Frame();
        // Without this, no particles and no photons would match each other and the per-particle
        // case would pass on nothing.
        EXPECT_GT(uExpected, 0u);
        EXPECT_EQ(Find(uID)->GetNumPhotons(), uExpected);
        EXPECT_EQ(LivePhotons(), uExpected);
        EXPECT_FLOAT_EQ(s_xPhotons.back()->fRadius, 4.0f);
        if (!bPerParticle)
        {
            EXPECT_EQ(s_xPhotons.back()->xPosition, Tevra_Vector_3(0, 0, 10));
        }
        Find(uID)->SetStopped(true);
        EXPECT_EQ(LivePhotons(), 0u) << "an ended effect lets its photons go";
        // The effects go before the photons are deleted, since they hold pointers to them and a
        // late release would write to freed memory.
        Tevra_PFX_System::ResetLevel();
        for (Photon* pxPhoton : s_xPhotons)
            delete pxPhoton;
        s_xPhotons.clear();
    }
}

TEST_F(Tevra_PFX_EffectTest, LitParticlesTakeTheLightAtTheirSource)
{
    Tevra_PFX_Services xServices;
    xServices.pfnSampleLighting = &SampleLighting;
    Tevra_PFX_System::SetServices(xServices);
    Set xSet = Straight("lit");
    xSet.xParticle.uFlags = Tevra_PFX_ParticleTemplate::FLAG_LIT;
    xSet.xParticle.fLightingAmount = 0.5f;
    xSet.xSource.xReleaseRate = Graph::Of({30.0f});
    Load(xSet);
    const u32 uID = Create("lit");
    Frames(3);
    // Row sums of absolute values 0.75, 0.3 and 2, drawn halfway to white.
    const Tevra_Vector_4& rxColour = SourceOf(uID).GetColour();
    // Each channel is 1 + (sum - 1) * 0.5: 0.75 gives 0.875, 0.3 gives 0.65 and 2 gives 1.5. The
    // last shows that the result is not clamped to 1.
    EXPECT_FLOAT_EQ(rxColour.x, 0.875f);
    EXPECT_FLOAT_EQ(rxColour.y, 0.65f);
    EXPECT_FLOAT_EQ(rxColour.z, 1.5f);
    EXPECT_FLOAT_EQ(rxColour.w, 1.0f);
}
