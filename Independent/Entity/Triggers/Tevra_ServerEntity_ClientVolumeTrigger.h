#pragma once
// Tevra_ServerEntity_ClientVolumeTrigger: a volume trigger evaluated on each client against that machine's
// cameras (Tevra_ClientEntity_ClientVolumeTrigger). The server half does nothing each frame: it relays ACTIVATE
// and DEACTIVATE to its client halves (no data, To the client entities, From its GUID), and each client half then
// sends its own blocks on its machine. DESTRUCT only clears its active flag.
//
// Record: the advanced volume trigger's, then s32 version 0. Saved state: the advanced kind's, then s32 0.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_AdvancedVolumeTrigger.h"

class Tevra_ServerEntity_ClientVolumeTrigger : public Tevra_ServerEntity_AdvancedVolumeTrigger
{
public:
    static constexpr s32 CURRENT_VERSION = 0;

    Tevra_ServerEntity_ClientVolumeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override {}

    u32 GetChunkBufferSize() const override { return Tevra_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + 4; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnTrigger() override {}
    void OnUnTrigger() override {}
    void OnDestruct() override {}

private:
    void TellClients(u16 uMessageId) const;
};
