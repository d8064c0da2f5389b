// The texture-animation control: the level's messages choose the sequence and the speed it broadcasts as message
// 81; a control without an animation warns and stays quiet; short messages and other machines' are refused; the
// record round-trips and refuses other versions.

#include "LogicTestSupport.h"

#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Effects/Tevra_ServerEntity_EnvTextureAnimControl.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_LightWriter.h"

#include <bit>

namespace
{
using Control = Tevra_ServerEntity_EnvTextureAnimControl;
// The version test builds its refused record at CONTROL + 1, so that guid has to stay free as
// well.
constexpr Tevra_Guid CONTROL = 100500;
// Not zero, because a control built with hash 0 counts as having no animation. The same value must
// come back as the broadcast's m_uTextureAnimationID.
constexpr u32 STRIPES = 0x57A1;

// Kept outside the fixture because the handler is a plain function with no fixture to reach. It
// outlives each test, so it is emptied before every use.
std::vector<Tevra_TextureAnimationStateData> s_xBroadcast;
bool Record81(Tevra_Message* pxMessage)
{
    Tevra_TextureAnimationStateData xData;
    // A message that cannot be read is left out of the list, so it shows up as a missing broadcast
    // in the size checks.
    if (Tevra_ReadMessageData(*pxMessage, xData))
        s_xBroadcast.push_back(xData);
    return true;
}

class EnvTextureAnimControlTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        s_xBroadcast.clear();
        // Installed after the base set-up and removed before the base tear-down, so the handler
        // does not stay registered for a later test.
        Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_TEXTUREANIMATION_STATE, Record81);
    }
    void TearDown() override
    {
        Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_TEXTUREANIMATION_STATE, nullptr);
        LogicTest::TearDown();
    }
    // The starting sequence 2 and speed 0.5 are relied on below: the first broadcast case expects
    // the untouched sequence 2, and the refusal test expects both values to survive.
    Control* MakeControl(u32 uAnimHash, Tevra_Guid uGuid = CONTROL)
    {
        Tevra_LightWriter::TextureAnimationControl xRecord;
        xRecord.uAnimHash = uAnimHash;
        xRecord.uSequence = 2;
        xRecord.fSpeed = 0.5f;
        return BuildServer<Control>(uGuid, TevraEntityClass_EnvTextureAnimControl, Tevra_LightWriter::Write(xRecord));
    }
    // Twelve bytes: flags, sequence and the raw bits of the speed, each a little-endian 32-bit
    // word. The size test cuts or extends this form.
    static std::vector<u8> Message(u32 uFlags, u32 uSequence, f32 fSpeed)
    {
        return LittleEndian32({uFlags, uSequence, std::bit_cast<u32>(fSpeed)});
    }
    // The control's broadcast now, as the periodic updates send it.
    Tevra_TextureAnimationStateData Broadcast(Control& rxControl)
    {
        // Emptied first so that the count of 1 covers this update alone. SendClientUpdate sends
        // the state and Network::Update delivers it to Record81.
        s_xBroadcast.clear();
        rxControl.SendClientUpdate();
        Tevra_Network::Update();
        EXPECT_EQ(s_xBroadcast.size(), 1u);
        // EXPECT_EQ does not stop the test, so an empty list returns a default record here instead
        // of calling back() on nothing.
        return s_xBroadcast.empty() ? Tevra_TextureAnimationStateData() : s_xBroadcast.back();
    }
};
} // namespace

TEST_F(EnvTextureAnimControlTest, TheLevelsMessagesChooseWhatIsBroadcast)
{
    Control* pxControl = MakeControl(STRIPES);
    ASSERT_NE(pxControl, nullptr);
    EXPECT_TRUE(RoundTrips(CONTROL));
    // Looked up again by guid, so nothing below depends on the old pointer surviving the round
    // trip.
    pxControl = dynamic_cast<Control*>(Tevra_Entity_System::FindServerEntity(CONTROL));
    ASSERT_NE(pxControl, nullptr);

    // Flags bit 1 alone changes only the speed; bit 0 only the sequence. Speed x 100 rounded; the sequence's low
    // 8 bits.
    const struct
    {
        // The cases run in order on one control and build on each other. Speed 1.234 is sent as
        // 123 with the sequence still 2; flag 1 then turns sequence 300 into 300 - 256 = 44 while
        // the speed stays at -50 from the case before.
        u32 uFlags;
        u32 uSequence;
        f32 fSpeed;
        s16 iSentSpeed;
        u8 uSentSequence;
    } axCases[] = {
        {2, 9, 1.234f, 123, 2}, {2, 9, -0.5f, -50, 2}, {1, 300, 7.0f, -50, 44}, {3, 5, 2.0f, 200, 5},
    };
    for (const auto& rxCase : axCases)
    {
        Send(CONTROL, TEVRA_MSG_TEXTUREANIMATION, Message(rxCase.uFlags, rxCase.uSequence, rxCase.fSpeed));
        Tevra_Network::Update();
        const Tevra_TextureAnimationStateData xSent = Broadcast(*pxControl);
        EXPECT_EQ(xSent.m_uTextureAnimationID, STRIPES);
        EXPECT_EQ(xSent.m_iSpeedPercent, rxCase.iSentSpeed) << rxCase.fSpeed;
        EXPECT_EQ(xSent.m_uSequence, rxCase.uSentSequence) << rxCase.uSequence;
    }
}

TEST_F(EnvTextureAnimControlTest, WithoutAnAnimationItWarnsAndNeverBroadcasts)
{
    Control* pxControl = MakeControl(0);
    ASSERT_NE(pxControl, nullptr);
    InputRefusalCapture xCapture;
    Send(CONTROL, TEVRA_MSG_TEXTUREANIMATION, Message(3, 1, 2.0f));
    Tevra_Network::Update();
    EXPECT_TRUE(xCapture.HasMessage("is recieving messages, but doesn't have a texture anim assigned"));
    // The warning does not stop the message from being applied: the speed still changes from 0.5
    // to 2. What a missing animation holds back is the broadcast.
    EXPECT_EQ(pxControl->GetSpeed(), 2.0f);
    s_xBroadcast.clear();
    pxControl->SendClientUpdate();
    Tevra_Network::Update();
    EXPECT_TRUE(s_xBroadcast.empty());
}

TEST_F(EnvTextureAnimControlTest, ShortMessagesAndUnknownVersionsAreRefused)
{
    Control* pxControl = MakeControl(STRIPES);
    ASSERT_NE(pxControl, nullptr);
    // The host's own logic sending the wrong size is a fault of this program: it is asserted, and nothing is read.
    for (const std::size_t uSize : {std::size_t{0}, std::size_t{8}, std::size_t{16}})
    {
        AssertCapture xAsserts;
        std::vector<u8> xData = Message(3, 7, 9.0f);
        // Zero and 8 bytes cut the 12-byte message short, while 16 pads it with zeros, so a
        // message that is too long is refused like a short one.
        xData.resize(uSize);
        Send(CONTROL, TEVRA_MSG_TEXTUREANIMATION, xData);
        Tevra_Network::Update();
        EXPECT_TRUE(xAsserts.HasMessage("serious error. data size has changed")) << uSize;
        // The message carried 7 and 9.0, so even a partly applied one would show against the
        // starting values.
        EXPECT_EQ(pxControl->GetSequence(), 2u) << uSize;
        EXPECT_EQ(pxControl->GetSpeed(), 0.5f);
    }

    InputRefusalCapture xCapture;
    Tevra_LightWriter::TextureAnimationControl xRecord;
    xRecord.iVersion = 1;
    // Built under a guid of its own, because the control made above would otherwise satisfy the
    // lookup that must find nothing.
    Build(CONTROL + 1, TevraEntityClass_EnvTextureAnimControl, Tevra_LightWriter::Write(xRecord));
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(CONTROL + 1), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Unknown chunk version"));
}
