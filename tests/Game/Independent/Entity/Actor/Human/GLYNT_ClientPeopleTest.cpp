// NPCs and players made from their create messages through the game's client-create hook, their messages, the
// corpse interaction, the player's record, reveals and markers; and the client actor's animation sequences.

#include "HumanTestSupport.h"
#include "Support/FakeNetworkTransport.h"

#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Controls/GLYNT_AimAssist.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_HUDSource.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Factory.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientEntity_NPC.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>

using namespace HumanTestSupport;

namespace
{
// Feeds client-side people the same create and update records that a running game would send them,
// and checks the entities that result. The fixture's helpers serialise records into byte buffers;
// Create passes one to the factory's hook, Send to an existing entity's message handler, and the
// tests then look the entity up by guid and question it. Where the wire format does not matter,
// tests call ApplyUpdate, the ticks or the placement functions directly. The hook table is shared
// state: a test copies it, changes entries and sets it back before the people that depend on it
// are made. Every test destroys the people it created.
constexpr Tevra_Guid NPC = 200020;
constexpr Tevra_Guid PLAYER = 1001;
constexpr Tevra_Guid OTHER_PLAYER = 1002;

class GLYNT_ClientPeopleTest : public ClientHumanTest
{
protected:
    // Builds the bytes of an NPC create message: the ordinary update record first, the human
    // create record straight behind it. The reader relies on this order. A health fraction of 0
    // makes a corpse, and uBehaviour goes into the civilian behaviour, where 2 is the value that
    // the first test expects to read back as panicking.
    static std::vector<u8> NPCCreate(s32 iSkin, f32 fHealth, u32 uBehaviour = 1)
    {
        GLYNT_ClientUpdateMessage_NPC xUpdate;
        xUpdate.m_xHuman.m_fHealthFraction = fHealth;
        // The corpse and use-target tests take their distances from this position, so moving it
        // changes their expected answers.
        xUpdate.m_xHuman.m_xPosition = Tevra_Vector_3(0.0f, 0.0f, 2.0f);
        xUpdate.m_uCivilianBehaviour = uBehaviour;
        GLYNT_HumanCreateRecord xCreate;
        xCreate.m_iSkin = iSkin;
        xCreate.m_iHelmetType = 3;
        std::vector<u8> xBytes(GLYNT_ClientUpdateMessage_NPC::CREATE_SIZE);
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        xUpdate.Write(xWriter);
        xCreate.Write(xWriter);
        return xBytes;
    }

    // Makes an update for a living, downed or dead player. The state is packed into the player
    // bits while health travels separately, so the caller has to pass a matching pair: the tests
    // use 4 with health above 0, and 5, 6 or 7 with health 0.
    static GLYNT_ClientUpdateMessage_Player PlayerUpdate(s32 iState, f32 fHealth)
    {
        GLYNT_ClientUpdateMessage_Player xUpdate;
        xUpdate.m_xHuman.m_fHealthFraction = fHealth;
        xUpdate.m_xHuman.m_xPosition = Tevra_Vector_3(5.0f, 0.0f, 5.0f);
        GLYNT_PlayerBits xBits;
        // GLYNT_PlayerBits is the unpacked form; nothing set in it reaches the message until
        // Encode packs it into m_uPlayerBits.
        xBits.m_iState = iState;
        xBits.m_iSkill = 1;
        xBits.Encode(xUpdate.m_uPlayerBits);
        return xUpdate;
    }

    // Builds the bytes of a player create message from four parts in fixed order: the update, the
    // human create record, the player's state record and a closing guid. The yaw is set on the
    // update after PlayerUpdate has made it, since that helper leaves the yaw alone.
    static std::vector<u8> PlayerCreate(s32 iState, f32 fHealth, s32 iTeam, f32 fYaw = 0.0f)
    {
        GLYNT_HumanCreateRecord xCreate;
        xCreate.m_iSkin = RANGER_SKIN;
        xCreate.m_iHelmetType = 3;
        GLYNT_PlayerStateInfo xInfo;
        // Clear comes before the team and skill are set; the other way round it would wipe them.
        xInfo.Clear();
        xInfo.m_xPlayerInfo.SetTeam(iTeam);
        xInfo.m_xPlayerInfo.SetSkill(1);
        std::vector<u8> xBytes(GLYNT_ClientEntity_Player::CREATE_SIZE);
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        GLYNT_ClientUpdateMessage_Player xUpdate = PlayerUpdate(iState, fHealth);
        xUpdate.m_xHuman.m_fYaw = fYaw;
        xUpdate.Write(xWriter);
        xCreate.Write(xWriter);
        GLYNT_PlayerStateRecord::Write(xWriter, xInfo);
        xWriter.WriteU32(TEVRA_GUID_UNREGISTERED);
        // The four parts must fill CREATE_SIZE to the last byte. A part that grows or shrinks
        // without the constant following it is caught here, before the hook's own size check
        // confuses the picture.
        EXPECT_EQ(xWriter.GetRemaining(), 0u);
        return xBytes;
    }

    // The create message as the routing hands it to the game's hook.
    static bool Create(u16 uClassification, Tevra_Guid uGuid, const std::vector<u8>& xData, f32 fTime = 1.0f)
    {
        // The classification decides which kind of person the hook builds: the tests use 0x8000
        // for an NPC and 0x8001 for a player.
        Tevra_Message* pxMessage = MakeMessage(GLYNT_MSG_CLIENTCREATE, uGuid, xData, fTime, uClassification);
        const bool bTaken = GLYNT_ClientHuman_Factory::HandleUntargetedMessage(pxMessage);
        // The hook only borrows the message. It is freed here whether or not it was taken, so an
        // entity must not keep a pointer into it.
        Tevra_Network::FreeMessage(pxMessage);
        return bTaken;
    }

    // Delivers a message to an entity that already exists and returns the handler's own answer.
    // The message is addressed with the entity's guid and, as in Create, freed by the helper after
    // the call.
    static bool Send(Tevra_Entity& rxEntity, u16 uMessageId, const std::vector<u8>& xData, f32 fTime)
    {
        Tevra_Message* pxMessage = MakeMessage(uMessageId, rxEntity.GetGuid(), xData, fTime);
        const bool bHandled = rxEntity.HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
        return bHandled;
    }
};
} // namespace

TEST_F(GLYNT_ClientPeopleTest, TheCreateHookBuildsNPCsAndRefusesBadData)
{
    EXPECT_FALSE(Create(0x8030, NPC, NPCCreate(MILITIA_SKIN, 1.0f))) << "not a person";
    {
        // The capture collects the assertions that bad data raises, so that they can be counted
        // instead of failing the test.
        AssertCapture xAsserts;
        // True here means that the message was taken, not that a person was made. Both malformed
        // messages, one of the wrong size and one with a skin out of range, are consumed by the
        // hook with one assertion each, and the lookup below proves that neither left an NPC
        // behind.
        EXPECT_TRUE(Create(0x8000, NPC, std::vector<u8>(79)));
        std::vector<u8> xBadSkin = NPCCreate(MILITIA_SKIN, 1.0f);
        // The human create record begins after the update record, so this offset moves whenever
        // the update record changes size.
        xBadSkin[68] = 125; // the create record's skin
        EXPECT_TRUE(Create(0x8000, NPC, xBadSkin));
        EXPECT_EQ(xAsserts.Count(), 2u);
        EXPECT_EQ(GLYNT_ClientEntity_NPC::FindClientHuman(NPC), nullptr);
    }
    // The same guid is used again after the two refusals, which works because neither of them
    // registered an entity under it.
    ASSERT_TRUE(Create(0x8000, NPC, NPCCreate(MILITIA_SKIN, 1.0f, 2)));
    auto* pxNPC = static_cast<GLYNT_ClientEntity_NPC*>(GLYNT_ClientEntity_Human::FindClientHuman(NPC));
    ASSERT_NE(pxNPC, nullptr);
    EXPECT_EQ(pxNPC->GetClassification(), 0x8000);
    EXPECT_TRUE(pxNPC->IsCivilianPanicking());
    EXPECT_TRUE(pxNPC->IsScanTarget()) << "a militia skin may be scanned";
    EXPECT_GT(pxNPC->GetHealth(), 0.0f);
    // This message carries no data; its arrival alone clears the mark, and the NPC stops being a
    // scan target although its skin has not changed.
    EXPECT_TRUE(Send(*pxNPC, GLYNT_MSG_NPC_CLEAR_SCAN_MARK, {}, 2.0f));
    EXPECT_FALSE(pxNPC->IsScanTarget());
    pxNPC->Destroy();
}

// A dead NPC offers the scan within 3.5 m straight ahead, and at 0.9 m in any direction.
TEST_F(GLYNT_ClientPeopleTest, ADeadNPCOffersItsCorpseWithinReach)
{
    ASSERT_TRUE(Create(0x8000, NPC, NPCCreate(MILITIA_SKIN, 0.0f)));
    GLYNT_ClientEntity_NPC* pxNPC = static_cast<GLYNT_ClientEntity_NPC*>(GLYNT_ClientEntity_Human::FindClientHuman(NPC));
    ASSERT_NE(pxNPC, nullptr);
    // Reach is measured to a point 1.2 m off the NPC's position along y, not to the position
    // itself. The first case shows the difference: from 3.4 m before this point the scan is
    // offered, while the distance to the position would be sqrt(3.4² + 1.2²), about 3.6 m, and out
    // of reach.
    const Tevra_Vector_3 xCorpse(0.0f, -1.2f, 2.0f);
    struct Case
    {
        Tevra_Vector_3 xEye;
        Tevra_Vector_3 xView;
        s32 iAnswer;
    };
    // Two pairs around two limits. Looking at the body, 3.4 m gives the interaction 14 and 3.6 m
    // gives 0. Looking away from it, 2 m gives 0, but 0.9 m still gives 14 because the view
    // direction no longer counts that close.
    for (const Case& rxCase : {Case{xCorpse - Tevra_Vector_3(0.0f, 0.0f, 3.4f), {0.0f, 0.0f, 1.0f}, 14},
                               Case{xCorpse - Tevra_Vector_3(0.0f, 0.0f, 3.6f), {0.0f, 0.0f, 1.0f}, 0},
                               Case{xCorpse - Tevra_Vector_3(0.0f, 0.0f, 2.0f), {0.0f, 0.0f, -1.0f}, 0},
                               Case{xCorpse - Tevra_Vector_3(0.0f, 0.0f, 0.9f), {0.0f, 0.0f, -1.0f}, 14}})
    {
        // The best distance goes in and comes out: the caller passes the nearest find so far and
        // the NPC lowers it when it answers. 100 m is far enough that it rules nothing out.
        f32 fBest = 100.0f;
        EXPECT_EQ(pxNPC->GetInteraction(rxCase.xEye, rxCase.xView, fBest), rxCase.iAnswer) << rxCase.xEye.z;
        if (rxCase.iAnswer)
        {
            EXPECT_LT(fBest, 3.5f);
        }
    }
    // The body is 0.9 m away and looked at, so it would normally answer 14, but a candidate at 0.5
    // m wins and the body must say 0.
    f32 fNearer = 0.5f;
    EXPECT_EQ(pxNPC->GetInteraction(xCorpse - Tevra_Vector_3(0.0f, 0.0f, 0.9f), {0.0f, 0.0f, 1.0f}, fNearer), 0)
        << "something nearer was found already";
    pxNPC->Destroy();
}

// A searchable body is one of the players' use targets: the militia corpse offers its scan to the aim manager,
// not once its mark was cleared, and a living one never.
TEST_F(GLYNT_ClientPeopleTest, ASearchableBodyIsAUseTargetWhileItMayBeScanned)
{
    ASSERT_TRUE(Create(0x8000, NPC, NPCCreate(MILITIA_SKIN, 0.0f)));
    auto* pxNPC = static_cast<GLYNT_ClientEntity_NPC*>(GLYNT_ClientEntity_Human::FindClientHuman(NPC));
    ASSERT_NE(pxNPC, nullptr);
    // The living NPC gets the same skin as the corpse, so health is the only thing that can make
    // the two targets differ.
    ASSERT_TRUE(Create(0x8000, NPC + 1, NPCCreate(MILITIA_SKIN, 1.0f)));
    GLYNT_UseTarget* pxBody = GLYNT_UseTarget::FindByGuid(NPC);
    GLYNT_UseTarget* pxLiving = GLYNT_UseTarget::FindByGuid(NPC + 1);
    // Both people are registered as use targets from creation. Life and the scan mark decide only
    // whether a target is usable, not whether it can be found.
    ASSERT_TRUE(pxBody && pxLiving);
    EXPECT_EQ(pxBody->GetCategory(), GLYNT_UseTarget::CATEGORY_BODY);
    EXPECT_TRUE(pxBody->IsUsable());
    EXPECT_FALSE(pxLiving->IsUsable());
    // Looked at from 1.5 m along the body.
    f32 fBest = GLYNT_Controller_LOSManager::USE_DISTANCE;
    // The eye is level with the corpse's measuring point at (0, -1.2, 2), so the distance is 2 -
    // 0.5 = 1.5 m. Measured to the NPC's position it would be about 1.92 m and the check below
    // would fail. USE_DISTANCE goes in as the limit and is lowered to the distance found.
    EXPECT_EQ(pxBody->QueryUse(Tevra_Vector_3(0.0f, -1.2f, 0.5f), Tevra_Vector_3(0.0f, 0.0f, 1.0f), fBest),
              GLYNT_UseTarget::USE_HUMAN);
    EXPECT_NEAR(fBest, 1.5f, 0.01f);

    EXPECT_TRUE(Send(*pxNPC, GLYNT_MSG_NPC_CLEAR_SCAN_MARK, {}, 2.0f));
    // The target looked up before the message is asked again, so the answer follows the NPC's mark
    // at the time of the call and is not fixed at creation.
    EXPECT_FALSE(pxBody->IsUsable()) << "searched already";
    pxNPC->Destroy();
    GLYNT_ClientEntity_Human::FindClientHuman(NPC + 1)->Destroy();
}

// Follows one player from a dead create message through a return to life, a late update, a record
// of the wrong size and a stale state record. Each step builds on the one before, so the order of
// the messages and their times matters.
TEST_F(GLYNT_ClientPeopleTest, ThePlayerRecordRoundTripsAndAReturnToLifeSnaps)
{
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(7, 0.0f, 4)));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    ASSERT_NE(pxPlayer, nullptr);
    EXPECT_EQ(pxPlayer->GetProperties().m_iState, 7);
    EXPECT_EQ(pxPlayer->GetStateInfo().m_xPlayerInfo.GetTeam(), 4);
    EXPECT_EQ(pxPlayer->GetHealth(), 0.0f);

    // Alive again far away: placed there at once, with no interpolation from the body.
    GLYNT_ClientUpdateMessage_Player xUpdate = PlayerUpdate(4, 1.0f);
    xUpdate.m_xHuman.m_xPosition = Tevra_Vector_3(50.0f, -1.0f, 20.0f);
    std::vector<u8> xBytes(GLYNT_ClientUpdateMessage_Player::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_ClientUpdateMessage_Player::SIZE);
    xUpdate.Write(xWriter);
    // The position is compared straight after this message, with no tick between. An interpolated
    // player would still be at or near the body at (5, 0, 5), so only an immediate placement gives
    // exactly (50, -1, 20).
    EXPECT_TRUE(Send(*pxPlayer, TEVRA_MSG_CLIENTUPDATE, xBytes, 2.0f));
    EXPECT_GT(pxPlayer->GetHealth(), 0.0f);
    EXPECT_EQ(pxPlayer->GetPosition(), Tevra_Vector_3(50.0f, -1.0f, 20.0f));
    EXPECT_FALSE(pxPlayer->IsHidden());

    // Without an external network an older update is taken as it comes (the order filter is the entity system's);
    // a record of another size is refused.
    xUpdate.m_fArmour = 1.0f;
    // A new writer starts again at the front of the same buffer; the first one is already at its
    // end.
    Tevra_RecordWriter xAgain(xBytes.data(), GLYNT_ClientUpdateMessage_Player::SIZE);
    xUpdate.Write(xAgain);
    // Time 1.5 lies before the 2.0 of the update already applied, yet the new armour value must
    // arrive.
    EXPECT_TRUE(Send(*pxPlayer, TEVRA_MSG_CLIENTUPDATE, xBytes, 1.5f));
    EXPECT_EQ(pxPlayer->GetArmour(), 1.0f);
    {
        AssertCapture xAsserts;
        // Unlike the create hook, which takes a malformed message and returns true, the entity's
        // handler returns false for a record of the wrong size.
        EXPECT_FALSE(Send(*pxPlayer, TEVRA_MSG_CLIENTUPDATE, std::vector<u8>(64), 3.0f));
        EXPECT_EQ(xAsserts.Count(), 1u);
    }
    // A state record older than the one in use is out of sync.
    GLYNT_PlayerStateInfo xInfo = pxPlayer->GetStateInfo();
    xInfo.m_iRank = 9;
    {
        AssertCapture xAsserts;
        // 0.5 is earlier than the create message's time of 1.0, which brought the state record in
        // use. The same record is accepted below at 3.0, so it is the time and not the content
        // that is refused.
        EXPECT_FALSE(pxPlayer->SetPlayerInfo(xInfo, 0.5f));
        EXPECT_TRUE(xAsserts.HasMessage("Out Of Sync"));
    }
    EXPECT_TRUE(pxPlayer->SetPlayerInfo(xInfo, 3.0f));
    EXPECT_EQ(pxPlayer->GetStateInfo().m_iRank, 9);
    pxPlayer->Destroy();
}

namespace
{
// The hook lambdas capture nothing, so they record what they were called with in these statics.
// The lists outlive a test, which is why a test clears its list before it starts. s_bWarningPlays
// stands in for the speech system: starting a warning sets it and the test clears it to end the
// warning.
std::vector<std::pair<s32, Tevra_Guid>> s_xMessages;
std::vector<std::pair<Tevra_Guid, bool>> s_xWarnings;
bool s_bWarningPlays = false;
} // namespace

// A reveal 2 s after the previous one moves the marker but plays no sound (with "HUDCamperTimer" 5); in a network
// game this machine's own player is also told it was spotted.
TEST_F(GLYNT_ClientPeopleTest, ARevealSoundsOnlyAfterTheCamperTimer)
{
    // Starting from the current table keeps the other hooks as they are; setting a fresh table
    // would drop them.
    GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
    xHooks.pfnIsNetworkGame = [] { return true; };
    xHooks.pfnIsLocalPlayer = [](Tevra_Guid uGuid) { return uGuid == PLAYER; };
    xHooks.pfnShowMessage = [](s32 iMessage, Tevra_Guid uPlayer) { s_xMessages.emplace_back(iMessage, uPlayer); };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    s_xMessages.clear();
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(4, 1.0f, 4)));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    ASSERT_NE(pxPlayer, nullptr);
    // Sends a reveal, whose data is a position of three floats, 12 bytes in all. The message time
    // is what the camper timer compares.
    const auto Reveal = [&](f32 fX, f32 fTime) {
        std::vector<u8> xData(12);
        Tevra_RecordWriter xWriter(xData.data(), 12);
        xWriter.WriteF32(fX);
        xWriter.WriteF32(0.0f);
        xWriter.WriteF32(0.0f);
        return Send(*pxPlayer, GLYNT_MSG_PLAYER_REVEALSET, xData, fTime);
    };
    // Cleared after the player was made, so that only sounds from the reveals are counted.
    g_xSounds.clear();
    EXPECT_TRUE(Reveal(1.0f, 10.0f));
    EXPECT_TRUE(Reveal(2.0f, 12.0f));
    EXPECT_EQ(pxPlayer->GetRevealedPosition().x, 2.0f);
    // No tick runs between the reveals, so the countdown still stands at its full 10 s.
    EXPECT_EQ(pxPlayer->GetRevealCountdown(), 10.0f);
    EXPECT_TRUE(Reveal(3.0f, 17.5f));
    // Three reveals, two sounds: the one at 12 comes 2 s after the first and stays silent, while
    // the one at 17.5 is 5.5 s after its predecessor and passes the timer of 5.
    ASSERT_EQ(g_xSounds.size(), 2u);
    EXPECT_EQ(g_xSounds[0].iSound, GLYNT_ClientEntity_Player::SOUND_REVEAL);
    // The text keeps step with the sound: two entries for three reveals, so the silent one in the
    // middle does not tell the player anything either.
    const std::vector<std::pair<s32, Tevra_Guid>> xTold(2, {GLYNT_ClientEntity_Player::TEXT_REVEALED, PLAYER});
    EXPECT_EQ(s_xMessages, xTold);
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(Send(*pxPlayer, GLYNT_MSG_PLAYER_REVEALSET, std::vector<u8>(8), 20.0f));
    }
    pxPlayer->Destroy();
}

// The marker over a teammate by its state, in a multiplayer game.
TEST_F(GLYNT_ClientPeopleTest, MarkersFollowThePlayersState)
{
    GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
    xHooks.pfnIsMultiplayerGame = [] { return true; };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(4, 1.0f, 4)));
    // The viewer is a real player on the same team, because GetMarker takes the viewer's guid and
    // has to find that player before it can answer.
    ASSERT_TRUE(Create(0x8001, OTHER_PLAYER, PlayerCreate(4, 1.0f, 4)));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    GLYNT_ClientEntity_Player* pxViewer = GLYNT_ClientEntity_Player::FindEntity(OTHER_PLAYER);
    ASSERT_TRUE(pxPlayer && pxViewer);
    struct Case
    {
        s32 iState;
        s32 iMarker;
        f32 fScale;
    };
    f32 fTime = 2.0f;
    // The cases run in sequence on one player, and the dead state 7 comes last because the icon
    // check after the loop relies on it.
    for (const Case& rxCase : {Case{4, GLYNT_ClientEntity_Player::MARKER_DEFAULT, 0.5f},
                               Case{6, GLYNT_ClientEntity_Player::MARKER_CALL_MEDIC, 1.0f},
                               Case{5, GLYNT_ClientEntity_Player::MARKER_DYING, 0.5f}, Case{1, 0, 0.0f},
                               Case{7, GLYNT_ClientEntity_Player::MARKER_DEFAULT, 0.5f}})
    {
        // The time grows with each case, from 3 to 7, so every update is newer than the last.
        // States from 5 up are sent with no health, the others with full health.
        pxPlayer->ApplyUpdate(PlayerUpdate(rxCase.iState, rxCase.iState >= 5 ? 0.0f : 1.0f), fTime += 1.0f);
        Tevra_Vector_3 xPosition;
        u32 uColour = 0, uSecond = 0;
        f32 fScale = 0.0f, fDamage = 0.0f;
        bool bRevive = false;
        EXPECT_EQ(pxPlayer->GetMarker(OTHER_PLAYER, xPosition, uColour, uSecond, fScale, bRevive, fDamage),
                  rxCase.iMarker)
            << rxCase.iState;
        if (rxCase.iMarker)
        {
            EXPECT_EQ(fScale, rxCase.fScale) << rxCase.iState;
        }
        if (rxCase.iState == 7)
        {
            // A dead player keeps the default marker and is not given 0; the marker is moved far
            // off along y instead, so a caller that draws by the return value alone still shows
            // nothing.
            EXPECT_EQ(xPosition.y, 1000.0f) << "out of sight";
        }
    }
    Tevra_Vector_3 xPosition;
    u32 uColour = 0, uSecond = 0;
    f32 fScale = 0.0f, fDamage = 0.0f;
    bool bRevive = false;
    EXPECT_EQ(pxPlayer->GetMarker(999, xPosition, uColour, uSecond, fScale, bRevive, fDamage), 0) << "no viewer";
    EXPECT_EQ(pxPlayer->GetPlayerIconIndex(), 8) << "dead";
    pxPlayer->Destroy();
    pxViewer->Destroy();
}

// A carried flag hangs on the back with its own skin and waves; a ball also lights the player from above the
// head; letting go takes it off and puts the light out.
TEST_F(GLYNT_ClientPeopleTest, ACarriedItemHangsOnTheBackAndABallGlowsAboveTheHead)
{
    // Carried items come with a light, so the photon system has to be running before the player
    // picks anything up.
    Tevra_Photon::Initialise();
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(4, 1.0f, 4)));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    ASSERT_NE(pxPlayer, nullptr);
    pxPlayer->Tick(0.1f); // the body takes its pose
    f32 fTime = 2.0f;
    // Puts an item into the player's hands the way the server does, through the player bits of an
    // update, and then runs Update so that model and light follow. -1 means nothing is carried.
    // The bits are encoded anew, so state and skill have to be set again beside the item.
    const auto Carry = [&](s32 iItem) {
        GLYNT_ClientUpdateMessage_Player xUpdate = PlayerUpdate(4, 1.0f);
        GLYNT_PlayerBits xBits;
        xBits.m_iState = 4;
        xBits.m_iSkill = 1;
        xBits.m_iCarriedItem = iItem;
        xBits.Encode(xUpdate.m_uPlayerBits);
        pxPlayer->ApplyUpdate(xUpdate, fTime += 0.5f);
        pxPlayer->Update();
    };
    Carry(-1);
    EXPECT_EQ(pxPlayer->GetCarriedModel(), nullptr) << "nothing made before anything is carried";
    // True only if the model has the named skin, is flagged as shown and hangs on the body as
    // attachment 110. The parts are checked together because the model object outlives the item
    // and could keep an old skin.
    const auto Shown = [&](const char* pcSkin) {
        const Tevra_Animation* pxModel = pxPlayer->GetCarriedModel();
        return pxModel && pxModel->GetSkin() && pxModel->GetSkin()->NameHash == Tevra_HashName(pcSkin) &&
               pxPlayer->IsCarriedModelShown() && pxPlayer->GetBody()->FindAttachmentByID(110) != nullptr;
    };
    Carry(2);
    EXPECT_TRUE(Shown("flag_blue_multi"));
    // Item 2 wears the blue skin but plays the animation named for the red flag: the skin changes
    // with the item, the animation need not.
    EXPECT_EQ(pxPlayer->GetCarriedModel()->GetPrimaryAnimationId(), Tevra_HashName("flag_red_multi_anim"));
    ASSERT_NE(pxPlayer->GetCarriedLight(), nullptr);
    // Picking up a flag makes the light object as well, but with range 0. For a light that is out,
    // test the range, not the pointer.
    EXPECT_EQ(pxPlayer->GetCarriedLight()->m_fRange, 0.0f) << "a flag does not glow";
    Carry(3);
    EXPECT_TRUE(Shown("flag_red_multi"));
    Carry(-1);
    EXPECT_FALSE(pxPlayer->IsCarriedModelShown());
    EXPECT_EQ(pxPlayer->GetBody()->FindAttachmentByID(110), nullptr);
    Carry(5);
    EXPECT_TRUE(Shown("flag_ball"));
    EXPECT_EQ(pxPlayer->GetCarriedLight()->m_fRange, 3.0f) << "lit before the body has a pose";
    // With the body's pose built (as drawing builds it) the light is over the head.
    Tevra_Hierarchy_System::TransformAnimation(*pxPlayer->GetBody(), Tevra_Vector_3(), Tevra_Matrix(),
                                               Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD |
                                                   Tevra_Hierarchy_System::RENDER_BUILD_ONLY);
    // Carried again so that Update runs once more and moves the light to the head bone, which has
    // a position now that the pose is built.
    Carry(5);
    Tevra_Vector_3 xHead;
    ASSERT_TRUE(pxPlayer->GetBonePosition(7, &xHead));
    EXPECT_EQ(pxPlayer->GetCarriedLight()->m_fRange, 3.0f);
    EXPECT_FLOAT_EQ(pxPlayer->GetCarriedLight()->m_fRed, 0.8f);
    // The light is 0.3 m above bone 7. Up is negative y here, so it is subtracted.
    EXPECT_NEAR(pxPlayer->GetCarriedLight()->m_xPos.y, xHead.y - 0.3f, 1e-4f);
    Carry(-1);
    EXPECT_EQ(pxPlayer->GetCarriedLight()->m_fRange, 0.0f);
    pxPlayer->Destroy();
    // The player held a light, so the photon system is shut down only after he was destroyed and
    // the entity system has run once more.
    Tevra_Entity_System::Update();
    Tevra_Photon::Shutdown();
}

// An animation-sequence record whose start lies 3 s ahead waits, then becomes current; a resend changes nothing.
TEST_F(GLYNT_ClientPeopleTest, ASequenceAheadWaitsAndAResendIsIgnored)
{
    // The template system is global, so it is emptied before the test fills it and again at the
    // end.
    GLYNT_AnimationTemplate_System::Clear();
    ASSERT_TRUE(GLYNT_AnimationTemplate_System::AllocateTemplates(1));
    GLYNT_AnimationTemplate* pxTemplate = TEVRA_NEW GLYNT_AnimationTemplate();
    pxTemplate->m_iTemplateID = 7;
    GLYNT_AnimationTemplateEntry* pxEntry = TEVRA_NEW GLYNT_AnimationTemplateEntry();
    pxEntry->m_uAnimationID = Tevra_HashName("p71");
    pxEntry->m_uFlags = GLYNT_AnimationTemplateEntry::FLAG_LOOP;
    pxTemplate->AddEntry(pxEntry);
    // 0 is the slot in the system, while 7 is the template's own ID. The sequence record below
    // refers to the template by that ID, not by its slot.
    GLYNT_AnimationTemplate_System::SetTemplate(0, pxTemplate);

    ASSERT_TRUE(Create(0x8000, NPC, NPCCreate(MILITIA_SKIN, 1.0f)));
    GLYNT_ClientEntity_NPC* pxNPC = static_cast<GLYNT_ClientEntity_NPC*>(GLYNT_ClientEntity_Human::FindClientHuman(NPC));
    ASSERT_NE(pxNPC, nullptr);
    GLYNT_AnimSequenceRecord xRecord;
    xRecord.m_uSequenceID = 7;
    xRecord.m_fStartTime = 13.0f;
    xRecord.m_fX = 4.0f;
    std::vector<u8> xBytes(GLYNT_AnimSequenceRecord::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_AnimSequenceRecord::SIZE);
    xRecord.Write(xWriter);
    Tevra_Message* pxMessage = MakeMessage(GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE, NPC, xBytes, 2.0f);
    // The second argument is the current time. The record starts at 13 and the time is 10, so it
    // is accepted but kept as pending.
    EXPECT_TRUE(pxNPC->ReadAnimationSequence(*pxMessage, 10.0f));
    EXPECT_FALSE(pxNPC->HasCurrentSequence());
    EXPECT_EQ(pxNPC->GetPendingSequence().m_uSequenceID, 7u);
    pxNPC->AdvanceSequences(12.9f, 0.1f);
    EXPECT_FALSE(pxNPC->HasCurrentSequence());
    // The start is inclusive: at 12.9 the sequence still waits, at exactly 13.0 it becomes
    // current.
    pxNPC->AdvanceSequences(13.0f, 0.1f);
    ASSERT_TRUE(pxNPC->HasCurrentSequence());
    pxNPC->UpdateTemplatePlacement(13.5f);
    pxNPC->UpdateAnimation(nullptr, nullptr, 0, 0.1f);
    EXPECT_EQ(pxNPC->GetBody()->GetPrimaryAnimationId(), Tevra_HashName("p71")) << "the template plays";
    // The same message is read a second time, which is why it is freed only afterwards. Its start
    // now lies in the past, and it counts as handled without disturbing the sequence that is
    // playing.
    EXPECT_TRUE(pxNPC->ReadAnimationSequence(*pxMessage, 14.0f)) << "the resend";
    EXPECT_TRUE(pxNPC->HasCurrentSequence());
    Tevra_Network::FreeMessage(pxMessage);
    {
        AssertCapture xAsserts;
        Tevra_Message* pxShort = MakeMessage(GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE, NPC, std::vector<u8>(20), 3.0f);
        EXPECT_FALSE(pxNPC->ReadAnimationSequence(*pxShort, 14.0f));
        Tevra_Network::FreeMessage(pxShort);
        EXPECT_EQ(xAsserts.Count(), 1u);
    }
    // The server's update reports no sequence: both end.
    pxNPC->ApplyActorBits(0);
    EXPECT_FALSE(pxNPC->HasCurrentSequence());
    pxNPC->Destroy();
    GLYNT_AnimationTemplate_System::Clear();
}

// This machine's own player, made from its create message, places its controller where the host put it; another
// player's does not. The controller's HUD then reads the player through its source.
TEST_F(GLYNT_ClientPeopleTest, TheLocalPlayersCreateMessagePlacesItsControllerAndFeedsItsHUD)
{
    // Init makes the controllers of the local players, so their number has to be set first.
    GLYNT_Core::GetCoreData().SetNumLocalPlayers(1);
    {
        AssertCapture xAsserts; // no sound system: the controller's camera shake gets no filter
        GLYNT_Game_Core::Init();
    }
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxController, nullptr);
    // The guid comes from the controller and is not one of the constants above, because the local
    // player's create message must carry exactly this guid to be matched with it.
    const Tevra_Guid uOwn = pxController->GetGuid();
    ASSERT_TRUE(Tevra_IsPlayerGuid(uOwn));
    EXPECT_EQ(GLYNT_Game_Core::GetLocalPlayerForEntity(uOwn), pxController);
    EXPECT_EQ(GLYNT_Game_Core::GetLocalPlayerIndex(uOwn + 1), -1);
    EXPECT_TRUE(GLYNT_ClientHuman_Hooks::IsLocalPlayer(uOwn)) << "the game core answers without an installed hook";
    EXPECT_FALSE(GLYNT_ClientHuman_Hooks::IsLocalPlayer(uOwn + 1));
    EXPECT_FALSE(pxController->IsActive());

    const std::vector<u8> xCreate = PlayerCreate(4, 0.5f, 4, 1.5707964f); // facing a quarter turn round
    // The other player comes first, while the controller is still inactive; after the own message
    // an unwanted activation could no longer be seen.
    ASSERT_TRUE(Create(0x8001, uOwn + 1, xCreate));
    EXPECT_FALSE(pxController->IsActive()) << "another player's create message";
    ASSERT_TRUE(Create(0x8001, uOwn, xCreate));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uOwn);
    ASSERT_NE(pxPlayer, nullptr);
    EXPECT_TRUE(pxController->IsActive());
    // The yaw arrives through the create message's update record, so this also proves that the
    // controller is turned as well as placed.
    EXPECT_NEAR(pxController->GetYaw(), 1.5707964f, 1e-4f);
    EXPECT_NEAR(pxController->GetPitch(), 0.0f, 1e-4f);
    EXPECT_EQ(pxPlayer->GetPosition(), Tevra_Vector_3(5.0f, 0.0f, 5.0f));

    GLYNT_Controller_HUDSource xSource(*pxController);
    EXPECT_EQ(xSource.GetWeaponSource(), nullptr) << "no weapon view installed";
    GLYNT_HUD_Player xPlayer;
    xSource.GetPlayer(xPlayer);
    EXPECT_TRUE(xPlayer.bClientFound);
    EXPECT_FALSE(xPlayer.bServerFound) << "the server half is the host's";
    EXPECT_FALSE(xPlayer.bDead);
    EXPECT_NEAR(xPlayer.fHealthValue, 0.5f, 0.01f);
    EXPECT_EQ(xPlayer.iTeam, pxPlayer->GetTeam());
    EXPECT_EQ(xPlayer.xPosition, Tevra_Vector_3(5.0f, 0.0f, 5.0f));
    // The map lists both players, only this one as the local player.
    ASSERT_EQ(xSource.GetNumMapEntities(), 2u);
    // The check compares the flag with the guid for each entry, so it does not depend on the order
    // in which the map lists the players.
    for (u32 u = 0; u < 2; ++u)
    {
        const GLYNT_HUD_MapEntity* pxEntity = xSource.GetMapEntity(u);
        ASSERT_NE(pxEntity, nullptr);
        EXPECT_TRUE(pxEntity->bIsPlayer);
        EXPECT_EQ(pxEntity->bIsLocalPlayer, pxEntity->uGuid == uOwn) << pxEntity->uGuid;
    }
    EXPECT_EQ(xSource.GetMapEntity(2), nullptr);
    GLYNT_HUD_Inventory xInventory;
    xSource.GetInventory(xInventory);
    EXPECT_FALSE(xInventory.bPresent) << "no inventory between levels";

    GLYNT_ClientEntity_Player::FindEntity(uOwn + 1)->Destroy();
    pxPlayer->Destroy();
    GLYNT_Game_Core::Shutdown();
    EXPECT_EQ(GLYNT_Game_Core::GetLocalPlayer(0), nullptr);
}

// A player down and calling for a medic still answers line tests (a dead one does not); a local player's aim line
// passing beside a hostile player's upright line tells the aim assist how near it passed.
TEST_F(GLYNT_ClientPeopleTest, LineTestsFindMedicCallersAndTrackTheCrosshair)
{
    GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
    xHooks.pfnIsMultiplayerGame = [] { return true; };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(6, 0.0f, 5)));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    ASSERT_NE(pxPlayer, nullptr);
    pxPlayer->Tick(0.1f);
    // Shoots a line along +z from xStart at the player and returns whether it hit. No entity is
    // excluded, hence the unregistered guid.
    const auto Test = [&](const Tevra_Vector_3& xStart, bool bCoarse) {
        Tevra_LOS_Query xQuery;
        xQuery.Set(xStart, Tevra_Vector_3(0.0f, 0.0f, 1.0f), TEVRA_GUID_UNREGISTERED);
        xQuery.m_bCoarse = bCoarse;
        Tevra_LOS_Result xResult;
        return pxPlayer->TestLineOfSight(xQuery, xResult);
    };
    // The player stands at (5, 0, 5); a line through his chest.
    EXPECT_TRUE(pxPlayer->IsCallingMedic());
    EXPECT_TRUE(Test(Tevra_Vector_3(5.0f, -0.3f, 0.0f), true)) << "calling for a medic";
    pxPlayer->ApplyUpdate(PlayerUpdate(7, 0.0f), 2.0f);
    EXPECT_FALSE(pxPlayer->IsCallingMedic());
    EXPECT_FALSE(Test(Tevra_Vector_3(5.0f, -0.3f, 0.0f), true)) << "dead";

    pxPlayer->ApplyUpdate(PlayerUpdate(4, 1.0f), 3.0f);
    struct Case
    {
        s32 iAimingTeam;
        Tevra_Vector_3 xStart;
        bool bTarget;
        bool bSticky;
    };
    // The player is at x = 5 and the lines run along z, so the start's x minus 5 is how far the
    // line passes beside him: 5.3 gives 0.3 m. The stickiness therefore ends between 0.3 and 0.6 m
    // and the target between 0.6 and 1 m. In the last case only z differs from the first: 5 - 4 =
    // 1 m, too close.
    const Case axCases[] = {
        {4, Tevra_Vector_3(5.3f, -1.0f, 0.0f), true, true},   // 0.3 m beside him, 5 m away
        {4, Tevra_Vector_3(5.6f, -1.0f, 0.0f), true, false},  // 0.6 m: a target, no longer sticky
        {4, Tevra_Vector_3(6.0f, -1.0f, 0.0f), false, false}, // 1 m: nothing
        {5, Tevra_Vector_3(5.3f, -1.0f, 0.0f), false, false}, // his own team
        {4, Tevra_Vector_3(5.3f, -1.0f, 4.0f), false, false}, // from within 2 m of his centre
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_AimAssist::BeginQuery(rxCase.iAimingTeam, 1.0f, 0);
        // The return value is not needed: the line test reports near misses to the aim assist as a
        // side effect. That works only inside the query opened above, and the results are read
        // before EndQuery closes it.
        Test(rxCase.xStart, false);
        EXPECT_EQ(GLYNT_AimAssist::GetBestTarget() == PLAYER, rxCase.bTarget) << rxCase.xStart.x << rxCase.xStart.z;
        EXPECT_EQ(GLYNT_AimAssist::GetBestStickiness() > 0.0f, rxCase.bSticky) << rxCase.xStart.x;
        GLYNT_AimAssist::EndQuery();
    }
    pxPlayer->Destroy();
}

// In the campaign a player outside the mission area is warned, one warning at a time and again once it ended;
// outside only the co-operative area, the co-operative warning. A multiplayer game warns nobody.
TEST_F(GLYNT_ClientPeopleTest, APlayerOutsideTheMissionAreaIsWarnedOneWarningAtATime)
{
    GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
    xHooks.pfnStartAreaWarning = [](Tevra_Guid uPlayer, bool bCoop) {
        s_xWarnings.emplace_back(uPlayer, bCoop);
        s_bWarningPlays = true;
        return 7;
    };
    xHooks.pfnIsSpeechPlaying = [](s32 iHandle) { return iHandle == 7 && s_bWarningPlays; };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    s_xWarnings.clear();
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(4, 1.0f, 4)));
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    ASSERT_NE(pxPlayer, nullptr);
    // Changes only the two area flags: the bits are decoded from a normal living update and
    // encoded again, so state and skill survive.
    const auto Outside = [&](bool bMission, bool bCoop, f32 fTime) {
        GLYNT_ClientUpdateMessage_Player xUpdate = PlayerUpdate(4, 1.0f);
        GLYNT_PlayerBits xBits;
        ASSERT_TRUE(xBits.Decode(xUpdate.m_uPlayerBits));
        xBits.m_bOutsideMissionArea = bMission;
        xBits.m_bOutsideCoopArea = bCoop;
        xBits.Encode(xUpdate.m_uPlayerBits);
        pxPlayer->ApplyUpdate(xUpdate, fTime);
    };
    pxPlayer->PlayerTick(0.1f);
    EXPECT_TRUE(s_xWarnings.empty()) << "inside";
    Outside(true, true, 2.0f);
    pxPlayer->PlayerTick(0.1f);
    // The second tick finds handle 7 still playing and must not start another warning, though the
    // player is still outside.
    pxPlayer->PlayerTick(0.1f);
    ASSERT_EQ(s_xWarnings.size(), 1u) << "one at a time";
    // Both flags were set, and false is the mission warning: leaving the mission area takes
    // precedence over leaving the co-operative one.
    EXPECT_EQ(s_xWarnings[0], std::make_pair(PLAYER, false));
    EXPECT_EQ(pxPlayer->GetDialogueHandle(), 7);
    s_bWarningPlays = false; // the warning ends; still outside the co-operative area only
    Outside(false, true, 3.0f);
    pxPlayer->PlayerTick(0.1f);
    ASSERT_EQ(s_xWarnings.size(), 2u);
    EXPECT_EQ(s_xWarnings[1], std::make_pair(PLAYER, true));

    s_bWarningPlays = false;
    xHooks.pfnIsMultiplayerGame = [] { return true; };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    // The player is still outside the co-operative area and no warning is playing, so in the
    // campaign this tick would start a third one. Only the multiplayer hook holds it back, and the
    // finished handle is still released.
    pxPlayer->PlayerTick(0.1f);
    EXPECT_EQ(s_xWarnings.size(), 2u) << "no warnings in multiplayer";
    EXPECT_EQ(pxPlayer->GetDialogueHandle(), -1) << "the ended warning is let go";
    pxPlayer->Destroy();
}

// A player sitting in a vehicle is carried with it and turns as it turns.
TEST_F(GLYNT_ClientPeopleTest, ARiderTurnsWithItsVehicle)
{
    constexpr Tevra_Guid VEHICLE = 200030; // any body of the level serves as the vehicle here
    ASSERT_TRUE(Create(0x8000, VEHICLE, NPCCreate(MILITIA_SKIN, 1.0f)));
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(4, 1.0f, 4)));
    GLYNT_ClientEntity_Human* pxVehicle = GLYNT_ClientEntity_Human::FindClientHuman(VEHICLE);
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    ASSERT_TRUE(pxVehicle && pxPlayer);
    pxVehicle->SetPosAndOri(Tevra_Vector_3(0.0f, 0.0f, 0.0f), Tevra_Matrix());
    pxPlayer->SetPosAndOri(Tevra_Vector_3(1.0f, 0.0f, 0.0f), Tevra_Matrix());
    pxPlayer->SetAttachedVehicle(VEHICLE);
    // The first tick runs with the vehicle not yet turned, so the quarter turn happens between two
    // ticks of the attached rider.
    pxPlayer->PlayerTick(0.1f);
    // A quarter turn of the vehicle: the rider goes round with it and faces a quarter turn further.
    Tevra_Matrix xTurned;
    Tevra_Euler_3(0.0f, 1.5707964f, 0.0f).ToMatrix(xTurned);
    pxVehicle->SetPosAndOri(Tevra_Vector_3(0.0f, 0.0f, 0.0f), xTurned);
    pxPlayer->PlayerTick(0.1f);
    // The expected place is worked out with the vehicle's own matrix, so the test holds whichever
    // way a positive yaw turns. The rider sat 1 m from the vehicle's origin and must stay on that
    // circle.
    const Tevra_Vector_3 xExpected = xTurned.Transform(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR((pxPlayer->GetPosition() - xExpected).Magnitude(), 0.0f, 1e-4f);
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(pxPlayer->GetOrientation());
    EXPECT_NEAR(xAngles.y, 1.5707964f, 1e-3f);
    pxPlayer->Destroy();
    pxVehicle->Destroy();
}

namespace
{
// One box per posture, indexed by the posture number: 1.8 m, 1.0 m and 0.4 m high, each reaching
// up from y = 0 towards negative y. They are static so that the test can compare the pointers an
// entity returns with their addresses.
Tevra_Collision_Box s_axPostureShapes[3] = {{-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f},
                                            {-0.3f, 0.3f, -1.0f, 0.0f, -0.3f, 0.3f},
                                            {-0.3f, 0.3f, -0.4f, 0.0f, -0.3f, 0.3f}};
// The handler installed for dynamic extents. It picks by the first argument alone and returns null
// for an index outside 0 to 2.
Tevra_Collision_Object* PostureShape(s32 iShape, s32, Tevra_Guid)
{
    return iShape >= 0 && iShape < 3 ? &s_axPostureShapes[iShape] : nullptr;
}
} // namespace

// Seen from a client, another machine's player takes the shape of his posture; this machine's own does not.
TEST_F(GLYNT_ClientPeopleTest, OnAClientAnotherMachinesPlayerTakesTheShapeOfHisPosture)
{
    // The network that is already running is stopped first, so that it can be started again in the
    // role of a client.
    Tevra_Network::Stop();
    FakeNetworkTransport xTransport; // a client of a game over the external network
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, IgnoreMessage, 1, 8, 1, "127.0.0.1"));
    Tevra_Network::OnConnectAccepted();
    ASSERT_FALSE(Tevra_Network::IsServer());
    Tevra_Dynamic_Extents::SetHandler(&PostureShape);
    GLYNT_ClientHuman_Hooks xHooks = GLYNT_ClientHuman_Hooks::Get();
    // Here OTHER_PLAYER is this machine's own and PLAYER the remote one, the reverse of the reveal
    // test.
    xHooks.pfnIsLocalPlayer = [](Tevra_Guid uGuid) { return uGuid == OTHER_PLAYER; };
    GLYNT_ClientHuman_Hooks::Set(xHooks);
    ASSERT_TRUE(Create(0x8001, PLAYER, PlayerCreate(4, 1.0f, 4)));
    ASSERT_TRUE(Create(0x8001, OTHER_PLAYER, PlayerCreate(4, 1.0f, 4)));
    GLYNT_ClientEntity_Player* pxRemote = GLYNT_ClientEntity_Player::FindEntity(PLAYER);
    GLYNT_ClientEntity_Player* pxOwn = GLYNT_ClientEntity_Player::FindEntity(OTHER_PLAYER);
    ASSERT_TRUE(pxRemote && pxOwn);
    EXPECT_EQ(pxRemote->GetInterpolatedShape(), &s_axPostureShapes[0]);
    // Null means that no posture shape was chosen for the own player, even though the handler
    // would have had one for him.
    EXPECT_EQ(pxOwn->GetInterpolatedShape(), nullptr);
    GLYNT_ClientUpdateMessage_Player xProne = PlayerUpdate(4, 1.0f);
    xProne.m_xHuman.m_uPosture = 2;
    // Both players get the same prone update, so whatever differs afterwards comes from who owns
    // them. Posture 2 selects the 0.4 m box for the remote one.
    pxRemote->ApplyUpdate(xProne, 2.0f);
    pxOwn->ApplyUpdate(xProne, 2.0f);
    EXPECT_EQ(pxRemote->GetInterpolatedShape(), &s_axPostureShapes[2]);
    EXPECT_EQ(pxOwn->GetInterpolatedShape(), nullptr);
    // The handler is global and would otherwise stay installed for the tests that run after this
    // one.
    Tevra_Dynamic_Extents::SetHandler(nullptr);
    pxRemote->Destroy();
    pxOwn->Destroy();
    Tevra_Network::Stop(); // before its transport goes
}
