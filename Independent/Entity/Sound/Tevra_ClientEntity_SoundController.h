#pragma once
// Tevra_ClientEntity_SoundController (classification 14): the client half of a sound controller, on every machine.
// It takes the messages its server half relays and applies them to the phonon with its ID, looked up each time:
//
//   ACTIVATE (3)    the phonon enabled
//   DEACTIVATE (4)  the phonon disabled
//   TRIGGER (5)     the phonon's next play due now (Tevra_Phonon::Trigger), enabled or not
//
// A phonon the level lacks is reported; the message still counts as handled and the controller goes on. It is made
// from the same level record as the server half (Tevra_ServerEntity_SoundController.h): the activatable header's
// active flag enables or disables the phonon at once. Cutscenes switch and move the phonon through SetActive and
// SetPosition. Every client controller is in a list by GUID.

#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Client.h"

class Tevra_Chunk_Stream;
class Tevra_Phonon;

class Tevra_ClientEntity_SoundController : public Tevra_Entity_Client
{
public:
    // Made at run time: the GUID, the phonon and whether it is enabled now.
    Tevra_ClientEntity_SoundController(Tevra_Guid uGuid, u32 uPhononID, bool bActive);
    // From the level record, with the pending client GUID.
    explicit Tevra_ClientEntity_SoundController(Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ClientEntity_SoundController() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;

    void SetActive(bool bActive);
    void SetPosition(const Tevra_Vector_3& xPosition);

    u32 GetPhononID() const { return m_uPhononID; }

    static Tevra_ClientEntity_SoundController* Find(Tevra_Guid uGuid);

    // Every listed one in turn (reports and diagnostics).
    using Visitor = void (*)(const Tevra_ClientEntity_SoundController& rxEntity, void* pUser);
    static void VisitAll(Visitor pfnVisit, void* pUser);

private:
    // The phonon, or none after the report.
    Tevra_Phonon* FindPhonon() const;

    u32 m_uPhononID = 0;
};
