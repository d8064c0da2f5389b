/*
 * Decides whether a player's notice that he starts or stops treating another player is to be
 * believed, and remembers who treats whom. Vouch checks the message and its sender, tests the
 * reach for a start, and keeps the pair in a fixed table shared by the whole program. GetPatient
 * reads that table and Reset empties it. A medic has at most one patient at a time.
 */
#include "Game/Independent/Player/Server/GLYNT_MedicNotice.h"

#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// An unregistered medic guid marks a free place.
struct MedicTreatment
{
    Tevra_Guid uMedic = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid uPatient = TEVRA_GUID_UNREGISTERED;
};

MedicTreatment s_axMedicTreatments[GLYNT_MedicNotice::MAX_MEDICS];

// Asked for the unregistered guid, it finds the first free place, which is how Vouch gets one for
// a new medic.
MedicTreatment* FindMedicTreatment(Tevra_Guid uMedic)
{
    for (MedicTreatment& rxTreatment : s_axMedicTreatments)
        if (rxTreatment.uMedic == uMedic)
            return &rxTreatment;
    return nullptr;
}

bool IsTreatingInReach(Tevra_Guid uMedic, Tevra_Guid uPatient)
{
    const GLYNT_ServerEntity_Actor* pxMedic = GLYNT_ServerEntity_Actor::FindActor(uMedic);
    const GLYNT_ServerEntity_Actor* pxPatient = GLYNT_ServerEntity_Actor::FindActor(uPatient);
    // Both must be existing players, and a medic cannot treat himself.
    if (!pxMedic || !pxPatient || uMedic == uPatient || pxMedic->GetClassification() != GLYNTEntityClass_Player ||
        pxPatient->GetClassification() != GLYNTEntityClass_Player)
        return false;
    const auto* pxInventory = dynamic_cast<const GLYNT_ServerInventory_System*>(pxMedic->GetServerInventory());
    if (!pxInventory || pxInventory->GetCurrentWeapon() != GLYNT_WEAPON_SYRINGE)
        return false;
    // Squared lengths are compared, so no square root is needed; a distance equal to the reach
    // still counts.
    const f32 fReach = GLYNT_MedicNotice::TREAT_REACH + GLYNT_MedicNotice::BODY_ALLOWANCE;
    return (pxMedic->Tevra_ServerEntity_PhysicalObject::GetPosition() -
            pxPatient->Tevra_ServerEntity_PhysicalObject::GetPosition())
               .MagnitudeSquared() <= fReach * fReach;
}
} // namespace

// Gives -1 for a message that is no medic notice, 0 for a refused one and 1 for one that holds.
// The 4 bytes of data name the medic, while the message's From names the patient.
s32 GLYNT_MedicNotice::Vouch(const Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return -1;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_INVENTORY_MEDIC_START && uId != GLYNT_MSG_INVENTORY_MEDIC_STOP)
        return -1;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    const Tevra_Guid uMedic = xReader.ReadU32();
    // The comma drops the result of the report, so that the caller gets 0.
    if (xReader.Failed() || pxMessage->GetDataSize() != 4)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size."), 0;
    // From holds the patient here, so the medic named in the data is checked against the machine
    // that sent the message.
    if (!Tevra_Network_SenderCheck::IsSenderPlayer(*pxMessage, uMedic))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "a medic's notice names another machine's medic"), 0;
    const Tevra_Guid uPatient = pxMessage->GetFrom();
    MedicTreatment* pxTreatment = FindMedicTreatment(uMedic);
    if (uId == GLYNT_MSG_INVENTORY_MEDIC_STOP)
    {
        // A stop must name the patient on record. Reach and weapon are not tested, so a medic who
        // has moved off or changed weapon can still stop.
        if (!pxTreatment || pxTreatment->uPatient != uPatient)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "a medic stops treating a patient he is not treating"), 0;
        *pxTreatment = MedicTreatment();
        return 1;
    }
    if (!IsTreatingInReach(uMedic, uPatient))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "a medic starts treating a patient out of his reach"), 0;
    // A medic already in the table keeps his place, and a new start replaces his patient without a
    // stop in between.
    if (!pxTreatment)
        pxTreatment = FindMedicTreatment(TEVRA_GUID_UNREGISTERED);
    // More medics than places: the oldest place is reused, so a stop of the medic it held is then refused.
    if (!pxTreatment)
        pxTreatment = &s_axMedicTreatments[0];
    pxTreatment->uMedic = uMedic;
    pxTreatment->uPatient = uPatient;
    return 1;
}

void GLYNT_MedicNotice::Reset()
{
    for (MedicTreatment& rxTreatment : s_axMedicTreatments)
        rxTreatment = MedicTreatment();
}

Tevra_Guid GLYNT_MedicNotice::GetPatient(Tevra_Guid uMedic)
{
    // The unregistered guid is turned away first, because it would match a free place.
    const MedicTreatment* pxTreatment = uMedic != TEVRA_GUID_UNREGISTERED ? FindMedicTreatment(uMedic) : nullptr;
    return pxTreatment ? pxTreatment->uPatient : TEVRA_GUID_UNREGISTERED;
}
