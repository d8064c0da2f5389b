#pragma once
// GLYNT_Squad: a server player's squad, up to four buddy NPCs that follow him, the squad's shared stock of
// medipacks and ammunition clips, and the order the squad carries out. The player's client sends orders as
// GLYNT_MSG_ACTION_COMMAND; the squad turns each into one target per buddy (a formation round the player or the
// order point, or the player himself for a hand-over) and starts it through GLYNT_Squad_Commands, which moves the
// buddies with go-to requests. Buddies join and leave through their buddy AI (GLYNT_BuddyAI_System).
//
// Every server player has one, kept by the squads' registry under the player's guid (the player sits on a floor
// below the AI and reaches its squad through its hooks). Main thread, server only.

#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_BuddyAI_Command.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_Player;
class GLYNT_ServerEntity_NPC;
class Tevra_Message;
struct GLYNT_Message_VoiceCommand;

// The checkpoint record of a squad, 72 bytes, 18 little-endian words:
//
//   offset  field
//        0  current order: formation, rules of engagement, type (3 x s32)
//       12  order base point (3 x f32)
//       24  order point (3 x f32)
//       36  formation anchor (3 x f32)
//       48  medipacks used, medipacks, most medipacks (3 x u32)
//       60  clips given, clips, most clips (3 x u32)
struct GLYNT_Squad_Record
{
    static constexpr u32 SIZE = 72;

    GLYNT_BuddyAI_Command m_xOrder;
    Tevra_Vector_3 m_xOrderBasePoint;
    Tevra_Vector_3 m_xOrderPosition;
    Tevra_Vector_3 m_xFormationAnchor;
    u32 m_uMediPacksUsed = 0;
    u32 m_uMediPacks = 0;
    u32 m_uMaxMediPacks = 0;
    u32 m_uAmmoClipsGiven = 0;
    u32 m_uAmmoClips = 0;
    u32 m_uMaxAmmoClips = 0;

    // False, with the record untouched, when the bytes are short or a value is out of range (an order word, a point
    // that is not finite, a stock above what four buddies bring).
    bool Read(const u8* pucData, u32 uSize);
    void Write(u8* pucData) const;
};

class GLYNT_Squad
{
    friend class GLYNT_Squad_Commands;

public:
    static constexpr u32 MAX_MEMBERS = GLYNT_BUDDYAI_MAX_BUDDIES_IN_SINGLE_PLAYER;
    static constexpr u32 TRAIL_LENGTH = 5;

    // Squad flags.
    enum : u32
    {
        FLAG_PLACED_EXACTLY = 1u << 0,
        FLAG_INITIAL_ORDER_GIVEN = 1u << 1,
        FLAG_TARGETED = 1u << 2,
        FLAG_IN_COMBAT = 1u << 3,
        FLAG_WEAPON_UP = 1u << 4,
    };

    // Results of IssueOrder: 0 and 1 accepted (1: a target needed the fallback search, or a buddy could not take
    // part), above 1 refused.
    enum : s32
    {
        RESULT_OK = 0,
        RESULT_APPROXIMATE = 1,
        RESULT_IN_COMBAT = 2,
        RESULT_NOBODY_HURT = 4,
        RESULT_PLAYER_NOT_HURT = 5,
        RESULT_CANNOT_TAKE_CLIP = 6,
        RESULT_TOO_FAR = 7,
        RESULT_CANNOT_START = 8, // in a vehicle, the point off its waypoint, or no buddy could start
        RESULT_NO_CLIPS = 9,
        RESULT_NO_MEDIPACKS = 10,
        RESULT_BUSY_GIVING = 12,
        RESULT_NO_WAYPOINT = 14,
    };

    explicit GLYNT_Squad(Tevra_Guid uPlayer);
    ~GLYNT_Squad() = default;
    GLYNT_Squad(const GLYNT_Squad&) = delete;
    GLYNT_Squad& operator=(const GLYNT_Squad&) = delete;

    // ---- Members --------------------------------------------------------------------------------------------------
    // The member in slot 0..3 (999 for an empty slot); a slot outside is reported and answers 999.
    Tevra_Guid GetSquadMemberGuid(s32 iMember) const;
    u32 GetNumberInSquad() const { return m_uNumberInSquad; }
    // Appends the NPC; it brings its quota of medipacks and clips (two each in a co-operative game, else one).
    bool AddMember(Tevra_Guid uNPC);
    // Takes the NPC out, keeping the others in order; it takes back the stock it brought.
    bool RemoveMember(Tevra_Guid uNPC);
    bool HasMember(Tevra_Guid uNPC) const;

    // ---- Orders ---------------------------------------------------------------------------------------------------
    // An order from the player's client. The data is checked before anything is read: its size, a command id the
    // squad handles, and for command 6 a finite point inside the world. A refusal is reported (rate-limited for
    // another machine's message) and changes nothing. False when the message was refused.
    bool HandleActionCommand(const Tevra_Message& rxMessage);
    // The checks alone: the command, or false after the refusal's report.
    static bool ReadActionCommand(const Tevra_Message& rxMessage, GLYNT_Message_VoiceCommand& rxCommand);
    // The order of a voice command (1, 2, 6, 9, 11, 12, 13, 16) after the same checks, as the script and the
    // command wheel give it on the host. The result of IssueOrder, or -1 when the command was refused.
    s32 HandleVoiceCommand(u32 uCommand, const Tevra_Vector_3& xPoint);
    s32 IssueOrder(const GLYNT_BuddyAI_Command& rxOrder, bool bReplan);
    void ReportOrderResult(s32 iResult);
    void GiveInitialOrder();
    void ReissuePreviousOrder();

    // ---- The frame ------------------------------------------------------------------------------------------------
    void Update();
    // What the squad's player has under his crosshair: asked of his machine's controller each frame (999 when he
    // plays on another machine, or has nothing there). The game's links install it.
    using CrosshairFinder = Tevra_Guid (*)(Tevra_Guid uPlayer);
    static void SetCrosshairFinder(CrosshairFinder pfnFinder);
    Tevra_Guid GetCrosshairTarget() const { return m_uCrosshairTarget; }
    // How long the crosshair has stayed on that entity; a buddy that steps aside for it starts the count again.
    f32 GetCrosshairTime() const { return m_fCrosshairTime; }
    void RestartCrosshairTime() { m_fCrosshairTime = 0.0f; }
    // A medipack used on the squad: ten points at a time to whoever has least health.
    void HealTeam();
    bool IsPlayerHurt() const;
    bool IsAnyoneHurt() const;
    bool IsAnyMemberGiving() const;

    // ---- Formations -----------------------------------------------------------------------------------------------
    // The slot's offset (x to the side, z behind) for the formation: the follow table for orders of type 1, the
    // order table otherwise. A formation outside 0..2 is reported and answers file; a slot above 3, slot 3.
    static void GetFormationOffset(s32 eFormation, s32 eCommandType, u32 uSlot, f32& rfX, f32& rfZ);
    // Targets permuted among the members so that the sum of dx^2 + dz^2 + (4 dy)^2 is least.
    static void AssignTargets(const Tevra_Vector_3* pxMembers, Tevra_Vector_3* pxTargets, u32 uCount);

    // ---- Checkpoints ----------------------------------------------------------------------------------------------
    void FillRecord(GLYNT_Squad_Record& rxRecord) const;
    // The saved order becomes the previous order; ReissuePreviousOrder then restores it.
    void ApplyRecord(const GLYNT_Squad_Record& rxRecord);

    // ---- State ----------------------------------------------------------------------------------------------------
    Tevra_Guid GetLeaderGuid() const { return m_uSquadLeader; }
    GLYNT_ServerEntity_Player* GetLeader() const;
    const GLYNT_BuddyAI_Command& GetCurrentOrder() const { return m_xCurrentOrder; }
    const GLYNT_BuddyAI_Command& GetPreviousOrder() const { return m_xPreviousOrder; }
    const GLYNT_BuddyAI_Command& GetLastMoveOrder() const { return m_xLastMoveOrder; }
    const Tevra_Vector_3& GetTargetPosition(u32 uSlot) const { return m_axTargetPosition[uSlot < MAX_MEMBERS ? uSlot : 0]; }
    const Tevra_Vector_3& GetOrderPosition() const { return m_xOrderPosition; }
    const Tevra_Vector_3& GetLeaderHeading() const { return m_xLeaderHeading; }
    u32 GetMediPacks() const { return m_uMediPacks; }
    u32 GetAmmoClips() const { return m_uAmmoClips; }
    void UseMediPack();
    void GiveAmmoClip();
    u32 GetFlags() const { return m_uSquadFlags; }
    bool HasFlags(u32 uBits) const { return (m_uSquadFlags & uBits) != 0; }
    u32 GetFailedOrders() const { return m_uFailedOrders; }
    f32 GetLeaderMovingTime() const { return m_fLeaderMovingTime; }
    Tevra_Guid GetAtFront() const { return m_uAtFront; }
    Tevra_Guid GetAtBack() const { return m_uAtBack; }
    f32 GetOrderTime() const { return m_fOrderTime; }
    bool IsWeaponsReady() const
    {
        return m_xCurrentOrder.m_eRulesOfEngagement == GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY;
    }
    u32 GetNumberWithGoTo() const { return m_uNumberWithGoTo; }

private:
    s32 Plan(s32 eCommandType);
    s32 PlaceFormationTargets();
    s32 PlaceGiverTargets();
    bool FindFallbackTarget(u32 uSlot, s32 iSlotWaypoint, const Tevra_Vector_3& xCandidate, Tevra_Vector_3& rxTarget);
    void RefreshMembers();
    void UpdateWeaponUp(const GLYNT_ServerEntity_Player& rxPlayer);
    void UpdateCrosshair(f32 fFrameTime);
    void UpdateHeading();
    void RemoveMissing();
    s32 PlayerWaypoint() const;

    Tevra_Guid m_uSquadLeader = TEVRA_GUID_UNREGISTERED;
    GLYNT_BuddyAI_Command m_xCurrentOrder;
    GLYNT_BuddyAI_Command m_xPreviousOrder;
    GLYNT_BuddyAI_Command m_xLastMoveOrder;
    Tevra_Matrix m_xOrderOrientation;
    Tevra_Vector_3 m_xOrderPosition;
    Tevra_Vector_3 m_xLeaderPositionAtOrder;
    Tevra_Vector_3 m_xOrderBasePoint;
    Tevra_Vector_3 m_xSquadCentre;
    Tevra_Vector_3 m_xFormationAnchor;
    Tevra_Vector_3 m_axTargetPosition[MAX_MEMBERS];
    Tevra_Vector_3 m_axLeaderTrail[TRAIL_LENGTH];
    Tevra_Vector_3 m_xLeaderHeading;
    Tevra_Vector_3 m_xLeaderLastPosition;
    u32 m_uNumberInSquad = 0;
    u32 m_uNumberInSquadMoving = 0;
    u32 m_uNumberWithGoTo = 0;
    u32 m_uPreviousNumberWithGoTo = 0;
    u32 m_uLastNumberInSquad = 0;
    u32 m_uMediPacks = 0;
    u32 m_uMediPacksUsed = 0;
    u32 m_uMaxMediPacks = 0;
    u32 m_uAmmoClips = 0;
    u32 m_uMaxAmmoClips = 0;
    u32 m_uAmmoClipsGiven = 0;
    Tevra_Guid m_auSquad[MAX_MEMBERS] = {TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED,
                                         TEVRA_GUID_UNREGISTERED};
    Tevra_Guid m_auMovingMembers[MAX_MEMBERS] = {TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED,
                                                 TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED};
    Tevra_Guid m_uAtFront = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uAtBack = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uCrosshairTarget = TEVRA_GUID_UNREGISTERED;
    u32 m_uFailedOrders = 0;
    f32 m_fLeaderMovingTime = 0.0f;
    f32 m_fHealWaitTime = 0.0f;
    f32 m_fOrderTime = 0.0f;
    f32 m_fHoldFireTime = 60.0f;
    f32 m_fTargetedTime = 0.0f;
    f32 m_fCrosshairTime = 0.0f;
    f32 m_fHeadingTick = 0.0f;
    f32 m_fHeadingSteadyTime = 0.0f;
    u32 m_uSquadFlags = FLAG_PLACED_EXACTLY;
};
