#pragma once
// GLYNT_ServerEntity_SurveilanceCamera (classification 0x8024): a placed, shootable camera that a player can look
// through. It is a game static object with a camera view; it never moves, and its create message carries all a
// client needs: its state updates (the static object's, in a burst and then a heartbeat) only let a client that
// lacks its half ask for the create message. Shot to 0 it takes the static object's way (destroyed model or
// removal).
//
// Record (level files and saved games), little-endian:
//   0  s32 version 0
//   4  the camera view (GLYNT_CameraViewRecord.h, 20 bytes): who a player using the camera looks out of
//   24 the game static object's record
// Another version is refused whole.
//
// Create data (GLYNT_MSG_CLIENTCREATE, 96 bytes): the static object's 76 bytes, then the camera view.

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"

class GLYNT_ServerEntity_SurveilanceCamera : public GLYNT_ServerEntity_StaticObject,
                                             public virtual Tevra_ServerEntity_StaticObject,
                                             public virtual Tevra_ServerEntity_PhysicalObject,
                                             public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 OWN_RECORD_BYTES = 24;
    static constexpr u32 CREATE_DATA_BYTES = 96;
    static constexpr u32 LIST_LOG2_BUCKETS = 3;

    explicit GLYNT_ServerEntity_SurveilanceCamera(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_SurveilanceCamera() override;

    // The game factory's maker for classification 0x8024: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    const GLYNT_CameraView& GetCameraView() const { return m_xCameraView; }
    static GLYNT_ServerEntity_SurveilanceCamera* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);

private:
    GLYNT_CameraView m_xCameraView;
    bool m_bListed = false;
};
