#include "PC/Rendering/Tevra_Direct3D_ShaderTable.h"

#include "PC/Rendering/Tevra_Direct3D_MeshShaderTexts.h"

// Each text follows the common opening of its kind (Tevra_GL_Programs): vertex texts read the attributes and
// write gl_Position (through TevraClipFromD3D) and the vD0, vD1, vT0..vT7 outputs; pixel texts sample s0..s3 with
// the coordinate set of the same number and end with TevraOutput.

namespace
{
using namespace Tevra_D3DDeclType;
using namespace Tevra_D3DDeclUsage;

// The vertex declarations of the table (stream 0, offsets in bytes).
constexpr Tevra_D3DVertexElement DECL_A[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, NORMAL, 0},
                                             {0, 16, SHORT2, 0, TEXCOORD, 0}, {0, 20, FLOAT1, 0, TEXCOORD, 1},
                                             TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_B[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, NORMAL, 0},
                                             {0, 16, SHORT2, 0, TEXCOORD, 0}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_C[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, FLOAT3, 0, NORMAL, 0},
                                             {0, 24, FLOAT2, 0, TEXCOORD, 0}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_D[] = {{0, 0, FLOAT3, 0, POSITION, 0},      {0, 12, FLOAT3, 0, NORMAL, 0},
                                             {0, 24, FLOAT2, 0, TEXCOORD, 0},     {0, 32, FLOAT4, 0, BLENDINDICES, 0},
                                             {0, 48, FLOAT4, 0, BLENDWEIGHT, 0}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_E[] = {{0, 0, FLOAT3, 0, POSITION, 0},      {0, 12, FLOAT3, 0, NORMAL, 0},
                                             {0, 24, FLOAT2, 0, TEXCOORD, 0},     {0, 32, FLOAT4, 0, BLENDINDICES, 0},
                                             {0, 48, FLOAT4, 0, BLENDWEIGHT, 0}, {0, 64, FLOAT3, 0, TANGENT, 0},
                                             {0, 76, FLOAT3, 0, BINORMAL, 0},    TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_F[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, FLOAT3, 0, NORMAL, 0},
                                             {0, 24, ARGB, 0, COLOUR, 0},  {0, 28, FLOAT2, 0, TEXCOORD, 0},
                                             {0, 36, FLOAT2, 0, TEXCOORD, 1}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_G[] = {{0, 0, FLOAT3, 0, POSITION, 0},  {0, 12, ARGB, 0, NORMAL, 0},
                                             {0, 16, ARGB, 0, COLOUR, 0},   {0, 20, SHORT2, 0, TEXCOORD, 0},
                                             {0, 24, SHORT2, 0, TEXCOORD, 1}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_H[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, FLOAT2, 0, TEXCOORD, 0},
                                             TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_I[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, COLOUR, 0},
                                             {0, 16, FLOAT2, 0, TEXCOORD, 0}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_J[] = {{0, 0, FLOAT2, 0, POSITION, 0}, {0, 8, ARGB, 0, COLOUR, 0},
                                             TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_K[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, COLOUR, 0},
                                             {0, 16, ARGB, 0, COLOUR, 1}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_L[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, COLOUR, 0},
                                             {0, 16, FLOAT2, 0, TEXCOORD, 0}, {0, 24, FLOAT3, 0, NORMAL, 0},
                                             TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_M[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, COLOUR, 0},
                                             {0, 16, FLOAT2, 0, TEXCOORD, 0}, {0, 24, FLOAT2, 0, TEXCOORD, 1},
                                             TEVRA_D3DDECL_END};
// The particle vertex (Tevra_PFX_Vertex): position, colour, the two frames' coordinates, the first frame's weight.
constexpr Tevra_D3DVertexElement DECL_P[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, COLOUR, 0},
                                             {0, 16, FLOAT2, 0, TEXCOORD, 0}, {0, 24, FLOAT2, 0, TEXCOORD, 1},
                                             {0, 32, FLOAT1, 0, TEXCOORD, 2}, TEVRA_D3DDECL_END};
constexpr Tevra_D3DVertexElement DECL_N[] = {{0, 0, FLOAT3, 0, POSITION, 0}, {0, 12, ARGB, 0, COLOUR, 0},
                                             {0, 16, FLOAT3, 0, TEXCOORD, 0}, {0, 28, ARGB, 0, COLOUR, 1},
                                             {0, 32, ARGB, 0, COLOUR, 2},   {0, 36, ARGB, 0, COLOUR, 3},
                                             TEVRA_D3DDECL_END};

// ---------------------------------------------------------------------------------------------------------------
// Vertex texts: screen passes. The quad arrives in clip space already; its texture coordinates are the picture's.
// ---------------------------------------------------------------------------------------------------------------

// Position and texture coordinate passed through.
constexpr const char* VS_SCREEN_QUAD = "void main()\n"
                                       "{\n"
                                       "    gl_Position = TevraClipFromD3D(vec4(aPosition.xyz, 1.0));\n"
                                       "    vD0 = vec4(1.0);\n"
                                       "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                       "    vT0 = vec4(aTexCoord0.xy, 0.0, 1.0);\n"
                                       "}\n";

// Four copies of the texture coordinate, each moved by c0..c3 (taps of a blur).
constexpr const char* VS_SCREEN_QUAD_FOUR_TAPS = "void main()\n"
                                                 "{\n"
                                                 "    gl_Position = TevraClipFromD3D(vec4(aPosition.xyz, 1.0));\n"
                                                 "    vD0 = vec4(1.0);\n"
                                                 "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                                 "    vT0 = vec4(aTexCoord0.xy + c[0].xy, 0.0, 1.0);\n"
                                                 "    vT1 = vec4(aTexCoord0.xy + c[1].xy, 0.0, 1.0);\n"
                                                 "    vT2 = vec4(aTexCoord0.xy + c[2].xy, 0.0, 1.0);\n"
                                                 "    vT3 = vec4(aTexCoord0.xy + c[3].xy, 0.0, 1.0);\n"
                                                 "}\n";

// The texture coordinate scaled by c0.xy and moved by c0.zw.
constexpr const char* VS_SCREEN_QUAD_SCALED = "void main()\n"
                                              "{\n"
                                              "    gl_Position = TevraClipFromD3D(vec4(aPosition.xyz, 1.0));\n"
                                              "    vD0 = vec4(1.0);\n"
                                              "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                              "    vT0 = vec4(aTexCoord0.xy * c[0].xy + c[0].zw, 0.0, 1.0);\n"
                                              "}\n";

// Four texture coordinate sets from the position: set n is (position . c[2n], position . c[2n + 1]).
constexpr const char* VS_SCREEN_QUAD_FROM_POSITION =
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(p);\n"
    "    vD0 = vec4(1.0);\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(dot(p, c[0]), dot(p, c[1]), 0.0, 1.0);\n"
    "    vT1 = vec4(dot(p, c[2]), dot(p, c[3]), 0.0, 1.0);\n"
    "    vT2 = vec4(dot(p, c[4]), dot(p, c[5]), 0.0, 1.0);\n"
    "    vT3 = vec4(dot(p, c[6]), dot(p, c[7]), 0.0, 1.0);\n"
    "}\n";

// ---------------------------------------------------------------------------------------------------------------
// Pixel texts: screen passes.
// ---------------------------------------------------------------------------------------------------------------

// Luminance (the texture dotted with pc0), scaled by pc1 and biased by pc2, cubed.
constexpr const char* PS_LUMINANCE_CUBED = "void main()\n"
                                           "{\n"
                                           "    vec4 t = texture(s0, vT0.xy);\n"
                                           "    float l = dot(t.rgb, pc[0].rgb);\n"
                                           "    vec4 v = clamp(l * pc[1] + pc[2], 0.0, 1.0);\n"
                                           "    TevraOutput(v * v * v);\n"
                                           "}\n";

// Four taps weighted by pc0..pc3.
constexpr const char* PS_FOUR_TAPS = "void main()\n"
                                     "{\n"
                                     "    TevraOutput(texture(s0, vT0.xy) * pc[0] + texture(s1, vT1.xy) * pc[1] +\n"
                                     "                texture(s2, vT2.xy) * pc[2] + texture(s3, vT3.xy) * pc[3]);\n"
                                     "}\n";

// The constant colour pc0.
constexpr const char* PS_CONSTANT = "void main()\n"
                                    "{\n"
                                    "    TevraOutput(pc[0]);\n"
                                    "}\n";

// Colour curve: texture x pc1 + pc0, plus twice the texture squared x pc2.
constexpr const char* PS_QUADRATIC_CURVE = "void main()\n"
                                           "{\n"
                                           "    vec4 t = texture(s0, vT0.xy);\n"
                                           "    TevraOutput(t * pc[1] + pc[0] + 2.0 * t * t * pc[2]);\n"
                                           "}\n";

// Cubic colour curve: pc0 + pc1 t + pc2 t^2 + pc3 t^3 per channel.
constexpr const char* PS_CUBIC_CURVE = "void main()\n"
                                       "{\n"
                                       "    vec4 t = texture(s0, vT0.xy);\n"
                                       "    TevraOutput(pc[0] + t * (pc[1] + t * (pc[2] + t * pc[3])));\n"
                                       "}\n";

// Twice (texture x pc1 + pc0).
constexpr const char* PS_SCALE_BIAS_DOUBLE = "void main()\n"
                                             "{\n"
                                             "    vec4 t = texture(s0, vT0.xy);\n"
                                             "    TevraOutput(2.0 * (t * pc[1] + pc[0]));\n"
                                             "}\n";

// Desaturation: the luminance (pc0) tinted by pc1, blended over the texture by pc1's alpha; the texture's alpha.
constexpr const char* PS_DESATURATE = "void main()\n"
                                      "{\n"
                                      "    vec4 t = texture(s0, vT0.xy);\n"
                                      "    float l = dot(t.rgb, pc[0].rgb);\n"
                                      "    TevraOutput(vec4(mix(t.rgb, l * pc[1].rgb, pc[1].a), t.a));\n"
                                      "}\n";

// ---------------------------------------------------------------------------------------------------------------
// The heat-haze pass over particles (vertex 33, pixel 13): the picture behind each particle, read from its copy
// through a scrolling noise texture, so that it shimmers.
//   c0..c3  the columns of view x projection: clip = (p.c0, p.c1, p.c2, p.c3)
//   c4      (0.5, -0.02, -0.5, 1): clip x and y to the copy's u (x c4.x + 0.5) and v (x c4.z + 0.5); c4.y pulls
//           the particle towards the camera (a share of w) so that it is not lost in the surface it touches
//   c5      (1, 1, jitter, phase): the noise coordinates are the particle's frame coordinates x c5.xy, moved by the
//           jitter in u and the phase in v
//   pc0     (8 / width, 8 / height): the distortion, 8 pixels at the noise's full swing
// Stage 0 holds the particle atlas (its alpha shapes the haze), stage 1 the noise, stage 2 the copy.
// ---------------------------------------------------------------------------------------------------------------
constexpr const char* VS_HEAT_HAZE = "void main()\n"
                                     "{\n"
                                     "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
                                     "    vec4 clip = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));\n"
                                     "    clip.z += c[4].y * clip.w;\n"
                                     "    gl_Position = TevraClipFromD3D(clip);\n"
                                     "    vD0 = aColour0;\n"
                                     "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                     "    vT0 = vec4(aTexCoord0.xy, 0.0, 1.0);\n"
                                     "    vT1 = vec4(aTexCoord0.xy * c[5].xy + c[5].zw, 0.0, 1.0);\n"
                                     "    vT2 = vec4(clip.x * c[4].x + 0.5 * clip.w,\n"
                                     "               clip.y * c[4].z + 0.5 * clip.w, 0.0, clip.w);\n"
                                     "}\n";

constexpr const char* PS_HEAT_HAZE = "void main()\n"
                                     "{\n"
                                     "    vec2 swing = texture(s1, vT1.xy).rg - 0.5;\n"
                                     "    vec2 behind = vT2.xy / vT2.w + swing * pc[0].xy;\n"
                                     "    TevraOutput(vec4(texture(s2, behind).rgb, vD0.a * texture(s0, vT0.xy).a));\n"
                                     "}\n";

constexpr f32 V11 = 1.1f;
constexpr f32 V20 = 2.0f;
constexpr f32 V30 = 3.0f;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The vertex-shader table: text, declaration, version, kind, entry point.
// ---------------------------------------------------------------------------------------------------------------
const Tevra_Direct3D_Shaders::VertexShaderDef
    Tevra_Direct3D_ShaderTable::VERTEX_SHADERS[Tevra_Direct3D_Shaders::NUM_VERTEX_SHADERS] = {
        /* 0 */ {Tevra_Direct3D_MeshShaderTexts::VS_PLANAR_SHADOW, DECL_A, V11, 0, nullptr},
        /* 1 */ {Tevra_Direct3D_MeshShaderTexts::VS_OBJECT, DECL_B, V11, 0, nullptr},
        /* 2 */ {Tevra_Direct3D_MeshShaderTexts::VS_HIERARCHY, DECL_A, V11, 0, nullptr},
        /* 3 */ {nullptr, DECL_B, V11, 0, nullptr},
        /* 4 */ {nullptr, DECL_A, V11, 0, nullptr},
        /* 5 */ {nullptr, DECL_C, V11, 0, nullptr},
        /* 6 */ {nullptr, DECL_C, V11, 0, nullptr},
        /* 7 */ {nullptr, DECL_B, V11, 0, nullptr},
        /* 8 */ {nullptr, DECL_B, V11, 0, nullptr},
        /* 9 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED, DECL_D, V20, 0, nullptr},
        /* 10 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED, DECL_D, V11, 0, nullptr},
        /* 11 */ {nullptr, DECL_E, V30, 0, nullptr},
        /* 12 */ {nullptr, DECL_D, V20, 0, nullptr},
        /* 13 */ {nullptr, DECL_D, V11, 0, nullptr},
        /* 14 */ {nullptr, DECL_D, V20, 0, nullptr},
        /* 15 */ {nullptr, DECL_D, V11, 0, nullptr},
        /* 16 */ {nullptr, DECL_D, V20, 0, nullptr},
        /* 17 */ {nullptr, DECL_D, V20, 0, nullptr},
        /* 18 */ {nullptr, DECL_A, V11, 0, nullptr},
        /* 19 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SHADOW, DECL_D, V11, 0, nullptr},
        /* 20 */ {nullptr, DECL_F, V11, 0, nullptr},
        /* 21 */ {nullptr, DECL_F, V11, 0, nullptr},
        /* 22 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 23 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 24 */ {VS_SCREEN_QUAD_FOUR_TAPS, DECL_H, V11, 0, nullptr},
        /* 25 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 26 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 27 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 28 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 29 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 30 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 31 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 32 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 33 */ {VS_HEAT_HAZE, DECL_P, V11, 0, nullptr},
        /* 34 */ {nullptr, DECL_I, V20, 0, nullptr},
        /* 35 */ {nullptr, DECL_I, 1.0f, 0, nullptr},
        /* 36 */ {nullptr, DECL_J, V11, 0, nullptr},
        /* 37 */ {VS_SCREEN_QUAD_SCALED, DECL_H, V11, 0, nullptr},
        /* 38 */ {nullptr, DECL_K, V11, 0, nullptr},
        /* 39 */ {nullptr, DECL_L, V11, 1, "mainGeometry3D"},
        /* 40 */ {nullptr, DECL_M, V11, 1, "mainLeaf"},
        /* 41 */ {nullptr, DECL_N, V11, 1, "mainImposterT1"},
        /* 42 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 43 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 44 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 45 */ {VS_SCREEN_QUAD_FROM_POSITION, DECL_H, V11, 0, nullptr},
        /* 46 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 47 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 48 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 49 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 50 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 51 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 52 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 53 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 54 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 55 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 56 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 57 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 58 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 59 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 60 */ {nullptr, DECL_G, V11, 0, nullptr},
        /* 61 */ {nullptr, DECL_G, V11, 0, nullptr},
};

// ---------------------------------------------------------------------------------------------------------------
// The pixel-shader table and the version each row needs.
// ---------------------------------------------------------------------------------------------------------------
const char* const Tevra_Direct3D_ShaderTable::PIXEL_SHADERS[Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS] = {
    /* 0..7 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 8 */ PS_LUMINANCE_CUBED,
    /* 9 */ PS_FOUR_TAPS,
    /* 10 */ nullptr,
    /* 11 */ PS_CONSTANT,
    /* 12 */ nullptr,
    /* 13 */ PS_HEAT_HAZE,
    /* 14..20 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 21 */ PS_QUADRATIC_CURVE,
    /* 22 */ PS_CUBIC_CURVE,
    /* 23 */ PS_SCALE_BIAS_DOUBLE,
    /* 24 */ PS_DESATURATE,
    /* 25..34 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const f32 Tevra_Direct3D_ShaderTable::PIXEL_SHADER_VERSIONS[Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS] = {
    V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, 1.4f, 1.4f, V11, V11,
    V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11,
};
