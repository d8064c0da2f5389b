/*
 * Runs a squad of start points: it reads and saves the squad's record, has the members' actors
 * created, notes the dead, offers takedowns and keeps what each member knows of other actors. One
 * index stands for a member everywhere: in the widget GUIDs, the spawned actor GUIDs, the bits of
 * the dead and ready masks and the knowledge store. CreateFromChunk fills the masks and the store,
 * and PostLoadInitialise then looks up the actor GUIDs, so the start points must exist by that
 * time. Update drives activation and the decay of knowledge, while the senses write knowledge
 * through the member lookups. All squads share one takedown slot, which a single squad holds at a
 * time.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_DeltaSquad_ChatManager.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_KnowledgeStore.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <bit>

// The squad whose takedown is on offer, or unregistered for none. SetTakedownInProgress keeps it
// in step with the squad's FLAG_READY_FOR_TAKEDOWN, so the two must be changed together.
Tevra_Guid GLYNT_Gamescene_SquadManager::s_uTakedownGuid = TEVRA_GUID_UNREGISTERED;
Tevra_HashedList<GLYNT_Gamescene_SquadManager> GLYNT_Gamescene_SquadManager::s_xSquadManagerList;

namespace
{
// The order in which the squad's activation creates its members' actors: the vehicles first, so that the NPCs
// who are to ride them find them there.
constexpr s32 s_aiActivationOrder[] = {
    GLYNT_Gamescene_StartPoint::ACTOR_BOAT,
    GLYNT_Gamescene_StartPoint::ACTOR_HELICOPTER,
    GLYNT_Gamescene_StartPoint::ACTOR_WHEELED_VEHICLE,
    GLYNT_Gamescene_StartPoint::ACTOR_GUN_TURRET,
    GLYNT_Gamescene_StartPoint::ACTOR_NPC,
    0,
};

// Versions before 3 knew one takedown threshold: 2.
constexpr u32 OLD_THRESHOLD_FLAGS = 2u << GLYNT_Gamescene_SquadManager::THRESHOLD_SHIFT;
// The record version from which each field is there. The first three decide whether a word is read
// at all; the killed block sits in the upper half of a word that every version has, so for older
// records that half is read but ignored.
constexpr u32 FIRST_VERSION_HOME_RADIUS = 1;
constexpr u32 FIRST_VERSION_DEAD_MEMBERS = 2;
constexpr u32 FIRST_VERSION_TAKEDOWN = 3;
constexpr u32 FIRST_VERSION_KILLED_BLOCK = 4;
// A frame is at most 0.2 s of real time; a game running faster than real time still ticks its knowledge a few times
// a frame at the most.
constexpr u32 MAX_DECAY_TICKS_A_FRAME = 8;
} // namespace

GLYNT_Gamescene_SquadManager::GLYNT_Gamescene_SquadManager(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GamesceneSquadManager), GLYNT_Gamescene_Group(uGuid)
{
    m_bListed = List(s_xSquadManagerList, LOG2_BUCKETS, this);
    // Squads made together do not all let their knowledge decay in the same frame.
    m_fKnowledgeDecayTimer = GLYNT_Gamescene_KnowledgeStore::DECAY_TICK_SECONDS * Tevra_Random::GetFloat();
}

GLYNT_Gamescene_SquadManager::~GLYNT_Gamescene_SquadManager()
{
    // A squad destroyed while its takedown is on offer must give up the slot, or
    // SetTakedownInProgress would turn down every other squad from then on.
    if (s_uTakedownGuid == GetGuid() && s_uTakedownGuid != TEVRA_GUID_UNREGISTERED)
        s_uTakedownGuid = TEVRA_GUID_UNREGISTERED;
    if (m_bListed)
        Unlist(s_xSquadManagerList, this);
    TEVRA_DELETE(m_pxKnowledgeStore);
    TEVRA_DELETE_ARRAY(m_puSpawnedActorGuids);
    GLYNT_DeltaSquad_ChatManager::ClearPlayerSquad(this);
}

Tevra_Entity_Server* GLYNT_Gamescene_SquadManager::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    if (!CheckGuidFree(uGuid, rxRecord))
        return nullptr;
    GLYNT_Gamescene_SquadManager* pxSquad = TEVRA_NEW GLYNT_Gamescene_SquadManager(uGuid);
    // The three parts follow one another in the record, so each is read only if the one before it
    // was taken. The squad part also needs the member count that the group part brings.
    if (pxSquad->ReadWidgetPart(rxRecord) && pxSquad->ReadGroupPart(rxRecord))
        pxSquad->ReadSquadManagerPart(rxRecord);
    return FinishMaking(pxSquad, rxRecord);
}

// Reads version, flags and message blocks, then the knowledge store if the squad has members, then
// home radius, dead mask and ready mask as far as the version has them. The order must match
// WriteChunkBuffer. False means that the squad is not fully read.
bool GLYNT_Gamescene_SquadManager::ReadSquadManagerPart(Tevra_Chunk_Stream& rxRecord)
{
    // The member masks (dead, ready, knowledge) hold one bit a member.
    if (!Tevra_InputRefusal::Verify(m_uNumberGamesceneWidgets <= MAX_MEMBERS,
                                    "Squad manager %u has %u members; at most %u can be kept",
                                    static_cast<unsigned>(GetGuid()), m_uNumberGamesceneWidgets, MAX_MEMBERS))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // A record refused while the version was being read ends here, before the value is judged and
    // reported as a wrong version.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= SQUADMANAGER_VERSION,
                                    "Squad manager %u: version %d is not one of 0 to %d",
                                    static_cast<unsigned>(GetGuid()), iVersion, SQUADMANAGER_VERSION))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    const u32 uVersion = static_cast<u32>(iVersion);
    u32 uBlocks = 0;
    rxRecord >> m_uSquadFlags >> uBlocks;
    // One word holds both block numbers, the all-dead block in the low 16 bits and the
    // member-killed block in the high 16. From version 4 on, 0x00050003 gives all-dead block 3 and
    // killed block 5; before that the killed block is the empty one, and nothing is sent for a
    // single death.
    m_usAllDeadMessageBlock = static_cast<u16>(uBlocks & 0xFFFFu);
    m_usMemberKilledMessageBlock =
        uVersion >= FIRST_VERSION_KILLED_BLOCK ? static_cast<u16>(uBlocks >> 16) : TEVRA_STATICMESSAGE_EMPTYBLOCK;
    if (m_uNumberGamesceneWidgets > 0)
    {
        // A squad without members has no store, and its record has no store data either;
        // WriteChunkBuffer keeps to the same condition. The squad owns the store and deletes it in
        // its destructor.
        m_pxKnowledgeStore = TEVRA_NEW GLYNT_Gamescene_KnowledgeStore(m_uNumberGamesceneWidgets);
        if (!m_pxKnowledgeStore->Read(rxRecord))
            return false;
    }
    if (uVersion >= FIRST_VERSION_HOME_RADIUS)
        rxRecord >> m_fHomeRadius;
    if (uVersion >= FIRST_VERSION_DEAD_MEMBERS)
        rxRecord >> m_uDeadMembers;
    // An older record has no ready mask, and its threshold bits are overwritten with 2. Such a
    // squad is ready with three members, since readiness asks for more than the threshold. The
    // next save writes the new bits in the current version.
    if (uVersion >= FIRST_VERSION_TAKEDOWN)
        rxRecord >> m_uTakedownReadyMembers;
    else
        m_uSquadFlags = (m_uSquadFlags & ~THRESHOLD_MASK) | OLD_THRESHOLD_FLAGS;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    // Bits beyond the members mean nothing; they would only spoil the counts.
    m_uDeadMembers &= GetAllMembersMask();
    m_uTakedownReadyMembers &= GetAllMembersMask();
    // A saved squad that was ready for a takedown is ready again, as long as no other squad is.
    if (IsReadyForTakedown())
    {
        // The flag has to go first: SetTakedownInProgress returns at once when the flag already
        // has the wanted state, and the shared slot would then stay empty although the squad calls
        // itself ready.
        m_uSquadFlags &= ~FLAG_READY_FOR_TAKEDOWN;
        // The saved flag alone is not trusted to match the mask, so the count is tested again.
        // Testing the slot here as well keeps a second ready squad from being reported during the
        // load; it just comes back as not ready.
        if (IsPlayersSquad() && static_cast<u32>(std::popcount(m_uTakedownReadyMembers)) > GetTakedownThreshold() &&
            s_uTakedownGuid == TEVRA_GUID_UNREGISTERED)
            SetTakedownInProgress(true);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Entity
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Gamescene_SquadManager::GetChunkBufferSize() const
{
    // This must match what WriteChunkBuffer writes: the group part, the squad's fixed words and
    // the store if there is one. A field added there has to be counted here too.
    return GLYNT_Gamescene_Group::GetChunkBufferSize() + SQUADMANAGER_PART_BYTES +
           (m_pxKnowledgeStore ? m_pxKnowledgeStore->GetSaveSize() : 0u);
}

void GLYNT_Gamescene_SquadManager::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Writes the current version whatever version was read, so every versioned field is always
    // written. The actor GUIDs are not saved; PostLoadInitialise gets them back from the start
    // points.
    GLYNT_Gamescene_Group::WriteChunkBuffer(rxCursor);
    const u32 uBlocks =
        static_cast<u32>(m_usAllDeadMessageBlock) | (static_cast<u32>(m_usMemberKilledMessageBlock) << 16);
    rxCursor << SQUADMANAGER_VERSION << m_uSquadFlags << uBlocks;
    if (m_pxKnowledgeStore)
        m_pxKnowledgeStore->Write(rxCursor);
    rxCursor << m_fHomeRadius << m_uDeadMembers << m_uTakedownReadyMembers;
}

void GLYNT_Gamescene_SquadManager::PostLoadInitialise()
{
    // The old array is dropped first, so that a further call builds a new one without leaking it.
    // With no members the pointer stays null, which the lookups test for.
    TEVRA_DELETE_ARRAY(m_puSpawnedActorGuids);
    m_puSpawnedActorGuids = nullptr;
    if (m_uNumberGamesceneWidgets == 0)
        return;
    m_puSpawnedActorGuids = TEVRA_NEW_ARRAY(Tevra_Guid, m_uNumberGamesceneWidgets);
    for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
    {
        const GLYNT_Gamescene_StartPoint* pxStartPoint =
            GLYNT_Gamescene_StartPoint::FindEntity(m_puGamesceneWidgetGuids[u]);
        // The level names its members: one that is no start point is the level's fault, not the program's.
        if (!pxStartPoint)
            Tevra_InputRefusal::Report("Squad manager %u: member %u (%u) is not a start point",
                                       static_cast<unsigned>(GetGuid()), u,
                                       static_cast<unsigned>(m_puGamesceneWidgetGuids[u]));
        // A member without a start point keeps its place with the unregistered GUID. Leaving it
        // out would shift the later members away from their mask bits and their knowledge.
        m_puSpawnedActorGuids[u] = pxStartPoint ? pxStartPoint->GetSpawnedActorGuid() : TEVRA_GUID_UNREGISTERED;
    }
}

// Accepts an actor's GUID as well as whatever the group's own lookup knows. The unregistered GUID
// is never compared with the actor array, because members without an actor hold that very value
// and would match it. Unlike FindActorMember, this does not report a miss itself.
s32 GLYNT_Gamescene_SquadManager::FindMemberIndex(Tevra_Guid uGuid) const
{
    if (m_puSpawnedActorGuids && uGuid != TEVRA_GUID_UNREGISTERED)
        for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
            if (m_puSpawnedActorGuids[u] == uGuid)
                return static_cast<s32>(u);
    return GLYNT_Gamescene_Group::FindMemberIndex(uGuid);
}

Tevra_Guid GLYNT_Gamescene_SquadManager::GetSpawnedActorGuid(u32 uIndex) const
{
    // An index past the members is the caller's error and is asserted. A missing array is not:
    // before PostLoadInitialise there is none, and the answer is simply no actor.
    if (!TEVRA_VERIFY(uIndex < m_uNumberGamesceneWidgets, "Invalid index") || !m_puSpawnedActorGuids)
        return TEVRA_GUID_UNREGISTERED;
    return m_puSpawnedActorGuids[uIndex];
}

// True means that the message needs no further handling, which includes one from another machine
// that is dropped here. A null message or an unknown id gives false.
bool GLYNT_Gamescene_SquadManager::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    // The level's logic speaks to a squad; no other machine has anything to say to one.
    if (IsPeerMessage(*pxMessage))
        return true;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_DESTRUCT:
        // Each member start point takes its actor away; the squad itself stays.
        for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
        {
            // Every member needs a message of its own, as each is addressed to a different start
            // point. If one cannot be made, the loop stops and the remaining members get none.
            Tevra_Message* pxDestruct = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, 0);
            if (!TEVRA_VERIFY(pxDestruct, "Failed to create message"))
                break;
            pxDestruct->SetTo(m_puGamesceneWidgetGuids[u]);
            pxDestruct->SetFrom(TEVRA_GUID_UNREGISTERED);
            Tevra_Network::SendToServer(pxDestruct, true, true);
        }
        return true;
    case TEVRA_MSG_ACTIVATE:
        Activate();
        return true;
    case MSG_TO_FIRST_LIVING_MEMBER:
        for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
        {
            // Without the actor array the actor is taken to have the GUID after its start point's:
            // start point 500 gives actor 501.
            const Tevra_Guid uActor =
                m_puSpawnedActorGuids ? m_puSpawnedActorGuids[u] : m_puGamesceneWidgetGuids[u] + 1;
            GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uActor);
            if (pxNPC && pxNPC->GetHealth() > 0.0f)
            {
                // The message is handed on by a direct call, and the loop ends with the first NPC
                // in member order whose health is above 0. If there is none, the message is
                // dropped but still counts as handled.
                pxNPC->HandleMessage(pxMessage);
                break;
            }
        }
        return true;
    default:
        return false;
    }
}

void GLYNT_Gamescene_SquadManager::Update()
{
    // The flag stays set, so this runs every frame. That costs little once the squad is active, as
    // Activate returns at once, and it means that a squad held back by the network rules is tried
    // again later.
    if (m_uSquadFlags & FLAG_AUTO_ACTIVATE)
        Activate();
    // A tick every 0.2 s of game time, the part of the frame past the tick carried over: restarting the timer at
    // each tick would stretch every tick to the next whole frame, and a link of 300 ticks would outlive its 60 s
    // by half as much again at ten frames a second.
    m_fKnowledgeDecayTimer -= Tevra_Timers::GetGameFrameTime();
    // With the timer at 0.1 s and a frame of 0.4 s, the timer falls to -0.3; two ticks of 0.2 s
    // bring it through -0.1 back to 0.1, and the knowledge decays twice.
    for (u32 uTicks = 0; m_fKnowledgeDecayTimer < 0.0f && uTicks < MAX_DECAY_TICKS_A_FRAME; ++uTicks)
    {
        m_fKnowledgeDecayTimer += GLYNT_Gamescene_KnowledgeStore::DECAY_TICK_SECONDS;
        if (m_pxKnowledgeStore)
            m_pxKnowledgeStore->Decay();
    }
    // If the ticks allowed for one frame do not catch up, the rest is forgotten, or the debt would
    // carry into later frames. From 0.1 s, a frame of 2 s leaves -1.9; eight ticks bring it to
    // -0.3, and the timer starts again at 0.2.
    if (m_fKnowledgeDecayTimer < 0.0f)
        m_fKnowledgeDecayTimer = GLYNT_Gamescene_KnowledgeStore::DECAY_TICK_SECONDS;
    GLYNT_Gamescene_Group::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Activation and the dead
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_SquadManager::Activate()
{
    // The flag is saved with the squad, so a restored squad does not activate its start points a
    // second time.
    if (m_uSquadFlags & FLAG_ACTIVATED)
        return;
    // The player's own squad fights beside a campaign's players: on this machine alone, or in a co-operative game
    // with others. A single-player level that other machines joined leaves it out, as if it were never activated.
    if ((m_uSquadFlags & FLAG_PLAYERS_SQUAD) && GLYNT_NetworkRole::IsExternalNetworkActive() &&
        GLYNT_GameContext::GetGameTypeID() != GLYNT_GAME_TYPE_COOP)
        return;
    for (const s32 iActorType : s_aiActivationOrder)
    {
        for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
        {
            const Tevra_Guid uMember = m_puGamesceneWidgetGuids[u];
            // The member is looked up as a plain widget first, so that a missing one and one of
            // the wrong class can be reported apart.
            GLYNT_Gamescene_Widget* pxWidget = GLYNT_Gamescene_Widget::FindEntity(uMember);
            // What the level lists as members is the level's business: a member that is missing or no start
            // point is reported (in the first type's pass only) and passed over.
            if (!pxWidget)
            {
                if (iActorType == s_aiActivationOrder[0])
                    Tevra_InputRefusal::Report("Squad manager %u: failed to find squad member widget %u",
                                               static_cast<unsigned>(GetGuid()), static_cast<unsigned>(uMember));
                continue;
            }
            GLYNT_Gamescene_StartPoint* pxStartPoint = dynamic_cast<GLYNT_Gamescene_StartPoint*>(pxWidget);
            if (!pxStartPoint)
            {
                if (iActorType == s_aiActivationOrder[0])
                    Tevra_InputRefusal::Report("Squad manager %u: member %u has classification 0x%04X, not a "
                                               "start point",
                                               static_cast<unsigned>(GetGuid()), static_cast<unsigned>(uMember),
                                               static_cast<unsigned>(pxWidget->GetClassification()));
                continue;
            }
            // Each pass takes just the start points of its own type. A type that is not in
            // s_aiActivationOrder is never activated here, so a new actor type needs an entry
            // there. Start points flagged as not with the squad are left for others to activate.
            if (pxStartPoint->GetActorType() != iActorType ||
                (pxStartPoint->GetStartPointFlags() & GLYNT_Gamescene_StartPoint::FLAG_NOT_WITH_SQUAD) != 0)
                continue;
            pxStartPoint->Activate();
            // Set as soon as one start point has been activated, and cleared by OnMemberKilled
            // when all members are dead. FLAG_ACTIVATED, in contrast, is set even if no start
            // point was fit to activate.
            m_uSquadFlags |= FLAG_MEMBERS_CREATED;
        }
    }
    m_uSquadFlags |= FLAG_ACTIVATED;
    // The player's own squad: its soldiers remark on the fight round the player.
    if (m_uSquadFlags & FLAG_PLAYERS_SQUAD)
        GLYNT_DeltaSquad_ChatManager::SetPlayerSquad(this);
}

// Call this once for each death: the mask takes a repeated call without change, but the message
// blocks would be sent again.
void GLYNT_Gamescene_SquadManager::OnMemberKilled(Tevra_Guid uStartPoint)
{
    const s32 iIndex = FindMemberIndex(uStartPoint);
    if (!TEVRA_VERIFY(iIndex != -1, "Not a member of this group"))
        return;
    // The shift stays within the mask because ReadSquadManagerPart refuses a squad with more than
    // MAX_MEMBERS members.
    m_uDeadMembers |= 1u << iIndex;
    SendBlock(m_usMemberKilledMessageBlock);
    // A dead member must leave the ready count; this may withdraw a takedown that is on offer.
    SetMemberReadyForTakedown(uStartPoint, false);
    // With three members the full mask is 0b111: deaths of members 0 and 2 give 0b101 and send
    // only the killed block, and the death of member 1 then sends the all-dead block too.
    if ((m_uDeadMembers & GetAllMembersMask()) == GetAllMembersMask())
    {
        m_uSquadFlags &= ~FLAG_MEMBERS_CREATED;
        SendBlock(m_usAllDeadMessageBlock);
    }
}

void GLYNT_Gamescene_SquadManager::SendBlock(u16 usBlock) const
{
    if (usBlock == TEVRA_STATICMESSAGE_EMPTYBLOCK)
        return;
    if (Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler())
        pxMessages->SendMessageBlock(usBlock, GetGuid());
}

u32 GLYNT_Gamescene_SquadManager::GetAllMembersMask() const
{
    // Shifting a 32-bit value by 32 is undefined in C++, so a full squad is handled apart. Five
    // members give 0x1F, none gives 0.
    return m_uNumberGamesceneWidgets >= 32 ? 0xFFFFFFFFu : (1u << m_uNumberGamesceneWidgets) - 1u;
}

// ---------------------------------------------------------------------------------------------------------------
// Takedowns
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_SquadManager::SetMemberReadyForTakedown(Tevra_Guid uMember, bool bReady)
{
    if (!IsPlayersSquad())
        return;
    // Takes the GUID of the actor or of its start point; OnMemberKilled passes on the one it was
    // given.
    const s32 iIndex = FindActorMember(uMember);
    if (iIndex < 0)
        return;
    const u32 uBit = 1u << iIndex;
    // Only a real change goes on to the count. A squad waiting for the shared slot is therefore
    // not tried again by repeating the same state.
    if (((m_uTakedownReadyMembers & uBit) != 0) == bReady)
        return;
    m_uTakedownReadyMembers = bReady ? (m_uTakedownReadyMembers | uBit) : (m_uTakedownReadyMembers & ~uBit);
    const u32 uCount = static_cast<u32>(std::popcount(m_uTakedownReadyMembers & GetAllMembersMask()));
    const u32 uThreshold = GetTakedownThreshold();
    // The count must exceed the threshold. With a threshold of 2, the third ready member puts the
    // takedown on offer, and falling back to two withdraws it.
    if (IsReadyForTakedown() && uCount <= uThreshold)
        SetTakedownInProgress(false);
    else if (!IsReadyForTakedown() && uCount > uThreshold)
        SetTakedownInProgress(true);
}

void GLYNT_Gamescene_SquadManager::SetTakedownInProgress(bool bReady)
{
    if (bReady == IsReadyForTakedown())
        return;
    if (bReady)
    {
        // One takedown at a time. A level with two player's squads ready together keeps the second waiting: it is
        // offered once the first is no longer ready and one of its own members moves.
        if (s_uTakedownGuid != TEVRA_GUID_UNREGISTERED && s_uTakedownGuid != GetGuid())
        {
            Tevra_InputRefusal::Report("Squad manager %u: more than one takedown at once? Squad %u is ready already",
                                       static_cast<unsigned>(GetGuid()), static_cast<unsigned>(s_uTakedownGuid));
            // The ready flag is still clear here, so the next change of a member's state that
            // leaves enough of them ready asks for the slot again.
            return;
        }
        m_uSquadFlags |= FLAG_READY_FOR_TAKEDOWN;
        s_uTakedownGuid = GetGuid();
        return;
    }
    TEVRA_ASSERT(s_uTakedownGuid == GetGuid(), "More than one takedown at once?");
    m_uSquadFlags &= ~FLAG_READY_FOR_TAKEDOWN;
    // The slot is emptied only by the squad that holds it, so another squad's offer is left
    // standing.
    if (s_uTakedownGuid == GetGuid())
        s_uTakedownGuid = TEVRA_GUID_UNREGISTERED;
}

Tevra_Guid GLYNT_Gamescene_SquadManager::GetTakedownGuid()
{
    // Any machine but the server is told that there is no takedown, whatever its own copy of the
    // slot holds.
    return Tevra_Network::IsServer() ? s_uTakedownGuid : TEVRA_GUID_UNREGISTERED;
}

// Tells the AI of each ready member to start. The ready mask, the flag and the shared slot are not
// touched here; they change when members report through SetMemberReadyForTakedown.
void GLYNT_Gamescene_SquadManager::StartTakedown()
{
    if (!TEVRA_VERIFY(IsReadyForTakedown(), "Squad not ready for takedown"))
        return;
    for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
    {
        if ((m_uTakedownReadyMembers & (1u << u)) == 0)
            continue;
        GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(GetSpawnedActorGuid(u));
        GLYNT_AI_System* pxAI = pxNPC ? GLYNT_AI_System::Of(*pxNPC) : nullptr;
        // A ready member whose NPC or AI is missing, or whose AI is doing free AI, is passed over,
        // and the others still start.
        if (!TEVRA_VERIFY(pxAI && !pxAI->IsDoingFreeAI(), "Failed to find NPC that should be ready for takedown"))
            continue;
        GLYNT_AI_Message xMessage(GLYNT_AI_MESSAGE_START_TAKEDOWN);
        pxAI->HandleMessage(xMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Knowledge
// ---------------------------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_SquadManager::FindActorMember
//   The member of an actor's GUID as its AI gives it. That GUID and the squad's may come from a saved game that
//   does not hold together: such an actor is reported (rate-limited) and its squad's knowledge left alone, for
//   every frame of its senses would otherwise raise an assertion.
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Gamescene_SquadManager::FindActorMember(Tevra_Guid uMember) const
{
    // Either GUID of a member leads to the same index. The unregistered GUID skips the search and
    // is reported, since it would otherwise match a member that has no actor.
    for (u32 u = 0; uMember != TEVRA_GUID_UNREGISTERED && u < m_uNumberGamesceneWidgets; ++u)
        if ((m_puSpawnedActorGuids && m_puSpawnedActorGuids[u] == uMember) || m_puGamesceneWidgetGuids[u] == uMember)
            return static_cast<s32>(u);
    Tevra_InputRefusal::Report("Squad manager %u: %u is not a member of this group - left out",
                               static_cast<unsigned>(GetGuid()), static_cast<unsigned>(uMember));
    return -1;
}

// The knowledge methods that take a member's GUID come through here to get their index into the
// store. A result of 0 or more also means that the store exists, which is why they use it without
// a test of their own.
s32 GLYNT_Gamescene_SquadManager::KnowledgeMember(Tevra_Guid uMember) const
{
    const s32 iGroupNumber = FindActorMember(uMember);
    if (iGroupNumber < 0 || !TEVRA_VERIFY(m_pxKnowledgeStore, "No knowledge source allocated"))
        return -1;
    return iGroupNumber;
}

// Gives the head of the member's list, to be followed through m_pxNext, or null for no knowledge
// or no such member. The links belong to the store and can be removed from it, so do not keep the
// pointer from frame to frame.
GLYNT_AI_SenseLink* GLYNT_Gamescene_SquadManager::GetKnowledge(Tevra_Guid uMember) const
{
    const s32 iMember = KnowledgeMember(uMember);
    return iMember < 0 ? nullptr : m_pxKnowledgeStore->GetHead(static_cast<u32>(iMember));
}

// Adds a link without looking for an existing one and without naming its entity: the caller has to
// set m_uGuid. GetSenseLink does both and avoids a second link for the same entity.
GLYNT_AI_SenseLink* GLYNT_Gamescene_SquadManager::AddSenseLink(Tevra_Guid uMember)
{
    const s32 iMember = KnowledgeMember(uMember);
    return iMember < 0 ? nullptr : m_pxKnowledgeStore->AddLink(static_cast<u32>(iMember));
}

GLYNT_AI_SenseLink* GLYNT_Gamescene_SquadManager::GetSenseLink(Tevra_Guid uMember, Tevra_Guid uEntity, bool bCreate)
{
    const s32 iMember = KnowledgeMember(uMember);
    if (iMember < 0)
        return nullptr;
    GLYNT_AI_SenseLink* pxLink = m_pxKnowledgeStore->FindLink(static_cast<u32>(iMember), uEntity);
    if (pxLink || !bCreate)
        return pxLink;
    pxLink = m_pxKnowledgeStore->AddLink(static_cast<u32>(iMember));
    // The store may have no link to give, so callers must expect null even with bCreate. Of a new
    // link only the entity is filled in here; position and kind are up to the caller.
    if (pxLink)
        pxLink->m_uGuid = uEntity;
    return pxLink;
}

bool GLYNT_Gamescene_SquadManager::HasAnyKnowledge(Tevra_Guid uMember) const
{
    return GetKnowledge(uMember) != nullptr;
}

// One confirmed link is enough. UpdateSeen confirms a link when its entity is seen and does not
// take that back when a later look fails.
bool GLYNT_Gamescene_SquadManager::HasConfirmedKnowledge(Tevra_Guid uMember) const
{
    for (const GLYNT_AI_SenseLink* pxLink = GetKnowledge(uMember); pxLink; pxLink = pxLink->m_pxNext)
        if (pxLink->IsConfirmed())
            return true;
    return false;
}

// Unlike confirmation this can lapse: the next look that does not see the entity overwrites the
// link's type in UpdateSeen.
bool GLYNT_Gamescene_SquadManager::HasKnowledgeOfType5(Tevra_Guid uMember) const
{
    for (const GLYNT_AI_SenseLink* pxLink = GetKnowledge(uMember); pxLink; pxLink = pxLink->m_pxNext)
        if (pxLink->GetType() == GLYNT_VISIBILITY_SEEN)
            return true;
    return false;
}

void GLYNT_Gamescene_SquadManager::UpdateSeen(Tevra_Guid uMember, Tevra_Guid uEntity, u32 uType, f32 fStrength)
{
    // Only what is seen now makes a new link; the other answers of a look refresh what the squad knows already.
    GLYNT_AI_SenseLink* pxLink = GetSenseLink(uMember, uEntity, uType == GLYNT_VISIBILITY_SEEN);
    if (!pxLink)
        return;
    // Every look sets the type, but only a sighting goes on to the position and strength. An
    // entity lost from view thus keeps the place where it was last noticed.
    pxLink->SetType(uType);
    if (uType != GLYNT_VISIBILITY_SEEN)
        return;
    pxLink->SetConfirmed(true);
    GLYNT_Gamescene_KnowledgeStore::RaiseCounter(*pxLink, GLYNT_Gamescene_KnowledgeStore::COUNTER_SEEN);
    // If the entity has no actor, the link's position and kind stay as they were, while the
    // strength is still updated.
    if (const GLYNT_ServerEntity_Actor* pxEntity = GLYNT_ServerEntity_Actor::FindActor(uEntity))
    {
        pxLink->m_xPosition = pxEntity->GetPosition();
        GLYNT_Gamescene_KnowledgeStore::SetKind(*pxLink, GLYNT_ActorRules::GetActorKind(pxEntity->GetClassification()));
    }
    pxLink->SetStrength(fStrength);
}

void GLYNT_Gamescene_SquadManager::UpdateHeard(Tevra_Guid uMember, const GLYNT_AI_SoundRecord& xSound)
{
    const GLYNT_ServerEntity_Actor* pxSource =
        xSound.m_uSource == TEVRA_GUID_UNREGISTERED ? nullptr : GLYNT_ServerEntity_Actor::FindActor(xSound.m_uSource);
    // A sound without a living source actor leaves no knowledge, as there is no entity to attach
    // it to.
    if (!pxSource)
        return;
    // Vehicles are heard only once the level lets them be noticed (their actor flag bit 1); a boat of type 2
    // always. The vehicles' own flag for it comes with the vehicles.
    const u32 uKind = GLYNT_ActorRules::GetActorKind(pxSource->GetClassification());
    const bool bVehicle = uKind == 1 || uKind == 3 || uKind == 4 || (uKind == 5 && pxSource->GetVehicleKind() != 2);
    if (bVehicle && (pxSource->GetActorFlags() & 2u) == 0)
        return;
    // A sound makes a link if there is none, whereas a look does so only when the entity is seen.
    // The link's type and confirmation are not changed by hearing.
    GLYNT_AI_SenseLink* pxLink = GetSenseLink(uMember, pxSource->GetGuid(), true);
    if (!pxLink)
        return;
    if (xSound.m_iKind != 0)
    {
        GLYNT_Gamescene_KnowledgeStore::RaiseCounter(*pxLink, GLYNT_Gamescene_KnowledgeStore::COUNTER_HEARD_LOUD);
        pxLink->SetBits(GLYNT_Gamescene_KnowledgeStore::HEARD_LOUD_BIT, true);
    }
    else
    {
        GLYNT_Gamescene_KnowledgeStore::RaiseCounter(*pxLink, GLYNT_Gamescene_KnowledgeStore::COUNTER_HEARD_QUIET);
        pxLink->SetBits(GLYNT_Gamescene_KnowledgeStore::HEARD_QUIET_BIT, true);
    }
    // The place heard replaces an earlier one, even one that was seen.
    pxLink->m_xPosition = pxSource->GetPosition();
    GLYNT_Gamescene_KnowledgeStore::SetKind(*pxLink, uKind);
}

void GLYNT_Gamescene_SquadManager::SetSenseLinkBit(Tevra_Guid uMember, Tevra_Guid uEntity, u32 uBit, bool bSet)
{
    // Callers may change these five bits alone; the heard bits, which are set through the same
    // SetBits, are kept out of their reach.
    constexpr u32 WEIGHTING_BITS = BIT_CONSPICUOUS | BIT_AIMS_AT_OWNER | BIT_PLAYER_AIMS_AT_IT | BIT_BEHIND_PLAYER |
                                   BIT_FRIEND_AIMS_AT_IT;
    if (!TEVRA_VERIFY((uBit & ~WEIGHTING_BITS) == 0, "Not a weighting bit"))
        return;
    // The link is not created: a weighting for an entity that the member does not know of is
    // dropped.
    if (GLYNT_AI_SenseLink* pxLink = GetSenseLink(uMember, uEntity, false))
        pxLink->SetBits(uBit, bSet);
}

const GLYNT_AI_SenseLink* GLYNT_Gamescene_SquadManager::FindLink(Tevra_Guid uMember, Tevra_Guid uEntity) const
{
    const s32 iMember = KnowledgeMember(uMember);
    return iMember < 0 ? nullptr : m_pxKnowledgeStore->FindLink(static_cast<u32>(iMember), uEntity);
}

const GLYNT_AI_SenseLink* GLYNT_Gamescene_SquadManager::FindBestTarget(const Tevra_Vector_3& xFrom,
                                                                        Tevra_Guid uMember, bool& rbConfirmed) const
{
    // Cleared first, so that the caller gets a defined answer even when the GUID is no member's.
    rbConfirmed = false;
    const s32 iMember = KnowledgeMember(uMember);
    return iMember < 0 ? nullptr : m_pxKnowledgeStore->FindBestTarget(static_cast<u32>(iMember), xFrom, rbConfirmed);
}

void GLYNT_Gamescene_SquadManager::RemoveKnowledgeAbout(Tevra_Guid uEntity)
{
    if (m_pxKnowledgeStore)
        m_pxKnowledgeStore->RemoveLinksAbout(uEntity);
}

// Takes the actor's GUID only, not the start point's. An actor that is not in this squad is passed
// over without the report that KnowledgeMember would make.
void GLYNT_Gamescene_SquadManager::ClearMemberKnowledge(Tevra_Guid uActor)
{
    if (!m_pxKnowledgeStore || !m_puSpawnedActorGuids)
        return;
    for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
        if (m_puSpawnedActorGuids[u] == uActor)
        {
            m_pxKnowledgeStore->ClearMember(u);
            return;
        }
}

// Called on the receiver's squad. The giver's squad is found through the giver's AI, and its best
// target as seen from the giver's position becomes a link of uToMember.
void GLYNT_Gamescene_SquadManager::PassKnowledge(Tevra_Guid uFromActor, Tevra_Guid uToMember)
{
    const GLYNT_ServerEntity_Actor* pxFrom = GLYNT_ServerEntity_Actor::FindActor(uFromActor);
    const GLYNT_AI_System* pxAI = pxFrom ? GLYNT_AI_System::Of(*pxFrom) : nullptr;
    if (!TEVRA_VERIFY(pxFrom, "Cannot find actor to pass knowledge from") || !pxAI)
        return;
    const GLYNT_Gamescene_SquadManager* pxFromSquad = FindEntity(pxAI->GetSquadManagerGuid());
    if (!pxFromSquad)
        return;
    bool bConfirmed = false;
    const GLYNT_AI_SenseLink* pxBest =
        pxFromSquad->FindBestTarget(pxFrom->GetPosition(), pxAI->GetStartPointGuid(), bConfirmed);
    if (!pxBest)
        return;
    // Copied before the new link is made: the two squads may be one.
    const Tevra_Guid uEntity = pxBest->m_uGuid;
    const Tevra_Vector_3 xPosition = pxBest->m_xPosition;
    const u32 uKind = GLYNT_Gamescene_KnowledgeStore::GetKind(*pxBest);
    GLYNT_AI_SenseLink* pxLink = GetSenseLink(uToMember, uEntity, true);
    if (!pxLink)
        return;
    // What is passed on counts as a loud sound: the link is not marked as seen or confirmed, even
    // if the giver's own knowledge was.
    pxLink->SetBits(GLYNT_Gamescene_KnowledgeStore::HEARD_LOUD_BIT, true);
    GLYNT_Gamescene_KnowledgeStore::SetCounter(*pxLink, GLYNT_Gamescene_KnowledgeStore::COUNTER_HEARD_LOUD);
    pxLink->m_xPosition = xPosition;
    GLYNT_Gamescene_KnowledgeStore::SetKind(*pxLink, uKind);
}

// ---------------------------------------------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Gamescene_SquadManager* GLYNT_Gamescene_SquadManager::FindEntity(Tevra_Guid uGuid)
{
    return s_xSquadManagerList.FindObject(uGuid, true);
}

// The same lookup for callers that work with the GLYNT_AI_SquadManagerLink base alone.
GLYNT_AI_SquadManagerLink* GLYNT_Gamescene_SquadManager::FindSquadManagerLink(Tevra_Guid uGuid)
{
    return FindEntity(uGuid);
}

// Goes through every squad, since any of them may have links about the actor. What the actor
// itself knew is not cleared here; ClearMemberKnowledge does that.
void GLYNT_Gamescene_SquadManager::ForgetActor(Tevra_Guid uActor)
{
    for (Tevra_HashedList<GLYNT_Gamescene_SquadManager>::Iterator xIterator(&s_xSquadManagerList);
         !xIterator.Done(); xIterator.Next())
        xIterator.GetCurrent()->RemoveKnowledgeAbout(uActor);
}
