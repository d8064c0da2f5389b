#pragma once
// The vertex and pixel programs of the ground cover and the instanced trees, for the shader table. Each follows the
// common vertex opening (Tevra_GL_Programs) and the constant layout written beside it in the source.

namespace Tevra_Direct3D_VegetationShaderTexts
{
extern const char* const VS_GROUND_COVER;   // row 38: a blade spread into a swaying, fading camera-facing quad
extern const char* const VS_TREE_GEOMETRY;  // row 39: one copy of a tree level's trunk, placed by its instance
extern const char* const VS_TREE_LEAF;      // row 40: one copy of a tree level's leaf cards, facing the camera
extern const char* const VS_TREE_IMPOSTER;  // row 41: a tree's far quad, lit from the camera's side

extern const char* const PS_GROUND_COVER;   // pixel row 19: lit texture; alpha eaten by the blade's fade
extern const char* const PS_TREE;           // pixel row 20: lit texture; alpha cut by the instance's fade
} // namespace Tevra_Direct3D_VegetationShaderTexts
