#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ArmouryRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"

// ---------------------------------------------------------------------------------------------------------------
// Use action
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControllerEntity::SetHUDPrompt()
{
    if (m_iSeatKind != SEAT_NONE)
        m_iHUDPrompt = IsExitPromptShown() ? PROMPT_EXIT : 0;
    else if (m_uSelectedEntity != TEVRA_GUID_UNREGISTERED)
        m_iHUDPrompt = 0;
    else if (m_pxLOSManager->GetUseTarget() != TEVRA_GUID_UNREGISTERED)
        m_iHUDPrompt = m_pxLOSManager->GetUseTargetKind();
    else
        m_iHUDPrompt = 0;
}

void GLYNT_ControllerEntity::UpdateUseAction()
{
    using Input = GLYNT_ControllerInput;
    bool bUse = false;
    bool bJump = false;
    if (!m_xInput.IsHeld(Input::BIND_MODIFIER))
    {
        bUse = m_xInput.WasPressed(Input::BIND_USE);
        if (!bUse)
            bJump = m_xInput.WasPressed(Input::BIND_JUMP);
    }

    f32 fProgress = 0.0f;
    if (m_pxInventory && m_pxInventory->GetProgressUse(fProgress))
    {
        if (m_iSeatKind == SEAT_GUN_TURRET && fProgress < 1.0f)
        {
            m_iHUDPrompt = 0;
            return;
        }
        m_bJumpRequest |= bJump;
        return;
    }

    // Just seated in a car or boat that keeps its riders crouched, the player gets up at once, crouched; in any
    // other he stays in his seat until he uses the vehicle.
    if (!bJump && m_bEnteredVehicle && KeepsPlayersCrouched())
    {
        SetPosture(GLYNT_ControllerInput::POSTURE_CROUCHED);
        bUse = true;
    }
    m_bEnteredVehicle = false;

    if (bUse && m_pxRemoteCameraView && !m_pxRemoteCameraView->IsModeOne())
    {
        ClearRemoteCamera();
        return;
    }

    m_bJumpRequest |= bJump;
    if (!bUse)
    {
        SetHUDPrompt();
        return;
    }

    if (m_iSeatKind != SEAT_NONE)
    {
        SendGameMessage(GLYNT_MSG_USE_REQUEST, m_uVehicle, nullptr, 0);
        return;
    }
    const Tevra_Guid uTarget = m_pxLOSManager->GetUseTarget();
    if (uTarget == TEVRA_GUID_UNREGISTERED)
        return;
    switch (m_pxLOSManager->GetUseTargetKind())
    {
    case GLYNT_UseTarget::USE_SELECT:
        m_uSelectedEntity = uTarget;
        break;
    case GLYNT_UseTarget::USE_WATCH_CAMERA:
    {
        // The surveillance camera's view becomes the player's, through the camera's body.
        GLYNT_UseTarget* pxCamera = GLYNT_UseTarget::FindByGuid(uTarget);
        SetRemoteCameraView(pxCamera ? pxCamera->GetCameraView() : nullptr, uTarget);
        break;
    }
    case GLYNT_UseTarget::USE_WEAPON_PICKUP:
        UseWeaponPickup();
        break;
    case GLYNT_UseTarget::USE_SERVER_PICKUP:
    case GLYNT_UseTarget::USE_SERVER_PICKUP_B:
        // A notebook to copy or a bomb to disarm: the host starts the player's work there, once it has checked
        // that the player stands by it.
        SendGameMessage(GLYNT_MSG_USE_REQUEST, uTarget, nullptr, 0);
        break;
    case GLYNT_UseTarget::USE_HUMAN:
        // A body to search: the host starts the player's scan there, once it has checked that the player stands
        // by it and that it has something to find.
        SendGameMessage(GLYNT_MSG_USE_REQUEST, uTarget, nullptr, 0);
        break;
    default:
        SendGameMessage(GLYNT_MSG_USE_REQUEST, uTarget, nullptr, 0);
        break;
    }
}

void GLYNT_ControllerEntity::UseWeaponPickup()
{
    GLYNT_UseTarget* pxPickup = GLYNT_UseTarget::FindByGuid(m_pxLOSManager->GetUseTarget());
    s32 iPickupWeapon = 0;
    u16 usAmmo = 0;
    if (!pxPickup || !m_pxInventory || !pxPickup->GetPickupWeapon(iPickupWeapon, usAmmo))
        return;
    const Tevra_Guid uOwner = m_pxInventory->GetOwnerGuid();
    const s32 iCurrent = m_pxInventory->GetCurrentWeaponType();
    u8 aucData[8];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteU32(static_cast<u32>(iPickupWeapon));
    if (m_pxInventory->GetNumWeapons() < 2 && iPickupWeapon != iCurrent)
    {
        xWriter.WriteU16(0xFFFF);
        xWriter.WriteU16(0xFFFF);
        SendGameMessage(GLYNT_MSG_INVENTORY_GIVE_WEAPON, uOwner, aucData, sizeof(aucData));
        pxPickup->SetTaken();
        return;
    }
    const s32 iClass = m_pxInventory->GetCurrentWeaponClass();
    if (iClass < 0 || iClass > 3)
        return;
    xWriter.WriteU16(usAmmo);
    xWriter.WriteU16(0);
    const s32 iLoaded = m_pxInventory->GetLoadedAmmo();
    SendGameMessage(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, uOwner, aucData, sizeof(aucData));
    if (m_pxInventory->GetCurrentWeaponType() == iCurrent)
        pxPickup->SetTaken();
    else
        // The host tells every machine of the swap once it has accepted it.
        pxPickup->TakeSwappedWeapon(iCurrent, iLoaded);
}

void GLYNT_ControllerEntity::SendArmouryLoadout(s32 ePrimary, s32 eSidearm, s32 eEquipment)
{
    if (m_uSelectedEntity == TEVRA_GUID_UNREGISTERED)
        return;
    GLYNT_Armoury_TakeWeaponsData xData;
    xData.m_aiWeapons[0] = ePrimary;
    xData.m_aiWeapons[1] = eSidearm;
    xData.m_aiWeapons[2] = eEquipment;
    u8 aucData[GLYNT_Armoury_TakeWeaponsData::SIZE] = {};
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xData.Write(xWriter);
    SendGameMessage(GLYNT_MSG_ARMOURY_TAKEWEAPONS, m_uSelectedEntity, aucData, sizeof(aucData));
}
