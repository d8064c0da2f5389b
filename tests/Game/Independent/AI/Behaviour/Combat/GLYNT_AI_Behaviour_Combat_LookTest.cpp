#include "CombatTestWorld.h"

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Look.h"
#include "Independent/Core/Tevra_Timers.h"

#include <cmath>

using namespace CombatTest;

// Look_At: a best target the squad knows of but does not see is looked for where it was last known; a seen one,
// or none, gives the look at the behaviour's own target actor; with neither, no look.
TEST_F(CombatBehaviourTest, LookAtPrefersTheLastKnownPlaceOfATargetNotSeen)
{
    auto& rxLook = Choose<GLYNT_AI_Behaviour_Combat_Look_At>(GLYNT_AI_BEHAVIOUR_COMBAT_LOOK_AT);
    rxLook.SetTarget(ENEMY);
    struct Case
    {
        const char* pszName;
        Tevra_Guid uBest;
        u32 uType;
        Tevra_Guid uTarget;
        bool bLooks;
        f32 fExpectedZ;
    };
    const Case axCases[] = {
        {"heard link", OTHER_ENEMY, 3, ENEMY, true, -20.0f},
        {"seen link", OTHER_ENEMY, 5, ENEMY, true, 10.0f},
        {"no link", TEVRA_GUID_UNREGISTERED, 0, ENEMY, true, 10.0f},
        {"no link, target gone", TEVRA_GUID_UNREGISTERED, 0, 555, false, 0.0f},
    };
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.pszName);
        m_xWorld.uBestGuid = xCase.uBest;
        m_xWorld.uBestType = xCase.uType;
        m_xWorld.xBestLastKnown = {0.0f, 0.0f, -20.0f};
        rxLook.SetTarget(xCase.uTarget);
        m_xWorld.xLooks.clear();
        Frame(rxLook);
        ASSERT_EQ(m_xWorld.xLooks.size(), xCase.bLooks ? 1u : 0u);
        if (xCase.bLooks)
            EXPECT_FLOAT_EQ(m_xWorld.xLooks[0].z, xCase.fExpectedZ);
    }
}

TEST_F(CombatBehaviourTest, GunTurretAndTurretScanTurnTheGun)
{
    auto& rxTurret = Choose<GLYNT_AI_Behaviour_Combat_Using_GunTurret>(GLYNT_AI_BEHAVIOUR_COMBAT_USING_GUNTURRET);
    Frame(rxTurret);
    EXPECT_EQ(m_xWorld.uStraightAhead, 1u);

    // Unmounted (reference orientation the identity): no look.
    auto& rxScan = Choose<GLYNT_AI_Behaviour_Combat_Turret_Scan>(GLYNT_AI_BEHAVIOUR_COMBAT_TURRET_SCAN);
    m_xWorld.xOwnerPosition = {1.0f, 2.0f, 3.0f};
    Frame(rxScan);
    EXPECT_TRUE(m_xWorld.xLooks.empty());
    // Mounted facing +x (a quarter turn about the vertical axis): 10 m ahead along +x.
    m_xWorld.xReference = Tevra_Matrix(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    Frame(rxScan);
    ASSERT_EQ(m_xWorld.xLooks.size(), 1u);
    EXPECT_NEAR(m_xWorld.xLooks[0].x, 11.0f, 1e-5f);
    EXPECT_NEAR(m_xWorld.xLooks[0].y, 2.0f, 1e-5f);
    EXPECT_NEAR(m_xWorld.xLooks[0].z, 3.0f, 1e-5f);
}

// Human scan: pauses between sweeps, never the same sweep twice in a row, speeds and widths from the state's
// ranges, and every look 10 m ahead of the snapshot within 12 m sideways.
TEST_F(CombatBehaviourTest, HumanScanNeverRepeatsASweepAndStaysInItsRanges)
{
    Tevra_Random::SeedSecondary(1234);
    auto& rxScan = Choose<GLYNT_AI_Behaviour_Combat_Human_Scan>(GLYNT_AI_BEHAVIOUR_COMBAT_HUMAN_SCAN);
    u32 uLastSweep = GLYNT_AI_Behaviour_Combat_Human_Scan::SCAN_PAUSE;
    u32 uSweeps = 0;
    u32 uState = rxScan.GetScanState();
    for (u32 uFrame = 0; uFrame < 60 * 600; ++uFrame)
    {
        m_xWorld.xLooks.clear();
        Frame(rxScan);
        const u32 uNow = rxScan.GetScanState();
        ASSERT_LT(uNow, static_cast<u32>(GLYNT_AI_Behaviour_Combat_Human_Scan::NUM_SCAN_STATES));
        if (uNow != uState)
        {
            // A sweep only follows a pause, and a pause only a sweep.
            ASSERT_TRUE(uNow == GLYNT_AI_Behaviour_Combat_Human_Scan::SCAN_PAUSE ||
                        uState == GLYNT_AI_Behaviour_Combat_Human_Scan::SCAN_PAUSE);
            if (uNow != GLYNT_AI_Behaviour_Combat_Human_Scan::SCAN_PAUSE)
            {
                ASSERT_NE(uNow, uLastSweep) << "sweep " << uSweeps;
                uLastSweep = uNow;
                ++uSweeps;
                const bool bFigure = uNow >= GLYNT_AI_Behaviour_Combat_Human_Scan::SCAN_FIGURE_LEFT;
                EXPECT_GE(rxScan.GetScanSpeed(), bFigure ? 0.25f : 0.5f);
                EXPECT_LT(rxScan.GetScanSpeed(), bFigure ? 0.4f : 1.0f);
                EXPECT_GE(rxScan.GetScanAmplitude(), 0.6f);
                EXPECT_LT(rxScan.GetScanAmplitude(), 1.8f);
            }
            else
            {
                EXPECT_GE(rxScan.GetScanSpeed(), 0.05f);
                EXPECT_LT(rxScan.GetScanSpeed(), 0.2f);
            }
            uState = uNow;
        }
        if (uNow == GLYNT_AI_Behaviour_Combat_Human_Scan::SCAN_PAUSE)
            ASSERT_TRUE(m_xWorld.xLooks.empty());
        else
        {
            ASSERT_EQ(m_xWorld.xLooks.size(), 1u);
            EXPECT_NEAR(m_xWorld.xLooks[0].z, 10.0f, 1e-4f);
            EXPECT_LE(std::fabs(m_xWorld.xLooks[0].x), 12.0f);
            EXPECT_LE(std::fabs(m_xWorld.xLooks[0].y), 0.7f + 1e-5f);
        }
    }
    EXPECT_GT(uSweeps, 20u);
}
