#pragma once
// Rotation quaternion (x, y, z, w); the identity is (0, 0, 0, 1). Components are numbered x 0, y 1, z 2, w 3
// wherever a form stores them by index (the compressed 32-bit form below).

#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Matrix;

class Tevra_Quat
{
public:
    f32 x;
    f32 y;
    f32 z;
    f32 w;

    constexpr Tevra_Quat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Tevra_Quat(f32 fX, f32 fY, f32 fZ, f32 fW) : x(fX), y(fY), z(fZ), w(fW) {}

    void SetIdentity() { *this = Tevra_Quat(); }

    Tevra_Quat operator*(f32 fScale) const { return {x * fScale, y * fScale, z * fScale, w * fScale}; }
    Tevra_Quat operator+(const Tevra_Quat& xOther) const
    {
        return {x + xOther.x, y + xOther.y, z + xOther.z, w + xOther.w};
    }
    bool operator==(const Tevra_Quat& xOther) const
    {
        return x == xOther.x && y == xOther.y && z == xOther.z && w == xOther.w;
    }

    f32 Dot(const Tevra_Quat& xOther) const { return x * xOther.x + y * xOther.y + z * xOther.z + w * xOther.w; }

    // Scales to unit length unless the length is 0. Returns the length before scaling.
    f32 Normalise();

    // Hamilton product this x other: applying the result rotates by the other first, then by this.
    Tevra_Quat Multiply(const Tevra_Quat& xOther) const;

    // The rotation by fAngle radians about the unit axis.
    void FromAxisAngle(f32 fAngle, const Tevra_Vector_3& xAxis);

    // The vector rotated by this unit quaternion.
    Tevra_Vector_3 Rotate(const Tevra_Vector_3& xVector) const;

    // Conversions between a unit quaternion and a rotation matrix.
    void ToMatrix(Tevra_Matrix& xMatrix) const;
    void FromMatrix(const Tevra_Matrix& xMatrix);

    // this = spherical interpolation from xFrom (t = 0) to xTo (t = 1) along the shorter arc, normalised. Nearly
    // equal rotations blend linearly.
    void Slerp(const Tevra_Quat& xFrom, const Tevra_Quat& xTo, f32 fT);

    // The compact 32-bit form of animation data (layout in the source): the three smaller components in 10 bits
    // each and the place of the largest, which is rebuilt from the unit length. Packing reports a quaternion
    // that is not of unit length ("Quat must be normalised") and packs it all the same.
    u32 Compress32() const;
    void Decompress32(u32 uPacked);
    // Unpacks the older 32-bit form that animation files of earlier versions store (layout in the source).
    void Decompress(u32 uPacked);
    // Euler angles (x, y, z) of a unit quaternion, in radians: x = asin(2 (w x - z y)), held at +-pi/2 at the
    // poles; y = atan2(2 (y w + z x), 1 - 2 (y^2 + x^2)); z = atan2(2 (z w + y x), 1 - 2 (x^2 + z^2)).
    static Tevra_Vector_3 ToEuler(const Tevra_Quat& xQuat);
    // The quaternion of Euler angles x, y, z in radians, the inverse of ToEuler: with c and s the cosine and sine
    // of each half angle, w = cx cy cz + sx sy sz, x = sx cy cz + cx sy sz, y = cx sy cz - sx cy sz,
    // z = cx cy sz - sx sy cz.
    static Tevra_Quat FromEuler(f32 fX, f32 fY, f32 fZ);

    // The absolute cosine above which Slerp blends linearly instead of following the arc.
    static constexpr f32 SLERP_LINEAR_THRESHOLD = 0.99945068359375f;
};

namespace Tevra_Maths
{
// The identity rotation, for functions that answer with a reference.
inline constexpr Tevra_Quat QUAT_IDENTITY;

// The conjugate (-x, -y, -z, w): for a unit quaternion, the opposite rotation.
inline Tevra_Quat Conjugate(const Tevra_Quat& xQuat)
{
    return {-xQuat.x, -xQuat.y, -xQuat.z, xQuat.w};
}
} // namespace Tevra_Maths
