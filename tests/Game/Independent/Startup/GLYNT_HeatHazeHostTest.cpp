// The heat haze is the host's word: a client on the loopback network that sends the host 0x800D or 0x800E is
// refused by the sender check with its rate-limited report, and the host's haze stays where it was; the host's own
// word raises it.

#include "GameCoreTestSupport.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/SpecialFX/GLYNT_SFX_HeatHaze.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Support/LoopbackPeer.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using HeatHazeHost = GameCoreTest;

// The level's switches, as its glob chunk sets them.
void HeatHazeHostSetSwitches(u32 uSwitches)
{
    GLYNT_ContentChunks::GlobalParameters xParameters;
    xParameters.uSwitches = uSwitches;
    Tevra_ChunkWriter xWriter(false);
    ASSERT_TRUE(GLYNT_ContentChunks::WriteGlobalParameters(xWriter, xParameters, 5));
    xWriter.WriteEndMarker();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xWriter.GetSize()), xWriter.GetData().data());
    Tevra_Chunk_Header xHeader;
    ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
    ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_GlobalParameters::HEADER_BYTES));
    ASSERT_TRUE(GLYNT_GlobalParameters::ReadChunk(xStream, xHeader.m_iVersion));
    xStream.EndChunkRead(false);
}
} // namespace

TEST_F(HeatHazeHost, RefusesAClientsHeatHazeWords)
{
    WriteDemoLevel("Depot");
    GLYNT_Core::GetCoreData().SetNumLocalPlayers(1);
    HostGameOnLoopback();
    ASSERT_NO_FATAL_FAILURE(HeatHazeHostSetSwitches(GLYNT_GlobalParameters::SWITCH_HEAT_HAZE));
    GLYNT_SFX_HeatHaze::ResetLevels();
    TransportPeer xPeer(LoopbackAddress(0, 13, 1));
    ASSERT_TRUE(ConnectPeer(xPeer));
    const Tevra_Guid uPeer = xPeer.GetPlayerGuid();

    for (const u16 uId : {GLYNT_MSG_HEATHAZE_ON, GLYNT_MSG_HEATHAZE_OFF})
    {
        RemoteReportCapture xReports;
        ASSERT_TRUE(xPeer.SendMessage(uId, TEVRA_GUID_CLIENT, uPeer, {}, true));
        EXPECT_TRUE(RunUntil([&] { return xReports.Count() >= 1; }, 30)) << "message " << uId;
        EXPECT_TRUE(xReports.LastStartsWith("message " + std::to_string(uId) + " from machine 1"))
            << Tevra_NetTransport_System::GetLastRemoteReport();
        EXPECT_EQ(GLYNT_SFX_HeatHaze::GetTargetLevel(), 0.0f) << "message " << uId;
        EXPECT_EQ(GLYNT_SFX_HeatHaze::GetChangeLevelRate(), 0.0f) << "message " << uId;
    }

    // The host's own word goes through the same handler.
    Tevra_Message xOwn;
    xOwn.Describe(GLYNT_MSG_HEATHAZE_ON, 0, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, 0.0f, nullptr, 0, false);
    Tevra_MessageAccess::SetSourceMachine(&xOwn, 0);
    EXPECT_TRUE(GLYNT_Client::HandleMessage(&xOwn));
    EXPECT_EQ(GLYNT_SFX_HeatHaze::GetTargetLevel(), 1.0f);
    GLYNT_SFX_HeatHaze::ResetLevels();
}
