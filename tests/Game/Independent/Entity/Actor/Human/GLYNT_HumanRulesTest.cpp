// The server human's rules: skins, maximum health by GUID, the damage rule and the fall of a dying human.

#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientUpdateMessage_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
GLYNT_DamageRecord Hit(f32 fAmount, u32 uType, s32 iLocation, Tevra_Guid uAttacker = 1001)
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fAmount;
    xRecord.m_uDamageType = uType;
    xRecord.m_iHitLocation = iLocation;
    xRecord.m_uAttacker = uAttacker;
    return xRecord;
}
} // namespace

TEST(GLYNT_HumanRules, TheDamageRuleScalesByCampaignDifficultyRegionGodModeAndFriendlyFire)
{
    GLYNT_Damage_System::ResetWeaponDamageFactors();
    // A campaign player on difficulty 1: location 7 is the head, doubled; explosions take the difficulty factor.
    GLYNT_HumanRules::DamageInputs xPlayer;
    xPlayer.bLocalPlayerEntity = true;
    xPlayer.bCampaign = true;
    xPlayer.iDifficulty = 1;
    xPlayer.iTeam = GLYNT_TEAM_USARMY;
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::ApplyDamageRule(Hit(30, 3, 7), xPlayer).xRecord.m_fAmount, 51.0f);
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::ApplyDamageRule(Hit(30, 8, 7), xPlayer).xRecord.m_fAmount, 60.0f);
    // No hit location: no doubling for a player, factor 1 for an NPC.
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::ApplyDamageRule(Hit(30, 8, -1), xPlayer).xRecord.m_fAmount, 30.0f);

    // An NPC takes the region factor and its AI's damage factor.
    GLYNT_HumanRules::DamageInputs xNPC;
    xNPC.bHasAI = true;
    xNPC.fAIDamageFactor = 0.5f;
    xNPC.iTeam = GLYNT_TEAM_MILITIA;
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::ApplyDamageRule(Hit(30, 8, 7), xNPC).xRecord.m_fAmount, 150.0f);
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::ApplyDamageRule(Hit(30, 8, 34), xNPC).xRecord.m_fAmount, 15.0f);

    // GodFriends: a team-1 NPC at health 5 hit by 50 ends at 2.
    GLYNT_HumanRules::DamageInputs xFriend;
    xFriend.fHealth = 5.0f;
    xFriend.iTeam = GLYNT_TEAM_USARMY;
    xFriend.bCampaign = true;
    xFriend.bRulesGodMode = true;
    xFriend.bGodFriendsVariable = true;
    const GLYNT_HumanRules::DamageOutcome xSpared = GLYNT_HumanRules::ApplyDamageRule(Hit(50, 8, -1), xFriend);
    EXPECT_TRUE(xSpared.bApply);
    EXPECT_FLOAT_EQ(xFriend.fHealth - xSpared.xRecord.m_fAmount, 2.0f);

    // Without friendly fire a teammate's shot changes nothing but still raises the reaction level.
    GLYNT_HumanRules::DamageInputs xTeammate;
    xTeammate.iTeam = GLYNT_TEAM_MP_ALPHA;
    xTeammate.bFriendlyFire = false;
    xTeammate.bAttackerIsActor = true;
    xTeammate.iAttackerTeam = GLYNT_TEAM_MP_ALPHA;
    const GLYNT_HumanRules::DamageOutcome xIgnored = GLYNT_HumanRules::ApplyDamageRule(Hit(30, 1, 10), xTeammate);
    EXPECT_FALSE(xIgnored.bApply);
    EXPECT_TRUE(xIgnored.bRaiseReaction);
    xTeammate.iAttackerTeam = GLYNT_TEAM_MP_BETA;
    EXPECT_TRUE(GLYNT_HumanRules::ApplyDamageRule(Hit(30, 1, 10), xTeammate).bApply);
    // A dead human raises nothing.
    xTeammate.fHealth = 0.0f;
    EXPECT_FALSE(GLYNT_HumanRules::ApplyDamageRule(Hit(30, 1, 10), xTeammate).bRaiseReaction);
}

TEST(GLYNT_HumanRules, OnlyPlayerGuidsTakeThePlayerHealthRule)
{
    AssertCapture xCapture;
    GLYNT_HumanRules::HealthInputs xInputs;
    // Skin 2 is militia: an NPC of difficulty 1 with GUID mod 11 = 0 has 1.2 x 35 = 42.
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::GetMaxHealthFor(2, 1000, 0, xInputs), 125.0f);
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::GetMaxHealthFor(2, 99999, 0, xInputs), 125.0f);
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::GetMaxHealthFor(2, 100001, 0, xInputs), 42.0f);
    // 999 is no player: the NPC rule, after a report (999 mod 11 = 9).
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::GetMaxHealthFor(2, 999, 0, xInputs), 1.2f * (0.1f * 35.0f + 0.9f * 20.0f));
    EXPECT_TRUE(xCapture.HasMessage("invalid guid"));
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::GetMaxHealthFor(20, 100001, 0, xInputs), 100.0f); // neutral

    EXPECT_EQ(GLYNT_HumanRules::GetSkinTeam(39), GLYNT_TEAM_USARMY);
    EXPECT_EQ(GLYNT_HumanRules::GetSkinTeam(40), GLYNT_TEAM_NEUTRAL);
    EXPECT_EQ(GLYNT_HumanRules::GetSkinTeam(62), GLYNT_TEAM_MILITIA);
    EXPECT_EQ(GLYNT_HumanRules::GetSkinTeam(125), GLYNT_TEAM_NEUTRAL);
    EXPECT_FALSE(GLYNT_HumanRules::IsSkinMale(44));
    EXPECT_FLOAT_EQ(GLYNT_HumanRules::GetEyeHeight(1, 0.5f), 1.3f);
}

TEST(GLYNT_HumanRules, AFallTakesTheFirstDirectionWithRoomAndNoRoomGivesState9)
{
    const Tevra_Vector_3 xForward(0.0f, 0.0f, 1.0f);
    const Tevra_Vector_3 xFromBehind(0.0f, 0.0f, 1.0f); // pushed forward
    auto Fits = [](u32 uDirection, void* pUser) { return (*static_cast<u32*>(pUser) & (1u << uDirection)) != 0; };
    u32 uRoom = 0xF;
    EXPECT_EQ(GLYNT_HumanRules::ChooseFallState(xForward, xFromBehind, Fits, &uRoom), 7u);
    uRoom = 1u << 1; // only to the right: forward, backward and left tried first in that cycle
    EXPECT_EQ(GLYNT_HumanRules::ChooseFallState(xForward, xFromBehind, Fits, &uRoom), 6u);
    uRoom = 0;
    EXPECT_EQ(GLYNT_HumanRules::ChooseFallState(xForward, xFromBehind, Fits, &uRoom), 9u);
    EXPECT_EQ(GLYNT_HumanRules::GetFallDirectionClass(xForward, Tevra_Vector_3(0.0f, 0.0f, -1.0f)), 3u);

    EXPECT_TRUE(GLYNT_Teams::AreHostile(3, 3));
    EXPECT_FALSE(GLYNT_Teams::AreHostile(0, 5));
    EXPECT_TRUE(GLYNT_Teams::AreHostile(4, 5));
}

// NPCs and players carry the human's eleven fields and their own after them; other kinds have no layout here.
TEST(GLYNT_ClientUpdateMessage_Human, NPCsAndPlayersHaveTheHumanLayoutWithTheirOwnFields)
{
    EXPECT_FALSE(GLYNT_ClientUpdateMessage_Human::RegisterUpdateMessage(TEVRA_MSG_CLIENTUPDATE, 0x8030));
    EXPECT_FALSE(GLYNT_ClientUpdateMessage_Human::RegisterUpdateMessage(TEVRA_MSG_PICKUP_CLIENTUPDATE, 0x8000));
    struct Case
    {
        u16 uClassification;
        u32 uFields;
        u32 uSize;
        u32 uLastBits;
    };
    for (const Case& rxCase : {Case{0x8000, 13, 60, 2}, Case{0x8001, 15, 68, 15}})
    {
        ASSERT_TRUE(GLYNT_ClientUpdateMessage_Human::RegisterUpdateMessage(TEVRA_MSG_CLIENTUPDATE,
                                                                           rxCase.uClassification));
        Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, rxCase.uClassification);
        ASSERT_NE(pxLayout, nullptr);
        EXPECT_EQ(pxLayout->GetNumFields(), rxCase.uFields);
        EXPECT_EQ(pxLayout->GetDataSize(), rxCase.uSize);
        EXPECT_EQ(pxLayout->GetField(10).m_ucOffset, 48u) << "the human's weapon-action code";
        const Tevra_NetMsg_Field& rxLast = pxLayout->GetField(rxCase.uFields - 1);
        EXPECT_EQ(rxLast.m_ucFieldDataSendSizeInBits, rxCase.uLastBits);
        EXPECT_EQ(rxLast.m_ucOffset, rxCase.uSize - 4);
    }
    const Tevra_NetMsg_Field& rxLean = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, 0x8001)->GetField(11);
    EXPECT_EQ(rxLean.m_ucFieldDataSendSizeInBits, 5u);
    EXPECT_EQ(rxLean.m_fMinValue, -1.0f);
    Tevra_NetMsg::DestroyAll();
}
