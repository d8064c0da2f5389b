// Checkpoints as the whole game takes them: the campaign's first checkpoint once its player is placed, the level
// put back to it (the player's health, armour, ammunition and place), the requests it drops, and a save that
// fails keeping the checkpoint before it.

#include "Game/Independent/Startup/GLYNT_InGame_Saves.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"
#include "Game/Independent/Inventory/GLYNT_BombDisarm_Manager.h"
#include "Game/Independent/Inventory/GLYNT_Intelligence_Manager.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DebugObject.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Startup/Tevra_LoadAndSave.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace
{
using InGameSaves = GameCoreTest;
constexpr Tevra_Guid IGS_PLAYER = 1000;

bool IgsPlaying()
{
    return GLYNT_Game_State::GetState() == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING &&
           GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED &&
           GLYNT_Core_State::IsEntryDone();
}

GLYNT_ServerEntity_Player* IgsPlayer()
{
    return GLYNT_ServerEntity_Player::FindPlayer(IGS_PLAYER);
}

bool IgsPlaced()
{
    const GLYNT_ServerEntity_Player* pxPlayer = IgsPlayer();
    return IgsPlaying() && pxPlayer && pxPlayer->IsPlaced() && GLYNT_InGame_Saves::HasCheckpoint();
}

// What a restart must give back.
struct IgsPlayerState
{
    Tevra_Vector_3 xAt;
    f32 fHealth = 0.0f;
    f32 fArmour = 0.0f;
    u32 uLoaded = 0;
    u32 uSpare = 0;
};

IgsPlayerState IgsRead()
{
    IgsPlayerState xState;
    const GLYNT_ServerEntity_Player* pxPlayer = IgsPlayer();
    if (!pxPlayer)
        return xState;
    xState.xAt = pxPlayer->GetNetworkPosition();
    xState.fHealth = pxPlayer->GetHealth();
    xState.fArmour = pxPlayer->GetArmour();
    if (const GLYNT_ServerInventory_System* pxInventory = pxPlayer->GetInventory())
    {
        xState.uLoaded = pxInventory->GetLoadedAmmo(true);
        xState.uSpare = pxInventory->GetAmmoForCurrentWeapon();
    }
    return xState;
}

// Moved, hurt through his armour and his magazine emptied.
void IgsSpoil(GLYNT_ServerEntity_Player& rxPlayer)
{
    Tevra_Vector_3 xAt = rxPlayer.GetNetworkPosition();
    xAt.x += 3.0f;
    rxPlayer.SetPosition(xAt);
    rxPlayer.SetArmour(0.25f);
    rxPlayer.SetHealth(rxPlayer.GetHealth() * 0.5f);
    if (GLYNT_ServerInventory_System* pxInventory = rxPlayer.GetInventory())
        for (u32 uSlot = 0; uSlot < 8; ++uSlot)
            pxInventory->SetSlotRounds(uSlot, 0);
}

void IgsExpectState(const IgsPlayerState& xExpected)
{
    const IgsPlayerState xNow = IgsRead();
    EXPECT_NEAR(xNow.xAt.x, xExpected.xAt.x, 0.01f);
    // Height: the body is set down on its feet again.
    EXPECT_NEAR(xNow.xAt.y, xExpected.xAt.y, 0.2f);
    EXPECT_NEAR(xNow.xAt.z, xExpected.xAt.z, 0.01f);
    EXPECT_FLOAT_EQ(xNow.fHealth, xExpected.fHealth);
    EXPECT_FLOAT_EQ(xNow.fArmour, xExpected.fArmour);
    EXPECT_EQ(xNow.uLoaded, xExpected.uLoaded);
    EXPECT_EQ(xNow.uSpare, xExpected.uSpare);
}

std::vector<u8> IgsCheckpoint()
{
    u32 uSize = 0;
    const u8* pucBytes = GLYNT_InGame_Saves::GetCheckpointBytes(uSize);
    return pucBytes ? std::vector<u8>(pucBytes, pucBytes + uSize) : std::vector<u8>();
}
} // namespace

// The campaign saves a checkpoint once its player has been placed; after he has been moved, hurt and has spent his
// magazine, the restart puts him back whole where he was, and the game plays on from there.
TEST_F(InGameSaves, TheRestartGivesThePlayerBackHisHealthArmourAmmunitionAndPlace)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&IgsPlaced));
    EXPECT_EQ(GLYNT_InGame_Saves::GetState(), GLYNT_InGame_Saves::GLYNT_INGAME_SAVE_STATE_SAVED);
    const IgsPlayerState xSaved = IgsRead();
    ASSERT_GT(xSaved.fHealth, 0.0f);
    ASSERT_GT(xSaved.uLoaded + xSaved.uSpare, 0u);
    const u32 uEntities = Tevra_Entity_System::GetNumberOfServerEntities();

    Frames(3);
    IgsSpoil(*IgsPlayer());
    const IgsPlayerState xSpoilt = IgsRead();
    ASSERT_LT(xSpoilt.fHealth, xSaved.fHealth);
    ASSERT_LT(xSpoilt.uLoaded, xSaved.uLoaded);

    ASSERT_TRUE(GLYNT_InGame_Saves::LoadCheckpoint(true));
    ASSERT_NE(IgsPlayer(), nullptr);
    IgsExpectState(xSaved);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), uEntities);
    // The restored player plays on where he was saved; the checkpoint stays for another restart.
    Frames(5);
    ASSERT_NE(IgsPlayer(), nullptr);
    EXPECT_GT(IgsPlayer()->GetHealth(), 0.0f);
    EXPECT_NEAR(IgsPlayer()->GetNetworkPosition().x, xSaved.xAt.x, 0.5f);
    EXPECT_NEAR(IgsPlayer()->GetNetworkPosition().z, xSaved.xAt.z, 0.5f);
    EXPECT_TRUE(GLYNT_InGame_Saves::HasCheckpoint());
    IgsSpoil(*IgsPlayer());
    ASSERT_TRUE(GLYNT_InGame_Saves::LoadCheckpoint(true));
    IgsExpectState(xSaved);
}

// Requests the game drops: outside a campaign, and once the mission is decided. Two requests make one save.
TEST_F(InGameSaves, RequestsAreDroppedOutsideACampaignAndOnceTheMissionIsDecided)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&IgsPlaced));
    const std::vector<u8> xFirst = IgsCheckpoint();
    ASSERT_FALSE(xFirst.empty());

    // Two requests in a frame: one save, the last whole one.
    IgsSpoil(*IgsPlayer());
    GLYNT_Server::RequestCheckpointSave();
    GLYNT_Server::RequestCheckpointSave();
    Frame();
    EXPECT_NE(IgsCheckpoint(), xFirst);
    EXPECT_FALSE(GLYNT_Server::TakeCheckpointSaveRequest());

    const std::vector<u8> xSecond = IgsCheckpoint();
    {
        AssertCapture xAsserts;
        GLYNT_Objective_System::SetMissionResult(false);
    }
    IgsPlayer()->SetHealth(IgsPlayer()->GetHealth() * 0.5f);
    GLYNT_Server::RequestCheckpointSave();
    Frame();
    EXPECT_EQ(IgsCheckpoint(), xSecond);
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(GLYNT_InGame_Saves::SaveCheckpoint());
    }
    EXPECT_EQ(IgsCheckpoint(), xSecond);
}

TEST_F(InGameSaves, ANetworkGameSavesNoCheckpoint)
{
    HostGame();
    ASSERT_TRUE(RunUntil(&IgsPlaying));
    Frames(10);
    GLYNT_Server::RequestCheckpointSave();
    Frame();
    EXPECT_FALSE(GLYNT_InGame_Saves::HasCheckpoint());
    EXPECT_FALSE(GLYNT_InGame_Saves::LoadCheckpoint(true));
    EXPECT_EQ(GLYNT_InGame_Saves::GetState(), GLYNT_InGame_Saves::GLYNT_INGAME_SAVE_STATE_NO_SAVE);
}

// A save that cannot be made whole (here the game's part of it fails) is reported and leaves the checkpoint before
// it untouched: the restart still goes back to that one.
TEST_F(InGameSaves, AFailedSaveKeepsTheCheckpointBeforeIt)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&IgsPlaced));
    const std::vector<u8> xFirst = IgsCheckpoint();
    const IgsPlayerState xSaved = IgsRead();

    Tevra_LoadAndSave::ProjectHooks xFailing;
    xFailing.pfnSave = [](Tevra_SaveBlock&) { return false; };
    xFailing.pfnLoadUnknownChunk = &GLYNT_LoadAndSave::LoadUnknownChunk;
    Tevra_LoadAndSave::SetProjectHooks(xFailing);
    IgsSpoil(*IgsPlayer());
    {
        AssertCapture xAsserts;
        GLYNT_Server::RequestCheckpointSave();
        Frame();
        EXPECT_TRUE(xAsserts.HasMessage("Failed to perform checkpoint save"));
    }
    EXPECT_EQ(IgsCheckpoint(), xFirst);
    ASSERT_TRUE(GLYNT_InGame_Saves::LoadCheckpoint(true));
    IgsExpectState(xSaved);
}

// The restart gives back the intelligence gathered and the bombs disarmed by the checkpoint, not what came after;
// a checkpoint whose record of them is damaged is refused with a report.
TEST_F(InGameSaves, TheRestartGivesBackTheIntelligenceAndDisarmsOfTheCheckpoint)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&IgsPlaced));
    ASSERT_NE(GLYNT_GameHooks_Intel::GetIntelligence(IGS_PLAYER), nullptr);
    GLYNT_GameHooks_Intel::GetIntelligence(IGS_PLAYER)->AddDocument();
    GLYNT_GameHooks_Intel::GetIntelligence(IGS_PLAYER)->AddDocument();
    GLYNT_GameHooks_Intel::GetBombDisarm(IGS_PLAYER)->RestoreDisarmed(100412);
    GLYNT_Server::RequestCheckpointSave();
    Frame();
    GLYNT_GameHooks_Intel::GetIntelligence(IGS_PLAYER)->AddDocument();
    GLYNT_GameHooks_Intel::GetBombDisarm(IGS_PLAYER)->RestoreDisarmed(100413);

    ASSERT_TRUE(GLYNT_InGame_Saves::LoadCheckpoint(true));
    const auto ExpectSaved = [] {
        ASSERT_NE(GLYNT_GameHooks_Intel::GetIntelligence(IGS_PLAYER), nullptr);
        EXPECT_EQ(GLYNT_GameHooks_Intel::GetIntelligence(IGS_PLAYER)->GetTotalPoints(), 40u);
        EXPECT_EQ(GLYNT_GameHooks_Intel::GetIntelligence(IGS_PLAYER)->GetCount(GLYNT_INTEL_DOCUMENT), 2u);
        const GLYNT_BombDisarm_Manager* pxDisarm = GLYNT_GameHooks_Intel::GetBombDisarm(IGS_PLAYER);
        EXPECT_EQ(pxDisarm->GetDisarmedCount(), 1u);
        EXPECT_EQ(pxDisarm->GetDisarmed(0), 100412u);
    };
    ExpectSaved();

    // 51 documents: more than a player's list holds.
    std::vector<u8> xBytes = IgsCheckpoint();
    const u32 uTag = Tevra_MakeChunkID("INTL");
    const u8 aucTag[4] = {static_cast<u8>(uTag), static_cast<u8>(uTag >> 8), static_cast<u8>(uTag >> 16),
                          static_cast<u8>(uTag >> 24)};
    const auto itChunk = std::search(xBytes.begin(), xBytes.end(), aucTag, aucTag + 4);
    ASSERT_NE(itChunk, xBytes.end());
    const std::size_t uDocuments = static_cast<std::size_t>(itChunk - xBytes.begin()) + 16 + 4 + 4;
    ASSERT_EQ(xBytes[uDocuments], 2u);
    xBytes[uDocuments] = 51;
    InputRefusalCapture xRefusals;
    {
        // Loaded straight, without the restart's own clearing first, the level's bodies are still in use.
        AssertCapture xAsserts;
        EXPECT_FALSE(Tevra_LoadAndSave::Load(xBytes.data(), static_cast<u32>(xBytes.size()), true));
    }
    EXPECT_TRUE(xRefusals.HasMessage("Saved intelligence refused"));
    ASSERT_TRUE(GLYNT_InGame_Saves::LoadCheckpoint(true));
    ExpectSaved();
}

// A checkpoint belongs to its level: the next level start has none, and a restart then changes nothing.
TEST_F(InGameSaves, ALevelStartForgetsTheLastLevelsCheckpoint)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&IgsPlaced));
    GLYNT_InGame_Saves::ResetForLevel();
    EXPECT_FALSE(GLYNT_InGame_Saves::HasCheckpoint());
    const IgsPlayerState xNow = IgsRead();
    EXPECT_FALSE(GLYNT_InGame_Saves::LoadCheckpoint(true));
    IgsExpectState(xNow);
}

// Depot with a level designer's debug line and a message sniffer watching it.
class InGameSavesDebugKinds : public GameCoreTest
{
protected:
    void SetUp() override
    {
        m_xDepotPlatformExtra = "debugobject guid=100019 text=\"Lift called\"\n"
                                "sniffer guid=100020 watch=100019\n";
        GameCoreTest::SetUp();
    }
};

// The restart rebuilds the level from the checkpoint's records: the debug object comes back with its text and the
// sniffer with the GUID it watches, and neither record is refused.
TEST_F(InGameSavesDebugKinds, TheRestartRebuildsTheDebugObjectAndTheSniffer)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&IgsPlaced));
    const u32 uEntities = Tevra_Entity_System::GetNumberOfServerEntities();
    ASSERT_NE(dynamic_cast<Tevra_ServerEntity_DebugObject*>(Tevra_Entity_System::FindServerEntity(100019)), nullptr);

    InputRefusalCapture xRefusals;
    for (u32 uRestart = 0; uRestart < 2; ++uRestart)
    {
        ASSERT_TRUE(GLYNT_InGame_Saves::LoadCheckpoint(true));
        const auto* pxObject =
            dynamic_cast<Tevra_ServerEntity_DebugObject*>(Tevra_Entity_System::FindServerEntity(100019));
        const auto* pxSniffer =
            dynamic_cast<Tevra_ServerEntity_MessageSniffer*>(Tevra_Entity_System::FindServerEntity(100020));
        ASSERT_NE(pxObject, nullptr) << xRefusals.Last();
        ASSERT_NE(pxSniffer, nullptr) << xRefusals.Last();
        EXPECT_STREQ(pxObject->GetText(), "Lift called");
        EXPECT_EQ(pxSniffer->GetWatchedGuid(), 100019u);
        EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), uEntities);
        Frames(2);
    }
    EXPECT_EQ(xRefusals.Count(), 0u) << xRefusals.Last();
}
