#pragma once
// The rules of the server human that depend only on what they are given: the skin tables, the maximum health, the
// height of the eyes above the feet, the human damage rule and the choice of the fall of a dying human. The server
// human gathers the inputs (game rules, profile, its AI, the attacker) and applies the outcome.
//
// The damage rule, in order, on a copy of the record:
//   god mode (rules flag, team 1, and GodMode for a local player's entity or GodFriends);
//   scaling: a local player's entity in a campaign game takes region 8 (the head) double and, unless the damage
//   type is 0, 4, 5, 7, 8, 9 or 10, the difficulty factor 0.4, 0.85 or 1.3; everyone else the region factor;
//   the AI's damage factor; a living human's reaction level rises to 6; a hit that would leave less than 2 is cut
//   to health - 2 under god mode (and in a campaign for a conversation's partner hit by an NPC); the weapon factor
//   of bullets and knives; and without friendly fire a friendly attacker's hit is ignored whole (the reaction
//   level has risen all the same).

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_HumanRules
{
public:
    static constexpr u32 NUM_SKINS = 125;
    static constexpr Tevra_Guid LAST_PLAYER_GUID = 99999; // player GUIDs are 1000..99999
    static constexpr Tevra_Guid FIRST_PLAYER_GUID = 1000;

    // Skins 0..124; a skin above 124 is reported and gives team 0, male.
    static s32 GetSkinTeam(u32 uSkin);
    static bool IsSkinMale(u32 uSkin);

    // Whether a GUID is a player's (1000..99999): only such GUIDs take the player rules.
    static bool IsPlayerGuid(Tevra_Guid uGuid) { return uGuid >= FIRST_PLAYER_GUID && uGuid <= LAST_PLAYER_GUID; }
    // The campaign's damage factor for a local player at the profile's difficulty (0..2; others clamped).
    static f32 GetDifficultyFactor(s32 iDifficulty);

    struct HealthInputs
    {
        bool bCampaign = false;
        s32 iDifficulty = 1;        // the profile's, 0..2
        s32 iCampaignStatistic2 = 0;
        s32 iCampaignStatistic3 = 0;
    };
    // The maximum health of a human with the skin and GUID; a player GUID takes the player rule, any other GUID
    // (999 included, after a report) the NPC rule of its skin's team.
    static f32 GetMaxHealthFor(u32 uSkin, Tevra_Guid uGuid, s32 iFlag, const HealthInputs& rxInputs);

    // Eye height above the feet by posture (0 standing 1.6, 1 crouching 1.0, 2 prone 0.5) and crane amount.
    static f32 GetEyeHeight(u32 uPosture, f32 fCrane);

    struct DamageInputs
    {
        f32 fHealth = 100.0f;
        s32 iTeam = 0;
        bool bLocalPlayerEntity = false;
        bool bCampaign = false;
        s32 iDifficulty = 1;            // 0..2
        bool bRulesGodMode = false;
        bool bGodModeVariable = false;
        bool bGodFriendsVariable = false;
        bool bHasAI = false;
        f32 fAIDamageFactor = 1.0f;
        bool bInConversation = false;
        bool bFriendlyFire = true;
        // The attacker as an actor: whether there is one, its team and whether it is a local player's entity.
        bool bAttackerIsActor = false;
        bool bAttackerIsOther = true;   // not this human itself
        s32 iAttackerTeam = 0;
        bool bAttackerIsLocalPlayer = false;
    };

    struct DamageOutcome
    {
        GLYNT_DamageRecord xRecord;     // the record to apply (amount scaled)
        bool bApply = true;             // false: the hit is ignored
        bool bGodMode = false;
        bool bRaiseReaction = false;    // the reaction level rises to 6
        bool bWasDead = false;
    };
    static DamageOutcome ApplyDamageRule(const GLYNT_DamageRecord& rxRecord, const DamageInputs& rxInputs);

    // The fall of a dying human: the direction class from the forward axis f, the right axis r and the unit
    // vector v from the damage's origin to the human (2 forward, 3 backward, 1 right, 0 left), then the first of
    // the four directions, starting at that class, where the probe fits: action state 5 + direction; 9 when none
    // fits. pfnFits answers whether the fall probe of a direction fits.
    enum : u32
    {
        FALL_LEFT = 0,
        FALL_RIGHT = 1,
        FALL_FORWARD = 2,
        FALL_BACKWARD = 3,
    };
    static u32 ChooseFallState(const Tevra_Vector_3& xForward, const Tevra_Vector_3& xToHuman,
                               bool (*pfnFits)(u32 uDirection, void* pUser), void* pUser);
    static u32 GetFallDirectionClass(const Tevra_Vector_3& xForward, const Tevra_Vector_3& xToHuman);
};
