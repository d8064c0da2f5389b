// The special-effects hub's orders, the unit sphere it builds, and the noise it starts.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"
#include "Independent/SpecialFX/Tevra_SpecialFX_System.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The log that both the hub's trace hook and the game's project hooks write to. Since they share
// one list, a test can check where the game's call falls among the engine's own steps.
std::vector<std::string> s_xSteps;

// A plain function, because the trace hook takes a bare function pointer and can carry no state of
// its own. The text is copied into a string, so the caller's pointer need not stay valid after the
// call.
void Record(const char* pcStep)
{
    s_xSteps.emplace_back(pcStep);
}

// Starts each test with the services the effects lean on and with hooks that log names instead of
// doing game work. The hub itself is not started here; a test does that through Run.
class Tevra_SpecialFX_SystemTest : public ::testing::Test
{
protected:
    // Timers, file access, the camera table and default particle services are put in place before
    // the hooks, and the log is emptied last, so nothing logged during set-up leaks into a test.
    void SetUp() override
    {
        Tevra_Timers::Initialise();
        Tevra_FileAccess::Initialise();
        Tevra_Camera::ResetTable();
        Tevra_PFX_System::SetServices(Tevra_PFX_Services());
        Tevra_SpecialFX_System::ProjectHooks xHooks;
        // These lambdas capture nothing, which is what lets them convert to the plain function
        // pointers the hooks hold. Each logs a text of its own, so a hook called from the wrong
        // entry shows up in the compared list.
        xHooks.pfnInitialise = [] { Record("game initialise"); };
        xHooks.pfnShutdown = [] { Record("game shutdown"); };
        xHooks.pfnReset = [] { Record("game reset"); };
        xHooks.pfnUpdate = [] { Record("game update"); };
        Tevra_SpecialFX_System::SetProjectHooks(xHooks);
        Tevra_SpecialFX_System::SetTraceHook(&Record);
        s_xSteps.clear();
    }
    // The hooks come off first, so the shutdown further down neither logs steps nor calls back
    // into the test's lambdas. The support systems go last, because the effects may still be
    // running when this begins.
    void TearDown() override
    {
        Tevra_SpecialFX_System::SetTraceHook(nullptr);
        Tevra_SpecialFX_System::SetProjectHooks(Tevra_SpecialFX_System::ProjectHooks());
        // A test that left the effects started ends them all, the water and the beams with the particles.
        if (Tevra_PFX_System::IsInitialised())
            Tevra_SpecialFX_System::Shutdown();
        // Runs whether or not the branch above was taken, so it can be the second shutdown of the
        // decals in a row and has to put up with that.
        Tevra_3dDecal_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        Tevra_Camera::ResetTable();
        Tevra_Timers::Shutdown();
    }

    // Empties the log, calls one entry and returns a copy of what it logged. The copy holds the
    // steps of that entry alone, and a later Run cannot change it.
    static std::vector<std::string> Run(void (*pfnEntry)())
    {
        s_xSteps.clear();
        pfnEntry();
        return s_xSteps;
    }
};

using Steps = std::vector<std::string>;
} // namespace

// Walks the hub through one whole life in a single test: start, update, the three render entries,
// reset, shutdown and a second start. The calls depend on each other, as the later ones need the
// systems that the first one started.
TEST_F(Tevra_SpecialFX_SystemTest, EachEntryRunsItsSystemsInTheirOrder)
{
    AssertCapture xAsserts; // no beam tile file here: the beam system reports it and draws no beams
    // The whole list is compared, so a step that is missing, added or moved fails the test. The
    // trace names the project step first and the game's own hook logs after it, which shows that
    // the hook is called at that point, after the engine's systems.
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::Initialise),
              (Steps{"Tevra_SpecialFX_System::BuildUnitSphere", "Tevra_Shard_System::Initialise", "Tevra_Decal_System::Initialise",
                     "Tevra_3dDecal_System::Initialise", "Tevra_Corona_System::Initialise", "Tevra_Skybox::Initialise",
                     "Tevra_WeatherFX::Initialise", "Tevra_PFX_System::Initialise",
                     "Tevra_PerlinNoise_System::Initialise", "Tevra_Beam_System::Initialise",
                     "Tevra_FullScreenSFX_System::Initialise", "Tevra_FSFX_System::Initialise", "Tevra_DepthOfField_System::Initialise", "Tevra_Water::Initialise", "Tevra_Platform_SFX::Initialise",
                     "project special effects initialise",
                     "game initialise"}));
    EXPECT_TRUE(Tevra_PFX_System::IsInitialised());
    EXPECT_TRUE(Tevra_PerlinNoise_System::IsInitialised());

    // Only some of the started systems have a step here: the skybox, coronas, weather and flat
    // decals, for instance, do not appear in the per-frame list.
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::Update),
              (Steps{"Tevra_Shard_System::Update", "Tevra_Beam_System::Update", "Tevra_3dDecal_System::Update", "Tevra_PFX_System::UpdateEffects",
                     "Tevra_FullScreenSFX_System::Update", "Tevra_DepthOfField_System::Update", "Tevra_Water::UpdateWaveCycle", "Tevra_Platform_SFX::Update", "project special effects update",
                     "game update"}));
    // The particles are split by the number passed to RenderEffects: this entry draws 0, and the
    // two entries below draw 1 and 2. In all three the heat haze follows the particles directly.
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::RenderPostEffects),
              (Steps{"Tevra_Platform_SFX::Render", "Tevra_Shard_System::Render", "Tevra_Water::Render", "Tevra_Corona_System::Render",
                     "Tevra_Beam_System::Render", "Tevra_PFX_System::RenderEffects(0)",
                     "Tevra_PFX_System::RenderHeatHaze", "Tevra_FSFX_System::Render", "Tevra_DepthOfField_System::Render", "Tevra_FullScreenSFX_System::RenderGlow",
                     "Tevra_WeatherFX::Render", "Tevra_FullScreenSFX_System::Render"}));
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::RenderParticlesLate),
              (Steps{"Tevra_PFX_System::RenderEffects(1)", "Tevra_PFX_System::RenderHeatHaze"}));
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::RenderParticlesCameraRelative),
              (Steps{"Tevra_PFX_System::RenderEffects(2)", "Tevra_PFX_System::RenderHeatHaze"}));
    // Reset calls the project and the game before any engine system, the opposite of the start,
    // where they come last. The game's hook therefore runs while the level's effects are still
    // there.
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::Reset),
              (Steps{"project special effects reset", "game reset", "Tevra_Platform_SFX::Reset",
                     "Tevra_DepthOfField_System::Reset", "Tevra_FullScreenSFX_System::Reset", "Tevra_FSFX_System::Reset", "Tevra_Beam_System::ResetLevel", "Tevra_WeatherFX::Reset",
                     "Tevra_Skybox::Reset", "Tevra_Corona_System::ResetLevel", "Tevra_Decal_System::ResetLevel", "Tevra_3dDecal_System::ResetLevel", "Tevra_Shard_System::ResetLevel", "Tevra_PFX_System::ResetLevel", "Tevra_Water::Reset"}));
    // The project goes first here too and the particle system goes last. The noise system has no
    // step in this list, which is why its tables are still there for the second start below.
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::Shutdown),
              (Steps{"project special effects shutdown", "game shutdown", "Tevra_Platform_SFX::Shutdown",
                     "Tevra_Water::Shutdown", "Tevra_DepthOfField_System::Shutdown", "Tevra_FSFX_System::Shutdown", "Tevra_FullScreenSFX_System::Shutdown", "Tevra_Beam_System::Shutdown",
                     "Tevra_WeatherFX::Shutdown", "Tevra_Skybox::Shutdown", "Tevra_Corona_System::Shutdown",
                     "Tevra_Decal_System::Shutdown",
                     "Tevra_3dDecal_System::Shutdown", "Tevra_Shard_System::Shutdown", "Tevra_PFX_System::Shutdown"}));
    EXPECT_FALSE(Tevra_PFX_System::IsInitialised());

    // The noise tables outlive the engine: a second start keeps them and reports nothing.
    EXPECT_EQ(Run(&Tevra_SpecialFX_System::Initialise).size(), 17u);
    // The effects are still running when the test ends, so this is the case in which TearDown has
    // to shut the hub down.
    EXPECT_TRUE(Tevra_PFX_System::IsInitialised());
}

// Checks the sphere by its geometry and not against a stored table, so the order of vertices and
// triangles may change as long as the shape stays the same. The hub need not be started: the build
// call alone fills both arrays.
TEST(Tevra_SpecialFX_UnitSphere, ThirtyEightUnitVerticesAndSeventyTwoTrianglesClosingTheSurface)
{
    Tevra_SpecialFX_System::BuildUnitSphere();
    const Tevra_UnitSphereVertex* pxVertices = Tevra_SpecialFX_System::GetUnitSphereVertices();
    const u16* puIndices = Tevra_SpecialFX_System::GetUnitSphereIndices();

    // Positions are scaled by 10000 and rounded to whole numbers, so two vertices that differ only
    // by float noise count as one. A doubled vertex would then leave fewer than 38 entries.
    std::set<std::tuple<long, long, long>> xDistinct;
    std::map<f32, u32> xRings; // vertices at each height, poles included
    for (u32 u = 0; u < Tevra_SpecialFX_System::UNIT_SPHERE_VERTICES; ++u)
    {
        const Tevra_UnitSphereVertex& rxV = pxVertices[u];
        EXPECT_NEAR(std::sqrt(rxV.m_fX * rxV.m_fX + rxV.m_fY * rxV.m_fY + rxV.m_fZ * rxV.m_fZ), 1.0f, 1e-5f) << u;
        EXPECT_EQ(rxV.m_fU, 0.0f);
        EXPECT_EQ(rxV.m_fV, 0.0f);
        xDistinct.emplace(std::lround(rxV.m_fX * 1e4f), std::lround(rxV.m_fY * 1e4f), std::lround(rxV.m_fZ * 1e4f));
        // The height is rounded before it is used as a key, otherwise tiny differences within one
        // ring would split it into several. A height of minus zero compares equal to zero, so the
        // equator stays one ring.
        ++xRings[std::round(rxV.m_fZ * 1e4f) / 1e4f];
    }
    EXPECT_EQ(xDistinct.size(), 38u);
    // The rings add up to the vertex count: 1 + 4 + 8 + 12 + 8 + 4 + 1 = 38.
    const std::vector<u32> xExpectedRings = {1, 4, 8, 12, 8, 4, 1};
    std::vector<u32> xRingSizes;
    // The map sorts heights upwards, so walking it backwards lists the rings from the top pole
    // down.
    for (auto it = xRings.rbegin(); it != xRings.rend(); ++it)
        xRingSizes.push_back(it->second);
    EXPECT_EQ(xRingSizes, xExpectedRings) << "pole, 30, 60 degrees, equator and their mirrors";

    // A closed surface: every edge belongs to exactly two triangles, once in each direction.
    std::map<std::pair<u16, u16>, u32> xEdges;
    for (u32 uTriangle = 0; uTriangle < Tevra_SpecialFX_System::UNIT_SPHERE_TRIANGLES; ++uTriangle)
        for (u32 uCorner = 0; uCorner < 3; ++uCorner)
        {
            const u16 uFrom = puIndices[uTriangle * 3 + uCorner];
            // The modulo closes the triangle: corners 0, 1, 2 give the edges 0-1, 1-2 and 2-0.
            const u16 uTo = puIndices[uTriangle * 3 + (uCorner + 1) % 3];
            ASSERT_LT(uFrom, 38u);
            ASSERT_NE(uFrom, uTo);
            ++xEdges[{uFrom, uTo}];
        }
    for (const auto& [xEdge, uCount] : xEdges)
    {
        // A directed edge counted twice would mean two triangles wound against each other or lying
        // on the same side. A missing reverse edge, checked next, would mean a hole.
        EXPECT_EQ(uCount, 1u) << xEdge.first << "-" << xEdge.second;
        EXPECT_EQ(xEdges.count({xEdge.second, xEdge.first}), 1u) << xEdge.first << "-" << xEdge.second;
    }
    // 72 triangles give 216 directed edges, or 108 shared ones. With 38 vertices that makes 38 -
    // 108 + 72 = 2, the value for a closed surface without handles.
    EXPECT_EQ(xEdges.size(), 72u * 3u);
}

TEST(Tevra_PerlinNoise, ZeroOnTheLatticeRepeatingEvery16WithExactDerivatives)
{
    // The tables outlive the effects hub, so an earlier test in the same process may have built
    // them already.
    if (!Tevra_PerlinNoise_System::IsInitialised())
        Tevra_PerlinNoise_System::Initialise();

    // Zero at lattice points, negative ones included.
    for (const f32 fX : {-3.0f, 0.0f, 5.0f})
        for (const f32 fY : {-17.0f, 2.0f})
            for (const f32 fZ : {0.0f, 31.0f})
            {
                const f32 afPoint[3] = {fX, fY, fZ};
                EXPECT_EQ(Tevra_PerlinNoise_System::Noise1(fX, nullptr), 0.0f);
                EXPECT_EQ(Tevra_PerlinNoise_System::Noise2(afPoint, nullptr), 0.0f);
                EXPECT_EQ(Tevra_PerlinNoise_System::Noise3(afPoint, nullptr), 0.0f);
            }

    // Away from the lattice: the period on each axis, and the derivatives against central differences (the
    // coordinates are offset by 4096 in single precision, so both hold to about a thousandth).
    const f32 afSamples[][3] = {{0.3f, 0.7f, 0.2f}, {3.61f, -2.27f, 7.9f}, {-5.45f, 11.13f, -0.38f}};
    // The largest value seen over the samples. Noise that was zero everywhere would pass the
    // lattice, period and derivative checks alike, so the last line needs this to rule it out.
    f32 fLargest = 0.0f;
    for (const auto& rafPoint : afSamples)
    {
        f32 afGradient3[3];
        f32 afGradient2[2];
        f32 fDerivative1 = 0.0f;
        const f32 fValue1 = Tevra_PerlinNoise_System::Noise1(rafPoint[0], &fDerivative1);
        const f32 fValue2 = Tevra_PerlinNoise_System::Noise2(rafPoint, afGradient2);
        const f32 fValue3 = Tevra_PerlinNoise_System::Noise3(rafPoint, afGradient3);
        fLargest = std::fmax(fLargest, std::fabs(fValue3));
        EXPECT_NEAR(Tevra_PerlinNoise_System::Noise1(rafPoint[0] + 16.0f, nullptr), fValue1, 2e-3f);
        for (u32 uAxis = 0; uAxis < 3; ++uAxis)
        {
            f32 afShifted[3] = {rafPoint[0], rafPoint[1], rafPoint[2]};
            afShifted[uAxis] -= 16.0f;
            EXPECT_NEAR(Tevra_PerlinNoise_System::Noise3(afShifted, nullptr), fValue3, 2e-3f) << uAxis;
            // The two-dimensional noise has no third axis to shift or to differentiate.
            if (uAxis < 2)
            {
                EXPECT_NEAR(Tevra_PerlinNoise_System::Noise2(afShifted, nullptr), fValue2, 2e-3f) << uAxis;
            }
        }

        // With the 4096 offset, neighbouring floats lie 1/2048 apart, about 0.0005, so this step
        // spans some 41 of them. A much smaller step would drown the difference in rounding; a
        // much larger one would no longer follow the slope.
        constexpr f32 STEP = 0.02f;
        EXPECT_NEAR(fDerivative1,
                    (Tevra_PerlinNoise_System::Noise1(rafPoint[0] + STEP, nullptr) -
                     Tevra_PerlinNoise_System::Noise1(rafPoint[0] - STEP, nullptr)) / (2.0f * STEP),
                    0.04f);
        for (u32 uAxis = 0; uAxis < 3; ++uAxis)
        {
            f32 afAbove[3] = {rafPoint[0], rafPoint[1], rafPoint[2]};
            f32 afBelow[3] = {rafPoint[0], rafPoint[1], rafPoint[2]};
            afAbove[uAxis] += STEP;
            afBelow[uAxis] -= STEP;
            EXPECT_NEAR(afGradient3[uAxis],
                        (Tevra_PerlinNoise_System::Noise3(afAbove, nullptr) -
                         Tevra_PerlinNoise_System::Noise3(afBelow, nullptr)) / (2.0f * STEP),
                        0.04f) << uAxis;
            if (uAxis < 2)
            {
                EXPECT_NEAR(afGradient2[uAxis],
                            (Tevra_PerlinNoise_System::Noise2(afAbove, nullptr) -
                             Tevra_PerlinNoise_System::Noise2(afBelow, nullptr)) / (2.0f * STEP),
                            0.04f) << uAxis;
            }
        }
    }
    EXPECT_GT(fLargest, 0.01f) << "the noise is not flat between lattice points";
}
