#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"

#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
constexpr u32 PERIOD = 16;
constexpr u32 TABLE_SIZE = 2 * PERIOD + 2;

s32 s_aiPermutation[TABLE_SIZE] = {};
Tevra_Vector_3 s_axGradients[TABLE_SIZE];
bool s_bNoiseInitialised = false;

// One coordinate's lattice cell (its low four bits) and position in the cell. Coordinates too large for an integer
// (or not a number) are first brought into one period, which the noise repeats anyway.
struct Cell
{
    s32 iIndex;
    f32 fPosition;
};

Cell CellOf(f32 fCoordinate)
{
    f32 fShifted = fCoordinate + 4096.0f;
    if (!(fShifted > -2147483520.0f && fShifted < 2147483520.0f))
    {
        fShifted = std::fmod(fShifted, static_cast<f32>(PERIOD));
        if (!(fShifted >= 0.0f))
            fShifted = fShifted < 0.0f ? fShifted + static_cast<f32>(PERIOD) : 0.0f;
    }
    const s32 iWhole = static_cast<s32>(fShifted);
    return {iWhole & static_cast<s32>(PERIOD - 1), fShifted - static_cast<f32>(iWhole)};
}

f32 Fade(f32 fT)
{
    return fT * fT * (3.0f - 2.0f * fT);
}

f32 FadeSlope(f32 fT)
{
    return 6.0f * fT * (1.0f - fT);
}

bool CheckInitialised()
{
    return TEVRA_VERIFY(s_bNoiseInitialised, "Noise system not initialised");
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PerlinNoise_System::Initialise
//   The shuffle swaps each place from 15 down to 1 with any of the 16 places.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PerlinNoise_System::Initialise()
{
    if (!TEVRA_VERIFY(!s_bNoiseInitialised, "Noise system already initialised"))
        return;
    s_bNoiseInitialised = true;
    for (u32 u = 0; u < PERIOD; ++u)
    {
        s_aiPermutation[u] = static_cast<s32>(u);
        s_axGradients[u] = Tevra_Maths::RandomUnitVector();
    }
    for (u32 u = PERIOD - 1; u >= 1; --u)
    {
        const u32 uOther = (Tevra_Random::Next() >> 1) & (PERIOD - 1);
        const s32 iSwap = s_aiPermutation[u];
        s_aiPermutation[u] = s_aiPermutation[uOther];
        s_aiPermutation[uOther] = iSwap;
    }
    for (u32 u = 0; u < PERIOD + 2; ++u)
    {
        s_aiPermutation[PERIOD + u] = s_aiPermutation[u];
        s_axGradients[PERIOD + u] = s_axGradients[u];
    }
}

bool Tevra_PerlinNoise_System::IsInitialised()
{
    return s_bNoiseInitialised;
}

f32 Tevra_PerlinNoise_System::Noise1(f32 fX, f32* pfDerivative)
{
    CheckInitialised();
    const Cell xCell = CellOf(fX);
    const f32 fF = xCell.fPosition;
    const f32 fG0 = s_axGradients[s_aiPermutation[xCell.iIndex]].x;
    const f32 fG1 = s_axGradients[s_aiPermutation[xCell.iIndex + 1]].x;
    const f32 fA = fG0 * fF;
    const f32 fB = fG1 * (fF - 1.0f);
    const f32 fS = Fade(fF);
    if (pfDerivative)
        *pfDerivative = fG0 + FadeSlope(fF) * (fB - fA) + fS * (fG1 - fG0);
    return fA + fS * (fB - fA);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PerlinNoise_System::Noise2
//   Corner (cx, cy) contributes its gradient's dot product with the offset from that corner; the four blend along
//   x, then along y.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_PerlinNoise_System::Noise2(const f32* pfPoint, f32* pfGradient)
{
    CheckInitialised();
    const Cell xCellX = CellOf(pfPoint[0]);
    const Cell xCellY = CellOf(pfPoint[1]);
    const f32 fFX = xCellX.fPosition;
    const f32 fFY = xCellY.fPosition;
    const s32 iA = s_aiPermutation[xCellX.iIndex];
    const s32 iB = s_aiPermutation[xCellX.iIndex + 1];
    const Tevra_Vector_3* const apxCorner[2][2] = {
        {&s_axGradients[s_aiPermutation[iA + xCellY.iIndex]], &s_axGradients[s_aiPermutation[iB + xCellY.iIndex]]},
        {&s_axGradients[s_aiPermutation[iA + xCellY.iIndex + 1]],
         &s_axGradients[s_aiPermutation[iB + xCellY.iIndex + 1]]}};

    f32 afValue[2][2];
    for (u32 uY = 0; uY < 2; ++uY)
        for (u32 uX = 0; uX < 2; ++uX)
            afValue[uY][uX] = apxCorner[uY][uX]->x * (fFX - static_cast<f32>(uX)) +
                              apxCorner[uY][uX]->y * (fFY - static_cast<f32>(uY));
    const f32 fSX = Fade(fFX);
    const f32 fSY = Fade(fFY);
    const f32 fLow = afValue[0][0] + fSX * (afValue[0][1] - afValue[0][0]);
    const f32 fHigh = afValue[1][0] + fSX * (afValue[1][1] - afValue[1][0]);
    if (pfGradient)
    {
        const f32 fDSX = FadeSlope(fFX);
        const f32 fDSY = FadeSlope(fFY);
        f32 afRow[2][2];
        for (u32 uY = 0; uY < 2; ++uY)
        {
            const Tevra_Vector_3& rxG0 = *apxCorner[uY][0];
            const Tevra_Vector_3& rxG1 = *apxCorner[uY][1];
            // d/dx and d/dy of the row's blend along x.
            afRow[uY][0] = rxG0.x + fSX * (rxG1.x - rxG0.x) + fDSX * (afValue[uY][1] - afValue[uY][0]);
            afRow[uY][1] = rxG0.y + fSX * (rxG1.y - rxG0.y);
        }
        pfGradient[0] = afRow[0][0] + fSY * (afRow[1][0] - afRow[0][0]);
        pfGradient[1] = afRow[0][1] + fSY * (afRow[1][1] - afRow[0][1]) + fDSY * (fHigh - fLow);
    }
    return fLow + fSY * (fHigh - fLow);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PerlinNoise_System::Noise3
//   The z index is added to the hashed (x, y) pair directly, without a further permutation.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_PerlinNoise_System::Noise3(const f32* pfPoint, f32* pfGradient)
{
    CheckInitialised();
    const Cell axCells[3] = {CellOf(pfPoint[0]), CellOf(pfPoint[1]), CellOf(pfPoint[2])};
    const f32 afF[3] = {axCells[0].fPosition, axCells[1].fPosition, axCells[2].fPosition};
    const s32 iA = s_aiPermutation[axCells[0].iIndex];
    const s32 iB = s_aiPermutation[axCells[0].iIndex + 1];
    const s32 iY = axCells[1].iIndex;
    // The hashed pair of each (cx, cy): AA, BA, AB, BB.
    const s32 aiPair[2][2] = {{s_aiPermutation[iA + iY], s_aiPermutation[iB + iY]},
                              {s_aiPermutation[iA + iY + 1], s_aiPermutation[iB + iY + 1]}};

    // Corner values and gradients, indexed [cz][cy][cx].
    f32 afValue[2][2][2];
    const Tevra_Vector_3* apxG[2][2][2];
    for (u32 uZ = 0; uZ < 2; ++uZ)
        for (u32 uY = 0; uY < 2; ++uY)
            for (u32 uX = 0; uX < 2; ++uX)
            {
                const Tevra_Vector_3& rxG = s_axGradients[aiPair[uY][uX] + axCells[2].iIndex + static_cast<s32>(uZ)];
                apxG[uZ][uY][uX] = &rxG;
                afValue[uZ][uY][uX] = rxG.x * (afF[0] - static_cast<f32>(uX)) + rxG.y * (afF[1] - static_cast<f32>(uY)) +
                                      rxG.z * (afF[2] - static_cast<f32>(uZ));
            }
    const f32 afS[3] = {Fade(afF[0]), Fade(afF[1]), Fade(afF[2])};
    const f32 afDS[3] = {FadeSlope(afF[0]), FadeSlope(afF[1]), FadeSlope(afF[2])};

    // The value is the sum over corners of weight x value, each weight a product of (1 - s) or s per axis; its
    // gradient adds the weights' slopes times the values to the weights times the corners' gradients.
    f32 fValue = 0.0f;
    f32 afGradient[3] = {};
    for (u32 uZ = 0; uZ < 2; ++uZ)
        for (u32 uY = 0; uY < 2; ++uY)
            for (u32 uX = 0; uX < 2; ++uX)
            {
                const f32 fWX = uX ? afS[0] : 1.0f - afS[0];
                const f32 fWY = uY ? afS[1] : 1.0f - afS[1];
                const f32 fWZ = uZ ? afS[2] : 1.0f - afS[2];
                const f32 fDWX = uX ? afDS[0] : -afDS[0];
                const f32 fDWY = uY ? afDS[1] : -afDS[1];
                const f32 fDWZ = uZ ? afDS[2] : -afDS[2];
                const f32 fCorner = afValue[uZ][uY][uX];
                const Tevra_Vector_3& rxG = *apxG[uZ][uY][uX];
                const f32 fWeight = fWX * fWY * fWZ;
                fValue += fWeight * fCorner;
                afGradient[0] += fDWX * fWY * fWZ * fCorner + fWeight * rxG.x;
                afGradient[1] += fWX * fDWY * fWZ * fCorner + fWeight * rxG.y;
                afGradient[2] += fWX * fWY * fDWZ * fCorner + fWeight * rxG.z;
            }
    if (pfGradient)
        for (u32 u = 0; u < 3; ++u)
            pfGradient[u] = afGradient[u];
    return fValue;
}
