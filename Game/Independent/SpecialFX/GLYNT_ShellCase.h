#pragma once
// GLYNT_ShellCase: the spent case the first-person weapon view throws out of its ejection port for each shot of a
// weapon that throws cases. It is an ejected cartridge (it flies, tumbles, tinks, lies and goes as every case does)
// whose flight the weapon view works out itself: it leaves with the velocity given. The case's kind is the hash of
// its model's shape.

#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_EjectedCartridge.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_ShellCase : public GLYNT_ClientEntity_EjectedCartridge
{
public:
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
