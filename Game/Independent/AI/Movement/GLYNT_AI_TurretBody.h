#pragma once
// GLYNT_AI_TurretBody: what the turret movement turns on a gun turret. The turret keeps its gun's own yaw and
// pitch beside the body (radians, in the turret's base frame; the pitch in the turret's own sign, the negative of
// the AI's pitch, so positive downwards), and the limits they stay within: the yaw runs from 2 pi minus the first
// yaw limit round to the second, the pitch from minus the second pitch limit to the first. The gun-turret entity
// answers it; tests use stand-ins.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_AI_TurretBody
{
public:
    virtual ~GLYNT_AI_TurretBody() = default;

    virtual f32 GetTurretYaw() const = 0;
    virtual f32 GetTurretPitch() const = 0;
    virtual void SetTurretYaw(f32 fYaw) = 0;
    virtual void SetTurretPitch(f32 fPitch) = 0;
    // Limit 0 is the first, 1 the second.
    virtual f32 GetYawLimit(u32 uIndex) const = 0;
    virtual f32 GetPitchLimit(u32 uIndex) const = 0;
};
