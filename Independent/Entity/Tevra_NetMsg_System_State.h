#pragma once
// The state of the update-package system, shared by its server and client halves (Tevra_NetMsg_System.cpp and
// Tevra_NetMsg_Receive.cpp). Not for other systems.

#include "Independent/Entity/Tevra_NetMsg_System.h"

class Tevra_NetMsg_UpdatePackage;

struct Tevra_NetMsg_System_State
{
    bool m_bInitialised = false;
    bool m_bLODAllowed = false;
    bool m_bLODInUse = false;
    u16 m_uPlayerClassification = 0;

    // Server: the packages, how many are in use this round, and whether they are ready for entries.
    Tevra_NetMsg_UpdatePackage* m_pxPackages = nullptr;
    u32 m_uMaxPackages = 0;
    u32 m_uPackagesInUse = 0;
    bool m_bPrepared = false;

    // The packages the update being written goes to.
    Tevra_NetMsg_UpdatePackage** m_ppxTargets = nullptr;
    u32 m_uNumTargets = 0;

    // The update whose entry header is still to be written into the targets.
    bool m_bHeaderPending = false;
    u16 m_uPendingMessageId = 0;
    u16 m_uPendingClassification = 0;
    Tevra_Guid m_uPendingGuid = TEVRA_GUID_UNREGISTERED;

    // The phases of full updates: bytes of new state since the last phase step, and the current phase.
    u32 m_uRunningBytes = 0;
    u32 m_uStaggerMs = 0;

    // Grows whenever every layout is destroyed: a receive pass that sees it change stops.
    u32 m_uGeneration = 0;

    Tevra_NetMsg_System::WorldQueries m_xQueries;
};

extern Tevra_NetMsg_System_State g_xNetMsgSystem;
