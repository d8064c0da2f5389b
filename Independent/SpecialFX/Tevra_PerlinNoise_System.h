#pragma once
// Gradient noise that repeats every 16 units on each axis, in one, two and three dimensions, with the exact
// derivatives of its value. The tables (a shuffle of 0..15 and 16 random unit gradients, each followed by a copy
// of its first 18 entries so that lattice indices never need wrapping beyond their low four bits) are made once,
// from the engine's main random stream, and kept for the rest of the program.
//
// Each coordinate is offset by 4096 before it is split into its lattice cell and the position in it, so the noise
// is exact for coordinates above -4096; below that the position in the cell turns negative (still defined, no
// longer smooth). The noise is 0 at every lattice point.

#include "Independent/Core/Tevra_Types.h"

class Tevra_PerlinNoise_System
{
public:
    // Builds the tables; reported when they exist already.
    static void Initialise();
    static bool IsInitialised();

    // The value at x; the derivative into pfDerivative when given.
    static f32 Noise1(f32 fX, f32* pfDerivative);
    // The value at (x, y); the gradient (2 floats) into pfGradient when given.
    static f32 Noise2(const f32* pfPoint, f32* pfGradient);
    // The value at (x, y, z); the gradient (3 floats) into pfGradient when given.
    static f32 Noise3(const f32* pfPoint, f32* pfGradient);
};
