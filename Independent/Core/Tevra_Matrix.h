#pragma once
// 3 x 3 rotation matrix, stored row by row (m[0] m[1] m[2] is the first row). A vector is transformed as
// M x v: row i of the matrix gives component i of the result, so the columns are the images of the axes.

#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Matrix
{
public:
    f32 m[9];

    // The identity, ready from program start.
    static const Tevra_Matrix Identity;

    constexpr Tevra_Matrix() : m{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
    constexpr Tevra_Matrix(f32 f0, f32 f1, f32 f2, f32 f3, f32 f4, f32 f5, f32 f6, f32 f7, f32 f8)
        : m{f0, f1, f2, f3, f4, f5, f6, f7, f8}
    {
    }

    Tevra_Matrix& operator=(const Tevra_Matrix& xOther) = default;
    Tevra_Matrix(const Tevra_Matrix& xOther) = default;

    void SetIdentity() { *this = Identity; }

    // Row uRow, column uColumn.
    f32 Get(u32 uRow, u32 uColumn) const { return m[uRow * 3 + uColumn]; }

    void Transpose();

    // M x v, and M transposed x v (for a rotation, the inverse turn).
    Tevra_Vector_3 Transform(const Tevra_Vector_3& xVector) const
    {
        Tevra_Vector_3 xResult = xVector;
        xResult.MultiplyByMatrix(*this);
        return xResult;
    }
    Tevra_Vector_3 TransformTransposed(const Tevra_Vector_3& xVector) const
    {
        return {m[0] * xVector.x + m[3] * xVector.y + m[6] * xVector.z,
                m[1] * xVector.x + m[4] * xVector.y + m[7] * xVector.z,
                m[2] * xVector.x + m[5] * xVector.y + m[8] * xVector.z};
    }

    // xResult = this x xOther (rows of this by columns of the other). xResult may be either operand.
    void Multiply(const Tevra_Matrix& xOther, Tevra_Matrix& xResult) const;

    // True when every element differs from the other's by strictly less than the tolerance.
    bool IsApproximatelyEqual(const Tevra_Matrix& xOther, f32 fTolerance) const;

    // An orientation whose forward (third) column is the direction: M x (0, 0, 1) = the normalised direction.
    // Its first column is the horizontal right vector, its second the up vector (direction x right).
    void FromDirection(const Tevra_Vector_3& xDirection);
};

inline constexpr Tevra_Matrix Tevra_Matrix::Identity{};
