#pragma once
// GLYNT_AI_SensesSystem: the eyes and ears of one AI actor, owned by its AI system. Each frame it listens to the
// shared sound lists (every 0.2 to 0.4 s, only what is new) and, when the vision manager chose it, looks at the
// players or at the other actors through its view cone and the line of sight. What it finds goes to the knowledge
// store of the actor's squad manager (GLYNT_AI_SenseKnowledge) as a link type per entity.

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_ViewCone.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_VisionManager.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_System;
class GLYNT_AI_SensesWorld;

class GLYNT_AI_SensesSystem
{
public:
    // The console variables "AIVision" and "AIHearing" (both on by default).
    static bool IsVisionOn();
    static bool IsHearingOn();
    static void SetVisionOn(bool bOn);
    static void SetHearingOn(bool bOn);
    // Registers the two console variables; called once at start-up.
    static void RegisterConsoleVariables();

    // The senses of the actor with this guid, found through the installed world (asserts when it is not there).
    GLYNT_AI_SensesSystem(GLYNT_AI_System* pxParent, Tevra_Guid uOwner);
    ~GLYNT_AI_SensesSystem();
    GLYNT_AI_SensesSystem(const GLYNT_AI_SensesSystem&) = delete;
    GLYNT_AI_SensesSystem& operator=(const GLYNT_AI_SensesSystem&) = delete;

    void Update(f32 fFrameTime);

    // Whether the position lies in the view cone as last prepared; false without a cone.
    bool IsInViewCones(const Tevra_Vector_3& xPosition, s32 iViewerTeam) const;

    // Gives the entity its link type and tells the owner's squad manager; returns the type.
    u32 SeeEntity(Tevra_Guid uEntity);
    // Reads what is new in the lists the owner's team hears.
    void Hear();
    // Whether a bullet is heard by a listener at this position, and whether it passed close enough to react to.
    static bool BulletPassesNear(const GLYNT_AI_BulletRecord& xBullet, const Tevra_Vector_3& xListener,
                                 bool& rbPassedClose);
    // The seconds it takes to notice a player at this squared distance in this posture.
    static f32 TimeToNotice(f32 fDistanceSquared, s32 iPosture);

    GLYNT_AI_System* GetParent() const { return m_pxParent; }
    Tevra_Guid GetOwner() const { return m_uOwner; }
    GLYNT_AI_ViewCone* GetViewCone() const { return m_pxViewCone; }
    GLYNT_AI_VisionQueueEntry* GetQueue() const { return m_pxQueue; }
    bool IsNoticing() const { return m_bNoticing; }
    f32 GetNoticingTime() const { return m_fNoticingTime; }
    f32 GetHearingTimer() const { return m_fHearingTimer; }
    u32 GetReadIndex(u32 uList) const { return uList < GLYNT_AI_SoundLists::NUM_LISTS ? m_auReadIndex[uList] : 0u; }

private:
    void PrepareCone();
    void LookAtPlayers();
    void LookAtActors();
    void CheckTremblerBombs();
    void RefreshWeightingBits(Tevra_Guid uEntity);
    void HearList(u32 uList);

    GLYNT_AI_System* m_pxParent = nullptr;
    Tevra_Guid m_uOwner = TEVRA_GUID_UNREGISTERED; // the owner, looked up through the world when needed
    GLYNT_AI_ViewCone* m_pxViewCone = nullptr;
    GLYNT_AI_VisionQueueEntry* m_pxQueue = nullptr;
    f32 m_fFirstHeading = 0.0f; // headings turned through since the last look; both 0 when unset
    f32 m_fSecondHeading = 0.0f;
    u32 m_auReadIndex[GLYNT_AI_SoundLists::NUM_LISTS] = {};
    u32 m_auReadWrap[GLYNT_AI_SoundLists::NUM_LISTS] = {};
    f32 m_fHearingTimer = 0.0f;
    bool m_bNoticing = false;
    f32 m_fNoticingTime = 0.0f;
};
