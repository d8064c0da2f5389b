/*
 * Checks the fixed pool of render targets and what happens to it when the video mode changes.
 * Targets are handed out until the pool is full, and a request that fails returns null and raises
 * an assert. On a mode change the targets are released and made again around the registered
 * callbacks, which log what they see into a shared event list.
 */
#include "RenderTestSupport.h"

#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_RenderTargetManager.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Pool = Tevra_Direct3D_RenderTargetManager;
using RenderTargets = GLDeviceTest;

std::vector<std::string> s_xEvents;
// Must point to a live target before a mode change runs OnLost or OnReset, as both read through
// it.
Tevra_Direct3D_RenderTarget* s_pxWatched = nullptr;

void OnLost()
{
    s_xEvents.push_back(s_pxWatched->uTexture ? "lost with a texture" : "lost");
}

void OnReset()
{
    s_xEvents.push_back(s_pxWatched->uTexture ? "reset with a texture" : "reset");
}

void OnOtherLost()
{
    s_xEvents.push_back("other lost");
}
} // namespace

TEST_F(RenderTargets, ThePoolHoldsTwentyAndTheNextIsNone)
{
    std::vector<Tevra_Direct3D_RenderTarget*> xTargets;
    for (u32 u = 0; u < Pool::MAX_RENDER_TARGETS; ++u)
    {
        // Odd entries ask for a depth format and even ones don't, so both kinds are checked for a
        // depth surface.
        xTargets.push_back(Pool::AllocateRenderTarget(16, 8, eTevra_D3DFormat::A8R8G8B8,
                                                      u % 2 ? eTevra_D3DFormat::D24S8 : eTevra_D3DFormat::Unknown,
                                                      false));
        ASSERT_NE(xTargets.back(), nullptr) << u;
        EXPECT_NE(xTargets.back()->uTexture, 0u);
        EXPECT_EQ(xTargets.back()->uDepthSurface != 0, u % 2 == 1);
    }
    AssertCapture xAsserts;
    EXPECT_EQ(Pool::AllocateRenderTarget(16, 8, eTevra_D3DFormat::A8R8G8B8, eTevra_D3DFormat::Unknown, false), nullptr);
    EXPECT_TRUE(xAsserts.HasMessage("We appear to have run out of render targets!"));

    // Released, a place is free again; null is ignored.
    Pool::ReleaseRenderTarget(xTargets[3]);
    Pool::ReleaseRenderTarget(nullptr);
    // Only the released place is free, so the same pointer comes back, even for a different size.
    EXPECT_EQ(Pool::AllocateRenderTarget(4, 4, eTevra_D3DFormat::A8R8G8B8, eTevra_D3DFormat::Unknown, false),
              xTargets[3]);
}

TEST_F(RenderTargets, ATargetThatCannotBeMadeIsNotHandedOut)
{
    AssertCapture xAsserts;
    EXPECT_EQ(Pool::AllocateRenderTarget(0, 8, eTevra_D3DFormat::A8R8G8B8, eTevra_D3DFormat::Unknown, false), nullptr);
    EXPECT_EQ(Pool::AllocateRenderTarget(100000, 8, eTevra_D3DFormat::A8R8G8B8, eTevra_D3DFormat::Unknown, false),
              nullptr);
    EXPECT_EQ(xAsserts.Count(), 2u);
    // A refused request must not keep its place in the pool, or repeated failures would use it up.
    EXPECT_EQ(Pool::GetNumInUse(), 0u);
}

TEST_F(RenderTargets, RelativeTargetsFollowTheBackBufferAndCallbacksRunAroundThePool)
{
    ASSERT_TRUE(Tevra_Direct3D::ChangeVideoMode(1024, 768));
    // With the last argument true, the sizes are fractions of the back buffer: half of 1024 x 768
    // is 512 x 384.
    Tevra_Direct3D_RenderTarget* pxHalf =
        Pool::AllocateRenderTarget(0.5f, 0.5f, eTevra_D3DFormat::A8R8G8B8, eTevra_D3DFormat::D24S8, true);
    ASSERT_NE(pxHalf, nullptr);
    EXPECT_EQ(pxHalf->iWidth, 512);
    EXPECT_EQ(pxHalf->iHeight, 384);
    Tevra_Direct3D_RenderTarget* pxFixed =
        Pool::AllocateRenderTarget(64, 32, eTevra_D3DFormat::A8R8G8B8, eTevra_D3DFormat::Unknown, false);
    ASSERT_NE(pxFixed, nullptr);

    s_xEvents.clear();
    s_pxWatched = pxHalf;
    Tevra_Direct3D::RemoveDeviceCallbacks(&OnLost, &OnReset); // never added: nothing happens
    Tevra_Direct3D::AddDeviceCallbacks(&OnLost, &OnReset);
    // OnReset is now registered in two pairs, so it runs twice per mode change.
    Tevra_Direct3D::AddDeviceCallbacks(&OnOtherLost, &OnReset);
    // The relative target shrinks to 400 x 300 in the same object, so pointers to it stay usable;
    // the fixed one keeps its 64 x 32.
    ASSERT_TRUE(Tevra_Direct3D::ChangeVideoMode(800, 600));
    EXPECT_EQ(pxHalf->iWidth, 400);
    EXPECT_EQ(pxHalf->iHeight, 300);
    EXPECT_NE(pxHalf->uTexture, 0u);
    EXPECT_NE(pxHalf->uDepthSurface, 0u);
    EXPECT_EQ(pxFixed->iWidth, 64);
    // The pool's targets are gone before the lost callbacks run and back before the reset callbacks run.
    EXPECT_EQ(s_xEvents, (std::vector<std::string>{"lost", "other lost", "reset with a texture", "reset with a texture"}));

    s_xEvents.clear();
    // Removal goes by the pair: OnReset stays registered with OnLost and still runs once.
    Tevra_Direct3D::RemoveDeviceCallbacks(&OnOtherLost, &OnReset);
    // Asking for the size already in use still runs the whole lost and reset sequence.
    ASSERT_TRUE(Tevra_Direct3D::ChangeVideoMode(800, 600));
    EXPECT_EQ(s_xEvents, (std::vector<std::string>{"lost", "reset with a texture"}));
}
