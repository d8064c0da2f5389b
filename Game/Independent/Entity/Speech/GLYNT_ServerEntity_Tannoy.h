#pragma once
// GLYNT_ServerEntity_Tannoy (classification 0x800A): the server half of a loudspeaker. It holds the settings and
// whether it is on; only its client halves (GLYNT_ClientEntity_Tannoy) touch sound. Records in
// GLYNT_TannoyRecords.h.
//
//   TEVRA_MSG_ACTIVATE (3)     when off: on. A conversation that switches it on is remembered for the update
//                              that tells the client halves whom to report to, then forgotten.
//   TEVRA_MSG_DEACTIVATE (4)   when on: off. Each switch sends one client update.
//   TEVRA_MSG_REQUESTCREATE    the create message, to the asking machine.
//   GLYNT_MSG_DIALOGUE_STATUS  a client half's report on this machine: passed on to the conversation named in it,
//                              From the loudspeaker. Only this machine's own client halves report, and only a
//                              conversation is told: another machine's report, or one naming anything else, is
//                              refused with the report of remote input.
//
// Only this machine's level logic switches it: another machine's switch is refused by the sender check.

#include "Game/Independent/Entity/Speech/GLYNT_TannoyRecords.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class GLYNT_ServerEntity_Tannoy : public Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 1;
    static constexpr u32 CHUNK_BUFFER_BYTES = 44;
    static constexpr f32 CREATE_VOLUME_SCALE = 0.8f;

    explicit GLYNT_ServerEntity_Tannoy(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_Tannoy() override;

    // The game factory's maker for classification 0x800A: none when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    // The create message to one machine's player (999, every client, is refused: it is sent guaranteed).
    void WriteCreateMessage(Tevra_Guid uReceiver) const;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    bool IsOn() const { return m_bOn; }
    bool IsSwitchedOnByConversation() const { return m_bByConversation; }
    const GLYNT_Tannoy_Settings& GetSettings() const { return m_xSettings; }

    static GLYNT_ServerEntity_Tannoy* FindEntity(Tevra_Guid uGuid);

private:
    void Switch(bool bOn);
    void PassOnStatus(const Tevra_Message& xMessage);

    GLYNT_Tannoy_Settings m_xSettings;
    bool m_bOn = false;
    bool m_bByConversation = false;
    Tevra_Guid m_uConversation = TEVRA_GUID_UNREGISTERED;
};
