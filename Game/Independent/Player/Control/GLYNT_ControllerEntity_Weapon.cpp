/*
 * Builds the weapon input record for a frame from the keys, the camera and the line of sight, and
 * hands it to the inventory. UpdateWeaponInput first brings the turret weapon in line with the
 * seat, then works out where the shot starts and points, then sets the flags for firing, aiming,
 * modes and items as the player's state allows. The modifier and aim keys change what other keys
 * mean, so the order in which the flags are built matters. Night vision is the exception: it is
 * toggled directly and not through the record.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Parts.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"

#include <algorithm>

namespace
{
// Besides its name, this is the length of the aiming trace from a third person camera.
constexpr f32 TEAM_LOOK_RANGE = 250.0f;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Weapon input
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::UpdateWeaponInput()
{
    using Input = GLYNT_ControllerInput;
    using Weapon = GLYNT_WeaponInput;
    if (!m_pxInventory)
        return;

    // Sitting at a gun turret takes its weapon; leaving it gives the previous one back.
    const s32 iWeapon = m_pxInventory->GetCurrentWeaponType();
    const bool bTurretWeapon = iWeapon == 23 || iWeapon == 24;
    // The two sides differ when the player sits at a turret without its weapon, or holds that
    // weapon away from one. The same record is sent in both cases. This comes before the state
    // check below, so the weapon is changed even in a state that allows neither firing nor items.
    if ((m_iSeatKind == SEAT_GUN_TURRET) != bTurretWeapon)
    {
        Weapon xTurret;
        xTurret.m_uFlags = Weapon::BASE_FLAGS | (m_uTurretMount << Weapon::TURRET_SHIFT);
        m_pxInventory->HandleInput(xTurret);
    }

    const PlayerStateProperties xProperties = GetPlayerStateProperties();
    if (!xProperties.bAllowFiring && !xProperties.bAllowItems)
        return;

    Weapon xInput;
    // The position and forward vector below are read from the current camera, so this player's
    // camera has to be selected first.
    Tevra_Camera::SetCurrentCamera(static_cast<u32>(GetPlayerIndex()));
    const Tevra_Vector_3 xCamera = Tevra_Camera::GetCurrent().m_xPosition;
    Tevra_Vector_3 xDirection = Tevra_Camera::GetForwardVector(false);
    Tevra_Vector_3 xOrigin = xCamera;
    Tevra_Entity_Renderable* pxActor = GLYNT_Controller_Parts::FindRenderable(GetGuid());
    if (!m_xGameCamera.IsFirstPersonMode() && pxActor)
    {
        // Seen from behind, the shot leaves the eye towards what the crosshair is on.
        static constexpr f32 EYES[3] = {-1.7f, -1.1f, -0.55f};
        const s32 iPosture = std::clamp(GetPosture(), 0, 2);
        xOrigin = pxActor->GetPosition() + Tevra_Vector_3(0.0f, EYES[iPosture], 0.0f);
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(xCamera, xDirection, GetGuid(), TEAM_LOOK_RANGE);
        const Tevra_LOS_Result& rxHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
        if (rxHit.m_fDistance < TEAM_LOOK_RANGE)
        {
            Tevra_Vector_3 xToHit = xCamera + xDirection * rxHit.m_fDistance - xOrigin;
            const f32 fLength = xToHit.Normalise();
            // The hit can lie behind the eye or almost at it. With the camera 3 units behind the
            // eye and a wall hit after 1, the line from eye to hit points backwards, so the
            // camera's direction is kept.
            if (xToHit.DotProduct(xDirection) > 0.0f && fLength > 0.3f)
                xDirection = xToHit;
        }
    }
    xInput.m_xAimOrigin = xOrigin;
    xInput.m_xAimDirection = xDirection;
    xInput.m_xAimOriginCopy = xOrigin;
    xInput.m_xAimDirectionCopy = xDirection;
    // A vehicle takes precedence over a platform. With neither, FindRenderable gets an
    // unregistered guid and returns null, and the body position comes from the player's own actor.
    const Tevra_Guid uCarrier = m_uVehicle != TEVRA_GUID_UNREGISTERED ? m_uVehicle : m_uPlatform;
    if (Tevra_Entity_Renderable* pxCarrier = GLYNT_Controller_Parts::FindRenderable(uCarrier))
    {
        xInput.m_xBodyPosition = pxCarrier->GetPosition();
        xInput.m_uVehicle = uCarrier;
    }
    else if (pxActor)
        xInput.m_xBodyPosition = pxActor->GetPosition();
    xInput.m_uAimAssistTarget = m_pxLOSManager->GetAimAssistTarget();

    const bool bModifier = m_xInput.IsHeld(Input::BIND_MODIFIER);
    if (xProperties.bAllowFiring)
    {
        // On the frame of the press the pressed flag is set and the held flag is not, so the
        // record carries one or the other.
        if (m_xInput.WasPressed(Input::BIND_FIRE))
            xInput.m_uFlags |= Weapon::FIRE_PRESSED;
        else if (m_xInput.IsHeld(Input::BIND_FIRE))
            xInput.m_uFlags |= Weapon::FIRE_HELD;
        xInput.m_uFlags &= ~Weapon::BIT_13;
        if (m_xInput.WasPressed(Input::BIND_RELOAD))
            xInput.m_uFlags |= Weapon::RELOAD;
        else if (GLYNT_GameContext::GetCoreData().GetPlayerSettings(static_cast<u32>(GetPlayerIndex())).m_bAutoReload &&
                 m_pxInventory->GetLoadedAmmo() == 0)
            xInput.m_uFlags |= Weapon::RELOAD;
        if (m_xInput.IsHeld(Input::BIND_AIM))
        {
            // The aim field holds 1 for plain aiming, 2 with the weapon D key and 3 with the night
            // vision key. Not being 0, it also marks the player as aiming further down, where
            // those two keys then lose their usual action.
            u32 uAim = 1;
            if (m_xInput.WasPressed(Input::BIND_WEAPON_D))
                uAim = 2;
            else if (m_xInput.WasPressed(Input::BIND_NIGHT_VISION))
                uAim = 3;
            xInput.m_uFlags |= uAim << Weapon::AIM_SHIFT;
        }
        if (m_xInput.WasPressed(Input::BIND_WEAPON_C))
            xInput.m_uFlags |= Weapon::WEAPON_KEY_C;
        if (m_pxInventory->HasSelectableModes() && bModifier)
        {
            m_bQuickSelectModifier = true;
            if (m_xInput.WasPressed(Input::BIND_MODE_STEP) || m_xInput.WasPressed(Input::BIND_MODE_STEP_B))
                xInput.m_uFlags |= Weapon::MODE_STEP_PRESSED;
            else if (m_xInput.IsHeld(Input::BIND_MODE_STEP) || m_xInput.IsHeld(Input::BIND_MODE_STEP_B))
                xInput.m_uFlags |= Weapon::MODE_STEP_HELD;
            // Zero selects no mode. If several mode keys are pressed in one frame, 3 wins over 1,
            // and 1 over 2.
            u32 uMode = 0;
            if (m_xInput.WasPressed(Input::BIND_MODE_3) || m_xInput.WasPressed(Input::BIND_MODE_3_B))
                uMode = 3;
            else if (m_xInput.WasPressed(Input::BIND_MODE_1) || m_xInput.WasPressed(Input::BIND_MODE_1_B))
                uMode = 1;
            else if (m_xInput.WasPressed(Input::BIND_MODE_2) || m_xInput.WasPressed(Input::BIND_MODE_2_B))
                uMode = 2;
            xInput.m_uFlags |= uMode << Weapon::MODE_SELECT_SHIFT;
        }
    }
    // The aim field is filled only where firing is allowed, so in a state that allows items alone,
    // holding the aim key does not block night vision or weapon D.
    const bool bAiming = (xInput.m_uFlags & Weapon::AIM_MASK) != 0;
    // The modifier shuts out this block, so a key pressed to pick a weapon mode cannot also change
    // weapon or use an item.
    if (xProperties.bAllowItems && !m_xInput.IsHeld(Input::BIND_SQUAD_MENU) && !bModifier)
    {
        // A change the inventory asks for is treated as a press of the weapon B key, and so waits
        // while the squad menu or modifier key is held.
        if (m_xInput.WasPressed(Input::BIND_WEAPON_B) || m_pxInventory->ShouldChangeWeapon())
            xInput.m_uFlags |= Weapon::WEAPON_KEY_B;
        if (m_xInput.WasPressed(Input::BIND_WEAPON_A))
            xInput.m_uFlags |= Weapon::WEAPON_KEY_A;
        if (m_xInput.WasPressed(Input::BIND_NIGHT_VISION) && !bAiming)
            ToggleNightVision();
        if (m_xInput.WasPressed(Input::BIND_WEAPON_D) && !bAiming)
            xInput.m_uFlags |= Weapon::WEAPON_KEY_D;
        if (m_xInput.WasPressed(Input::BIND_WEAPON_E))
            xInput.m_uFlags |= Weapon::WEAPON_KEY_E;
    }
    m_xLastWeaponInput = xInput;
    m_pxInventory->HandleInput(xInput);
}
