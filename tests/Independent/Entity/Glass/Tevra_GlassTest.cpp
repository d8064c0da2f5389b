// Glass: pane coordinates, damage and smashes with what the clients are told, the record and its size, the client
// half made by message 54 and copying its server half, the shattering, the line test and the drawing.

#include "../EntityTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Entity/Glass/Tevra_GlassMessages.h"
#include "Independent/Entity/Glass/Tevra_ServerEntity_Glass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/Tevra_PickupGlassRecords.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <cmath>
#include <cstring>

namespace
{
using Glass = Tevra_ServerEntity_Glass;
using ClientGlass = Tevra_ClientEntity_Glass;
// The server half and the client halves that messages have to find share this GUID, since messages
// are addressed by it.
constexpr Tevra_Guid GLASS = 100040;

// A pane 2 wide and 1 high standing in the x-y plane at (1, 0, 3), its normal along z.
Tevra_GlassRecord StandingPane()
{
    Tevra_GlassRecord xRecord;
    xRecord.m_xPane.m_fWidth = 2.0f;
    xRecord.m_xPane.m_fHeight = 1.0f;
    // The origin is a corner and not the centre. With the default orientation the pane covers x
    // 1..3 and y 0..1 at z = 3, and its centre is (2, 0.5, 3).
    xRecord.m_xPane.m_xOrigin = Tevra_Vector_3(1.0f, 0.0f, 3.0f);
    return xRecord;
}

// What the client halves of GLASS receive.
class ClientRecorder : public TestClientEntity
{
public:
    ClientRecorder() : TestClientEntity(GLASS) {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        // The bytes are copied because the message does not outlive its handling. Each message is
        // reported as handled and none reaches the base class, so the recorder never reacts to
        // what it receives.
        const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
        s_xReceived.push_back({pxMessage->GetMessageId(), puData ? std::vector<u8>(puData, puData + pxMessage->GetDataSize())
                                                                 : std::vector<u8>()});
        return true;
    }
    // Static, so the list can still be read after the recorder entity is gone; SetUp clears it for
    // each test.
    static inline std::vector<std::pair<u16, std::vector<u8>>> s_xReceived;
};

// The arguments of one call of the smash effect hook, kept so that a test can check them
// afterwards.
struct SmashSeen
{
    f32 fStrength, fU, fV;
    Tevra_Vector_3 xDirection;
    bool bWholePane;
};
std::vector<SmashSeen> s_xSmashes;

// Adds to the entity fixture the dynamics world that panes need for their blocks, and a hook that
// records smash effects instead of showing them.
class GlassTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        ClientRecorder::s_xReceived.clear();
        s_xSmashes.clear();
        ClientGlass::Hooks xHooks;
        xHooks.pfnSmashEffect = [](const ClientGlass&, f32 fStrength, f32 fU, f32 fV, const Tevra_Vector_3& xDirection,
                                   bool bWholePane) { s_xSmashes.push_back({fStrength, fU, fV, xDirection, bWholePane}); };
        ClientGlass::SetHooks(xHooks);
    }
    void TearDown() override
    {
        // Entities go first: a pane holds a block in the dynamics world, so that world and its
        // links have to be there until the entity system has shut down.
        EntityTest::TearDown();
        ClientGlass::SetHooks({});
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
    }
    static Glass* MakeGlass(Tevra_Guid uGuid)
    {
        Glass* pxGlass = TEVRA_NEW Glass(uGuid);
        pxGlass->SetRecord(StandingPane());
        // With a health of 10 the tests can tell damage that leaves the pane standing from damage
        // that smashes it.
        pxGlass->SetHealth(10.0f);
        return pxGlass;
    }
    // Hands a message straight to one entity, without the network and its checks on the sending
    // machine. Nobody else takes the message over, so it is freed here. Sender and recipient are
    // both the entity itself.
    static void Deliver(Tevra_Entity& rxEntity, u16 uMessageId, const std::vector<u8>& xData)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
        ASSERT_NE(pxMessage, nullptr);
        if (!xData.empty())
            std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        pxMessage->SetTo(rxEntity.GetGuid());
        pxMessage->SetFrom(rxEntity.GetGuid());
        rxEntity.HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
    }
    // Gives a record the exact bytes it has in a message. The length is always Record::SIZE, the
    // size the handlers insist on.
    template <class Record> static std::vector<u8> Bytes(const Record& xRecord)
    {
        std::vector<u8> xBytes(Record::SIZE);
        Tevra_RecordWriter xWriter(xBytes.data(), Record::SIZE);
        xRecord.Write(xWriter);
        return xBytes;
    }
};
} // namespace

// Pane coordinates along the pane's own axes, held to 0..1; an axis of size 0 gives 0.5.
TEST(GlassPaneTest, PaneCoordinatesAreClampedAndAZeroSizeGivesTheMiddle)
{
    Tevra_GlassPane xPane;
    xPane.m_fWidth = 4.0f;
    xPane.m_fHeight = 2.0f;
    xPane.m_xOrientation = Tevra_Matrix(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f); // width along -z
    xPane.m_xOrigin = Tevra_Vector_3(5.0f, 1.0f, 0.0f);
    struct Case
    {
        Tevra_Vector_3 xPoint;
        f32 fWidth;
        f32 fU, fV;
    };
    // The first point lies (0, 1, -1) from the origin. That is 1 of 4 along the width, which runs
    // along -z, and 1 of 2 along the height: 0.25 and 0.5. The second gives -3 / 4 and 8 / 2, held
    // to 0 and 1. The last repeats the first point with a width of 0, where a division is not
    // possible.
    const Case axCases[] = {
        {{5.0f, 2.0f, -1.0f}, 4.0f, 0.25f, 0.5f},
        {{5.0f, 9.0f, 3.0f}, 4.0f, 0.0f, 1.0f},
        {{5.0f, -9.0f, -30.0f}, 4.0f, 1.0f, 0.0f},
        {{5.0f, 2.0f, -1.0f}, 0.0f, 0.5f, 0.5f},
    };
    for (const Case& xCase : axCases)
    {
        xPane.m_fWidth = xCase.fWidth;
        // The start value of -1 lies outside 0..1, so a coordinate that was never written fails
        // the comparison.
        f32 fU = -1.0f, fV = -1.0f;
        xPane.ComputePaneCoordinates(xCase.xPoint, fU, fV);
        EXPECT_FLOAT_EQ(fU, xCase.fU) << xCase.xPoint.y;
        EXPECT_FLOAT_EQ(fV, xCase.fV) << xCase.xPoint.y;
    }
    xPane.m_fWidth = 4.0f;
    Tevra_Vector_3 axCorners[4];
    xPane.GetCorners(axCorners);
    // Corner 3 is the one opposite the origin: from (5, 1, 0) go 4 along -z and 2 along y.
    EXPECT_EQ(axCorners[3], Tevra_Vector_3(5.0f, 3.0f, -4.0f));
    EXPECT_EQ(xPane.GetCentre(), Tevra_Vector_3(5.0f, 2.0f, -2.0f));
}

// Damage to 0 smashes the pane once: one guaranteed message 9 of strength 0.05 along the normal, and the server
// half goes. Later smashes and damage send nothing.
TEST_F(GlassTest, DamageSmashesThePaneOnce)
{
    // The recorder takes the client half's place under the same GUID, so the message's bytes can
    // be read instead of being acted on.
    TEVRA_NEW ClientRecorder();
    Glass* pxGlass = MakeGlass(GLASS);
    ASSERT_NE(pxGlass->GetDynamicsBlock(), nullptr);
    // The block uses the collision panel inside the pane itself, so the panel has to live as long
    // as the block does.
    EXPECT_EQ(pxGlass->GetDynamicsBlock()->GetCollisionObject(), &pxGlass->GetCollisionPanel());
    EXPECT_EQ(pxGlass->GetCollisionPanel().GetBox().MaxX, 2.0f);
    // 10 - 4 leaves 6, so the pane still stands. The first 40 takes the health to 0, not to -34,
    // and smashes it; every later call finds a pane that is already going.
    pxGlass->ApplyDamage(4.0f);
    pxGlass->ApplyDamage(40.0f);
    pxGlass->ApplyDamage(40.0f);
    pxGlass->Smash(1.0f, false);
    pxGlass->BreakWithImpulse(Tevra_Vector_3(), 1.0f, Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    // Messages wait in the network until its update, so the recorder has nothing to show before
    // this call.
    Tevra_Network::Update();
    EXPECT_TRUE(pxGlass->IsDestroyPending());
    EXPECT_EQ(pxGlass->GetHealth(), 0.0f);
    ASSERT_EQ(ClientRecorder::s_xReceived.size(), 1u);
    EXPECT_EQ(ClientRecorder::s_xReceived[0].first, TEVRA_MSG_GLASS_SMASH);
    Tevra_GlassSmash xSmash;
    Tevra_RecordReader xReader(ClientRecorder::s_xReceived[0].second.data(), Tevra_GlassSmash::SIZE);
    ASSERT_TRUE(xSmash.Read(xReader));
    EXPECT_FLOAT_EQ(xSmash.m_fStrength, 0.05f);
    EXPECT_TRUE(xSmash.IsAlongNormal());
    // A smashed pane is only marked for destruction; the next frame removes it.
    Frame();
}

// The host's message 9 smashes with its data; another machine's is refused and so is one of the wrong size.
TEST_F(GlassTest, SmashMessageIsTheHostsOwnAndChecked)
{
    // Only a role with the external network can have a second machine to send from.
    StartNetwork(eRole::Host);
    const s32 iMachine = ConnectMachine();
    TEVRA_NEW ClientRecorder();
    Glass* pxGlass = MakeGlass(GLASS);
    {
        RemoteReportCapture xReports;
        // The message has its full length and names the pane itself as the sender, so the one
        // thing left to refuse is the machine it came from.
        FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_GLASS_SMASH, GLASS, GLASS, {0, 0, 0x80, 0x3F, 1, 0, 0, 0});
        Tevra_Network::Update();
        EXPECT_FALSE(pxGlass->IsDestroyPending());
        EXPECT_EQ(xReports.Count(), 1u);
    }
    {
        AssertCapture xCapture;
        // This one comes from the right sender, but its 3 bytes are too short for a strength and a
        // side.
        Deliver(*pxGlass, TEVRA_MSG_GLASS_SMASH, {0, 0, 0x80});
        EXPECT_TRUE(xCapture.HasMessage("glass smash of the wrong size"));
    }
    EXPECT_FALSE(pxGlass->IsDestroyPending());
    // Hide still reaches the physical object.
    Deliver(*pxGlass, TEVRA_MSG_HIDE, {});
    EXPECT_TRUE(pxGlass->GetObjectFlags() & Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_HIDDEN);
    Tevra_GlassSmash xSmash;
    xSmash.m_fStrength = 1.0f;
    // The same message ID with a full record is accepted, so the refusals above left the pane able
    // to react.
    Deliver(*pxGlass, TEVRA_MSG_GLASS_SMASH, Bytes(xSmash));
    EXPECT_TRUE(pxGlass->IsDestroyPending());
    Frame();
}

// The record: an empty name is the no-string word and 104 bytes; a name of 4 characters takes a word for its NUL;
// older versions have no glass value; unknown versions are refused whole.
TEST_F(GlassTest, RecordSizesNamesAndVersions)
{
    Glass* pxGlass = MakeGlass(GLASS);
    // 100 bytes come before the name, which is the last field, and an empty name takes one word:
    // 104.
    EXPECT_EQ(pxGlass->GetChunkBufferSize(), 104u);
    std::vector<u8> xBytes(pxGlass->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    pxGlass->WriteChunkBuffer(xOut);
    EXPECT_EQ(Tevra_ReadLE32(xBytes.data() + 100), 0x00FFFF00u);

    struct Case
    {
        const char* pcName;
        s32 iVersion;
        u32 uSize;
        s32 iValue;
        bool bRefused;
    };
    // A name takes its characters and a NUL, rounded up to whole words: "abc" needs 4 bytes,
    // "abcd" 5 and so 8, "glass1" 7 and so 8. That gives 104 or 108 bytes in all. Version 3 ends
    // up with a value of 0. The refused versions show the values of a new pane: no name, and a
    // glass value of 1.
    const Case axCases[] = {
        {"", 4, 104, 7, false},    {"abc", 4, 104, 7, false},  {"abcd", 4, 108, 7, false},
        {"glass1", 4, 108, 7, false}, {"abcd", 3, 108, 0, false}, {"abcd", 5, 104, 1, true},
        {"abcd", -2, 104, 1, true},
    };
    for (const Case& xCase : axCases)
    {
        Tevra_PickupGlassRecords::Glass xRecord;
        xRecord.iVersion = xCase.iVersion;
        xRecord.fWidth = 3.0f;
        xRecord.iGlassValue = 7;
        xRecord.xTextureName = xCase.pcName;
        const std::vector<u8> xIn = Tevra_PickupGlassRecords::Write(xRecord);
        // The first pane is still alive under GLASS, so the one that reads takes the next GUID.
        Glass* pxRead = TEVRA_NEW Glass(GLASS + 1);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xIn.size()), static_cast<const void*>(xIn.data()));
        {
            // Refused versions may assert, and the capture covers just the read, so an assertion
            // in the steps below would not be hidden.
            AssertCapture xCapture;
            pxRead->ReadChunkBuffer(xStream);
        }
        EXPECT_EQ(Tevra_EntityRecord::IsRefused(xStream), xCase.bRefused) << xCase.pcName << xCase.iVersion;
        EXPECT_EQ(pxRead->GetChunkBufferSize(), xCase.uSize) << xCase.pcName << xCase.iVersion;
        EXPECT_EQ(pxRead->GetRecord().m_iGlassValue, xCase.iValue) << xCase.pcName << xCase.iVersion;
        // A refused record changes nothing: the width stays at its default of 1 although the
        // record says 3.
        EXPECT_EQ(pxRead->GetPane().m_fWidth, xCase.bRefused ? 1.0f : 3.0f);
        if (!xCase.bRefused)
        {
            EXPECT_STREQ(pxRead->GetRecord().m_xTextureName.GetTextOrEmpty(), xCase.pcName);
            // The collision panel follows the width just read and does not keep the size from
            // construction.
            EXPECT_EQ(pxRead->GetCollisionPanel().GetBox().MaxX, 3.0f);
            // Written back as the current version, it is the writer's record of that version.
            std::vector<u8> xWritten(pxRead->GetChunkBufferSize());
            Tevra_Chunk_MemoryStream xBack(static_cast<u32>(xWritten.size()), static_cast<void*>(xWritten.data()));
            pxRead->WriteChunkBuffer(xBack);
            // Writing always uses version 4. A version 3 record therefore comes back as version 4
            // with the value 0 it was given on reading.
            xRecord.iVersion = 4;
            xRecord.iGlassValue = xCase.iValue;
            EXPECT_EQ(xWritten, Tevra_PickupGlassRecords::Write(xRecord)) << xCase.pcName << xCase.iVersion;
        }
        // The next round uses the same GUID, so this pane has to be gone before then.
        TEVRA_DELETE(pxRead);
    }
}

// Message 54 without a client half makes one, which copies the local server half; a server half that is missing
// leaves the pane as it was but the derived data is worked out again.
TEST_F(GlassTest, CopyMessageMakesTheClientHalfFromTheLocalServerHalf)
{
    Glass* pxGlass = MakeGlass(GLASS);
    Tevra_GlassRecord xRecord = StandingPane();
    // These values differ from those of a new pane, so finding them on the client half proves that
    // they were copied.
    xRecord.m_uColour = 0x11223344;
    xRecord.m_iGlassValue = 9;
    xRecord.m_afU[3] = 0.75f;
    pxGlass->SetRecord(xRecord);
    pxGlass->SendClientUpdate();
    pxGlass->SendClientUpdate(); // once
    Tevra_Network::Update();
    // The test makes no client half itself, so the one found here was created by the message.
    ClientGlass* pxClient = dynamic_cast<ClientGlass*>(Tevra_ClientEntity_PhysicalObject::FindEntity(GLASS));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetColour(), 0x11223344u);
    EXPECT_EQ(pxClient->GetGlassValue(), 9);
    EXPECT_EQ(pxClient->GetU(3), 0.75f);
    EXPECT_EQ(pxClient->GetCentre(), Tevra_Vector_3(2.0f, 0.5f, 3.0f));
    // The radius is half the diagonal of the 2 x 1 pane: the square root of 1 * 1 + 0.5 * 0.5 =
    // 1.25.
    EXPECT_NEAR(pxClient->GetRadius(), std::sqrt(1.25f), 1e-6f);
    EXPECT_EQ(pxClient->GetBoundingBox().MaxX, 3.0f);

    // Destroy only marks the server half; the frame removes it, so the copy message below finds
    // nothing to copy from.
    pxGlass->Destroy();
    Frame();
    Deliver(*pxClient, TEVRA_MSG_GLASS_COPYFROMSERVER, {});
    EXPECT_EQ(pxClient->GetColour(), 0x11223344u);
    EXPECT_EQ(pxClient->GetCentre(), Tevra_Vector_3(2.0f, 0.5f, 3.0f));
    // The client half does not go with its server half, so the test deletes it.
    TEVRA_DELETE(pxClient);
}

// Smash: the whole pane from its centre, along or against the normal; impulse break: from its point, in its
// direction. Either way the client half goes, and messages of the wrong size are refused.
TEST_F(GlassTest, ClientShattersOnSmashAndImpulseBreak)
{
    // Side 1 smashes along the normal and side 0 against it, which for this pane means +z and -z.
    for (u32 uSide : {1u, 0u})
    {
        ClientGlass* pxClient = TEVRA_NEW ClientGlass();
        pxClient->SetRecord(StandingPane());
        Tevra_GlassSmash xSmash;
        xSmash.m_fStrength = 0.5f;
        xSmash.m_uSide = uSide;
        // The break-at message must not bring the pane down; it is sent first so that the smash
        // after it is the only cause.
        Deliver(*pxClient, TEVRA_MSG_GLASS_BREAKAT, Bytes(Tevra_GlassBreakAt()));
        EXPECT_FALSE(pxClient->IsDestroyPending());
        Deliver(*pxClient, TEVRA_MSG_GLASS_SMASH, Bytes(xSmash));
        EXPECT_TRUE(pxClient->IsDestroyPending());
        ASSERT_EQ(s_xSmashes.size(), 1u);
        EXPECT_TRUE(s_xSmashes[0].bWholePane);
        // A smash gives no point of its own, so the effect starts in the middle of the pane.
        EXPECT_EQ(s_xSmashes[0].fU, 0.5f);
        EXPECT_EQ(s_xSmashes[0].xDirection, Tevra_Vector_3(0.0f, 0.0f, uSide ? 1.0f : -1.0f));
        Deliver(*pxClient, TEVRA_MSG_GLASS_SMASH, Bytes(xSmash)); // destroy-pending: nothing more
        EXPECT_EQ(s_xSmashes.size(), 1u);
        // The next round again expects exactly one effect, and the frame below removes the pane
        // that is now waiting for destruction.
        s_xSmashes.clear();
        Frame();
    }
    ClientGlass* pxClient = TEVRA_NEW ClientGlass();
    {
        AssertCapture xCapture;
        // One byte short: two pane coordinates, a strength and a direction are six floats, 24
        // bytes.
        Deliver(*pxClient, TEVRA_MSG_GLASS_BREAKWITHIMPULSE, std::vector<u8>(23));
        EXPECT_TRUE(xCapture.HasMessage("glass break of the wrong size"));
    }
    EXPECT_FALSE(pxClient->IsDestroyPending());
    Tevra_GlassBreakWithImpulse xBreak;
    xBreak.m_fU = 0.25f;
    xBreak.m_fV = 0.75f;
    xBreak.m_fStrength = 2.0f;
    xBreak.m_xDirection = Tevra_Vector_3(1.0f, 0.0f, 0.0f);
    Deliver(*pxClient, TEVRA_MSG_GLASS_BREAKWITHIMPULSE, Bytes(xBreak));
    EXPECT_TRUE(pxClient->IsDestroyPending());
    ASSERT_EQ(s_xSmashes.size(), 1u);
    // Unlike a smash, an impulse break passes on its own point, strength and direction, and does
    // not count as the whole pane.
    EXPECT_FALSE(s_xSmashes[0].bWholePane);
    EXPECT_EQ(s_xSmashes[0].fV, 0.75f);
    EXPECT_EQ(s_xSmashes[0].fStrength, 2.0f);
    Frame();
}

// A line through the pane hits it at its distance with a world normal; a nearer hit already found stays. The
// server half (the one a host without a local client offers the line to) answers exactly as the client half.
TEST_F(GlassTest, LineTestMeetsThePaneAndKeepsNearerHits)
{
    ClientGlass* pxClient = TEVRA_NEW ClientGlass();
    Tevra_GlassRecord xRecord = StandingPane();
    // A half turn about y, so the width now runs along -x. That is why the origin moves to x = 3:
    // the pane still covers x 1..3.
    xRecord.m_xPane.m_xOrientation = Tevra_Matrix(-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f); // facing -z
    xRecord.m_xPane.m_xOrigin = Tevra_Vector_3(3.0f, 0.0f, 3.0f);
    pxClient->SetRecord(xRecord);
    Tevra_LOS_Query xQuery;
    xQuery.Set(Tevra_Vector_3(2.0f, 0.5f, 10.0f), Tevra_Vector_3(0.0f, 0.0f, -1.0f), TEVRA_GUID_UNREGISTERED);
    Tevra_LOS_Result xResult;
    // Reset sets the distance that a hit has to beat, so 100 leaves room for the pane 7 away.
    xResult.Reset(100.0f);
    ASSERT_TRUE(pxClient->TestLineOfSight(xQuery, xResult));
    // The line starts at z = 10 and the pane stands at z = 3.
    EXPECT_NEAR(xResult.m_fDistance, 7.0f, 1e-5f);
    EXPECT_EQ(xResult.m_uEntity, pxClient->GetGuid());
    // The pane faces -z, but the line comes from the +z side; the normal reported points back
    // towards the start of the line.
    EXPECT_EQ(xResult.m_xNormal, Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(xResult.m_iPolygon, 4);

    Glass* pxServer = MakeGlass(GLASS);
    pxServer->SetRecord(xRecord);
    Tevra_LOS_Result xServerResult;
    xServerResult.Reset(100.0f);
    ASSERT_TRUE(pxServer->TestLineOfSight(xQuery, xServerResult));
    // No tolerance: both halves have to give the very same distance, not merely a close one.
    EXPECT_EQ(xServerResult.m_fDistance, xResult.m_fDistance);
    EXPECT_EQ(xServerResult.m_uEntity, GLASS);
    EXPECT_EQ(xServerResult.m_xNormal, xResult.m_xNormal);
    EXPECT_EQ(xServerResult.m_iPolygon, xResult.m_iPolygon);
    pxServer->SetObjectFlags(pxServer->GetObjectFlags() | Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_REMOVED);
    // Without the reset the old distance of 7 would already rule out a second hit at 7, and the
    // check would say nothing about the removed flag.
    xServerResult.Reset(100.0f);
    EXPECT_FALSE(pxServer->TestLineOfSight(xQuery, xServerResult));
    TEVRA_DELETE(pxServer);

    // A limit of 5 stands for a nearer hit that was already found; the pane at 7 must not replace
    // it.
    xResult.Reset(5.0f);
    EXPECT_FALSE(pxClient->TestLineOfSight(xQuery, xResult));
    // Same height and direction, but x = 9 lies outside the pane's 1..3.
    xQuery.Set(Tevra_Vector_3(9.0f, 0.5f, 10.0f), Tevra_Vector_3(0.0f, 0.0f, -1.0f), TEVRA_GUID_UNREGISTERED);
    xResult.Reset(100.0f);
    EXPECT_FALSE(pxClient->TestLineOfSight(xQuery, xResult)); // beside the pane
    TEVRA_DELETE(pxClient);
}

namespace
{
// The client's drawing needs a level: one module, a floor and a ceiling over 0..10 x 0..10.
class GlassRenderTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Entity_System::Init();
        // The camera table and the module linking switch are global. SetUp brings them to a known
        // state with camera 0 alone, and TearDown puts them back.
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetActive(true);
        Tevra_Camera::SetProjectionVertical(1.0f, 1.0f);
        Tevra_Module_System::SetModuleLinking(false);
        ClientGlass::Hooks xHooks;
        // Records the camera mask of each pane drawn, so an empty list means that nothing was
        // drawn.
        xHooks.pfnDrawPane = [](const ClientGlass&, u32 uMask) { s_xDrawn.push_back(uMask); };
        ClientGlass::SetHooks(xHooks);
        s_xDrawn.clear();
    }
    void TearDown() override
    {
        // Taken down in the opposite order to SetUp: the entity system goes before the list pools,
        // and the collision world last.
        ClientGlass::SetHooks({});
        Tevra_Module_System::SetModuleLinking(true);
        Tevra_Camera::ResetTable();
        Tevra_Entity_System::Shutdown();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    static inline std::vector<u32> s_xDrawn;
};
} // namespace

// Drawn for a camera that sees it inside a module; outside every module, never.
TEST_F(GlassRenderTest, PaneIsDrawnOnlyInsideAModuleTheCameraSees)
{
    Tevra_ChunkWriter xChunks(false);
    ASSERT_TRUE(Tevra_CollisionChunks::WriteEnvironment(
        xChunks, MakeLevel({Tevra_BoundingBox(0.0f, 10.0f, 9.0f, 10.0f, 0.0f, 10.0f),
                            Tevra_BoundingBox(0.0f, 10.0f, -1.0f, 0.0f, 0.0f, 10.0f)},
                           false)));
    // A single module without links to any other.
    Tevra_RenderChunks::WriteModuleLinks(xChunks, {{}});
    ASSERT_TRUE(LoadChunks(xChunks));
    Tevra_Camera::SetPosition(Tevra_Vector_3(2.0f, 0.5f, -5.0f)); // looking along +z at the pane
    // Has to follow the camera's move, since the module index is worked out from the current
    // position.
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    ClientGlass* pxInside = TEVRA_NEW ClientGlass();
    pxInside->SetRecord(StandingPane());
    pxInside->Render();
    // Bit 0 stands for camera 0, the only camera that sees the pane.
    EXPECT_EQ(s_xDrawn, (std::vector<u32>{1u}));

    Tevra_GlassRecord xOutside = StandingPane();
    // Still straight ahead of the camera, but at z = 30, outside the module's 0..10. So it is the
    // missing module, not the view, that keeps it from being drawn.
    xOutside.m_xPane.m_xOrigin = Tevra_Vector_3(1.0f, 0.0f, 30.0f);
    ClientGlass* pxOutside = TEVRA_NEW ClientGlass();
    pxOutside->SetRecord(xOutside);
    s_xDrawn.clear();
    pxOutside->Render();
    EXPECT_TRUE(s_xDrawn.empty());
    EXPECT_EQ(pxOutside->GetLastCameraMask(), 0u);

    // Behind the camera: not drawn either.
    Tevra_Camera::SetPosition(Tevra_Vector_3(2.0f, 0.5f, 8.0f));
    pxInside->Render();
    EXPECT_TRUE(s_xDrawn.empty());
    TEVRA_DELETE(pxInside);
    TEVRA_DELETE(pxOutside);
}

// With the renderer's hooks in place, panes rendered while the queue is open wait in it and come back farthest
// first, each to its own pane drawing.
TEST_F(GlassRenderTest, QueuedPanesDrawFarthestFirstThroughTheirPanes)
{
    // The installs below replace hooks that every test shares, so the current ones are kept here
    // and put back at the end.
    const Tevra_SortedRender::Hooks xQueueHooks = Tevra_SortedRender::GetHooks();
    const Tevra_Hierarchy_Render::Hooks xHierarchyHooks = Tevra_Hierarchy_Render::GetHooks();
    Tevra_Render::InstallRendererHooks();
    Tevra_EngineLinks::InstallRenderLinks();
    Tevra_Entity_System::SetRenderPassHooks(nullptr, nullptr);
    ClientGlass::Hooks xHooks;
    // Records the z of the pane's centre instead of the mask, so the list tells which pane was
    // drawn and when.
    xHooks.pfnDrawPane = [](const ClientGlass& rxGlass, u32) {
        s_xDrawn.push_back(static_cast<u32>(rxGlass.GetCentre().z));
    };
    ClientGlass::SetHooks(xHooks);

    ClientGlass* apxPanes[2] = {TEVRA_NEW ClientGlass(), TEVRA_NEW ClientGlass()};
    for (u32 u = 0; u < 2; ++u)
    {
        Tevra_GlassRecord xRecord = StandingPane();
        // The nearer pane is queued first, so the expected order of 7 and then 3 cannot come from
        // the order of adding.
        xRecord.m_xPane.m_xOrigin.z = u == 0 ? 3.0f : 7.0f;
        apxPanes[u]->SetRecord(xRecord);
    }
    Tevra_SortedRender::Begin();
    for (ClientGlass* pxPane : apxPanes)
        Tevra_SortedRender::AddGlass(pxPane, 1u);
    // AddGlass only queues; the drawing happens in End. Back to front is the order that
    // see-through surfaces need to blend correctly.
    EXPECT_TRUE(s_xDrawn.empty());
    EXPECT_TRUE(Tevra_SortedRender::End());
    EXPECT_EQ(s_xDrawn, (std::vector<u32>{7u, 3u}));

    // The queue was given pointers to the panes, so they may be deleted only after End has drawn
    // them.
    for (ClientGlass* pxPane : apxPanes)
        TEVRA_DELETE(pxPane);
    Tevra_SortedRender::SetHooks(xQueueHooks);
    Tevra_Hierarchy_Render::SetHooks(xHierarchyHooks);
}
