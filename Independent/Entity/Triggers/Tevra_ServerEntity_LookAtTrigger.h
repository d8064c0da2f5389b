#pragma once
// Tevra_ServerEntity_LookAtTrigger: fires when enough lookers have looked at a point for long enough. Players
// look through their cameras and are counted by the client halves on their own machines, which report their
// counts (TEVRA_MSG_LOOKAT_COUNTCHANGE); other actors look along their facing and are counted here.
//
// Every 0.2 s while active the lookers are the sum of the machines' reports plus, when the triggering types
// include the other actors and cameras are not limited to the screen area, the live non-player actors that pass
// the tests (distance range, view angle, facing side, line of sight). While the lookers reach the required
// number the dwell timer runs down; otherwise, with reset dwell, it starts again. The trigger fires once the
// dwell time is over and un-fires when the requirement fails.
//
// Each machine's report is kept on its own, taken from the machine the message came from (the host's sender
// check), never from a GUID it names: a report counts at most the machine's own players that the trigger lets
// look, and it is dropped when the machine leaves. So one client cannot fire the trigger alone, and a client that
// left withdraws its lookers.
//
// Messages: ACTIVATE and DEACTIVATE as the activatable's, each followed by a burst of client updates (message 39
// with one byte, the active flag, for triggers players can fire); TEVRA_MSG_REQUESTCREATE (42) from a client half
// is answered with the setup (77) to the client halves of the asking machine; 78 as above.
//
// Record, after the trigger's: s32 version 0, then 72 bytes:
//   0  f32 max distance     4  f32 min distance     8  f32 cosine of the max angle   12  f32 cosine of the min angle
//   16 f32 edge deadzone    20 f32 centre deadzone  24 f32 dwell time                28  f32 facing cosine
//   32 u32 triggering types (1 players, 2 other actors, 4 one specific player)       36  u32 specific player
//   40 u32 required lookers 44 3 x f32 position     56 3 x f32 facing direction
//   68 u32 flags: bit 0 use screen area, 1 line of sight, 2 reset dwell, 3 zoom scaling, 4 fired
// Another version is reported and nothing more is read. Saved state (100 bytes): the trigger's 24, s32 0, the 72
// bytes with the distances and angle cosines put in order and the fired bit clear; an odd setup is reported.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

class Tevra_ServerEntity_LookAtTrigger : public Tevra_ServerEntity_Trigger
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 CHUNK_BUFFER_SIZE = 100;
    static constexpr f32 CHECK_SECONDS = 0.2f;
    static constexpr u32 MAX_REPORTING_MACHINES = 32;

    enum eTypes : u32
    {
        TYPE_PLAYERS = 1u << 0,
        TYPE_ALLOTHERACTORS = 1u << 1,
        TYPE_SPECIFICPLAYER = 1u << 2,
    };
    enum eFlag : u32
    {
        FLAG_USE_SCREEN_AREA = 1u << 0,
        FLAG_LINE_OF_SIGHT = 1u << 1,
        FLAG_RESET_DWELL = 1u << 2,
        FLAG_ZOOM_SCALING = 1u << 3,
        FLAG_FIRED = 1u << 4,
    };

    // A non-player actor as the trigger sees it.
    struct Actor
    {
        Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
        Tevra_Vector_3 m_xPosition;
        Tevra_Vector_3 m_xLookDirection; // the third column of its orientation
        f32 m_fHealth = 0.0f;
    };
    // The server's actors come from the actor kinds: this hook walks them, calling the visitor for each. Until
    // it is installed there are none.
    using ActorVisitor = void (*)(const Actor& xActor, void* pUser);
    using ActorWalker = void (*)(ActorVisitor pfnVisit, void* pUser);
    static void SetActorWalker(ActorWalker pfnWalker);

    Tevra_ServerEntity_LookAtTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    void SendClientUpdate() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_SIZE; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    s32 GetLookers() const { return m_iLookers; }
    // The players counted by the machines' reports now.
    s32 GetPlayerLookers() const;
    f32 GetDwellTimer() const { return m_fDwellTimer; }
    bool HasFired() const { return m_bFired; }
    // Who may look, as the setup tells the client halves: the specific player number, -1 any player, -2 none.
    s32 GetWho() const;

protected:
    bool ShouldFire() override;
    bool ShouldUnFire() override;

private:
    // Reports the read settings that leave the trigger unable to fire or that the save corrects.
    void ReportOddSettings() const;

    struct MachineReport
    {
        s32 m_iMachine = -1;                              // -1: a free entry
        Tevra_Guid m_uFirstPlayer = TEVRA_GUID_UNREGISTERED; // the machine's first player when it reported
        s32 m_iCount = 0;
    };

    // The setup to the client halves on the machine of the player (999: on every machine).
    void SendSetup(Tevra_Guid uPlayer) const;
    void TakeReport(const Tevra_Message& xMessage);
    // How many of the machine's players may count as lookers now.
    s32 GetMachineBound(s32 iMachine) const;
    bool IsReportCurrent(const MachineReport& xReport) const;
    s32 CountActors() const;

    f32 m_fMaxDistance = 10.0f;
    f32 m_fMinDistance = 0.0f;
    bool m_bUseScreenArea = false;
    f32 m_fCosMaxAngle = 0.866f;
    f32 m_fCosMinAngle = 1.0f;
    f32 m_fScreenEdgeDeadzone = 0.0f;
    f32 m_fScreenCentreDeadzone = 0.0f;
    bool m_bLineOfSight = false;
    f32 m_fDwellTime = 0.0f;
    bool m_bResetDwell = true;
    f32 m_fFacingCosine = 1.0f;
    bool m_bZoomScaling = true;
    u32 m_uTriggeringTypes = TYPE_PLAYERS;
    u32 m_uSpecificPlayer = 0;
    u32 m_uRequiredLookers = 1;
    Tevra_Vector_3 m_xPosition;
    Tevra_Vector_3 m_xFacingDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    f32 m_fDwellTimer = 0.0f;
    s32 m_iLookers = 0;
    f32 m_fCheckTimer = 0.0f;
    bool m_bFired = false;
    MachineReport m_axReports[MAX_REPORTING_MACHINES];
};
