/*
 * Passes level logic's activate, deactivate and trigger events for one sound source on to the
 * client halves, and keeps a file-wide list that finds controllers by GUID or phonon ID.
 * HandleMessage deals with triggers itself and leaves other messages to
 * Tevra_ServerEntity_Activatable; the activation hooks and OnTrigger all end in Relay. Both
 * constructors add the controller to the list and the destructor removes it.
 */
#include "Independent/Entity/Sound/Tevra_ServerEntity_SoundController.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
Tevra_EntityKindList<Tevra_ServerEntity_SoundController, 2> s_xServerSoundControllers;
} // namespace

Tevra_ServerEntity_SoundController::Tevra_ServerEntity_SoundController(u32 uPhononID, bool bActive)
    : Tevra_Entity_Server(Tevra_Entity_System::NextToolsGuid(), TevraEntityClass_SoundController),
      Tevra_ServerEntity_Activatable(), m_uPhononID(uPhononID)
{
    // SetActive changes the flag without a relay, so the client halves are not told of this
    // starting state.
    SetActive(bActive);
    s_xServerSoundControllers.Add(this);
}

Tevra_ServerEntity_SoundController::Tevra_ServerEntity_SoundController(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_SoundController), Tevra_ServerEntity_Activatable(rxRecord)
{
    // Listed before the record is read, so a refused controller is in the list too, with phonon ID
    // 0, and the destructor's Remove has an entry to match on every path.
    s_xServerSoundControllers.Add(this);
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, TEVRA_SERVERENTITY_SOUNDCONTROLLER_VERSION_NUMBER,
                                         TEVRA_SERVERENTITY_SOUNDCONTROLLER_VERSION_NUMBER, iVersion,
                                         "unknown sound controller version number"))
        return;
    u32 uPhononID = 0;
    rxRecord >> uPhononID;
    if (!Tevra_EntityRecord::IsRefused(rxRecord))
        m_uPhononID = uPhononID;
}

Tevra_ServerEntity_SoundController::~Tevra_ServerEntity_SoundController()
{
    // Without this the list would keep a pointer to a dead object, which Find and FindByPhonon
    // could hand out.
    s_xServerSoundControllers.Remove(this);
}

Tevra_ServerEntity_SoundController* Tevra_ServerEntity_SoundController::Find(Tevra_Guid uGuid)
{
    return s_xServerSoundControllers.Find(uGuid);
}

// Walks the list from one end to the other, as it is keyed by GUID and not by phonon. Nothing here
// stops two controllers from sharing a phonon; the first match wins.
Tevra_ServerEntity_SoundController* Tevra_ServerEntity_SoundController::FindByPhonon(u32 uPhononID)
{
    using List = decltype(s_xServerSoundControllers)::List;
    for (List::Iterator xIt(&s_xServerSoundControllers.GetList(), true); !xIt.Done(); xIt.Next())
    {
        Tevra_ServerEntity_SoundController* pxController = xIt.GetCurrent();
        // Skipping a controller that waits for destruction lets a later one for the same phonon be
        // found.
        if (pxController && pxController->m_uPhononID == uPhononID && !pxController->IsDestroyPending())
            return pxController;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_SoundController::HandleMessage
//   A trigger reaches an inactive controller too: it becomes active quietly (the client halves' phonons keep their
//   enabled flags) and plays the phonon once.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_SoundController::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    // A controller about to be destroyed reports the message as handled but changes and relays
    // nothing.
    if (IsDestroyPending())
        return true;
    if (pxMessage->GetMessageId() == TEVRA_MSG_TRIGGER)
    {
        // This branch does not go through the base's HandleMessage, so the sender has to be tested
        // here. A sender that is turned away still counts as handled.
        if (!AcceptsSender(*pxMessage))
            return true;
        // Calling OnActivate here instead would also relay ACTIVATE and so switch the phonons on.
        SetActive(true);
        OnTrigger();
        return true;
    }
    return Tevra_ServerEntity_Activatable::HandleMessage(pxMessage);
}

void Tevra_ServerEntity_SoundController::OnActivate()
{
    Tevra_ServerEntity_Activatable::OnActivate();
    Relay(TEVRA_MSG_ACTIVATE);
}

void Tevra_ServerEntity_SoundController::OnDeactivate()
{
    Tevra_ServerEntity_Activatable::OnDeactivate();
    Relay(TEVRA_MSG_DEACTIVATE);
}

void Tevra_ServerEntity_SoundController::OnTrigger()
{
    Relay(TEVRA_MSG_TRIGGER);
}

// The message has no data: its ID tells the client halves what to do, and the From GUID tells
// which controller it concerns.
void Tevra_ServerEntity_SoundController::Relay(u16 uMessageId) const
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, GetClassification());
    if (!pxMessage)
        return;
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void Tevra_ServerEntity_SoundController::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    // Two values after the activatable's own two make the 16 bytes of CHUNK_BUFFER_BYTES; a new
    // field has to raise that constant as well.
    rxCursor << TEVRA_SERVERENTITY_SOUNDCONTROLLER_VERSION_NUMBER << m_uPhononID;
}
