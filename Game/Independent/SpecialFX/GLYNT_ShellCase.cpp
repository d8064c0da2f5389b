/*
 * Builds a spent case from the ejected cartridge class, adding the player it came from and
 * refusing to make one without a kind or a running entity system.
 */
#include "Game/Independent/SpecialFX/GLYNT_ShellCase.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_Entity_System.h"

GLYNT_ShellCase::GLYNT_ShellCase(const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xPosition,
                                 const Tevra_Vector_3& xVelocity, Tevra_Guid uPlayer, u32 uKind)
    : GLYNT_ClientEntity_EjectedCartridge(xOrientation, xPosition, xVelocity, 0, uKind), m_uPlayer(uPlayer)
{
    // This runs after the base constructor, so the given velocity stands whatever that constructor
    // did with it.
    SetVelocity(xVelocity);
}

GLYNT_ShellCase* GLYNT_ShellCase::Eject(const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xPosition,
                                        const Tevra_Vector_3& xVelocity, Tevra_Guid uPlayer, u32 uKind)
{
    if (uKind == 0 || !Tevra_Entity_System::IsInitialised())
        return nullptr;
    return TEVRA_NEW GLYNT_ShellCase(xOrientation, xPosition, xVelocity, uPlayer, uKind);
}
