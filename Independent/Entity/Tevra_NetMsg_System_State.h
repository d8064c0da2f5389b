#pragma once
// The state of the update-package system, shared by its server and client halves (Tevra_NetMsg_System.cpp and
// Tevra_NetMsg_Receive.cpp). Not for other systems.

#include "Independent/Entity/Tevra_NetMsg_System.h"

class Tevra_NetMsg_ServerState;
class Tevra_NetMsg_UpdatePackage;

// An entity's entry that a package may take this round, and what it costs.
struct Tevra_NetMsg_Candidate
{
    Tevra_NetMsg_ServerState* m_pxState = nullptr;
    f32 m_fPriority = 0.0f; // rounds waited over rounds it may wait: nearer and longer-waiting first
    u32 m_uChanged = 0;     // fields that changed against what the receiver was last sent
    u32 m_uWrite = 0;       // fields to write (the changed ones and those still resent), all in a full update
    u32 m_uBits = 0;        // the entry's bits
    bool m_bFull = false;
    bool m_bChosen = false;
};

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
    // The key handed to the next new receiver of a package (never 0, which no slot is set up for).
    u32 m_uNextReceiver = 1;

    // Server, while the packages are filled: the entries each package may take (m_uCandidateCapacity per
    // package), how many each has, and whether each has a receiver.
    Tevra_NetMsg_Candidate* m_pxCandidates = nullptr;
    u32* m_puNumCandidates = nullptr;
    bool* m_pbReceives = nullptr; // whether each package has a receiver this round
    u32 m_uCandidateCapacity = 0;

    // The phases of full updates: bytes of new state since the last phase step, and the current phase.
    u32 m_uRunningBytes = 0;
    u32 m_uStaggerMs = 0;

    // Grows whenever every layout is destroyed: a receive pass that sees it change stops.
    u32 m_uGeneration = 0;

    Tevra_NetMsg_System::WorldQueries m_xQueries;
};

extern Tevra_NetMsg_System_State g_xNetMsgSystem;
