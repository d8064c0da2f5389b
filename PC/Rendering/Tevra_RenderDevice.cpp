/*
 * Row-vector matrix arithmetic for the device interface: A.Multiply(B) gives the matrix that
 * applies A first and then B.
 */
#include "PC/Rendering/Tevra_RenderDevice.h"

Tevra_D3DMatrix Tevra_D3DMatrix::Identity()
{
    Tevra_D3DMatrix xMatrix = {};
    for (u32 u = 0; u < 4; ++u)
        xMatrix.m[u][u] = 1.0f;
    return xMatrix;
}

Tevra_D3DMatrix Tevra_D3DMatrix::Multiply(const Tevra_D3DMatrix& xOther) const
{
    // Built in a local, so a matrix can be multiplied by itself.
    Tevra_D3DMatrix xResult = {};
    for (u32 uRow = 0; uRow < 4; ++uRow)
        for (u32 uColumn = 0; uColumn < 4; ++uColumn)
            xResult.m[uRow][uColumn] = m[uRow][0] * xOther.m[0][uColumn] + m[uRow][1] * xOther.m[1][uColumn] +
                                       m[uRow][2] * xOther.m[2][uColumn] + m[uRow][3] * xOther.m[3][uColumn];
    return xResult;
}

void Tevra_D3DMatrix::Transform(const f32 afIn[4], f32 afOut[4]) const
{
    // Each column reads all four inputs after earlier outputs are written, so afOut must not
    // overlap afIn.
    for (u32 uColumn = 0; uColumn < 4; ++uColumn)
        afOut[uColumn] = afIn[0] * m[0][uColumn] + afIn[1] * m[1][uColumn] + afIn[2] * m[2][uColumn] +
                         afIn[3] * m[3][uColumn];
}
