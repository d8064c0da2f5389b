#pragma once
// Three-float vector: positions, directions and velocities everywhere in the engine. This header is included
// by nearly every file, so it pulls in nothing but the scalar types.
//
// All arithmetic is single precision and written out component by component, so that client, server and
// prediction code get the same bits from the same inputs.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Matrix;

class Tevra_Vector_3
{
public:
    f32 x;
    f32 y;
    f32 z;

    constexpr Tevra_Vector_3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Tevra_Vector_3(f32 fX, f32 fY, f32 fZ) : x(fX), y(fY), z(fZ) {}

    void Zero() { x = y = z = 0.0f; }

    Tevra_Vector_3& operator+=(const Tevra_Vector_3& xOther)
    {
        x += xOther.x;
        y += xOther.y;
        z += xOther.z;
        return *this;
    }
    Tevra_Vector_3& operator-=(const Tevra_Vector_3& xOther)
    {
        x -= xOther.x;
        y -= xOther.y;
        z -= xOther.z;
        return *this;
    }
    Tevra_Vector_3& operator*=(f32 fScale)
    {
        x *= fScale;
        y *= fScale;
        z *= fScale;
        return *this;
    }
    Tevra_Vector_3 operator+(const Tevra_Vector_3& xOther) const { return {x + xOther.x, y + xOther.y, z + xOther.z}; }
    Tevra_Vector_3 operator-(const Tevra_Vector_3& xOther) const { return {x - xOther.x, y - xOther.y, z - xOther.z}; }
    Tevra_Vector_3 operator*(f32 fScale) const { return {x * fScale, y * fScale, z * fScale}; }

    // Exact comparison of all three components.
    bool operator==(const Tevra_Vector_3& xOther) const { return x == xOther.x && y == xOther.y && z == xOther.z; }
    bool operator!=(const Tevra_Vector_3& xOther) const { return !(*this == xOther); }

    // this x other.
    Tevra_Vector_3 CrossProduct(const Tevra_Vector_3& xOther) const
    {
        return {y * xOther.z - z * xOther.y, z * xOther.x - x * xOther.z, x * xOther.y - y * xOther.x};
    }
    f32 DotProduct(const Tevra_Vector_3& xOther) const { return x * xOther.x + y * xOther.y + z * xOther.z; }

    f32 MagnitudeSquared() const { return x * x + y * y + z * z; }
    f32 Magnitude() const { return __builtin_sqrtf(MagnitudeSquared()); }

    // Scales to unit length; a zero vector stays zero. Returns the length before scaling.
    f32 Normalise()
    {
        const f32 fMagnitude = Magnitude();
        if (fMagnitude != 0.0f)
        {
            const f32 fInverse = 1.0f / fMagnitude;
            x *= fInverse;
            y *= fInverse;
            z *= fInverse;
        }
        return fMagnitude;
    }

    // True when the squared distance to the point is strictly below the given squared distance.
    bool IsWithinDistance(const Tevra_Vector_3& xPoint, f32 fDistanceSquared) const
    {
        const f32 fDX = x - xPoint.x;
        const f32 fDY = y - xPoint.y;
        const f32 fDZ = z - xPoint.z;
        return fDX * fDX + fDY * fDY + fDZ * fDZ < fDistanceSquared;
    }

    // Clamps every component: raised to at least the value, or lowered to at most the value.
    void ClampToMinimum(f32 fMinimum)
    {
        x = x < fMinimum ? fMinimum : x;
        y = y < fMinimum ? fMinimum : y;
        z = z < fMinimum ? fMinimum : z;
    }
    void ClampToMaximum(f32 fMaximum)
    {
        x = x > fMaximum ? fMaximum : x;
        y = y > fMaximum ? fMaximum : y;
        z = z > fMaximum ? fMaximum : z;
    }

    // this = M x this (row i of the matrix gives component i).
    void MultiplyByMatrix(const Tevra_Matrix& xMatrix);
};
