// The wind kinds: the wind each gives at a point on the server and, from its updates, on the client; sources sum;
// inactive ones give nothing; a point source's radius never set divides by nothing; records round-trip and refuse
// other versions; client updates of the wrong size are refused.

#include "EntityTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Wind/Tevra_ClientEntity_Wind.h"
#include "Independent/Entity/Wind/Tevra_ServerEntity_Wind.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_WindWriter.h"

#include <cmath>

namespace
{
// Base of the GUIDs used here; a test that needs several sources at once counts up from it (WIND +
// 1, WIND + 2), so each keeps its own address for messages and client updates.
constexpr Tevra_Guid WIND = 100600;

class WindTest : public EntityTest
{
protected:
    // Builds a server source the way a level does, by writing the record to bytes and letting the
    // constructor read them back. Gives null when the record is refused, so a caller expecting
    // success has to check the pointer before using it.
    template <class T, class Record> T* MakeServer(Tevra_Guid uGuid, const Record& xRecord)
    {
        const std::vector<u8> xBytes = Tevra_WindWriter::Write(xRecord);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        T* pxWind = TEVRA_NEW T(uGuid, xStream);
        // A constructor cannot return failure, so the refusal is read from the stream afterwards.
        // The object exists by then and has to be destroyed before null is returned.
        if (Tevra_EntityRecord::IsRefused(xStream))
        {
            pxWind->Destroy();
            return nullptr;
        }
        return pxWind;
    }
    // The client half of a wind entity, told the server half's state as the periodic updates tell it.
    Tevra_ClientEntity_WindSource* MakeClient(Tevra_ServerEntity_WindSource& rxServer, Tevra_WindUpdate::eKind eKind)
    {
        // The constructor takes only the kind, so the GUID shared with the server half is handed
        // over through this pending value. It is reset right after construction, or a client
        // entity created later could pick up the same GUID.
        Tevra_Entity_System::SetPendingClientGuid(rxServer.GetGuid());
        auto* pxClient = TEVRA_NEW Tevra_ClientEntity_WindSource(eKind);
        Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
        // The client must already exist here: the update is addressed to its GUID, and the network
        // update that follows delivers it.
        rxServer.SendClientUpdate();
        Tevra_Network::Update();
        return pxClient;
    }
    static void ExpectWind(const Tevra_Vector_3& xWind, const Tevra_Vector_3& xExpected, const char* pcWhere)
    {
        EXPECT_NEAR(xWind.x, xExpected.x, 1e-5f) << pcWhere;
        EXPECT_NEAR(xWind.y, xExpected.y, 1e-5f) << pcWhere;
        EXPECT_NEAR(xWind.z, xExpected.z, 1e-5f) << pcWhere;
    }
};
} // namespace

TEST_F(WindTest, APointSourceBlowsOutwardWithinItsRadiusOnBothHalves)
{
    auto* pxPoint = TEVRA_NEW Tevra_ServerEntity_PointWindSource(WIND);
    pxPoint->SetStrength(1.0f);
    pxPoint->SetRadius(2.0f);
    Tevra_ClientEntity_WindSource* pxClient = MakeClient(*pxPoint, Tevra_WindUpdate::POINT);
    // The expected values fit strength * (1 - distance² / radius²): at distance 1 with radius 2
    // that is 1 * (1 - 1/4) = 0.75, pointing away from the centre. At distance 2 it reaches zero,
    // and at 3 it must stay zero rather than turn negative and blow inward.
    const struct
    {
        Tevra_Vector_3 xAt;
        Tevra_Vector_3 xWind;
    } axCases[] = {
        {{1.0f, 0.0f, 0.0f}, {0.75f, 0.0f, 0.0f}}, {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -0.75f}},
        {{2.0f, 0.0f, 0.0f}, {}},                  {{3.0f, 0.0f, 0.0f}, {}},
    };
    for (const auto& rxCase : axCases)
    {
        ExpectWind(pxPoint->GetWind(rxCase.xAt), rxCase.xWind, "server");
        ExpectWind(pxClient->GetWind(rxCase.xAt), rxCase.xWind, "client");
    }

    // A radius never set: both halves keep the squared radius at 1e-5 and give finite wind.
    auto* pxUnset = TEVRA_NEW Tevra_ServerEntity_PointWindSource(WIND + 1);
    pxUnset->SetStrength(1.0f);
    Tevra_ClientEntity_WindSource* pxUnsetClient = MakeClient(*pxUnset, Tevra_WindUpdate::POINT);
    EXPECT_FLOAT_EQ(pxUnsetClient->GetInverseRadiusSquared(), 1.0f / 1e-5f);
    // The three points are the centre itself, where there is no outward direction to normalise,
    // one inside the tiny radius (0.001² = 1e-6, below 1e-5), and one far outside it.
    for (const Tevra_Vector_3& xAt : {Tevra_Vector_3(), Tevra_Vector_3(0.001f, 0.0f, 0.0f), Tevra_Vector_3(1.0f, 0.0f, 0.0f)})
        for (const Tevra_Vector_3& xWind : {pxUnset->GetWind(xAt), pxUnsetClient->GetWind(xAt)})
            EXPECT_TRUE(std::isfinite(xWind.x) && std::isfinite(xWind.y) && std::isfinite(xWind.z));
}

TEST_F(WindTest, SourcesSumAVolumeBlowsInsideItsBoxAndInactiveOnesGiveNothing)
{
    // No direction is set, so this source relies on the writer's default, which the expected
    // values show to be +x.
    Tevra_WindWriter::DirectionalSource xEast;
    xEast.xWind.fStrength = 2.0f;
    Tevra_WindWriter::DirectionalSource xNorth = xEast;
    xNorth.afDirection = {0.0f, 0.0f, 1.0f};
    auto* pxEast = MakeServer<Tevra_ServerEntity_DirectionalWindSource>(WIND, xEast);
    auto* pxNorth = MakeServer<Tevra_ServerEntity_DirectionalWindSource>(WIND + 1, xNorth);
    auto* pxPoint = TEVRA_NEW Tevra_ServerEntity_PointWindSource(WIND + 2);
    ASSERT_NE(pxEast, nullptr);
    ASSERT_NE(pxNorth, nullptr);
    pxPoint->SetStrength(1.0f);
    pxPoint->SetRadius(2.0f);
    // x is 2 from the east source plus 0.75 from the point source at distance 1; z is 2 from the
    // north source. This is checked before the volume is created, since another source could add
    // to the sum.
    ExpectWind(Tevra_ServerEntity_WindSource::GetWindAt({1.0f, 0.0f, 0.0f}), {2.75f, 0.0f, 2.0f}, "sum");
    // The returned pointers are not needed: the static GetWindAt below finds the client sources by
    // itself.
    MakeClient(*pxEast, Tevra_WindUpdate::DIRECTIONAL);
    MakeClient(*pxNorth, Tevra_WindUpdate::DIRECTIONAL);
    MakeClient(*pxPoint, Tevra_WindUpdate::POINT);
    ExpectWind(Tevra_ClientEntity_WindSource::GetWindAt({1.0f, 0.0f, 0.0f}), {2.75f, 0.0f, 2.0f}, "client sum");

    // The volume: on its face, and just outside.
    Tevra_WindWriter::DirectionalVolume xVolume;
    xVolume.xSource = xEast;
    auto* pxVolume = MakeServer<Tevra_ServerEntity_DirectionalWindVolume>(WIND + 3, xVolume);
    ASSERT_NE(pxVolume, nullptr);
    Tevra_ClientEntity_WindSource* pxVolumeClient = MakeClient(*pxVolume, Tevra_WindUpdate::VOLUME);
    // The point lies exactly on the box's x = 1 face, which counts as inside; a thousandth further
    // out gives nothing.
    ExpectWind(pxVolume->GetWind({1.0f, 0.5f, -1.0f}), {2.0f, 0.0f, 0.0f}, "face");
    ExpectWind(pxVolume->GetWind({1.001f, 0.5f, -1.0f}), {}, "outside");
    ExpectWind(pxVolumeClient->GetWind({1.0f, 0.5f, -1.0f}), {2.0f, 0.0f, 0.0f}, "client face");
    ExpectWind(pxVolumeClient->GetWind({1.001f, 0.5f, -1.0f}), {}, "client outside");

    // The north source, updated last, is the global wind until it is switched off.
    Frame();
    ExpectWind(Tevra_ServerEntity_WindSource::GetGlobalDirectionalWind(), {0.0f, 0.0f, 2.0f}, "global");
    // No frame runs between this message and the checks, so switching off has to clear the global
    // wind itself instead of leaving it to a later update. The result is zero even though the east
    // source is still active.
    SendTestMessage(WIND + 1, WIND + 1, TEVRA_MSG_DEACTIVATE);
    Tevra_Network::Update();
    ExpectWind(pxNorth->GetWind({}), {}, "inactive");
    ExpectWind(Tevra_ServerEntity_WindSource::GetGlobalDirectionalWind(), {}, "inactive global");
}

TEST_F(WindTest, WithoutVariationNothingChangesAndRecordsRoundTrip)
{
    Tevra_WindWriter::DirectionalSource xSteady;
    xSteady.xWind.fStrength = 3.0f;
    xSteady.afVariation = {0.0f, 0.0f, 3.0f, 3.0f};
    auto* pxSteady = MakeServer<Tevra_ServerEntity_DirectionalWindSource>(WIND, xSteady);
    ASSERT_NE(pxSteady, nullptr);
    // 20 frames of 33 ms give about 0.66 s of game time in which a variation could show.
    for (u32 u = 0; u < 20; ++u)
        Frame(33);
    ExpectWind(pxSteady->GetWind({}), {3.0f, 0.0f, 0.0f}, "steady");

    // The buffer gets its full size first because the stream writes straight into it. Tell() then
    // proves that the announced size is exactly what was written, and the byte comparison that
    // running the frames left the saved state unchanged.
    std::vector<u8> xSaved(pxSteady->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
    pxSteady->WriteChunkBuffer(xOut);
    EXPECT_EQ(static_cast<u32>(xOut.Tell()), xSaved.size());
    EXPECT_EQ(xSaved, Tevra_WindWriter::Write(xSteady));

    // Versions the readers do not know are refused whole.
    Tevra_WindWriter::DirectionalVolume xVolume;
    // One unknown version sits in the volume's own record, the other in the wind part nested
    // inside a source, so both version checks are exercised, each with its own message.
    xVolume.iVersion = 1;
    Tevra_WindWriter::DirectionalSource xSource;
    xSource.xWind.iVersion = 2;
    InputRefusalCapture xCapture;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((MakeServer<Tevra_ServerEntity_DirectionalWindVolume>(WIND + 1, xVolume)), nullptr);
    EXPECT_EQ((MakeServer<Tevra_ServerEntity_DirectionalWindSource>(WIND + 2, xSource)), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Unrecognised chunk version"));
    EXPECT_TRUE(xCapture.HasMessage("Unrecognised chunk buffer version"));

    // A client update of another kind's size is refused and changes nothing.
    auto* pxPoint = TEVRA_NEW Tevra_ServerEntity_PointWindSource(WIND + 3);
    pxPoint->SetRadius(2.0f);
    Tevra_ClientEntity_WindSource* pxClient = MakeClient(*pxPoint, Tevra_WindUpdate::POINT);
    AssertCapture xAsserts;
    // The payload is left unfilled, since the size alone must get the message refused.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, 32, 0);
    ASSERT_NE(pxMessage, nullptr);
    pxMessage->SetFrom(WIND + 3);
    pxMessage->SetTo(WIND + 3);
    // Handed directly to the client instead of going through the network, which is why the sender
    // and receiver are set by hand and the test frees the message itself.
    pxClient->HandleMessage(pxMessage);
    Tevra_Network::FreeMessage(pxMessage);
    EXPECT_TRUE(xAsserts.HasMessage("wind update of the wrong size"));
    // Still 2² = 4 from the valid update that MakeClient delivered.
    EXPECT_FLOAT_EQ(pxClient->GetRadiusSquared(), 4.0f);
}
