#include "CombatTestWorld.h"

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Fire.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Special_Attack.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"

using namespace CombatTest;

namespace
{
// The squad's knowledge as the scripted-scene strategy reads it: the current target is seen, and the best target
// is the one the test names.
class Knowledge : public GLYNT_AI_StrategyWorld
{
public:
    Tevra_Guid uBest = ENEMY;

    bool FindBestTarget(const GLYNT_AI_Strategy&, GLYNT_AI_StrategyLink& rxLink, bool& rbConfirmed) override
    {
        rxLink.m_uGuid = uBest;
        rxLink.m_uType = GLYNT_AI_StrategyLink::TYPE_SEEN;
        rxLink.m_bConfirmed = true;
        rbConfirmed = true;
        return true;
    }
    bool GetSenseLink(const GLYNT_AI_Strategy&, Tevra_Guid, GLYNT_AI_StrategyLink& rxLink) override
    {
        rxLink.m_uType = GLYNT_AI_StrategyLink::TYPE_SEEN;
        return true;
    }
    s32 GetTeam(const GLYNT_AI_Strategy&) override { return 2; }
};

class RetargetTest : public CombatBehaviourTest
{
protected:
    void SetUp() override
    {
        CombatBehaviourTest::SetUp();
        GLYNT_AI_StrategyWorld::SetWorld(&m_xKnowledge);
        m_xGamescene.Initialise();
    }
    void TearDown() override
    {
        GLYNT_AI_StrategyWorld::SetWorld(nullptr);
        CombatBehaviourTest::TearDown();
    }
    Tevra_Guid AttackTarget() const
    {
        const auto* pxAttack = dynamic_cast<const GLYNT_AI_Behaviour_Combat_Attack_Target*>(
            m_xGamescene.GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT));
        return pxAttack ? pxAttack->GetTarget() : TEVRA_GUID_UNREGISTERED;
    }
    // One think, and whether the secondary stream's draw at its start was the 1-in-51.
    bool ThinkWithDraw()
    {
        u32 uX = 0, uY = 0;
        Tevra_Random::GetSecondaryState(uX, uY);
        const bool bDraw = Tevra_Random::NextSecondary() % GLYNT_AI_Strategy::RETARGET_DRAW_RANGE == 0;
        Tevra_Random::SetSecondaryState(uX, uY);
        m_xGamescene.Think();
        return bDraw;
    }

    Knowledge m_xKnowledge;
    GLYNT_AI_Strategy_Gamescene m_xGamescene{nullptr};
};
} // namespace

// While the target stays seen, the attack moves to a better one only on a think whose draw is the 1-in-51, and
// never "moves" to the target it already has.
TEST_F(RetargetTest, ASeenTargetChangesOnlyOnTheOneInFiftyOneDrawAndOnlyToAnotherLink)
{
    Tevra_Random::SeedSecondary(61);
    m_xGamescene.Think();
    ASSERT_EQ(m_xGamescene.GetState(), static_cast<u32>(GLYNT_AI_Strategy_Gamescene::STATE_ATTACK));
    ASSERT_EQ(AttackTarget(), ENEMY);

    // The best link is the target itself: draws come and go, the target stays.
    u32 uDraws = 0;
    for (u32 uThink = 0; uThink < 400; ++uThink)
    {
        uDraws += ThinkWithDraw() ? 1u : 0u;
        ASSERT_EQ(AttackTarget(), ENEMY);
        ASSERT_EQ(m_xGamescene.GetTargetGuid(), ENEMY);
    }
    EXPECT_GT(uDraws, 0u);

    // Another link is better: nothing changes until the draw, then the attack takes it at once.
    m_xKnowledge.uBest = OTHER_ENEMY;
    m_xWorld.xActors[OTHER_ENEMY] = {{-5.0f, 0.0f, 4.0f}, true};
    bool bChanged = false;
    for (u32 uThink = 0; uThink < 2000 && !bChanged; ++uThink)
    {
        const bool bDraw = ThinkWithDraw();
        bChanged = AttackTarget() == OTHER_ENEMY;
        ASSERT_EQ(bChanged, bDraw) << "think " << uThink;
    }
    ASSERT_TRUE(bChanged);
    EXPECT_EQ(m_xGamescene.GetTargetGuid(), OTHER_ENEMY);
}

// Within melee reach the attack asks its AI once for the stab; the strategy carries it out as a special attack
// (aimed at the target, wound up, released once, followed through) and then goes back to the attack.
TEST_F(RetargetTest, AMeleeTargetGivesOneMessageAndTheStrategyCarriesOutTheStab)
{
    m_xWorld.pxMessageSink = &m_xGamescene;
    m_xWorld.bAimed = true;
    m_xWorld.bMeleeReach = true;
    m_xGamescene.Think();
    ASSERT_EQ(m_xGamescene.GetState(), static_cast<u32>(GLYNT_AI_Strategy_Gamescene::STATE_ATTACK));

    bool bSawSpecialAttack = false;
    u32 uMessagesBeforeSpecial = 0;
    const f32 fFrame = Tevra_Timers::GetGameFrameTime();
    for (u32 uFrame = 0; uFrame < 60 * 4 && !(bSawSpecialAttack && m_xGamescene.GetState() !=
                                                                   GLYNT_AI_Strategy_Gamescene::STATE_SPECIAL_ATTACK);
         ++uFrame)
    {
        m_xWorld.ResetControls();
        // The weapon enters its special-attack state once asked for it.
        if (m_xWorld.xControls.GetSpecialAttack() != 0)
            m_xWorld.iWeaponState = GLYNT_WEAPONSTATE_SPECIAL_ATTACK;
        m_xGamescene.Update(fFrame);
        if (m_xWorld.xControls.GetSpecialAttack() != 0)
            m_xWorld.iWeaponState = GLYNT_WEAPONSTATE_SPECIAL_ATTACK;
        if (m_xGamescene.GetState() == GLYNT_AI_Strategy_Gamescene::STATE_SPECIAL_ATTACK)
        {
            if (!bSawSpecialAttack)
            {
                uMessagesBeforeSpecial = static_cast<u32>(m_xWorld.xMessages.size());
                const auto* pxSpecial = dynamic_cast<const GLYNT_AI_Behaviour_Combat_Special_Attack*>(
                    m_xGamescene.GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT));
                ASSERT_NE(pxSpecial, nullptr);
                EXPECT_EQ(pxSpecial->GetSpecialAttack(), 9u);
                EXPECT_EQ(pxSpecial->GetTarget(), ENEMY);
            }
            bSawSpecialAttack = true;
        }
    }
    ASSERT_TRUE(bSawSpecialAttack);
    EXPECT_EQ(uMessagesBeforeSpecial, 1u);
    EXPECT_EQ(m_xWorld.uReleases, 1u);
    EXPECT_NE(m_xGamescene.GetState(), static_cast<u32>(GLYNT_AI_Strategy_Gamescene::STATE_SPECIAL_ATTACK));
}
