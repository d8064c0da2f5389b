#include "Game/Independent/Inventory/GLYNT_Weapon_With_Progress_Bar.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
constexpr f32 PI = 3.14159265f;
constexpr u32 HELD_NOT_PRESSED = GLYNT_WeaponControlData::PRIMARY_HELD;
constexpr u32 FIRE_BITS = GLYNT_WeaponControlData::PRIMARY_HELD | GLYNT_WeaponControlData::PRIMARY_PRESSED;

f32 YawOf(const Tevra_Vector_3& xDirection)
{
    return std::atan2(xDirection.x, xDirection.z);
}

bool IsHeldNotPressed(const GLYNT_WeaponControlData& xControl)
{
    return (xControl.m_uFlags & FIRE_BITS) == HELD_NOT_PRESSED;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The hold-to-use state machine
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_Weapon_With_Progress_Bar::GetUseTime() const
{
    const f32 fTime = m_pxProperties && m_pxProperties->m_pxFireProperties
                          ? m_pxProperties->m_pxFireProperties->m_fUseTime
                          : 0.0f;
    return IsPlayerOwner() ? fTime * GLYNT_Weapon_Availability::GetHandlingModifier() : fTime;
}

bool GLYNT_Weapon_With_Progress_Bar::GetUseProgress(f32& rfProgress) const
{
    if (m_eCurrentState != GLYNT_WEAPONSTATE_USING)
        return false;
    const f32 fUseTime = GetUseTime();
    // A use time of 0 is complete as soon as it starts.
    const f32 fProgress = fUseTime > 0.0f ? m_fProgress / fUseTime : 1.0f;
    rfProgress = fProgress < 0.0f ? 0.0f : (fProgress > 1.0f ? 1.0f : fProgress);
    return true;
}

bool GLYNT_Weapon_With_Progress_Bar::CanStartUse(const GLYNT_WeaponControlData& xControl)
{
    // y grows downward: a negative y looks up.
    return xControl.m_xAimDirection.y >= 0.0f;
}

bool GLYNT_Weapon_With_Progress_Bar::IsUseStillValid(const GLYNT_WeaponControlData& xControl, f32 /*fFrameTime*/)
{
    if (xControl.m_xAimDirection.y < 0.0f)
        return false;
    f32 fTurn = std::fabs(m_fStartYaw - YawOf(xControl.m_xAimDirection));
    if (fTurn > PI)
        fTurn = 2.0f * PI - fTurn;
    if (fTurn > m_fYawLimit)
        return false;
    return (xControl.m_xEyePosition - m_xStartPosition).MagnitudeSquared() <= m_fMaxMoveDistanceSquared;
}

void GLYNT_Weapon_With_Progress_Bar::StepIdleUse(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    if (IsHeldNotPressed(xControl) && CanStartUse(xControl))
    {
        if (m_bMustRelease && RequiresRelease())
        {
            rfTime = 0.0f;
            return;
        }
        m_fProgress = 0.0f;
        m_xStartPosition = xControl.m_xEyePosition;
        m_fStartYaw = YawOf(xControl.m_xAimDirection);
        SetState(GLYNT_WEAPONSTATE_USING);
        // The start and the stop travel guaranteed, as the doses do: the server counts a dose only between them,
        // and a network game sends its unguaranteed bundle first, so a stop sent that way would overtake the
        // doses of its last frames.
        m_pxParentInventory->SendSimpleMessage(GLYNT_MSG_INVENTORY_USE_START, 0, true);
        OnUseStart();
        // The rest of the frame counts towards the use on the next pass.
        return;
    }
    if ((xControl.m_uFlags & FIRE_BITS) == 0)
        m_bMustRelease = false;
    // The triggers belong to the use: the plain weapon never fires this one.
    GLYNT_WeaponControlData xCopy = xControl;
    xCopy.m_uFlags &= ~GLYNT_WeaponControlData::TRIGGER_BITS;
    GLYNT_Weapon::UpdateState(xCopy, rfTime);
}

void GLYNT_Weapon_With_Progress_Bar::StepUsing(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    if (IsHeldNotPressed(xControl) && IsUseStillValid(xControl, rfTime))
    {
        const f32 fOld = m_fProgress;
        m_fProgress += rfTime;
        rfTime = 0.0f;
        const f32 fUseTime = GetUseTime();
        if (m_fProgress < fUseTime)
        {
            // A step for each tenth of the use time passed; a long frame gives one step of several.
            const s32 iBefore = static_cast<s32>(fOld * 10.0f / fUseTime);
            const s32 iNow = static_cast<s32>(m_fProgress * 10.0f / fUseTime);
            if (iNow > iBefore)
                OnUseStep(xControl, static_cast<u32>(iNow - iBefore));
            return;
        }
        m_bMustRelease = true;
        SetState(GLYNT_WEAPONSTATE_EMPTY);
        const f32 fInterval = m_pxProperties && m_pxProperties->m_pxFireProperties
                                  ? m_pxProperties->m_pxFireProperties->m_fFireInterval
                                  : 0.0f;
        m_fCooldown = fInterval - fUseTime;
        UseAmmo(Attack(xControl, true));
        // What the use gave (the syringe's final dose, say) goes before the stop: the server counts a use only
        // between its start and its stop.
        GLYNT_Inventory_Messages::SendAttackMessage(*this);
    }
    else
    {
        m_bMustRelease = true;
        SetState(GLYNT_WEAPONSTATE_IDLE);
    }
    m_pxParentInventory->SendSimpleMessage(GLYNT_MSG_INVENTORY_USE_STOP, 0, true);
    OnUseStop();
}

void GLYNT_Weapon_With_Progress_Bar::UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    if (!TEVRA_VERIFY(m_pxParentInventory, "m_pxParentInventory"))
    {
        rfTime = 0.0f;
        return;
    }
    switch (m_eCurrentState)
    {
    case GLYNT_WEAPONSTATE_IDLE: StepIdleUse(xControl, rfTime); return;
    case GLYNT_WEAPONSTATE_USING: StepUsing(xControl, rfTime); return;
    default: GLYNT_Weapon::UpdateState(xControl, rfTime); return;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The claymore
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Weapon_Claymore::Attack(const GLYNT_WeaponControlData& xControl, bool /*bPrimary*/)
{
    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(GLYNT_WEAPON_CLAYMORE);
    xWord.SetPrimaryFire(true);
    xWord.SetRoundsUsed(1);
    xWord.SetAttacksMade(1);
    xWord.SetAppendedDataType(GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH);
    // Laid flat: the level part of the aim gives the way it faces.
    Tevra_Vector_3 xLevel = xControl.m_xAimDirection;
    xLevel.y = 0.0f;
    if (xLevel.MagnitudeSquared() > 0.0f)
        xLevel.Normalise();
    else
        xLevel = {0.0f, 0.0f, 1.0f};
    Tevra_Matrix xOrientation;
    xOrientation.FromDirection(xLevel);
    GLYNT_Attack_Launch xLaunch;
    // A player's control data carries the body's position where an AI's carries its velocity.
    xLaunch.m_xStart = xControl.m_xVelocity + xOrientation.Transform({0.0f, -0.01f, 0.45f});
    xLaunch.m_xDirection = xLevel;
    xLaunch.m_fSpeed = 0.0f;
    xLaunch.m_uTarget = TEVRA_GUID_UNREGISTERED;
    GLYNT_Inventory_Messages::BufferLaunch(*this, xWord, xLaunch, TEVRA_GUID_UNREGISTERED);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------------
// The syringe
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Weapon_Syringe::GLYNT_Weapon_Syringe(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory,
                                           u32 uLoadedAmmo)
    : GLYNT_Weapon_With_Progress_Bar(eType, pxInventory, uLoadedAmmo)
{
    // The medic may move and turn while he treats: only losing the patient ends the use.
    m_fMaxMoveDistanceSquared = 1e30f;
    m_fYawLimit = 1e30f;
}

Tevra_Guid GLYNT_Weapon_Syringe::FindPatient(Tevra_Guid uExpected) const
{
    if (!m_pxParentInventory)
        return TEVRA_GUID_UNREGISTERED;
    const GLYNT_Inventory_Owner& rxOwner = m_pxParentInventory->GetOwnerInterface();
    Tevra_Guid uEntity;
    Tevra_Guid uSecond;
    f32 fDistance;
    rxOwner.GetAimRecord(uEntity, uSecond, fDistance);
    if (uEntity == TEVRA_GUID_UNREGISTERED)
        uEntity = uSecond;
    if (uEntity == TEVRA_GUID_UNREGISTERED)
        return TEVRA_GUID_UNREGISTERED;
    if (uExpected != TEVRA_GUID_UNREGISTERED && uEntity != uExpected)
        return TEVRA_GUID_UNREGISTERED;
    if (fDistance > PATIENT_REACH)
        return TEVRA_GUID_UNREGISTERED;
    s32 iState;
    s32 iTeam;
    f32 fHealth;
    f32 fMaxHealth;
    if (!rxOwner.GetHumanState(uEntity, iState, iTeam, fHealth, fMaxHealth))
        return TEVRA_GUID_UNREGISTERED;
    if (iState != GLYNT_PLAYERSTATE_PLAYING && iState != GLYNT_PLAYERSTATE_CALLMEDIC)
        return TEVRA_GUID_UNREGISTERED;
    s32 iMedicState;
    s32 iMedicTeam;
    f32 fMedicHealth;
    f32 fMedicMaxHealth;
    if (!rxOwner.GetHumanState(GetOwnerGuid(), iMedicState, iMedicTeam, fMedicHealth, fMedicMaxHealth) ||
        !GLYNT_Teams::AreFriendly(iMedicTeam, iTeam))
        return TEVRA_GUID_UNREGISTERED;
    // A playing patient near full health needs no medic; one who calls for a medic always may have one.
    if (iState == GLYNT_PLAYERSTATE_PLAYING && (fMaxHealth <= 0.0f || fHealth / fMaxHealth > FULL_HEALTH))
        return TEVRA_GUID_UNREGISTERED;
    return uEntity;
}

bool GLYNT_Weapon_Syringe::CanStartUse(const GLYNT_WeaponControlData& /*xControl*/)
{
    const Tevra_Guid uPatient = FindPatient(TEVRA_GUID_UNREGISTERED);
    if (uPatient == TEVRA_GUID_UNREGISTERED)
        return false;
    m_uPatient = uPatient;
    m_fLostTargetTime = 0.0f;
    return true;
}

bool GLYNT_Weapon_Syringe::IsUseStillValid(const GLYNT_WeaponControlData& /*xControl*/, f32 fFrameTime)
{
    if (FindPatient(m_uPatient) != TEVRA_GUID_UNREGISTERED)
    {
        m_fLostTargetTime = 0.0f;
        return true;
    }
    // The crosshair may slip off the patient for a moment.
    m_fLostTargetTime += fFrameTime;
    return m_fLostTargetTime <= LOST_PATIENT_SECONDS;
}

void GLYNT_Weapon_Syringe::BufferDose(bool bFinal, u32 uCount)
{
    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(GLYNT_WEAPON_SYRINGE);
    xWord.SetPrimaryFire(bFinal);
    xWord.SetRoundsUsed(1);
    xWord.SetAttacksMade(uCount);
    xWord.SetAppendedDataType(GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID);
    GLYNT_Inventory_Messages::BufferGuid(*this, xWord, m_uPatient, m_uPatient);
}

bool GLYNT_Weapon_Syringe::OnUseStep(const GLYNT_WeaponControlData& /*xControl*/, u32 uCount)
{
    BufferDose(false, uCount);
    return true;
}

u32 GLYNT_Weapon_Syringe::Attack(const GLYNT_WeaponControlData& /*xControl*/, bool /*bPrimary*/)
{
    BufferDose(true, 1);
    return 1;
}

void GLYNT_Weapon_Syringe::SendMedicNotice(u16 uMessageId) const
{
    if (m_uPatient == TEVRA_GUID_UNREGISTERED || !m_pxParentInventory)
        return;
    u8 auData[4];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xWriter.WriteU32(GetOwnerGuid());
    m_pxParentInventory->GetOwnerInterface().SendToPlayer(m_uPatient, uMessageId, auData, sizeof(auData));
}

void GLYNT_Weapon_Syringe::OnUseStart()
{
    SendMedicNotice(GLYNT_MSG_INVENTORY_MEDIC_START);
}

void GLYNT_Weapon_Syringe::OnUseStop()
{
    SendMedicNotice(GLYNT_MSG_INVENTORY_MEDIC_STOP);
}
