#pragma once
// GLYNT_ServerEntity_HoverCam (classification 0x8027): the host's hover camera, a small flying camera that a player
// launches in front of himself and steers with his own movement and look commands while his view shows what it
// sees. It is a game physical object (health, damage, create requests, the listed objects a joining player is told
// of) with the hover camera's movement half: no posture, no zoom, no actions, only movement and orientation, and
// only from the player who operates it. Its body is moved by the ordinary dynamics update.
//
// It streams its place and heading to the client halves continuously (GLYNT_HoverCamRecords.h); its create message
// carries 4 bytes that mean nothing (the first update places the camera).
//
// Record (level files and saved games), little-endian:
//   0  s32 version 0
//   4  the camera view (GLYNT_CameraViewRecord.h, 20 bytes)
//   24 the game physical object's record
// Another version is refused whole.

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Player/Movement/GLYNT_NetworkFPSHoverCam.h"

class GLYNT_ServerEntity_HoverCam : public GLYNT_ServerEntity_PhysicalObject,
                                    public GLYNT_ServerEntity_NetworkFPSHoverCam,
                                    public virtual Tevra_ServerEntity_PhysicalObject,
                                    public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 OWN_RECORD_BYTES = 24;
    static constexpr u32 CREATE_DATA_BYTES = 4;
    static constexpr s32 BOX_KIND = 8;
    static constexpr const char* MODEL = "objects/SurveilanceCamera/SurveilanceCamera.TVX";

    // Built at the place, facing the orientation's way; every client is told of it.
    explicit GLYNT_ServerEntity_HoverCam(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                         const Tevra_Vector_3& xPosition = Tevra_Vector_3(),
                                         const Tevra_Matrix& xOrientation = Tevra_Matrix());
    ~GLYNT_ServerEntity_HoverCam() override;

    // The game factory's maker for classification 0x8027: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool CanChangePosture(s32 /*iPosture*/) override { return false; }
    void ChangePosture(s32 /*iPosture*/) override {}
    void SetZoomed(bool /*bZoomed*/) override {}
    void ProcessCommandActions(const GLYNT_PlayerCommand& /*xCommand*/) override {}
    Tevra_Dynamic_Object* GetDynamicObject() const override { return GetDynamicsBlock(); }

    // The operator's commands, then the game physical object's messages (create requests among them).
    bool HandleMessage(Tevra_Message* pxMessage) override;
    using GLYNT_ServerEntity_PhysicalObject::ApplyDamage;
    // A destroyed camera takes no more damage.
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override;
    void Update() override;
    void SendClientUpdate() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    const GLYNT_CameraView& GetCameraView() const { return m_xCameraView; }
    // The update record of the present state.
    void FillUpdate(struct GLYNT_HoverCam_UpdateData& rxData) const;

private:
    GLYNT_CameraView m_xCameraView;
};
