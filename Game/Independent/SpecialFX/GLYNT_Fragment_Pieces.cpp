/*
 * Connects the engine's fragment system to the client entities that show a broken object.
 * BreakShape starts a break, and the engine calls back through the installed hooks to have single
 * pieces or a whole animated fragment made. The makers do nothing while the entity system is not
 * initialised, and they keep no pointer to what they create, since each entity frees itself.
 */
#include "Game/Independent/SpecialFX/GLYNT_Fragment_Pieces.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_TimedFragment.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_ClientEntity_EphemeralShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "Independent/SpecialFX/Tevra_Project_Entity_Fragment.h"

void GLYNT_Fragment_Pieces::CreatePiece(u32 uFragmentShapeID, const Tevra_Vector_3& xPosition,
                                        const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xVelocity)
{
    // The piece frees itself when its time is up.
    if (uFragmentShapeID != 0 && Tevra_Entity_System::IsInitialised())
        TEVRA_NEW Tevra_ClientEntity_EphemeralDebris(uFragmentShapeID, xPosition, xOrientation, xVelocity);
}

// The broken shape's ID serves as the animation source and the fragment shape's ID as the skin
// that plays it, so the order of the two matters.
void GLYNT_Fragment_Pieces::CreateFragmentObject(u32 uShapeID, u32 uFragmentShapeID,
                                                 const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    // The shape's own animation played on its animated skin; the fragment frees itself once it has faded.
    if (Tevra_Entity_System::IsInitialised())
        TEVRA_NEW GLYNT_ClientEntity_TimedFragment(uShapeID, uFragmentShapeID, xPosition, xOrientation);
}

void GLYNT_Fragment_Pieces::BreakShape(const Tevra_ShapeInstance& rxInstance)
{
    Tevra_Fragment_System::BreakShapeInstance(&rxInstance, nullptr, BREAK_SPEED);
}

void GLYNT_Fragment_Pieces::Install()
{
    Tevra_Project_Entity_Fragment::Hooks xHooks;
    xHooks.pfnCreatePiece = &CreatePiece;
    xHooks.pfnCreateFragmentObject = &CreateFragmentObject;
    Tevra_Project_Entity_Fragment::SetHooks(xHooks);
}

void GLYNT_Fragment_Pieces::Remove()
{
    // A default set of hooks replaces both makers at once; entities already made are not touched
    // here.
    Tevra_Project_Entity_Fragment::SetHooks(Tevra_Project_Entity_Fragment::Hooks());
}
