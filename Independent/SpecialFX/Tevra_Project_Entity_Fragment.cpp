/*
 * Passes requests for fragment pieces and fragment objects on to callbacks held in one shared hook
 * set. A request whose callback is null is dropped without any report to the caller.
 */
#include "Independent/SpecialFX/Tevra_Project_Entity_Fragment.h"

namespace
{
Tevra_Project_Entity_Fragment::Hooks s_xHooks;
} // namespace

void Tevra_Project_Entity_Fragment::SetHooks(const Hooks& xHooks)
{
    // Replaces the whole set, so a caller changing one callback must supply the other again.
    s_xHooks = xHooks;
}

void Tevra_Project_Entity_Fragment::CreatePiece(u32 uFragmentShapeID, const Tevra_Vector_3& xPosition,
                                                const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xVelocity)
{
    if (s_xHooks.pfnCreatePiece)
        s_xHooks.pfnCreatePiece(uFragmentShapeID, xPosition, xOrientation, xVelocity);
}

void Tevra_Project_Entity_Fragment::CreateFragmentObject(u32 uShapeID, u32 uFragmentShapeID,
                                                         const Tevra_Vector_3& xPosition,
                                                         const Tevra_Matrix& xOrientation)
{
    if (s_xHooks.pfnCreateFragmentObject)
        s_xHooks.pfnCreateFragmentObject(uShapeID, uFragmentShapeID, xPosition, xOrientation);
}
