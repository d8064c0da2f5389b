/*
 * Runs the first-person weapon: two arm animations, with a gun hung from one hand and a lens from
 * the gun. SetWeapon picks the models and PlayAction starts matching animations on the parts. Each
 * frame Update handles idling, steps and bob, then places the arms in front of the camera; Draw
 * renders them, or the scope overlay in their place. Draw also notices when an action has
 * finished, so actions depend on both being called. The held type and the model type are kept
 * apart, because a throw shows other models for a while.
 */
#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Source.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Tables.h"
#include "Game/Independent/Inventory/GLYNT_Weapon.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>
#include <cstring>

namespace
{
// Offset and turn of the weapon relative to the camera when it is not aimed. UpdatePlacement puts
// the three offsets and two angles into one array of five, in the same order as the row's aim
// values, so that the two can be blended entry by entry.
constexpr f32 HIP_OFFSET[3] = {0.03f, 1.93f, 0.3f};
constexpr f32 HIP_ANGLES[2] = {0.08f, -0.01f};
// Types 23 and 24 have fixed poses, which replace the hip and aim values completely.
constexpr f32 TYPE23_OFFSET[3] = {0.065f, 1.92f, 0.25f};
constexpr f32 TYPE23_ANGLES[2] = {-0.02f, -0.055f};
constexpr f32 TYPE24_OFFSET[3] = {-0.02f, 1.9f, 0.25f};
constexpr f32 TYPE24_ANGLES[2] = {0.1f, 0.0f};
// First of four consecutive sound numbers, 1904 to 1907; PlayAction picks one at random.
constexpr u32 RANDOM_SOUND_FIRST = 1904;
constexpr f32 BLINK_RATE = 25.132742f; // 4 Hz in radians per second
constexpr s32 BLEND_ALPHA = 1;

// Cycles are the looping movement actions. They survive a request to idle, and UpdateMovement is
// what ends them when the steps stop or the player leaves the water.
bool IsCycle(s32 iAction)
{
    return iAction == GLYNT_HUD_Weapon::ACTION_WALK || iAction == GLYNT_HUD_Weapon::ACTION_SWIM ||
           iAction == GLYNT_HUD_Weapon::ACTION_CRAWL;
}

bool IsEquipment(s32 iAction)
{
    // The test is a range, so the equipment actions must keep consecutive numbers.
    return iAction >= GLYNT_HUD_Weapon::ACTION_EQUIPMENT_FIRST && iAction <= GLYNT_HUD_Weapon::ACTION_EQUIPMENT_LAST;
}

// Actions 12, 13 and 14 show the models of weapon types 25, 27 and 26.
s32 EquipmentModel(s32 iAction)
{
    // The index is not checked here: callers must have tested IsEquipment first. Action 13, for
    // example, gives index 1 and so model 27.
    constexpr s32 MODELS[3] = {25, 27, 26};
    return MODELS[iAction - GLYNT_HUD_Weapon::ACTION_EQUIPMENT_FIRST];
}

f32 MoveToward(f32 fValue, f32 fTarget, f32 fStep)
{
    if (fValue < fTarget)
        return fValue + fStep > fTarget ? fTarget : fValue + fStep;
    return fValue - fStep < fTarget ? fTarget : fValue - fStep;
}

f32 Clamp(f32 f, f32 fLow, f32 fHigh)
{
    return f < fLow ? fLow : (f > fHigh ? fHigh : f);
}

// The turn stands on the right of the product, where GetArmMarker puts a marker's local
// orientation, so it is made in the frame of the orientation passed in.
Tevra_Matrix TurnByEuler(const Tevra_Matrix& xOrientation, f32 fX, f32 fY, f32 fZ)
{
    Tevra_Matrix xTurn;
    Tevra_Euler_3(fX, fY, fZ).ToMatrix(xTurn);
    Tevra_Matrix xResult;
    xOrientation.Multiply(xTurn, xResult);
    return xResult;
}

// The weapon's kick scale: the global weapon scale outside campaign games, the campaign's accuracy in them.
f32 KickScale()
{
    return GLYNT_Weapon_Availability::GetPlayerAccuracyModifier();
}
} // namespace

f32 GLYNT_HUD_Weapon::RandomIdleTime()
{
    // Linear between the two limits, so that the idle animations do not come at a fixed beat.
    return IDLE_TIME_MIN + Tevra_Random::GetFloat() * (IDLE_TIME_MAX - IDLE_TIME_MIN);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUD_Weapon::GLYNT_HUD_Weapon(GLYNT_HUD* pxParent, GLYNT_HUD_Weapon_Source* pxSource)
    : m_pxParentHUD(pxParent), m_pxSource(pxSource)
{
    m_fIdleTimer = RandomIdleTime();
    m_pxMovementShake = new GLYNT_CameraShake_Bob();
    // The weapon view keeps its bob for as long as it lives and takes it out of the system itself: a spawn, which
    // drops the shakes that end with a life, must leave it.
    m_pxMovementShake->m_bPersistent = true;
    // Without a source or a shake system the shake stays with this object. m_bShakeRegistered
    // records which of the two owns it, and the destructor must follow that flag or the shake is
    // freed twice or not at all.
    GLYNT_Camera_Shake_System* pxShakes = m_pxSource ? m_pxSource->GetShakeSystem() : nullptr;
    if (pxShakes && m_pxMovementShake)
    {
        pxShakes->AddShake(m_pxMovementShake);
        m_bShakeRegistered = true;
    }
}

GLYNT_HUD_Weapon::~GLYNT_HUD_Weapon()
{
    // The constructor sets the flag only when the source has supplied a shake system, which is why
    // the source is used here without a null test.
    if (m_bShakeRegistered)
    {
        if (GLYNT_Camera_Shake_System* pxShakes = m_pxSource->GetShakeSystem())
            pxShakes->RemoveShake(m_pxMovementShake); // the system owned it
    }
    else
        delete m_pxMovementShake;
    m_pxMovementShake = nullptr;
    // Each child leaves its parent as it is destroyed: lens, gun, then the arms.
    TEVRA_DELETE(m_pxLensAnimation);
    TEVRA_DELETE(m_pxGunAnimation);
    TEVRA_DELETE(m_pxLeftArmAnimation);
    TEVRA_DELETE(m_pxRightArmAnimation);
}

// The skins come with the level's content: one it lacks is refused with a report, and the view goes without it.
bool GLYNT_HUD_Weapon::HasSkin(u32 uSkin, const char* pcMissing)
{
    return Tevra_InputRefusal::Verify(Tevra_Hierarchy_System::FindSkin(uSkin) != nullptr, "%s (skin 0x%08X)", pcMissing,
                                      static_cast<unsigned>(uSkin));
}

const GLYNT_HUD_WeaponRow* GLYNT_HUD_Weapon::Row() const
{
    // Looks up the model type, not the held type: during a throw the row, its animation tables and
    // its timings are those of the thrown item.
    return GLYNT_HUD_Weapon_Tables::GetRow(m_iModelType);
}

// The arm on the side that holds the weapon. PlayAction and Draw read its animation to judge what
// is playing and whether it has ended, so it stands for the whole view.
Tevra_Animation* GLYNT_HUD_Weapon::LeadingArm() const
{
    return IsLeftHanded(m_iModelType) ? m_pxLeftArmAnimation : m_pxRightArmAnimation;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_Weapon::SetWeapon
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_Weapon::SetWeapon(s32 iWeaponType)
{
    // Repeated calls with the same type do nothing, so a caller may pass the held type each frame
    // without restarting the switch animation. Update gets round this test on purpose when it has
    // to build the arms late.
    if (iWeaponType == m_iWeaponType)
        return;
    m_iWeaponType = iWeaponType;
    SetModels(iWeaponType);
    // SetModels has just decided the visibility, so a type without arms changes silently. While
    // m_bChanged is up, PlayAction starts its non-cycle actions with bLoop false; Draw takes the
    // flag down again.
    if (m_bVisible)
    {
        PlayAction(ACTION_SWITCH, 1.0f);
        m_bChanged = true;
    }
}

// Changes the models without touching m_iWeaponType, which lets PlayAction show an equipment item
// and later return to the held weapon. Parts are made when first needed and afterwards only given
// new skins or moved between hands.
void GLYNT_HUD_Weapon::SetModels(s32 iWeaponType)
{
    // Must be worked out before m_iModelType is overwritten, as it compares the old hand with the
    // new one.
    const bool bHandChanged = IsLeftHanded(iWeaponType) != IsLeftHanded(m_iModelType);
    m_iModelType = iWeaponType;
    const GLYNT_HUD_WeaponRow* pxRow = Row();
    if (!pxRow || !pxRow->HasArms())
    {
        m_bVisible = false; // the animations stay
        return;
    }
    m_bVisible = true;

    // Both arms are made for the first visible weapon and kept for later ones. A skin that is not
    // there leaves its pointer null, so users of the arms test for that.
    if (!m_pxRightArmAnimation)
    {
        TEVRA_ASSERT(!m_pxLeftArmAnimation, "Left arm animation should be NULL.");
        TEVRA_ASSERT(!m_pxGunAnimation, "gun animation should be NULL");
        const u32 uRight = Tevra_HashName(GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN);
        const u32 uLeft = Tevra_HashName(GLYNT_HUD_Weapon_Tables::LEFT_ARM_SKIN);
        if (HasSkin(uRight, "Right arm animation not found."))
            m_pxRightArmAnimation = TEVRA_NEW Tevra_Animation(uRight);
        if (!m_pxLeftArmAnimation && HasSkin(uLeft, "Left arm animation not found."))
            m_pxLeftArmAnimation = TEVRA_NEW Tevra_Animation(uLeft);
    }

    // The gun in the hand that holds it; a type without a gun of its own (the items the arms throw or place)
    // leaves the gun out of the hands, to come back with the next type that has one.
    Tevra_Animation* pxHand = IsLeftHanded(iWeaponType) ? m_pxLeftArmAnimation : m_pxRightArmAnimation;
    const char* pcTrigger = IsLeftHanded(iWeaponType) ? "trigger_left" : "trigger";
    if (m_pxGunAnimation)
    {
        const bool bHeld = pxRow->m_uGunSkin != 0;
        // The gun is moved only when the hand changes or when it has to enter or leave the hands;
        // otherwise the existing attachment stands.
        if ((bHandChanged || bHeld != m_bGunInHand) && pxHand)
        {
            // Which arm holds the gun is not recorded, so it is taken off both before it is
            // attached again.
            for (Tevra_Animation* pxArm : {m_pxLeftArmAnimation, m_pxRightArmAnimation})
                if (pxArm)
                    pxArm->DetachChildAnimation(m_pxGunAnimation);
            // Going from a gun to an item without one makes bHeld false, so the gun stays detached
            // and the flag goes down. The next type with a gun then differs from the flag and
            // attaches it. A failed attachment also leaves the flag down, so the next call tries
            // again.
            m_bGunInHand = bHeld && pxHand->AttachChildAnimationByName(m_pxGunAnimation, pcTrigger, false, 0);
        }
    }
    else if (pxRow->m_uGunSkin != 0)
    {
        if (HasSkin(pxRow->m_uGunSkin, "Gun animation not found"))
        {
            m_pxGunAnimation = TEVRA_NEW Tevra_Animation(pxRow->m_uGunSkin);
            m_bGunInHand = pxHand && pxHand->AttachChildAnimationByName(m_pxGunAnimation, pcTrigger, false, 0);
        }
    }
    // The same gun animation object serves one weapon after another by changing its skin. FindSkin
    // is asked directly here, so a skin that is not there leaves the old one on without a second
    // report.
    if (m_pxGunAnimation && pxRow->m_uGunSkin != 0 && Tevra_Hierarchy_System::FindSkin(pxRow->m_uGunSkin))
        m_pxGunAnimation->SetSkin(pxRow->m_uGunSkin);

    // The lens hangs from the gun, so this has to come after the gun has been made and given its
    // skin.
    if (pxRow->m_uLensSkin != 0 && m_pxGunAnimation)
    {
        if (HasSkin(pxRow->m_uLensSkin, "Gun Lens skin not found"))
        {
            if (!m_pxLensAnimation)
                m_pxLensAnimation = TEVRA_NEW Tevra_Animation(pxRow->m_uLensSkin);
            else
            {
                // An existing lens is taken off before its skin changes, because the attachment
                // below is shared by new and reused lenses and would otherwise be made on top of
                // the old one.
                m_pxGunAnimation->DetachChildAnimation(m_pxLensAnimation);
                m_pxLensAnimation->SetSkin(pxRow->m_uLensSkin);
            }
            m_pxLensAnimation->SetPrimaryAnimation(pxRow->m_uLensAnimation, true, false, false);
            Tevra_InputRefusal::Verify(m_pxGunAnimation->AttachChildAnimationByName(m_pxLensAnimation, "lens", false, 0),
                                       "Failed to find attachment marker for gun lens");
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_Weapon::PlayAction
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_Weapon::PlayAction(s32 iAction, f32 fBlend)
{
    // Actions index the row's animation tables, so a number outside them is dropped before it
    // changes any state.
    if (iAction < 0 || iAction >= static_cast<s32>(GLYNT_HUD_WeaponRow::NUM_ACTIONS))
        return;
    // The models are swapped before Row() is read below, so that the tables belong to the item
    // shown. The first action after an equipment action brings back the models of the held weapon.
    if (IsEquipment(iAction))
        SetModels(EquipmentModel(iAction));
    else if (IsEquipment(m_iAction))
        SetModels(m_iWeaponType);

    // Each accepted action starts the wait again, so idling begins only after a full idle time in
    // which nothing was played.
    m_fIdleTimer = RandomIdleTime();
    // A request to idle while walking, swimming or crawling plays the cycle again instead.
    // m_iPreviousAction is left alone in that case, since the action has not really changed.
    if (iAction == ACTION_IDLE && IsCycle(m_iAction))
        iAction = m_iAction;
    else
    {
        m_iPreviousAction = m_iAction;
        m_iAction = iAction;
    }
    // The action has already been recorded, so a hidden weapon still keeps track of what it is
    // doing.
    if (!m_bVisible)
        return;
    const GLYNT_HUD_WeaponRow* pxRow = Row();
    if (!pxRow)
        return;

    // A shot kicks before the early returns below, so the kick does not depend on whether an
    // animation is restarted.
    if (m_iAction == ACTION_FIRE)
        StartKick();
    else if (m_iAction == ACTION_IDLE && pxRow->m_auRightArm[ACTION_IDLE_VARIATION] != 0 &&
             Tevra_Random::GetFloat() < 0.5f)
        m_iAction = ACTION_IDLE_VARIATION;

    // Holding still, or coming back from holding, while the leading arm already loops this action's animation.
    const u32* puLeadTable = IsLeftHanded(m_iModelType) ? pxRow->m_auLeftArm : pxRow->m_auRightArm;
    Tevra_Animation* pxLead = LeadingArm();
    if ((m_iAction == ACTION_NONE || m_iPreviousAction == ACTION_NONE) && pxLead &&
        pxLead->GetPrimaryAnimationId() == puLeadTable[m_iAction] && pxLead->IsLooping(0))
        return;

    // For model 23 a shot followed by ACTION_NONE stays in ACTION_FIRE rather than going to the
    // resting animation. Raising m_bChanged makes bLoop false for the animation started below.
    if (m_iModelType == 23 && m_iPreviousAction == ACTION_FIRE)
    {
        if (m_iAction == ACTION_NONE)
            m_iAction = ACTION_FIRE;
        else if (m_iAction == ACTION_FIRE && m_pxGunAnimation && m_pxGunAnimation->GetNormalisedTime(0) < 1.0f)
            m_iAction = m_iPreviousAction;
        m_bChanged = true;
    }

    const s32 a = m_iAction;
    Tevra_Animation* apxAnimations[3] = {m_pxLeftArmAnimation, m_pxRightArmAnimation, m_pxGunAnimation};
    const u32* apuTables[3] = {pxRow->m_auLeftArm, pxRow->m_auRightArm, pxRow->m_auGun};
    // Cycles take a fixed blend of 0.2 and ignore fBlend. An entry of 0 in a table means that this
    // part has no animation for the action and goes on with what it was playing. The walk and
    // crawl get their speed afterwards, from UpdateAnimationTiming.
    if (IsCycle(a))
    {
        for (u32 u = 0; u < 3; ++u)
            if (apxAnimations[u] && apuTables[u][a] != 0)
                apxAnimations[u]->SetPrimaryAnimation(apuTables[u][a], true, 0.2f, false, 0.0f);
        return;
    }
    // Actions ACTION_FIRE and 2 are started with bLoop false unless they follow one of the two
    // idles.
    const bool bOneShotFire = (a == ACTION_FIRE || a == 2) && m_iPreviousAction != ACTION_IDLE &&
                              m_iPreviousAction != ACTION_IDLE_VARIATION;
    const bool bLoop = !m_bChanged && !bOneShotFire;
    for (u32 u = 0; u < 3; ++u)
        if (apxAnimations[u] && apuTables[u][a] != 0)
            apxAnimations[u]->SetPrimaryAnimation(apuTables[u][a], bLoop, fBlend, false, 0.0f);
    // Has to follow the loop above, so that the durations are set on the animations just started.
    SetTimedDurations(a);
    // The remainder keeps the number within the four sounds: a random value of 10 is shifted to 5,
    // 5 % 4 is 1, and sound 1905 plays.
    if ((a == 7 || a == 8) && m_pxSource)
        m_pxSource->PlaySound(RANDOM_SOUND_FIRST + (Tevra_Random::Next() >> 1) % 4, 1.0f);
}

// The first shake peaks 0.05 s after the shot whatever the strength (it rises at k and slows by 20 k); the
// second rises and falls back as it rose.
void GLYNT_HUD_Weapon::StartKick()
{
    // Called by PlayAction for ACTION_FIRE. Without a row the strength is 0 and no shake is made,
    // which also protects the later reads through pxRow and the divisions by fKick.
    const GLYNT_HUD_WeaponRow* pxRow = Row();
    f32 fKick = pxRow ? pxRow->m_fKick * KickScale() : 0.0f;
    if (fKick > 0.0f && m_pxSource)
    {
        // Lower stances steady the weapon: stance 1 halves the kick and stance 2 leaves a quarter
        // of it.
        const s32 iStance = m_pxSource->GetStance();
        if (iStance == 1)
            fKick *= 0.5f;
        else if (iStance == 2)
            fKick *= 0.25f;
        const f32 fKickReturnParameter = pxRow->m_fKickReturn;
        TEVRA_ASSERT(fKickReturnParameter > 0.0f && fKickReturnParameter < 100.0f,
                     "Unexpected value for m_fKickReturnParameter");
        GLYNT_Camera_Shake_System* pxShakes = m_pxSource->GetShakeSystem();
        // The value is a divisor below, so it is tested here as well as asserted.
        if (pxShakes && fKickReturnParameter > 0.0f)
        {
            const f32 fShakeScale = GLYNT_Weapon_Availability::GetCameraShakeModifier();
            GLYNT_CameraShake_Kick* pxFirst = new GLYNT_CameraShake_Kick();
            // The vertical part is divided by the strength that is also passed as the rate, so
            // their product stays at -0.1: a kick of 0.5 gives -0.2 and a rate of 0.5. The slowing
            // is then 10, and 0.5 / 10 is the 0.05 s to the peak. The kick's strength therefore
            // shows in the return rate, fKick / fKickReturnParameter.
            pxFirst->Start(0.0f, 0.0f, -0.1f / fKick, 0.2f, Tevra_Random::GetFloatInRange(-0.1f, 0.1f), 0.0f, fKick,
                           20.0f * fKick, fKick / fKickReturnParameter, fShakeScale);
            // The system owns the shakes it is given, so they are not kept or deleted here.
            pxShakes->AddShake(pxFirst);
            GLYNT_CameraShake_Kick* pxSecond = new GLYNT_CameraShake_Kick();
            const f32 fX = Tevra_Random::GetFloatInRange(-0.1f, 0.1f);
            const f32 fY = Tevra_Random::GetFloatInRange(-0.1f, 0.1f);
            pxSecond->Start(fX, fY, -0.3f, 0.0f, 0.0f, 0.0f, fKick, 75.0f, 0.0f, fShakeScale);
            pxShakes->AddShake(pxSecond);
        }
    }
    // Set even when no shake was made: UpdateAnimationTiming counts it down over two seconds to
    // slow the gun animation of model 24.
    m_fKickState = 2.0f;
}

// The weapon asks for its first-person animations by these numbers.
static_assert(s32(GLYNT_HUD_Weapon::ACTION_FIRE) == GLYNT_WEAPON_ANIM_PRIMARY);
// Both sides are enumerations kept in different places; renumbering one of them without the other
// stops the build here instead of playing the wrong animation.
static_assert(s32(GLYNT_HUD_Weapon::ACTION_RELOAD) == GLYNT_WEAPON_ANIM_RELOAD);
static_assert(s32(GLYNT_HUD_Weapon::ACTION_HOLSTER) == GLYNT_WEAPON_ANIM_HOLSTER);
static_assert(s32(GLYNT_HUD_Weapon::ACTION_SWITCH) == GLYNT_WEAPON_ANIM_DRAW);
static_assert(s32(GLYNT_HUD_Weapon::ACTION_ZOOM_IN) == GLYNT_WEAPON_ANIM_ZOOM_IN);
static_assert(s32(GLYNT_HUD_Weapon::ACTION_ZOOM_OUT) == GLYNT_WEAPON_ANIM_ZOOM_OUT);
static_assert(s32(GLYNT_HUD_Weapon::ACTION_EQUIPMENT_FIRST) == GLYNT_WEAPON_ANIM_THROW_FRAG);
static_assert(s32(GLYNT_HUD_Weapon::ACTION_EQUIPMENT_LAST) == GLYNT_WEAPON_ANIM_THROW_FLASH);

// Actions 4..8 (and the fire of type 21) last as long as the weapon's timing says; without its record they keep
// their own durations.
void GLYNT_HUD_Weapon::SetTimedDurations(s32 iAction)
{
    const GLYNT_HUD_WeaponRow* pxRow = Row();
    if (!pxRow)
        return;
    // Stays negative when no timing applies, which the test after the switch takes as "leave the
    // durations alone".
    f32 fDuration = -1.0f;
    const f32 fHandling = GLYNT_Weapon_Availability::GetHandlingModifier();
    switch (iAction)
    {
    case ACTION_ZOOM_IN:
    case ACTION_ZOOM_OUT:
        // The action's distance from ACTION_ZOOM_IN picks the value, so zooming in reads the first
        // one. Zooming scales with its own modifier, not with the handling modifier used for
        // switching, holstering and reloading.
        if (pxRow->m_axTiming[0].m_bPresent)
            fDuration = pxRow->m_axTiming[0].m_afValues[iAction - ACTION_ZOOM_IN] *
                        GLYNT_Weapon_Availability::GetZoomSpeedModifier();
        break;
    case ACTION_SWITCH:
        if (pxRow->m_axTiming[1].m_bPresent)
            fDuration = pxRow->m_axTiming[1].m_afValues[0] * fHandling;
        break;
    case ACTION_HOLSTER:
        // The 0.2 comes off before the scaling: a value of 1.2 with a handling modifier of 0.5
        // gives (1.2 - 0.2) * 0.5 = 0.5 s.
        if (pxRow->m_axTiming[1].m_bPresent)
            fDuration = (pxRow->m_axTiming[1].m_afValues[1] - 0.2f) * fHandling;
        break;
    case ACTION_RELOAD:
        if (pxRow->m_axTiming[2].m_bPresent)
            fDuration = (pxRow->m_axTiming[2].m_afValues[0] - 0.2f) * fHandling;
        break;
    case ACTION_FIRE:
        // Only this model has its fire timed, from the second value of the reload record, and no
        // modifier is applied to it.
        if (m_iModelType == GLYNT_WEAPON_CLAYMORE && pxRow->m_axTiming[2].m_bPresent)
            fDuration = pxRow->m_axTiming[2].m_afValues[1] - 0.2f;
        break;
    default:
        break;
    }
    // Written as a negation so that a NaN is refused too. A short timing can also end up here:
    // 0.15 less 0.2 is -0.05, and the animation keeps its own length.
    if (!(fDuration > 0.0f))
        return;
    // The arms and the gun get the same duration so that the hands and the moving parts of the
    // weapon stay in step.
    for (Tevra_Animation* pxAnimation : {m_pxRightArmAnimation, m_pxLeftArmAnimation, m_pxGunAnimation})
        if (pxAnimation)
            pxAnimation->SetDuration(fDuration, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_Weapon::Update
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_Weapon::Update()
{
    // Arms that could not be made are made once their skin is there (reported once, not every frame).
    if (!m_pxRightArmAnimation && m_iWeaponType != NO_WEAPON &&
        Tevra_Hierarchy_System::FindSkin(Tevra_HashName(GLYNT_HUD_Weapon_Tables::RIGHT_ARM_SKIN)))
    {
        // The held type is cleared first because SetWeapon ignores a type that is already held;
        // without this the arms would never be built.
        const s32 iType = m_iWeaponType;
        m_iWeaponType = NO_WEAPON;
        SetWeapon(iType);
    }
    // Counts in game time, so the wait stretches and stops with the game clock. An equipment
    // action is not broken off by idling, however long it lasts.
    m_fIdleTimer -= Tevra_Timers::GetGameFrameTime();
    if (m_fIdleTimer < 0.0f && !IsEquipment(m_iAction))
        PlayAction(ACTION_IDLE, 1.0f);
    // Comes before the placement, which uses the smoothed vertical speed worked out here. It runs
    // for a hidden weapon too, so footsteps and landings do not depend on a visible weapon.
    if (m_pxSource)
        UpdateMovement();
    if (!m_bVisible)
        return;

    UpdatePlacement();
    // This pass only builds the arms at their new place, to keep poses and markers up to date;
    // Draw passes the transform again for the visible pass.
    const u32 uFlags = Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD | Tevra_Hierarchy_System::RENDER_BUILD_ONLY;
    for (Tevra_Animation* pxArm : {m_pxLeftArmAnimation, m_pxRightArmAnimation})
        if (pxArm)
            pxArm->Update(m_xPosition, m_xOrientation, -1.0f, uFlags);
    // Read after the arms have been updated, so that the triggers are those of this frame. The
    // animation thus decides the moment of an attack, and only the right arm is asked, even for a
    // left-handed model.
    if (m_pxRightArmAnimation && (m_pxRightArmAnimation->GetAllAnimationTriggers() & 0x10) && m_pxSource)
        m_pxSource->DoAttackOnAnimFlag();
    UpdateAnimationTiming();
}

void GLYNT_HUD_Weapon::UpdateMovement()
{
    const f32 fDT = Tevra_Timers::GetGameFrameTime();
    Tevra_Vector_3 xVelocity = m_pxSource->GetHumanVelocity();
    const bool bInVehicle = m_pxSource->GetVehicleGuid() != TEVRA_GUID_UNREGISTERED;
    if (bInVehicle)
    {
        const f32 fSpeed = xVelocity.Magnitude();
        if (m_pxMovementShake)
        {
            m_pxMovementShake->SetKind(GLYNT_CameraShake_Bob::BOB_VEHICLE);
            // The vehicle bob starts above a speed of 25 and is full at 37.5: at 31.25 it is 6.25
            // * 0.08 = 0.5.
            m_pxMovementShake->m_fIntensity = fSpeed > 37.5f ? 1.0f : (fSpeed > 25.0f ? (fSpeed - 25.0f) * 0.08f : 0.0f);
        }
        xVelocity.Zero();
    }
    else if (m_pxMovementShake)
        m_pxMovementShake->SetKind(GLYNT_CameraShake_Bob::BOB_WALKING);
    if (m_pxSource->IsOutOfPlay())
        xVelocity.Zero();
    // The smoothed vertical speed follows last frame's target, settling within one step below it.
    if (m_fSmoothedVerticalSpeed < m_fVerticalSpeedTarget)
        m_fSmoothedVerticalSpeed += 5.0f * fDT;
    if (m_fSmoothedVerticalSpeed > m_fVerticalSpeedTarget)
        m_fSmoothedVerticalSpeed -= 5.0f * fDT;
    // Stepping, swimming and the ground probe apply only on foot.
    if (bInVehicle)
        return;

    const s32 iStance = m_pxSource->GetStance();
    f32 fWaterHeight = 0.0f;
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(static_cast<u32>(m_pxSource->GetPlayerIndex() & 3));
    // The y axis points down, so a camera with a larger y than the surface is below it. Swimming
    // with the head above water does not count, and the height is asked for only while swimming.
    const bool bUnderwater = m_pxSource->IsSwimming() && m_pxSource->GetWaterHeight(fWaterHeight) &&
                             rxCamera.m_xPosition.y > fWaterHeight;
    if (bUnderwater)
    {
        // Shots, reloads and other actions run to their end under water; the swim then starts from
        // the step code below, once the action is ACTION_NONE.
        if (m_iAction == ACTION_NONE || m_iAction == ACTION_WALK || m_iAction == ACTION_CRAWL)
        {
            PlayAction(ACTION_SWIM, 0.0f);
            if (m_pxMovementShake)
                m_pxMovementShake->FadeIn(0.5f);
        }
    }
    else
    {
        if (m_iAction == ACTION_SWIM)
            PlayAction(ACTION_NONE, 1.0f);
        // The ground probe: the local players take turns, one a frame.
        const u32 uTurn = Tevra_Timers::GetFrameCount() % 6;
        // Local players have the numbers 1000 to 1005, so player 1002 probes on frames whose count
        // leaves 2. Between its turns m_bOnGround keeps the last answer, so a landing can be
        // noticed a few frames late.
        const Tevra_Guid uPlayer = m_pxSource->GetPlayerGuid();
        if (uPlayer == 1000 + uTurn)
        {
            const bool bWasOnGround = m_bOnGround;
            // The probe starts 0.375 above the player's position and is 0.75 long, so it reaches
            // 0.375 below it. A result of the full length means that no ground was found.
            const Tevra_Vector_3 xStart = m_pxSource->GetHumanPosition() + Tevra_Vector_3(0.0f, -0.375f, 0.0f);
            m_bOnGround = m_pxSource->TestGround(xStart, 0.75f) < 0.75f;
            // Only the change from air to ground counts as a landing.
            if (m_bOnGround && !bWasOnGround)
            {
                // Landing: a dip of 0.1 that comes back within a tenth of a second, and both feet at once.
                if (GLYNT_Camera_Shake_System* pxShakes = m_pxSource->GetShakeSystem())
                {
                    GLYNT_CameraShake_Kick* pxLanding = new GLYNT_CameraShake_Kick();
                    pxLanding->Start(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 20.0f, 1.0f,
                                     GLYNT_Weapon_Availability::GetCameraShakeModifier());
                    pxShakes->AddShake(pxLanding);
                }
                m_pxSource->DoFootstep(0);
                m_pxSource->DoFootstep(1);
                // Both feet have just sounded, so their flags go up; otherwise passing the middle
                // of the step cycle would sound foot 0 again.
                m_bStepSide0 = m_bStepSide1 = true;
            }
        }
        // In the air the vertical speed tilts the weapon through m_fSmoothedVerticalSpeed, and the
        // velocity is cleared so that the steps die away until the player lands.
        if (!m_bOnGround)
        {
            m_fVerticalSpeedTarget = xVelocity.y;
            xVelocity.Zero();
        }
        else
            m_fVerticalSpeedTarget = 0.0f;
    }

    // Steps.
    f32 fTarget = xVelocity.Magnitude();
    if (!bUnderwater)
    {
        // Slow stances are scaled up to get a usable step rate: a crawl at speed 1 counts as 3.6,
        // which is above the 2.5 needed to start a cycle below.
        if (iStance == 2)
            fTarget *= 3.6f;
        else if (iStance == 1)
            fTarget *= 1.5f;
    }
    else if (fTarget < 2.5f)
        fTarget = 2.5f;
    // The step speed changes by at most 18 per second, so reaching 6 from rest takes a third of a
    // second.
    m_fStepSpeed = MoveToward(m_fStepSpeed, fTarget, 18.0f * fDT);
    f32 fStepSpeed = m_fStepSpeed;
    // Below 0.5 the player counts as standing: the phase returns to the start and a running cycle
    // ends. Only the local speed is set to zero; m_fStepSpeed goes on easing toward its target, so
    // that a new start is smooth.
    if (!bUnderwater && fStepSpeed < 0.5f)
    {
        m_fStepPhase = 0.0f;
        fStepSpeed = 0.0f;
        if (IsCycle(m_iAction))
        {
            PlayAction(ACTION_NONE, 1.0f);
            if (m_pxMovementShake)
                m_pxMovementShake->FadeOut(0.125f);
        }
    }
    const f32 fOldPhase = m_fStepPhase;
    // One phase from 0 to 1 is two steps. At speed 6 it advances by 1.5 per second, so a cycle
    // takes 0.6667 s, the same length that UpdateAnimationTiming gives the walk animation. The two
    // constants must change together, or the feet drift away from the arms.
    m_fStepPhase += fStepSpeed * fDT * 0.25f;
    const bool bFootsteps = !bUnderwater && iStance != 2;
    // The old and new phases are compared so that the step is caught even when a frame jumps past
    // 0.5. The flag lets it happen once per cycle.
    if (fOldPhase < 0.5f && m_fStepPhase >= 0.5f && !m_bStepSide0)
    {
        m_bStepSide0 = true;
        if (bFootsteps)
            m_pxSource->DoFootstep(0);
    }
    if (m_fStepPhase > 1.0f)
    {
        // Keeps what is left over, so no time is lost at the wrap: 1.1 becomes 0.1. An exact
        // multiple such as 2.0 becomes 1.0, not 0.
        m_fStepPhase -= std::floor(m_fStepPhase);
        if (m_fStepPhase == 0.0f)
            m_fStepPhase = 1.0f;
        m_bStepSide0 = m_bStepSide1 = false;
        m_bStepSide1 = true;
        if (bFootsteps)
            m_pxSource->DoFootstep(1);
    }
    if (m_fStepPhase < 0.0f)
        m_fStepPhase = 0.0f;
    // A cycle starts only from rest, or when Draw has reported that the last walk or crawl
    // animation ran out, and not in the last quarter of a step. Firing and reloading are therefore
    // never cut short by walking.
    if (fStepSpeed >= 2.5f && m_fStepPhase < 0.75f && (m_iAction == ACTION_NONE || m_bCyclePending))
    {
        m_bCyclePending = false;
        PlayAction(bUnderwater ? ACTION_SWIM : (iStance == 2 ? ACTION_CRAWL : ACTION_WALK), 0.0f);
        if (m_pxMovementShake)
            m_pxMovementShake->FadeIn(0.5f);
    }
    if (m_pxMovementShake)
    {
        // The bob is at full strength at a step speed of 6; the swimming minimum of 2.5 gives
        // about 0.42. The phase is shared with the footsteps, so the view dips in time with them.
        m_pxMovementShake->m_fIntensity = fStepSpeed / 6.0f;
        m_pxMovementShake->SetPhase(m_fStepPhase);
        m_pxMovementShake->SetKind(iStance == 2 ? GLYNT_CameraShake_Bob::BOB_CRAWLING
                                                   : (bUnderwater ? GLYNT_CameraShake_Bob::BOB_SWIMMING
                                                                  : GLYNT_CameraShake_Bob::BOB_WALKING));
    }
}

bool GLYNT_HUD_Weapon::GetCameraTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    // Without a source the first camera is used. An index outside the cameras returns false and
    // leaves both outputs as they were.
    const s32 iPlayer = m_pxSource ? m_pxSource->GetPlayerIndex() : 0;
    if (iPlayer < 0 || iPlayer >= static_cast<s32>(TEVRA_MAX_NO_OF_CAMERAS))
        return false;
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(static_cast<u32>(iPlayer));
    rxPosition = rxCamera.m_xPosition;
    rxOrientation = rxCamera.m_xOrientation;
    return true;
}

void GLYNT_HUD_Weapon::UpdatePlacement()
{
    const f32 fDT = Tevra_Timers::GetGameFrameTime();
    f32 fP1 = 0.0f, fP2 = 0.0f, fQ1 = 0.0f, fQ2 = 0.0f;
    m_pxSource->GetSwayInputs(fP1, fP2, fQ1, fQ2);
    // Held input removes only the first pair of sway values. They become targets of 0, so the
    // weapon eases back instead of jumping.
    if (m_pxSource->IsInputHeld())
        fP1 = fP2 = 0.0f;
    // Each sway value moves by at most 2.5 per second, so going from 0 to 1 takes 0.4 s at any
    // frame rate.
    m_fSwayP1 = MoveToward(m_fSwayP1, fP1, 2.5f * fDT);
    m_fSwayP2 = MoveToward(m_fSwayP2, fP2, 2.5f * fDT);
    m_fSwayQ1 = MoveToward(m_fSwayQ1, fQ1, 2.5f * fDT);
    m_fSwayQ2 = MoveToward(m_fSwayQ2, fQ2, 2.5f * fDT);

    const GLYNT_HUD_WeaponRow* pxRow = Row();
    // A row without a positive factor sways normally instead of standing still or swaying the
    // wrong way.
    const f32 k = pxRow && pxRow->m_fSwayFactor > 0.0f ? pxRow->m_fSwayFactor : 1.0f;
    // Brings the camera's bob to a handy range: -1.7 gives 0 and -0.55 gives 1.
    const f32 fBob = (m_pxSource->GetCameraBob() + 1.7f) * 0.8695651f;
    // With fBob at 1 and no sway, the hip offset becomes 1.93 - 0.04 = 1.89 in y and 0.3 - 0.06 =
    // 0.24 in z.
    f32 afValues[5] = {HIP_OFFSET[0] - m_fSwayP2 * k * 0.01f, HIP_OFFSET[1] - 0.04f * fBob,
                       HIP_OFFSET[2] - 0.06f * fBob - m_fSwayP1 * k * 0.01f, HIP_ANGLES[0], HIP_ANGLES[1]};
    if (pxRow && pxRow->m_bHasAimValues)
    {
        // At 0 the weapon is at the hip and at 1 exactly at the row's aim values. As sway and bob
        // are already part of the hip values, their shift of the position fades out as the player
        // aims.
        const f32 w = Clamp(m_pxSource->GetAimBlend(), 0.0f, 1.0f);
        for (u32 u = 0; u < 5; ++u)
            afValues[u] = pxRow->m_afAim[u] * w + afValues[u] * (1.0f - w);
    }
    const f32* pfOffset = nullptr;
    const f32* pfAngles = nullptr;
    // These models overwrite the blended values, so neither aiming, bob nor sway moves their
    // offset; the shake and the turns below still apply.
    if (m_iModelType == 23)
    {
        pfOffset = TYPE23_OFFSET;
        pfAngles = TYPE23_ANGLES;
    }
    else if (m_iModelType == 24)
    {
        pfOffset = TYPE24_OFFSET;
        pfAngles = TYPE24_ANGLES;
    }
    if (pfOffset)
    {
        for (u32 u = 0; u < 3; ++u)
            afValues[u] = pfOffset[u];
        afValues[3] = pfAngles[0];
        afValues[4] = pfAngles[1];
    }
    // The shake moves the weapon against the camera, and more as fBob grows: by -0.025 of the
    // shake offset at 0 and by -0.125 at 1.
    const Tevra_Vector_3 xLocal =
        m_pxSource->GetShakeOffset() * (-0.1f * fBob - 0.025f) + Tevra_Vector_3(afValues[0], afValues[1], afValues[2]);

    Tevra_Vector_3 xCameraPosition;
    Tevra_Matrix xCamera;
    // Without a camera the weapon keeps the transform of the last successful frame.
    if (!GetCameraTransform(xCameraPosition, xCamera))
        return;
    Tevra_Matrix xOrientation = TurnByEuler(xCamera, afValues[3], afValues[4], 0.0f);
    f32 fSwitch = 0.0f;
    bool bReverse = false;
    // Used only when entries 1 and 6 of the right arm's table are the same animation. The weapon
    // is then tilted by code during a switch, from 0 up to sin(0.7), about 0.64 rad, and the other
    // way round when reversed.
    if (m_pxSource->GetWeaponSwitch(fSwitch, bReverse) && pxRow && pxRow->m_auRightArm[1] == pxRow->m_auRightArm[6])
        xOrientation = TurnByEuler(xOrientation, std::sin(0.7f * (bReverse ? 1.0f - fSwitch : fSwitch)), 0.0f, 0.0f);
    const f32 fSV = m_fSmoothedVerticalSpeed;
    if (m_fSwayQ1 != 0.0f || m_fSwayQ2 != 0.0f || std::fabs(fSV) > 0.1f)
    {
        // The tilt from rising or falling reaches its limit of 0.1 at a speed of 5. Speeds up to
        // 0.1 are ignored, because the smoothed value can rest slightly off its target and would
        // leave the weapon tilted.
        const f32 c = std::fabs(fSV) > 0.1f ? Clamp(fSV * 0.02f, -0.1f, 0.1f) : 0.0f;
        xOrientation = TurnByEuler(xOrientation, m_fSwayQ2 * k * 0.015f + c, m_fSwayQ1 * k * -0.015f, 0.0f);
    }
    m_xOrientation = xOrientation;
    // The offset goes through the finished orientation, so sway and tilt swing the weapon around
    // the camera instead of turning it on the spot.
    m_xPosition = xCameraPosition + xOrientation.Transform(xLocal);
}

void GLYNT_HUD_Weapon::UpdateAnimationTiming()
{
    const f32 fDT = Tevra_Timers::GetGameFrameTime();
    if (m_iModelType == 24)
    {
        if (!m_pxGunAnimation)
            return;
        if (m_fKickState > 0.0f)
        {
            // The animation slows down as the state runs out: right after a shot, at 2, it lasts
            // 0.1 s; at 1 it lasts 15.1 s; near 0 about 30 s. After that, 1000 s makes it
            // practically stand still.
            m_pxGunAnimation->SetDuration((1.0f - m_fKickState * 0.5f) * 30.0f + 0.1f, 0);
            m_fKickState = m_fKickState - fDT > 0.0f ? m_fKickState - fDT : 0.0f;
        }
        else
            m_pxGunAnimation->SetDuration(1000.0f, 0);
        return;
    }
    if ((m_iAction == ACTION_WALK || m_iAction == ACTION_CRAWL) && m_fStepSpeed > 0.0f)
    {
        // Comes to 4 / m_fStepSpeed, the time of one step phase: 0.667 s at speed 6 and 1.6 s at
        // 2.5. The test for a positive speed keeps the division valid. Swimming is not timed here.
        const f32 fDuration = 0.6666667f / m_fStepSpeed * 6.0f;
        for (Tevra_Animation* pxAnimation : {m_pxLeftArmAnimation, m_pxRightArmAnimation, m_pxGunAnimation})
            if (pxAnimation)
                pxAnimation->SetDuration(fDuration, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_Weapon::Draw
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_Weapon::Draw()
{
    // A seat of -1 means not seated. In a seat where the weapon is not shown nothing below runs,
    // so a finished action is not ended here either.
    if (m_pxSource && m_pxSource->GetSeatIndex() != -1 && !m_pxSource->IsWeaponShownInVehicle())
        return;
    const GLYNT_HUD_WeaponRow* pxRow = Row();
    Tevra_Animation* pxLead = LeadingArm();
    // Action 5 and the equipment actions are left alone when their animation ends; they last until
    // another action is played.
    if (pxRow && pxLead && m_iAction != 5 && !IsEquipment(m_iAction))
    {
        const u32* puLeadTable = IsLeftHanded(m_iModelType) ? pxRow->m_auLeftArm : pxRow->m_auRightArm;
        if (pxLead->GetPrimaryAnimationId() != puLeadTable[m_iAction] ||
            (!pxLead->IsLooping(0) && pxLead->GetNormalisedTime(0) >= 1.0f))
        {
            if (!pxLead->IsLooping(0) && pxLead->GetNormalisedTime(0) >= 1.0f)
            {
                // A finished walk or crawl keeps its action and only asks UpdateMovement to start
                // the cycle again at a suitable phase. Other actions fall back to rest.
                if (m_iAction == ACTION_WALK || m_iAction == ACTION_CRAWL)
                    m_bCyclePending = true;
                else
                    PlayAction(ACTION_NONE, 1.0f);
            }
        }
    }
    // Follows the end-of-action test above, so that actions also finish while the scope hides the
    // arms.
    if (m_bScopeView)
    {
        DrawOverlay();
        m_bChanged = false;
        return;
    }
    if (!m_bVisible)
    {
        m_bChanged = false;
        return;
    }
    // The cosine is negative for half of each period of 0.25 s, so the weapon disappears for 0.125
    // s at a time. Real time keeps the blink steady when game time slows.
    if (m_pxSource && m_pxSource->IsBlinking() && std::cos(Tevra_Timers::GetRealTime() * BLINK_RATE) < 0.0f)
        return;
    // The weapon pass comes after the frame's shadows were cast onto the level: a shadow collected now would never
    // be seen, and it would cost two switches of render target per arm.
    u32 uFlags = Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD | Tevra_Hierarchy_System::RENDER_NO_MODULE_TEST |
                 Tevra_Render::RENDER_NO_SHADOW;
    // With another kind of camera the arms are built but not drawn, so the markers can still be
    // asked for.
    if (m_pxSource && !m_pxSource->IsFirstPersonCamera())
        uFlags |= Tevra_Hierarchy_System::RENDER_BUILD_ONLY;
    // Only the arms are passed on; the gun and the lens follow as their children.
    for (Tevra_Animation* pxArm : {m_pxLeftArmAnimation, m_pxRightArmAnimation})
        if (pxArm)
            pxArm->SetTransform(m_xPosition, m_xOrientation, uFlags);
    m_bChanged = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Markers
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUD_Weapon::GetArmMarker(u32 uMarker, bool bRightArmOnly, Tevra_Vector_3& rxPosition,
                                    Tevra_Matrix& rxOrientation) const
{
    // bRightArmOnly is for markers that sit on the right arm even when the model is left-handed.
    const Tevra_Animation* pxArm =
        (!bRightArmOnly && IsLeftHanded(m_iModelType)) ? m_pxLeftArmAnimation : m_pxRightArmAnimation;
    Tevra_Vector_3 xLocal;
    Tevra_Matrix xLocalOrientation;
    if (!pxArm || !pxArm->GetMarkerPoint(uMarker, xLocal, xLocalOrientation, false))
        return false;
    // The marker is given relative to the arm, so it is turned and moved by the weapon's own
    // transform. The result is as recent as the last UpdatePlacement.
    rxPosition = m_xPosition + m_xOrientation.Transform(xLocal);
    m_xOrientation.Multiply(xLocalOrientation, rxOrientation);
    return true;
}

bool GLYNT_HUD_Weapon::GetMuzzle(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    const bool bGrenade = m_iModelType == 25;
    // Model 25 has its own muzzle marker, which is looked up on the right arm only.
    if (!GetArmMarker(bGrenade ? GRENADE_MUZZLE_MARKER : MUZZLE_MARKER, bGrenade, rxPosition, rxOrientation))
        return false;
    // With the scope up, a point fixed to the camera replaces the marker, so shots leave in line
    // with the view. The marker must still have been found above, or the function has already
    // failed.
    if (m_bScopeView)
    {
        Tevra_Vector_3 xCameraPosition;
        Tevra_Matrix xCamera;
        if (!GetCameraTransform(xCameraPosition, xCamera))
            return false;
        rxPosition = xCameraPosition + xCamera.Transform(Tevra_Vector_3(0.0f, 0.2f, 0.9f));
        rxOrientation = xCamera;
    }
    return true;
}

bool GLYNT_HUD_Weapon::GetMarker(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    return GetArmMarker(EJECTION_MARKER, false, rxPosition, rxOrientation);
}

void GLYNT_HUD_Weapon::EjectShellCase(u32 uKind)
{
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    if (!m_pxSource || !GetMarker(xPosition, xOrientation))
        return;
    const Tevra_Vector_3 xJitter(Tevra_Random::GetFloatInRange(-0.25f, 0.25f), Tevra_Random::GetFloatInRange(-0.25f, 0.25f),
                                 Tevra_Random::GetFloatInRange(-0.25f, 0.25f));
    // Without jitter the local velocity is (-1.5, 3, 0.5), and each part varies by up to 0.25
    // either way. The player's own velocity is added so that the case does not lag behind a
    // running player.
    const Tevra_Vector_3 xVelocity =
        xOrientation.Transform((Tevra_Vector_3(1.5f, -3.0f, -0.5f) + xJitter) * -1.0f) + m_pxSource->GetHumanVelocity();
    m_pxSource->CreateShellCase(xPosition, xOrientation, xVelocity, m_pxSource->GetPlayerGuid(), uKind);
}

// ---------------------------------------------------------------------------------------------------------------
// The scope overlay
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUD_Weapon::SetOverlay(const char* pcTexture)
{
    // The pointer is tested before its length is taken. On failure here or below,
    // m_iOverlayTexture keeps its earlier value.
    if (!TEVRA_VERIFY(pcTexture && std::strlen(pcTexture) > 3, "Invalid overlay texture name"))
        return false;
    bool bWasNew = false;
    // The request is made before it is known whether the texture was loaded, so a refusal has to
    // release it again.
    const s32 iTexture = Tevra_TextureManagement::RequestTexture(pcTexture, Tevra_TextureManagement::LOAD_GROUP_PERMANENT,
                                                                 &bWasNew);
    if (!TEVRA_VERIFY(!bWasNew, "This texture must be loaded already"))
    {
        Tevra_TextureManagement::ReleaseTexture(iTexture);
        return false;
    }
    m_iOverlayTexture = iTexture;
    return true;
}

// The number returned is the row of the table in GetOverlayPlacement, so the two must be changed
// together. Weapons without an entry get 0, which fills the view from its corner.
s32 GLYNT_HUD_Weapon::GetOverlayKind(s32 iWeaponType)
{
    switch (iWeaponType)
    {
    case GLYNT_WEAPON_M16:
    case GLYNT_WEAPON_M16_M203:
        return 1;
    case GLYNT_WEAPON_CAR15:
    case GLYNT_WEAPON_CAR15_M203:
        return 2;
    case GLYNT_WEAPON_G3:
    case GLYNT_WEAPON_SHAVOFF7:
        return 3;
    case GLYNT_WEAPON_M21:
    case GLYNT_WEAPON_M24:
    case GLYNT_WEAPON_MCRT:
    case GLYNT_WEAPON_BARRET:
    case GLYNT_WEAPON_PSG1:
        return 4;
    case GLYNT_WEAPON_BINOCULARS:
        return 5;
    case GLYNT_WEAPON_CAG10:
        return 6;
    default:
        return 0;
    }
}

void GLYNT_HUD_Weapon::GetOverlayPlacement(s32 iKind, s32 iViewSplit, f32& rfX, f32& rfY, f32& rfSize)
{
    struct Placement
    {
        f32 fX, fY, fSize;
    };
    // Rows are overlay kinds and columns are view splits. The offsets are fractions of the screen,
    // added to the view's corner, while the size is a multiple of the view's height. Negative
    // offsets with sizes above 1 let the picture extend past the view.
    static constexpr Placement TABLE[7][3] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.1125f, 0.0f, 1.0f}, {0.321f, 0.0f, 1.0f}, {0.071f, 0.0f, 1.0f}},
        {{0.1225f, 0.0f, 1.0f}, {0.321f, 0.0f, 1.0f}, {0.071f, 0.0f, 1.0f}},
        {{0.1225f, 0.0f, 1.0f}, {0.321f, 0.0f, 1.0f}, {0.071f, 0.0f, 1.0f}},
        {{0.12255f, 0.0f, 1.0f}, {0.237f, -0.13f, 1.5f}, {0.023f, -0.08f, 1.3f}},
        {{0.0225f, -0.12f, 1.3f}, {0.045f, -0.19f, 1.8f}, {0.021f, -0.075f, 1.3f}},
        {{0.1125f, 0.0f, 1.0f}, {0.321f, 0.0f, 1.0f}, {0.071f, 0.0f, 1.0f}},
    };
    // Kinds and splits outside the table use the first row or column instead of reading past it.
    const s32 iRow = iKind >= 0 && iKind < 7 ? iKind : 0;
    const s32 iColumn = iViewSplit >= 0 && iViewSplit < 3 ? iViewSplit : 0;
    rfX = TABLE[iRow][iColumn].fX;
    rfY = TABLE[iRow][iColumn].fY;
    rfSize = TABLE[iRow][iColumn].fSize;
}

// The black sides of kinds 4 and 5 stay inside the view: a split view's right edge is not the screen's.
GLYNT_HUD_Weapon::OverlayQuads GLYNT_HUD_Weapon::BuildOverlayQuads() const
{
    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const s32 iKind = GetOverlayKind(m_iModelType);
    const s32 iSplit = GLYNT_HUD::GetViewSplit();
    f32 fX = 0.0f, fY = 0.0f, fSize = 1.0f;
    GetOverlayPlacement(iKind, iSplit, fX, fY, fSize);
    const f32 W = xView.fScreenWidth;
    const f32 H = xView.fScreenHeight;
    // The overlay is square in pixels, based on the height, so a wide view does not stretch it.
    // Only model 28 is drawn 1.4 times as wide, and only in split 1.
    const f32 fSide = fSize * H * xView.fHeight;
    OverlayQuads xQuads = {};
    const f32 fWidth = (m_iModelType == 28 && iSplit == 1) ? fSide * 1.4f : fSide;
    xQuads.afOverlay[0] = (xView.fLeft + fX) * W;
    xQuads.afOverlay[1] = (xView.fTop + fY) * H;
    xQuads.afOverlay[2] = fWidth;
    xQuads.afOverlay[3] = fSide;
    // For other kinds the black quads stay zero, and DrawOverlay skips those without a width.
    if (iKind == 4 || iKind == 5)
    {
        const f32 fViewLeft = xView.fLeft * W;
        const f32 fViewRight = (xView.fLeft + xView.fWidth) * W;
        const f32 fTop = xView.fTop * H;
        const f32 fHeight = xView.fHeight * H;
        const f32 fOverlayRight = xQuads.afOverlay[0] + xQuads.afOverlay[2];
        xQuads.afLeftBlack[0] = fViewLeft;
        xQuads.afLeftBlack[1] = fTop;
        // Example for kind 4 on an unsplit 1280 x 960 screen: the overlay starts at 0.12255 * 1280
        // = 156.9 and ends at 1116.9, which leaves black strips of 156.9 and 163.1. An overlay
        // that reaches past the view's edge gets a width of 0, not a negative one.
        xQuads.afLeftBlack[2] = xQuads.afOverlay[0] > fViewLeft ? xQuads.afOverlay[0] - fViewLeft : 0.0f;
        xQuads.afLeftBlack[3] = fHeight;
        xQuads.afRightBlack[0] = fOverlayRight;
        xQuads.afRightBlack[1] = fTop;
        xQuads.afRightBlack[2] = fViewRight > fOverlayRight ? fViewRight - fOverlayRight : 0.0f;
        xQuads.afRightBlack[3] = fHeight;
    }
    return xQuads;
}

void GLYNT_HUD_Weapon::DrawOverlay() const
{
    // Primitives still waiting are drawn first, so that the overlay covers them.
    GLYNT_HUD_Draw::Flush();
    const OverlayQuads xQuads = BuildOverlayQuads();
    // A negative index means that no overlay has been set; the black sides are drawn all the same.
    if (m_iOverlayTexture >= 0)
        GLYNT_HUD_Draw::Textured(xQuads.afOverlay[0], xQuads.afOverlay[1], xQuads.afOverlay[2], xQuads.afOverlay[3],
                                 m_iOverlayTexture, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
    if (xQuads.afLeftBlack[2] > 0.0f)
        GLYNT_HUD_Draw::Rectangle(xQuads.afLeftBlack[0], xQuads.afLeftBlack[1], xQuads.afLeftBlack[2],
                                  xQuads.afLeftBlack[3], 0xFF000000);
    if (xQuads.afRightBlack[2] > 0.0f)
        GLYNT_HUD_Draw::Rectangle(xQuads.afRightBlack[0], xQuads.afRightBlack[1], xQuads.afRightBlack[2],
                                  xQuads.afRightBlack[3], 0xFF000000);
    (void)BLEND_ALPHA;
}
