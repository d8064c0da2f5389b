#pragma once
// The vertex programs of the object, object-hierarchy and character renderers, for the shader table. Each follows
// the common vertex opening (Tevra_GL_Programs) and the constant layout written beside it in the source.

namespace Tevra_Direct3D_MeshShaderTexts
{
extern const char* const VS_PLANAR_SHADOW;   // row 0: a rigid mesh flattened onto a horizontal plane
extern const char* const VS_OBJECT;          // row 1: a rigid object, lit
extern const char* const VS_HIERARCHY;       // row 2: one node of an object hierarchy, lit
extern const char* const VS_SKINNED;         // rows 9 and 10: a character skinned by up to four bones, lit
extern const char* const VS_SKINNED_SHADOW;  // row 19: a character flattened onto a horizontal plane
} // namespace Tevra_Direct3D_MeshShaderTexts
