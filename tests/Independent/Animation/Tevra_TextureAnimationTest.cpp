// Texture animations: TXAN chunks, the frame shown at a time (looping, stopping, ping-pong, blending), states shared
// by several materials, and the server's message 81 that sets a shared state.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/Tevra_AnimationChunks.h"

#include <memory>

namespace AC = Tevra_AnimationChunks;
using TA = Tevra_TextureAnimation;

namespace
{
// Frames at starts 0, 0.5 (u = 1, 2), and a sequence for each way of running.
AC::TextureAnimation Water()
{
    AC::TextureSequence xSequence{2.0f, 0, {{1.0f, 10.0f, 0.0f, 0x1, 0x0}, {2.0f, 20.0f, 0.5f, 0x4, 0x1}}};
    AC::TextureAnimation xAnimation{"water", {}};
    for (u32 uFlags : {0u, TA::SEQUENCE_LOOP, TA::SEQUENCE_PING_PONG, TA::SEQUENCE_LOOP | TA::SEQUENCE_INTERPOLATE})
    {
        xSequence.uFlags = uFlags;
        xAnimation.xSequences.push_back(xSequence);
    }
    return xAnimation;
}

class Tevra_TextureAnimationTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        m_pxClock = std::make_unique<TestClock>();
        Load(Water());
    }

    void TearDown() override
    {
        m_pxClock.reset();
        AnimationTest::TearDown();
    }

    void Load(const AC::TextureAnimation& rxAnimation, s32 iVersion = TEVRA_CHUNK_TEXTUREANIMATION_VERSION)
    {
        Tevra_ChunkWriter xWriter;
        AC::WriteTextureAnimation(xWriter, rxAnimation, iVersion);
        ASSERT_TRUE(AnimationTest::Load(xWriter));
    }

    // A frame of a tenth of a second.
    void Step()
    {
        m_pxClock->AdvanceMs(100);
        Tevra_Timers::UpdateFrameTime();
    }

    // The u offset shown by a state of its own at a time, its clock held, in a frame of its own (a state asked
    // for again in the same frame gets the frame's answer).
    f32 OffsetAt(s32 iSequence, f32 fTime)
    {
        Step();
        Tevra_TextureAnimationState xState;
        xState.m_iSequence = iSequence;
        xState.m_fTime = fTime;
        xState.m_fSpeed = 0.0f;
        Tevra_Vector_2 xOffset;
        EXPECT_TRUE(TA::GetFrameOffset(Tevra_HashName("water"), &xState, xOffset));
        EXPECT_EQ(xState.m_fTime, fTime) << "a caller's own state keeps its time";
        return xOffset.x;
    }

    std::unique_ptr<TestClock> m_pxClock;
};
} // namespace

TEST_F(Tevra_TextureAnimationTest, TheFrameShownFollowsHowTheSequenceRuns)
{
    struct Case
    {
        s32 iSequence;
        f32 fTime;
        f32 fU;
    };
    // Duration 2: a loop at 5 s shows 1 s (the second frame), a plain sequence stops on its last frame, ping-pong at
    // 3 s is at 1 s on the way back, at 3.5 s at 0.5 s; blending at 0.5 s is halfway between the frames' starts.
    for (const Case& rxCase : {Case{1, 5.0f, 2.0f}, Case{1, 4.5f, 1.0f}, Case{1, -0.5f, 2.0f}, Case{0, 5.0f, 2.0f},
                               Case{0, -3.0f, 1.0f}, Case{2, 3.0f, 2.0f}, Case{2, 3.5f, 1.0f}, Case{3, 0.5f, 1.5f},
                               Case{3, 1.0f, 2.0f}})
        EXPECT_EQ(OffsetAt(rxCase.iSequence, rxCase.fTime), rxCase.fU)
            << "sequence " << rxCase.iSequence << " at " << rxCase.fTime;
}

TEST_F(Tevra_TextureAnimationTest, ASharedStateAdvancesOnceAFrameAndKeepsItsWrappedTime)
{
    TA* pxWater = TA::Find(Tevra_HashName("water"));
    ASSERT_TRUE(pxWater);
    TA::SetSequence(pxWater->m_xDefaultState, 1);
    pxWater->m_xDefaultState.m_fTime = 1.95f;
    Step();
    Tevra_Vector_2 xFirst;
    Tevra_Vector_2 xSecond;
    ASSERT_TRUE(TA::GetFrameOffset(Tevra_HashName("water"), nullptr, xFirst));
    ASSERT_TRUE(TA::GetFrameOffset(Tevra_HashName("water"), nullptr, xSecond));
    EXPECT_NEAR(pxWater->m_xDefaultState.m_fTime, 0.05f, 1e-5f) << "advanced by one frame time, wrapped";
    EXPECT_EQ(xFirst.x, 1.0f);
    EXPECT_EQ(xSecond.x, 1.0f);
    // Evaluated again after another state was asked for: still not advanced twice.
    Tevra_TextureAnimationState xOther;
    ASSERT_TRUE(TA::GetFrameOffset(Tevra_HashName("water"), &xOther, xFirst));
    ASSERT_TRUE(TA::GetFrameOffset(Tevra_HashName("water"), nullptr, xSecond));
    EXPECT_NEAR(pxWater->m_xDefaultState.m_fTime, 0.05f, 1e-5f);

    // The flags: the frame's set-flags added, its clear-flags taken away.
    u32 uFlags = 0x10;
    TA::GetFrameFlags(Tevra_HashName("water"), nullptr, uFlags);
    EXPECT_EQ(uFlags, 0x11u);
    Step();
    pxWater->m_xDefaultState.m_fTime = 1.0f;
    pxWater->m_xDefaultState.m_fSpeed = 0.0f;
    uFlags = 0x11;
    TA::GetFrameFlags(Tevra_HashName("water"), nullptr, uFlags);
    EXPECT_EQ(uFlags, 0x14u);

    // A new sequence restarts the time; the same one does not.
    TA::SetSequence(pxWater->m_xDefaultState, 1);
    EXPECT_EQ(pxWater->m_xDefaultState.m_fTime, 1.0f);
    TA::SetSequence(pxWater->m_xDefaultState, 2);
    EXPECT_EQ(pxWater->m_xDefaultState.m_fTime, 0.0f);
}

TEST_F(Tevra_TextureAnimationTest, NothingIsShownForASequenceOrAnIdThatDoesNotExist)
{
    Tevra_Vector_2 xOffset(7.0f, 7.0f);
    Tevra_TextureAnimationState xState;
    xState.m_iSequence = 4;
    {
        InputRefusalCapture xRefusals;
        EXPECT_FALSE(TA::GetFrameOffset(Tevra_HashName("water"), &xState, xOffset));
        EXPECT_TRUE(xRefusals.HasMessage("Invalid sequence index 4 being used for texture animation 'water'"));
    }
    EXPECT_FALSE(TA::GetFrameOffset(0, nullptr, xOffset));
    EXPECT_FALSE(TA::GetFrameOffset(Tevra_HashName("lava"), nullptr, xOffset));
    EXPECT_EQ(xOffset.x, 7.0f);
}

// Sequences that the frame lookup could not evaluate are refused with their chunk.
TEST_F(Tevra_TextureAnimationTest, SequencesThatCannotBeShownAreRefusedAtLoad)
{
    struct Case
    {
        const char* pcName;
        AC::TextureSequence xSequence;
        const char* pcMessage;
    };
    const Case axCases[] = {
        {"noframes", {1.0f, 0, {}}, "should contain at least one frame"},
        {"nolength", {0.0f, 0, {{0, 0, 0}}}, "need a duration above 0"},
        {"backwards", {-1.0f, 0, {{0, 0, 0}}}, "need a duration above 0"},
        {"samestart", {1.0f, TA::SEQUENCE_INTERPOLATE, {{0, 0, 0.0f}, {1, 1, 0.5f}, {2, 2, 0.5f}}}, "rising times"},
    };
    for (const Case& rxCase : axCases)
    {
        InputRefusalCapture xRefusals;
        Load({rxCase.pcName, {rxCase.xSequence}});
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcMessage)) << rxCase.pcName;
        EXPECT_EQ(TA::Find(Tevra_HashName(rxCase.pcName)), nullptr) << rxCase.pcName;
    }
    // Equal starts without blending are shown as they are; a name loaded already keeps the first.
    Load({"steps", {{1.0f, 0, {{1, 0, 0.0f}, {2, 0, 0.0f}}}}});
    ASSERT_TRUE(TA::Find(Tevra_HashName("steps")));
    AssertCapture xAsserts;
    Load({"WATER", {{1.0f, 0, {{9, 9, 0}}}}});
    EXPECT_EQ(OffsetAt(1, 5.0f), 2.0f);
    EXPECT_EQ(TA::GetNumberOfTextureAnimations(), 2u);
    EXPECT_EQ(xAsserts.Count(), 0u) << "the same name in another case is no clash";
}

TEST_F(Tevra_TextureAnimationTest, OlderVersionsCarryNoFrameFlags)
{
    AC::TextureAnimation xOld{"old", {{1.0f, 0, {{1, 1, 0, 0x8, 0x2}}}}};
    Load(xOld, 1);
    xOld.xName = "oldest";
    Load(xOld, 0);
    for (const char* pcName : {"old", "oldest"})
    {
        u32 uFlags = 0x2;
        TA::GetFrameFlags(Tevra_HashName(pcName), nullptr, uFlags);
        EXPECT_EQ(uFlags, 0x2u) << pcName;
    }
}

TEST_F(Tevra_TextureAnimationTest, TheServersMessageSetsTheSharedStateThroughTheNetwork)
{
    TA* pxWater = TA::Find(Tevra_HashName("water"));
    pxWater->m_xDefaultState.m_fTime = 1.5f;
    const auto Send = [](u32 uID, f32 fSpeed, u8 uSequence, u32 uSize) {
        Tevra_TextureAnimationStateData xData{uID, Tevra_TextureAnimationStateData::EncodeSpeed(fSpeed), uSequence};
        std::vector<u8> xBytes(Tevra_TextureAnimationStateData::SIZE + 1);
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        xData.Write(xWriter);
        Tevra_Message xMessage;
        xMessage.Describe(TEVRA_MSG_TEXTUREANIMATION_STATE, 0, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, 0.0f,
                          xBytes.data(), uSize, true);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0); // the host's, over the network
        Tevra_Network::HandleClientMessage(&xMessage);
    };
    Send(Tevra_HashName("water"), 2.504f, 2, Tevra_TextureAnimationStateData::SIZE);
    EXPECT_EQ(pxWater->m_xDefaultState.m_iSequence, 2);
    EXPECT_EQ(pxWater->m_xDefaultState.m_fTime, 0.0f);
    EXPECT_FLOAT_EQ(pxWater->m_xDefaultState.m_fSpeed, 2.5f);

    // Another size, or a sequence the texture animation lacks, is refused with the remote report; an unknown ID is
    // passed over.
    AssertCapture xAsserts;
    RemoteReportCapture xReports;
    Send(Tevra_HashName("water"), 1.0f, 1, Tevra_TextureAnimationStateData::SIZE + 1);
    EXPECT_TRUE(xReports.LastStartsWith("Invalid message size."));
    Send(Tevra_HashName("water"), 1.0f, 4, Tevra_TextureAnimationStateData::SIZE);
    EXPECT_TRUE(xReports.LastStartsWith("Texture animation state names a sequence the texture animation lacks"));
    EXPECT_EQ(xReports.Count(), 2u);
    Send(Tevra_HashName("lava"), 1.0f, 0, Tevra_TextureAnimationStateData::SIZE);
    EXPECT_EQ(xReports.Count(), 2u);
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_EQ(pxWater->m_xDefaultState.m_iSequence, 2);
    EXPECT_FLOAT_EQ(pxWater->m_xDefaultState.m_fSpeed, 2.5f);
}
