#pragma once
// The side planes of the current camera's view, for culling boxes. A point p is inside plane i when
// normal_i . p <= position_i: the normals point out of the view. Only the four side planes are built; there is no
// near or far plane, so a box behind the camera inside the side planes' wedge is not outside.
//
// The program keeps one global frustum of four planes. Every camera setter marks it dirty; users rebuild it
// from the current camera before testing when it is. The planes live in the object itself (room for a near and
// a far plane beside the sides), so the global frustum needs no allocation before the program starts.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Frustum_Planes
{
public:
    static constexpr s32 NUM_SIDE_PLANES = 4;
    static constexpr s32 MAX_PLANES = 6;

    // A count outside 4..MAX_PLANES is reported; it is held to 0..MAX_PLANES.
    explicit Tevra_Frustum_Planes(s32 iCount);
    virtual ~Tevra_Frustum_Planes();
    Tevra_Frustum_Planes(const Tevra_Frustum_Planes&) = delete;
    Tevra_Frustum_Planes& operator=(const Tevra_Frustum_Planes&) = delete;

    // The global frustum of the current camera.
    static Tevra_Frustum_Planes& GetGlobal();

    // Rebuilds the planes from the current camera: left, right, top and bottom, in that order.
    void BuildFromCamera();
    // True when the box lies wholly in front of one plane. A box whose minima exceed its maxima is reported.
    bool IsBoxOutside(const Tevra_BoundingBox& xBox) const;

    bool IsDirty() const { return m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    s32 GetCount() const { return m_iCount; }
    f32 GetPosition(s32 iPlane) const { return m_afPosition[iPlane]; }
    const Tevra_Vector_3& GetNormal(s32 iPlane) const { return m_axNormal[iPlane]; }

private:
    bool m_bDirty;
    s32 m_iCount;
    f32 m_afPosition[MAX_PLANES];
    Tevra_Vector_3 m_axNormal[MAX_PLANES];
};
