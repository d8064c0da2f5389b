#pragma once
// Shared by the combat behaviour tests: a world that answers what the behaviours ask (the actor's control record,
// its readiness, its weapon, the movement's aimed flag, the actors around it) from plain members and records what
// they do with it (look requests, messages to the AI, releases); a strategy that never thinks, so a test chooses
// the combat behaviour itself through the behaviour factory.

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_CombatWorld.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Independent/Core/Tevra_Random.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace CombatTest
{
constexpr Tevra_Guid OWNER = 100001;
constexpr Tevra_Guid ENEMY = 7;
constexpr Tevra_Guid OTHER_ENEMY = 8;

struct Actor
{
    Tevra_Vector_3 xPosition;
    bool bAlive = true;
};

class World : public GLYNT_AI_CombatWorld
{
public:
    GLYNT_WeaponControlData xControls;
    GLYNT_WeaponControlData xReplacedControls; // the record after the actor replaced it
    bool bHasControls = true;
    bool bReplaced = false;
    bool bReady = true;
    bool bCanFire = true;
    bool bAimed = false;
    bool bCrouched = false;
    Tevra_Vector_3 xOwnerPosition{0.0f, 0.0f, 0.0f};
    Tevra_Matrix xOwnerOrientation;
    Tevra_Matrix xReference;
    std::map<Tevra_Guid, Actor> xActors;
    // The squad's best target: none when uBestGuid is 999.
    Tevra_Guid uBestGuid = TEVRA_GUID_UNREGISTERED;
    u32 uBestType = 0;
    Tevra_Vector_3 xBestLastKnown;
    s32 iFireMode = FIRE_MODE_SINGLE;
    s32 iWeaponState = 0;
    bool bHasWeapon = true;
    u32 uLoaded = 30, uMagazine = 30;
    bool bMeleeReach = false;
    bool bMeleeLow = false;
    f32 fBurstOn = 0.3f, fBurstOff = 0.5f;

    std::vector<Tevra_Vector_3> xLooks;
    u32 uStraightAhead = 0;
    u32 uReleases = 0;
    std::vector<GLYNT_AI_Message> xMessages;
    std::vector<bool> xBurstAsks;
    // Where the AI messages go on from here (the strategy, as the AI system hands them on); none keeps them here.
    GLYNT_AI_Strategy* pxMessageSink = nullptr;

    GLYNT_WeaponControlData* FindControls(const GLYNT_AI_Strategy&) override
    {
        if (!bHasControls)
            return nullptr;
        return bReplaced ? &xReplacedControls : &xControls;
    }
    bool IsReadyToAct(const GLYNT_AI_Strategy&) override { return bReady; }
    bool CanFire(const GLYNT_AI_Strategy&) override { return bCanFire; }
    bool GetOwnerPosition(const GLYNT_AI_Strategy&, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) override
    {
        rxPosition = xOwnerPosition;
        rxOrientation = xOwnerOrientation;
        return true;
    }
    bool FindActor(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive) override
    {
        const auto it = xActors.find(uGuid);
        if (it == xActors.end())
            return false;
        rxPosition = it->second.xPosition;
        rbAlive = it->second.bAlive;
        return true;
    }
    bool FindBestTarget(const GLYNT_AI_Strategy&, Tevra_Guid& ruGuid, u32& ruLinkType,
                        Tevra_Vector_3& rxLastKnown) override
    {
        if (uBestGuid == TEVRA_GUID_UNREGISTERED)
            return false;
        ruGuid = uBestGuid;
        ruLinkType = uBestType;
        rxLastKnown = xBestLastKnown;
        return true;
    }
    void LookAt(const GLYNT_AI_Strategy&, const Tevra_Vector_3& xPoint) override { xLooks.push_back(xPoint); }
    void FaceStraightAhead(const GLYNT_AI_Strategy&) override { ++uStraightAhead; }
    bool IsAimed(const GLYNT_AI_Strategy&) override { return bAimed; }
    bool IsCrouched(const GLYNT_AI_Strategy&) override { return bCrouched; }
    bool GetMovementFrame(const GLYNT_AI_Strategy&, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxReference) override
    {
        rxPosition = xOwnerPosition;
        rxReference = xReference;
        return true;
    }
    s32 GetAIFireMode(const GLYNT_AI_Strategy&) override { return bHasWeapon ? iFireMode : FIRE_MODE_NONE; }
    s32 GetCurrentWeaponState(const GLYNT_AI_Strategy&) override { return iWeaponState; }
    bool GetRounds(const GLYNT_AI_Strategy&, u32& ruLoaded, u32& ruMagazine) override
    {
        ruLoaded = uLoaded;
        ruMagazine = uMagazine;
        return bHasWeapon;
    }
    bool CanMeleeTarget(const GLYNT_AI_Strategy&, const GLYNT_WeaponControlData&, const Tevra_Vector_3&,
                        bool& rbLow) override
    {
        rbLow = bMeleeLow;
        return bMeleeReach;
    }
    f32 GetBurstTime(const GLYNT_AI_Strategy&, bool bBurst, f32) override
    {
        xBurstAsks.push_back(bBurst);
        return bBurst ? fBurstOn : fBurstOff;
    }
    void ReleaseCurrentItem(const GLYNT_AI_Strategy&) override { ++uReleases; }
    void SendMessage(const GLYNT_AI_Strategy&, GLYNT_AI_Message& rxMessage) override
    {
        xMessages.push_back(rxMessage);
        if (pxMessageSink)
            pxMessageSink->HandleMessage(rxMessage);
    }

    // What the actor does at the start of its frame: a fresh control record.
    void ResetControls() { xControls = GLYNT_WeaponControlData(); }
};

// A strategy that leaves the choice of behaviour to the test.
class Strategy : public GLYNT_AI_Strategy
{
public:
    Strategy() : GLYNT_AI_Strategy(GLYNT_AI_STRATEGY_GAMESCENE, nullptr) {}
    void Think() override {}
};
} // namespace CombatTest

class CombatBehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_Random::Reset();
        GLYNT_AI_CombatWorld::SetWorld(&m_xWorld);
        GLYNT_AI_Behaviour_Combat::InstallConstructors();
        m_xStrategy.Initialise();
        m_xWorld.xActors[CombatTest::ENEMY] = {{3.0f, 0.0f, 10.0f}, true};
    }
    void TearDown() override
    {
        GLYNT_AI_Behaviour_Combat::RemoveConstructors();
        GLYNT_AI_CombatWorld::SetWorld(nullptr);
    }

    // The combat behaviour of an ID, built by the factory in the strategy's combat block.
    template <class T> T& Choose(u32 uBehaviourID)
    {
        // Choosing the behaviour already in the slot is reported: go through Idle to build a fresh one.
        if (m_xStrategy.GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT) == uBehaviourID)
            m_xStrategy.SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
        m_xStrategy.SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, uBehaviourID);
        T* pxBehaviour = dynamic_cast<T*>(m_xStrategy.GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT));
        EXPECT_NE(pxBehaviour, nullptr);
        return *pxBehaviour;
    }
    // One frame as the actor runs it: a fresh record, then the behaviour.
    void Frame(GLYNT_AI_Behaviour& rxBehaviour)
    {
        m_xWorld.ResetControls();
        rxBehaviour.Update();
    }

    CombatTest::World m_xWorld;
    CombatTest::Strategy m_xStrategy;
};
