/*
 * Applies messages and direct calls to a phonon that is looked up by ID for each operation, so no
 * pointer to it is kept that could go stale. Both constructors list the entity and set its phonon
 * ID before SetActive, which depends on that ID. The list at file scope is shared: the destructor
 * takes the entity out, and Find and VisitAll read it.
 */
#include "Independent/Entity/Sound/Tevra_ClientEntity_SoundController.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_SoundController.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Sound/Tevra_Phonon.h"

namespace
{
Tevra_EntityKindList<Tevra_ClientEntity_SoundController, 4> s_xClientSoundControllers;
} // namespace

Tevra_ClientEntity_SoundController::Tevra_ClientEntity_SoundController(Tevra_Guid uGuid, u32 uPhononID, bool bActive)
    : Tevra_Entity_Client(uGuid), m_uPhononID(uPhononID)
{
    SetClassification(TevraEntityClass_SoundController);
    s_xClientSoundControllers.Add(this);
    SetActive(bActive);
}

Tevra_ClientEntity_SoundController::Tevra_ClientEntity_SoundController(Tevra_Chunk_Stream& rxRecord)
{
    SetClassification(TevraEntityClass_SoundController);
    // Listed before the record is read, so a controller whose record is refused can still be
    // found, with phonon ID 0.
    s_xClientSoundControllers.Add(this);
    bool bActive = true;
    Tevra_ServerEntity_Activatable::ReadHeader(rxRecord, bActive);
    s32 iVersion = 0;
    // Lowest and highest accepted version are the same constant, so exactly one version passes. On
    // failure no phonon is switched.
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, TEVRA_SERVERENTITY_SOUNDCONTROLLER_VERSION_NUMBER,
                                         TEVRA_SERVERENTITY_SOUNDCONTROLLER_VERSION_NUMBER, iVersion,
                                         "unknown sound controller version number"))
        return;
    u32 uPhononID = 0;
    rxRecord >> uPhononID;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    // Must precede SetActive, which would otherwise look up phonon 0.
    m_uPhononID = uPhononID;
    SetActive(bActive);
}

Tevra_ClientEntity_SoundController::~Tevra_ClientEntity_SoundController()
{
    // The list holds bare pointers, so an entity left in it would dangle after destruction.
    s_xClientSoundControllers.Remove(this);
}

Tevra_ClientEntity_SoundController* Tevra_ClientEntity_SoundController::Find(Tevra_Guid uGuid)
{
    return s_xClientSoundControllers.Find(uGuid);
}

// Reports on every failed lookup, so callers just skip their work when they get null.
Tevra_Phonon* Tevra_ClientEntity_SoundController::FindPhonon() const
{
    Tevra_Phonon* pxPhonon = Tevra_Phonon::Find(m_uPhononID);
    if (!pxPhonon)
        Tevra_InputRefusal::Report("Failed to find phonon.\nEntering object mode and saving out the entity file should "
                                   "fix this. (phonon %u, sound controller %u)",
                                   static_cast<unsigned>(m_uPhononID), static_cast<unsigned>(GetGuid()));
    return pxPhonon;
}

bool Tevra_ClientEntity_SoundController::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
        SetActive(true);
        return true;
    case TEVRA_MSG_DEACTIVATE:
        SetActive(false);
        return true;
    case TEVRA_MSG_TRIGGER:
        if (Tevra_Phonon* pxPhonon = FindPhonon())
            pxPhonon->Trigger();
        return true;
    default:
        return Tevra_Entity_Client::HandleMessage(pxMessage);
    }
}

// The state is not stored in the controller; it lives in the phonon. If two controllers name the
// same phonon, the last call wins.
void Tevra_ClientEntity_SoundController::SetActive(bool bActive)
{
    Tevra_Phonon* pxPhonon = FindPhonon();
    if (!pxPhonon)
        return;
    if (bActive)
        pxPhonon->Enable();
    else
        pxPhonon->Disable();
}

// Moves the phonon alone; the entity keeps no position from this call.
void Tevra_ClientEntity_SoundController::SetPosition(const Tevra_Vector_3& xPosition)
{
    if (Tevra_Phonon* pxPhonon = FindPhonon())
        pxPhonon->SetPosition(xPosition);
}

void Tevra_ClientEntity_SoundController::VisitAll(Visitor pfnVisit, void* pUser)
{
    using List = decltype(s_xClientSoundControllers)::List;
    // The visitor is called without a null test, so it must be a valid function; pUser is passed
    // through unchanged.
    for (List::Iterator xIt(&s_xClientSoundControllers.GetList(), true); !xIt.Done(); xIt.Next())
        if (const Tevra_ClientEntity_SoundController* pxEntity = xIt.GetCurrent())
            pfnVisit(*pxEntity, pUser);
}
