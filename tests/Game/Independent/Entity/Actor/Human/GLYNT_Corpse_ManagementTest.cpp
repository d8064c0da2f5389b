// The corpse table on a table of fake NPCs and players.

#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_Corpse_Management.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
struct FakeNPC
{
    f32 fHealth = 0.0f;
    Tevra_Vector_3 xPosition;
};
std::map<Tevra_Guid, FakeNPC> s_xNPCs;
std::vector<Tevra_Guid> s_xDestroyed;
std::vector<std::pair<Tevra_Vector_3, Tevra_Matrix>> s_xPlayers;

class GLYNT_Corpse_ManagementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xNPCs.clear();
        s_xDestroyed.clear();
        s_xPlayers.clear();
        GLYNT_Corpse_Management::Hooks xHooks;
        xHooks.pfnFindNPC = [](Tevra_Guid uGuid, f32& rfHealth, Tevra_Vector_3& rxPosition) {
            const auto xFound = s_xNPCs.find(uGuid);
            if (xFound == s_xNPCs.end())
                return false;
            rfHealth = xFound->second.fHealth;
            rxPosition = xFound->second.xPosition;
            return true;
        };
        xHooks.pfnDestroyNPC = [](Tevra_Guid uGuid) {
            s_xDestroyed.push_back(uGuid);
            s_xNPCs.erase(uGuid);
        };
        xHooks.pfnGetPlayerBlock = [](u32 uIndex, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) {
            if (uIndex >= s_xPlayers.size())
                return false;
            rxPosition = s_xPlayers[uIndex].first;
            rxOrientation = s_xPlayers[uIndex].second;
            return true;
        };
        GLYNT_Corpse_Management::SetHooks(xHooks);
        GLYNT_Corpse_Management::RemoveAllCorpses();
        s_xDestroyed.clear();
    }
    void TearDown() override
    {
        GLYNT_Corpse_Management::SetHooks({});
        s_xNPCs.clear();
        GLYNT_Corpse_Management::RemoveAllCorpses();
    }

    static void AddDead(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition = {0.0f, 0.0f, 100.0f})
    {
        s_xNPCs[uGuid] = {0.0f, xPosition};
        GLYNT_Corpse_Management::AddCorpse(uGuid);
    }
};
} // namespace

// The 501st corpse replaces the one with the highest score, the earliest slot on ties; the count stays 500.
TEST_F(GLYNT_Corpse_ManagementTest, TheFiveHundredAndFirstReplacesTheHighestScore)
{
    for (Tevra_Guid u = 0; u < 500; ++u)
        AddDead(200000 + u);
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 500);
    AddDead(300000);
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 500);
    EXPECT_EQ(s_xDestroyed, std::vector<Tevra_Guid>{200000}) << "all of age 0: the first slot";
    EXPECT_EQ(GLYNT_Corpse_Management::GetSlot(0).m_uGuid, 300000u);

    // Older corpses score higher: once slot 0 holds the youngest, the next one replaces slot 1.
    GLYNT_Corpse_Management::Update(1.0f);
    s_xNPCs.erase(300000);
    GLYNT_Corpse_Management::Update(1.0f);
    AddDead(300001);
    EXPECT_EQ(GLYNT_Corpse_Management::GetSlot(0).m_uGuid, 300001u) << "an empty slot first";
    AddDead(300002);
    EXPECT_EQ(s_xDestroyed.back(), 200001u);
    EXPECT_EQ(GLYNT_Corpse_Management::GetSlot(1).m_uGuid, 300002u);
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 500);
}

// With 250 corpses or fewer nothing goes, however long they lie unseen; above 250 the long-unseen ones go.
TEST_F(GLYNT_Corpse_ManagementTest, OnlyMoreThanTwoHundredAndFiftyCorpsesAreThinnedOut)
{
    for (Tevra_Guid u = 0; u < 250; ++u)
        AddDead(200000 + u);
    for (u32 u = 0; u < 4; ++u)
        GLYNT_Corpse_Management::Update(1000.0f);
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 250);
    EXPECT_TRUE(s_xDestroyed.empty());

    AddDead(300000);
    GLYNT_Corpse_Management::Update(1.0f);
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 250) << "one removal brings it back to 250";
    ASSERT_EQ(s_xDestroyed.size(), 1u);
    EXPECT_EQ(s_xDestroyed[0], 200000u);
}

// Seen: within 4 m of a player (behind it too), or anywhere in front of it.
TEST_F(GLYNT_Corpse_ManagementTest, ACorpseIsSeenInFrontOfAPlayerOrCloseToIt)
{
    s_xPlayers.push_back({{0.0f, 0.0f, 0.0f}, Tevra_Matrix()}); // facing +z
    AddDead(200000, {0.0f, 0.0f, -3.0f});   // close behind
    AddDead(200001, {0.0f, 0.0f, 500.0f});  // far ahead
    AddDead(200002, {0.0f, 0.0f, -5.0f});   // far behind
    GLYNT_Corpse_Management::Update(10.0f);
    EXPECT_EQ(GLYNT_Corpse_Management::GetSlot(0).m_fUnseen, 0.0f);
    EXPECT_EQ(GLYNT_Corpse_Management::GetSlot(1).m_fUnseen, 0.0f);
    EXPECT_EQ(GLYNT_Corpse_Management::GetSlot(2).m_fUnseen, 10.0f);
    EXPECT_FLOAT_EQ(GLYNT_Corpse_Management::GetScore(GLYNT_Corpse_Management::GetSlot(2)), 10.0f);
    GLYNT_Corpse_Management::Slot xLong;
    xLong.m_uGuid = 1;
    xLong.m_fAge = 5000.0f;
    xLong.m_fUnseen = 3601.0f;
    EXPECT_FLOAT_EQ(GLYNT_Corpse_Management::GetScore(xLong), 5000.0f + 7202.0f + 10000.0f);
}

// A corpse whose NPC went by other means frees its slot; a living NPC in a slot is let go, never destroyed.
TEST_F(GLYNT_Corpse_ManagementTest, GoneOrLivingNPCsLeaveTheTableWithoutBeingDestroyed)
{
    AddDead(200000);
    AddDead(200001);
    s_xNPCs.erase(200000);
    GLYNT_Corpse_Management::Update(1.0f);
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 1);
    EXPECT_EQ(GLYNT_Corpse_Management::GetSlot(0).m_uGuid, TEVRA_GUID_UNREGISTERED);

    for (Tevra_Guid u = 2; u < 501; ++u)
        AddDead(200000 + u);
    // Back to life after a reset that missed the table; the oldest corpse, so the next one takes its slot.
    s_xNPCs[200001].fHealth = 50.0f;
    {
        AssertCapture xAsserts;
        AddDead(300000);
        EXPECT_TRUE(xAsserts.HasMessage("Has the NPC come back to life?"));
    }
    EXPECT_TRUE(s_xNPCs.count(200001)) << "the living NPC is still there";
    EXPECT_EQ(std::count(s_xDestroyed.begin(), s_xDestroyed.end(), 200001u), 0);

    GLYNT_Corpse_Management::RemoveAllCorpses();
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 0);
    EXPECT_TRUE(std::count(s_xDestroyed.begin(), s_xDestroyed.end(), 300000u));
}
