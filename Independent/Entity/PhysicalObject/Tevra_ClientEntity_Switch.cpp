/*
 * Reads both switch messages along one path, the shared fields first and the sound IDs only for a
 * create, and applies nothing until the whole message has been read. A create silently stores the
 * sounds and the time since use. Each later update is compared with the stored time to decide on
 * the use sound, then replaces it.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Switch.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
using Switch = Tevra_ServerEntity_Switch;
} // namespace

Tevra_ClientEntity_Switch::Tevra_ClientEntity_Switch()
{
    SetClassification(TevraEntityClass_SwitchObject);
}

bool Tevra_ClientEntity_Switch::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    // The client update must be caught before the static object sees it: that class accepts only
    // the 56-byte record and would refuse the switch's longer one.
    if (uId != TEVRA_MSG_CLIENTUPDATE && uId != TEVRA_MSG_SWITCH_CREATE)
        return Tevra_ClientEntity_StaticObject::HandleMessage(pxMessage);

    const bool bCreate = uId == TEVRA_MSG_SWITCH_CREATE;
    if (pxMessage->GetDataSize() != (bCreate ? Switch::CREATE_BYTES : Switch::UPDATE_BYTES))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "switch message of the wrong size"), true;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    Tevra_PhysicalObjectUpdate xRecord;
    xRecord.Read(xReader);
    const f32 fTimeSinceUse = xReader.ReadF32();
    // Read for a create as well, because the sound IDs come after this word.
    const u32 uFlags = xReader.ReadU32();
    u32 auSounds[NUM_SOUNDS] = {};
    if (bCreate)
    {
        for (u32& ruSound : auSounds)
            ruSound = xReader.ReadU32();
    }
    // One test covers all the reads above, including the object record, whose own result is not
    // looked at.
    if (xReader.Failed())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "switch message cut short"), true;

    if (bCreate)
    {
        ApplyCreateMessage(xRecord, fTimeSinceUse, auSounds, pxMessage->GetSentTime());
        return true;
    }
    // Compared before the stored time is overwritten: going from 7.0 to 0.5 plays the sound, going
    // from 0.5 to 0.7 does not. Until a create has supplied the sound IDs they are 0, and
    // PlaySound does nothing.
    if (m_fTimeSinceUse > fTimeSinceUse)
        PlaySound(SOUND_USED);
    m_fTimeSinceUse = fTimeSinceUse;
    if (uFlags & Switch::SWITCH_FLAG_REFUSED)
        PlaySound(SOUND_REFUSED);
    // Applied last, so the sounds above start at the position held before this record.
    ApplyClientUpdate(xRecord, pxMessage->GetSentTime(), true);
    return true;
}

void Tevra_ClientEntity_Switch::ApplyCreateMessage(const Tevra_PhysicalObjectUpdate& xObject, f32 fTimeSinceUse,
                                                   const u32* puSounds, f32 fTime)
{
    // The caller must pass at least NUM_SOUNDS entries.
    for (u32 u = 0; u < NUM_SOUNDS; ++u)
        m_auSoundIDs[u] = puSounds[u];
    m_fTimeSinceUse = fTimeSinceUse;
    ApplyClientUpdate(xObject, fTime, true);
}

void Tevra_ClientEntity_Switch::PlaySound(u32 uIndex)
{
    if (uIndex >= NUM_SOUNDS || m_auSoundIDs[uIndex] == 0)
        return;
    const Tevra_Vector_3 xPosition = GetPosition();
    constexpr f32 fOwnRadius = Tevra_Sound_System::SOUND_DEFAULT_RADIUS;
    Tevra_Sound_System::PlayOneShotSound3D(static_cast<s32>(m_auSoundIDs[uIndex]), &xPosition, fOwnRadius, fOwnRadius,
                                           1.0f, 1.0f);
}
