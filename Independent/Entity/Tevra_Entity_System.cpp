// The entity system's life, GUIDs, registry and frame. The deliveries of messages are in
// Tevra_Entity_System_Delivery.cpp.

#include "Independent/Entity/Tevra_Entity_System.h"

#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PickupObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Prefetch.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_Entity_PeriodicClientUpdateList.h"
#include "Independent/Entity/Tevra_Entity_System_State.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"

// The single state behind the static interface. Its m_bInitialised flag is the gate: registration
// and removal look at it before they touch the lists, which are usable only between Init and
// Shutdown.
Tevra_Entity_System_State g_xEntitySystem;

namespace
{
constexpr f32 DEFAULT_UPDATE_PERIOD = 5.0f;

Tevra_Entity_System_State& State()
{
    return g_xEntitySystem;
}

// The network reaches entities through these pointers alone. Shutdown takes them back by
// installing a default-constructed routing, so a pointer added here needs no clean-up of its own.
void InstallRouting()
{
    Tevra_Network_EntityRouting xRouting;
    xRouting.pfnDeliverToClientEntity = &Tevra_Entity_System::DeliverMessageToClientEntity;
    xRouting.pfnDeliverToServerEntity = &Tevra_Entity_System::DeliverMessageToServerEntity;
    xRouting.pfnDeliverToPlayer = &Tevra_Entity_System::DeliverMessageToPlayer;
    xRouting.pfnDeliverToAllPlayers = &Tevra_Entity_System::DeliverMessageToAllPlayers;
    xRouting.pfnDeliverToOtherPlayers = &Tevra_Entity_System::DeliverMessageToOtherPlayers;
    xRouting.pfnSendAllClientUpdates = &Tevra_Entity_System::SendAllClientUpdates;
    xRouting.pfnGetOwnerGuid = &Tevra_Entity_System::GetEntityOwnerGuid;
    Tevra_Network::SetEntityRouting(xRouting);
}

// Deletes every member of a registry hash, one at a time: each destructor takes its entity out of the hash.
template <class T> void DeleteAllMembers(Tevra_HashedList<T>& rxList)
{
    while (rxList.GetCount() > 0)
    {
        // A fresh iterator for each deletion, because a destructor may take other members out as
        // well and leave an older iterator pointing at a deleted one.
        typename Tevra_HashedList<T>::Iterator xIterator(&rxList);
        if (!TEVRA_VERIFY(!xIterator.Done(), "Iterator problem"))
            return;
        T* pxEntity = xIterator.GetCurrent();
        // The count has to fall with each deletion, for example from 3 to 2 or lower. If it did
        // not, the hash would still hold the deleted pointer and the next round would delete it
        // again, so the loop gives up instead.
        const u32 uCountBefore = rxList.GetCount();
        TEVRA_DELETE(pxEntity);
        if (!TEVRA_VERIFY(rxList.GetCount() < uCountBefore, "deleted entity stayed registered"))
            return;
    }
}

// Deletes the marked members of a registry hash. The iterator moves past an entity before it is deleted.
template <class T> void DeleteMarkedMembers(Tevra_HashedList<T>& rxList)
{
    typename Tevra_HashedList<T>::Iterator xIterator(&rxList);
    while (!xIterator.Done())
    {
        T* pxEntity = xIterator.GetCurrent();
        xIterator.Next();
        // A destructor may mark an entity that the iterator has already passed. PushPendingDestroy
        // notes that during a scan, and DeletePendingEntities then runs another round.
        if (pxEntity->IsDestroyPending())
            TEVRA_DELETE(pxEntity);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::Init()
{
    Tevra_Entity_System_State& xState = State();
    if (!TEVRA_VERIFY(!xState.m_bInitialised, "Tevra_Entity_System already initialised"))
        return;
    xState.m_xServerEntities.Initialise(HASH_LOG2_BUCKETS);
    xState.m_xClientEntities.Initialise(HASH_LOG2_BUCKETS);
    xState.m_xRenderables.Initialise(HASH_LOG2_BUCKETS);
    xState.m_axDestroyedGuids[0].Initialise(HASH_LOG2_BUCKETS);
    xState.m_axDestroyedGuids[1].Initialise(HASH_LOG2_BUCKETS);
    xState.m_xPlayers.Initialise(HASH_LOG2_BUCKETS);
    // The list has to exist before m_bInitialised is set, because AddServerEntity uses it as soon
    // as it sees the flag.
    xState.m_pxPeriodicClientUpdates = TEVRA_NEW Tevra_Entity_PeriodicClientUpdateList();
    xState.m_uNextRunTimeGuid = TEVRA_GUID_FIRST_RUNTIME;
    xState.m_uPendingClientGuid = TEVRA_GUID_UNREGISTERED;
    xState.m_uCurrentDestroyedSet = 0;
    xState.m_fDestroyedSetTimer = 0.0f;
    xState.m_bInitialised = true;
    ResetToolsGuids();
    // The ways in from the network, the chunk readers and the line-of-sight code are opened last,
    // when the state they lead to is ready. Each one installed here has its counterpart in
    // Shutdown.
    InstallRouting();
    Tevra_NetMsg_System::InstallNetworkHooks();
    Tevra_Chunk_Entity::RegisterChunkReaders();
    Tevra_LOS::SetEntityPass(&TestLineOfSightForEachHit);
}

bool Tevra_Entity_System::IsInitialised()
{
    return State().m_bInitialised;
}

// Init calls this but Reset does not, so a level reset alone leaves the tools' counters and the
// cutscene mode where they stand.
void Tevra_Entity_System::ResetToolsGuids()
{
    Tevra_Entity_System_State& xState = State();
    xState.m_uNextEntityFileGuid = TEVRA_GUID_FIRST_ENTITY_FILE;
    xState.m_uNextCutsceneFileGuid = TEVRA_GUID_FIRST_CUTSCENE_FILE;
    xState.m_bCutsceneFileMode = false;
}

// A system already shut down holds nothing to reset: the game's own shut-down ends its connection, with a level
// reset, after the program has shut the entity system down.
void Tevra_Entity_System::Reset()
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised)
        return;
    // Comes first because the entities' destructors still use the registry and the periodic list,
    // and because the run-time counter may restart only when the entities holding its GUIDs are
    // gone; otherwise two entities could share one key.
    DestroyAllEntities();
    // The level's start positions come with its entity file: they go with the level.
    Tevra_StartPositions::Reset();
    xState.m_uNextRunTimeGuid = TEVRA_GUID_FIRST_RUNTIME;
    xState.m_uPendingClientGuid = TEVRA_GUID_UNREGISTERED;
    // Swapping with an empty set gives the memory back too, where clear could keep the bucket
    // array.
    std::unordered_set<Tevra_Guid>().swap(xState.m_xRecordGuids);
    if (Tevra_Network::IsExternalNetworkActive())
    {
        // The run-time GUIDs start again from the first, so a number remembered from the old level
        // would otherwise make a new entity look recently destroyed.
        ClearDestroyedGuids(0);
        ClearDestroyedGuids(1);
        xState.m_fDestroyedSetTimer = 0.0f;
        xState.m_uCurrentDestroyedSet = 0;
    }
    xState.m_pxPeriodicClientUpdates->Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::Shutdown
//   The program shuts the entity system down after its main loop and the engine core's shut-down does so again:
//   the second call finds nothing to do. Kept player halves outlive the registry: their owner deletes them later,
//   and they then find nothing to leave.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::Shutdown()
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised)
        return;
    // Has to run while m_bInitialised is still set: DestroyAllEntities insists on it, and the
    // removal functions that destructors call do nothing without it. That is why the flag is
    // cleared at the very end.
    DestroyAllEntities();
    Tevra_StartPositions::Reset();
    std::unordered_set<Tevra_Guid>().swap(xState.m_xRecordGuids);
    ClearDestroyedGuids(0);
    ClearDestroyedGuids(1);
    xState.m_pxPeriodicClientUpdates->Reset();
    TEVRA_DELETE(xState.m_pxPeriodicClientUpdates);
    Tevra_Network::SetEntityRouting(Tevra_Network_EntityRouting());
    // The update packages go with the entities: a network still running keeps no layouts or packages of them.
    if (Tevra_NetMsg_System::IsInitialised())
        Tevra_NetMsg_System::Shutdown();
    Tevra_NetMsg_System::RemoveNetworkHooks();
    Tevra_Chunk_Entity::UnregisterChunkReaders();
    Tevra_LOS::SetEntityPass(nullptr);
    // DestroyAllEntities has put the kept player halves back, so the lists and hashes may still
    // hold them here. They are dropped without being deleted.
    xState.m_xServerUpdateables.RemoveAll();
    xState.m_xClientUpdateables.RemoveAll();
    xState.m_xRenderList.RemoveAll();
    xState.m_xServerEntities.Shutdown();
    xState.m_xClientEntities.Shutdown();
    xState.m_xRenderables.Shutdown();
    xState.m_axDestroyedGuids[0].Shutdown();
    xState.m_axDestroyedGuids[1].Shutdown();
    xState.m_xPlayers.Shutdown();
    // Pointers still on the stack are forgotten, so a later Init does not start with entities of
    // the previous run waiting for deletion.
    xState.m_uPendingDestroyCount = 0;
    xState.m_bPendingDestroyOverflow = false;
    xState.m_bInitialised = false;
}

// ---------------------------------------------------------------------------------------------------------------
// GUIDs
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::RegisterGuid(Tevra_Entity* pxEntity, bool bTools)
{
    if (!TEVRA_VERIFY(pxEntity, "Invalid pointer") ||
        !TEVRA_VERIFY(pxEntity->m_uGuid == TEVRA_GUID_UNREGISTERED, "Already Registered?"))
        return;
    // The counter's present value is handed out and the counter then moves on: after Init the
    // first run-time entity gets TEVRA_GUID_FIRST_RUNTIME and the next one the number after it.
    pxEntity->m_uGuid = bTools ? NextToolsGuid() : State().m_uNextRunTimeGuid++;
}

Tevra_Guid Tevra_Entity_System::NextToolsGuid()
{
    return State().m_bCutsceneFileMode ? NextCutsceneFileGuid() : NextEntityFileGuid();
}

Tevra_Guid Tevra_Entity_System::NextEntityFileGuid()
{
    Tevra_Entity_System_State& xState = State();
    // The warning level is not a refusal. Apart from this assertion nothing limits the counter,
    // and the method has no failing answer for a caller to test.
    TEVRA_ASSERT(xState.m_uNextEntityFileGuid <= ENTITY_FILE_GUID_WARNING,
                 "Running out of guids. Don't create any more entities");
    return xState.m_uNextEntityFileGuid++;
}

Tevra_Guid Tevra_Entity_System::NextCutsceneFileGuid()
{
    Tevra_Entity_System_State& xState = State();
    TEVRA_ASSERT(xState.m_uNextCutsceneFileGuid <= CUTSCENE_FILE_GUID_WARNING,
                 "Running out of guids. Don't create any more entities");
    return xState.m_uNextCutsceneFileGuid++;
}

void Tevra_Entity_System::SetCutsceneFileMode(bool bCutsceneFile)
{
    // The mode holds for each tools GUID handed out from now on, until it is set again or
    // ResetToolsGuids clears it.
    State().m_bCutsceneFileMode = bCutsceneFile;
}

void Tevra_Entity_System::RegisterToolsGuid(Tevra_Guid uGuid)
{
    Tevra_Entity_System_State& xState = State();
    // Stays null when the GUID lies in neither range, which is what the check below tests.
    Tevra_Guid* puCounter = nullptr;
    if (uGuid >= TEVRA_GUID_FIRST_ENTITY_FILE && uGuid <= TEVRA_GUID_LAST_ENTITY_FILE)
        puCounter = &xState.m_uNextEntityFileGuid;
    else if (uGuid >= TEVRA_GUID_FIRST_CUTSCENE_FILE && uGuid <= TEVRA_GUID_LAST_CUTSCENE_FILE)
        puCounter = &xState.m_uNextCutsceneFileGuid;
    // The GUID comes from a level's or a start point's record: one outside the tools' ranges is refused.
    if (!Tevra_InputRefusal::Verify(puCounter != nullptr, "Unexpected tools guid value being registered (%u)",
                                    static_cast<unsigned>(uGuid)))
        return;
    // The counter only rises, so records may be registered in any order. With the counter at 50,
    // GUID 60 moves it to 61, and GUID 55 after that changes nothing.
    if (*puCounter <= uGuid)
        *puCounter = uGuid + 1;
}

void Tevra_Entity_System::NoteRecordGuid(Tevra_Guid uGuid)
{
    // Noting the same GUID twice has no further effect. The set lasts until the next Reset or
    // Shutdown.
    State().m_xRecordGuids.insert(uGuid);
}

bool Tevra_Entity_System::IsRecordGuid(Tevra_Guid uGuid)
{
    return State().m_xRecordGuids.count(uGuid) != 0;
}

// For a GUID chosen outside RegisterGuid: it pushes the run-time counter past the number, so that
// RegisterGuid does not hand it out a second time. With the counter 3 above the first run-time
// GUID and a GUID 7 above it, the counter goes to 8 above; a GUID below the counter leaves it
// alone.
void Tevra_Entity_System::CheckGameCreatedGuid(Tevra_Guid uGuid)
{
    TEVRA_ASSERT(uGuid >= TEVRA_GUID_FIRST_RUNTIME, "game created guid below the run-time range");
    Tevra_Entity_System_State& xState = State();
    // The counter cannot move past the last GUID there is.
    if (xState.m_uNextRunTimeGuid <= uGuid && uGuid != 0xFFFFFFFFu)
        xState.m_uNextRunTimeGuid = uGuid + 1;
}

void Tevra_Entity_System::RegisterClientGuid(Tevra_Entity_Client* pxEntity)
{
    if (!TEVRA_VERIFY(pxEntity, "Invalid pointer"))
        return;
    Tevra_Entity_System_State& xState = State();
    if (pxEntity->m_uGuid != TEVRA_GUID_UNREGISTERED)
        return;
    // The pending GUID serves one entity and is then cleared, so the next client half cannot take
    // the same one. With none pending the entity stays unregistered. An entity that already has a
    // GUID has returned above and leaves the pending one for another.
    pxEntity->m_uGuid = xState.m_uPendingClientGuid;
    xState.m_uPendingClientGuid = TEVRA_GUID_UNREGISTERED;
}

void Tevra_Entity_System::SetPendingClientGuid(Tevra_Guid uGuid)
{
    // Holds a single value: a second call before a client half has taken the first replaces it.
    State().m_uPendingClientGuid = uGuid;
}

Tevra_Guid Tevra_Entity_System::GetPendingClientGuid()
{
    return State().m_uPendingClientGuid;
}

Tevra_Guid Tevra_Entity_System::GetNextRunTimeGuid()
{
    return State().m_uNextRunTimeGuid;
}

Tevra_Guid Tevra_Entity_System::GetNextEntityFileGuid()
{
    return State().m_uNextEntityFileGuid;
}

Tevra_Guid Tevra_Entity_System::GetNextCutsceneFileGuid()
{
    return State().m_uNextCutsceneFileGuid;
}

// ---------------------------------------------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Server* Tevra_Entity_System::FindServerEntity(Tevra_Guid uGuid)
{
    // The second argument passes over entities marked for destruction, so a marked one is no
    // longer found here although it stays in the hash until it is deleted.
    return State().m_xServerEntities.FindObject(uGuid, true);
}

Tevra_Entity_Client* Tevra_Entity_System::FindClientEntity(Tevra_Guid uGuid)
{
    return State().m_xClientEntities.FindObject(uGuid, true);
}

void Tevra_Entity_System::PrefetchClientSlot(Tevra_Guid uGuid)
{
    State().m_xClientEntities.PrefetchSlot(uGuid);
}

void Tevra_Entity_System::PrefetchClientEntity(Tevra_Guid uGuid)
{
    State().m_xClientEntities.PrefetchObject(uGuid);
}

Tevra_Entity_Renderable* Tevra_Entity_System::FindRenderable(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return State().m_xRenderables.FindObject(uGuid, bSkipDestroyPending);
}

Tevra_Entity* Tevra_Entity_System::FindPlayer(Tevra_Guid uGuid)
{
    return State().m_xPlayers.FindObject(uGuid, true);
}

Tevra_Entity* Tevra_Entity_System::GetPlayer(u32 uIndex)
{
    if (!State().m_bInitialised)
        return nullptr;
    // The index is a place in the walk of the hash, not a lasting number for a player: it can
    // shift when players come or go. It counts down to 0, so index 2 passes two players and
    // answers with the third, and an index past the end gives null.
    for (Tevra_HashedList<Tevra_Entity>::Iterator xIterator(&State().m_xPlayers, true); !xIterator.Done();
         xIterator.Next())
    {
        if (uIndex-- == 0)
            return xIterator.GetCurrent();
    }
    return nullptr;
}

u32 Tevra_Entity_System::GetNumberOfServerEntities()
{
    return State().m_xServerEntities.GetCount();
}

u32 Tevra_Entity_System::GetNumberOfClientEntities()
{
    return State().m_xClientEntities.GetCount();
}

u32 Tevra_Entity_System::GetNumberOfRenderables()
{
    return State().m_xRenderables.GetCount();
}

void Tevra_Entity_System::ForEachServerEntity(void (*pfnVisit)(Tevra_Entity_Server* pxEntity, void* pUser),
                                              void* pUser)
{
    // The iterator moves on only after the visit, so the visitor must not delete the entity it is
    // given. Entities marked for destruction are visited too.
    for (Tevra_HashedList<Tevra_Entity_Server>::Iterator xIterator(&State().m_xServerEntities); !xIterator.Done();
         xIterator.Next())
        pfnVisit(xIterator.GetCurrent(), pUser);
}

// ---------------------------------------------------------------------------------------------------------------
// Registration
//   After Shutdown the registry is gone: an entity that outlived it (a kept player half) has nothing to leave.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::AddServerEntity(Tevra_Entity_Server* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    if (!TEVRA_VERIFY(xState.m_bInitialised, "Tevra_Entity_System not initialised"))
        return;
    // Runs inside the Tevra_Entity_Server constructor, when the derived kind is not built yet.
    // Nothing called from here may count on the kind's own virtual methods.
    xState.m_pxPeriodicClientUpdates->Add(pxEntity);
    xState.m_xServerEntities.Add(pxEntity);
    xState.m_xServerUpdateables.Add(pxEntity);
}

void Tevra_Entity_System::RemoveServerEntity(Tevra_Entity_Server* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised)
        return;
    // An entity listed twice leaves with every entry, so no pass can reach it after its deletion.
    while (xState.m_pxPeriodicClientUpdates->Remove(pxEntity))
    {
    }
    xState.m_xServerEntities.Remove(pxEntity);
    // Kinds without per-frame work left the update list already.
    xState.m_xServerUpdateables.Remove(pxEntity, false);
}

// Ends the per-frame Update of an entity that has no use for it. The entity stays in the hash, so
// it can still be found and still receives messages.
void Tevra_Entity_System::RemoveServerUpdateable(Tevra_Entity_Server* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    if (xState.m_bInitialised && pxEntity)
        xState.m_xServerUpdateables.Remove(pxEntity);
}

void Tevra_Entity_System::AddClientEntity(Tevra_Entity_Client* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    // Only the hash is joined here. A client half that wants a per-frame Update has to be added
    // through AddClientUpdateable as well.
    if (TEVRA_VERIFY(xState.m_bInitialised, "Tevra_Entity_System not initialised"))
        xState.m_xClientEntities.Add(pxEntity);
}

void Tevra_Entity_System::RemoveClientEntity(Tevra_Entity_Client* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised)
        return;
    // Does nothing for a client half that never joined the list, because the entity's own flag is
    // tested first.
    RemoveClientUpdateable(pxEntity);
    xState.m_xClientEntities.Remove(pxEntity);
}

void Tevra_Entity_System::AddClientUpdateable(Tevra_Entity_Client* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    if (!TEVRA_VERIFY(xState.m_bInitialised && pxEntity, "Tevra_Entity_System not initialised") ||
        pxEntity->m_bInUpdateableList)
        return;
    // The flag follows the real outcome: it stays clear when the entry could not be made, so a
    // later removal does not look for one. It also keeps an entity from being listed, and so
    // updated, twice.
    if (xState.m_xClientUpdateables.Add(pxEntity))
        pxEntity->m_bInUpdateableList = true;
}

void Tevra_Entity_System::RemoveClientUpdateable(Tevra_Entity_Client* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised || !pxEntity || !pxEntity->m_bInUpdateableList)
        return;
    xState.m_xClientUpdateables.Remove(pxEntity);
    pxEntity->m_bInUpdateableList = false;
}

void Tevra_Entity_System::AddRenderable(Tevra_Entity_Renderable* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    if (!TEVRA_VERIFY(xState.m_bInitialised, "Tevra_Entity_System not initialised"))
        return;
    // The hash holds each renderable for look-ups and line tests, hidden or not, while the render
    // list holds the visible ones. A new renderable has no hiding reason, so it enters both.
    xState.m_xRenderables.Add(pxEntity);
    xState.m_xRenderList.Add(pxEntity);
}

void Tevra_Entity_System::RemoveRenderable(Tevra_Entity_Renderable* pxEntity, bool bInRenderList)
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised)
        return;
    xState.m_xRenderables.Remove(pxEntity);
    if (bInRenderList)
        xState.m_xRenderList.Remove(pxEntity);
}

void Tevra_Entity_System::AddToRenderList(Tevra_Entity_Renderable* pxEntity)
{
    // Raises no complaint without a registry, since a player half that outlived Shutdown may still
    // change its hiding reasons.
    if (State().m_bInitialised)
        State().m_xRenderList.Add(pxEntity);
}

void Tevra_Entity_System::RemoveFromRenderList(Tevra_Entity_Renderable* pxEntity)
{
    if (State().m_bInitialised)
        State().m_xRenderList.Remove(pxEntity);
}

void Tevra_Entity_System::AddPlayer(Tevra_Entity* pxPlayer)
{
    Tevra_Entity_System_State& xState = State();
    if (TEVRA_VERIFY(xState.m_bInitialised, "Tevra_Entity_System not initialised"))
        xState.m_xPlayers.Add(pxPlayer);
}

void Tevra_Entity_System::RemovePlayer(Tevra_Entity* pxPlayer)
{
    if (State().m_bInitialised)
        State().m_xPlayers.Remove(pxPlayer);
}

Tevra_Entity_PeriodicClientUpdateList* Tevra_Entity_System::GetPeriodicClientUpdateList()
{
    return State().m_pxPeriodicClientUpdates;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::Update()
{
    Tevra_Entity_System_State& xState = State();
    if (!TEVRA_VERIFY(xState.m_bInitialised, "Tevra_Entity_System not initialised"))
        return;

    // Delayed messages are handled before the entities update, so what they change is seen by the
    // updates of the same frame.
    if (Tevra_StaticMessage_System* pxStaticMessages = Tevra_StaticMessage_System::GetCurrentHandler())
        pxStaticMessages->UpdateDelayedMessages();

    if (Tevra_Network::IsServer())
    {
        decltype(xState.m_xServerUpdateables)::Iterator xIterator(&xState.m_xServerUpdateables);
        while (!xIterator.Done())
        {
            Tevra_Entity_Server* pxEntity = xIterator.GetCurrent();
            // Stepping on before the update lets an entity leave the list from inside its own
            // Update without breaking the walk.
            xIterator.Next();
            // The next entity is known: it comes toward the cache while this one updates.
            if (!xIterator.Done())
                Tevra_Prefetch(xIterator.GetCurrent());
            if (!TEVRA_VERIFY(pxEntity, "Iterator problem"))
                continue;
            // A marked entity stays in the list until the sweep at the end of the frame, so it has
            // to be skipped here.
            if (!pxEntity->IsDestroyPending())
                pxEntity->Update();
        }
    }

    // A kind may leave the list from its own update: the iterator is past it by then.
    decltype(xState.m_xClientUpdateables)::Iterator xClientIterator(&xState.m_xClientUpdateables);
    while (!xClientIterator.Done())
    {
        Tevra_Entity_Client* pxEntity = xClientIterator.GetCurrent();
        xClientIterator.Next();
        if (TEVRA_VERIFY(pxEntity, "Iterator problem"))
            pxEntity->Update();
    }

    // Deletion waits until both walks are over, so an entity destroyed during an update cannot
    // vanish under an iterator or under the code that destroyed it.
    DeletePendingEntities();

    // The recently destroyed GUIDs age in real time: each set is emptied 5 s after it became current.
    if (Tevra_Network::IsExternalNetworkActive())
    {
        xState.m_fDestroyedSetTimer += Tevra_Timers::GetFrameTime();
        if (xState.m_fDestroyedSetTimer > DESTROYED_GUID_SET_SECONDS)
        {
            xState.m_fDestroyedSetTimer = 0.0f;
            // The other set becomes current and is emptied at that moment, while the one just
            // filled stays readable for another period. With switches at 5 s and 10 s, a GUID
            // destroyed at 4 s goes into the first set, survives the switch at 5 s and is dropped
            // at 10 s. A GUID is thus remembered for between one and two periods.
            xState.m_uCurrentDestroyedSet = 1 - xState.m_uCurrentDestroyedSet;
            ClearDestroyedGuids(xState.m_uCurrentDestroyedSet);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::RenderEntities
// ---------------------------------------------------------------------------------------------------------------
namespace
{
Tevra_Entity_System::RenderPassHook s_pfnBeginRenderPass = nullptr;
Tevra_Entity_System::RenderPassHook s_pfnEndRenderPass = nullptr;
} // namespace

// Replaces both hooks at once; null takes a hook away. RenderEntities tests each of them
// separately, so one may be set without the other.
void Tevra_Entity_System::SetRenderPassHooks(RenderPassHook pfnBegin, RenderPassHook pfnEnd)
{
    s_pfnBeginRenderPass = pfnBegin;
    s_pfnEndRenderPass = pfnEnd;
}

void Tevra_Entity_System::RenderEntities()
{
    Tevra_Entity_System_State& xState = State();
    if (!TEVRA_VERIFY(xState.m_bInitialised, "Tevra_Entity_System not initialised"))
        return;
    if (s_pfnBeginRenderPass)
        s_pfnBeginRenderPass();
    // A renderable may hide itself while it draws: the iterator is past it by then.
    decltype(xState.m_xRenderList)::Iterator xIterator(&xState.m_xRenderList);
    while (!xIterator.Done())
    {
        Tevra_Entity_Renderable* pxEntity = xIterator.GetCurrent();
        xIterator.Next();
        // The game may draw between an entity's Destroy and the sweep, so marked entities can
        // still be in the list.
        if (pxEntity && !pxEntity->IsDestroyPending())
            pxEntity->Render();
    }
    if (s_pfnEndRenderPass)
        s_pfnEndRenderPass();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::TestLineOfSight
//   Each entity only shortens the result's distance, so the order they are offered the line in does not matter.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::TestLineOfSight(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    // Without a callback all entities write into the same result, which ends up holding the
    // nearest hit.
    TestLineOfSightForEachHit(pxQuery, pxResult, nullptr, nullptr);
}

void Tevra_Entity_System::TestLineOfSightForEachHit(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult,
                                                    Tevra_LOS_Result* (*pfnHit)(u16 uClassification, void* pUser),
                                                    void* pUser)
{
    if (!TEVRA_VERIFY(pxQuery && pxResult, "LOS, input or output data is null"))
        return;
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised)
        return;
    // The unregistered GUID means that nothing is ignored. It needs its own test below, because an
    // entity without a GUID would otherwise match it and be skipped.
    const Tevra_Guid uIgnore = pxQuery->m_uEntityToIgnore;
    // A machine without a local client (a dedicated host) has no client halves: the server's physical objects
    // take the line, each against the collision shape its body carries.
    if (!Tevra_Network::IsClient())
    {
        Tevra_ServerEntity_PhysicalObject::TestLineOfSightForEachObject(*pxQuery, pxResult, pfnHit, pUser);
        return;
    }
    // The walk goes over the hash and not the render list, so hidden renderables are offered the
    // line as well.
    Tevra_HashedList<Tevra_Entity_Renderable>::Iterator xIterator(&xState.m_xRenderables);
    while (!xIterator.Done())
    {
        Tevra_Entity_Renderable* pxEntity = xIterator.GetCurrent();
        xIterator.Next();
        if (!pxEntity || pxEntity->IsDestroyPending() ||
            (uIgnore != TEVRA_GUID_UNREGISTERED && pxEntity->GetGuid() == uIgnore))
            continue;
        if (!pxEntity->TestLineOfSight(*pxQuery, *pxResult) || !pfnHit)
            continue;
        // The callback learns the class of what was hit and chooses the result that the remaining
        // entities write to, so a hit can be kept or set aside by handing back another result.
        // Null ends the walk. From here on, distances are compared with the result it returned.
        pxResult = pfnHit(pxEntity->GetClassification(), pUser);
        if (!pxResult)
            return;
    }
}

// Installed in the network's routing, so the network decides when a full pass or a slice is due.
void Tevra_Entity_System::SendAllClientUpdates(bool bFull)
{
    Tevra_Entity_PeriodicClientUpdateList* pxList = State().m_pxPeriodicClientUpdates;
    if (!pxList)
        return;
    if (bFull)
        pxList->SendAll();
    else
        pxList->SendSlice();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::PushPendingDestroy
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::PushPendingDestroy(Tevra_Entity* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    // The scan in DeletePendingEntities finds entities by their mark and not through the stack, so
    // here it is enough to ask for another round.
    if (xState.m_bScanning)
    {
        xState.m_bMarkedDuringScan = true;
        return;
    }
    // When the stack is full the pointer is not stored. The overflow flag makes the next sweep
    // search the registry, where the entity's mark gives it away.
    if (xState.m_uPendingDestroyCount < PENDING_DESTROY_STACK_SIZE)
        xState.m_apxPendingDestroy[xState.m_uPendingDestroyCount++] = pxEntity;
    else
        xState.m_bPendingDestroyOverflow = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::RemovePendingDestroy
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::RemovePendingDestroy(Tevra_Entity* pxEntity)
{
    Tevra_Entity_System_State& xState = State();
    // The stack must keep its order during a sweep: moving the last entry into the slot being
    // deleted would make the loop step over it. After an overflow the sweep no longer reads the
    // stack, so there is nothing to correct.
    if (xState.m_bSweeping || xState.m_bPendingDestroyOverflow)
        return;
    for (u32 u = 0; u < xState.m_uPendingDestroyCount; ++u)
    {
        if (xState.m_apxPendingDestroy[u] == pxEntity)
        {
            // The last entry fills the gap, which avoids shifting but changes the order: taking A
            // out of A, B, C leaves C, B.
            xState.m_apxPendingDestroy[u] = xState.m_apxPendingDestroy[--xState.m_uPendingDestroyCount];
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::DeletePendingEntities
//   The stack is deleted in push order, its count read again after each deletion, so what a destructor marks is
//   deleted in the same sweep. Once the stack has overflowed (before or during the sweep) the registry is scanned
//   for marked entities instead, as often as destructors mark more, so nothing marked outlives the sweep.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::DeletePendingEntities()
{
    Tevra_Entity_System_State& xState = State();
    // A destructor that leads back here returns at once. What it marked is picked up by the sweep
    // already running.
    if (xState.m_bSweeping)
        return;
    xState.m_bSweeping = true;
    for (u32 u = 0; u < xState.m_uPendingDestroyCount && !xState.m_bPendingDestroyOverflow; ++u)
    {
        Tevra_Entity* pxEntity = xState.m_apxPendingDestroy[u];
        TEVRA_DELETE(pxEntity);
    }
    if (xState.m_bPendingDestroyOverflow)
    {
        xState.m_bScanning = true;
        // If the first round deletes an entity whose destructor marks one already passed, the flag
        // is set and a second round finds that one. The loop ends with the first round in which
        // nothing new was marked.
        do
        {
            xState.m_bMarkedDuringScan = false;
            DeleteMarkedMembers(xState.m_xServerEntities);
            DeleteMarkedMembers(xState.m_xClientEntities);
        } while (xState.m_bMarkedDuringScan);
        xState.m_bScanning = false;
    }
    // By now everything the stack pointed to has been deleted, so the old pointers are dropped by
    // setting the count to 0 before pushing and removing work normally again.
    xState.m_uPendingDestroyCount = 0;
    xState.m_bPendingDestroyOverflow = false;
    xState.m_bSweeping = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::DestroyAllEntities
//   The local players' client halves survive a level change: they are taken out of the registry while every other
//   entity is deleted, then put back.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::DestroyAllEntities()
{
    Tevra_Entity_System_State& xState = State();
    if (!TEVRA_VERIFY(xState.m_bInitialised, "Tevra_Entity_System not initialised"))
        return;
    xState.m_bDestroyingAll = true;
    // Marked entities go first, so that a player already being destroyed is not kept and the stack
    // holds no pointer to something the loops below delete.
    DeletePendingEntities();

    Tevra_Entity_Client* apxKept[MAX_KEPT_PLAYERS] = {};
    u32 uKept = 0;
    for (Tevra_HashedList<Tevra_Entity>::Iterator xIterator(&xState.m_xPlayers); !xIterator.Done(); xIterator.Next())
    {
        Tevra_Entity* pxPlayer = xIterator.GetCurrent();
        if (pxPlayer->IsDestroyPending() || pxPlayer->GetGuid() == TEVRA_GUID_UNREGISTERED)
            continue;
        Tevra_Entity_Client* pxClient = xState.m_xClientEntities.FindObject(pxPlayer->GetGuid());
        // The client entity with the player's GUID has to be the very same object. Both sides are
        // compared as Tevra_Entity pointers, because with a virtual base the address of a derived
        // part can differ from that of the base.
        if (!pxClient || static_cast<Tevra_Entity*>(pxClient) != pxPlayer)
            continue;
        // A player over the limit is left in the client hash, so the mass deletion below deletes
        // it with the rest.
        if (!TEVRA_VERIFY(uKept < MAX_KEPT_PLAYERS, "More players here than expected, we're going to lose this one. "
                                                    "Get a coder to change the number allowed."))
            continue;
        apxKept[uKept++] = pxClient;
        // The walk goes over the player hash, so taking the object out of the client hash does not
        // disturb the iterator. Until it is put back, FindClientEntity does not find it.
        xState.m_xClientEntities.Remove(pxClient);
    }

    DeleteAllMembers(xState.m_xClientEntities);
    DeleteAllMembers(xState.m_xServerEntities);

    if (Tevra_Network::IsServer())
        TEVRA_ASSERT(xState.m_xServerUpdateables.IsEmpty(), "Entities remain in updateable list after DestroyAllEntities");
    // The kept halves left only the client hash, so a visible one is still in the render list.
    // Anything else found there was not deleted with the others or failed to leave.
    for (decltype(xState.m_xRenderList)::Iterator xIterator(&xState.m_xRenderList);
         !xIterator.Done(); xIterator.Next())
    {
        const Tevra_Entity_Client* pxRemaining = xIterator.GetCurrent();
        bool bKept = false;
        for (u32 u = 0; u < uKept; ++u)
            bKept = bKept || apxKept[u] == pxRemaining;
        TEVRA_ASSERT(bKept, "Non-player entity remains in renderable list after DestroyAllEntities");
    }

    // Put back only after both deletions, since DeleteAllMembers deletes whatever is in the hash.
    for (u32 u = 0; u < uKept; ++u)
        xState.m_xClientEntities.Add(apxKept[u]);
    xState.m_bDestroyingAll = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Recently destroyed GUIDs
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_System::RememberDestroyedGuid(Tevra_Guid uGuid)
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised || uGuid == TEVRA_GUID_UNREGISTERED)
        return;
    Tevra_HashedList<Tevra_DestroyedGuidRecord>& rxSet = xState.m_axDestroyedGuids[xState.m_uCurrentDestroyedSet];
    // Only the current set is looked at. A GUID that is still in the older set is recorded again,
    // so that its time starts anew.
    if (rxSet.FindObject(uGuid))
        return;
    Tevra_DestroyedGuidRecord* pxRecord = TEVRA_NEW Tevra_DestroyedGuidRecord{uGuid};
    // A record that cannot be stored is freed at once, because ClearDestroyedGuids frees only what
    // is in a set. The GUID is then simply not remembered.
    if (pxRecord && !rxSet.Add(pxRecord))
        TEVRA_DELETE(pxRecord);
}

bool Tevra_Entity_System::IsGuidRecentlyDestroyed(Tevra_Guid uGuid)
{
    Tevra_Entity_System_State& xState = State();
    if (!xState.m_bInitialised || uGuid == TEVRA_GUID_UNREGISTERED)
        return false;
    // Both sets count: just after a switch the current one is empty and the recent GUIDs are in
    // the other.
    return xState.m_axDestroyedGuids[0].FindObject(uGuid) || xState.m_axDestroyedGuids[1].FindObject(uGuid);
}

void Tevra_Entity_System::ClearDestroyedGuids(u32 uIndex)
{
    if (!TEVRA_VERIFY(uIndex < 2, "no such destroyed-GUID set"))
        return;
    Tevra_HashedList<Tevra_DestroyedGuidRecord>& rxSet = State().m_axDestroyedGuids[uIndex];
    while (rxSet.GetCount() > 0)
    {
        Tevra_HashedList<Tevra_DestroyedGuidRecord>::Iterator xIterator(&rxSet);
        Tevra_DestroyedGuidRecord* pxRecord = xIterator.GetCurrent();
        // Unlike an entity, a record does not leave its hash when it is deleted, so it has to be
        // taken out first.
        rxSet.Remove(pxRecord);
        TEVRA_DELETE(pxRecord);
    }
}

u32 Tevra_Entity_System::GetPendingDestroyCount()
{
    // Stops at PENDING_DESTROY_STACK_SIZE. Once the overflow flag is set, more entities may be
    // marked than this says.
    return State().m_uPendingDestroyCount;
}

bool Tevra_Entity_System::HasPendingDestroyOverflowed()
{
    return State().m_bPendingDestroyOverflow;
}

// ---------------------------------------------------------------------------------------------------------------
// Update messages
// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_System::RegisterUpdateMessage
//   The game knows its own kinds' layouts; the engine's own follow when it declines: the physical-object update
//   of static objects, advanced lights, doors, lifts and switches, and the pickup update, which any kind may carry.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity_System::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    // The game's answer comes first, so it can take over a message that the engine would otherwise
    // lay out itself.
    if (Tevra_Project_Entity::RegisterUpdateMessage(uMessageId, uClassification))
        return true;
    switch (uMessageId)
    {
    case TEVRA_MSG_CLIENTUPDATE:
        if (uClassification == TevraEntityClass_StaticObject)
            return Tevra_ServerEntity_PhysicalObject::RegisterClientUpdateMessage(uMessageId, uClassification);
        if (uClassification == TevraEntityClass_Door)
            return Tevra_ServerEntity_Door::RegisterUpdateMessage();
        if (uClassification == TevraEntityClass_Lift)
            return Tevra_ServerEntity_Lift::RegisterUpdateMessage();
        if (uClassification == TevraEntityClass_SwitchObject)
            return Tevra_ServerEntity_Switch::RegisterUpdateMessage();
        return uClassification == TevraEntityClass_AdvancedLight;
    case TEVRA_MSG_PICKUP_CLIENTUPDATE:
        return Tevra_ServerEntity_PickupObject::RegisterUpdateMessage(uMessageId);
    default:
        // False tells the caller that neither the game nor the engine knows a layout for this
        // message.
        return false;
    }
}

f32 Tevra_Entity_System::GetUpdatePeriod(u16 uMessageId, u16 uClassification)
{
    const f32 fPeriod = Tevra_Project_Entity::GetUpdatePeriod(uMessageId, uClassification);
    // Exactly 0 stands for no period of the game's own: an answer of 0 becomes 5, while 0.5 is
    // passed on unchanged.
    return fPeriod != 0.0f ? fPeriod : DEFAULT_UPDATE_PERIOD;
}

Tevra_Collision_Object* Tevra_Entity_System::GetDefaultCollisionObject()
{
    return Tevra_Dynamics_System::GetDefaultCollisionObject();
}
