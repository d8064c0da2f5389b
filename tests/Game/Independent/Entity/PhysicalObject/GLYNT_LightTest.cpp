// The game's lamps: the record's versions, the photon and corona a client keeps from the host's data, a lamp shot
// out going dark everywhere, a late joiner's dark lamp, and records of the wrong size refused.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_DestructibleLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_DestructibleLight.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Light/Tevra_Photon.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace
{
using LightRecord = GLYNT_LevelObjectRecords::DestructibleLight;
using ServerLight = GLYNT_ServerEntity_DestructibleLight;
using ClientLight = GLYNT_ClientEntity_DestructibleLight;

constexpr Tevra_Guid LAMP = 100300;
constexpr u32 LAMP_SHAPE = 0x6001;
constexpr u32 BROKEN_LAMP = 0x6002;

class LightTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        Tevra_Photon::Initialise();
        // The lamp's shape breaks into its destroyed model.
        Tevra_ServerEntity_PhysicalObject::FragmentHooks xFragments;
        xFragments.pfnGetFragmentType = [](u32 uShape, u32& ruType) {
            ruType = 1;
            return uShape == LAMP_SHAPE;
        };
        xFragments.pfnGetMainFragmentShape = [](u32) { return BROKEN_LAMP; };
        Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(xFragments);
    }
    void TearDown() override
    {
        Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(Tevra_ServerEntity_PhysicalObject::FragmentHooks());
        LevelObjectTest::TearDown();
        Tevra_Photon::Shutdown();
    }

    static LightRecord Record(s32 iEngineVersion = 5)
    {
        LightRecord xRecord;
        xRecord.xEngine.iVersion = iEngineVersion;
        xRecord.xEngine.fRange = 12.0f;
        xRecord.xEngine.afColour[0] = 255.0f;
        xRecord.xEngine.afColour[1] = 200.0f;
        xRecord.xEngine.afColour[2] = 100.0f;
        xRecord.xEngine.fBrightness = 255.0f;
        xRecord.xEngine.xLightBox = Tevra_BoundingBox(-1.0f, 1.0f, -2.0f, 2.0f, -3.0f, 3.0f);
        xRecord.xEngine.fCoronaSize = 0.75f;
        xRecord.xEngine.uCoronaTexture = 0xC0C0;
        xRecord.xEngine.uFlags = 0xF;
        xRecord.xStatic.xPhysical.xEngine.m_uShapeID = LAMP_SHAPE;
        xRecord.xStatic.xPhysical.xEngine.m_fHealth = 10.0f;
        xRecord.xStatic.xPhysical.xEngine.m_bDamageable = true;
        xRecord.xStatic.xPhysical.xEngine.m_xPosition = Tevra_Vector_3(2.0f, -3.0f, 4.0f);
        return xRecord;
    }
    static ServerLight* MakeLight(const LightRecord& xRecord, Tevra_Guid uGuid = LAMP)
    {
        return dynamic_cast<ServerLight*>(
            Make(ServerLight::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
    }
    // The server lamp and its client half, made as a joining client's create request makes it.
    static ClientLight* Join(ServerLight& rxServer)
    {
        rxServer.WriteCreateMessage(1000);
        return dynamic_cast<ClientLight*>(Tevra_Entity_System::FindClientEntity(rxServer.GetGuid()));
    }
    static GLYNT_DamageRecord Damage(f32 fAmount)
    {
        GLYNT_DamageRecord xDamage;
        xDamage.m_fAmount = fAmount;
        xDamage.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
        xDamage.m_uAttacker = 1000;
        return xDamage;
    }
};
} // namespace

TEST_F(LightTest, EveryVersionOfTheLightsPartLoadsAndSavesAsTheNewest)
{
    // Older parts hold fewer fields and flag bits; versions 1 and 2 may hold colours in 0..1.
    const struct
    {
        s32 iVersion;
        f32 fColour;     // written, all three components
        f32 fRed;        // read
        f32 fBrightness; // read (1: the default)
        u32 uFlags;      // read from 0xF
        f32 fCorona;     // read (0.5: the default)
    } axCases[] = {
        {0, 0.5f, 0.5f, 1.0f, 0x0, 0.5f},    {1, 0.5f, 127.5f, 1.0f, 0x1, 0.5f}, {2, 0.5f, 127.5f, 255.0f, 0x1, 0.5f},
        {2, 200.0f, 200.0f, 255.0f, 0x1, 0.5f}, {3, 0.5f, 0.5f, 255.0f, 0x3, 0.5f}, {4, 0.5f, 0.5f, 255.0f, 0x7, 0.75f},
        {5, 0.5f, 0.5f, 255.0f, 0xF, 0.75f},
    };
    Tevra_Guid uGuid = LAMP;
    for (const auto& rxCase : axCases)
    {
        LightRecord xRecord = Record(rxCase.iVersion);
        for (f32& rfComponent : xRecord.xEngine.afColour)
            rfComponent = rxCase.fColour;
        ServerLight* pxLight = MakeLight(xRecord, ++uGuid);
        ASSERT_NE(pxLight, nullptr) << "version " << rxCase.iVersion;
        const Tevra_LightParameters& rxLight = pxLight->GetLight();
        EXPECT_FLOAT_EQ(rxLight.m_fRed, rxCase.fRed) << "version " << rxCase.iVersion;
        EXPECT_FLOAT_EQ(rxLight.m_fBlue, rxCase.fRed);
        EXPECT_FLOAT_EQ(rxLight.m_fRange, 12.0f);
        EXPECT_FLOAT_EQ(rxLight.m_fBrightness, rxCase.fBrightness);
        EXPECT_EQ(rxLight.m_uLightFlags, rxCase.uFlags);
        EXPECT_FLOAT_EQ(rxLight.m_fCoronaSize, rxCase.fCorona);

        // Saved as the newest, which loads back the same.
        const std::vector<u8> xSaved = Save(*pxLight);
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xSaved.size()), static_cast<const void*>(xSaved.data()));
        ServerLight* pxCopy = dynamic_cast<ServerLight*>(ServerLight::CreateFromChunk(uGuid + 100, xIn));
        ASSERT_NE(pxCopy, nullptr);
        EXPECT_EQ(Save(*pxCopy), xSaved);
    }
}

TEST_F(LightTest, UnknownVersionsAreRefusedAndALampWithoutAModelStopsNothing)
{
    for (const auto& [iGameVersion, iEngineVersion] : {std::pair{1, 5}, std::pair{0, 6}, std::pair{0, -1}})
    {
        InputRefusalCapture xCapture;
        LightRecord xRecord = Record(iEngineVersion);
        xRecord.iVersion = iGameVersion;
        EXPECT_EQ(MakeLight(xRecord), nullptr) << iGameVersion << " / " << iEngineVersion;
        EXPECT_GT(xCapture.Count(), 0u);
    }

    ServerLight* pxModel = MakeLight(Record());
    ASSERT_NE(pxModel, nullptr);
    ASSERT_NE(pxModel->GetDynamicsBlock(), nullptr);
    EXPECT_FALSE(pxModel->GetDynamicsBlock()->IsExcluded());
    LightRecord xBare = Record();
    xBare.xStatic.xPhysical.xEngine.m_uShapeID = 0;
    ServerLight* pxBare = MakeLight(xBare, LAMP + 1);
    ASSERT_NE(pxBare, nullptr);
    EXPECT_TRUE(pxBare->GetDynamicsBlock()->IsExcluded());
}

TEST_F(LightTest, AClientsPhotonAndCoronaFollowTheHostsLightData)
{
    // Brightness 255 gives half the colour, 0 black; the box flag limits the photon to the light box.
    for (const f32 fBrightness : {255.0f, 0.0f})
    {
        LightRecord xRecord = Record();
        xRecord.xEngine.fBrightness = fBrightness;
        const Tevra_Guid uGuid = fBrightness > 0.0f ? LAMP : LAMP + 1;
        ServerLight* pxServer = MakeLight(xRecord, uGuid);
        ASSERT_NE(pxServer, nullptr);
        ClientLight* pxClient = Join(*pxServer);
        ASSERT_NE(pxClient, nullptr);
        const Tevra_Photon* pxPhoton = pxClient->GetPhoton();
        ASSERT_NE(pxPhoton, nullptr);
        const f32 fHalf = fBrightness / 510.0f;
        EXPECT_FLOAT_EQ(pxPhoton->m_fRed, 255.0f * fHalf);
        EXPECT_FLOAT_EQ(pxPhoton->m_fGreen, 200.0f * fHalf);
        EXPECT_FLOAT_EQ(pxPhoton->m_fBlue, 100.0f * fHalf);
        EXPECT_FLOAT_EQ(pxPhoton->m_fRange, 12.0f);
        EXPECT_EQ(pxPhoton->m_xPos, Tevra_Vector_3(2.0f, -3.0f, 4.0f));
        EXPECT_EQ(pxPhoton->m_uFlags, Tevra_Photon::FLAG_ACTIVE | Tevra_Photon::FLAG_CLIP_BOX |
                                          Tevra_Photon::FLAG_SKIP_WITHOUT_STATIC);
        EXPECT_FLOAT_EQ(pxPhoton->m_xClipBox.MaxZ, 3.0f);
        const auto& rxCorona = pxClient->GetCorona();
        EXPECT_TRUE(rxCorona.m_bActive);
        EXPECT_FLOAT_EQ(rxCorona.m_fSize, 0.75f);
        EXPECT_EQ(rxCorona.m_uTexture, 0xC0C0u);
        EXPECT_FLOAT_EQ(rxCorona.m_xColour.x, fBrightness > 0.0f ? 1.0f : 0.0f);
    }

    // An update that drops the corona flag takes the corona away; the photon stays.
    ServerLight* pxServer = dynamic_cast<ServerLight*>(Tevra_Entity_System::FindServerEntity(LAMP));
    ClientLight* pxClient = dynamic_cast<ClientLight*>(Tevra_Entity_System::FindClientEntity(LAMP));
    pxServer->GetLight().m_uLightFlags = Tevra_LightParameters::LIGHT_FLAG_BOX;
    Tick(100);
    pxServer->SendClientUpdate();
    EXPECT_FALSE(pxClient->GetCorona().m_bActive);
    ASSERT_NE(pxClient->GetPhoton(), nullptr);
    EXPECT_EQ(pxClient->GetPhoton()->m_uFlags, Tevra_Photon::FLAG_ACTIVE | Tevra_Photon::FLAG_CLIP_BOX);
}

TEST_F(LightTest, ALampShotOutGoesDarkAndALateJoinerNeverLightsIt)
{
    ServerLight* pxServer = MakeLight(Record());
    ClientLight* pxClient = Join(*pxServer);
    ASSERT_NE(pxClient, nullptr);
    ASSERT_NE(pxClient->GetPhoton(), nullptr);
    const u32 uPhotons = Tevra_Photon::GetNumberOfDynamicPhotons();

    Tick(100);
    pxServer->ApplyDamage(Damage(50.0f));
    EXPECT_FLOAT_EQ(pxServer->GetHealth(), 0.0f);
    pxServer->SendClientUpdate();
    const SentMessage& rxLast = s_xSent.back();
    EXPECT_EQ(rxLast.uId, TEVRA_MSG_CLIENTUPDATE);
    EXPECT_TRUE(rxLast.bGuaranteed);
    EXPECT_EQ(pxClient->GetPhoton(), nullptr);
    EXPECT_EQ(pxClient->GetShapeID(), BROKEN_LAMP);
    pxClient->Update();
    EXPECT_FALSE(pxClient->GetCorona().m_bActive);
    EXPECT_EQ(Tevra_Photon::GetNumberOfDynamicPhotons(), uPhotons - 1);

    // Joining after it was shot: no photon ever; the corona the create data brought goes with the first frame.
    ServerLight* pxLate = MakeLight(Record(), LAMP + 1);
    pxLate->ApplyDamage(Damage(50.0f));
    ClientLight* pxLateClient = Join(*pxLate);
    ASSERT_NE(pxLateClient, nullptr);
    EXPECT_EQ(pxLateClient->GetPhoton(), nullptr);
    EXPECT_TRUE(pxLateClient->IsReplaced());
    EXPECT_EQ(pxLateClient->GetShapeID(), BROKEN_LAMP);
    pxLateClient->Update();
    EXPECT_FALSE(pxLateClient->GetCorona().m_bActive);
}

TEST_F(LightTest, RecordsOfTheWrongSizeAreRefusedAndChangeNothing)
{
    ServerLight* pxServer = MakeLight(Record());
    ClientLight* pxClient = Join(*pxServer);
    ASSERT_NE(pxClient, nullptr);
    const f32 fRed = pxClient->GetPhoton()->m_fRed;
    for (const u16 uId : {static_cast<u16>(TEVRA_MSG_CLIENTUPDATE), static_cast<u16>(GLYNT_MSG_CLIENTCREATE)})
        for (const u32 uSize : {GLYNT_Light_UpdateData::SIZE - 1, GLYNT_Light_CreateData::SIZE + 1})
        {
            AssertCapture xCapture;
            Deliver(*pxClient, uId, std::vector<u8>(uSize, 0xFF), 50.0f, TevraEntityClass_DestructibleLight);
            EXPECT_TRUE(xCapture.HasMessage("of the wrong size")) << uId << " / " << uSize;
        }
    EXPECT_FLOAT_EQ(pxClient->GetPhoton()->m_fRed, fRed);
    EXPECT_FLOAT_EQ(pxClient->GetHealth(), 10.0f);
}
