#pragma once
// What a breaking object throws off: the engine's fragment system names the pieces of a broken shape and where they
// start, and the game makes each a piece of debris on this machine alone (Tevra_ClientEntity_EphemeralDebris: it
// tumbles, falls, bounces off the level, fades and goes by itself). A shape that breaks as a whole leaves a timed
// fragment where the object stood: its animated skin playing its animation, then fading (GLYNT_ClientEntity_TimedFragment).
//
// Install() gives the engine these makers, Remove() takes them back; the game's start-up hands BreakShape to the
// level's static objects.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_ShapeInstance;

namespace GLYNT_Fragment_Pieces
{
// How fast the pieces of a static object fly apart (the fragment system's speed: the pieces leave at about twice
// this, outwards from the object's middle).
constexpr f32 BREAK_SPEED = 1.5f;

void CreatePiece(u32 uFragmentShapeID, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                 const Tevra_Vector_3& xVelocity);
void CreateFragmentObject(u32 uShapeID, u32 uFragmentShapeID, const Tevra_Vector_3& xPosition,
                          const Tevra_Matrix& xOrientation);
// A static object's shape breaking where it stands.
void BreakShape(const Tevra_ShapeInstance& rxInstance);

void Install();
void Remove();
} // namespace GLYNT_Fragment_Pieces
