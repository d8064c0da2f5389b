// The particle pass's quads, built on the CPU without a device: corners and frames, fades, mirroring, stretched
// quads and the cross-fade weight of each particle.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "PC/SpecialFX/Tevra_Platform_PFX_Vertices.h"

#include <vector>

using namespace Tevra_PFXChunks;

namespace
{
using Vertices = Tevra_Platform_PFX_Vertices;

class Tevra_Platform_PFX_VerticesTest : public PFXTest
{
protected:
    // A one-source effect whose particle template is given; particles are placed by hand.
    void SetUpEffect(const ParticleTemplate& rxParticle)
    {
        SourceTemplate xSource;
        xSource.xName = "hand_s";
        xSource.fDuration = 100.0f;
        xSource.xReleaseRate = Graph::Of({0.0f});
        xSource.uMaxParticles = 32;
        EffectTemplate xEffect;
        xEffect.xName = "hand";
        xEffect.fLifeTime = 100.0f;
        ASSERT_TRUE(LoadSet(rxParticle, xSource, xEffect));
        m_uEffect = Create("hand", {0, 0, 10});
        ASSERT_NE(m_uEffect, TEVRA_PFX_INVALID_EFFECT_ID);
        m_pxTemplate = Tevra_PFX_System::GetParticleTemplate(Tevra_HashName(rxParticle.xName.c_str()));
    }

    // Builds one batch of the particles for camera 0.
    u32 Build(const std::vector<Tevra_PFX_Particle>& rxParticles, std::vector<Tevra_PFX_Vertex>& rxVertices)
    {
        rxVertices.assign(Vertices::BATCH_VERTICES, Tevra_PFX_Vertex{});
        return Vertices::BuildBatch(*Find(m_uEffect), rxParticles.data(), static_cast<u32>(rxParticles.size()),
                                    *m_pxTemplate, {1, 1, 1, 1}, Vertices::GetCurrentView(), rxVertices.data());
    }

    static Tevra_PFX_Particle At(const Tevra_Vector_3& xPosition, f32 fSeed = 0.0f, f32 fAge = 0.0f)
    {
        Tevra_PFX_Particle xParticle;
        xParticle.m_xPosition = xPosition;
        xParticle.m_fSeed = fSeed;
        xParticle.m_fAge = fAge;
        return xParticle;
    }

    static Tevra_Vector_3 Corner(const Tevra_PFX_Vertex& rxVertex)
    {
        return {rxVertex.m_fX, rxVertex.m_fY, rxVertex.m_fZ};
    }

    u32 m_uEffect = 0;
    const Tevra_PFX_ParticleTemplate* m_pxTemplate = nullptr;
};
} // namespace

TEST(Tevra_Platform_PFX_Vertices, TheHeatHazeCopyIsThePowerOfTwoWithinTheWidth)
{
    EXPECT_EQ(Vertices::GetCaptureSize(1280), 1024u);
    EXPECT_EQ(Vertices::GetCaptureSize(800), 512u);
    EXPECT_EQ(Vertices::GetCaptureSize(1024), 1024u);
    EXPECT_EQ(Vertices::GetCaptureSize(160), 128u);
}

TEST_F(Tevra_Platform_PFX_VerticesTest, AQuadFacesTheCameraWithItsFrameAndColour)
{
    ParticleTemplate xParticle;
    xParticle.xName = "plain";
    xParticle.xSize = Graph::Of({0.5f});
    xParticle.xColour = Graph::Of({1.0f, 0.5f, 0.0f, 0.25f});
    xParticle.xFrames = {{0.25f, 0.5f, 0.75f, 1.0f, 0.0f}};
    xParticle.uFlags = Tevra_PFX_ParticleTemplate::FLAG_FIXED_ROTATION; // angle 0
    SetUpEffect(xParticle);
    std::vector<Tevra_PFX_Vertex> xVertices;
    ASSERT_EQ(Build({At({1, 2, 10})}, xVertices), 1u);

    // Camera 0 at the origin with the identity orientation: right is +x and "up" is +y (the world's down).
    const Tevra_Vector_3 axCorners[4] = {{0.5f, 1.5f, 10}, {1.5f, 1.5f, 10}, {1.5f, 2.5f, 10}, {0.5f, 2.5f, 10}};
    const f32 afU[4] = {0.25f, 0.75f, 0.75f, 0.25f};
    const f32 afV[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (u32 u = 0; u < 4; ++u)
    {
        EXPECT_EQ(Corner(xVertices[u]), axCorners[u]) << u;
        EXPECT_EQ(xVertices[u].m_fU0, afU[u]) << u;
        EXPECT_EQ(xVertices[u].m_fV0, afV[u]) << u;
        EXPECT_EQ(xVertices[u].m_fCrossfade, 1.0f);
        EXPECT_EQ(xVertices[u].m_uColour, 0x3FFF7F00u) << "ARGB, each channel x 255";
    }
    u16 auIndices[Vertices::BATCH_PARTICLES * Vertices::INDICES_PER_PARTICLE];
    Vertices::BuildIndices(auIndices);
    const u16 auSecond[6] = {4, 5, 6, 4, 6, 7};
    for (u32 u = 0; u < 6; ++u)
        EXPECT_EQ(auIndices[6 + u], auSecond[u]);
}

// A particle faded to nothing is left out of its batch, and a batch of such particles draws nothing at all.
TEST_F(Tevra_Platform_PFX_VerticesTest, FadedParticlesAddNoTriangles)
{
    ParticleTemplate xParticle;
    xParticle.xName = "fading";
    xParticle.fNearFadeFull = 4.0f;
    xParticle.fNearFadeZero = 2.0f;
    xParticle.fFarFadeFull = 20.0f;
    xParticle.fFarFadeZero = 30.0f;
    xParticle.uFlags = Tevra_PFX_ParticleTemplate::FLAG_NEAR_FADE | Tevra_PFX_ParticleTemplate::FLAG_FAR_FADE;
    SetUpEffect(xParticle);
    std::vector<Tevra_PFX_Vertex> xVertices;
    // At 1 (closer than the near zero distance) and 35 (beyond the far one): gone. At 3: half. At 10: whole.
    ASSERT_EQ(Build({At({0, 0, 1}), At({0, 0, 3}), At({0, 0, 35}), At({0, 0, 10})}, xVertices), 2u);
    EXPECT_EQ(xVertices[0].m_uColour >> 24, 127u);
    EXPECT_EQ(xVertices[4].m_uColour >> 24, 255u);

    std::vector<Tevra_PFX_Particle> xFaded = {At({0, 0, 1}), At({0, 0, 1.5f}), At({0, 0, 50})};
    ClearFrameStatistics();
    Tevra_Platform_PFX::DrawParticles(*Find(m_uEffect), xFaded.data(), static_cast<u32>(xFaded.size()), m_pxTemplate,
                                      {1, 1, 1, 1});
    EXPECT_EQ(Triangles(), 0u);
    std::vector<Tevra_PFX_Particle> xMixed = {At({0, 0, 1}), At({0, 0, 10}), At({0, 0, 12})};
    Tevra_Platform_PFX::DrawParticles(*Find(m_uEffect), xMixed.data(), static_cast<u32>(xMixed.size()), m_pxTemplate,
                                      {1, 1, 1, 1});
    EXPECT_EQ(Triangles(), 4u);
}

TEST_F(Tevra_Platform_PFX_VerticesTest, MirrorVariantsFlipTheFrameBySeed)
{
    ParticleTemplate xParticle;
    xParticle.xName = "mirrored";
    xParticle.xFrames = {{0.0f, 0.0f, 0.5f, 0.25f, 0.0f}};
    xParticle.uFlags = Tevra_PFX_ParticleTemplate::FLAG_MIRROR_VARIANTS | Tevra_PFX_ParticleTemplate::FLAG_FIXED_ROTATION;
    SetUpEffect(xParticle);
    struct Case
    {
        f32 fSeed;
        f32 fU0; // corner 0's coordinates
        f32 fV0;
    };
    const Case axCases[] = {{0.1f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.25f}, {0.6f, 0.5f, 0.25f}, {0.9f, 0.5f, 0.0f}};
    for (const Case& rxCase : axCases)
    {
        std::vector<Tevra_PFX_Vertex> xVertices;
        ASSERT_EQ(Build({At({0, 0, 10}, rxCase.fSeed)}, xVertices), 1u);
        EXPECT_EQ(xVertices[0].m_fU0, rxCase.fU0) << rxCase.fSeed;
        EXPECT_EQ(xVertices[0].m_fV0, rxCase.fV0) << rxCase.fSeed;
        EXPECT_EQ(xVertices[2].m_fU0, 0.5f - rxCase.fU0) << rxCase.fSeed;
        EXPECT_EQ(xVertices[2].m_fV0, 0.25f - rxCase.fV0) << rxCase.fSeed;
    }
}

// A stretched quad reaches from behind the start of its trail to beyond the particle; a trail of more than 0.1
// is cut to 0.1 for the reach, a shorter one is used as it is.
TEST_F(Tevra_Platform_PFX_VerticesTest, AStretchedQuadRunsAlongItsMotion)
{
    ParticleTemplate xParticle;
    xParticle.xName = "streak";
    xParticle.xSize = Graph::Of({0.01f});
    xParticle.fLife = 1.0f;
    xParticle.fMaxTrailTime = 0.02f;
    xParticle.uFlags = Tevra_PFX_ParticleTemplate::FLAG_VELOCITY_STRETCHED;
    SetUpEffect(xParticle);
    struct Case
    {
        f32 fSpeed; // along +x; the trail is speed x 0.02
        f32 fReach; // how far the quad reaches beyond the particle: min(trail, 0.1) + the size
    };
    const Case axCases[] = {{2.0f, 0.04f + 0.01f}, {20.0f, 0.1f + 0.01f}};
    for (const Case& rxCase : axCases)
    {
        Tevra_PFX_Particle xMoving = At({0, 0, 10}, 0.0f, 0.5f);
        xMoving.m_xVelocity = {rxCase.fSpeed, 0, 0};
        std::vector<Tevra_PFX_Vertex> xVertices;
        ASSERT_EQ(Build({xMoving}, xVertices), 1u);
        const f32 fTrail = rxCase.fSpeed * 0.02f;
        EXPECT_NEAR(xVertices[2].m_fX, rxCase.fReach, 1e-5f) << rxCase.fSpeed;
        EXPECT_NEAR(xVertices[0].m_fX, -fTrail - (rxCase.fReach - 0.01f) - 0.01f, 1e-5f) << rxCase.fSpeed;
        EXPECT_NEAR(xVertices[2].m_fY - xVertices[3].m_fY, 0.02f, 1e-5f) << "the other axis runs across";
    }
}

// Each particle of a batch carries its own cross-fade weight, so each blends its own frames.
TEST_F(Tevra_Platform_PFX_VerticesTest, EveryParticleCarriesItsOwnCrossfadeWeight)
{
    ParticleTemplate xParticle;
    xParticle.xName = "fader";
    xParticle.xFrames = {{0.0f, 0.0f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 1.0f, 0.5f, 0.5f}};
    xParticle.uFlags = Tevra_PFX_ParticleTemplate::FLAG_CROSSFADE;
    SetUpEffect(xParticle);
    std::vector<Tevra_PFX_Vertex> xVertices;
    ASSERT_EQ(Build({At({0, 0, 10}, 0.0f, 0.1f), At({1, 0, 10}, 0.0f, 0.4f), At({2, 0, 10}, 0.0f, 0.75f)}, xVertices),
              3u);
    const f32 afWeights[3] = {0.8f, 0.2f, 0.0f};
    for (u32 uParticle = 0; uParticle < 3; ++uParticle)
        for (u32 uCorner = 0; uCorner < 4; ++uCorner)
            EXPECT_NEAR(xVertices[uParticle * 4 + uCorner].m_fCrossfade, afWeights[uParticle], 1e-5f) << uParticle;
    EXPECT_EQ(xVertices[0].m_fU1, 0.5f) << "the second frame on the second coordinate set";
    EXPECT_EQ(xVertices[8].m_fU0, 0.5f) << "past the last start, the last frame alone";
}
