// The armoury: its table as two bit words through the record and the create message, the use action by distance
// and view, loadouts marking weapons on both halves in campaign games, and the host refusing loadouts it must not
// take (another game type, another machine's player, a player out of reach, the wrong size) and records of
// another version.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ClientEntity_Armoury.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ServerEntity_Armoury.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

#include <cmath>

namespace
{
using ServerArmoury = GLYNT_ServerEntity_Armoury;
using ClientArmoury = GLYNT_ClientEntity_Armoury;

constexpr Tevra_Guid ARMOURY = 100400;
constexpr Tevra_Guid ARMOURY_USER = 1000;
constexpr s32 ARMOURY_OTHER_MACHINE = 1;

class ArmouryTest : public LevelObjectTest
{
protected:
    void TearDown() override
    {
        m_xPlayerStandIn = nullptr;
        LevelObjectTest::TearDown();
    }

    static GLYNT_LevelObjectRecords::Armoury Record(u32 uWord0 = 0, u32 uWord1 = 0)
    {
        GLYNT_LevelObjectRecords::Armoury xRecord;
        xRecord.auWithheld[0] = uWord0;
        xRecord.auWithheld[1] = uWord1;
        xRecord.xStatic.xPhysical.xEngine.m_uShapeID = 0x7001;
        xRecord.xStatic.xPhysical.xEngine.m_fHealth = 50.0f;
        return xRecord;
    }
    static ServerArmoury* MakeArmoury(const GLYNT_LevelObjectRecords::Armoury& xRecord, Tevra_Guid uGuid = ARMOURY)
    {
        return dynamic_cast<ServerArmoury*>(
            Make(ServerArmoury::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
    }
    // The client half, made as a joining machine's create request makes it.
    static ClientArmoury* Join(ServerArmoury& rxServer)
    {
        rxServer.WriteCreateMessage(ARMOURY_USER);
        Tevra_Network::Update();
        return ClientArmoury::FindEntity(rxServer.GetGuid());
    }
    // The player's server body, standing at the point.
    void PlacePlayer(const Tevra_Vector_3& xAt)
    {
        if (!m_xPlayerStandIn)
            m_xPlayerStandIn = dynamic_cast<GLYNT_ServerEntity_StaticObject*>(Make(
                GLYNT_ServerEntity_StaticObject::CreateFromChunk, ARMOURY_USER,
                GLYNT_LevelObjectRecords::Write(GLYNT_LevelObjectRecords::StaticObject())));
        ASSERT_NE(m_xPlayerStandIn, nullptr);
        m_xPlayerStandIn->SetPosition(xAt);
    }
    // A loadout To the armoury From the player, from this machine or another.
    static void TakeWeapons(ServerArmoury& rxArmoury, std::initializer_list<s32> xWeapons,
                            s32 iSourceMachine = TEVRA_MESSAGE_SOURCE_LOCAL, Tevra_Guid uFrom = ARMOURY_USER)
    {
        std::vector<u8> xData;
        for (s32 iWeapon : xWeapons)
            for (u32 u = 0; u < 4; ++u)
                xData.push_back(static_cast<u8>(static_cast<u32>(iWeapon) >> (8 * u)));
        Tevra_Message xMessage;
        xMessage.Describe(GLYNT_MSG_ARMOURY_TAKEWEAPONS, 0, rxArmoury.GetGuid(), uFrom, 0.0f, xData.data(),
                          static_cast<u32>(xData.size()), true);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, iSourceMachine);
        EXPECT_TRUE(rxArmoury.HandleMessage(&xMessage));
        Tevra_Network::Update();
    }
    static u32 CountWithheld(const ServerArmoury& rxArmoury)
    {
        u32 uCount = 0;
        for (s32 i = 0; i < 49; ++i)
            uCount += rxArmoury.GetWeaponFlag(i);
        return uCount;
    }

    GLYNT_ServerEntity_StaticObject* m_xPlayerStandIn = nullptr;
};
} // namespace

TEST_F(ArmouryTest, TheTableTravelsAsTwoBitWords)
{
    // Weapon 48 is bit 16 of the second word; its bits 17..31 mean nothing and are dropped.
    ServerArmoury* pxServer = MakeArmoury(Record(1u << 3, (1u << 16) | 0xFFFE0000u));
    ASSERT_NE(pxServer, nullptr);
    EXPECT_EQ(pxServer->GetWeaponFlag(3), 1);
    EXPECT_EQ(pxServer->GetWeaponFlag(48), 1);
    EXPECT_EQ(pxServer->GetWeaponFlag(47), 0);
    EXPECT_EQ(pxServer->GetWeaponFlag(49), 0);
    EXPECT_EQ(pxServer->GetWeaponFlag(-1), 0);
    EXPECT_EQ(CountWithheld(*pxServer), 2u);

    const std::vector<u8> xSaved = Save(*pxServer);
    ASSERT_GE(xSaved.size(), 12u);
    EXPECT_EQ(xSaved[4], 1u << 3);
    EXPECT_EQ(xSaved[8] | xSaved[9] << 8 | xSaved[10] << 16 | xSaved[11] << 24, 1u << 16);
    ServerArmoury* pxCopy = dynamic_cast<ServerArmoury*>(Make(ServerArmoury::CreateFromChunk, ARMOURY + 1, xSaved));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_EQ(Save(*pxCopy), xSaved);

    ClientArmoury* pxClient = Join(*pxServer);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetWeaponFlag(48), 1);
    EXPECT_EQ(pxClient->GetWeaponFlag(3), 1);
    EXPECT_EQ(pxClient->GetWeaponFlag(4), 0);
    EXPECT_FALSE(pxClient->IsEmpty());
    AssertCapture xAsserts;
    EXPECT_EQ(pxClient->GetWeaponFlag(49), 0);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid weapon"));
}

TEST_F(ArmouryTest, TheUseActionDependsOnDistanceAndView)
{
    ServerArmoury* pxServer = MakeArmoury(Record());
    ASSERT_NE(pxServer, nullptr);
    ClientArmoury* pxClient = Join(*pxServer);
    ASSERT_NE(pxClient, nullptr);
    // The aim point is 1.2 m above the origin (y points down); the eyes stand level with it, east of it.
    const Tevra_Vector_3 xAim(0.0f, -1.2f, 0.0f);
    const f32 fCos50 = std::cos(50.0f * 3.14159265f / 180.0f), fSin50 = std::sin(50.0f * 3.14159265f / 180.0f);
    const struct
    {
        f32 fDistance;
        Tevra_Vector_3 xView;
        f32 fBest;
        s32 iAction;
    } axCases[] = {
        {0.9f, Tevra_Vector_3(1.0f, 0.0f, 0.0f), 100.0f, 6},       // within 1 m, looking away
        {3.4f, Tevra_Vector_3(-1.0f, 0.0f, 0.0f), 100.0f, 6},      // looking at it
        {3.4f, Tevra_Vector_3(-fCos50, 0.0f, fSin50), 100.0f, 0},  // 50 degrees off
        {3.4f, Tevra_Vector_3(-0.8f, 0.0f, 0.6f), 100.0f, 6},      // about 37 degrees off
        {3.6f, Tevra_Vector_3(-1.0f, 0.0f, 0.0f), 100.0f, 0},      // beyond 3.5 m
        {2.0f, Tevra_Vector_3(-1.0f, 0.0f, 0.0f), 1.5f, 0},        // something nearer was found
    };
    for (const auto& rxCase : axCases)
    {
        f32 fBest = rxCase.fBest;
        const Tevra_Vector_3 xEye = xAim + Tevra_Vector_3(rxCase.fDistance, 0.0f, 0.0f);
        EXPECT_EQ(pxClient->GetInteraction(xEye, rxCase.xView, fBest), rxCase.iAction) << rxCase.fDistance;
        EXPECT_NEAR(fBest, rxCase.iAction ? rxCase.fDistance : rxCase.fBest, 1e-4f) << rxCase.fDistance;
    }
    // Hidden, it offers nothing; the use prompt stands 1.25 m above it.
    Tevra_Vector_3 xPrompt;
    u32 uColour = 0, uSecond = 0;
    f32 fScale = 0.0f, fDamage = 1.0f;
    bool bSeeThrough = true;
    EXPECT_EQ(static_cast<u32>(pxClient->GetMarker(ARMOURY_USER, xPrompt, uColour, uSecond, fScale, bSeeThrough, fDamage)),
              ClientArmoury::PROMPT_SPRITE);
    EXPECT_NEAR(xPrompt.y, -1.25f, 1e-5f);
    EXPECT_FALSE(bSeeThrough);
    pxClient->SetHidden(true);
    f32 fBest = 100.0f;
    EXPECT_EQ(pxClient->GetInteraction(xAim + Tevra_Vector_3(0.5f, 0.0f, 0.0f), Tevra_Vector_3(-1, 0, 0), fBest), 0);
}

TEST_F(ArmouryTest, ALoadoutInACampaignMarksItsWeaponsOnEveryHalf)
{
    ServerArmoury* pxServer = MakeArmoury(Record());
    ASSERT_NE(pxServer, nullptr);
    ClientArmoury* pxClient = Join(*pxServer);
    ASSERT_NE(pxClient, nullptr);
    PlacePlayer(Tevra_Vector_3(0.0f, 0.0f, 2.0f));

    // Types outside 1..48 mark nothing.
    TakeWeapons(*pxServer, {0, 49, -1});
    EXPECT_EQ(CountWithheld(*pxServer), 0u);
    EXPECT_TRUE(pxClient->IsEmpty());

    TakeWeapons(*pxServer, {5, 5, 48});
    EXPECT_EQ(CountWithheld(*pxServer), 2u);
    EXPECT_EQ(pxServer->GetWeaponFlag(48), 1);
    EXPECT_EQ(pxClient->GetWeaponFlag(5), 1);
    EXPECT_EQ(pxClient->GetWeaponFlag(48), 1);
    EXPECT_EQ(pxClient->GetWeaponFlag(6), 0);

    // A machine that joins afterwards sees them taken.
    pxClient->Destroy();
    Tevra_Entity_System::Update();
    ClientArmoury* pxLate = Join(*pxServer);
    ASSERT_NE(pxLate, nullptr);
    EXPECT_EQ(pxLate->GetWeaponFlag(5), 1);
    EXPECT_EQ(pxLate->GetWeaponFlag(48), 1);
}

TEST_F(ArmouryTest, TheHostRefusesLoadoutsItMustNotTake)
{
    ServerArmoury* pxServer = MakeArmoury(Record());
    ASSERT_NE(pxServer, nullptr);
    PlacePlayer(Tevra_Vector_3(0.0f, 0.0f, 2.0f));
    {
        // Another machine speaking for a player that is not its own: refused at a limited rate, never asserted.
        RemoteReportCapture xRemote;
        AssertCapture xAsserts;
        TakeWeapons(*pxServer, {7, 8, 9}, ARMOURY_OTHER_MACHINE);
        EXPECT_GE(xRemote.Count(), 1u);
        EXPECT_FALSE(xAsserts.HasMessage("armoury"));
    }
    {
        // Out of reach.
        PlacePlayer(Tevra_Vector_3(0.0f, 0.0f, 6.0f));
        AssertCapture xAsserts;
        TakeWeapons(*pxServer, {7, 8, 9});
        EXPECT_TRUE(xAsserts.HasMessage("out of its reach"));
        PlacePlayer(Tevra_Vector_3(0.0f, 0.0f, 2.0f));
    }
    {
        // The wrong size.
        AssertCapture xAsserts;
        TakeWeapons(*pxServer, {7, 8});
        EXPECT_TRUE(xAsserts.HasMessage("wrong size"));
    }
    {
        // Outside the campaign: from another machine it is refused before anything else is believed.
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
        RemoteReportCapture xRemote;
        TakeWeapons(*pxServer, {7, 8, 9}, ARMOURY_OTHER_MACHINE);
        EXPECT_GE(xRemote.Count(), 1u);
        AssertCapture xAsserts;
        TakeWeapons(*pxServer, {7, 8, 9});
        EXPECT_TRUE(xAsserts.HasMessage("campaign games only"));
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    }
    EXPECT_EQ(CountWithheld(*pxServer), 0u);
}

TEST_F(ArmouryTest, ARecordOfAnotherVersionIsRefusedWhole)
{
    InputRefusalCapture xCapture;
    GLYNT_LevelObjectRecords::Armoury xRecord = Record(1u << 4);
    xRecord.iVersion = 1;
    EXPECT_EQ(MakeArmoury(xRecord), nullptr);
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(ARMOURY), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Unknown Armoury chunk version"));
}

TEST_F(ArmouryTest, AWeaponNoLongerOfferedCannotBeTakenAndTheLastLoadoutIsKnownToTheHost)
{
    ServerArmoury* pxServer = MakeArmoury(Record());
    ASSERT_NE(pxServer, nullptr);
    PlacePlayer(Tevra_Vector_3(0.0f, 0.0f, 2.0f));
    TakeWeapons(*pxServer, {5, 16, 19});
    EXPECT_TRUE(ServerArmoury::IsLoadoutTakenHere(ARMOURY_USER, {5, 16, 19}));
    EXPECT_FALSE(ServerArmoury::IsLoadoutTakenHere(ARMOURY_USER, {6, 16, 19}));
    EXPECT_FALSE(ServerArmoury::IsLoadoutTakenHere(ARMOURY_USER + 1, {5, 16, 19}));
    {
        // The rifle is gone now: a second take of it changes nothing.
        AssertCapture xAsserts;
        TakeWeapons(*pxServer, {5, 0, 0});
        EXPECT_TRUE(xAsserts.HasMessage("does not offer"));
    }
    EXPECT_EQ(CountWithheld(*pxServer), 3u);
    EXPECT_TRUE(ServerArmoury::IsLoadoutTakenHere(ARMOURY_USER, {5, 16, 19}));
    // Out of reach the loadout gives nothing.
    PlacePlayer(Tevra_Vector_3(0.0f, 0.0f, 6.0f));
    EXPECT_FALSE(ServerArmoury::IsLoadoutTakenHere(ARMOURY_USER, {5, 16, 19}));
}
