#pragma once
// Euler angles of an orientation, in radians: x (pitch), y (yaw, about the vertical axis), z (roll). The
// rotation they stand for is Ry(y) x Rx(x) x Rz(z).

#include "Independent/Core/Tevra_Types.h"

class Tevra_Matrix;

class Tevra_Euler_3
{
public:
    f32 x;
    f32 y;
    f32 z;

    constexpr Tevra_Euler_3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Tevra_Euler_3(f32 fX, f32 fY, f32 fZ) : x(fX), y(fY), z(fZ) {}

    // The angles of a rotation matrix. At the poles (pitch +-pi/2) the roll is 0 and the yaw takes the whole
    // turn about the vertical axis.
    void SetFromMatrix(const Tevra_Matrix& xMatrix);

    // The rotation matrix of the angles.
    void ToMatrix(Tevra_Matrix& xMatrix) const;
};

namespace Tevra_Maths
{
// The two conversions as values, for use inside expressions.
Tevra_Matrix MatrixOf(const Tevra_Euler_3& xAngles);
Tevra_Euler_3 AnglesOf(const Tevra_Matrix& xMatrix);
} // namespace Tevra_Maths
