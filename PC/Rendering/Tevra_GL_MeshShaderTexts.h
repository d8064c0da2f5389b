#pragma once
// The vertex and pixel programs of the object, object-hierarchy and character renderers, for the shader table. Each follows
// the common vertex opening (Tevra_GL_Programs) and the constant layout written beside it in the source.

namespace Tevra_Direct3D_MeshShaderTexts
{
extern const char* const VS_PLANAR_SHADOW;   // row 0: a rigid mesh flattened onto a horizontal plane
extern const char* const VS_OBJECT;          // row 1: a rigid object, lit
extern const char* const VS_HIERARCHY;       // row 2: one node of an object hierarchy, lit
extern const char* const VS_OBJECT_SPHERE;      // row 3: row 1 with sphere-map coordinates
extern const char* const VS_HIERARCHY_SPHERE;   // row 4: row 2 with sphere-map coordinates
extern const char* const VS_OBJECT_SPECULAR;    // row 7: row 1 with the per-pixel specular vectors
extern const char* const VS_HIERARCHY_SPECULAR; // row 8: row 2 with the per-pixel specular vectors
extern const char* const VS_SKINNED;         // rows 9 and 10: a character skinned by up to four bones, lit
extern const char* const VS_SKINNED_SPHERE;   // rows 12 and 13: a character's reflection
extern const char* const VS_SKINNED_GLOSS;    // rows 14 and 15: a character with the gloss vectors
extern const char* const VS_SKINNED_SPECULAR; // row 16: a character with the per-pixel specular vectors
extern const char* const VS_SKINNED_SHADOW;  // row 19: a character flattened onto a horizontal plane

extern const char* const PS_REFLECTIVE;       // pixel row 1: lit base plus the reflection, the vertex's alpha
extern const char* const PS_REFLECTIVE_ALPHA; // pixel row 2: as 1, alpha texture x vertex
extern const char* const PS_GLOSS;            // pixel row 3: lit base plus a gloss facing the camera
extern const char* const PS_SPECULAR;         // pixel row 25: lit base plus the dominant light's highlight
} // namespace Tevra_Direct3D_MeshShaderTexts
