#pragma once
// The entity system's tables, shared by its source files only.

#include "Independent/Core/Tevra_ClassifiedList.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/Tevra_Entity.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include <unordered_set>

// One remembered GUID of a destroyed client half.
struct Tevra_DestroyedGuidRecord
{
    Tevra_Guid m_uGuid;
    Tevra_Guid GetGuid() const { return m_uGuid; }
};

struct Tevra_Entity_System_State
{
    bool m_bInitialised = false;

    Tevra_HashedList<Tevra_Entity_Server> m_xServerEntities;
    Tevra_Classified_List<Tevra_Entity_Server, &Tevra_Entity_Server::m_pxUpdateableNode> m_xServerUpdateables;
    Tevra_HashedList<Tevra_Entity_Client> m_xClientEntities;
    Tevra_Classified_List<Tevra_Entity_Client, &Tevra_Entity_Client::m_pxUpdateableNode> m_xClientUpdateables;
    Tevra_HashedList<Tevra_Entity_Renderable> m_xRenderables;
    Tevra_Classified_List<Tevra_Entity_Renderable, &Tevra_Entity_Renderable::m_pxRenderListNode> m_xRenderList;
    Tevra_HashedList<Tevra_DestroyedGuidRecord> m_axDestroyedGuids[2];
    Tevra_HashedList<Tevra_Entity> m_xPlayers;
    Tevra_Entity_PeriodicClientUpdateList* m_pxPeriodicClientUpdates = nullptr;

    Tevra_Guid m_uNextRunTimeGuid = TEVRA_GUID_FIRST_RUNTIME;
    Tevra_Guid m_uNextEntityFileGuid = TEVRA_GUID_FIRST_ENTITY_FILE;
    Tevra_Guid m_uNextCutsceneFileGuid = TEVRA_GUID_FIRST_CUTSCENE_FILE;
    bool m_bCutsceneFileMode = false;
    Tevra_Guid m_uPendingClientGuid = TEVRA_GUID_UNREGISTERED;
    // The GUIDs of this level's entity records (and a restored save's).
    std::unordered_set<Tevra_Guid> m_xRecordGuids;

    Tevra_Entity* m_apxPendingDestroy[Tevra_Entity_System::PENDING_DESTROY_STACK_SIZE] = {};
    u32 m_uPendingDestroyCount = 0;
    bool m_bPendingDestroyOverflow = false;
    bool m_bSweeping = false;
    // While the sweep scans the registry, marks are counted here instead of stacked.
    bool m_bScanning = false;
    bool m_bMarkedDuringScan = false;
    bool m_bDestroyingAll = false;

    u32 m_uCurrentDestroyedSet = 0;
    f32 m_fDestroyedSetTimer = 0.0f;
};

extern Tevra_Entity_System_State g_xEntitySystem;
