/*
 * Carries out the larger operations on a 3 x 3 matrix kept row by row, with element (row, column)
 * at m[row * 3 + column]. The vector product reads it by rows, while FromDirection fills it by
 * columns, one axis image each. Sources are read in full before a result is stored over them.
 */
#include "Independent/Core/Tevra_Matrix.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Vector_3::MultiplyByMatrix
//   Kept here so that the vector's header need not know the matrix's layout.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Vector_3::MultiplyByMatrix(const Tevra_Matrix& xMatrix)
{
    const f32* const pfM = xMatrix.m;
    const f32 fX = pfM[0] * x + pfM[1] * y + pfM[2] * z;
    const f32 fY = pfM[3] * x + pfM[4] * y + pfM[5] * z;
    const f32 fZ = pfM[6] * x + pfM[7] * y + pfM[8] * z;
    // Stored only now, since each of the three rows above needs the old x, y and z.
    x = fX;
    y = fY;
    z = fZ;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Matrix::Transpose
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Matrix::Transpose()
{
    // Three swaps across the diagonal are enough: m[0], m[4] and m[8] stay where they are.
    f32 fSwap = m[1];
    m[1] = m[3];
    m[3] = fSwap;
    fSwap = m[2];
    m[2] = m[6];
    m[6] = fSwap;
    fSwap = m[5];
    m[5] = m[7];
    m[7] = fSwap;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Matrix::Multiply
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Matrix::Multiply(const Tevra_Matrix& xOther, Tevra_Matrix& xResult) const
{
    // With xResult as an operand, writing into it directly would spoil elements that later sums
    // still read.
    f32 afResult[9];
    for (u32 uRow = 0; uRow < 3; ++uRow)
    {
        for (u32 uColumn = 0; uColumn < 3; ++uColumn)
        {
            afResult[uRow * 3 + uColumn] = m[uRow * 3 + 0] * xOther.m[0 * 3 + uColumn] +
                                           m[uRow * 3 + 1] * xOther.m[1 * 3 + uColumn] +
                                           m[uRow * 3 + 2] * xOther.m[2 * 3 + uColumn];
        }
    }
    for (u32 u = 0; u < 9; ++u)
        xResult.m[u] = afResult[u];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Matrix::IsApproximatelyEqual
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Matrix::IsApproximatelyEqual(const Tevra_Matrix& xOther, f32 fTolerance) const
{
    for (u32 u = 0; u < 9; ++u)
    {
        const f32 fDifference = m[u] - xOther.m[u];
        // The negated test makes a NaN difference count as unequal. A tolerance of 0 fails even
        // for identical matrices, as 0 < 0 is false.
        if (!(__builtin_fabsf(fDifference) < fTolerance))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Matrix::FromDirection
//   The right vector lies in the horizontal plane (y = 0) unless the direction is straight up or down, when it
//   is taken in the x-y plane instead.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Matrix::FromDirection(const Tevra_Vector_3& xDirection)
{
    Tevra_Vector_3 xForward = xDirection;
    xForward.Normalise();

    Tevra_Vector_3 xRight;
    // A vertical direction would give a zero right vector in the general formula. Direction (0, 1,
    // 0) takes the first branch: right (-1, 0, 0), up (0, 0, 1). Direction (0, 0, 1) takes the
    // second: right (1, 0, 0), up (0, 1, 0), which is the identity.
    if (xForward.z == 0.0f && xForward.x == 0.0f)
        xRight = Tevra_Vector_3(-xForward.y, xForward.x, 0.0f);
    else
        xRight = Tevra_Vector_3(xForward.z, 0.0f, -xForward.x);
    xRight.Normalise();

    // Both inputs are perpendicular unit vectors by now, so the product needs no Normalise.
    const Tevra_Vector_3 xUp = xForward.CrossProduct(xRight);

    m[0] = xRight.x;
    m[3] = xRight.y;
    m[6] = xRight.z;
    m[1] = xUp.x;
    m[4] = xUp.y;
    m[7] = xUp.z;
    m[2] = xForward.x;
    m[5] = xForward.y;
    m[8] = xForward.z;
}
