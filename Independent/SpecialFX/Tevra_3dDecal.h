#pragma once
// One bullet hole made of real geometry: a hole, a cap and a blend layer, each a shape instance placed at the hit
// point with an orientation built from the surface normal. The template says which shapes the layers show and
// how the hole grows and the blend animates after the hit. Every frame the layers are pulled a little towards the
// viewer (more the further it is), so that they stay in front of the wall they sit on and the blend stays in
// front of the cap.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"

// A kind of 3D decal (the game owns the table).
struct Tevra_3dDecalTemplate
{
    static constexpr u32 NUM_BLEND_SHAPES = 8;
    static constexpr u16 FLAG_GROW = 0x1;    // hole and cap scale up from nothing over the duration
    static constexpr u16 FLAG_ANIMATE = 0x2; // the blend steps through its shapes over the duration

    u32 m_uHoleShapeID = 0;
    u32 m_uCapShapeID = 0;
    u32 m_auBlendShapeIDs[NUM_BLEND_SHAPES] = {}; // the entries after the last shape are 0
    f32 m_fDuration = 0.0f;
    u16 m_uFlags = 0;
};

class Tevra_3dDecal
{
public:
    Tevra_3dDecal();

    // Shows the template's shapes at the point with the orientation; false when a layer's shape is missing.
    bool Set(const Tevra_3dDecalTemplate& rxTemplate, const Tevra_Vector_3& xPosition,
             const Tevra_Matrix& xOrientation);
    // Empties the three layers.
    void Clear();
    // The grow and animate steps, then (with a camera position) the layers' pull towards that viewer.
    void Update(const Tevra_Vector_3* pxCameraPosition);

    Tevra_ShapeInstance& GetHole() { return m_xHole; }
    Tevra_ShapeInstance& GetCap() { return m_xCap; }
    Tevra_ShapeInstance& GetBlend() { return m_xBlend; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    f32 GetTime() const { return m_fTime; }

    // The length of the pull towards a viewer at that distance.
    static f32 GetDepthOffset(f32 fCameraDistance);

private:
    static void Place(Tevra_ShapeInstance& rxInstance, u32 uShapeID, const Tevra_Vector_3& xPosition,
                      const Tevra_Matrix& xOrientation, bool& rbFound);

    Tevra_ShapeInstance m_xHole;
    Tevra_ShapeInstance m_xCap;
    Tevra_ShapeInstance m_xBlend;
    const Tevra_3dDecalTemplate* m_pxTemplate = nullptr;
    f32 m_fTime = 0.0f;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
};
