// Beams: the table's limit, travel and fading, advancing, who sees a beam, IDs across levels, and the beam
// message on both sides: what the host sends, and what a machine accepts.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/SpecialFX/Tevra_Beam.h"
#include "Independent/SpecialFX/Tevra_BeamCreateData.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// SetUp registers a tile under this key, and the template and the messages name the tile by it.
constexpr u32 TILE_KEY = 0x1234ABCD;
// The fake clock in nanoseconds. Frame moves it, so beams age by exact steps whatever the speed of
// the machine.
u64 s_uCounter = 0;

u64 Counter()
{
    return s_uCounter;
}

// Runs one frame of the given length. The seconds are rounded to whole nanoseconds, 0.125 giving
// 125000000, and the timers are updated before the beams because the beams read the new frame
// time.
void Frame(f32 fSeconds)
{
    s_uCounter += static_cast<u64>(static_cast<f64>(fSeconds) * 1e9 + 0.5);
    Tevra_Timers::UpdateFrameTime();
    Tevra_Beam_System::Update();
}

// Network::Start wants a handler for each side. These two accept any message, since the beam
// message has an engine handler of its own.
bool ServerHandler(Tevra_Message*)
{
    return true;
}
bool ClientHandler(Tevra_Message*)
{
    return true;
}

// Gives each test a controlled clock, one beam tile, an empty beam table and a template with easy
// numbers. Tests create beams directly, or pack them into message bytes and pass those to the
// handler as if they had arrived.
class Tevra_Beam_SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_uCounter = 1000000000u;
        // The override is set before the timers start, so that their first reading already comes
        // from the fake clock.
        Tevra_PlatformClock::SetCounterOverride(&Counter);
        Tevra_Timers::Initialise();
        Tevra_Camera::ResetTable();
        Tevra_TiledTextureManagement::ReleaseAllTiles();
        Tevra_TextureTile xTile;
        xTile.m_iTextureIndex = 3;
        xTile.m_fU0 = 0.0f;
        xTile.m_fV0 = 0.25f;
        xTile.m_fU1 = 1.0f;
        xTile.m_fV1 = 0.5f;
        // The tile has to be in the table before InitialiseTemplates below, which turns the
        // template's tile key into a local handle. Without it the handle stays INVALID_TILE and no
        // beam can be made.
        ASSERT_GE(Tevra_TiledTextureManagement::AddTile(TILE_KEY, xTile), 0);
        Tevra_Beam_System::ResetLevel();
        m_xTemplate.m_fWidthFullLife = 0.04f;
        m_xTemplate.m_fWidthEndOfLife = 0.02f;
        // Equal start and end speeds keep a beam's length constant, and a fade rate of 1 takes a
        // life of 1 to zero in one second.
        m_xTemplate.m_fStartSpeed = 100.0f;
        m_xTemplate.m_fEndSpeed = 100.0f;
        m_xTemplate.m_fFadeRate = 1.0f;
        m_xTemplate.m_uTileKey = TILE_KEY;
        for (u32 u = 0; u < 4; ++u)
        {
            m_xTemplate.m_afStartColourFullLife[u] = 0.8f;
            m_xTemplate.m_afEndColourFullLife[u] = 0.4f;
        }
        Tevra_Beam_System::InitialiseTemplates(&m_xTemplate, 1);
        ASSERT_NE(m_xTemplate.iTileHandle, Tevra_BeamTemplate::INVALID_TILE);
    }
    void TearDown() override
    {
        // Most tests here do not start the network, so it is stopped only where one did.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_Beam_System::ResetLevel();
        Tevra_TiledTextureManagement::ReleaseAllTiles();
        Tevra_Camera::ResetTable();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
        Tevra_Timers::Shutdown();
    }

    // By default the beam is 10 long and runs along z, so distance travelled can be read straight
    // from m_xStart.z.
    Tevra_Beam* Create(const Tevra_Vector_3& xStart = {0.0f, 0.0f, 0.0f}, const Tevra_Vector_3& xEnd = {0.0f, 0.0f, 10.0f})
    {
        return Tevra_Beam_System::CreateBeam(xStart, xEnd, m_xTemplate);
    }

    // Packs the data as the sender would. The writer is limited to the proper size, so any extra
    // bytes stay zero behind a valid record and make the message too long.
    static std::vector<u8> MessageBytes(const Tevra_BeamCreateData& xData, u32 uExtra = 0)
    {
        std::vector<u8> xBytes(Tevra_BeamCreateData::BYTES + uExtra, 0);
        Tevra_RecordWriter xWriter(xBytes.data(), Tevra_BeamCreateData::BYTES);
        xData.Write(xWriter);
        return xBytes;
    }

    Tevra_BeamCreateData MessageData() const
    {
        Tevra_BeamCreateData xData;
        xData.m_xStart = {1.0f, 2.0f, 3.0f};
        xData.m_xEnd = {1.0f, 2.0f, 13.0f};
        xData.m_xTemplate = m_xTemplate;
        xData.m_xTemplate.iTileHandle = 4000; // the sender's handle means nothing here
        // Differs from the template's rate of 1, so a test can tell which of the two the received
        // beam uses.
        xData.m_fFadeRate = 0.5f;
        return xData;
    }

    // Hands the handler a message made on this machine with the bytes as its data.
    static bool Handle(std::vector<u8>& rxBytes)
    {
        Tevra_Message xMessage;
        // The length comes from the vector, so a test that grows or shrinks it changes the size
        // the handler sees.
        xMessage.Describe(TEVRA_MSG_BEAM_CREATE, 0, TEVRA_GUID_CLIENT, 1000, 0.0f, rxBytes.data(),
                          static_cast<u32>(rxBytes.size()), false);
        return Tevra_Beam_System::HandleBeamMessage(&xMessage);
    }

    // GoogleTest builds a new fixture for each test, and TearDown empties the beam table before
    // this member is destroyed, so no beam outlasts the template it was made from.
    Tevra_BeamTemplate m_xTemplate;
};
} // namespace

TEST_F(Tevra_Beam_SystemTest, TheTableHoldsSixtyFourBeamsAndTakesANewOneWhenOneExpires)
{
    for (u32 u = 0; u < TEVRA_MAX_NO_OF_BEAMS; ++u)
        ASSERT_NE(Create(), nullptr) << u;
    {
        // The capture covers just the one refused call, so an unexpected assert later in the test
        // is not swallowed.
        AssertCapture xAsserts;
        EXPECT_EQ(Create(), nullptr);
        EXPECT_TRUE(xAsserts.HasMessage("Too many beams!"));
    }
    // At this rate 0.05 s costs 100 * 0.05 = 5 of life and ends the beam, while the others lose
    // 0.05 and live on. Taking one from the middle shows that a gap anywhere in the table can be
    // used again.
    Tevra_Beam_System::GetBeamAt(10)->m_fFadeRate = 100.0f;
    Frame(0.05f);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), TEVRA_MAX_NO_OF_BEAMS - 1);
    EXPECT_NE(Create(), nullptr);
}

TEST_F(Tevra_Beam_SystemTest, ABeamTravelsAtItsSpeedKeepsItsLengthAndFadesOutAfterOneSecond)
{
    Tevra_Beam* pxBeam = Create();
    ASSERT_NE(pxBeam, nullptr);
    const u32 uID = pxBeam->m_uBeamID;
    // Six steps of 0.125 make 0.75 s: the start moves 100 * 0.75 = 75 and the life falls to 0.25.
    // The step is a power of two, so the sums carry no rounding error.
    for (u32 u = 0; u < 6; ++u)
        Frame(0.125f);
    ASSERT_EQ(Tevra_Beam_System::FindBeam(uID), pxBeam);
    EXPECT_FLOAT_EQ(pxBeam->m_xStart.z, 75.0f);
    EXPECT_FLOAT_EQ(pxBeam->m_fLength, 10.0f);
    EXPECT_FLOAT_EQ(pxBeam->m_fLife, 0.25f);
    f32 fStart = 0.0f, fEnd = 0.0f;
    pxBeam->GetWidths(fStart, fEnd);
    // The width follows the life: 0.02 + (0.04 - 0.02) * 0.25 = 0.025.
    EXPECT_FLOAT_EQ(fStart, 0.025f) << "a quarter of the way from the end width to the full width";
    Frame(0.125f);
    Frame(0.125f);
    // After eight frames the life is exactly zero, which already ends the beam. The check goes by
    // ID because the pointer no longer stands for a live beam.
    EXPECT_EQ(Tevra_Beam_System::FindBeam(uID), nullptr);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 0u);
}

TEST_F(Tevra_Beam_SystemTest, AdvancingABeamReplacesTheFrameTimeOfItsNextUpdate)
{
    Tevra_Beam* pxBeam = Create();
    const u32 uID = pxBeam->m_uBeamID;
    // The two advances add up to 0.5 s and take the place of the 0.1 s frame. Life is therefore 1
    // - 0.5 = 0.5 and not 0.4, and the start is at 100 * 0.5 = 50.
    Tevra_Beam_System::AdvanceBeam(uID, 0.25f);
    Tevra_Beam_System::AdvanceBeam(uID, 0.25f);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(pxBeam->m_fLife, 0.5f);
    EXPECT_FLOAT_EQ(pxBeam->m_xStart.z, 50.0f);
    Frame(0.125f);
    EXPECT_FLOAT_EQ(pxBeam->m_fLife, 0.375f) << "then the frame time again";
}

TEST_F(Tevra_Beam_SystemTest, ACameraSeesABeamUnlessItIsHiddenFromItOrMeantForAnother)
{
    Tevra_Beam* pxBeam = Create();
    struct Case
    {
        Tevra_Guid uViewer;
        Tevra_Guid uHiddenFrom;
        bool bHidden;
        Tevra_Guid uCameraIgnore;
        bool bSeen;
    };
    // A beam with a viewer set is seen just by the camera carrying that ID, one hidden from an ID
    // is unseen by that camera, and m_bHidden hides it even when neither is set. UNREGISTERED
    // means that the field sets no limit.
    const Case axCases[] = {
        {TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, false, 0, true},
        {TEVRA_GUID_UNREGISTERED, 1000, false, 1000, false}, // the firer's own tracer
        {TEVRA_GUID_UNREGISTERED, 1000, false, 1001, true},
        {1001, TEVRA_GUID_UNREGISTERED, false, 1001, true},
        {1001, TEVRA_GUID_UNREGISTERED, false, 1000, false},
        {TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, true, 0, false},
    };
    for (const Case& rxCase : axCases)
    {
        // One beam serves all the cases, so each pass writes all three fields and nothing is left
        // from the case before.
        pxBeam->m_uViewerGuid = rxCase.uViewer;
        pxBeam->m_uHiddenFromGuid = rxCase.uHiddenFrom;
        pxBeam->m_bHidden = rxCase.bHidden;
        EXPECT_EQ(Tevra_Beam_System::IsVisibleTo(*pxBeam, rxCase.uCameraIgnore), rxCase.bSeen)
            << rxCase.uViewer << " " << rxCase.uHiddenFrom << " " << rxCase.uCameraIgnore;
    }
}

// IDs are never handed out twice: an ID kept over a level reset names nothing in the new level.
TEST_F(Tevra_Beam_SystemTest, AnIdFromAnEarlierLevelNeverNamesABeamOfThisOne)
{
    const u32 uOld = Create()->m_uBeamID;
    Tevra_Beam_System::ResetLevel();
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 0u);
    Tevra_Beam* pxNew = Create();
    ASSERT_NE(pxNew, nullptr);
    EXPECT_GT(pxNew->m_uBeamID, uOld);
    // An ID that names no beam is ignored. The count of 1 shows that the old ID did not reach the
    // new beam, even if that beam uses the same place in the table.
    Tevra_Beam_System::DestroyBeam(uOld);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 1u);
    Tevra_Beam_System::DestroyBeam(pxNew->m_uBeamID);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 0u);
}

TEST_F(Tevra_Beam_SystemTest, BeamsAreRefusedForZeroLengthAndForATemplateWithoutATile)
{
    AssertCapture xAsserts;
    // The ends are 0.0005 apart, so very short beams count as zero length too and not just those
    // with equal ends.
    EXPECT_EQ(Create({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0005f}), nullptr);
    EXPECT_TRUE(xAsserts.HasMessage("zero length beam"));
    Tevra_BeamTemplate xUntiled = m_xTemplate;
    xUntiled.iTileHandle = Tevra_BeamTemplate::INVALID_TILE;
    // Clearing the earlier assert lets the count of zero prove that a template without a tile is
    // refused with no report.
    xAsserts.Clear();
    EXPECT_EQ(Tevra_Beam_System::CreateBeam({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, xUntiled), nullptr);
    EXPECT_EQ(xAsserts.Count(), 0u) << "silently";

    // The missing tile is reported here, once, when the templates are set up. That is why
    // CreateBeam can stay silent about it later.
    Tevra_BeamTemplate xUnknown;
    xUnknown.m_uTileKey = 0xDEAD;
    Tevra_Beam_System::InitialiseTemplates(&xUnknown, 1);
    EXPECT_TRUE(xAsserts.HasMessage("Failed to find tile info for tile with hash ID 0x0000DEAD"));
    EXPECT_EQ(xUnknown.iTileHandle, Tevra_BeamTemplate::INVALID_TILE);
}

// A received beam owns a copy of the template: the message's buffer is gone once handled.
TEST_F(Tevra_Beam_SystemTest, AReceivedBeamKeepsItsOwnTemplateAndFindsItsTileByKey)
{
    std::vector<u8> xBytes = MessageBytes(MessageData());
    ASSERT_TRUE(Handle(xBytes));
    ASSERT_EQ(Tevra_Beam_System::GetNumBeams(), 1u);
    Tevra_Beam* pxBeam = Tevra_Beam_System::GetBeamAt(0);
    std::fill(xBytes.begin(), xBytes.end(), 0xFF); // the pool reuses the message
    // The pointer must lead to the beam's own copy. Had it led into the message, the floats
    // checked below would now be read from bytes of 0xFF, which are not numbers.
    ASSERT_EQ(pxBeam->m_pxTemplate, &pxBeam->m_xOwnTemplate);
    // The message carried handle 4000, which belongs to the sender. The matching local handle
    // shows that the tile was looked up again by its key.
    EXPECT_EQ(pxBeam->m_pxTemplate->iTileHandle, m_xTemplate.iTileHandle);
    EXPECT_FLOAT_EQ(pxBeam->m_pxTemplate->m_fStartSpeed, 100.0f);
    EXPECT_FLOAT_EQ(pxBeam->m_fFadeRate, 0.5f);
    EXPECT_FLOAT_EQ(pxBeam->m_fLength, 10.0f);
}

// The three bad messages arrive in turn, and the beam count at the end covers them all, including
// the short one, which has no message check of its own.
TEST_F(Tevra_Beam_SystemTest, ABeamMessageOfTheWrongSizeOrNamingNoTileMakesNoBeamAndIsReported)
{
    AssertCapture xAsserts;
    std::vector<u8> xLong = MessageBytes(MessageData(), 4);
    Handle(xLong);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid message size."));
    std::vector<u8> xShort = MessageBytes(MessageData());
    xShort.resize(116);
    Handle(xShort);
    Tevra_BeamCreateData xUnknownTile = MessageData();
    // The size is right this time, so the message passes that check and fails on the tile key
    // alone.
    xUnknownTile.m_xTemplate.m_uTileKey = 0xBADBAD;
    std::vector<u8> xUnknown = MessageBytes(xUnknownTile);
    xAsserts.Clear();
    Handle(xUnknown);
    EXPECT_TRUE(xAsserts.HasMessage("names no beam tile"));
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 0u);
}

// What the beam table would assert on is the sender's fault when the host sends it: refused with the remote report.
TEST_F(Tevra_Beam_SystemTest, AHostsZeroLengthBeamOrOneTooManyIsRefusedWithTheRemoteReport)
{
    AssertCapture xAsserts;
    RemoteReportCapture xReports;
    // Unlike Handle, this marks the message as coming from machine 0, so a refusal is reported
    // against the sender and not raised as a local assert.
    const auto FromHost = [](std::vector<u8>& rxBytes) {
        Tevra_Message xMessage;
        xMessage.Describe(TEVRA_MSG_BEAM_CREATE, 0, TEVRA_GUID_CLIENT, 1000, 0.0f, rxBytes.data(),
                          static_cast<u32>(rxBytes.size()), false);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        return Tevra_Beam_System::HandleBeamMessage(&xMessage);
    };
    Tevra_BeamCreateData xZero = MessageData();
    xZero.m_xEnd = xZero.m_xStart;
    std::vector<u8> xBytes = MessageBytes(xZero);
    FromHost(xBytes);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 0u);
    EXPECT_TRUE(xReports.LastStartsWith("beam message with a zero length beam"));

    xBytes = MessageBytes(MessageData());
    // The same bytes can be sent again and again, as beams in the same place do not exclude one
    // another.
    for (u32 u = 0; u < TEVRA_MAX_NO_OF_BEAMS; ++u)
        FromHost(xBytes);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), TEVRA_MAX_NO_OF_BEAMS);
    // The zero length beam has already left a report, so the count is compared with this value to
    // show that the extra beam adds exactly one.
    const u32 uReportsBefore = xReports.Count();
    FromHost(xBytes);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), TEVRA_MAX_NO_OF_BEAMS);
    EXPECT_EQ(xReports.Count(), uReportsBefore + 1);
    EXPECT_TRUE(xReports.LastStartsWith("beam message past the most beams"));
    // Covers the whole test: neither the zero length beam nor the one too many reached the beam
    // table's own asserts.
    EXPECT_EQ(xAsserts.Count(), 0u);
}

// The host's beam reaches every machine but the sender's; a client's beam message is refused by the host.
TEST_F(Tevra_Beam_SystemTest, OnlyTheHostSendsBeams)
{
    FakeNetworkTransport xTransport;
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_BEAM_CREATE, &Tevra_Beam_System::HandleBeamMessage);
    ASSERT_TRUE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 1, 8, 4, nullptr));
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0); // player 1001
    Tevra_Network::FlushPending();
    // Drops the traffic from the connection, so that what is looked at below was sent after this
    // point.
    xTransport.Clear();

    // Player 1000 is on the host's own machine and the connected machine has player 1001. The beam
    // therefore goes out to that machine and makes none here.
    Tevra_Beam_System::SendCreateBeam({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, m_xTemplate, 1000, 0.0f);
    Tevra_Network::FlushPending();
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 0u) << "the sender's own machine draws its beam itself";
    u32 uSent = 0;
    for (const FakeSentMessage& rxMessage : xTransport.m_xMessages)
        if (rxMessage.uMessageId == TEVRA_MSG_BEAM_CREATE)
        {
            ++uSent;
            EXPECT_EQ(rxMessage.uMachine, static_cast<u32>(iMachine));
            EXPECT_EQ(rxMessage.xData.size(), Tevra_BeamCreateData::BYTES);
        }
    EXPECT_EQ(uSent, 1u);
    // This ID belongs to no player, so no machine is left out. The local beam exists as soon as
    // the call returns, with no flush before the check.
    Tevra_Beam_System::SendCreateBeam({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, m_xTemplate, 200000, 0.0f);
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 1u) << "an entity's beam: the host's client draws it too";

    RemoteReportCapture xReports;
    // The bytes are those of a valid beam, so it is the sender that gets this message refused, not
    // its contents.
    FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_BEAM_CREATE, TEVRA_GUID_ALLOTHERCLIENTS, 1001,
                MessageBytes(MessageData()));
    Tevra_Network::Update();
    EXPECT_EQ(Tevra_Beam_System::GetNumBeams(), 1u);
    EXPECT_GE(xReports.Count(), 1u);
    // The handler table is global and would otherwise keep this entry for later tests.
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_BEAM_CREATE, nullptr);
}

// The ribbon lies across the view with a point one width beyond each end; a beam pointing at the camera is drawn
// as two squares facing it.
TEST_F(Tevra_Beam_SystemTest, TheRibbonFacesTheCameraAndTurnsIntoSquaresEndOn)
{
    // The beam crosses the view at right angles, 5 in front of the camera, which makes its length
    // lie along x and its width along y.
    Tevra_Beam* pxBeam = Create({-1.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 5.0f});
    Tevra_TextureTile xTile;
    xTile.m_fU0 = 0.0f;
    xTile.m_fV0 = 0.25f;
    xTile.m_fU1 = 1.0f;
    xTile.m_fV1 = 0.5f;
    const Tevra_Platform_Beam::Shape xAcross = Tevra_Platform_Beam::BuildShape(*pxBeam, {0.0f, 0.0f, 0.0f},
                                                                                {0.0f, 0.0f, 1.0f}, xTile);
    EXPECT_FALSE(xAcross.bEndOn);
    EXPECT_NEAR(xAcross.axVertices[0].x, -1.04f, 1e-5f) << "the start's point, one width before it";
    // The end point also lies 0.04 out, not 0.02: the smaller template width belongs to the end of
    // the beam's life, not to its far end, and this beam is new.
    EXPECT_NEAR(xAcross.axVertices[5].x, 1.04f, 1e-5f);
    EXPECT_NEAR(std::fabs(xAcross.axVertices[1].y), 0.04f, 1e-5f) << "the sides across the view";
    // Halfway between the tile's two rows, (0.25 + 0.5) / 2 = 0.375.
    EXPECT_FLOAT_EQ(xAcross.axVertices[1].v, 0.375f) << "the tile's middle row";
    // The start colour is 0.8 * 255 = 204, or 0xCC, and the end colour 0.4 * 255 = 102, or 0x66.
    // All four channels are equal, so the check does not depend on their order.
    EXPECT_EQ(xAcross.axVertices[0].uColour, 0xCCCCCCCCu);
    EXPECT_EQ(xAcross.axVertices[5].uColour, 0x66666666u);

    // This beam runs straight along the line of sight, so there is no direction across both the
    // beam and the view to widen it in. The first four vertices form the square at the start and
    // the next four the one at the end.
    Tevra_Beam* pxEndOn = Create({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 8.0f});
    const Tevra_Platform_Beam::Shape xEndOn = Tevra_Platform_Beam::BuildShape(*pxEndOn, {0.0f, 0.0f, 0.0f},
                                                                               {0.0f, 0.0f, 1.0f}, xTile);
    EXPECT_TRUE(xEndOn.bEndOn);
    for (u32 u = 0; u < 4; ++u)
    {
        EXPECT_FLOAT_EQ(xEndOn.axVertices[u].z, 5.0f);
        EXPECT_FLOAT_EQ(xEndOn.axVertices[4 + u].z, 8.0f);
        // Exactly at the camera the beam gives no side of its own; the squares still have their size.
        EXPECT_NEAR(std::hypot(xEndOn.axVertices[u].x, xEndOn.axVertices[u].y), 0.04f, 1e-5f) << u;
    }
}
