/*
 * Checks the cache between the drawing code and the device: a request is compared with the state
 * held, and the device hears of it only when something changes. The tests send requests through
 * one shared cache object and read the recorded calls to see what got through, clearing the list
 * whenever only the next step matters. Values outside the preset tables are still held by the
 * cache, so what it reports and what the device has can differ. The mirror and the texture lookup
 * are set outside the cache object, and the tests that change them put them back.
 */
#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
using RenderStates = RecordedDeviceTest;

Tevra_Render_States& States()
{
    return Tevra_Render_States::Get();
}

// Builds the text the device records for a pair of blend factors, so expectations can name the
// factors instead of their numbers.
std::string Blend(eTevra_D3DBlend eSource, eTevra_D3DBlend eDestination)
{
    return "SetBlendFactors " + std::to_string(static_cast<u32>(eSource)) + " " +
           std::to_string(static_cast<u32>(eDestination));
}
} // namespace

// The values requested differ from those the cache starts with, apart from the texture. A value
// equal to the default would count 0 calls instead of 1.
TEST_F(RenderStates, RequestsReachTheDeviceOncePerChange)
{
    // Every request twice: only the first one is a change.
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        States().RequestFillMode(true);
        States().RequestDither(false);
        States().RequestZEnable(false);
        States().RequestZFunc(3);
        States().RequestZWriteEnable(false);
        States().RequestBlendMode(5);
        States().RequestTextureStageMode(9);
        States().RequestAlphaTest(false, 128);
        States().RequestLighting(true);
        States().RequestCullMode(2);
        States().RequestTextureIndex(1, -1);
    }
    // A name is matched as a whole word at the start of a call. SetTexture can therefore count 0
    // below, although SetTextureCombiner was recorded.
    for (const char* pcCall : {"SetFillMode", "SetDither", "SetZEnable", "SetZFunc", "SetZWriteEnable",
                               "SetBlendFactors", "SetAlphaBlendEnable", "SetTextureCombiner", "SetAlphaTestEnable",
                               "SetLighting", "SetCullMode"})
        EXPECT_EQ(m_xDevice.Count(pcCall), 1u) << pcCall;
    // Stage 1 already held -1 (the reset's default), so the texture request was no change at all.
    EXPECT_EQ(m_xDevice.Count("SetTexture"), 0u);
    // The cache's depth presets have their own numbering: preset 3 reaches the device as
    // comparison 4.
    EXPECT_EQ(m_xDevice.Matching("SetZFunc"), std::vector<std::string>{"SetZFunc 4"}); // greater
    EXPECT_EQ(m_xDevice.Matching("SetAlphaRef"), std::vector<std::string>{"SetAlphaRef 128"});
}

// The cache compares texture indices, not the handles behind them. The same index twice binds
// once; after the stale mark the held index is -2, so asking for 7 binds again although the handle
// has not changed.
TEST_F(RenderStates, AStaleTextureIsBoundAgainOnTheNextRequest)
{
    const Tevra_D3DHandle uWhite = Tevra_Direct3D::GetDefaultTexture();
    ASSERT_NE(uWhite, 0u);
    // An index with nothing loaded draws white.
    States().RequestTextureIndex(0, 7);
    States().RequestTextureIndex(0, 7);
    EXPECT_EQ(m_xDevice.Matching("SetTexture"), std::vector<std::string>{"SetTexture 0 " + std::to_string(uWhite)});

    // -2 is only noted; whatever comes next binds, even the index held before.
    States().RequestTextureIndex(0, Tevra_Render_States::TEXTURE_STALE);
    EXPECT_EQ(m_xDevice.Count("SetTexture"), 1u);
    EXPECT_EQ(States().GetTexture(0), Tevra_Render_States::TEXTURE_STALE);
    States().RequestTextureIndex(0, 7);
    EXPECT_EQ(m_xDevice.Count("SetTexture"), 2u);

    // A stage outside 0..3 is refused.
    AssertCapture xAsserts;
    // Stages run from 0 to 3, so 4 is the first one refused. The assertion is captured, and the
    // number of bindings must stay at 2.
    States().RequestTextureIndex(4, 1);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid texture number"));
    EXPECT_EQ(m_xDevice.Count("SetTexture"), 2u);
}

TEST_F(RenderStates, TextureLookupGivesIndexedTexturesTheirOwn)
{
    // A lookup result of 0 means that the index has no texture, and the default one is bound
    // instead. Index 3 thus gives handle 99 and index 4 the white texture.
    Tevra_Render_States::SetTextureLookup([](s32 iIndex) -> Tevra_D3DHandle { return iIndex == 3 ? 99u : 0u; });
    States().RequestTextureIndex(2, 3);
    States().RequestTextureIndex(2, 4);
    // Taken out before the checks, which need only the recorded calls, so that later tests do not
    // look textures up here.
    Tevra_Render_States::SetTextureLookup(nullptr);
    EXPECT_EQ(m_xDevice.Matching("SetTexture"),
              (std::vector<std::string>{"SetTexture 2 99", "SetTexture 2 " + std::to_string(Tevra_Direct3D::GetDefaultTexture())}));
}

// Only presets 1 and 2 have a winding to swap. Preset 0 and the unknown preset 7 cull nothing, and
// mirroring must not change that.
TEST_F(RenderStates, CullingSwapsItsWindingsWhileMirrored)
{
    const struct
    {
        s32 iPreset;
        bool bMirrored;
        eTevra_D3DCull eExpected;
    } axCases[] = {
        {1, false, eTevra_D3DCull::Clockwise},        {2, false, eTevra_D3DCull::CounterClockwise},
        {1, true, eTevra_D3DCull::CounterClockwise},  {2, true, eTevra_D3DCull::Clockwise},
        {0, true, eTevra_D3DCull::None},              {7, false, eTevra_D3DCull::None},
    };
    for (const auto& rxCase : axCases)
    {
        // The mirror has to be set before the preset, because the winding is chosen at the moment
        // the preset is applied.
        Tevra_Render::SetMirror(rxCase.bMirrored);
        m_xDevice.Clear();
        States().SetCullMode(rxCase.iPreset);
        EXPECT_EQ(m_xDevice.Matching("SetCullMode"),
                  std::vector<std::string>{"SetCullMode " + std::to_string(static_cast<u32>(rxCase.eExpected))})
            << rxCase.iPreset << (rxCase.bMirrored ? " mirrored" : "");
    }

    // A preset requested again after the mirror changed reaches the device with the other winding; again under
    // the same mirror it costs nothing.
    Tevra_Render::SetMirror(false);
    States().RequestCullMode(1);
    Tevra_Render::SetMirror(true);
    m_xDevice.Clear();
    // The preset is the one already held, so comparing presets alone would drop this request and
    // leave the old winding on the device. The mirror it was applied under has to be compared as
    // well.
    States().RequestCullMode(1);
    States().RequestCullMode(1);
    EXPECT_EQ(m_xDevice.Matching("SetCullMode"),
              std::vector<std::string>{"SetCullMode " + std::to_string(static_cast<u32>(eTevra_D3DCull::CounterClockwise))});
    Tevra_Render::SetMirror(false);
}

// Factors are sent for every new preset, the enable switch only when blending goes on or off. From
// 1 to 3 blending stays on, which gives one enable call and two pairs of factors.
TEST_F(RenderStates, BlendPresetsSwitchBlendingOnlyWhenItChanges)
{
    States().RequestBlendMode(5);
    States().RequestBlendMode(0);
    EXPECT_EQ(m_xDevice.Matching("SetAlphaBlendEnable"),
              (std::vector<std::string>{"SetAlphaBlendEnable 1", "SetAlphaBlendEnable 0"}));
    EXPECT_EQ(m_xDevice.Matching("SetBlendFactors"),
              (std::vector<std::string>{Blend(eTevra_D3DBlend::SourceAlpha, eTevra_D3DBlend::One),
                                        Blend(eTevra_D3DBlend::One, eTevra_D3DBlend::Zero)}));

    m_xDevice.Clear();
    States().RequestBlendMode(1);
    States().RequestBlendMode(3);
    EXPECT_EQ(m_xDevice.Count("SetAlphaBlendEnable"), 1u);
    EXPECT_EQ(m_xDevice.Matching("SetBlendFactors").back(),
              Blend(eTevra_D3DBlend::DestinationColour, eTevra_D3DBlend::Zero));

    // Values outside the tables are kept and leave the device alone.
    m_xDevice.Clear();
    // No call goes out, but the getters return 12 and 9. The next valid request is then compared
    // with these values and not with what the device still has.
    States().RequestBlendMode(12);
    States().RequestZFunc(9);
    EXPECT_EQ(States().GetBlendMode(), 12);
    EXPECT_EQ(States().GetZFunc(), 9);
    EXPECT_TRUE(m_xDevice.xCalls.empty());
}

// Unlike an unknown blend or depth preset, an unknown stage preset does reach the device: 42 is
// what the cache reports, while combiner 0 is what draws.
TEST_F(RenderStates, UnknownTextureStagePresetsDrawAsPresetZero)
{
    States().RequestTextureStageMode(11);
    States().RequestTextureStageMode(42);
    EXPECT_EQ(States().GetTextureStageMode(), 42);
    EXPECT_EQ(m_xDevice.Matching("SetTextureCombiner"),
              (std::vector<std::string>{"SetTextureCombiner 11", "SetTextureCombiner 0"}));
    // Two presets were applied but only one texture factor was sent, so not every preset brings a
    // factor of its own.
    EXPECT_EQ(m_xDevice.Matching("SetTextureFactor"), std::vector<std::string>{"SetTextureFactor 5308288"});
    // Each preset switches the pixel shader off first, on the device every time.
    EXPECT_EQ(m_xDevice.Matching("SetPixelShader"), (std::vector<std::string>{"SetPixelShader 0", "SetPixelShader 0"}));
}

TEST_F(RenderStates, ResetLeavesTheAlphaTestOnAtTenGreaterOnTheDeviceToo)
{
    // Moves the reference away from its default, so the reset has something to replace and its
    // calls can be seen.
    States().RequestAlphaTest(true, 128);
    m_xDevice.Clear();
    States().Reset();
    EXPECT_TRUE(States().GetAlphaTestEnable());
    EXPECT_EQ(States().GetAlphaReference(), 10);
    // The device hears the default reference, not the one held before the reset.
    EXPECT_EQ(m_xDevice.Matching("SetAlphaRef"), std::vector<std::string>{"SetAlphaRef 10"});
    // Greater is a strict comparison: with the reference at 10, an alpha of 10 fails and 11
    // passes.
    EXPECT_EQ(m_xDevice.Matching("SetAlphaFunc"),
              std::vector<std::string>{"SetAlphaFunc " + std::to_string(static_cast<u32>(eTevra_D3DCompare::Greater))});
    // And the next request for the default is no change.
    m_xDevice.Clear();
    States().RequestAlphaTest(true, 10);
    EXPECT_TRUE(m_xDevice.xCalls.empty());
}

// BeginFrame asks for its blend, depth-comparison and depth-write states through the cache. With
// the defaults held, that costs no calls, and the frame still begins its scene and presents once.
TEST_F(RenderStates, AFrameStartsWithoutCallsWhenTheCacheHoldsItsDefaults)
{
    Tevra_Render::BeginFrame();
    Tevra_Render::EndFrame();
    EXPECT_EQ(m_xDevice.Count("SetBlendFactors"), 0u);
    EXPECT_EQ(m_xDevice.Count("SetZFunc"), 0u);
    EXPECT_EQ(m_xDevice.Count("SetZWriteEnable"), 0u);
    EXPECT_EQ(m_xDevice.Count("BeginScene"), 1u);
    EXPECT_EQ(m_xDevice.Count("Present"), 1u);

    // A frame after other states were left behind puts the three back.
    States().RequestBlendMode(1);
    States().RequestZFunc(2);
    States().RequestZWriteEnable(false);
    // Drops the three requests just made, so the counts below belong to BeginFrame alone.
    m_xDevice.Clear();
    Tevra_Render::BeginFrame();
    EXPECT_EQ(m_xDevice.Count("SetBlendFactors"), 1u);
    EXPECT_EQ(m_xDevice.Matching("SetZFunc"), std::vector<std::string>{"SetZFunc 3"}); // less or equal
    EXPECT_EQ(m_xDevice.Matching("SetZWriteEnable"), std::vector<std::string>{"SetZWriteEnable 1"});
    EXPECT_TRUE(Tevra_Render::IsInFrame());
    Tevra_Render::EndFrame();
    EXPECT_FALSE(Tevra_Render::IsInFrame());
}
