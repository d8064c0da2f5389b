// The player's squad chatter: who speaks which line after shots, hits and kills round the player.

#include "Game/Independent/AI/Gamescene/GLYNT_DeltaSquad_ChatManager.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Support/CoreDataGuard.h"
#include "Support/GamesceneTestSupport.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr Tevra_Guid CHAT_PLAYER = 1000;
constexpr Tevra_Guid CHAT_SQUAD = 101700;
constexpr Tevra_Guid CHAT_FIRST_START = 101710; // start points 101710, 101712; soldiers 101711, 101713
constexpr Tevra_Guid CHAT_STRANGER = 101800;

std::vector<std::pair<s32, Tevra_Guid>> s_xChatLines;
bool s_bChatLinePlaying = false;

class ChatManagerTest : public GamesceneTest_Scene
{
protected:
    void SetUp() override
    {
        GamesceneTest_Scene::SetUp();
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
        s_xChatLines.clear();
        s_bChatLinePlaying = false;
        GLYNT_DeltaSquad_ChatManager::SetLineSink([](s32 iLine, Tevra_Guid uSpeaker) { s_xChatLines.emplace_back(iLine, uSpeaker); });
        GLYNT_DeltaSquad_ChatManager::SetPlayingTest([] { return s_bChatLinePlaying; });
        GLYNT_PlayerStateInfo xJoin;
        xJoin.Clear();
        xJoin.m_xPlayerInfo.SetTeam(1);
        m_pxPlayer.reset(GLYNT_ServerEntity_Player::CreateFromJoin(CHAT_PLAYER, xJoin));
        ASSERT_TRUE(m_pxPlayer);
        m_pxPlayer->SetHealth(m_pxPlayer->GetMaxHealth());
        m_pxPlayer->SetPosition(Tevra_Vector_3());
        for (u32 u = 0; u < 2; ++u)
            AddStartPoint(CHAT_FIRST_START + 2 * u, Tevra_Vector_3(3.0f + 6.0f * u, 0.0f, 0.0f), {});
        m_pxSquad = AddSquadManager(CHAT_SQUAD, {CHAT_FIRST_START, CHAT_FIRST_START + 2});
        ASSERT_TRUE(m_pxSquad);
        for (u32 u = 0; u < 2; ++u)
            AddSoldier(CHAT_FIRST_START + 2 * u, CHAT_SQUAD);
        m_pxEnemy = &AddNPC(Tevra_Vector_3(0.0f, 0.0f, 10.0f));
        GLYNT_DeltaSquad_ChatManager::SetPlayerSquad(m_pxSquad);
    }
    void TearDown() override
    {
        GLYNT_DeltaSquad_ChatManager::ClearPlayerSquad(m_pxSquad);
        GLYNT_DeltaSquad_ChatManager::SetLineSink(nullptr);
        GLYNT_DeltaSquad_ChatManager::SetPlayingTest(nullptr);
        m_pxPlayer.reset();
        GLYNT_Entity_System::ResetFrameCounters();
        GamesceneTest_Scene::TearDown();
    }
    // Game time passes with nothing else moving.
    void Wait(f32 fSeconds)
    {
        for (f32 f = 0.0f; f < fSeconds; f += 0.1f)
        {
            m_xClock.AdvanceMs(100);
            Tevra_Timers::UpdateFrameTime();
        }
    }
    Tevra_Guid Soldier(u32 uIndex) const { return CHAT_FIRST_START + 2 * uIndex + 1; }

    struct TrackedDelete
    {
        void operator()(GLYNT_ServerEntity_Player* pxPlayer) const { TEVRA_DELETE(pxPlayer); }
    };
    CoreDataGuard m_xCoreData;
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> m_pxPlayer;
    GLYNT_Gamescene_SquadManager* m_pxSquad = nullptr;
    FreeAITestSupport::TestNPC* m_pxEnemy = nullptr;
};
} // namespace

TEST_F(ChatManagerTest, ActorsAreClassified)
{
    EXPECT_EQ(GLYNT_DeltaSquad_ChatManager::ClassifyActor(CHAT_PLAYER), GLYNT_DeltaSquad_ChatManager::CLASS_PLAYER);
    EXPECT_EQ(GLYNT_DeltaSquad_ChatManager::ClassifyActor(Soldier(1)), GLYNT_DeltaSquad_ChatManager::CLASS_SQUAD_MEMBER);
    EXPECT_EQ(GLYNT_DeltaSquad_ChatManager::ClassifyActor(m_pxEnemy->GetGuid()), GLYNT_DeltaSquad_ChatManager::CLASS_ENEMY);
    EXPECT_EQ(GLYNT_DeltaSquad_ChatManager::ClassifyActor(CHAT_STRANGER + 500), GLYNT_DeltaSquad_ChatManager::CLASS_NONE);
    EXPECT_EQ(GLYNT_DeltaSquad_ChatManager::ClassifyActor(TEVRA_GUID_UNREGISTERED), GLYNT_DeltaSquad_ChatManager::CLASS_NONE);
}

TEST_F(ChatManagerTest, OnlyTheFirstShotAfterALullIsRemarkedOn)
{
    // Shots at 0, 10 and 25 s: each restarts the 20 s lull, so only the first speaks. The shooter is 10 m off:
    // too near for a direction, line 19.
    GLYNT_DeltaSquad_ChatManager::HandleEvent(0, m_pxEnemy->GetGuid(), Soldier(0));
    Wait(10.0f);
    GLYNT_DeltaSquad_ChatManager::HandleEvent(0, m_pxEnemy->GetGuid(), Soldier(0));
    Wait(15.0f);
    GLYNT_DeltaSquad_ChatManager::HandleEvent(0, m_pxEnemy->GetGuid(), Soldier(0));
    ASSERT_EQ(s_xChatLines.size(), 1u);
    EXPECT_EQ(s_xChatLines[0], std::make_pair(19, Soldier(0)));
    // After a real lull, fire from 20 m ahead or behind says where it comes from; shots at the player are not the
    // squad's business.
    struct Case
    {
        Tevra_Vector_3 xShooter;
        s32 iLine;
    };
    for (const Case& rxCase : {Case{{0.0f, 0.0f, 20.0f}, 9}, Case{{0.0f, 0.0f, -20.0f}, 10}})
    {
        Wait(21.0f);
        s_xChatLines.clear();
        m_pxEnemy->SetPosition(rxCase.xShooter);
        GLYNT_DeltaSquad_ChatManager::HandleEvent(0, m_pxEnemy->GetGuid(), CHAT_PLAYER);
        EXPECT_TRUE(s_xChatLines.empty());
        GLYNT_DeltaSquad_ChatManager::HandleEvent(0, m_pxEnemy->GetGuid(), Soldier(1));
        ASSERT_EQ(s_xChatLines.size(), 1u);
        EXPECT_EQ(s_xChatLines[0].first, rxCase.iLine);
    }
}

TEST_F(ChatManagerTest, TheNearestSoldierRemarksOnALongKill)
{
    // The enemy falls 41 m from the player; the nearest soldier stands 3 m from him: line 24.
    m_pxEnemy->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 41.0f));
    GLYNT_DeltaSquad_ChatManager::HandleEvent(2, CHAT_PLAYER, m_pxEnemy->GetGuid());
    ASSERT_EQ(s_xChatLines.size(), 1u);
    EXPECT_EQ(s_xChatLines[0], std::make_pair(24, Soldier(0)));
    // With the squad 11 m and more away, nobody is near enough to remark on it; at 30 m it was no long shot.
    s_xChatLines.clear();
    m_xNPCs[0]->SetPosition(Tevra_Vector_3(11.0f, 0.0f, 0.0f));
    m_xNPCs[1]->SetPosition(Tevra_Vector_3(-12.0f, 0.0f, 0.0f));
    GLYNT_DeltaSquad_ChatManager::HandleEvent(2, CHAT_PLAYER, m_pxEnemy->GetGuid());
    m_xNPCs[0]->SetPosition(Tevra_Vector_3(3.0f, 0.0f, 0.0f));
    m_pxEnemy->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 30.0f));
    GLYNT_DeltaSquad_ChatManager::HandleEvent(2, CHAT_PLAYER, m_pxEnemy->GetGuid());
    // Nothing either while another line plays.
    m_pxEnemy->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 41.0f));
    s_bChatLinePlaying = true;
    GLYNT_DeltaSquad_ChatManager::HandleEvent(2, CHAT_PLAYER, m_pxEnemy->GetGuid());
    EXPECT_TRUE(s_xChatLines.empty());
    // A soldier's own kill is his to remark on, within 15 m of the player.
    s_bChatLinePlaying = false;
    GLYNT_DeltaSquad_ChatManager::HandleEvent(2, Soldier(0), m_pxEnemy->GetGuid());
    ASSERT_EQ(s_xChatLines.size(), 1u);
    EXPECT_EQ(s_xChatLines[0], std::make_pair(15, Soldier(0)));
}

// The reach for remarking on a long kill is the squad's near edge: a buddy 9 m from the player still speaks.
TEST_F(ChatManagerTest, ABuddyNineMetresOffStillRemarksOnALongKill)
{
    m_xNPCs[0]->SetPosition(Tevra_Vector_3(9.0f, 0.0f, 0.0f));
    m_xNPCs[1]->SetPosition(Tevra_Vector_3(-12.0f, 0.0f, 0.0f));
    m_pxEnemy->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 41.0f));
    GLYNT_DeltaSquad_ChatManager::HandleEvent(2, CHAT_PLAYER, m_pxEnemy->GetGuid());
    ASSERT_EQ(s_xChatLines.size(), 1u);
    EXPECT_EQ(s_xChatLines[0], std::make_pair(24, Soldier(0)));
}

TEST_F(ChatManagerTest, HitsByThePlayerGetOneLineAFrame)
{
    GLYNT_Entity_System::IncrementFrameCounter();
    GLYNT_DeltaSquad_ChatManager::HandleEvent(1, CHAT_PLAYER, Soldier(1));
    GLYNT_DeltaSquad_ChatManager::HandleEvent(1, CHAT_PLAYER, Soldier(0));
    ASSERT_EQ(s_xChatLines.size(), 1u);
    EXPECT_EQ(s_xChatLines[0], std::make_pair(13, Soldier(1))) << "the soldier hit speaks";
    // The next frame, the player hitting a friend gets the nearest soldier's remark.
    GLYNT_Entity_System::IncrementFrameCounter();
    GLYNT_DeltaSquad_ChatManager::HandleEvent(1, CHAT_PLAYER, m_pxEnemy->GetGuid());
    EXPECT_EQ(s_xChatLines.size(), 1u) << "an enemy hit by the player is no remark";
    // An enemy's hit is no remark; nor is anything without the player's squad.
    s_xChatLines.clear();
    GLYNT_DeltaSquad_ChatManager::HandleEvent(1, m_pxEnemy->GetGuid(), Soldier(0));
    GLYNT_DeltaSquad_ChatManager::ClearPlayerSquad(m_pxSquad);
    GLYNT_DeltaSquad_ChatManager::HandleEvent(2, CHAT_PLAYER, m_pxEnemy->GetGuid());
    EXPECT_TRUE(s_xChatLines.empty());
}
