// The demo levels as the content describes them, played by the game: Depot's surfaces, start positions, level
// objects and their wiring, its humans and first-person skins; the front end's room.

#include "GameCoreTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Cutscene.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimLookup.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Tables.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_LOS_Penetration.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ServerEntity_Armoury.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/Entity/Effects/Tevra_ServerEntity_EnvTextureAnimControl.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ClientEntity_PFX_Effect.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Support/DemoContent.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"
#include "Support/LoopbackPeer.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class DemoLevel : public GameCoreTest
{
protected:
    void Play(const char* pcName)
    {
        WriteDemoLevel(pcName);
        GLYNT_Core::SetEnvironmentPath(pcName);
        ASSERT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; },
                             400, 50));
    }

    // A player who skips Depot's intro as it starts: while its camera plays, the bodies (the lift among them) wait.
    struct SkipIntro
    {
        SkipIntro() { GLYNT_CutsceneHooks::SetSkipAsTheyStart(true); }
        ~SkipIntro() { GLYNT_CutsceneHooks::SetSkipAsTheyStart(false); }
    };

    static u16 ClassOf(Tevra_Guid uGuid)
    {
        const Tevra_Entity_Server* pxEntity = Tevra_Entity_System::FindServerEntity(uGuid);
        return pxEntity ? pxEntity->GetClassification() : 0;
    }
};
} // namespace

TEST_F(DemoLevel, DepotHasItsSurfacesStartPositionsAndLevelObjects)
{
    Play("Depot");
    ASSERT_EQ(Tevra_Module_System::GetNumberOfModules(), 3);

    // Surfaces: the concrete floor, the wooden crate block, the plaster partition.
    struct Surface
    {
        const char* pcWhat;
        Tevra_Vector_3 xAbove;
        u32 uType;
    };
    for (const Surface& rxCase : {Surface{"floor", {0.0f, -0.2f, -15.0f}, 0}, Surface{"crate block", {-11.0f, -1.2f, 9.0f}, 6},
                                  Surface{"partition top", {-5.0f, -3.2f, 0.25f}, 2}})
    {
        u32 uType = 99;
        EXPECT_TRUE(GLYNT_Material_System::GetMaterialTypeBelow(rxCase.xAbove, uType)) << rxCase.pcWhat;
        EXPECT_EQ(uType, rxCase.uType) << rxCase.pcWhat;
    }

    // Four start positions; the first at the south end facing north (+z).
    ASSERT_EQ(Tevra_StartPositions::GetNumberOfEnvironmentPositions(), 4u);
    const Tevra_StartPosition* pxFirst = Tevra_StartPositions::GetEnvironmentPosition(0);
    ASSERT_NE(pxFirst, nullptr);
    EXPECT_NEAR(pxFirst->m_xPosition.z, -15.0f, 1e-4f);
    EXPECT_NEAR(pxFirst->m_xOrientation.Get(2, 2), 1.0f, 1e-4f);

    // One of each level object, of its class.
    struct Object
    {
        Tevra_Guid uGuid;
        u16 uClass;
    };
    for (const Object& rxObject :
         {Object{100001, TevraEntityClass_StartPoint}, Object{100010, TevraEntityClass_Door},
          Object{100011, TevraEntityClass_Lift}, Object{100012, TevraEntityClass_SwitchObject},
          Object{100013, GLYNTEntityClass_Pickup}, Object{100014, TevraEntityClass_Glass},
          Object{100015, TevraEntityClass_LookAtTrigger}, Object{100016, TevraEntityClass_SplitterBlock},
          Object{100017, TevraEntityClass_StaticObject}, Object{100018, TevraEntityClass_LookAtTrigger},
          Object{100021, TevraEntityClass_StaticObject}, Object{100022, GLYNTEntityClass_Pickup}})
        EXPECT_EQ(ClassOf(rxObject.uGuid), rxObject.uClass) << rxObject.uGuid;
    // The rifle lying behind the west crate is a CAR-15 that the host lets a player swap for his own.
    const GLYNT_ServerEntity_Pickup* pxRifle = GLYNT_ServerEntity_Pickup::FindEntity(100022);
    ASSERT_NE(pxRifle, nullptr);
    EXPECT_EQ(pxRifle->GetWeaponType(), static_cast<u32>(GLYNT_WEAPON_CAR15));

    // The humans and the first-person skins.
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName("ranger_player");
    ASSERT_NE(pxSkin, nullptr);
    EXPECT_EQ(pxSkin->NumberOfBones, 34);
    const Tevra_AnimTable* pxTable = Tevra_AnimTable_System::FindAnimTable(Tevra_HashName("human"));
    ASSERT_NE(pxTable, nullptr);
    EXPECT_EQ(pxTable->GetNumberOfPages(), 19u);
    EXPECT_EQ(pxTable->GetAnimation(2, 5, 0), Tevra_HashName("human_run"));
    EXPECT_EQ(pxTable->GetAnimation(2, 0, 0), Tevra_HashName("human_idle"));
    for (const char* pcAnimation : {"human_idle", "human_run", "human_dead"})
        EXPECT_NE(Tevra_Hierarchy_System::FindAnimationByName(pcAnimation), nullptr) << pcAnimation;
    for (const char* pcSkin : {GLYNT_HUD_Weapon_Tables::LEFT_ARM_SKIN, GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN,
                               GLYNT_HUD_Weapon_Tables::RIFLE_SKIN})
        EXPECT_NE(Tevra_Hierarchy_System::FindSkinByName(pcSkin), nullptr) << pcSkin;
}

// What the free AI reads of Depot: the four dives (types 125..128) last a while and carry the diver sideways,
// right (+x) or left, as far as the dive's arc (a roll 3 m, a dive from standing 2 m); the yard's threat places list
// cover and hiding places, every listed place is one a go-to reaches within a metre, and each hiding place listed
// for a threat is out of the sight of a man standing there.
TEST_F(DemoLevel, DepotHasTheDivesAndTheCoverTheFreeAIReads)
{
    Play("Depot");
    struct Dive
    {
        u32 uType;
        f32 fDistance;
    };
    for (const Dive& rxDive : {Dive{125, 3.0f}, Dive{126, -3.0f}, Dive{127, 2.0f}, Dive{128, -2.0f}})
    {
        f32 fSeconds = 0.0f;
        ASSERT_EQ(GLYNT_HumanAnimLookup::GetDuration(rxDive.uType, fSeconds), GLYNT_HumanAnimLookup::RESULT_FOUND);
        EXPECT_GT(fSeconds, 0.01f) << rxDive.uType;
        f32 fTravel = 0.0f;
        for (f32 fProgress : {0.1f, 0.5f, 0.9f})
        {
            Tevra_Vector_3 xVelocity;
            ASSERT_EQ(GLYNT_HumanAnimLookup::GetRootVelocity(rxDive.uType, fProgress, xVelocity),
                      GLYNT_HumanAnimLookup::RESULT_FOUND);
            EXPECT_LT(xVelocity.Magnitude(), 10.0f) << rxDive.uType;
            EXPECT_NEAR(xVelocity.y, 0.0f, 1e-4f);
            EXPECT_NEAR(xVelocity.z, 0.0f, 1e-4f);
            fTravel = xVelocity.x * fSeconds;
        }
        EXPECT_NEAR(fTravel, rxDive.fDistance, 0.05f) << rxDive.uType;
    }
    f32 fNone = 1.0f;
    EXPECT_EQ(GLYNT_HumanAnimLookup::GetDuration(500, fNone), GLYNT_HumanAnimLookup::RESULT_NO_ANIMATION);

    Tevra_AI_Navigation_System& rxGraph = Tevra_AI_Navigation_System::GetCurrentHandler();
    // Where a go-to to the point ends: inside the nearest waypoint, half a metre from its rim.
    auto Arrival = [&rxGraph](const Tevra_Vector_3& xPoint) {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxGraph.GetWaypoint(rxGraph.FindWaypointAtPosition(xPoint));
        if (!pxWaypoint)
            return Tevra_Vector_3(1e6f, 0.0f, 0.0f);
        Tevra_Vector_3 xOffset = xPoint - pxWaypoint->m_xPosition;
        xOffset.y = 0.0f;
        const f32 fInner = std::max(pxWaypoint->m_fRadius - 0.5f, 0.0f);
        if (xOffset.Magnitude() < fInner)
            return xPoint;
        xOffset.Normalise();
        return pxWaypoint->m_xPosition + xOffset * fInner;
    };
    for (s32 i = 0; i < rxGraph.GetNumCoverpoints(); ++i)
    {
        const Tevra_Vector_3& rxCover = rxGraph.GetCoverpoint(i)->m_xPosition;
        EXPECT_LT((Arrival(rxCover) - rxCover).Magnitude(), 1.0f) << "coverpoint " << i;
    }

    // Threat places: the north yard, the far side of the door, the east crate's side, the south-west way.
    for (const Tevra_Vector_3& rxThreat : {Tevra_Vector_3(0.0f, 0.0f, 15.0f), Tevra_Vector_3(0.0f, 0.0f, 2.5f),
                                          Tevra_Vector_3(7.5f, 0.0f, 8.5f), Tevra_Vector_3(-10.0f, 0.0f, 4.0f)})
    {
        const u16* pusCover = nullptr;
        u16 usCount = 0;
        if (rxThreat.x != 7.5f) // beside the east crate only hiding places are listed
            EXPECT_TRUE(rxGraph.GetCoverpointsForPosition(rxThreat, 0, &pusCover, &usCount)) << rxThreat.z;
        ASSERT_TRUE(rxGraph.GetCoverpointsForPosition(rxThreat, 1, &pusCover, &usCount)) << rxThreat.z;
        for (u16 u = 0; u < usCount; ++u)
        {
            // His eye 1.6 m up; a crouched soldier's head 0.9 m up.
            const Tevra_Vector_3 xEye = rxThreat + Tevra_Vector_3(0.0f, -1.6f, 0.0f);
            const Tevra_Vector_3 xHead =
                rxGraph.GetCoverpoint(pusCover[u])->m_xPosition + Tevra_Vector_3(0.0f, -0.9f, 0.0f);
            Tevra_Vector_3 xDirection = xHead - xEye;
            const f32 fDistance = xDirection.Magnitude();
            xDirection.Normalise();
            Tevra_LOS_Query xQuery;
            xQuery.SetWithDistance(xEye, xDirection, TEVRA_GUID_UNREGISTERED, fDistance);
            EXPECT_TRUE(Tevra_LOS::TestEnvironment(xQuery).m_bLevelHit)
                << "hiding place " << pusCover[u] << " seen from " << rxThreat.x << ", " << rxThreat.z;
        }
    }
}

TEST_F(DemoLevel, ThePanelOpensTheDoorAndTheSwitchSendsTheLiftUp)
{
    const SkipIntro xSkip;
    Play("Depot");
    auto* pxLift = dynamic_cast<Tevra_ServerEntity_Lift*>(Tevra_Entity_System::FindServerEntity(100011));
    auto* pxDoor = dynamic_cast<Tevra_ServerEntity_Door*>(Tevra_Entity_System::FindServerEntity(100010));
    Tevra_Entity_Server* pxSwitch = Tevra_Entity_System::FindServerEntity(100012);
    ASSERT_NE(pxLift, nullptr);
    ASSERT_NE(pxDoor, nullptr);
    ASSERT_NE(pxSwitch, nullptr);
    EXPECT_NEAR(pxDoor->GetPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(pxLift->GetPosition().y, 0.0f, 1e-3f);

    // The look-at trigger's block (the panel seen): the door slides up.
    ASSERT_NE(Tevra_StaticMessage_System::GetCurrentHandler(), nullptr);
    Tevra_StaticMessage_System::GetCurrentHandler()->SendMessageBlock(0, 100015);
    Frames(30, 50);
    EXPECT_LT(pxDoor->GetPosition().y, -2.0f);

    // A use of the switch: the lift rises to its upper stop, level with the landing.
    Tevra_Message* pxUse = Tevra_Network::CreateMessage(TEVRA_MSG_TRIGGER, 0, 0);
    ASSERT_NE(pxUse, nullptr);
    pxUse->SetTo(100012);
    pxUse->SetFrom(100012);
    pxSwitch->HandleMessage(pxUse);
    Tevra_Network::FreeMessage(pxUse);
    Frames(40, 50);
    EXPECT_NEAR(pxLift->GetPosition().y, -0.9f, 0.05f);
}

// The smoke stack runs from the start, the armoury stands by the south start offering everything, and the lift
// post's block sets the stripes' texture animation crawling (sequence 1) through its control.
TEST_F(DemoLevel, TheSmokeStackTheArmouryAndTheStripesSwitchedByTheLiftPost)
{
    Play("Depot");
    Frames(10, 50);
    const Tevra_ClientEntity_PFX_Effect* pxSmoke = Tevra_ClientEntity_PFX_Effect::FindEntity(100026);
    ASSERT_NE(pxSmoke, nullptr);
    EXPECT_NE(pxSmoke->GetEffectID(), 0u);
    const GLYNT_ServerEntity_Armoury* pxArmoury = GLYNT_ServerEntity_Armoury::FindEntity(100027);
    ASSERT_NE(pxArmoury, nullptr);
    for (s32 iWeapon = 0; iWeapon < 49; ++iWeapon)
        EXPECT_EQ(pxArmoury->GetWeaponFlag(iWeapon), 0) << iWeapon;

    auto* pxStripes =
        dynamic_cast<Tevra_ServerEntity_EnvTextureAnimControl*>(Tevra_Entity_System::FindServerEntity(100028));
    ASSERT_NE(pxStripes, nullptr);
    EXPECT_EQ(pxStripes->GetAnimHash(), Tevra_HashName("depot_stripes"));
    ASSERT_NE(Tevra_TextureAnimation::Find(Tevra_HashName("depot_stripes")), nullptr);
    EXPECT_EQ(pxStripes->GetSequence(), 0u);
    ASSERT_NE(Tevra_StaticMessage_System::GetCurrentHandler(), nullptr);
    Tevra_StaticMessage_System::GetCurrentHandler()->SendMessageBlock(1, 100012);
    Frames(5, 50);
    EXPECT_EQ(pxStripes->GetSequence(), 1u);
    EXPECT_EQ(pxStripes->GetSpeed(), 1.0f);
}

TEST_F(DemoLevel, TheFrontEndIsALitRoom)
{
    // What the level before set of the global parameters (Depot puts its mission volume in use) is not kept by a
    // level without them.
    {
        GLYNT_ContentChunks::GlobalParameters xDepot;
        xDepot.uSwitches = 16;
        Tevra_ChunkWriter xWriter(false);
        ASSERT_TRUE(GLYNT_ContentChunks::WriteGlobalParameters(xWriter, xDepot));
        xWriter.WriteEndMarker();
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xWriter.GetSize()), xWriter.GetData().data());
        Tevra_Chunk_Header xHeader;
        ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
        ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_GlobalParameters::HEADER_BYTES));
        ASSERT_TRUE(GLYNT_GlobalParameters::ReadChunk(xStream, xHeader.m_iVersion));
        xStream.EndChunkRead(false);
        ASSERT_TRUE(GLYNT_GlobalParameters::IsControllerAndMissionVolumeSwitchSet());
    }
    Play("FrontEnd");
    EXPECT_FALSE(GLYNT_GlobalParameters::IsControllerAndMissionVolumeSwitchSet());
    EXPECT_EQ(Tevra_Module_System::GetNumberOfModules(), 1);
    u32 uType = 99;
    EXPECT_TRUE(GLYNT_Material_System::GetMaterialTypeBelow(Tevra_Vector_3(0.0f, -0.2f, 0.0f), uType));
    EXPECT_EQ(uType, 0u);

    // The room's one start position places the view: at eye height south of the middle, looking north at the
    // backdrop, with the room in sight.
    ASSERT_EQ(Tevra_StartPositions::GetNumberOfEnvironmentPositions(), 1u);
    Frames(10, 50);
    Tevra_Camera::SetCurrentCamera(0);
    const Tevra_Camera::Record& rxView = Tevra_Camera::GetCurrent();
    EXPECT_NEAR(rxView.m_xPosition.x, 0.0f, 0.01f);
    EXPECT_NEAR(rxView.m_xPosition.y, -1.7f, 0.01f);
    EXPECT_NEAR(rxView.m_xPosition.z, -3.0f, 0.01f);
    EXPECT_GT(rxView.m_xOrientation.Get(2, 2), 0.99f);
    EXPECT_TRUE(Tevra_Module_System::IsModuleVisible(0));
}

// ---------------------------------------------------------------------------------------------------------------
// Line tests on both kinds of host
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Depot hosted over loopback with this many players of the host's own (0: a dedicated host, whose line tests meet
// the server halves; 1: a listen host, whose line tests meet its client halves), joined by a peer whose player is
// brought into play and stood north of the closed door, between it and the glass.
class DepotHost : public DemoLevel, public ::testing::WithParamInterface<u32>
{
protected:
    static constexpr Tevra_Guid DOOR = 100010;
    static constexpr Tevra_Guid GLASS = 100014;
    static constexpr Tevra_Guid CRATE_WEST = 100020;
    static constexpr Tevra_Guid CRATE_EAST = 100021;
    static constexpr Tevra_Guid LEVEL = 0;

    void Step(u32 uFrames = 1)
    {
        for (u32 u = 0; u < uFrames; ++u)
        {
            Frame(100);
            m_xPeer.Poll();
        }
    }
    template <class Done> bool StepUntil(Done xDone, u32 uFrames)
    {
        for (u32 u = 0; u < uFrames && !xDone(); ++u)
            Step();
        return xDone();
    }

    void TearDown() override
    {
        GLYNT_Multiplayer_SpawnSystem::SetFirstStarts(nullptr, 0);
        DemoLevel::TearDown();
    }

    void HostWithPeerInPlay()
    {
        WriteDemoLevel("Depot");
        GLYNT_Core::GetCoreData().SetNumLocalPlayers(GetParam());
        // A listen host's own player starts at start position 1, north of the pane facing south, whatever the
        // level's start drew: his camera is the one that decides whether the peer's body on the host's client is
        // posed (a body no camera sees keeps the pose it had), so the lines meet the same body every run.
        const s32 aiHostStart[] = {1};
        GLYNT_Multiplayer_SpawnSystem::SetFirstStarts(aiHostStart, 1);
        HostGameOnLoopback();
        ASSERT_EQ(Tevra_Network::IsDedicatedServer(), GetParam() == 0);
        ASSERT_TRUE(ConnectPeer(m_xPeer));
        m_uPlayer = m_xPeer.GetPlayerGuid();
        ASSERT_TRUE(m_xPeer.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, m_uPlayer,
                                        JoinBlock(m_uPlayer, "Depot"), true));
        ASSERT_TRUE(StepUntil([&] { return !m_xPeer.MessagesWithId(GLYNT_MSG_JOINGAME_SERVERACK).empty(); }, 20));
        ASSERT_TRUE(m_xPeer.SendMessage(GLYNT_MSG_PLAYER_STATEREQ, m_uPlayer, m_uPlayer, {GLYNT_PLAYERSTATE_PLAYING, 0},
                                        true));
        ASSERT_TRUE(StepUntil([&] { return !m_xPeer.MessagesWithId(GLYNT_MSG_PLAYER_RESPAWNREQ).empty(); }, 30));
        ASSERT_TRUE(m_xPeer.SendMessage(GLYNT_MSG_PLAYER_RESPAWNACK, m_uPlayer, m_uPlayer, {0, 0, 0, 0}, true));
        ASSERT_TRUE(StepUntil(
            [&] {
                const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(m_uPlayer);
                return pxPlayer && pxPlayer->GetPlayerStateValue() == GLYNT_PLAYERSTATE_PLAYING;
            },
            80));
        // Three seconds in play: his body has settled into the pose he stands in, however many frames the join
        // took (a loaded machine takes more).
        Step(30);
        PlacePlayer();
    }

    // The peer's player stands 3 m north of the door. Nothing here moves him the way a player moves (his machine
    // sends no commands), so his half on a listen host's own client is stood there too.
    void PlacePlayer()
    {
        const Tevra_Vector_3 xPlace(0.0f, 0.0f, 3.0f);
        GLYNT_ServerEntity_Player::FindPlayer(m_uPlayer)->SetPosition(xPlace);
        if (Tevra_Entity_Renderable* pxClient = Tevra_Entity_Renderable::FindEntity(m_uPlayer, true))
            pxClient->SetPosAndOri(xPlace, pxClient->GetOrientation());
        // A frame for the listen host's client half to take its new place.
        Step();
    }

    // What a rifle round from the point along the direction meets within the range, nearest first: the entities'
    // GUIDs, LEVEL for the level.
    static std::vector<Tevra_Guid> Round(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xDirection, f32 fRange)
    {
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(xFrom, xDirection, TEVRA_GUID_UNREGISTERED, fRange);
        Tevra_LOS_Penetration::Test(&xQuery, GLYNT_LOS_Penetration::GetPenetrationProfile(GLYNT_WEAPON_M16));
        std::vector<Tevra_Guid> xHits;
        for (u32 u = 0; u < Tevra_LOS_Penetration::GetNumberOfHits(); ++u)
        {
            const Tevra_LOS_Result* pxHit = Tevra_LOS_Penetration::GetHit(static_cast<s32>(u));
            xHits.push_back(pxHit->m_bLevelHit ? LEVEL : pxHit->m_uEntity);
        }
        return xHits;
    }
    // The nearest thing a line meets: an entity's GUID, LEVEL for the level, 999 for nothing.
    static Tevra_Guid Nearest(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xDirection, f32 fRange)
    {
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(xFrom, xDirection, TEVRA_GUID_UNREGISTERED, fRange);
        const Tevra_LOS_Result& rxHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
        return rxHit.m_uEntity ? rxHit.m_uEntity : (rxHit.m_bLevelHit ? LEVEL : TEVRA_GUID_UNREGISTERED);
    }

    TransportPeer m_xPeer{LoopbackAddress(0, 11, 1)};
    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
};
} // namespace

// A burst meets the same things on both kinds of host: the closed door and the pane stop the rounds fired at the
// player behind them, a round in the open hits him, the crates and the yard's wall stop theirs. With the door open
// the line through it finds the player.
TEST_P(DepotHost, ABurstMeetsTheSameEntitiesOnBothKindsOfHost)
{
    ASSERT_NO_FATAL_FAILURE(HostWithPeerInPlay());
    const Tevra_Vector_3 xNorth(0.0f, 0.0f, 1.0f);
    const Tevra_Vector_3 xSouth(0.0f, 0.0f, -1.0f);
    const Tevra_Vector_3 xEast(1.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xWest(-1.0f, 0.0f, 0.0f);
    struct Line
    {
        const char* pcWhat;
        Tevra_Vector_3 xFrom;
        Tevra_Vector_3 xDirection;
        f32 fRange;
        std::vector<Tevra_Guid> xHits;
        // The first hit: its distance and material (the level's material numbers, 0xFFFF none). Depot's props
        // store no material in their meshes: the door and the crates are hit as the material they are drawn with.
        f32 fNear;
        f32 fTolerance;
        u16 uMaterial;
    };
    // The shapes and panes are met at the same surfaces on both hosts; a living human at his posture's box on a
    // dedicated host and at his settled, posed body on a listen host's client, 5 cm further in.
    constexpr f32 EXACT = 1e-4f;
    const f32 fHumanNear = GetParam() == 0 ? 2.65f : 2.70f;
    constexpr u16 NONE = Tevra_LOS_Result::NO_MATERIAL;
    const Line axBurst[] = {
        {"at the player behind the closed door", {0.0f, -1.2f, -5.0f}, xNorth, 9.0f, {DOOR}, 5.15f, EXACT, 1003},
        {"at the player behind the pane", {0.0f, -1.2f, 14.0f}, xSouth, 12.0f, {GLASS}, 3.95f, EXACT, NONE},
        {"at the player in the open", {3.0f, -1.2f, 3.0f}, xWest, 5.0f, {m_uPlayer}, fHumanNear, 0.005f, NONE},
        {"at the west crate", {-6.0f, -0.5f, 2.0f}, xNorth, 6.0f, {CRATE_WEST}, 3.4f, EXACT, 1002},
        {"at the east crate", {6.0f, -0.5f, 2.0f}, xNorth, 6.0f, {CRATE_EAST}, 3.3072f, EXACT, 1002},
        {"along the partition into the yard's wall", {0.0f, -1.2f, -1.0f}, xEast, 30.0f, {LEVEL}, 19.5f, EXACT, 1001},
    };
    for (const Line& rxLine : axBurst)
    {
        EXPECT_EQ(Round(rxLine.xFrom, rxLine.xDirection, rxLine.fRange), rxLine.xHits) << rxLine.pcWhat;
        const Tevra_LOS_Result* pxFirst =
            Tevra_LOS_Penetration::GetNumberOfHits() ? Tevra_LOS_Penetration::GetHit(0) : nullptr;
        ASSERT_NE(pxFirst, nullptr) << rxLine.pcWhat;
        EXPECT_NEAR(pxFirst->m_fDistance, rxLine.fNear, rxLine.fTolerance) << rxLine.pcWhat;
        EXPECT_EQ(pxFirst->m_uMaterial, rxLine.uMaterial) << rxLine.pcWhat;
    }
    // A single line of sight stops at the first of them; the ground under a foot on a crate is the crate's wood.
    EXPECT_EQ(Nearest({0.0f, -1.2f, -5.0f}, xNorth, 9.0f), DOOR);
    u32 uGround = 99;
    EXPECT_TRUE(GLYNT_Material_System::GetMaterialTypeBelow(Tevra_Vector_3(-6.0f, -1.4f, 6.0f), uGround));
    EXPECT_EQ(uGround, 6u);

    // The panel seen: the door slides up out of the line, which now finds the player.
    ASSERT_NE(Tevra_StaticMessage_System::GetCurrentHandler(), nullptr);
    Tevra_StaticMessage_System::GetCurrentHandler()->SendMessageBlock(0, 100015);
    Step(20);
    PlacePlayer();
    EXPECT_EQ(Nearest({0.0f, -1.2f, -5.0f}, xNorth, 9.0f), m_uPlayer);

    // Killed, the player stands in no one's way: a round where he stood meets nothing.
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(m_uPlayer);
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = 500.0f;
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
    xRecord.m_xOrigin = Tevra_Vector_3(3.0f, -1.2f, 3.0f);
    for (u32 u = 0; u < 4 && pxPlayer->GetHealth() > 0.0f; ++u)
        pxPlayer->ApplyDamage(xRecord);
    ASSERT_TRUE(StepUntil([&] { return pxPlayer->GetPlayerStateValue() == GLYNT_PLAYERSTATE_DEAD; }, 60));
    PlacePlayer();
    EXPECT_EQ(Round({3.0f, -1.2f, 3.0f}, xWest, 5.0f), std::vector<Tevra_Guid>{});
}

INSTANTIATE_TEST_SUITE_P(DedicatedAndListen, DepotHost, ::testing::Values(0u, 1u),
                         [](const ::testing::TestParamInfo<u32>& rxInfo) {
                             return std::string(rxInfo.param == 0 ? "Dedicated" : "Listen");
                         });
