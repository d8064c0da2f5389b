#pragma once
// Tevra_ServerEntity_SoundController (classification 14): level logic's switch for one placed sound source (a
// phonon, by its ID). The server half holds only the active flag and relays the logic messages to the client
// halves on every machine (Tevra_ClientEntity_SoundController), which switch and trigger the phonon there:
//
//   ACTIVATE (3)    when inactive: active, message 3 to the client halves
//   DEACTIVATE (4)  when active: inactive, message 4 to the client halves
//   TRIGGER (5)     an inactive controller becomes active without telling the client halves (their phonons stay
//                   as they are), then message 5 to the client halves: the phonon plays now
//
// The relayed messages carry no data; they go To the client halves (TEVRA_GUID_CLIENTENTITIES) From the
// controller. Every server controller is in a list by GUID.
//
// Record, after the activatable header:
//   0  s32 version, 0
//   4  u32 phonon ID
// Another version is refused. Saved state, 16 bytes: 2, active, 0, phonon ID.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

constexpr s32 TEVRA_SERVERENTITY_SOUNDCONTROLLER_VERSION_NUMBER = 0;

class Tevra_ServerEntity_SoundController : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr u32 CHUNK_BUFFER_BYTES = 16;

    // Made at run time: a tools GUID, the phonon and the active flag.
    Tevra_ServerEntity_SoundController(u32 uPhononID, bool bActive);
    Tevra_ServerEntity_SoundController(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_SoundController() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    u32 GetPhononID() const { return m_uPhononID; }

    static Tevra_ServerEntity_SoundController* Find(Tevra_Guid uGuid);
    // The first listed controller of the phonon that is not destroy-pending; none when there is none.
    static Tevra_ServerEntity_SoundController* FindByPhonon(u32 uPhononID);

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnTrigger() override;

private:
    void Relay(u16 uMessageId) const;

    u32 m_uPhononID = 0;
};
