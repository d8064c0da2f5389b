#pragma once
// GLYNT_Gamescene_SquadManager (classification 0x8005, the "enemy group" of the level editor): a group whose
// members are start points. Activated, it has its members' actors created, vehicles first (boats, helicopters,
// wheeled vehicles, gun turrets, then NPCs); it keeps the squad's shared knowledge (one list of sense links per
// member, so that each NPC knows what its squad mates sensed), counts its dead and, for the player's own squad,
// gathers its NPCs for a stealth takedown. Every actor a member start point creates carries the squad manager's
// GUID in its AI system, which reaches it through GLYNT_AI_SquadManagerLink and GLYNT_AI_SenseKnowledge.
//
// Squad-manager part (versions 0 to 4), after the group part:
//
//   s32 version
//   u32 squad flags                    bit 0 members created, 1 activated, 2 auto-activate, 3 player's squad,
//                                      4 ready for a takedown (run time), 5-9 takedown threshold
//   u32 blocks                         low half all-dead block, high half (from version 4) member-killed block
//   knowledge                          only with members: GLYNT_Gamescene_KnowledgeStore's saved form
//   f32 home radius                    from version 1 (else 100)
//   u32 dead members                   from version 2 (else 0), bit i member i
//   u32 takedown-ready members         from version 3 (else 0; the threshold is then 2)
//
// A record with more than 32 members, a newer version or knowledge that does not fit is refused with a report;
// the maker then returns none and the level loads on.
//
// Messages: 2 goes on to every member start point (which removes its actor), 3 activates, 0x800A goes to the first
// member NPC alive. A peer's are refused by the host's sender check.
//
// Main thread, server only.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Group.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"

class GLYNT_AI_SenseLink;
class GLYNT_Gamescene_KnowledgeStore;
class Tevra_Message;

class GLYNT_Gamescene_SquadManager : public GLYNT_Gamescene_Group,
                                     public GLYNT_AI_SquadManagerLink,
                                     public GLYNT_AI_SenseKnowledge
{
public:
    static constexpr s32 SQUADMANAGER_VERSION = 4;
    static constexpr u32 SQUADMANAGER_PART_BYTES = 24; // plus the knowledge, with members
    static constexpr u32 MAX_MEMBERS = 32;
    static constexpr u32 LOG2_BUCKETS = 5;
    static constexpr u16 MSG_TO_FIRST_LIVING_MEMBER = 0x800A;

    enum : u32
    {
        FLAG_MEMBERS_CREATED = 1u << 0,
        FLAG_ACTIVATED = 1u << 1,
        FLAG_AUTO_ACTIVATE = 1u << 2,
        FLAG_PLAYERS_SQUAD = GLYNT_AI_SquadManagerLink::FLAG_PLAYERS_SQUAD, // bit 3
        FLAG_READY_FOR_TAKEDOWN = 1u << 4,
        THRESHOLD_SHIFT = 5,
        THRESHOLD_MASK = 0x1Fu << THRESHOLD_SHIFT,
    };

    explicit GLYNT_Gamescene_SquadManager(Tevra_Guid uGuid);
    ~GLYNT_Gamescene_SquadManager() override;

    // The entity factory's maker: none (reported) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // ---- Entity -------------------------------------------------------------------------------------------------
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // Activates itself when it is to, then lets the knowledge decay.
    void Update() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Finds each member's spawned actor GUID.
    void PostLoadInitialise() override;
    // A member by its start point's GUID or by its actor's GUID.
    s32 FindMemberIndex(Tevra_Guid uGuid) const override;

    // ---- What the AI asks (GLYNT_AI_SquadManagerLink) ---------------------------------------------------------
    Tevra_Guid GetGuid() const override { return Tevra_Entity::GetGuid(); }
    Tevra_Vector_3 GetPosition() const override { return m_xPosition; }
    f32 GetHomeRadius() const override { return m_fHomeRadius; }
    u32 GetSquadFlags() const override { return m_uSquadFlags; }

    // ---- Activation and the dead ------------------------------------------------------------------------------
    // Once: the members' start points are activated by actor type (5, 3, 4, 1, 2, 0), in member order within a
    // type; start points that keep out of the squad's activation (their flag bit 2) are left to their messages.
    // The player's squad is not activated in a game over the network other than a co-operative one.
    void Activate();
    // A member's actor died: its dead bit is set and the member-killed block sent; when every member is dead the
    // all-dead block follows.
    void OnMemberKilled(Tevra_Guid uStartPoint);

    // ---- Takedowns ----------------------------------------------------------------------------------------------
    // A member (start point or actor GUID; another is reported) stands at, or left, a node with a takedown link.
    // Only the player's squad takes part; it is ready while more members are ready than its threshold.
    void SetMemberReadyForTakedown(Tevra_Guid uMember, bool bReady);
    void SetTakedownInProgress(bool bReady);
    bool IsReadyForTakedown() const { return (m_uSquadFlags & FLAG_READY_FOR_TAKEDOWN) != 0; }
    u32 GetTakedownThreshold() const { return (m_uSquadFlags & THRESHOLD_MASK) >> THRESHOLD_SHIFT; }
    u32 GetTakedownReadyMembers() const { return m_uTakedownReadyMembers; }
    // The squad ready for a takedown, 999 when none (and on a machine that does not run the server).
    static Tevra_Guid GetTakedownGuid();
    // The ready members' NPCs start the takedown.
    void StartTakedown();

    // ---- Knowledge ----------------------------------------------------------------------------------------------
    // Members by start point or actor GUID; a GUID that is no member's is reported and changes nothing.
    GLYNT_AI_SenseLink* GetKnowledge(Tevra_Guid uMember) const;
    GLYNT_AI_SenseLink* AddSenseLink(Tevra_Guid uMember);
    // The member's link about the entity; with bCreate a new one naming it when there is none (none when the pool
    // is empty).
    GLYNT_AI_SenseLink* GetSenseLink(Tevra_Guid uMember, Tevra_Guid uEntity, bool bCreate);
    bool HasAnyKnowledge(Tevra_Guid uMember) const;
    bool HasConfirmedKnowledge(Tevra_Guid uMember) const;
    bool HasKnowledgeOfType5(Tevra_Guid uMember) const;
    void UpdateSeen(Tevra_Guid uMember, Tevra_Guid uEntity, u32 uType, f32 fStrength) override;
    void UpdateHeard(Tevra_Guid uMember, const GLYNT_AI_SoundRecord& xSound) override;
    // Sets or clears a weighting bit (27 to 31, as a mask) of an existing link.
    void SetSenseLinkBit(Tevra_Guid uMember, Tevra_Guid uEntity, u32 uBit, bool bSet) override;
    const GLYNT_AI_SenseLink* FindLink(Tevra_Guid uMember, Tevra_Guid uEntity) const override;
    const GLYNT_AI_SenseLink* FindBestTarget(const Tevra_Vector_3& xFrom, Tevra_Guid uMember,
                                             bool& rbConfirmed) const override;
    // Every member forgets the entity.
    void RemoveKnowledgeAbout(Tevra_Guid uEntity);
    // The member whose actor has the GUID forgets everything.
    void ClearMemberKnowledge(Tevra_Guid uActor);
    // The from-actor's own squad's best target for it becomes a loud-heard link of the member here.
    void PassKnowledge(Tevra_Guid uFromActor, Tevra_Guid uToMember);
    const GLYNT_Gamescene_KnowledgeStore* GetKnowledgeStore() const { return m_pxKnowledgeStore; }

    // ---- Other state --------------------------------------------------------------------------------------------
    u32 GetDeadMembers() const { return m_uDeadMembers; }
    u16 GetAllDeadMessageBlock() const { return m_usAllDeadMessageBlock; }
    u16 GetMemberKilledMessageBlock() const { return m_usMemberKilledMessageBlock; }
    // Member i's spawned actor, 999 before PostLoadInitialise or for a member without a start point.
    Tevra_Guid GetSpawnedActorGuid(u32 uIndex) const;

    // ---- The registry -------------------------------------------------------------------------------------------
    // The live squad manager with the GUID, or none.
    static GLYNT_Gamescene_SquadManager* FindEntity(Tevra_Guid uGuid);
    // The finder installed for the AI (GLYNT_AI_SquadManagerLink::SetFinder).
    static GLYNT_AI_SquadManagerLink* FindSquadManagerLink(Tevra_Guid uGuid);
    // Every squad manager forgets an actor that goes (GLYNT_ActorHooks::pfnForgetActor).
    static void ForgetActor(Tevra_Guid uActor);
    static Tevra_HashedList<GLYNT_Gamescene_SquadManager>& GetList() { return s_xSquadManagerList; }

protected:
    bool ReadSquadManagerPart(Tevra_Chunk_Stream& rxRecord);

private:
    // The member index of an actor's or start point's GUID that the AI passes; -1, reported, for a non-member.
    s32 FindActorMember(Tevra_Guid uMember) const;
    // The same for a knowledge operation, -1 too for a squad without knowledge.
    s32 KnowledgeMember(Tevra_Guid uMember) const;
    // Every member's bit.
    u32 GetAllMembersMask() const;
    void SendBlock(u16 usBlock) const;

    u32 m_uSquadFlags = 0;
    u16 m_usAllDeadMessageBlock = 0xFFFF;
    u16 m_usMemberKilledMessageBlock = 0xFFFF;
    GLYNT_Gamescene_KnowledgeStore* m_pxKnowledgeStore = nullptr; // owned; none without members
    Tevra_Guid* m_puSpawnedActorGuids = nullptr;                   // owned; built after loading
    f32 m_fKnowledgeDecayTimer = 0.0f;
    u32 m_uDeadMembers = 0;
    f32 m_fHomeRadius = DEFAULT_HOME_RADIUS;
    u32 m_uTakedownReadyMembers = 0;
    bool m_bListed = false;

    static Tevra_Guid s_uTakedownGuid;
    static Tevra_HashedList<GLYNT_Gamescene_SquadManager> s_xSquadManagerList;
};
