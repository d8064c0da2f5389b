#pragma once
// GLYNT_ShellCase: a spent cartridge case thrown out of a weapon's ejection port. It lives on this machine alone
// (no server half, no traffic): it flies from the port with the speed it was given, tumbles about the axis its
// ejection gives it (the port's orientation applied to (2, -1, -1), plus its starting velocity), falls, bounces
// off the level, comes to rest and fades in its last second; then it goes by itself.
//
// The first-person weapon view ejects one for each shot of a weapon that throws cases; the case's kind is the
// hash of its model's shape.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Entity/Tevra_ClientEntity_EphemeralShape.h"

class GLYNT_ShellCase : public Tevra_ClientEntity_EphemeralShape
{
public:
    static constexpr f32 LIFETIME = 3.0f;

    GLYNT_ShellCase(const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xVelocity,
                    Tevra_Guid uPlayer, u32 uKind);

    // Makes one in the entity system's tracked memory (it frees itself when its time is up); null for kind 0 or
    // where no client entities run.
    static GLYNT_ShellCase* Eject(const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xPosition,
                                  const Tevra_Vector_3& xVelocity, Tevra_Guid uPlayer, u32 uKind);

    // The player whose weapon threw it.
    Tevra_Guid GetPlayer() const { return m_uPlayer; }
    u32 GetKind() const { return GetShapeID(); }

private:
    Tevra_Guid m_uPlayer;
};
