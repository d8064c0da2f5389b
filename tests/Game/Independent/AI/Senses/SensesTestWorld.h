/*
 * Answers the senses' questions about the world from plain fields a test can change, so no real
 * actor or level is needed. Building a world starts the link pool and installs it as the current
 * world. Add then creates actors, and GiveSenses attaches a senses system to one already added.
 * What the senses report lands in one knowledge store shared by all actors, with links keyed by
 * owner and entity. Alerts, shots and sight tests are appended to vectors in call order for the
 * test to inspect.
 */
#pragma once
// A small world for the senses' tests: actors by guid with the answers the senses ask for, and a knowledge store
// that records what it is told.

#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesSystem.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The defaults describe a living, standing NPC that sees and hears. The unique_ptr makes the
// struct move-only, so Add builds each actor in place in the world's map.
struct SensesTestActor
{
    bool m_bAlive = true;
    bool m_bNPC = true;
    s32 m_iTeam = 2;
    Tevra_Vector_3 m_xPosition;
    u32 m_uActorFlags = 1;
    s32 m_iVision = GLYNT_AI_SensesWorld::VISION_PLAYERS_AND_NPCS;
    bool m_bHears = true;
    s32 m_iViewConeType = 0;
    s32 m_iPosture = GLYNT_AI_SensesWorld::POSTURE_STANDING;
    f32 m_fVisibility = 1.0f;
    s32 m_iGrade = 0;
    f32 m_fHeading = 0.0f; // facing +z
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    // Not derived from m_fHeading: a test that turns an actor sets both, or GetForward and
    // GetHeading disagree.
    Tevra_Vector_3 m_xForward = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    // Null until GiveSenses is called; GetSenses then answers null, just as it does for an unknown
    // guid.
    std::unique_ptr<GLYNT_AI_SensesSystem> m_pxSenses;
};

// Keeps a log of calls and a set of links side by side. The links come from the pool and are not
// freed here: the world's destructor returns them before it shuts the pool down.
class SensesTestKnowledge : public GLYNT_AI_SenseKnowledge
{
public:
    struct Seen
    {
        Tevra_Guid m_uOwner;
        Tevra_Guid m_uEntity;
        u32 m_uType;
        f32 m_fStrength;
    };
    struct Heard
    {
        Tevra_Guid m_uOwner;
        Tevra_Guid m_uSource;
    };

    // Logs the call whatever its type, but creates or changes a link only for SEEN and BLOCKED.
    // With another type an existing link keeps its old type and strength.
    void UpdateSeen(Tevra_Guid uOwner, Tevra_Guid uEntity, u32 uType, f32 fStrength) override
    {
        m_xSeen.push_back({uOwner, uEntity, uType, fStrength});
        if (uType != GLYNT_VISIBILITY_SEEN && uType != GLYNT_VISIBILITY_BLOCKED)
            return;
        // The subscript inserts a null pointer for a new pair, and the reference lets the
        // allocation fill that slot. If the pool gives none, the slot stays null, FindLink answers
        // null and the next call tries again.
        GLYNT_AI_SenseLink*& rpxLink = m_xLinks[{uOwner, uEntity}];
        if (!rpxLink)
            rpxLink = GLYNT_AI_SenseLink::Allocate();
        if (rpxLink)
        {
            rpxLink->m_uGuid = uEntity;
            rpxLink->SetType(uType);
            rpxLink->SetStrength(fStrength);
        }
    }
    // Makes no link, so an entity that was only heard is not found by FindLink.
    void UpdateHeard(Tevra_Guid uOwner, const GLYNT_AI_SoundRecord& xSound) override
    {
        m_xHeard.push_back({uOwner, xSound.m_uSource});
    }
    void SetSenseLinkBit(Tevra_Guid, Tevra_Guid, u32, bool) override {}
    // The key is ordered: what 1 knows of 2 is a different link from what 2 knows of 1.
    const GLYNT_AI_SenseLink* FindLink(Tevra_Guid uOwner, Tevra_Guid uEntity) const override
    {
        const auto it = m_xLinks.find({uOwner, uEntity});
        return it == m_xLinks.end() ? nullptr : it->second;
    }
    // Puts a link in place as if the owner's squad had sensed the entity before.
    void Know(Tevra_Guid uOwner, Tevra_Guid uEntity, u32 uType, f32 fStrength)
    {
        UpdateSeen(uOwner, uEntity, uType, fStrength);
        // Takes back the record just logged, so that knowledge put in place by the test is not
        // counted by CountSeen.
        m_xSeen.pop_back();
    }
    // Counts over all owners, so two viewers reporting the same entity give 2.
    u32 CountSeen(Tevra_Guid uEntity, u32 uType) const
    {
        u32 uCount = 0;
        for (const Seen& rxSeen : m_xSeen)
            uCount += rxSeen.m_uEntity == uEntity && rxSeen.m_uType == uType ? 1u : 0u;
        return uCount;
    }

    std::vector<Seen> m_xSeen;
    std::vector<Heard> m_xHeard;
    std::map<std::pair<Tevra_Guid, Tevra_Guid>, GLYNT_AI_SenseLink*> m_xLinks;
};

class SensesTestWorld : public GLYNT_AI_SensesWorld
{
public:
    SensesTestWorld()
    {
        // The pool must exist before the first UpdateSeen or Know, which allocate from it.
        GLYNT_AI_SenseLink::Initialise();
        Install(this);
    }
    // The order matters: senses systems go while the world is still installed and the links exist,
    // links go back before their pool shuts down, and the installed pointer is cleared last.
    ~SensesTestWorld() override
    {
        for (auto& rxActor : m_xActors)
            rxActor.second.m_pxSenses.reset();
        for (auto& rxLink : m_xKnowledge.m_xLinks)
            GLYNT_AI_SenseLink::Free(rxLink.second);
        m_xKnowledge.m_xLinks.clear();
        GLYNT_AI_SenseLink::Shutdown();
        Install(nullptr);
    }

    // Expects each guid once, since a second call would list it twice in the enumeration. The
    // returned reference stays valid as more actors are added, because map nodes do not move.
    SensesTestActor& Add(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, s32 iTeam)
    {
        SensesTestActor& rxActor = m_xActors[uGuid];
        rxActor.m_xPosition = xPosition;
        rxActor.m_iTeam = iTeam;
        // The guid decides the kind, and with it the list: GetActor walks the NPCs and GetPlayer
        // the players, with no overlap.
        rxActor.m_bNPC = !Tevra_IsPlayerGuid(uGuid);
        if (rxActor.m_bNPC)
            m_xActorOrder.push_back(uGuid);
        else
            m_xPlayers.push_back(uGuid);
        return rxActor;
    }
    // Throws for a guid that was not added. A second call replaces the system and ends the life of
    // the one returned before.
    GLYNT_AI_SensesSystem& GiveSenses(Tevra_Guid uGuid)
    {
        SensesTestActor& rxActor = m_xActors.at(uGuid);
        rxActor.m_pxSenses = std::make_unique<GLYNT_AI_SensesSystem>(nullptr, uGuid);
        return *rxActor.m_pxSenses;
    }
    SensesTestActor& A(Tevra_Guid uGuid) { return m_xActors.at(uGuid); }
    // Throws for an unknown guid, so the queries built on it need an added actor; Exists and
    // GetSenses accept any guid.
    const SensesTestActor& A(Tevra_Guid uGuid) const { return m_xActors.at(uGuid); }

    u32 GetNumActors() const override { return static_cast<u32>(m_xActorOrder.size()); }
    Tevra_Guid GetActor(u32 uIndex) const override { return m_xActorOrder.at(uIndex); }
    u32 GetNumPlayers() const override { return static_cast<u32>(m_xPlayers.size()); }
    Tevra_Guid GetPlayer(u32 uIndex) const override { return m_xPlayers.at(uIndex); }
    GLYNT_AI_SensesSystem* GetSenses(Tevra_Guid uActor) const override
    {
        const auto it = m_xActors.find(uActor);
        return it == m_xActors.end() ? nullptr : it->second.m_pxSenses.get();
    }
    GLYNT_AI_SenseKnowledge* GetKnowledge(Tevra_Guid) const override
    {
        return const_cast<SensesTestKnowledge*>(&m_xKnowledge);
    }
    bool Exists(Tevra_Guid uActor) const override { return m_xActors.count(uActor) != 0; }
    bool IsAlive(Tevra_Guid uActor) const override { return A(uActor).m_bAlive; }
    bool IsNPC(Tevra_Guid uActor) const override { return A(uActor).m_bNPC; }
    s32 GetTeam(Tevra_Guid uActor) const override { return A(uActor).m_iTeam; }
    Tevra_Vector_3 GetPosition(Tevra_Guid uActor) const override { return A(uActor).m_xPosition; }
    u32 GetActorFlags(Tevra_Guid uActor) const override { return A(uActor).m_uActorFlags; }
    s32 GetVisionKind(Tevra_Guid uActor) const override { return A(uActor).m_iVision; }
    bool CanHear(Tevra_Guid uActor) const override { return A(uActor).m_bHears; }
    s32 GetViewConeType(Tevra_Guid uActor) const override { return A(uActor).m_iViewConeType; }
    bool IsInVehicle(Tevra_Guid) const override { return false; }
    bool IsWorthLookingAt(Tevra_Guid) const override { return true; }
    bool AreEnemies(Tevra_Guid uViewer, Tevra_Guid uEntity) const override { return AreHostile(uViewer, uEntity); }
    // Hostility runs both ways between teams 1 and 2 and nowhere else: 2 against 2, or 0 against
    // 1, gives false.
    bool AreHostile(Tevra_Guid uViewer, Tevra_Guid uEntity) const override
    {
        const s32 iA = GetTeam(uViewer), iB = GetTeam(uEntity);
        return (iA == 1 && iB == 2) || (iA == 2 && iB == 1);
    }
    bool IsHostileToCivilians(Tevra_Guid) const override { return false; }
    Tevra_Guid GetTargetGuid(Tevra_Guid uActor) const override { return A(uActor).m_uTarget; }
    Tevra_Vector_3 GetForward(Tevra_Guid uActor) const override { return A(uActor).m_xForward; }
    s32 GetPosture(Tevra_Guid uActor) const override { return A(uActor).m_iPosture; }
    f32 GetPlayerVisibility(Tevra_Guid uPlayer) const override { return A(uPlayer).m_fVisibility; }
    s32 GetPerceptionGrade(Tevra_Guid uNPC) const override { return A(uNPC).m_iGrade; }
    void RaiseAlertLevel(Tevra_Guid uNPC, s32 iLevel) override { m_xAlerts.push_back({uNPC, iLevel}); }
    void ReactToShot(Tevra_Guid uActor) override { m_xShotAt.push_back(uActor); }
    f32 GetHeading(Tevra_Guid uActor) const override { return A(uActor).m_fHeading; }
    bool IsInFront(Tevra_Guid, const Tevra_Vector_3&) const override { return m_bInFront; }
    f32 GetSightRangeFactor() const override { return 1.0f; }
    // Ignores positions and reports the entity as hit, so a test steers sight through
    // m_fSightWeight alone. The log is mutable because the interface makes this query const.
    SightResult TestSight(const Tevra_Vector_3&, Tevra_Guid uEntity, Tevra_Guid) const override
    {
        m_xSightTests.push_back(uEntity);
        SightResult xResult;
        xResult.m_bEntityHit = true;
        xResult.m_fWeight = m_fSightWeight;
        xResult.m_fMaxDistance = 200.0f;
        return xResult;
    }
    bool HasFreeAI(Tevra_Guid) const override { return false; }
    void SetNearTremblerBomb(Tevra_Guid, bool) override {}
    bool IsArmedTremblerBombWithin(const Tevra_Vector_3&, f32) const override { return false; }
    f32 RandomUnit() override { return 0.5f; }
    // Ignores the bound it is given, so a test that changes m_uRandomInt has to keep it within the
    // caller's range.
    u32 RandomInt(u32) override { return m_uRandomInt; }

    std::map<Tevra_Guid, SensesTestActor> m_xActors;
    std::vector<Tevra_Guid> m_xActorOrder;
    std::vector<Tevra_Guid> m_xPlayers;
    SensesTestKnowledge m_xKnowledge;
    mutable std::vector<Tevra_Guid> m_xSightTests;
    std::vector<std::pair<Tevra_Guid, s32>> m_xAlerts;
    std::vector<Tevra_Guid> m_xShotAt;
    bool m_bInFront = true;
    f32 m_fSightWeight = 0.0f;
    u32 m_uRandomInt = 1;
};
