#pragma once
// What the fragment system asks of the game: a debris entity for one piece of a broken shape, and the object that
// stands for a shape that breaks as a whole. The game installs the hooks; with none nothing is spawned.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Project_Entity_Fragment
{
public:
    struct Hooks
    {
        void (*pfnCreatePiece)(u32 uFragmentShapeID, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                               const Tevra_Vector_3& xVelocity) = nullptr;
        void (*pfnCreateFragmentObject)(u32 uShapeID, u32 uFragmentShapeID, const Tevra_Vector_3& xPosition,
                                        const Tevra_Matrix& xOrientation) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    static void CreatePiece(u32 uFragmentShapeID, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                            const Tevra_Vector_3& xVelocity);
    static void CreateFragmentObject(u32 uShapeID, u32 uFragmentShapeID, const Tevra_Vector_3& xPosition,
                                     const Tevra_Matrix& xOrientation);
};
