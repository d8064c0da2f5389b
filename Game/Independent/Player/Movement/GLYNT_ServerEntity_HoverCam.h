#pragma once
// GLYNT_ServerEntity_HoverCam: the host's hover camera, steered by the movement commands of the player who
// operates it. It has no posture, no zoom and no actions: it keeps posture 0 and reacts only to movement and
// orientation. Its body is moved by the ordinary dynamics update.

#include "Game/Independent/Player/Movement/GLYNT_NetworkFPSHoverCam.h"

constexpr u16 GLYNTEntityClass_HoverCam = 0x8027;

class GLYNT_ServerEntity_HoverCam : public GLYNT_ServerEntity_NetworkFPSHoverCam
{
public:
    explicit GLYNT_ServerEntity_HoverCam(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    bool CanChangePosture(s32 /*iPosture*/) override { return false; }
    void ChangePosture(s32 /*iPosture*/) override {}
    void SetZoomed(bool /*bZoomed*/) override {}
    void ProcessCommandActions(const GLYNT_PlayerCommand& /*xCommand*/) override {}
};
