#pragma once
// The texts of the shader table, row by row, as the program starts with them (Tevra_Direct3D_Shaders holds the
// working copy that run-time definitions change).

#include "PC/Rendering/Tevra_GL_Shaders.h"

namespace Tevra_Direct3D_ShaderTable
{
extern const Tevra_Direct3D_Shaders::VertexShaderDef VERTEX_SHADERS[Tevra_Direct3D_Shaders::NUM_VERTEX_SHADERS];
extern const char* const PIXEL_SHADERS[Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS];
extern const f32 PIXEL_SHADER_VERSIONS[Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS];
} // namespace Tevra_Direct3D_ShaderTable
