/*
 * Swaps the behaviour factory's constructors for recording ones, so a test can count what a
 * strategy does to its behaviours and choose what it is told about the world. A BehaviourKit comes
 * first: it keeps the old constructors and random state, installs its own and clears the journal.
 * Behaviours the allocator then builds write into the single Journal behind GetJournal, while a
 * FakeWorld given to the kit answers from its public members. Declare the world before the kit, so
 * that the kit uninstalls it while it still exists.
 */
#pragma once
// Test support for strategies and behaviours: a behaviour of each ID that records what it is told and counts its
// lives, installed for every ID while a BehaviourKit lives (the constructors installed before come back after), and
// a world whose answers the test sets.

#include "Game/Independent/AI/Behaviour/GLYNT_AI_Behaviour.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"

#include <map>
#include <vector>

namespace AIBehaviourTestSupport
{
// What the behaviours of a test did.
struct Journal
{
    // Matches m_uDestroyed once every behaviour built since the last reset is gone, provided none
    // was alive when the journal was cleared.
    u32 m_uConstructed = 0;
    u32 m_uDestroyed = 0;
    u32 m_uStarted = 0;
    std::vector<u32> m_xUpdates; // the IDs updated, in order
    // The IDs of the behaviours that received a message, in order; the message itself is not kept.
    std::vector<u32> m_xMessages;
};
// An inline function's static is one object for the whole test program, so entries outlast a test
// until the next BehaviourKit clears them.
inline Journal& GetJournal()
{
    static Journal s_xJournal;
    return s_xJournal;
}

// What every test behaviour records, whatever its ID.
class RecordingBehaviour : public GLYNT_AI_Behaviour
{
public:
    explicit RecordingBehaviour(GLYNT_AI_Strategy* pxParentStrategy, u32 uID)
        : GLYNT_AI_Behaviour(pxParentStrategy), m_uID(uID)
    {
        ++GetJournal().m_uConstructed;
    }
    ~RecordingBehaviour() override { ++GetJournal().m_uDestroyed; }

    void Update() override { GetJournal().m_xUpdates.push_back(m_uID); }
    void Start() override { ++GetJournal().m_uStarted; }
    void HandleMessage(const GLYNT_AI_Message& /*xMessage*/) override { GetJournal().m_xMessages.push_back(m_uID); }
    void SetTarget(Tevra_Guid uTarget) override { m_uTarget = uTarget; }
    // Shares m_uTarget with SetTarget, so whichever was called last decides the target a test
    // reads.
    void SetSpecialAttack(u32 uType, const Tevra_Vector_3& xPosition, Tevra_Guid uTarget) override
    {
        m_uSpecialType = uType;
        m_xSpecialPosition = xPosition;
        m_uTarget = uTarget;
    }
    bool IsActionPermitted(u32 uActionID) const override { return uActionID != m_uForbiddenAction; }

    // Update only records and never ends the behaviour, so a test calls this when the strategy
    // should find it finished.
    void Finish() { SetFinished(true); }

    u32 m_uID;
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    u32 m_uSpecialType = 0;
    Tevra_Vector_3 m_xSpecialPosition;
    // The default forbids only action 0xFFFFFFFF, which leaves other actions permitted until a
    // test sets an ID here.
    u32 m_uForbiddenAction = 0xFFFFFFFFu;
};

// A behaviour of one ID. The attack behaviour (3) saves its target before the root's word, as a subclass that saves
// more does.
template <u32 ID> class TestBehaviour : public RecordingBehaviour
{
public:
    explicit TestBehaviour(GLYNT_AI_Strategy* pxParentStrategy) : RecordingBehaviour(pxParentStrategy, ID) {}

    // The order of writing is the format: Load must read the target first and the root's part
    // second, and GetSaveSize must count both.
    void Save(Tevra_Chunk_Stream& rxCursor) const override
    {
        if constexpr (ID == GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET)
            rxCursor << m_uTarget;
        GLYNT_AI_Behaviour::Save(rxCursor);
    }
    u32 GetSaveSize() const override
    {
        // The 4 is the one word of the target that Save puts before the root's part; the other IDs
        // add nothing.
        return GLYNT_AI_Behaviour::GetSaveSize() + (ID == GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET ? 4 : 0);
    }
    bool Load(Tevra_Chunk_Stream& rxCursor) override
    {
        if constexpr (ID == GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET)
        {
            // A failed read returns before the root's Load, so the root never reads from a cursor
            // that is out of step.
            if (!GLYNT_AI_Behaviour::ReadSavedWords(rxCursor, &m_uTarget, 1))
                return false;
        }
        return GLYNT_AI_Behaviour::Load(rxCursor);
    }
};

// The cast is unchecked: pass only behaviours built while the kit's constructors were installed,
// as another type would be undefined behaviour. Null stays null.
inline RecordingBehaviour* AsTest(GLYNT_AI_Behaviour* pxBehaviour)
{
    return static_cast<RecordingBehaviour*>(pxBehaviour);
}

// Installs the test behaviours for every ID, and the given world; both are put back afterwards, with the
// secondary random stream.
class BehaviourKit
{
public:
    explicit BehaviourKit(GLYNT_AI_StrategyWorld* pxWorld = nullptr)
    {
        // Must run before InstallAll, or the destructor would put the test constructors back
        // instead of the earlier ones.
        for (u32 uID = 0; uID < GLYNT_AI_NUM_BEHAVIOURS; ++uID)
            m_apfnPrevious[uID] = GLYNT_AI_BehaviourAllocator::GetConstructor(uID);
        InstallAll();
        GLYNT_AI_StrategyWorld::SetWorld(pxWorld);
        // The state is taken before seeding so the test's draws don't disturb later users of the
        // stream; the fixed seed makes each test's draws repeatable.
        Tevra_Random::GetSecondaryState(m_uRandomX, m_uRandomY);
        Tevra_Random::SeedSecondary(1234);
        GetJournal() = Journal();
    }
    ~BehaviourKit()
    {
        for (u32 uID = 0; uID < GLYNT_AI_NUM_BEHAVIOURS; ++uID)
            GLYNT_AI_BehaviourAllocator::SetConstructor(uID, m_apfnPrevious[uID]);
        GLYNT_AI_StrategyWorld::SetWorld(nullptr);
        Tevra_Random::SetSecondaryState(m_uRandomX, m_uRandomY);
    }
    // A copy would restore the constructors and random state a second time, perhaps in the middle
    // of another test.
    BehaviourKit(const BehaviourKit&) = delete;
    BehaviourKit& operator=(const BehaviourKit&) = delete;

    static void InstallAll() { InstallFrom<0>(); }

private:
    // Each ID is a template argument, so a run-time loop can't supply it; the function calls
    // itself with ID + 1 instead. The if constexpr ends the chain at GLYNT_AI_NUM_BEHAVIOURS,
    // since a plain if would go on instantiating.
    template <u32 ID> static void InstallFrom()
    {
        if constexpr (ID < GLYNT_AI_NUM_BEHAVIOURS)
        {
            GLYNT_AI_BehaviourAllocator::InstallConstructor<TestBehaviour<ID>>(ID);
            InstallFrom<ID + 1>();
        }
    }

    GLYNT_AI_BehaviourAllocator::Constructor m_apfnPrevious[GLYNT_AI_NUM_BEHAVIOURS] = {};
    u32 m_uRandomX = 0;
    u32 m_uRandomY = 0;
};

// A world whose answers the test sets; the same for every strategy.
class FakeWorld : public GLYNT_AI_StrategyWorld
{
public:
    // Walks the links in ascending GUID order, so ties go to the lowest. With 4 heard, 9 seen and
    // 12 seen, 4 is taken first, 9 replaces it and 12 cannot replace 9. With no match, rxLink is
    // left as it was.
    bool FindBestTarget(const GLYNT_AI_Strategy& /*xStrategy*/, GLYNT_AI_StrategyLink& rxLink,
                        bool& rbConfirmed) override
    {
        ++m_uBestTargetQueries;
        rbConfirmed = false;
        // The seen link first, else any other (as the knowledge store's search does).
        const GLYNT_AI_StrategyLink* pxBest = nullptr;
        for (const auto& [uGuid, xLink] : m_xLinks)
        {
            if (xLink.IsSeen() && (!pxBest || !pxBest->IsSeen()))
                pxBest = &xLink;
            else if (!pxBest && xLink.m_uType >= 2 && xLink.m_uType <= 4)
                pxBest = &xLink;
        }
        if (!pxBest)
            return false;
        rxLink = *pxBest;
        rbConfirmed = pxBest->IsSeen();
        return true;
    }
    // Returns a link of whatever type, without FindBestTarget's filter on types 2 to 4.
    bool GetSenseLink(const GLYNT_AI_Strategy& /*xStrategy*/, Tevra_Guid uGuid, GLYNT_AI_StrategyLink& rxLink) override
    {
        const auto it = m_xLinks.find(uGuid);
        if (it == m_xLinks.end())
            return false;
        rxLink = it->second;
        return true;
    }
    // A turret counts as a vehicle here, so setting m_bOnTurret alone is enough.
    bool IsAttachedToVehicle(const GLYNT_AI_Strategy&) override { return m_bAttached || m_bOnTurret; }
    bool IsOnGunTurret(const GLYNT_AI_Strategy&) override { return m_bOnTurret; }
    bool WantsReload(const GLYNT_AI_Strategy&, bool bLowMagazine) override
    {
        // An empty magazine asks for a reload whatever the caller passes; a low one only when the
        // caller accepts low.
        return m_bMagazineEmpty || (bLowMagazine && m_bMagazineLow);
    }
    s32 GetTeam(const GLYNT_AI_Strategy&) override { return m_iTeam; }
    f32 GetTimeSinceMoved(const GLYNT_AI_Strategy&) override { return m_fTimeSinceMoved; }
    void OnAttackChosen(const GLYNT_AI_Strategy&) override { ++m_uAttacksChosen; }
    bool GetPosition(const GLYNT_AI_Strategy&, Tevra_Vector_3& rxPosition) override
    {
        rxPosition = m_xOwnPosition;
        return true;
    }
    bool HasCountingGunner(const GLYNT_AI_Strategy&) override { return m_bGunner; }
    bool IsNPC(const GLYNT_AI_Strategy&) override { return m_bNPC; }
    bool IsCivilian(const GLYNT_AI_Strategy&) override { return m_bCivilian; }
    s32 GetCivilianBehaviour(const GLYNT_AI_Strategy&) override { return m_iCivilianBehaviour; }
    u32 FindLivingPlayersNear(const GLYNT_AI_Strategy&, f32 fRangeSquared, Tevra_Guid* puPlayers, u32 uMax) override
    {
        ++m_uPlayerScans;
        u32 uCount = 0;
        for (const auto& [uGuid, xPosition] : m_xPlayers)
        {
            const Tevra_Vector_3 xD(xPosition.x - m_xOwnPosition.x, xPosition.y - m_xOwnPosition.y,
                                    xPosition.z - m_xOwnPosition.z);
            // Compares squares, range included: a player at offset (3, 0, 4) gives 25 and is found
            // with fRangeSquared 25. Once uMax are stored the rest are dropped, so the lowest
            // GUIDs are kept.
            if (xD.x * xD.x + xD.y * xD.y + xD.z * xD.z <= fRangeSquared && uCount < uMax)
                puPlayers[uCount++] = uGuid;
        }
        return uCount;
    }
    bool GetPlayerPosition(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition) override
    {
        const auto it = m_xPlayers.find(uPlayer);
        if (it == m_xPlayers.end())
            return false;
        rxPosition = it->second;
        return true;
    }
    void TriggerDialogue(const GLYNT_AI_Strategy&, u32 uDialogueType, u32 uLine) override
    {
        m_xDialogue.push_back(uDialogueType * 100 + uLine);
    }

    // See and Hear overwrite the GUID's link, so hearing an actor after seeing it leaves only the
    // heard one.
    void See(Tevra_Guid uGuid) { m_xLinks[uGuid] = GLYNT_AI_StrategyLink{uGuid, 5, true}; }
    void Hear(Tevra_Guid uGuid, bool bConfirmed = false) { m_xLinks[uGuid] = GLYNT_AI_StrategyLink{uGuid, 3, bConfirmed}; }
    void Forget(Tevra_Guid uGuid) { m_xLinks.erase(uGuid); }

    std::map<Tevra_Guid, GLYNT_AI_StrategyLink> m_xLinks;
    // Everyone listed counts as living; erase an entry to make a player dead or absent.
    std::map<Tevra_Guid, Tevra_Vector_3> m_xPlayers;
    Tevra_Vector_3 m_xOwnPosition;
    bool m_bAttached = false;
    bool m_bOnTurret = false;
    bool m_bMagazineEmpty = false;
    bool m_bMagazineLow = false;
    s32 m_iTeam = 1;
    f32 m_fTimeSinceMoved = 0.0f;
    bool m_bGunner = true;
    bool m_bNPC = true;
    bool m_bCivilian = true;
    s32 m_iCivilianBehaviour = 0;
    u32 m_uAttacksChosen = 0;
    u32 m_uBestTargetQueries = 0;
    u32 m_uPlayerScans = 0;
    std::vector<u32> m_xDialogue;
};
} // namespace AIBehaviourTestSupport
