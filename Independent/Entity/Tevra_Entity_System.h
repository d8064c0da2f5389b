#pragma once
// Tevra_Entity_System: the registry of entities and their per-frame driver.
//
// It keeps every server half and client half by GUID (32-bucket hashes), the server halves and the client halves
// that ask for it in update lists grouped by classification, the renderables by GUID and the visible ones in the
// render list, and the network layer's player entities. It hands out GUIDs, updates every entity once per frame,
// draws the renderables, deletes destroyed entities at the end of the frame, and delivers the messages the
// network front routes to entities (it installs its deliveries as the front's entity routing).
//
// GUID counters: run-time entities from 200000, the level's entity file from 100000 (to 149999), cutscene files
// from 150000 (to 189999). Run-time GUIDs are never reused within a level.
//
// Deletion: Destroy pushes an entity on a 16-entry stack; the end-of-frame sweep deletes what the stack holds, in
// push order. When more are marked in one frame (or while the sweep runs) the stack overflows, and the sweep then
// deletes every marked entity of the registry instead. While other machines take part, the GUIDs of destroyed
// client halves are remembered for 5 to 10 seconds (two sets, swapped every 5 seconds) so that a late message from
// a server half cannot build its client half again.
//
// A static system: Init at start-up, Reset per level, Shutdown at exit. Main thread only; Destroy, the sweep and
// message delivery may nest (a handler may destroy entities or send messages delivered at once), and an entity
// marked during the frame stays valid until the sweep.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Collision_Object;
class Tevra_LOS_Query;
class Tevra_LOS_Result;
class Tevra_Entity;
class Tevra_Entity_Client;
class Tevra_Entity_PeriodicClientUpdateList;
class Tevra_Entity_Renderable;
class Tevra_Entity_Server;
class Tevra_Message;

class Tevra_Entity_System
{
public:
    static constexpr u32 HASH_LOG2_BUCKETS = 5; // 32 buckets
    static constexpr u32 PENDING_DESTROY_STACK_SIZE = 16;
    static constexpr u32 MAX_KEPT_PLAYERS = 4;
    static constexpr f32 DESTROYED_GUID_SET_SECONDS = 5.0f;
    static constexpr u32 ENTITY_FILE_GUID_WARNING = 149988;   // counters above these warn of the range's end
    static constexpr u32 CUTSCENE_FILE_GUID_WARNING = 189988;

    // ---- Life ---------------------------------------------------------------------------------------------
    // Makes the registry and the counters, installs the deliveries as the network front's entity routing and the
    // readers of the entity chunks in the chunk dispatch.
    static void Init();
    static bool IsInitialised();
    // The tools counters back to their starts (each level reset, before Reset).
    static void ResetToolsGuids();
    // Destroys every entity (players excepted), forgets the level's start positions and restarts the run-time
    // counter; per level.
    static void Reset();
    // Destroys every entity (players excepted) and frees the registry.
    static void Shutdown();

    // The shape every dynamics block has until its owner sets another: the actor's box (x and z from -0.3 to
    // 0.3, y from -1.8 to 0).
    static Tevra_Collision_Object* GetDefaultCollisionObject();

    // ---- GUIDs --------------------------------------------------------------------------------------------
    // The next run-time GUID, or with bTools the next tools GUID, for an entity that has none.
    static void RegisterGuid(Tevra_Entity* pxEntity, bool bTools);
    static Tevra_Guid NextToolsGuid();
    static Tevra_Guid NextEntityFileGuid();
    static Tevra_Guid NextCutsceneFileGuid();
    // Tools GUIDs come from the cutscene-file counter while set.
    static void SetCutsceneFileMode(bool bCutsceneFile);
    // A tools GUID read from a file: its counter moves past it.
    static void RegisterToolsGuid(Tevra_Guid uGuid);
    // A run-time GUID read from a file: the run-time counter moves past it.
    static void CheckGameCreatedGuid(Tevra_Guid uGuid);
    // The GUIDs that entity records named, until the level is reset: what such an entity sends that nothing here
    // takes may come of its refused record.
    static void NoteRecordGuid(Tevra_Guid uGuid);
    static bool IsRecordGuid(Tevra_Guid uGuid);
    // A client half without a GUID takes the pending client GUID, which returns to 999.
    static void RegisterClientGuid(Tevra_Entity_Client* pxEntity);
    // Loaders that build a client half for a known GUID set it first.
    static void SetPendingClientGuid(Tevra_Guid uGuid);
    static Tevra_Guid GetPendingClientGuid();
    static Tevra_Guid GetNextRunTimeGuid();
    static Tevra_Guid GetNextEntityFileGuid();
    static Tevra_Guid GetNextCutsceneFileGuid();

    // ---- Look-ups (none for 999) --------------------------------------------------------------------------
    static Tevra_Entity_Server* FindServerEntity(Tevra_Guid uGuid);
    static Tevra_Entity_Client* FindClientEntity(Tevra_Guid uGuid);
    static Tevra_Entity_Renderable* FindRenderable(Tevra_Guid uGuid, bool bSkipDestroyPending);
    static Tevra_Entity* FindPlayer(Tevra_Guid uGuid);
    // Hints for a walk that will deliver to these client halves soon (Tevra_HashedList::PrefetchSlot and
    // PrefetchObject): the GUID's index slot, then a step later the client half itself.
    static void PrefetchClientSlot(Tevra_Guid uGuid);
    static void PrefetchClientEntity(Tevra_Guid uGuid);

    // The local players' entities in list order, skipping destroy-pending ones; none past the end.
    static Tevra_Entity* GetPlayer(u32 uIndex);

    static u32 GetNumberOfServerEntities();
    static u32 GetNumberOfClientEntities();
    static u32 GetNumberOfRenderables();
    // Calls the function for every server half (destroy-pending ones included).
    static void ForEachServerEntity(void (*pfnVisit)(Tevra_Entity_Server* pxEntity, void* pUser), void* pUser);

    // ---- Registration (by the entity bases) ---------------------------------------------------------------
    static void AddServerEntity(Tevra_Entity_Server* pxEntity);
    static void RemoveServerEntity(Tevra_Entity_Server* pxEntity);
    // A server kind with no per-frame work leaves the update list (its own constructor calls it).
    static void RemoveServerUpdateable(Tevra_Entity_Server* pxEntity);
    static void AddClientEntity(Tevra_Entity_Client* pxEntity);
    static void RemoveClientEntity(Tevra_Entity_Client* pxEntity);
    // Client halves whose kind needs per-frame updates add and remove themselves.
    static void AddClientUpdateable(Tevra_Entity_Client* pxEntity);
    static void RemoveClientUpdateable(Tevra_Entity_Client* pxEntity);
    static void AddRenderable(Tevra_Entity_Renderable* pxEntity);
    static void RemoveRenderable(Tevra_Entity_Renderable* pxEntity, bool bInRenderList);
    static void AddToRenderList(Tevra_Entity_Renderable* pxEntity);
    static void RemoveFromRenderList(Tevra_Entity_Renderable* pxEntity);
    // The network layer's player entities.
    static void AddPlayer(Tevra_Entity* pxPlayer);
    static void RemovePlayer(Tevra_Entity* pxPlayer);
    static Tevra_Entity_PeriodicClientUpdateList* GetPeriodicClientUpdateList();

    // ---- Frame --------------------------------------------------------------------------------------------
    // Due delayed static messages, the server halves (on the server), the client updateables, the sweep, and the
    // recently-destroyed sets' clock.
    static void Update();
    // Each visible renderable that is not destroy-pending, in the render list's order, between the render pass's
    // opening and closing hooks (the renderer's sorted queue collects the renderables' see-through parts and draws
    // them in order when the pass closes).
    static void RenderEntities();
    using RenderPassHook = void (*)();
    static void SetRenderPassHooks(RenderPassHook pfnBegin, RenderPassHook pfnEnd);
    // The entity pass of a line test: every entity that may be hit is offered the line and writes the result for
    // a hit nearer than its distance. On a machine with a local client these are the renderables (hidden ones
    // too), on one without the server's physical objects; entities marked for destruction and the query's entity
    // to ignore (unless 999) are passed over.
    static void TestLineOfSight(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult);
    // The same, telling the function of each entity that reported a hit; it gives the record the next entity
    // writes into, or null to end the pass (the line tests install this as their entity pass).
    static void TestLineOfSightForEachHit(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult,
                                          Tevra_LOS_Result* (*pfnHit)(u16 uClassification, void* pUser),
                                          void* pUser);
    // The periodic client updates: a full pass, or the next slice.
    static void SendAllClientUpdates(bool bFull);

    // ---- Delivery -----------------------------------------------------------------------------------------
    // To TEVRA_GUID_CLIENTENTITIES: the client half with GUID From; a missing one goes to RouteUntargetedMessage
    // with the pending client GUID set to From.
    static bool DeliverMessageToClientEntity(Tevra_Message* pxMessage);
    // A message for a client half that does not exist: the game's hook, then the engine's own cases.
    static bool RouteUntargetedMessage(Tevra_Message* pxMessage);
    // Engine systems above the entity system that make client halves from their messages (the cutscene
    // controller's 47 and 48) answer true when they took the message.
    static void SetUpperUntargetedHandler(bool (*pfnHandler)(Tevra_Message* pxMessage));
    // On the server: the server half with GUID To; false when there is none.
    static bool DeliverMessageToServerEntity(Tevra_Message* pxMessage);
    static bool DeliverMessageToPlayer(Tevra_Message* pxMessage);
    static bool DeliverMessageToAllPlayers(Tevra_Message* pxMessage);
    static bool DeliverMessageToOtherPlayers(Tevra_Message* pxMessage);
    // The owner of a server half (for the host's sender check); 999 for none.
    static Tevra_Guid GetEntityOwnerGuid(Tevra_Guid uGuid);

    // ---- Destruction --------------------------------------------------------------------------------------
    static void PushPendingDestroy(Tevra_Entity* pxEntity);
    static void RemovePendingDestroy(Tevra_Entity* pxEntity);
    static void DeletePendingEntities();
    static void DestroyAllEntities();
    static void RememberDestroyedGuid(Tevra_Guid uGuid);
    static bool IsGuidRecentlyDestroyed(Tevra_Guid uGuid);
    static void ClearDestroyedGuids(u32 uIndex);
    static u32 GetPendingDestroyCount();
    static bool HasPendingDestroyOverflowed();

    // ---- Update messages ----------------------------------------------------------------------------------
    // The layout of an update message: the game's hook first.
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
    // The period of an update message: the game's, or 5 seconds.
    static f32 GetUpdatePeriod(u16 uMessageId, u16 uClassification);
};
