#pragma once
// GLYNT_FreeAI_System: the container of an NPC's free-roaming combat AI. Every server NPC owns one, made with it. It
// holds the free-AI movement system and the data the free-AI parts share: the current threat (and last frame's copy),
// the home area that no free-AI state leaves, the posture request and the free-AI flags word.
//
// Today it carries what route finding and walking need: its per-frame step refreshes the movement system's waypoint
// cache and walks a go-to while one is under way. The state machine, the buddy AI and the weapon manager are not here
// yet; what the movement asks of them goes through the small queries below, which answer "nothing" until they exist.
//
// Main thread, server only.

#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_NPC_FreeAILink.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <memory>

class GLYNT_ServerEntity_NPC;
class GLYNT_FreeAI_MovementSystem;

// The threat the NPC reacts to, taken each frame from its senses.
struct GLYNT_FreeAI_Threat
{
    enum : s32
    {
        TYPE_NONE = -1,
        TYPE_CONFIRMED = 6, // confirmed but not seen
        TYPE_HEARD = 7,     // otherwise
        TYPE_SEEN = 8,
    };
    enum : u32
    {
        FLAG_VALID = 1u << 0,
        FLAG_SEEN = 1u << 1,
        FLAG_LOS_BLOCKED = 1u << 2,
    };

    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xPosition;
    s32 m_iType = TYPE_NONE;
    u32 m_uFlags = 0;

    bool IsValid() const { return (m_uFlags & FLAG_VALID) != 0; }
    bool IsSeen() const { return (m_uFlags & FLAG_SEEN) != 0; }
    void Clear() { *this = GLYNT_FreeAI_Threat(); }
};

class GLYNT_FreeAI_System : public GLYNT_NPCFreeAI
{
public:
    // The free-AI flags word.
    enum : u32
    {
        FLAG_REACTION_PAUSE = 1u << 0, // paused by a reaction
        FLAG_GOTO = 1u << 1,           // a go-to is under way
        FLAG_IN_COVER = 1u << 2,       // a buddy leans out of cover: the NPC stays put
        FLAG_COVER_FIRE_BACK = 1u << 4,
        FLAG_LEAN_SIDE_1 = 1u << 5,
        FLAG_LEAN_SIDE_0 = 1u << 6,
        FLAG_RESET_BIT = 1u << 7, // set at reset
        FLAG_DIVE_A = 1u << 9,
        FLAG_DIVE_B = 1u << 10,
        FLAG_NEAR_TREMBLER = 1u << 13, // near a trembler bomb: go-tos crouch and creep
        FLAGS_DIVING = FLAG_DIVE_A | FLAG_DIVE_B,
        FLAGS_AT_RESET = FLAG_RESET_BIT,
    };
    static constexpr f32 HOME_RADIUS_SQUARED = 2500.0f; // 50 m
    static constexpr f32 POSTURE_DELAY_SECONDS = 2.0f;
    static constexpr f32 NEVER = 1.0e30f;
    static constexpr u32 NO_POSTURE = 3;

    // Stores the owner ("Expecting valid NPC pointer to create AI system" without one), resets and makes the movement
    // system and the two threat records.
    explicit GLYNT_FreeAI_System(GLYNT_ServerEntity_NPC* pxOwner);
    ~GLYNT_FreeAI_System() override;
    GLYNT_FreeAI_System(const GLYNT_FreeAI_System&) = delete;
    GLYNT_FreeAI_System& operator=(const GLYNT_FreeAI_System&) = delete;

    // Home at the owner's position with radius 50, no threat, timers cleared, flags 0x80.
    void Reset();
    // The per-frame step: the movement system's waypoint cache, then with a go-to under way its walk; the posture delay
    // runs down.
    void Update() override;

    // The maker the NPCs use (installed at the game's start-up), and the free AI of an NPC (none without).
    static GLYNT_NPCFreeAI* Create(GLYNT_ServerEntity_NPC& rxOwner);
    static GLYNT_FreeAI_System* Of(const GLYNT_ServerEntity_NPC& rxNPC);

    GLYNT_ServerEntity_NPC* GetOwner() const { return m_pxOwner; }
    GLYNT_FreeAI_MovementSystem* GetMovementSystem() const { return m_pxMovementSystem.get(); }

    // ---- Flags
    // --------------------------------------------------------------------------------------------------
    u32 GetFlags() const { return m_uFreeAIFlags; }
    bool HasFlags(u32 uBits) const { return (m_uFreeAIFlags & uBits) != 0; }
    void SetFlags(u32 uBits) { m_uFreeAIFlags |= uBits; }
    void ClearFlags(u32 uBits) { m_uFreeAIFlags &= ~uBits; }
    bool IsGoToUnderWay() const { return HasFlags(FLAG_GOTO); }
    bool IsDiving() const { return HasFlags(FLAGS_DIVING); }

    // ---- Threat
    // -------------------------------------------------------------------------------------------------
    GLYNT_FreeAI_Threat& GetThreat() { return *m_pxThreat; }
    const GLYNT_FreeAI_Threat& GetThreat() const { return *m_pxThreat; }
    const GLYNT_FreeAI_Threat& GetPreviousThreat() const { return *m_pxPreviousThreat; }

    // ---- Home area
    // ----------------------------------------------------------------------------------------------
    const Tevra_Vector_3& GetHomePosition() const { return m_vHomePosition; }
    void SetHomePosition(const Tevra_Vector_3& xPosition) { m_vHomePosition = xPosition; }
    f32 GetHomeRadiusSquared() const { return m_fHomeRadiusSquared; }
    void SetHomeRadiusSquared(f32 fRadiusSquared) { m_fHomeRadiusSquared = fRadiusSquared; }
    // The squared distance from the home centre is not above the home radius squared.
    bool IsInsideHome(const Tevra_Vector_3& xPosition) const;

    // ---- Posture
    // ------------------------------------------------------------------------------------------------
    // A posture other than the NPC's, asked while no delay runs, is taken and starts the 2 s delay.
    void SetPosture(u32 uPosture);
    f32 GetPostureDelay() const { return m_fPostureDelay; }

    // ---- What the parts not built yet answer (neutral until they exist)
    // ------------------------------------------- Whether the NPC's AI runs free
    // AI now (the NPC has no other AI today, so it does).
    bool IsInFreeAI() const;
    // The attractor node the NPC's AI system heads for; 999 none.
    Tevra_Guid GetAttractorNode() const;
    // Whether the NPC's squad manager marks the player's own squad (its flag bit 3).
    bool IsInPlayersSquad() const { return false; }
    // The player the NPC follows as a buddy; 999 none.
    Tevra_Guid GetFollowedPlayer() const { return TEVRA_GUID_UNREGISTERED; }
    // The buddy AI's per-frame step for an NPC of team 1, and its follow step when avoidance halts the NPC.
    void RunBuddyStep() {}
    void RunBuddyFollowStep() {}
    // The weapon manager: busy, and its attack (false: declined) and fallback steps on a target.
    bool IsWeaponBusy() const { return false; }
    bool RunWeaponAttack(Tevra_Guid /*uTarget*/) { return false; }
    void RunWeaponFallback() {}

private:
    GLYNT_ServerEntity_NPC* m_pxOwner = nullptr;
    std::unique_ptr<GLYNT_FreeAI_MovementSystem> m_pxMovementSystem;
    std::unique_ptr<GLYNT_FreeAI_Threat> m_pxThreat;
    std::unique_ptr<GLYNT_FreeAI_Threat> m_pxPreviousThreat;
    Tevra_Vector_3 m_vHomePosition;
    f32 m_fHomeRadiusSquared = HOME_RADIUS_SQUARED;
    f32 m_fPostureDelay = 0.0f;
    u32 m_uFreeAIFlags = FLAGS_AT_RESET;
    bool m_bEntered = false; // the home area has been placed on the NPC
};
