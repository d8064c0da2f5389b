// Shadow buffers: who gets one, the sharing of one buffer by every part of an object, where the light stands, and
// the display options that go with them.

#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL_ShadowBuffer.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Runs the static pool of shadow buffers against a strategy that draws nothing and counts its
// clears in this counter, so that a test can tell a newly given buffer from a reused one. The
// fixture builds the pool around each test and takes it down afterwards, because the pool and its
// factory are static and would otherwise carry over. The last two tests need no pool: they check
// the gamma ramp and the static display options.
u32 s_uClears = 0;

class CountingStrategy : public Tevra_Direct3D_ShadowBuffer_Strategy
{
public:
    bool CreateResources() override { return true; }
    void ReleaseResources() override {}
    void Clear() override { ++s_uClears; }
    void BeginRender() override {}
    void EndRender() override {}
    void BeginProjection() override {}
    void EndProjection() override {}
};

class Tevra_Direct3D_ShadowBufferTest : public ::testing::Test
{
protected:
    // The factory has to be in place before CreateBuffers, which without one leaves the pool
    // unavailable.
    void SetUp() override
    {
        s_uClears = 0;
        Tevra_Direct3D_ShadowBuffer::SetStrategyFactory(
            []() -> Tevra_Direct3D_ShadowBuffer_Strategy* { return new CountingStrategy; });
        Tevra_Direct3D_ShadowBuffer::CreateBuffers();
        Tevra_Direct3D_ShadowBuffer::BeginFrame();
    }

    void TearDown() override
    {
        Tevra_Direct3D_ShadowBuffer::DestroyBuffers();
        Tevra_Direct3D_ShadowBuffer::SetStrategyFactory(nullptr);
    }

    std::unique_ptr<Tevra_Animation> MakeAnimation()
    {
        // The capture lasts only until this function returns, so asserts raised later by the test
        // are not covered by it.
        AssertCapture xAsserts; // no skin of that name is loaded
        return std::make_unique<Tevra_Animation>(0x1234u);
    }
};
} // namespace

TEST_F(Tevra_Direct3D_ShadowBufferTest, SixteenCastersGetBuffersAndTheSeventeenthNone)
{
    // Keeps every animation alive for the whole test, so that no two casters can have the same
    // address; a buffer is tied to its owner's pointer.
    std::vector<std::unique_ptr<Tevra_Animation>> xAnimations;
    std::vector<Tevra_Direct3D_ShadowBuffer*> xTaken;
    for (u32 u = 0; u < Tevra_Direct3D_ShadowBuffer::NUM_BUFFERS + 1; ++u)
    {
        xAnimations.push_back(MakeAnimation());
        xTaken.push_back(Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(
            xAnimations.back().get(), {static_cast<f32>(u), 0.0f, 0.0f}, 1.0f));
    }
    for (u32 u = 0; u < Tevra_Direct3D_ShadowBuffer::NUM_BUFFERS; ++u)
    {
        ASSERT_NE(xTaken[u], nullptr) << u;
        // Compares each buffer with those handed out before it, so buffer 3 is checked against 0,
        // 1 and 2 and each pair is met once.
        for (u32 v = 0; v < u; ++v)
            EXPECT_NE(xTaken[u], xTaken[v]);
    }
    EXPECT_EQ(xTaken.back(), nullptr);
    // One clear per buffer given; the refused request adds none.
    EXPECT_EQ(s_uClears, Tevra_Direct3D_ShadowBuffer::NUM_BUFFERS);

    // A new frame frees them all.
    Tevra_Direct3D_ShadowBuffer::BeginFrame();
    EXPECT_NE(Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(xAnimations.back().get(), {}, 1.0f), nullptr);
}

TEST_F(Tevra_Direct3D_ShadowBufferTest, PartsOfOneObjectShareTheRootsBuffer)
{
    std::unique_ptr<Tevra_Animation> pxBody = MakeAnimation();
    std::unique_ptr<Tevra_Animation> pxWeapon = MakeAnimation();
    std::unique_ptr<Tevra_Animation> pxOther = MakeAnimation();
    pxWeapon->m_pxParentAnimation = pxBody.get();

    // The request comes through the weapon, yet the buffer belongs to the body at the root of the
    // parent chain.
    Tevra_Direct3D_ShadowBuffer* pxFirst =
        Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(pxWeapon.get(), {0.0f, 10.0f, 0.0f}, 2.0f);
    ASSERT_NE(pxFirst, nullptr);
    EXPECT_EQ(pxFirst->GetOwner(), pxBody.get());
    // This call passes another centre and radius, but the checks below still find the light placed
    // by the first call: a reused buffer keeps its setup.
    EXPECT_EQ(Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(pxBody.get(), {}, 1.0f), pxFirst);
    EXPECT_NE(Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(pxOther.get(), {}, 1.0f), pxFirst);
    // Three requests but two clears, since the body's own request found the buffer already taken
    // for it.
    EXPECT_EQ(s_uClears, 2u);
    pxWeapon->m_pxParentAnimation = nullptr;

    // The light stands 5 units above the top of the object (y points down) and looks down at it.
    EXPECT_FLOAT_EQ(pxFirst->GetLightPosition().y, 10.0f - 2.0f - 5.0f);
    EXPECT_FLOAT_EQ(pxFirst->GetShadowHeight(), 12.0f);
    // The object's centre, 7 units in front of the light, projects onto the middle of the buffer.
    const f32 afCentre[4] = {0.0f, 10.0f, 0.0f, 1.0f};
    f32 afOut[4];
    pxFirst->GetShadowMatrix().Transform(afCentre, afOut);
    // The division by w turns the homogeneous result into texture coordinates. The middle is 0.5
    // plus half of 1/256, about 0.50195, the half-texel shift of a buffer 256 texels wide.
    EXPECT_NEAR(afOut[0] / afOut[3], 0.5f + 0.5f / 256.0f, 1e-5f);
    EXPECT_NEAR(afOut[1] / afOut[3], 0.5f + 0.5f / 256.0f, 1e-5f);
    // The bounds reach from the near plane (5 below the light's eye) to the far value.
    EXPECT_FLOAT_EQ(pxFirst->GetBounds().MinY, 3.0f + 5.0f);
    // With the light at y = 3 the bounds run from 8, the top of the object (10 - 2), to 15, which
    // is 3 past its bottom at 12.
    EXPECT_FLOAT_EQ(pxFirst->GetBounds().MaxY, 3.0f + 12.0f);
}

TEST_F(Tevra_Direct3D_ShadowBufferTest, WithoutAStrategyThereAreNoBuffers)
{
    // SetUp has already built a pool with the counting strategy, so it must go before creation is
    // tried without a factory. TearDown then destroys once more, with no buffers there.
    Tevra_Direct3D_ShadowBuffer::DestroyBuffers();
    Tevra_Direct3D_ShadowBuffer::SetStrategyFactory(nullptr);
    Tevra_Direct3D_ShadowBuffer::CreateBuffers();
    std::unique_ptr<Tevra_Animation> pxBody = MakeAnimation();
    EXPECT_FALSE(Tevra_Direct3D_ShadowBuffer::IsAvailable());
    EXPECT_EQ(Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(pxBody.get(), {}, 1.0f), nullptr);
}

TEST(Tevra_Direct3D_UserOptions, GammaHalfIsTheIdentityAndOtherValuesBendTheRamp)
{
    u16 auRamp[Tevra_Direct3D_UserOptions::GAMMA_RAMP_SIZE];
    Tevra_Direct3D_UserOptions::BuildGammaRamp(0.5f, auRamp);
    // 257 spreads 8 bits over 16: 255 x 257 = 65535. The tolerance of 1 leaves room for rounding.
    for (u32 u = 0; u < Tevra_Direct3D_UserOptions::GAMMA_RAMP_SIZE; ++u)
        EXPECT_NEAR(auRamp[u], u * 257u, 1u) << u;
    Tevra_Direct3D_UserOptions::BuildGammaRamp(1.0f, auRamp);
    EXPECT_EQ(auRamp[0], 0u);
    EXPECT_EQ(auRamp[255], 65535u);
    // The ends stay fixed while the middle rises above its identity value of 32896.
    EXPECT_GT(auRamp[128], 128u * 257u);
    Tevra_Direct3D_UserOptions::BuildGammaRamp(-4.0f, auRamp); // clamped, never wrapped
    EXPECT_EQ(auRamp[128], 0u);
}

TEST(Tevra_Direct3D_UserOptions, BadSettingsAreReportedAndLeaveTheOldValue)
{
    Tevra_Direct3D_UserOptions::Reset();
    AssertCapture xAsserts;
    // A valid 0 goes in first, so the refused 2 has a known value to leave behind.
    Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(0);
    Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(2);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid shadow setting (2) for smooth skins"));
    EXPECT_EQ(Tevra_Direct3D_UserOptions::GetSmoothSkinShadows(), 0);
    Tevra_Direct3D_UserOptions::SetObjectHierarchyShadows(-1);
    EXPECT_EQ(Tevra_Direct3D_UserOptions::GetObjectHierarchyShadows(), 1);
    Tevra_Direct3D_UserOptions::SetTextureQuality(4);
    EXPECT_EQ(Tevra_Direct3D_UserOptions::GetTextureQuality(), 3u);
    // One above the reported maximum is out of range whatever that maximum is.
    Tevra_Direct3D_UserOptions::SetAnisotropy(Tevra_Direct3D_UserOptions::GetMaxAnisotropy() + 1);
    EXPECT_TRUE(xAsserts.HasMessage("Trying to set Anisotropic filtering to an unsupported level"));
    EXPECT_EQ(Tevra_Direct3D_UserOptions::GetAnisotropy(), 0u);
    Tevra_Direct3D_UserOptions::Reset();

    EXPECT_EQ(Tevra_Direct3D_UserOptions::GetMipLevelsKept(0), 8u);
    // A side of 4096 texels has only 13 levels, so 100 cuts nothing, whereas 8 levels are a full
    // chain for 128 texels.
    EXPECT_EQ(Tevra_Direct3D_UserOptions::GetMipLevelsKept(3), 100u);
    EXPECT_TRUE(Tevra_Direct3D_UserOptions::IsLevelTextureName("\\Environments\\Wall.dds"));
    // The folder is recognised without a leading backslash too.
    EXPECT_TRUE(Tevra_Direct3D_UserOptions::IsLevelTextureName("characters\\face.dds"));
    EXPECT_FALSE(Tevra_Direct3D_UserOptions::IsLevelTextureName("\\Interface\\font.dds"));
}
