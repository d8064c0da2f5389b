// The game's lamps: the record's versions, the photon and corona a client keeps from the host's data, the pooled
// corona that draws it, a lamp shot out going dark everywhere, a late joiner's dark lamp, and records of the wrong
// size refused.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_AdvancedLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_DestructibleLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_AdvancedLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_DestructibleLight.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace
{
using LightRecord = GLYNT_LevelObjectRecords::DestructibleLight;
using ServerLight = GLYNT_ServerEntity_DestructibleLight;
using ClientLight = GLYNT_ClientEntity_DestructibleLight;

// Further lamps take the guids just above: the version test uses LAMP + 1 to LAMP + 7 and puts its
// copies 100 higher.
constexpr Tevra_Guid LAMP = 100300;
// The fragment hooks in SetUp answer for this shape alone, and give BROKEN_LAMP as the model that
// replaces it.
constexpr u32 LAMP_SHAPE = 0x6001;
constexpr u32 BROKEN_LAMP = 0x6002;

// Lamps need the photon list and the fragment hooks besides the level object set-up. Tests build a
// host lamp with MakeLight, create its client half with Join, then change the host and send an
// update to see what the client makes of it.
class LightTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        Tevra_Photon::Initialise();
        // The lamp's shape breaks into its destroyed model.
        Tevra_ServerEntity_PhysicalObject::FragmentHooks xFragments;
        // Returns whether the shape breaks at all. The type is written in either case, but counts
        // just for LAMP_SHAPE, the shape for which the answer is true.
        xFragments.pfnGetFragmentType = [](u32 uShape, u32& ruType) {
            ruType = 1;
            return uShape == LAMP_SHAPE;
        };
        xFragments.pfnGetMainFragmentShape = [](u32) { return BROKEN_LAMP; };
        Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(xFragments);
    }
    void TearDown() override
    {
        // The hooks are set through a static function and would outlast this test, so empty ones
        // replace them. The photons go last, in the reverse of the order in SetUp.
        Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(Tevra_ServerEntity_PhysicalObject::FragmentHooks());
        LevelObjectTest::TearDown();
        Tevra_Photon::Shutdown();
    }

    // The three colour components differ, so swapped channels show up, and the flags have the four
    // low bits set. Health 10 is low enough for one hit of 50 to put the lamp out.
    static LightRecord Record(s32 iEngineVersion = 5)
    {
        LightRecord xRecord;
        xRecord.xEngine.iVersion = iEngineVersion;
        xRecord.xEngine.fRange = 12.0f;
        xRecord.xEngine.afColour[0] = 255.0f;
        xRecord.xEngine.afColour[1] = 200.0f;
        xRecord.xEngine.afColour[2] = 100.0f;
        xRecord.xEngine.fBrightness = 255.0f;
        // The limits come in pairs of minimum and maximum for x, y and z, so MaxZ, which the
        // photon test reads back, is 3.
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
    // Returns null when the record is refused. The default guid can serve one living lamp at a
    // time; a second one needs its own.
    static ServerLight* MakeLight(const LightRecord& xRecord, Tevra_Guid uGuid = LAMP)
    {
        return dynamic_cast<ServerLight*>(
            Make(ServerLight::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
    }
    // The server lamp and its client half, made as a joining client's create request makes it.
    static ClientLight* Join(ServerLight& rxServer)
    {
        // Writing the create message makes the client half at once, so it can be looked up on the
        // next line. It receives the host's state at this moment, which is how a late joiner is
        // imitated: damage first, then join.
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

// The corona pool and the texture store a lamp's corona draws through, with the corona texture known to it.
struct CoronaWorld
{
    // The lamp's record names the texture by a hash of this same path, so both must be built from
    // this one constant.
    static constexpr const char* TEXTURE = "\\specialfx\\corona.bmp";
    s32 iTexture = -1;
    // The constructor starts the pool and the texture store and the destructor ends them in
    // reverse. A test declares this before it makes lamps, so that the pool exists when their
    // first frame asks for a corona.
    CoronaWorld()
    {
        Tevra_Corona_System::Initialise();
        Tevra_TextureManagement::Initialise();
        // The index given here is what a drawn corona must carry as its texture. It stays -1 if
        // nothing could be requested, which the pooled corona test rules out first.
        iTexture = Tevra_TextureManagement::RequestTexture(TEXTURE, Tevra_TextureManagement::GetLoadGroup());
    }
    ~CoronaWorld()
    {
        Tevra_TextureManagement::Shutdown();
        Tevra_Corona_System::Shutdown();
    }
};
} // namespace

TEST_F(LightTest, EveryVersionOfTheLightsPartLoadsAndSavesAsTheNewest)
{
    // Older parts hold fewer fields and flag bits; versions 1 and 2 may hold colours in 0..1.
    const struct
    {
        // In versions 1 and 2 a colour of 0.5 is taken as a fraction and becomes 0.5 * 255 =
        // 127.5, while 200 is kept as it is. Versions 0, 3, 4 and 5 keep 0.5 unchanged.
        s32 iVersion;
        f32 fColour;     // written, all three components
        f32 fRed;        // read
        f32 fBrightness; // read (1: the default)
        // The record is written with 0xF throughout, so this column shows which bits a version
        // lets through: none in 0, one in 1 and 2, two in 3, three in 4 and four in 5.
        u32 uFlags;      // read from 0xF
        f32 fCorona;     // read (0.5: the default)
    } axCases[] = {
        {0, 0.5f, 0.5f, 1.0f, 0x0, 0.5f},    {1, 0.5f, 127.5f, 1.0f, 0x1, 0.5f}, {2, 0.5f, 127.5f, 255.0f, 0x1, 0.5f},
        {2, 200.0f, 200.0f, 255.0f, 0x1, 0.5f}, {3, 0.5f, 0.5f, 255.0f, 0x3, 0.5f}, {4, 0.5f, 0.5f, 255.0f, 0x7, 0.75f},
        {5, 0.5f, 0.5f, 255.0f, 0xF, 0.75f},
    };
    // Raised before each use, so the first lamp is LAMP + 1. Earlier lamps are still there, which
    // is why no guid may repeat; with seven rows the copies at uGuid + 100 stay clear of the
    // originals.
    Tevra_Guid uGuid = LAMP;
    for (const auto& rxCase : axCases)
    {
        LightRecord xRecord = Record(rxCase.iVersion);
        // Replaces the mixed colour of Record, so that one expected value serves for all
        // components.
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
        // The record holds 0.75, but versions before 4 do not bring it through and the default 0.5
        // shows instead.
        EXPECT_FLOAT_EQ(rxLight.m_fCoronaSize, rxCase.fCorona);

        // Saved as the newest, which loads back the same.
        const std::vector<u8> xSaved = Save(*pxLight);
        // The copy is read straight from the saved bytes, without the content writer, so saving
        // and loading are tested against each other.
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xSaved.size()), static_cast<const void*>(xSaved.data()));
        ServerLight* pxCopy = dynamic_cast<ServerLight*>(ServerLight::CreateFromChunk(uGuid + 100, xIn));
        ASSERT_NE(pxCopy, nullptr);
        // Compares whole records, which also covers saved fields that have no check above, such as
        // the light box.
        EXPECT_EQ(Save(*pxCopy), xSaved);
    }
}

TEST_F(LightTest, UnknownVersionsAreRefusedAndALampWithoutAModelStopsNothing)
{
    // Each pair has one bad number: the game's version 1 with a good engine version, then engine
    // versions just above and well below the accepted 0 to 5.
    for (const auto& [iGameVersion, iEngineVersion] : {std::pair{1, 5}, std::pair{0, 6}, std::pair{0, -1}})
    {
        // A fresh capture for each pair, so the count below belongs to this refusal and not to an
        // earlier one.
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
    // Shape 0 means no model. Such a lamp still has a dynamics block, but an excluded one, whereas
    // the lamp with a model takes part.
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
        // The first pass takes LAMP, which the second half of the test looks up again; the black
        // lamp must not reuse it.
        const Tevra_Guid uGuid = fBrightness > 0.0f ? LAMP : LAMP + 1;
        ServerLight* pxServer = MakeLight(xRecord, uGuid);
        ASSERT_NE(pxServer, nullptr);
        ClientLight* pxClient = Join(*pxServer);
        ASSERT_NE(pxClient, nullptr);
        const Tevra_Photon* pxPhoton = pxClient->GetPhoton();
        ASSERT_NE(pxPhoton, nullptr);
        // 255 / 510 is 0.5, so the photon gets 127.5, 100 and 50 from 255, 200 and 100. With
        // brightness 0 the factor is 0 and the photon exists but is black.
        const f32 fHalf = fBrightness / 510.0f;
        EXPECT_FLOAT_EQ(pxPhoton->m_fRed, 255.0f * fHalf);
        EXPECT_FLOAT_EQ(pxPhoton->m_fGreen, 200.0f * fHalf);
        EXPECT_FLOAT_EQ(pxPhoton->m_fBlue, 100.0f * fHalf);
        EXPECT_FLOAT_EQ(pxPhoton->m_fRange, 12.0f);
        EXPECT_EQ(pxPhoton->m_xPos, Tevra_Vector_3(2.0f, -3.0f, 4.0f));
        // With all four light flags set the photon carries three of its own. The last one comes
        // from a light flag other than the box: it is gone once the box flag alone is left, as the
        // end of this test shows.
        EXPECT_EQ(pxPhoton->m_uFlags, Tevra_Photon::FLAG_ACTIVE | Tevra_Photon::FLAG_CLIP_BOX |
                                          Tevra_Photon::FLAG_SKIP_WITHOUT_STATIC);
        EXPECT_FLOAT_EQ(pxPhoton->m_xClipBox.MaxZ, 3.0f);
        const auto& rxCorona = pxClient->GetCorona();
        EXPECT_TRUE(rxCorona.m_bActive);
        EXPECT_FLOAT_EQ(rxCorona.m_fSize, 0.75f);
        EXPECT_EQ(rxCorona.m_uTexture, 0xC0C0u);
        // The corona is not halved as the photon is: full red at brightness 255 arrives as 1. At
        // brightness 0 it turns black while staying active.
        EXPECT_FLOAT_EQ(rxCorona.m_xColour.x, fBrightness > 0.0f ? 1.0f : 0.0f);
    }

    // An update that drops the corona flag takes the corona away; the photon stays.
    ServerLight* pxServer = dynamic_cast<ServerLight*>(Tevra_Entity_System::FindServerEntity(LAMP));
    ClientLight* pxClient = dynamic_cast<ClientLight*>(Tevra_Entity_System::FindClientEntity(LAMP));
    // Changes the host's light directly; the client sees nothing of it until the update below.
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
    // Counted while the lamp is lit, so the later check for one fewer does not depend on how many
    // photons there are.
    const u32 uPhotons = Tevra_Photon::GetNumberOfDynamicPhotons();

    Tick(100);
    pxServer->ApplyDamage(Damage(50.0f));
    // 50 points of damage on 10 of health stop at 0 and do not go to -40.
    EXPECT_FLOAT_EQ(pxServer->GetHealth(), 0.0f);
    pxServer->SendClientUpdate();
    // This refers to an element inside the vector, and sending more could move it, so it is read
    // before anything else is sent.
    const SentMessage& rxLast = s_xSent.back();
    EXPECT_EQ(rxLast.uId, TEVRA_MSG_CLIENTUPDATE);
    EXPECT_TRUE(rxLast.bGuaranteed);
    // The photon and the model change as soon as the update arrives. The corona is checked after a
    // frame has run, because that is when it goes out.
    EXPECT_EQ(pxClient->GetPhoton(), nullptr);
    EXPECT_EQ(pxClient->GetShapeID(), BROKEN_LAMP);
    pxClient->Update();
    EXPECT_FALSE(pxClient->GetCorona().m_bActive);
    // This has to come before the second lamp is made, since the count covers all dynamic photons.
    EXPECT_EQ(Tevra_Photon::GetNumberOfDynamicPhotons(), uPhotons - 1);

    // Joining after it was shot: no photon ever; the corona the create data brought goes with the first frame.
    ServerLight* pxLate = MakeLight(Record(), LAMP + 1);
    // Damaged before any client half exists, so the client can learn of the broken state from the
    // create data alone.
    pxLate->ApplyDamage(Damage(50.0f));
    ClientLight* pxLateClient = Join(*pxLate);
    ASSERT_NE(pxLateClient, nullptr);
    EXPECT_EQ(pxLateClient->GetPhoton(), nullptr);
    EXPECT_TRUE(pxLateClient->IsReplaced());
    EXPECT_EQ(pxLateClient->GetShapeID(), BROKEN_LAMP);
    pxLateClient->Update();
    EXPECT_FALSE(pxLateClient->GetCorona().m_bActive);
}

TEST_F(LightTest, ThePooledCoronaShowsTheLampWhileItBurnsAndGoesTheFrameAfterItIsShotOut)
{
    CoronaWorld xWorld;
    ASSERT_GE(xWorld.iTexture, 0);
    LightRecord xRecord = Record();
    // Overrides the 0xC0C0 of Record, which matches no loaded texture here. The other lamp below
    // keeps that value and so stays without a picture.
    xRecord.xEngine.uCoronaTexture = Tevra_HashNameNoExtension(CoronaWorld::TEXTURE);
    xRecord.xEngine.fBrightness = 1.0f; // the colour reaches the corona as it is, in 0..1
    ServerLight* pxServer = MakeLight(xRecord);
    ClientLight* pxClient = Join(*pxServer);
    ASSERT_NE(pxClient, nullptr);
    // A lamp whose corona texture is not loaded keeps its corona hidden rather than drawing a bare square.
    ServerLight* pxOther = MakeLight(Record(), LAMP + 1);
    ClientLight* pxUntextured = Join(*pxOther);
    ASSERT_NE(pxUntextured, nullptr);

    pxClient->Update();
    pxUntextured->Update();
    // The pool is filled by the frames just run. The untextured lamp takes a place too, because
    // its corona is hidden, not absent, which makes two.
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 2u);
    const Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(pxClient->GetCoronaHandle());
    ASSERT_NE(pxCorona, nullptr);
    EXPECT_EQ(pxCorona->m_xPosition, Tevra_Vector_3(2.0f, -3.0f, 4.0f));
    EXPECT_FLOAT_EQ(pxCorona->m_fSize, 0.75f);
    EXPECT_EQ(pxCorona->m_iTexture, xWorld.iTexture);
    EXPECT_FLOAT_EQ(pxCorona->m_afColour[0], 1.0f);
    // The colour is divided by 255: green 200 gives about 0.784 and blue 100 about 0.392, both
    // unchanged by a brightness of 1.
    EXPECT_FLOAT_EQ(pxCorona->m_afColour[1], 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(pxCorona->m_afColour[2], 100.0f / 255.0f);
    // The record's corona option (flags bit 2) lifts the distance limit.
    EXPECT_EQ(pxCorona->m_uFlags & (Tevra_Corona::FLAG_HIDDEN | Tevra_Corona::FLAG_NO_DISTANCE_LIMIT),
              Tevra_Corona::FLAG_NO_DISTANCE_LIMIT);
    const Tevra_Corona* pxHidden = Tevra_Corona_System::GetCorona(pxUntextured->GetCoronaHandle());
    ASSERT_NE(pxHidden, nullptr);
    EXPECT_NE(pxHidden->m_uFlags & Tevra_Corona::FLAG_HIDDEN, 0u);

    // Shot out: the host's update brings the corona data once more, the next frame gives the corona back.
    Tick(100);
    pxServer->ApplyDamage(Damage(50.0f));
    pxServer->SendClientUpdate();
    // The frame is what returns the corona to the pool. The handle falls back to -1, and the one
    // corona left belongs to the untextured lamp.
    pxClient->Update();
    EXPECT_EQ(pxClient->GetCoronaHandle(), -1);
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 1u);
    // A second update and frame must not bring the corona back, although the host goes on sending
    // updates for the broken lamp.
    Tick(100);
    pxServer->SendClientUpdate();
    pxClient->Update();
    EXPECT_EQ(pxClient->GetCoronaHandle(), -1);

    // Light flags without the corona bit take it away as well; a new one comes back with the bit.
    pxOther->GetLight().m_uLightFlags = 0;
    // With the corona bit gone the frame after the update empties the pool, although this lamp is
    // unharmed. Loss by flag can be undone, unlike loss by damage.
    pxOther->SendClientUpdate();
    pxUntextured->Update();
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 0u);
    pxOther->GetLight().m_uLightFlags = Tevra_LightParameters::LIGHT_FLAG_CORONA;
    Tick(100);
    pxOther->SendClientUpdate();
    pxUntextured->Update();
    // The new corona counts again even though its texture is still not loaded.
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 1u);

    // Deleting a lamp gives its corona back.
    Tevra_Entity_System::DestroyAllEntities();
    // A lamp was holding a corona when it was deleted, so a count of 0 shows that deletion returns
    // it without a further frame.
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 0u);
}

TEST_F(LightTest, RecordsOfTheWrongSizeAreRefusedAndChangeNothing)
{
    ServerLight* pxServer = MakeLight(Record());
    ClientLight* pxClient = Join(*pxServer);
    ASSERT_NE(pxClient, nullptr);
    // Taken before the bad records, as the value that must survive them.
    const f32 fRed = pxClient->GetPhoton()->m_fRed;
    // Two message ids with two sizes make four deliveries: one byte less than an update record and
    // one byte more than a create record.
    for (const u16 uId : {static_cast<u16>(TEVRA_MSG_CLIENTUPDATE), static_cast<u16>(GLYNT_MSG_CLIENTCREATE)})
        for (const u32 uSize : {GLYNT_Light_UpdateData::SIZE - 1, GLYNT_Light_CreateData::SIZE + 1})
        {
            AssertCapture xCapture;
            // The bytes are all 0xFF, which read as a float is not a number. Had a refused record
            // been taken in, even in part, the colour or health compared below could not match.
            Deliver(*pxClient, uId, std::vector<u8>(uSize, 0xFF), 50.0f, TevraEntityClass_DestructibleLight);
            EXPECT_TRUE(xCapture.HasMessage("of the wrong size")) << uId << " / " << uSize;
        }
    EXPECT_FLOAT_EQ(pxClient->GetPhoton()->m_fRed, fRed);
    EXPECT_FLOAT_EQ(pxClient->GetHealth(), 10.0f);
}

namespace
{
using AdvancedRecord = GLYNT_LevelObjectRecords::AdvancedLight;
using ServerAdvanced = GLYNT_ServerEntity_AdvancedLight;
using ClientAdvanced = GLYNT_ClientEntity_AdvancedLight;
using Cycle = Tevra_ClientEntity_AdvancedLight;

constexpr Tevra_Guid BEACON = 100400;
// The step in seconds handed to Animate, and so the precision with which phase lengths can be
// measured.
constexpr f32 FRAME = 0.01f;

// The 28 words' places (Tevra_AdvancedLightRecords.h).
enum : std::size_t
{
    // The order is the record's layout, not a free choice: END colours (4 to 6) stand before START
    // colours (7 to 9), and the fade times have their maximum before their minimum. A name
    // inserted in the middle would shift those after it up to END_RANGE at 19; MIN_RANGE_START is
    // set to 24 by hand.
    MIN_OFF = 0, MAX_OFF, MIN_ON, MAX_ON, END_R, END_G, END_B, START_R, START_G, START_B, MAX_DOWN, MIN_DOWN, MAX_UP,
    MIN_UP, MIN_START, MAX_START, MIN_END, MAX_END, START_RANGE, END_RANGE, MIN_RANGE_START = 24,
};

// Builds on the lamp fixture, so photons and fragment hooks are ready and Record, Damage and Join
// can be used.
class AdvancedLightTest : public LightTest
{
protected:
    // The word list overrides single entries and leaves the others at the record's defaults. The
    // lowest bit of uFlags makes the colour cycle repeat: 15 has it, 14 does not.
    static AdvancedRecord Beacon(std::initializer_list<std::pair<std::size_t, f32>> xWords = {}, u32 uFlags = 15)
    {
        AdvancedRecord xRecord;
        xRecord.xLamp = Record();
        xRecord.xLamp.xEngine.uFlags = 0;
        xRecord.xLamp.xEngine.fBrightness = 510.0f; // colours reach the photon unscaled
        // The light is stored twice in the record, and this copy must come after the edits above.
        // A test that changes the lamp's part later has to copy it again.
        xRecord.xEngine.xLight = xRecord.xLamp.xEngine;
        xRecord.xEngine.uFlags = uFlags;
        for (const auto& [uIndex, fValue] : xWords)
            xRecord.xEngine.xWords[uIndex] = fValue;
        return xRecord;
    }
    static ClientAdvanced* MakeBeacon(const AdvancedRecord& xRecord, ServerAdvanced** ppxServer = nullptr,
                                      Tevra_Guid uGuid = BEACON)
    {
        auto* pxServer = dynamic_cast<ServerAdvanced*>(
            Make(ServerAdvanced::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
        // Written even when the record was refused, so the caller's pointer becomes null then and
        // does not keep an older server.
        if (ppxServer)
            *ppxServer = pxServer;
        if (!pxServer)
            return nullptr;
        pxServer->WriteCreateMessage(1000);
        return dynamic_cast<ClientAdvanced*>(Tevra_Entity_System::FindClientEntity(uGuid));
    }
    // The lengths of the lit and dark phases over a run of frames, the first phase's state, and whether the photon
    // was ever dark.
    struct Phases
    {
        std::vector<f32> xLit, xDark;
        bool bFirstLit = true;
    };
    // A phase is stored when the state changes, so the one still running at the end is left out
    // and a steady light gives two empty lists. Dark in frames 0 to 9 and lit in frame 10 gives
    // one dark phase of ten steps, 0.1 s.
    static Phases Run(ClientAdvanced& rxLight, f32 fSeconds)
    {
        Phases xPhases;
        bool bLit = false;
        f32 fPhase = 0.0f;
        for (u32 uFrame = 0; uFrame * FRAME < fSeconds; ++uFrame)
        {
            rxLight.Animate(FRAME);
            // The first frame has no earlier state to compare with, so it just sets the starting
            // one and stores no phase.
            if (uFrame == 0)
                xPhases.bFirstLit = bLit = rxLight.IsLit();
            else if (rxLight.IsLit() != bLit)
            {
                (bLit ? xPhases.xLit : xPhases.xDark).push_back(fPhase);
                // The clock restarts here, and the addition below counts the present frame as the
                // first of the new phase.
                bLit = rxLight.IsLit();
                fPhase = 0.0f;
            }
            fPhase += FRAME;
        }
        return xPhases;
    }
};
} // namespace

TEST_F(AdvancedLightTest, WithoutTimesItBurnsSteadilyWithOffAndOnTimesItAlternatesFromADarkFirstFrame)
{
    ClientAdvanced* pxSteady = MakeBeacon(Beacon());
    ASSERT_NE(pxSteady, nullptr);
    const Phases xSteady = Run(*pxSteady, 5.0f);
    EXPECT_TRUE(xSteady.bFirstLit);
    // No completed dark phase and a lit first frame together leave a light that burned throughout,
    // or one that went dark and stayed so; the photon read next rules out the latter for the last
    // frame.
    EXPECT_TRUE(xSteady.xDark.empty());
    // With brightness 510 the factor is 510 / 510 = 1, so the full 255 arrives where an ordinary
    // lamp would show half.
    EXPECT_FLOAT_EQ(pxSteady->GetPhoton()->m_fRed, 255.0f);
    EXPECT_FLOAT_EQ(pxSteady->GetPhoton()->m_fRange, 12.0f);
    EXPECT_TRUE(pxSteady->IsColourCycleIdle());
    EXPECT_TRUE(pxSteady->IsRangeCycleIdle());

    ClientAdvanced* pxFlicker =
        MakeBeacon(Beacon({{MIN_OFF, 0.1f}, {MAX_OFF, 0.3f}, {MIN_ON, 1.0f}, {MAX_ON, 2.0f}}), nullptr, BEACON + 1);
    ASSERT_NE(pxFlicker, nullptr);
    const Phases xPhases = Run(*pxFlicker, 30.0f);
    EXPECT_FALSE(xPhases.bFirstLit);
    // Without enough phases the loops below would pass on empty lists. Even the longest round, 0.3
    // + 2 s, fits about 13 times into 30 s.
    ASSERT_GT(xPhases.xDark.size(), 3u);
    ASSERT_GT(xPhases.xLit.size(), 3u);
    // Lengths are measured in whole frames, so a phase may read one frame short or two frames long
    // of its limits.
    for (const f32 fDark : xPhases.xDark)
        EXPECT_TRUE(fDark >= 0.1f - FRAME && fDark <= 0.3f + 2 * FRAME) << fDark;
    for (const f32 fLit : xPhases.xLit)
        EXPECT_TRUE(fLit >= 1.0f - FRAME && fLit <= 2.0f + 2 * FRAME) << fLit;
}

TEST_F(AdvancedLightTest, ItsPooledCoronaIsHiddenInTheFlickersDarkPhases)
{
    CoronaWorld xWorld;
    AdvancedRecord xRecord = Beacon({{MIN_OFF, 0.1f}, {MAX_OFF, 0.3f}, {MIN_ON, 1.0f}, {MAX_ON, 2.0f}});
    xRecord.xLamp.xEngine.uFlags = Tevra_LightParameters::LIGHT_FLAG_CORONA;
    xRecord.xLamp.xEngine.uCoronaTexture = Tevra_HashNameNoExtension(CoronaWorld::TEXTURE);
    // Beacon had already copied the light before the corona flag and texture were set, so the
    // second copy is brought into line here.
    xRecord.xEngine.xLight = xRecord.xLamp.xEngine;
    ClientAdvanced* pxBeacon = MakeBeacon(xRecord);
    ASSERT_NE(pxBeacon, nullptr);
    bool bSeenDark = false, bSeenLit = false;
    for (u32 uFrame = 0; uFrame < 100; ++uFrame)
    {
        Tick(50);
        pxBeacon->Update();
        const Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(pxBeacon->GetCoronaHandle());
        // The beacon must keep its corona in the dark phases as well: it is hidden and shown
        // again, not returned to the pool.
        ASSERT_NE(pxCorona, nullptr);
        const bool bHidden = (pxCorona->m_uFlags & Tevra_Corona::FLAG_HIDDEN) != 0;
        EXPECT_EQ(bHidden, !pxBeacon->IsLit()) << uFrame;
        (bHidden ? bSeenDark : bSeenLit) = true;
    }
    // The comparison in the loop would hold for a light that stayed in one state, so both must
    // have been seen.
    EXPECT_TRUE(bSeenDark && bSeenLit);
}

TEST_F(AdvancedLightTest, TheColourCycleFadesOnceWithoutRepeatAndRoundAndRoundWithIt)
{
    // Start red, end amber; fades of 1 s, holds of 0.5 s.
    const auto Words = std::initializer_list<std::pair<std::size_t, f32>>{
        {START_R, 255.0f}, {START_G, 0.0f},   {START_B, 0.0f},    {END_R, 255.0f},   {END_G, 160.0f},
        {END_B, 0.0f},     {MIN_DOWN, 1.0f},  {MAX_DOWN, 1.0f},   {MIN_UP, 1.0f},    {MAX_UP, 1.0f},
        {MIN_START, 0.5f}, {MAX_START, 0.5f}, {MIN_END, 0.5f},    {MAX_END, 0.5f}};
    for (const bool bRepeat : {false, true})
    {
        // The flags differ in the lowest bit alone, and the second light takes its own guid
        // because the first still exists.
        ClientAdvanced* pxLight = MakeBeacon(Beacon(Words, bRepeat ? 15u : 14u), nullptr, bRepeat ? BEACON + 1 : BEACON);
        ASSERT_NE(pxLight, nullptr);
        // Holds a state when it differs from the one before, so 600 frames shrink to the order of
        // the states.
        std::vector<s32> xStates;
        f32 fGreenMidFade = -1.0f;
        // 600 frames are 6 s. A full round takes 1 + 0.5 + 1 + 0.5 = 3 s, so the repeating light
        // passes through the five states compared below.
        for (u32 uFrame = 0; uFrame < 600; ++uFrame)
        {
            pxLight->Animate(FRAME);
            const s32 iState = pxLight->GetColourCycle().m_iState;
            if (xStates.empty() || xStates.back() != iState)
                xStates.push_back(iState);
            // About half a second into a fade of one second, green has gone half the way from 0 to
            // 160, which is 80. One frame changes it by 1.6, so the tolerance of 2 allows for a
            // single step.
            if (uFrame == 50)
                fGreenMidFade = pxLight->GetPhoton()->m_fGreen;
        }
        // The first frame goes from holding the start straight into the fade down.
        EXPECT_NEAR(fGreenMidFade, 80.0f, 2.0f);
        if (!bRepeat)
        {
            EXPECT_EQ(xStates, (std::vector<s32>{Cycle::CYCLE_FADING_DOWN, Cycle::CYCLE_HOLDING_END}));
            // Without repeat the light stays at the end colour, although an end hold of 0.5 s has
            // long run out.
            EXPECT_NEAR(pxLight->GetPhoton()->m_fGreen, 160.0f, 0.01f);
        }
        else
            EXPECT_EQ(std::vector<s32>(xStates.begin(), xStates.begin() + 5),
                      (std::vector<s32>{Cycle::CYCLE_FADING_DOWN, Cycle::CYCLE_HOLDING_END, Cycle::CYCLE_FADING_UP,
                                        Cycle::CYCLE_HOLDING_START, Cycle::CYCLE_FADING_DOWN}));
    }
}

TEST_F(AdvancedLightTest, AnUpdateNeverOverridesARunningCycleAndSwitchesTheLight)
{
    ServerAdvanced* pxServer = nullptr;
    // A start hold of 5 s is enough to keep the colour cycle from being idle, and from then on the
    // cycle owns the colour.
    ClientAdvanced* pxCycling = MakeBeacon(Beacon({{MIN_START, 5.0f}, {MAX_START, 5.0f}}), &pxServer);
    ASSERT_NE(pxCycling, nullptr);
    pxCycling->Animate(FRAME);
    // Read after one step, so the value compared below was set by the cycle and not by the create
    // data.
    const f32 fAnimated = pxCycling->GetPhoton()->m_fRed;
    pxServer->GetLight().m_fRed = 10.0f;
    Tick(100);
    pxServer->SendClientUpdate();
    EXPECT_FLOAT_EQ(pxCycling->GetPhoton()->m_fRed, fAnimated);

    // With the cycle idle the update sets the colour; deactivation darkens the light with the next update.
    ServerAdvanced* pxIdleServer = nullptr;
    ClientAdvanced* pxIdle = MakeBeacon(Beacon(), &pxIdleServer, BEACON + 1);
    ASSERT_NE(pxIdle, nullptr);
    pxIdle->Animate(FRAME);
    pxIdleServer->GetLight().m_fRed = 10.0f;
    // The host is switched off and recoloured before a single update, which must carry both
    // changes.
    Deliver(*pxIdleServer, TEVRA_MSG_DEACTIVATE, {});
    Tick(100);
    pxIdleServer->SendClientUpdate();
    // The colour is taken over even though the same record turns the light off.
    EXPECT_FLOAT_EQ(pxIdle->GetPhoton()->m_fRed, 10.0f);
    EXPECT_FALSE(pxIdle->IsOn());
    // IsOn changes with the record, but IsLit and the hidden corona are checked after the next
    // step of the animation, where they follow.
    pxIdle->Animate(FRAME);
    EXPECT_FALSE(pxIdle->IsLit());
    EXPECT_TRUE(pxIdle->GetCorona().m_bHidden);
}

TEST_F(AdvancedLightTest, ShotToZeroItGoesFromEveryMachineAndItFollowsItsEntity)
{
    ServerAdvanced* pxServer = nullptr;
    ClientAdvanced* pxClient = MakeBeacon(Beacon(), &pxServer);
    ASSERT_NE(pxClient, nullptr);
    pxServer->ApplyDamage(Damage(50.0f));
    EXPECT_TRUE(pxServer->IsDestroyPending());
    // The client half is marked together with the host's, without an update being sent. A broken
    // lamp stays with another model; a beacon is removed, hence no replacement message.
    EXPECT_TRUE(pxClient->IsDestroyPending());
    EXPECT_EQ(CountSent(GLYNT_MSG_REPLACE_STATICOBJECT, BEACON), 0u);
    Tevra_Entity_System::Update();

    // Following a lamp 2 m away, 0.5 m above it: the server half and the client half stand there.
    ServerLight* pxLamp = MakeLight(Record(), LAMP);
    // The lamp needs its client half as well, since the follower looks for its place on both
    // sides.
    ClientLight* pxLampClient = Join(*pxLamp);
    ASSERT_NE(pxLampClient, nullptr);
    AdvancedRecord xFollower = Beacon();
    xFollower.xEngine.uAttachGuid = LAMP;
    // Added to the lamp's y of -3 this gives -3.5; up is the negative direction.
    xFollower.xEngine.afAttachOffset[1] = -0.5f;
    // Also overwrites pxServer, which still pointed to the destroyed beacon.
    ClientAdvanced* pxFollower = MakeBeacon(xFollower, &pxServer, BEACON + 1);
    ASSERT_NE(pxFollower, nullptr);
    pxServer->Update();
    // The host half moves in Update and the client half in Animate. The qualified name calls that
    // base class's own GetPosition, not an override.
    EXPECT_EQ(pxServer->Tevra_ServerEntity_PhysicalObject::GetPosition(), Tevra_Vector_3(2.0f, -3.5f, 4.0f));
    pxFollower->Animate(FRAME);
    // Entity and photon are checked separately: a photon left at the old place would light the
    // wrong spot.
    EXPECT_EQ(pxFollower->GetPosition(), Tevra_Vector_3(2.0f, -3.5f, 4.0f));
    EXPECT_EQ(pxFollower->GetPhoton()->m_xPos, Tevra_Vector_3(2.0f, -3.5f, 4.0f));
}

TEST_F(AdvancedLightTest, ShortCreateMessagesAndUnknownRecordVersionsAreRefused)
{
    // A create message of 248 bytes (the engine's own form) or any other size but 268: nothing is made.
    for (const u32 uSize : {248u, 267u, 269u})
    {
        AssertCapture xCapture;
        Tevra_Message* pxMessage =
            Tevra_Network::CreateMessage(TEVRA_MSG_ADVANCEDLIGHT_CREATE, uSize, TevraEntityClass_AdvancedLight);
        ASSERT_NE(pxMessage, nullptr);
        // The guid is the one a client beacon would take, and id and classification are right as
        // well, so the size is the one thing to refuse.
        pxMessage->SetFrom(BEACON + 1);
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        EXPECT_EQ(ClientAdvanced::CreateFromMessage(pxMessage), nullptr) << uSize;
        // The refused message is still the caller's and is freed in each round.
        Tevra_Network::FreeMessage(pxMessage);
        EXPECT_TRUE(xCapture.HasMessage("of the wrong size")) << uSize;
    }

    // The record: saved and loaded the same; its own part of versions 2..4 loads; versions 1 and 5, the game's
    // version 1 and a maximum below its minimum are refused.
    ServerAdvanced* pxServer = nullptr;
    ASSERT_NE(MakeBeacon(Beacon({{MIN_OFF, 0.1f}, {MAX_OFF, 0.3f}}), &pxServer), nullptr);
    const std::vector<u8> xSaved = Save(*pxServer);
    // The loaded record saves to the same bytes the writer makes from the same words, so nothing
    // is lost or added on the way.
    EXPECT_EQ(xSaved, GLYNT_LevelObjectRecords::Write(Beacon({{MIN_OFF, 0.1f}, {MAX_OFF, 0.3f}})));
    const struct
    {
        // The first two rows load. Each of the others has one fault: engine version 1 or 5, game
        // version 1, or a maximum of 0.05 below the minimum of 0.1.
        s32 iGameVersion;
        s32 iVersion;
        f32 fMaxOff;
        bool bMade;
    } axCases[] = {{0, 2, 0.3f, true}, {0, 3, 0.3f, true}, {0, 1, 0.3f, false}, {0, 5, 0.3f, false},
                   {1, 4, 0.3f, false}, {0, 4, 0.05f, false}};
    // Starts well above BEACON, whose entity still exists, and is raised before each use so that
    // accepted rows do not collide.
    Tevra_Guid uGuid = BEACON + 10;
    for (const auto& rxCase : axCases)
    {
        InputRefusalCapture xCapture;
        AdvancedRecord xRecord = Beacon({{MIN_OFF, 0.1f}, {MAX_OFF, rxCase.fMaxOff}});
        xRecord.iVersion = rxCase.iGameVersion;
        xRecord.xEngine.iVersion = rxCase.iVersion;
        // The pointer is reduced to made or not made, so that accepted and refused rows share one
        // check.
        EXPECT_EQ(Make(ServerAdvanced::CreateFromChunk, ++uGuid, GLYNT_LevelObjectRecords::Write(xRecord)) != nullptr,
                  rxCase.bMade)
            << rxCase.iGameVersion << " / " << rxCase.iVersion << " / " << rxCase.fMaxOff;
    }
}
