#pragma once
// GLYNT_ServerEntity_VolumeTriggerProgressBar (classification 0x8025): fires once placed players have spent its
// duration inside its volume (leaving pauses the count, coming back resumes it), and meanwhile shows the progress
// display (GLYNT_ProgressDisplay) on the machine of the player inside. The first frame inside starts the display,
// later frames count; a duration of 0 completes on the second frame inside without dividing by it. The trigger that
// last started the display owns it; another one that starts takes it over and the first keeps counting.
//
// Record: the game advanced volume trigger's record, then u32 version (999 written; above 999 is reported and read
// all the same), the settings of GLYNT_ProgressSettings in their order (visible and show text as u32, low byte),
// then three chunk strings: the background, bar and frame textures. Saved state: the same with version 999 (the
// game advanced volume trigger's size + 104 + the three strings).

#include "Game/Independent/Entity/Intangible/GLYNT_ProgressDisplay.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"

class GLYNT_ServerEntity_VolumeTriggerProgressBar : public GLYNT_ServerEntity_AdvancedVolumeTrigger
{
public:
    static constexpr u32 CURRENT_VERSION = 999;
    static constexpr f32 SEND_SECONDS = 0.1f;

    GLYNT_ServerEntity_VolumeTriggerProgressBar(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    bool IsVolumeOccupied() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    const GLYNT_ProgressSettings& GetSettings() const { return m_xSettings; }
    f32 GetProgress() const { return m_fProgress; }
    f32 GetRemaining() const { return m_fRemaining; }
    bool IsShowing() const { return m_bShowing; }

    // The host's word to a player's machine that is not this one; installed by the game's start-up.
    using DisplaySender = void (*)(Tevra_Guid uPlayer, const GLYNT_ProgressDisplayMessage& xMessage);
    static void SetDisplaySender(DisplaySender pfnSender);

private:
    bool ReadOwn(Tevra_Chunk_Stream& rxRecord);
    void WriteOwn(Tevra_Chunk_Stream& rxStream) const;
    // The display of the player inside: this machine's directly, another's by message.
    void Show(u8 uEvent);

    GLYNT_ProgressSettings m_xSettings;
    f32 m_fRemaining = 0.0f;
    f32 m_fProgress = 0.0f;
    bool m_bFirstEntry = true;
    bool m_bShowing = false;
    Tevra_Guid m_uInside = TEVRA_GUID_UNREGISTERED;
    f32 m_fSendTimer = 0.0f;
};
