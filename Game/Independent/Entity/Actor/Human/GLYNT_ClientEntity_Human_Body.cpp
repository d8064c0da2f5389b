/*
 * Builds and changes what a human visibly carries, and answers where its muzzle and bones are.
 * SetSkin comes first because it creates m_pxBody, the parent to which eyes, helmet and weapon are
 * attached; without a body, the helmet and weapon methods leave the human bare. The weapon model
 * also has a detached state, kept in m_bWeaponDetached: DropWeapon sets it, ReattachWeapon clears
 * it, and UpdateDetachedWeapon moves the loose model meanwhile. Firing goes to the ridden
 * vehicle's own gun when there is one, and otherwise to the human.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"

#include "Game/Independent/Animation/GLYNT_Attachments.h"
#include "Game/Independent/Animation/GLYNT_HelmetAttachment_Table.h"
#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimRules.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_EjectedCartridge.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

namespace
{
// Attachment IDs of the models a human carries.
constexpr s32 ATTACH_WEAPON = 100;
constexpr s32 ATTACH_HELMET = 101;
// The right eye takes the next ID, 103, because CreateEyes adds the loop index to this one, so 103
// must stay free for it.
constexpr s32 ATTACH_LEFT_EYE = 102;
constexpr s32 ATTACH_GLASS = 104;

// The eyes' skins and looping animations by eye type.
constexpr const char* EYE_SKINS[4] = {"eyes_0", "eyes_1", "eyes_2", "eyes_3"};
constexpr const char* EYE_ANIMATIONS[4] = {"eyes_0_rest", "eyes_1_rest", "eyes_2_rest", "eyes_3_rest"};

// Listed skins have a fixed eye type. The rest derive it from the GUID, so one human keeps the
// same eyes each time: GUID 7 leaves remainder 1 and gets type 1, while GUID 9 leaves 0 and gets
// type 3. The result indexes the four-entry eye arrays and must stay within 0 to 3.
s32 EyeType(s32 iSkin, Tevra_Guid uGuid)
{
    switch (iSkin)
    {
    case 0: case 32: case 39: case 63: case 67: return 0;
    case 27: case 33: case 36: case 64: case 68: return 1;
    case 28: case 34: case 38: case 65: case 69: return 2;
    case 29: case 35: case 37: case 66: case 70: return 3;
    default: return uGuid % 3 != 0 ? 1 : 3;
    }
}

// Returns null when the skin name is null or not loaded, so callers must check. A missing
// animation is tolerated and gives a model without one. The new model belongs to the caller, who
// deletes it if attaching fails.
Tevra_Animation* MakeChild(const char* pcSkin, const char* pcAnimation, Tevra_Guid uOwner)
{
    if (!pcSkin || !Tevra_Hierarchy_System::FindSkinByName(pcSkin))
        return nullptr;
    Tevra_Animation* pxChild = TEVRA_NEW Tevra_Animation(pcSkin);
    pxChild->SetOwnerGuid(uOwner);
    if (pcAnimation && Tevra_Hierarchy_System::FindAnimationByName(pcAnimation))
        pxChild->SetPrimaryAnimation(Tevra_HashName(pcAnimation), true, 0.2f, false, 0.0f);
    return pxChild;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The body: skin, eyes, helmet, weapon
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::SetSkin(s32 iSkin)
{
    // An index out of range leaves the current skin, helmet type and body untouched.
    if (iSkin < 0 || iSkin >= static_cast<s32>(GLYNT_HumanRules::NUM_SKINS))
        return;
    // Repeating the same index is accepted everywhere; a different one after the first is accepted
    // only in multiplayer.
    if (m_bSkinSet && iSkin != m_iSkin && !GLYNT_ClientHuman_Hooks::IsMultiplayerGame())
        TEVRA_FAIL("Skin should never change and should only be set up from the create message!");
    m_iSkin = iSkin;
    m_bSkinSet = true;
    if (GLYNT_ClientHuman_Hooks::Get().pfnLoadDialogueForSkin)
        GLYNT_ClientHuman_Hooks::Get().pfnLoadDialogueForSkin(iSkin);
    // Zero means no helmet type has been chosen yet. A type already set survives a later skin
    // change.
    if (m_iHelmetType == 0)
        m_iHelmetType = GLYNT_HelmetAttachment_Table::GetHelmetType(GetGuid(), iSkin);
    const u32 uSkinHash = GLYNT_SkinNames::GetHumanSkin(iSkin);
    // An existing body is only reskinned, so its attached children and animation table are not
    // built again.
    if (m_pxBody)
    {
        m_pxBody->SetSkin(uSkinHash);
        return;
    }
    // The skin is the host's choice: one this machine has not loaded is refused, and the human goes without a body.
    if (!Tevra_Hierarchy_System::FindSkin(uSkinHash))
    {
        Tevra_NetTransport_System::LogRemote("human %u given skin %d, which is not loaded here",
                                             static_cast<unsigned>(GetGuid()), static_cast<int>(iSkin));
        return;
    }
    m_pxBody = TEVRA_NEW GLYNT_HumanPosableAnimation(uSkinHash, 0);
    if (!TEVRA_VERIFY(m_pxBody, "Failed to create anim"))
        return;
    m_pxBody->SetOwnerGuid(GetGuid());
    // CreateEyes uses m_pxBody without a null check, so it must run after the body exists.
    CreateEyes();
    m_pxAnimTable = Tevra_AnimTable_System::FindAnimTable(GLYNT_HumanAnimRules::HUMAN_TABLE_HASH);
    TEVRA_ASSERT(m_pxAnimTable, "Unable to find animation table human for skin.");
    // Without a table the body is kept but gets no starting animation.
    if (m_pxAnimTable)
    {
        m_uPrimaryAnimType = Variation(0);
        SetPrimaryAnimation(m_uPrimaryAnimType, TevraAnimationFlag_Loop, 0.0f, 0.0f, false);
    }
}

void GLYNT_ClientEntity_Human::CreateEyes()
{
    const s32 iType = EyeType(m_iSkin, GetGuid());
    const u32 auMarkers[2] = {LEFT_EYE_MARKER_HASH, RIGHT_EYE_MARKER_HASH};
    for (u32 u = 0; u < 2; ++u)
    {
        Tevra_Animation* pxEye = MakeChild(EYE_SKINS[iType], EYE_ANIMATIONS[iType], GetGuid());
        if (!pxEye)
            continue;
        // A failed attach leaves the eye with this method, which deletes it; the other eye is
        // still tried.
        if (!m_pxBody->AttachChildAnimation(pxEye, auMarkers[u], true, ATTACH_LEFT_EYE + static_cast<s32>(u)))
        {
            TEVRA_FAIL(u == 0 ? "Character has no left eye marker!" : "Character has no right eye marker!");
            TEVRA_DELETE(pxEye);
        }
    }
}

void GLYNT_ClientEntity_Human::DeleteHelmet()
{
    if (!m_pxHelmet)
        return;
    // Detaching comes before deletion so that the body does not keep a pointer to a freed child.
    if (m_pxBody)
        m_pxBody->DetachChildAnimation(m_pxHelmet);
    TEVRA_DELETE(m_pxHelmet);
}

// The old helmet goes first, so a call can also swap helmets or, with NO_HELMET, just remove the
// current one.
void GLYNT_ClientEntity_Human::CreateHelmet()
{
    DeleteHelmet();
    if (!m_pxBody || m_iHelmetType == NO_HELMET)
        return;
    Tevra_Animation* pxHelmet = MakeChild(GLYNT_HelmetAttachment_Table::GetHelmetSkin(m_iHelmetType),
                                          GLYNT_HelmetAttachment_Table::GetHelmetRestAnimation(m_iHelmetType),
                                          GetGuid());
    if (!pxHelmet)
        return;
    if (!m_pxBody->AttachChildAnimationByName(pxHelmet, "helmet", false, ATTACH_HELMET))
    {
        TEVRA_DELETE(pxHelmet);
        return;
    }
    // Stored only once attached, so a helmet that could not be fitted is never remembered.
    m_pxHelmet = pxHelmet;
    // Only types 1 and 2 have glass. It is attached to the helmet instead of the body, and the
    // helmet stays if the glass can't be made.
    const char* pcGlass = m_iHelmetType == 1 ? "ranger_helmet_glass" : (m_iHelmetType == 2 ? "delta_helmet_glass" : nullptr);
    if (pcGlass)
    {
        Tevra_Animation* pxGlass = MakeChild(pcGlass, m_iHelmetType == 1 ? "ranger_helmet_glass_rest" : "delta_helmet_glass_rest",
                                             GetGuid());
        if (pxGlass && !m_pxHelmet->AttachChildAnimationByName(pxGlass, "glass", true, ATTACH_GLASS))
            TEVRA_DELETE(pxGlass);
    }
}

void GLYNT_ClientEntity_Human::UpdateWeaponModel()
{
    // A human on a gun turret shows empty hands: the turret is the weapon.
    const GLYNT_ClientEntity_PhysicalObject* pxVehicle =
        IsRidingVehicle() ? GLYNT_ClientEntity_PhysicalObject::FindEntity(GetVehicleAttachedTo()) : nullptr;
    const s32 iWanted =
        pxVehicle && pxVehicle->GetClassification() == GLYNTEntityClass_GunTurret ? 0 : m_xHandItem.m_iShownType;
    // With no body the wanted type is not recorded, so a later call tries again once a body
    // exists.
    if (iWanted == m_iWeaponModelType || !m_pxBody)
        return;
    const GLYNT_Weapon_Properties* pxProperties =
        GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(iWanted));
    const char* pcSkin = nullptr;
    const char* pcAnimation = nullptr;
    if (pxProperties && pxProperties->m_pxModelProperties)
    {
        pcSkin = pxProperties->m_pxModelProperties->m_pcModelName;
        pcAnimation = pxProperties->m_pxModelProperties->m_pcRestModelName;
    }
    // An empty or unloaded model name counts as no model, which leads to the removal branch below.
    if (pcSkin && (!*pcSkin || !Tevra_Hierarchy_System::FindSkinByName(pcSkin)))
        pcSkin = nullptr;
    if (m_pxWeaponModel)
    {
        if (pcSkin)
        {
            // The same object is reused for the new weapon, so its place in the hand, or its
            // detached state, carries over.
            m_pxWeaponModel->SetSkinByName(pcSkin);
        }
        else
        {
            // A detached model is no longer a child of the body, so there is nothing to unlink
            // before deleting it.
            if (!m_bWeaponDetached)
                m_pxBody->DetachChildAnimation(m_pxWeaponModel);
            TEVRA_DELETE(m_pxWeaponModel);
            m_pxWeaponModel = nullptr;
        }
    }
    else if (pcSkin)
    {
        m_pxWeaponModel = TEVRA_NEW Tevra_Animation(pcSkin);
        m_pxWeaponModel->SetOwnerGuid(GetGuid());
        // While the detached flag is set, a new model stays out of the hand until ReattachWeapon
        // succeeds.
        if (!m_bWeaponDetached && !m_pxBody->AttachChildAnimation(m_pxWeaponModel, HAND_MARKER_HASH, false, ATTACH_WEAPON))
            m_bWeaponDetached = true; // no hand marker: the model is kept but not shown in a hand
    }
    if (m_pxWeaponModel && pcAnimation && Tevra_Hierarchy_System::FindAnimationByName(pcAnimation))
        m_pxWeaponModel->SetPrimaryAnimation(Tevra_HashName(pcAnimation), true, TWEEN, false, 0.0f);
    // Recorded even when no model was made, so a weapon without a loaded model isn't looked up
    // again until the type changes.
    m_iWeaponModelType = iWanted;
}

void GLYNT_ClientEntity_Human::ReattachWeapon()
{
    if (!m_bWeaponDetached || !m_pxWeaponModel || !m_pxBody)
        return;
    // If attaching fails both flags stay as they are, and the next call tries again.
    if (m_pxBody->AttachChildAnimation(m_pxWeaponModel, HAND_MARKER_HASH, false, ATTACH_WEAPON))
    {
        m_bWeaponDetached = false;
        m_bWeaponDropped = false;
    }
}

void GLYNT_ClientEntity_Human::DropWeapon()
{
    if (m_bWeaponDetached || !m_pxWeaponModel || !m_pxBody)
        return;
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    // The hand's place is read before detaching, and is what UpdateDetachedWeapon later uses to
    // position the model.
    const bool bFound = m_pxBody->GetMarkerPoint(HAND_MARKER_HASH, xPosition, xOrientation, true);
    if (!TEVRA_VERIFY(m_pxBody->DetachChildAnimation(m_pxWeaponModel), "Animation wasn't linked"))
        return;
    m_bWeaponDetached = true;
    if (TEVRA_VERIFY(bFound, "Failed to find marker location."))
    {
        m_xDroppedPosition = xPosition;
        m_xDroppedOrientation = xOrientation;
    }
}

void GLYNT_ClientEntity_Human::UpdateDetachedWeapon(f32 fFrameTime)
{
    // A detached model has no parent to place it, so it is updated here directly at the stored
    // position and orientation.
    if (m_bWeaponDetached && !m_bWeaponDropped && m_pxWeaponModel)
        m_pxWeaponModel->Update(m_xDroppedPosition, m_xDroppedOrientation, fFrameTime, 0);
}

void GLYNT_ClientEntity_Human::SetHeldWeapon(s32 iType, bool bFire, f32 fTime)
{
    // Runs before the checks below, so even an outdated or ignored call puts a detached weapon
    // back in the hand.
    ReattachWeapon();
    // Times older than the last update are dropped, so a late call cannot bring back an earlier
    // weapon; an equal time passes.
    if (fTime < m_fLastUpdateTime)
        return;
    // Types 0 to 48 are accepted except the five listed: 24 and 48 pass, while 25 and 49 are
    // ignored.
    if (iType == 25 || iType == 26 || iType == 27 || iType == 33 || iType == 35 || iType < 0 || iType > 48)
        return;
    m_xHandItem.ShowShot(iType, bFire);
}

namespace
{
// The vehicle the human rides, when it has a gun of its own.
GLYNT_ClientEntity_Actor* HumanBody_FindMountedGun(Tevra_Guid uVehicle)
{
    if (uVehicle == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    auto* pxVehicle = dynamic_cast<GLYNT_ClientEntity_Actor*>(Tevra_Entity_Renderable::FindEntity(uVehicle, true));
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    // A successful weapon transform is the test for having a gun; the transform itself is
    // discarded. A vehicle that is not found or is not an actor gives null through the cast.
    return pxVehicle && pxVehicle->GetWeaponTransform(true, xPosition, xOrientation) ? pxVehicle : nullptr;
}
} // namespace

void GLYNT_ClientEntity_Human::NotifyAttack(s32 iWeaponType, bool bPrimaryFire, f32 fTime)
{
    // Counted before the branch, so shots from a mounted gun are included too.
    ++m_uShotsShown;
    if (GLYNT_ClientEntity_Actor* pxGun = HumanBody_FindMountedGun(GetVehicleAttachedTo()))
    {
        pxGun->OnFire(iWeaponType, bPrimaryFire);
        return;
    }
    GLYNT_ClientEntity_Actor::NotifyAttack(iWeaponType, bPrimaryFire, fTime);
}

// Uses the same lookup as NotifyAttack and GetMuzzleTransform, so all three agree on which gun is
// firing.
bool GLYNT_ClientEntity_Human::FiresMountedGun() const
{
    return HumanBody_FindMountedGun(GetVehicleAttachedTo()) != nullptr;
}

bool GLYNT_ClientEntity_Human::GetMuzzleTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation)
{
    if (GLYNT_ClientEntity_Actor* pxGun = HumanBody_FindMountedGun(GetVehicleAttachedTo()))
        return pxGun->GetWeaponTransform(true, rxPosition, rxOrientation);
    if (!TEVRA_VERIFY(m_pxBody, "No body"))
    {
        // Without a body the outputs are still filled, with the human's position and an all-zero
        // matrix, which is no usable rotation. Callers must check the returned false.
        rxPosition = GetPosition();
        rxOrientation = Tevra_Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0);
        return false;
    }
    return m_pxBody->GetMarkerPoint(GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_MUZZLE),
                                    rxPosition, rxOrientation, true);
}

void GLYNT_ClientEntity_Human::EjectShellCase(s32 iWeaponType)
{
    // Compared with a squared distance, so the limit is 15 units: 15 * 15 = 225.
    constexpr f32 SEEN_DISTANCE_SQUARED = 225.0f;
    const GLYNT_Weapon_Properties* pxProperties =
        GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(iWeaponType));
    const u32 uCase =
        pxProperties && pxProperties->m_pxModelProperties ? pxProperties->m_pxModelProperties->m_uShellCaseModel : 0;
    // The negated comparison also rejects a NaN distance, and a camera exactly at the limit sees
    // no case. Returning here also skips the random draws.
    if (uCase == 0 || !m_pxBody ||
        !(GLYNT_Material_System::GetNearestCameraDistanceSquared(GetPosition()) < SEEN_DISTANCE_SQUARED))
        return;
    Tevra_Vector_3 xPort;
    Tevra_Matrix xOrientation;
    const u32 uPort = GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_EJECTION_POINT);
    if (!m_pxBody->GetMarkerPoint(uPort, xPort, xOrientation, true))
        return;
    // The case leaves with the body's velocity spread a little by the secondary stream, plus its own kick.
    const f32 r1 = Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary());
    const f32 r2 = Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary());
    const f32 r3 = Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary());
    // With unit values from 0 to 1 the added kick spans -0.75 to 0.25, 0.75 to 1.25 and -0.25 to
    // 0.25; three draws of 0.5 add (-0.25, 1.0, 0). The kick is not turned by the port's
    // orientation.
    const Tevra_Vector_3 xVelocity =
        GetMovementVelocity() + Tevra_Vector_3(r1 - 0.75f, 0.75f + 0.5f * r2, 0.5f * r3 - 0.25f);
    GLYNT_ClientEntity_EjectedCartridge::Eject(xOrientation, xPort, xVelocity, 0, uCase);
}

// Writes the point only on success, so after false the caller's value is unchanged. A hidden human
// reports no bones.
bool GLYNT_ClientEntity_Human::GetBonePosition(s32 iBone, Tevra_Vector_3* pxPoint)
{
    if (!pxPoint || IsHidden() || !m_pxBody)
        return false;
    Tevra_Vector_3 xBone;
    Tevra_Matrix xRotation;
    // The bone is turned by the body's alignment and then moved by the human's position. With an
    // identity alignment, a bone at (0, 0, 1.5) on a human at (10, 0, 5) gives (10, 0, 6.5).
    if (!m_pxBody->GetBoneTransform(iBone, xBone, xRotation, false))
        return false;
    *pxPoint = m_xBodyAlignment.Transform(xBone) + GetPosition();
    return true;
}
