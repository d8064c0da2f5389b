#include "PC/Rendering/Tevra_GL_ShaderTable.h"

#include "PC/Rendering/Tevra_GL_MeshShaderTexts.h"
#include "PC/Rendering/Tevra_GL_VegetationShaderTexts.h"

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
// The high-end environment vertex: the standard one and a tangent (as texture coordinate set 2).
constexpr Tevra_D3DVertexElement DECL_Q[] = {{0, 0, FLOAT3, 0, POSITION, 0},  {0, 12, ARGB, 0, NORMAL, 0},
                                             {0, 16, ARGB, 0, COLOUR, 0},   {0, 20, SHORT2, 0, TEXCOORD, 0},
                                             {0, 24, SHORT2, 0, TEXCOORD, 1}, {0, 28, ARGB, 0, TEXCOORD, 2},
                                             TEVRA_D3DDECL_END};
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

// The sun's disc: each vertex (x, y) scaled by c0.w and by (1, c2.y) for the screen's shape, moved to c0.xy, at
// the depth c0.z; its colour is the glare colour c1 times the vertex's alpha, which runs from 1 at the centre to
// 0 at the rim (the fixed pixel path passes it on).
constexpr const char* VS_SUN_DISC = "void main()\n"
                                    "{\n"
                                    "    vec2 p = aPosition.xy * vec2(c[0].w, c[0].w * c[2].y) + c[0].xy;\n"
                                    "    gl_Position = TevraClipFromD3D(vec4(p, c[0].z, 1.0));\n"
                                    "    vD0 = vec4(c[1].rgb * aColour0.a, aColour0.a);\n"
                                    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                    "    vT0 = vec4(0.0, 0.0, 0.0, 1.0);\n"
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
// The shadow a buffer (stage 2, compared with the depth it holds) casts: the darkness x the height term where the
// light is blocked; pixels outside the buffer are dropped. Alpha 0 leaves the target's alpha as it was.
constexpr const char* PS_SHADOW_PROJECTION = "uniform sampler2DShadow sShadow2;\n"
                                             "void main()\n"
                                             "{\n"
                                             "    if (vT2.w <= 0.0)\n"
                                             "        discard;\n"
                                             "    vec3 q = vT2.xyz / vT2.w;\n"
                                             "    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0)\n"
                                             "        discard;\n"
                                             "    float lit = texture(sShadow2, vec3(q.xy, clamp(q.z, 0.0, 1.0)));\n"
                                             "    TevraOutput(vec4(vD0.rgb * vT0.x * (1.0 - lit), 0.0));\n"
                                             "}\n";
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

// ---------------------------------------------------------------------------------------------------------------
// Water (vertex 34 and 35, pixel 14, 15, 16). Three waves of shape s(p) = p^3 - 1.5 p^2 + 0.5 p move the surface
// (waves 1 and 2) and tilt its normal (all three); the eye vector reflected on the normal finds the sky (set 1)
// and the glint (set 3); set 2 carries the grazing factor and the depth fade.
//   c0..c3 view, c4..c7 projection (columns)       c8 x frequencies, glint strength    c9 amplitudes
//   c10 z frequencies, vertex alpha                 c11 1 / fade distance, .., glint height scale
//   c12 wave clocks 1-3                             c13 (1, 0, -1, 1 / 2pi)             c16 (.., normal y, sky v)
//   c17 camera position, heading / 2pi              c18 sin, cos heading, brightness    c19, c20 glint axes
//   c22 depth fade, scroll clocks                   c23..c27 the fog curve (two cubic segments)
// Only the version 2.0 program fogs; the 1.1 one leaves the colour unfogged.
// ---------------------------------------------------------------------------------------------------------------
#define TEVRA_WATER_VERTEX(fog)                                                                                   \
    "float WaveShape(float p) { return ((p - 1.5) * p + 0.5) * p; }\n"                                            \
    "float WaveSlope(float p) { return (3.0 * p - 3.0) * p + 0.5; }\n"                                            \
    "void main()\n"                                                                                                \
    "{\n"                                                                                                          \
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"                                                                     \
    "    vec3 phase = fract(p.x * c[8].xyz + p.z * c[10].xyz + c[12].xyz);\n"                                      \
    "    float depth = dot(p, c[2]);\n"                                                                            \
    "    float fade = clamp(2.0 - depth * c[11].x, 0.0, 1.0);\n"                                                   \
    "    float height = fade * (WaveShape(phase.x) * c[9].x + WaveShape(phase.y) * c[9].y);\n"                     \
    "    p.y += height;\n"                                                                                         \
    "    vec4 view = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));\n"                              \
    "    vec4 clip = vec4(dot(view, c[4]), dot(view, c[5]), dot(view, c[6]), dot(view, c[7]));\n"                 \
    "    gl_Position = TevraClipFromD3D(clip);\n"                                                                  \
    "    float brightness = c[18].w - c[18].z * height;\n"                                                         \
    "    vD0 = clamp(aColour0 * brightness, 0.0, 1.0);\n"                                                          \
    "    vD0.a *= c[10].w;\n"                                                                                      \
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"                                                                        \
    "    vec3 slope = fade * vec3(WaveSlope(phase.x), WaveSlope(phase.y), WaveSlope(phase.z)) * c[9].xyz;\n"       \
    "    vec3 n = normalize(vec3(dot(slope, c[8].xyz), -c[16].y, dot(slope, c[10].xyz)));\n"                       \
    "    vec3 eye = normalize(p.xyz - c[17].xyz);\n"                                                               \
    "    float grazing = clamp(1.0 - abs(eye.y), 0.0, 1.0);\n"                                                     \
    "    vT2 = vec4(grazing * grazing, 1.0 - clamp(view.z * c[22].x + c[22].y, 0.0, 1.0), 0.0, 1.0);\n"          \
    "    vec3 r = reflect(eye, n);\n"                                                                              \
    "    float across = r.x * c[18].y - r.z * c[18].x;\n"                                                          \
    "    float along = r.x * c[18].x + r.z * c[18].y;\n"                                                           \
    "    vT1 = vec4(atan(across, along) * c[13].w + c[17].w, r.y * c[16].w + c[16].z + 1.0, 0.0, 1.0);\n"          \
    "    vec3 g = vec3(r.x, r.y * c[11].w, r.z);\n"                                                                \
    "    vT3 = vec4(dot(g, c[19].xyz) + c[19].w, dot(g, c[20].xyz) + c[20].w, 0.0, 1.0);\n"                        \
    "    vT0 = vec4(aTexCoord0.xy + c[22].zw, 0.0, 1.0);\n" fog "}\n"

constexpr const char* VS_WATER_V20 = TEVRA_WATER_VERTEX(
    "    float t = clamp(clip.w * c[23].x + c[23].y, 0.0, 1.0);\n"
    "    int segment = t >= c[23].z ? 1 : 0;\n"
    "    float u = t * c[24 + segment].x + c[24 + segment].y;\n"
    "    vFog = 1.0 - dot(vec4(u * u * u, u * u, u, 1.0), c[26 + segment]);\n");
constexpr const char* VS_WATER_V11 = TEVRA_WATER_VERTEX("    vFog = 1.0;\n");
#undef TEVRA_WATER_VERTEX

// The base premultiplied by its coverage, plus the sky by the grazing factor, plus the glint by the depth fade;
// alpha is what the base leaves of the picture behind (the blend is ONE, SRCALPHA).
constexpr const char* PS_WATER_ADDED =
    "void main()\n"
    "{\n"
    "    vec4 base = texture(s0, vT0.xy);\n"
    "    float coverage = base.a * vD0.a;\n"
    "    vec3 colour = base.rgb * vD0.rgb * coverage + texture(s1, vT1.xy).rgb * pc[0].x * vT2.x * pc[3].w +\n"
    "                  texture(s3, vT3.xy).rgb * vT2.y * pc[1].x;\n"
    "    TevraOutput(vec4(colour, pc[2].w - coverage));\n"
    "}\n";

// As 14, with the base and the sky cross-faded by the grazing factor.
constexpr const char* PS_WATER_CROSS_FADED =
    "void main()\n"
    "{\n"
    "    vec4 base = texture(s0, vT0.xy);\n"
    "    float coverage = base.a * vD0.a;\n"
    "    float g = vT2.x * pc[3].w;\n"
    "    vec3 colour = base.rgb * vD0.rgb * coverage * (1.0 - g) + texture(s1, vT1.xy).rgb * pc[0].x * g +\n"
    "                  texture(s3, vT3.xy).rgb * vT2.y * pc[1].x;\n"
    "    TevraOutput(vec4(colour, pc[2].w - coverage));\n"
    "}\n";

// Devices without the reflections: the base and the vertex colour alone.
constexpr const char* PS_WATER_BASIC = "void main()\n"
                                       "{\n"
                                       "    vec4 base = texture(s0, vT0.xy);\n"
                                       "    float coverage = base.a * vD0.a;\n"
                                       "    TevraOutput(vec4(base.rgb * vD0.rgb * coverage, 1.0 - coverage));\n"
                                       "}\n";

// ---------------------------------------------------------------------------------------------------------------
// The level's geometry (the standard environment renderer's rows 22, 25-29, 31, 32 and the high-end renderer's
// 46-61), on the environment vertex: position, normal and tangent as colours (c94 = (2, -1, 0, 1) unpacks them),
// the pre-lit colour (its alpha blends two textures), two 16-bit texture coordinate pairs (c95 unpacks them).
//   c0..c3 the columns of view x projection          c4..c7 the columns of the view
// ---------------------------------------------------------------------------------------------------------------
#define TEVRA_ENV_COMMON                                                                                          \
    "vec2 Unpack(vec2 s) { return s * c[95].x + c[95].y; }\n"                                                     \
    "vec3 UnpackNormal(vec4 n) { return n.xyz * c[94].x + c[94].y; }\n"                                           \
    "vec4 ToClip(vec4 p) { return vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3])); }\n"

// The pre-lit colour, texture 0 moved by c4.
constexpr const char* VS_ENV_AMBIENT = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(ToClip(p));\n"
    "    vD0 = aColour0;\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(Unpack(aTexCoord0.xy) + c[4].xy, 0.0, 1.0);\n"
    "    vFog = 1.0;\n"
    "}\n";

// A photon's colour at a vertex (p, normal n): c[r] its position, c[r + 1] half its colour; the colour x
// (1 + n . l), at least 0.
#define TEVRA_ENV_PHOTON_COLOUR                                                                                   \
    "vec4 PhotonColour(vec4 p, vec3 n, int r)\n"                                                                 \
    "{\n"                                                                                                        \
    "    vec3 l = normalize(c[r].xyz - p.xyz);\n"                                                                \
    "    return vec4(c[r + 1].rgb * max(0.0, 1.0 + dot(n, l)), c[r + 1].a);\n"                                  \
    "}\n"

// One photon: c16 its position, c17 half its colour (PhotonColour); sets 0 and 1 the attenuation coordinates (c8, c9
// and c12, c13 dotted with the world position).
constexpr const char* VS_ENV_DYNAMIC_LIGHT = TEVRA_ENV_COMMON TEVRA_ENV_PHOTON_COLOUR
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(ToClip(p));\n"
    "    vD0 = PhotonColour(p, UnpackNormal(aNormal), 16);\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(dot(p, c[8]), dot(p, c[9]), 0.0, 1.0);\n"
    "    vT1 = vec4(dot(p, c[12]), dot(p, c[13]), 0.0, 1.0);\n"
    "    vFog = 1.0;\n"
    "}\n";

// Two texture matrices: set 0 from texture 0 through c8, c9; set 1 from texture 1 through c12, c13 (each row a
// (u, v, 0, 1) dot). The colour is the vertex's (its alpha blends the textures).
#define TEVRA_ENV_TEXTURED_SETS                                                                                   \
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"                                                                   \
    "    gl_Position = TevraClipFromD3D(ToClip(p));\n"                                                           \
    "    vD0 = aColour0;\n"                                                                                      \
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"                                                                      \
    "    vec4 t0 = vec4(Unpack(aTexCoord0.xy), 0.0, 1.0);\n"                                                     \
    "    vec4 t1 = vec4(Unpack(aTexCoord1.xy), 0.0, 1.0);\n"                                                     \
    "    vT0 = vec4(dot(t0, c[8]), dot(t0, c[9]), 0.0, 1.0);\n"                                                  \
    "    vT1 = vec4(dot(t1, c[12]), dot(t1, c[13]), 0.0, 1.0);\n"
constexpr const char* VS_ENV_TEXTURED = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n" TEVRA_ENV_TEXTURED_SETS
    "    vFog = 1.0;\n"
    "}\n";

// The textured row with up to three photons' light for the pass that draws the pre-lit colour and the photons'
// light in one: photon i's rows start at c[40 + 6 i]: its position, half its colour, then its attenuation rows
// (set 0's two, set 1's two) as the dynamic-light row has them at c8, c9, c12, c13. Sets 2 + i take its attenuation
// coordinates (set 0's in x, y; set 1's in z, w), sets 5 + i its colour x (1 + n . l), as that row lights a vertex.
#define TEVRA_ENV_PHOTON_COORDINATES                                                                              \
    "vec4 PhotonCoordinates(vec4 p, int r)\n"                                                                    \
    "{\n"                                                                                                        \
    "    return vec4(dot(p, c[r + 2]), dot(p, c[r + 3]), dot(p, c[r + 4]), dot(p, c[r + 5]));\n"                \
    "}\n"
constexpr const char* VS_ENV_TEXTURED_PHOTONS = TEVRA_ENV_COMMON TEVRA_ENV_PHOTON_COLOUR TEVRA_ENV_PHOTON_COORDINATES
    "void main()\n"
    "{\n" TEVRA_ENV_TEXTURED_SETS
    "    vec3 n = UnpackNormal(aNormal);\n"
    "    vT2 = PhotonCoordinates(p, 40);\n"
    "    vT3 = PhotonCoordinates(p, 46);\n"
    "    vT4 = PhotonCoordinates(p, 52);\n"
    "    vT5 = PhotonColour(p, n, 40);\n"
    "    vT6 = PhotonColour(p, n, 46);\n"
    "    vT7 = PhotonColour(p, n, 52);\n"
    "    vFog = 1.0;\n"
    "}\n";

// As the textured-photons row for a level strip (one whose vertices share their height): set 1's attenuation
// coordinates, which follow the height alone, are the same all over it, so the map is read there once a vertex
// (stage 2, its only level) instead of once a pixel: sets 2 + i carry set 0's coordinates and the read's red and
// green, sets 5 + i the colour and the read's blue.
constexpr const char* VS_ENV_TEXTURED_PHOTONS_LEVEL = TEVRA_ENV_COMMON TEVRA_ENV_PHOTON_COLOUR
    TEVRA_ENV_PHOTON_COORDINATES
    "uniform sampler2D s2;\n"
    "void LevelPhoton(vec4 p, vec3 n, int r, out vec4 coordinates, out vec4 colour)\n"
    "{\n"
    "    vec4 t = PhotonCoordinates(p, r);\n"
    "    vec3 height = textureLod(s2, t.zw, 0.0).rgb;\n"
    "    coordinates = vec4(t.xy, height.rg);\n"
    "    colour = vec4(PhotonColour(p, n, r).rgb, height.b);\n"
    "}\n"
    "void main()\n"
    "{\n" TEVRA_ENV_TEXTURED_SETS
    "    vec3 n = UnpackNormal(aNormal);\n"
    "    LevelPhoton(p, n, 40, vT2, vT5);\n"
    "    LevelPhoton(p, n, 46, vT3, vT6);\n"
    "    LevelPhoton(p, n, 52, vT4, vT7);\n"
    "    vFog = 1.0;\n"
    "}\n";

// As the textured row, with set 1 made from texture 0 (the detail map repeats over the base).
constexpr const char* VS_ENV_DETAIL = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(ToClip(p));\n"
    "    vD0 = aColour0;\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vec4 t0 = vec4(Unpack(aTexCoord0.xy), 0.0, 1.0);\n"
    "    vT0 = vec4(dot(t0, c[8]), dot(t0, c[9]), 0.0, 1.0);\n"
    "    vT1 = vec4(dot(t0, c[12]), dot(t0, c[13]), 0.0, 1.0);\n"
    "    vFog = 1.0;\n"
    "}\n";

// Sphere-map reflection: the eye reflected on the normal in view space (c4..c6 the view's columns) gives set 1
// through c9, c10; set 0 is texture 0 through the texture matrix c14, c15.
constexpr const char* VS_ENV_REFLECTIVE = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(ToClip(p));\n"
    "    vec3 n = UnpackNormal(aNormal);\n"
    "    vec3 nView = normalize(vec3(dot(n, c[4].xyz), dot(n, c[5].xyz), dot(n, c[6].xyz)));\n"
    "    vec3 eye = normalize(vec3(dot(p, c[4]), dot(p, c[5]), dot(p, c[6])));\n"
    "    vec3 r = reflect(eye, nView);\n"
    "    vec3 m = normalize(vec3(r.xy, r.z - 1.0));\n"
    "    vec4 s = vec4(m.xy, 0.0, 1.0);\n"
    "    vD0 = aColour0;\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vec4 t0 = vec4(Unpack(aTexCoord0.xy), 0.0, 1.0);\n"
    "    vT0 = vec4(dot(t0, c[14]), dot(t0, c[15]), 0.0, 1.0);\n"
    "    vT1 = vec4(dot(s, c[9]), dot(s, c[10]), 0.0, 1.0);\n"
    "    vFog = 1.0;\n"
    "}\n";

// Flowing water: texture 0 flows by c4 and sways with the waves (c7: amplitudes in x and y, a wave number).
constexpr const char* VS_ENV_FLOWING_WATER = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(ToClip(p));\n"
    "    vD0 = aColour0;\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vec2 sway = c[7].xy * sin((p.x + p.z) / c[7].z);\n"
    "    vT0 = vec4(Unpack(aTexCoord0.xy) + c[4].xy + sway, 0.0, 1.0);\n"
    "    vFog = 1.0;\n"
    "}\n";

// A shadow buffer projected onto the level: c4..c7 the shadow matrix (world to the buffer's texture, projected);
// c8 = (-falloff, height x falloff + 1, facing limit, darkness). Only faces toward the light (world y runs down)
// take the darkness; the height term in set 0 fades the shadow below the object; set 2 the buffer coordinates.
constexpr const char* VS_SHADOW_PROJECTION = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(ToClip(p));\n"
    "    float facing = aNormal.y * 2.0 - 1.0 < c[8].z ? 1.0 : 0.0;\n"
    "    vD0 = vec4(vec3(c[8].w * facing), 1.0);\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(clamp(p.y * c[8].x + c[8].y, 0.0, 1.0), 0.0, 0.0, 1.0);\n"
    "    vT2 = vec4(dot(p, c[4]), dot(p, c[5]), dot(p, c[6]), dot(p, c[7]));\n"
    "    vFog = 1.0;\n"
    "}\n";

// The fog pass: the colour c4 with the fog amount as alpha. Linear: clamp((w - start) x r, 0, maximum) from c5.
constexpr const char* VS_ENV_FOG_LINEAR = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n"
    "    vec4 clip = ToClip(vec4(aPosition.xyz, 1.0));\n"
    "    gl_Position = TevraClipFromD3D(clip);\n"
    "    vD0 = vec4(c[4].rgb, clamp(clip.w * c[5].x + c[5].y, 0.0, c[5].w));\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vFog = 1.0;\n"
    "}\n";

// The fog curve: t = clamp((w - start) x r, 0, 1), rescaled into its segment (c6 below the middle point c5.z,
// c7 above) and put through that segment's cubic (c8, c9).
constexpr const char* VS_ENV_FOG_CURVE = TEVRA_ENV_COMMON
    "void main()\n"
    "{\n"
    "    vec4 clip = ToClip(vec4(aPosition.xyz, 1.0));\n"
    "    gl_Position = TevraClipFromD3D(clip);\n"
    "    float t = clamp(clip.w * c[5].x + c[5].y, 0.0, 1.0);\n"
    "    int segment = t >= c[5].z ? 1 : 0;\n"
    "    float u = t * c[6 + segment].x + c[6 + segment].y;\n"
    "    vD0 = vec4(c[4].rgb, clamp(dot(vec4(u * u * u, u * u, u, 1.0), c[8 + segment]), 0.0, 1.0));\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vFog = 1.0;\n"
    "}\n";

// ---------------------------------------------------------------------------------------------------------------
// The high-end environment rows. Each vertex group comes in three: fog off, linear fog, the fog curve; the fog
// factor goes to vFog (1 none, 0 all fog) for the device to mix in.
//   c8 the texture offset (texture animation or scroll)     c9..c14 fog: linear c9 = (r, end r, 1, 1 - maximum);
//   curve c9 = (r, -start r, middle x, 1), c10, c11 the segments' rescaling, c12, c13 their cubics
//   c15 the eye (specular)    c16, c17 a photon's position and half its colour, or sphere-map rows, or waves
//   c18..c21 the photon's attenuation rows
// ---------------------------------------------------------------------------------------------------------------
#define TEVRA_FOG_NONE "    vFog = 1.0;\n"
#define TEVRA_FOG_LINEAR "    vFog = clamp(c[9].y - clip.w * c[9].x, c[9].w, 1.0);\n"
#define TEVRA_FOG_CURVE                                                                                           \
    "    float ft = clamp(clip.w * c[9].x + c[9].y, 0.0, 1.0);\n"                                                 \
    "    int fs = ft >= c[9].z ? 1 : 0;\n"                                                                        \
    "    float fu = ft * c[10 + fs].x + c[10 + fs].y;\n"                                                          \
    "    vFog = 1.0 - clamp(dot(vec4(fu * fu * fu, fu * fu, fu, 1.0), c[12 + fs]), 0.0, 1.0);\n"

#define TEVRA_HE_OPEN                                                                                             \
    TEVRA_ENV_COMMON "void main()\n"                                                                              \
    "{\n"                                                                                                          \
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"                                                                     \
    "    vec4 clip = ToClip(p);\n"                                                                                 \
    "    gl_Position = TevraClipFromD3D(clip);\n"                                                                  \
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"                                                                        \
    "    vT0 = vec4(Unpack(aTexCoord0.xy) + c[8].xy, 0.0, 1.0);\n"                                                 \
    "    vT1 = vec4(Unpack(aTexCoord1.xy) + c[8].xy, 0.0, 1.0);\n"

// The pre-lit colour and both textures.
#define TEVRA_HE_AMBIENT(fog) TEVRA_HE_OPEN "    vD0 = aColour0;\n" fog "}\n"
// Per-pixel specular: the world normal in set 2 and the direction to the eye (c15) in set 3.
#define TEVRA_HE_SPECULAR(fog)                                                                                    \
    TEVRA_HE_OPEN "    vD0 = aColour0;\n"                                                                         \
    "    vT2 = vec4(UnpackNormal(aNormal), 0.0);\n"                                                                \
    "    vT3 = vec4(c[15].xyz - p.xyz, 0.0);\n" fog "}\n"
// One photon: half its colour x (1 + max(0, n . l)), the vertex alpha kept; sets 2 and 3 the attenuation.
#define TEVRA_HE_DYNAMIC(fog)                                                                                     \
    TEVRA_HE_OPEN "    vec3 l = normalize(c[16].xyz - p.xyz);\n"                                                  \
    "    vD0 = vec4(c[17].rgb * (1.0 + max(0.0, dot(UnpackNormal(aNormal), l))), aColour0.a);\n"                   \
    "    vT2 = vec4(dot(p, c[18]), dot(p, c[19]), 0.0, 1.0);\n"                                                    \
    "    vT3 = vec4(dot(p, c[20]), dot(p, c[21]), 0.0, 1.0);\n" fog "}\n"
// Sphere map: the eye reflected on the normal in view space, through the rows c16, c17, into set 1.
#define TEVRA_HE_SPHERE(fog)                                                                                      \
    TEVRA_HE_OPEN "    vec3 n = UnpackNormal(aNormal);\n"                                                         \
    "    vec3 nView = normalize(vec3(dot(n, c[4].xyz), dot(n, c[5].xyz), dot(n, c[6].xyz)));\n"                   \
    "    vec3 eye = normalize(vec3(dot(p, c[4]), dot(p, c[5]), dot(p, c[6])));\n"                                  \
    "    vec3 m = normalize(vec3(reflect(eye, nView).xy, reflect(eye, nView).z - 1.0));\n"                        \
    "    vec4 s = vec4(m.xy, 0.0, 1.0);\n"                                                                        \
    "    vD0 = aColour0;\n"                                                                                        \
    "    vT1 = vec4(dot(s, c[16]), dot(s, c[17]), 0.0, 1.0);\n" fog "}\n"
// Flowing water: texture 0 flows by c8 and sways with the waves of c16.
#define TEVRA_HE_WATER(fog)                                                                                       \
    TEVRA_HE_OPEN "    vD0 = aColour0;\n"                                                                         \
    "    vT0.xy += c[16].xy * sin((p.x + p.z) / c[16].z);\n" fog "}\n"

constexpr const char* VS_HE_AMBIENT[3] = {TEVRA_HE_AMBIENT(TEVRA_FOG_NONE), TEVRA_HE_AMBIENT(TEVRA_FOG_LINEAR),
                                          TEVRA_HE_AMBIENT(TEVRA_FOG_CURVE)};
constexpr const char* VS_HE_SPECULAR[3] = {TEVRA_HE_SPECULAR(TEVRA_FOG_NONE), TEVRA_HE_SPECULAR(TEVRA_FOG_LINEAR),
                                           TEVRA_HE_SPECULAR(TEVRA_FOG_CURVE)};
constexpr const char* VS_HE_DYNAMIC[3] = {TEVRA_HE_DYNAMIC(TEVRA_FOG_NONE), TEVRA_HE_DYNAMIC(TEVRA_FOG_LINEAR),
                                          TEVRA_HE_DYNAMIC(TEVRA_FOG_CURVE)};
constexpr const char* VS_HE_SPHERE[3] = {TEVRA_HE_SPHERE(TEVRA_FOG_NONE), TEVRA_HE_SPHERE(TEVRA_FOG_LINEAR),
                                         TEVRA_HE_SPHERE(TEVRA_FOG_CURVE)};
constexpr const char* VS_HE_WATER[3] = {TEVRA_HE_WATER(TEVRA_FOG_NONE), TEVRA_HE_WATER(TEVRA_FOG_LINEAR),
                                        TEVRA_HE_WATER(TEVRA_FOG_CURVE)};
// Depth only: the position, and texture 0 for alpha-tested strips.
constexpr const char* VS_HE_DEPTH = TEVRA_HE_OPEN "    vD0 = vec4(1.0);\n" TEVRA_FOG_NONE "}\n";
#undef TEVRA_HE_WATER
#undef TEVRA_HE_SPHERE
#undef TEVRA_HE_DYNAMIC
#undef TEVRA_HE_SPECULAR
#undef TEVRA_HE_AMBIENT
#undef TEVRA_HE_OPEN
#undef TEVRA_FOG_CURVE
#undef TEVRA_FOG_LINEAR
#undef TEVRA_FOG_NONE

// Pixel rows 26-34. pc0.w: 1 for a self-lit material (its texture added once more); pc0.x the specular exponent
// of the highlight of the light from above (world y runs down), scaled by the pre-lit colour.
#define TEVRA_BLEND2 "    vec4 t = texture(s0, vT0.xy) * vD0.a + texture(s1, vT1.xy) * (1.0 - vD0.a);\n"
#define TEVRA_SPECULAR(colour, map)                                                                               \
    "    vec3 h = normalize(vec3(0.0, -1.0, 0.0) + normalize(vT3.xyz));\n"                                        \
    "    float sp = pow(max(0.0, dot(normalize(vT2.xyz), h)), pc[0].x);\n"                                         \
    "    TevraOutput(vec4(" colour " * vD0.rgb * 2.0 + " colour " * pc[0].w + " map " * vD0.rgb * sp, t.a));\n"
constexpr const char* PS_HE_ONE = "void main()\n"
                                  "{\n"
                                  "    vec4 t = texture(s0, vT0.xy);\n"
                                  "    TevraOutput(vec4(t.rgb * vD0.rgb * 2.0 + t.rgb * pc[0].w, t.a));\n"
                                  "}\n";
constexpr const char* PS_HE_TWO = "void main()\n"
                                  "{\n" TEVRA_BLEND2
                                  "    TevraOutput(vec4(t.rgb * vD0.rgb * 2.0 + t.rgb * pc[0].w, t.a));\n"
                                  "}\n";
constexpr const char* PS_HE_SPECULAR_ONE = "void main()\n"
                                           "{\n"
                                           "    vec4 t = texture(s0, vT0.xy);\n" TEVRA_SPECULAR("t.rgb", "texture(s1, vT0.xy).rgb")
                                           "}\n";
constexpr const char* PS_HE_SPECULAR_TWO = "void main()\n"
                                           "{\n"
                                           "    vec4 t = texture(s0, vT0.xy) * vD0.a + texture(s2, vT1.xy) * (1.0 - vD0.a);\n"
                                           TEVRA_SPECULAR("t.rgb", "texture(s1, vT0.xy).rgb")
                                           "}\n";
constexpr const char* PS_HE_SPECULAR_TWO_MAPS =
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy) * vD0.a + texture(s2, vT1.xy) * (1.0 - vD0.a);\n"
    "    vec3 map = texture(s1, vT0.xy).rgb * vD0.a + texture(s3, vT1.xy).rgb * (1.0 - vD0.a);\n"
    TEVRA_SPECULAR("t.rgb", "map")
    "}\n";
// A photon's light: the texture x the light x the two attenuation samples; alpha the texture's, so that a
// cut-out strip is cut out by the alpha test here as in its ambient pass.
constexpr const char* PS_HE_DYNAMIC_ONE =
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy);\n"
    "    float a = texture(s2, vT2.xy).r * texture(s3, vT3.xy).r;\n"
    "    TevraOutput(vec4(t.rgb * vD0.rgb * a, t.a));\n"
    "}\n";
constexpr const char* PS_HE_DYNAMIC_TWO =
    "void main()\n"
    "{\n" TEVRA_BLEND2
    "    float a = texture(s2, vT2.xy).r * texture(s3, vT3.xy).r;\n"
    "    TevraOutput(vec4(t.rgb * vD0.rgb * a, t.a));\n"
    "}\n";
constexpr const char* PS_HE_ADDITIVE = "void main()\n"
                                       "{\n"
                                       "    vec4 t = texture(s0, vT0.xy);\n"
                                       "    TevraOutput(vec4(t.rgb * vD0.rgb * 2.0, t.a * vD0.a));\n"
                                       "}\n";
// Texture 0 by the vertex colour (flowing water; and the alpha of alpha-tested strips in the depth pass).
constexpr const char* PS_HE_TEXTURE = "void main()\n"
                                      "{\n"
                                      "    TevraOutput(texture(s0, vT0.xy) * vD0);\n"
                                      "}\n";
#undef TEVRA_SPECULAR
#undef TEVRA_BLEND2

// The standard renderer's ambient and base-texture passes in one (rows 17, 18): twice the pre-lit colour x the
// base texture, alpha too, as the base pass's double multiply makes of the ambient pass's colour. Row 18's base is
// texture 0 blended with texture 1 by the colour's alpha.
constexpr const char* PS_LIT_TEXTURE = "void main()\n"
                                       "{\n"
                                       "    TevraOutput(2.0 * vD0 * texture(s0, vT0.xy));\n"
                                       "}\n";
constexpr const char* PS_LIT_TWO_TEXTURES =
    "void main()\n"
    "{\n"
    "    vec4 base = clamp(texture(s0, vT0.xy) * vD0.a + texture(s1, vT1.xy) * (1.0 - vD0.a), 0.0, 1.0);\n"
    "    TevraOutput(2.0 * vD0 * base);\n"
    "}\n";

// The pre-lit colour with up to three photons' light added (sets 2..4 and colours 5..7 of the textured-photons
// row), as the dynamic-light passes add each photon: the attenuation map (stage 2) at set 0's coordinates x the
// colour, then x the map at set 1's, saturated at each step as the stages do, added weighted by the first read's
// alpha (its alpha squared to the alpha). The sum is held to 0..1 as the back buffer holds it.
// The level rows (44-52) take set 1's read from the level vertex row instead.
#define TEVRA_PHOTONS_READING(height)                                                                             \
    "vec4 Photon(vec4 t, vec4 colour)\n"                                                                         \
    "{\n"                                                                                                        \
    "    vec4 a = texture(s2, t.xy);\n"                                                                          \
    "    vec3 rgb = clamp(clamp(a.rgb * colour.rgb, 0.0, 1.0) * " height ", 0.0, 1.0);\n"                       \
    "    return vec4(rgb * a.a, a.a * a.a);\n"                                                                   \
    "}\n"
#define TEVRA_PHOTONS_1 "    vec4 lit = clamp(vD0 + Photon(vT2, vT5), 0.0, 1.0);\n"
#define TEVRA_PHOTONS_2 "    vec4 lit = clamp(vD0 + Photon(vT2, vT5) + Photon(vT3, vT6), 0.0, 1.0);\n"
#define TEVRA_PHOTONS_3                                                                                           \
    "    vec4 lit = clamp(vD0 + Photon(vT2, vT5) + Photon(vT3, vT6) + Photon(vT4, vT7), 0.0, 1.0);\n"
#define TEVRA_PHOTONS_AMBIENT(height, sum)                                                                        \
    TEVRA_PHOTONS_READING(height) "void main()\n{\n" sum "    TevraOutput(lit);\n}\n"
// As rows 17 and 18, over the lit colour.
#define TEVRA_PHOTONS_TEXTURE(height, sum)                                                                        \
    TEVRA_PHOTONS_READING(height) "void main()\n{\n" sum "    TevraOutput(2.0 * lit * texture(s0, vT0.xy));\n}\n"
#define TEVRA_PHOTONS_TWO_TEXTURES(height, sum)                                                                   \
    TEVRA_PHOTONS_READING(height) "void main()\n{\n" sum                                                        \
    "    vec4 base = clamp(texture(s0, vT0.xy) * vD0.a + texture(s1, vT1.xy) * (1.0 - vD0.a), 0.0, 1.0);\n"     \
    "    TevraOutput(2.0 * lit * base);\n}\n"
// One kind's rows for one, two and three photons.
#define TEVRA_PHOTONS_ROWS(kind, height)                                                                          \
    {kind(height, TEVRA_PHOTONS_1), kind(height, TEVRA_PHOTONS_2), kind(height, TEVRA_PHOTONS_3)}
#define TEVRA_HEIGHT_READ_HERE "texture(s2, t.zw).rgb"
#define TEVRA_HEIGHT_FROM_VERTEX "vec3(t.zw, colour.a)"
constexpr const char* PS_PHOTONS_AMBIENT[3] = TEVRA_PHOTONS_ROWS(TEVRA_PHOTONS_AMBIENT, TEVRA_HEIGHT_READ_HERE);
constexpr const char* PS_PHOTONS_TEXTURE[3] = TEVRA_PHOTONS_ROWS(TEVRA_PHOTONS_TEXTURE, TEVRA_HEIGHT_READ_HERE);
constexpr const char* PS_PHOTONS_TWO_TEXTURES[3] =
    TEVRA_PHOTONS_ROWS(TEVRA_PHOTONS_TWO_TEXTURES, TEVRA_HEIGHT_READ_HERE);
constexpr const char* PS_LEVEL_PHOTONS_AMBIENT[3] = TEVRA_PHOTONS_ROWS(TEVRA_PHOTONS_AMBIENT, TEVRA_HEIGHT_FROM_VERTEX);
constexpr const char* PS_LEVEL_PHOTONS_TEXTURE[3] = TEVRA_PHOTONS_ROWS(TEVRA_PHOTONS_TEXTURE, TEVRA_HEIGHT_FROM_VERTEX);
constexpr const char* PS_LEVEL_PHOTONS_TWO_TEXTURES[3] =
    TEVRA_PHOTONS_ROWS(TEVRA_PHOTONS_TWO_TEXTURES, TEVRA_HEIGHT_FROM_VERTEX);
#undef TEVRA_HEIGHT_FROM_VERTEX
#undef TEVRA_HEIGHT_READ_HERE
#undef TEVRA_PHOTONS_ROWS
#undef TEVRA_PHOTONS_TWO_TEXTURES
#undef TEVRA_PHOTONS_TEXTURE
#undef TEVRA_PHOTONS_AMBIENT
#undef TEVRA_PHOTONS_3
#undef TEVRA_PHOTONS_2
#undef TEVRA_PHOTONS_1
#undef TEVRA_PHOTONS_READING

// Sphere-map reflection: the sphere map (stage 1) weighted by the base texture's alpha.
constexpr const char* PS_SPHERE_MAP = "void main()\n"
                                      "{\n"
                                      "    TevraOutput(vec4(texture(s1, vT1.xy).rgb, texture(s0, vT0.xy).a));\n"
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
        /* 3 */ {Tevra_Direct3D_MeshShaderTexts::VS_OBJECT_SPHERE, DECL_B, V11, 0, nullptr},
        /* 4 */ {Tevra_Direct3D_MeshShaderTexts::VS_HIERARCHY_SPHERE, DECL_A, V11, 0, nullptr},
        /* 5 */ {nullptr, DECL_C, V11, 0, nullptr},
        /* 6 */ {nullptr, DECL_C, V11, 0, nullptr},
        /* 7 */ {Tevra_Direct3D_MeshShaderTexts::VS_OBJECT_SPECULAR, DECL_B, V11, 0, nullptr},
        /* 8 */ {Tevra_Direct3D_MeshShaderTexts::VS_HIERARCHY_SPECULAR, DECL_A, V11, 0, nullptr},
        /* 9 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED, DECL_D, V20, 0, nullptr},
        /* 10 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED, DECL_D, V11, 0, nullptr},
        /* 11 */ {nullptr, DECL_E, V30, 0, nullptr},
        /* 12 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SPHERE, DECL_D, V20, 0, nullptr},
        /* 13 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SPHERE, DECL_D, V11, 0, nullptr},
        /* 14 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_GLOSS, DECL_D, V20, 0, nullptr},
        /* 15 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_GLOSS, DECL_D, V11, 0, nullptr},
        /* 16 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SPECULAR, DECL_D, V20, 0, nullptr},
        /* 17 */ {nullptr, DECL_D, V20, 0, nullptr},
        /* 18 */ {nullptr, DECL_A, V11, 0, nullptr},
        /* 19 */ {Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SHADOW, DECL_D, V11, 0, nullptr},
        /* 20 */ {nullptr, DECL_F, V11, 0, nullptr},
        /* 21 */ {nullptr, DECL_F, V11, 0, nullptr},
        /* 22 */ {VS_ENV_FLOWING_WATER, DECL_G, V11, 0, nullptr},
        /* 23 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 24 */ {VS_SCREEN_QUAD_FOUR_TAPS, DECL_H, V11, 0, nullptr},
        /* 25 */ {VS_ENV_DYNAMIC_LIGHT, DECL_G, V11, 0, nullptr},
        /* 26 */ {VS_ENV_AMBIENT, DECL_G, V11, 0, nullptr},
        /* 27 */ {VS_ENV_TEXTURED, DECL_G, V11, 0, nullptr},
        /* 28 */ {VS_ENV_DETAIL, DECL_G, V11, 0, nullptr},
        /* 29 */ {VS_ENV_REFLECTIVE, DECL_G, V11, 0, nullptr},
        /* 30 */ {VS_SHADOW_PROJECTION, DECL_G, V11, 0, nullptr},
        /* 31 */ {VS_ENV_FOG_LINEAR, DECL_G, V11, 0, nullptr},
        /* 32 */ {VS_ENV_FOG_CURVE, DECL_G, V11, 0, nullptr},
        /* 33 */ {VS_HEAT_HAZE, DECL_P, V11, 0, nullptr},
        /* 34 */ {VS_WATER_V20, DECL_I, V20, 0, nullptr},
        /* 35 */ {VS_WATER_V11, DECL_I, 1.0f, 0, nullptr},
        /* 36 */ {VS_SUN_DISC, DECL_J, V11, 0, nullptr},
        /* 37 */ {VS_SCREEN_QUAD_SCALED, DECL_H, V11, 0, nullptr},
        /* 38 */ {Tevra_Direct3D_VegetationShaderTexts::VS_GROUND_COVER, DECL_K, V11, 0, nullptr},
        /* 39 */ {Tevra_Direct3D_VegetationShaderTexts::VS_TREE_GEOMETRY, DECL_L, V11, 1, "mainGeometry3D"},
        /* 40 */ {Tevra_Direct3D_VegetationShaderTexts::VS_TREE_LEAF, DECL_M, V11, 1, "mainLeaf"},
        /* 41 */ {Tevra_Direct3D_VegetationShaderTexts::VS_TREE_IMPOSTER, DECL_N, V11, 1, "mainImposterT1"},
        /* 42 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 43 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 44 */ {VS_SCREEN_QUAD, DECL_H, V11, 0, nullptr},
        /* 45 */ {VS_SCREEN_QUAD_FROM_POSITION, DECL_H, V11, 0, nullptr},
        /* 46 */ {VS_HE_AMBIENT[0], DECL_Q, V11, 0, nullptr},
        /* 47 */ {VS_HE_AMBIENT[1], DECL_Q, V11, 0, nullptr},
        /* 48 */ {VS_HE_AMBIENT[2], DECL_Q, V11, 0, nullptr},
        /* 49 */ {VS_HE_SPECULAR[0], DECL_Q, V11, 0, nullptr},
        /* 50 */ {VS_HE_SPECULAR[1], DECL_Q, V11, 0, nullptr},
        /* 51 */ {VS_HE_SPECULAR[2], DECL_Q, V11, 0, nullptr},
        /* 52 */ {VS_HE_DYNAMIC[0], DECL_Q, V11, 0, nullptr},
        /* 53 */ {VS_HE_DYNAMIC[1], DECL_Q, V11, 0, nullptr},
        /* 54 */ {VS_HE_DYNAMIC[2], DECL_Q, V11, 0, nullptr},
        /* 55 */ {VS_HE_SPHERE[0], DECL_Q, V11, 0, nullptr},
        /* 56 */ {VS_HE_SPHERE[1], DECL_Q, V11, 0, nullptr},
        /* 57 */ {VS_HE_SPHERE[2], DECL_Q, V11, 0, nullptr},
        /* 58 */ {VS_HE_DEPTH, DECL_Q, V11, 0, nullptr},
        /* 59 */ {VS_HE_WATER[0], DECL_Q, V11, 0, nullptr},
        /* 60 */ {VS_HE_WATER[1], DECL_Q, V11, 0, nullptr},
        /* 61 */ {VS_HE_WATER[2], DECL_Q, V11, 0, nullptr},
        /* 62 */ {VS_ENV_TEXTURED_PHOTONS, DECL_G, V11, 0, nullptr},
        /* 63 */ {VS_ENV_TEXTURED_PHOTONS_LEVEL, DECL_G, V11, 0, nullptr},
};

// ---------------------------------------------------------------------------------------------------------------
// The pixel-shader table and the version each row needs.
// ---------------------------------------------------------------------------------------------------------------
const char* const Tevra_Direct3D_ShaderTable::PIXEL_SHADERS[Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS] = {
    /* 0 */ nullptr,
    /* 1 */ Tevra_Direct3D_MeshShaderTexts::PS_REFLECTIVE,
    /* 2 */ Tevra_Direct3D_MeshShaderTexts::PS_REFLECTIVE_ALPHA,
    /* 3 */ Tevra_Direct3D_MeshShaderTexts::PS_GLOSS,
    /* 4..6 */ nullptr, nullptr, nullptr,
    /* 7 */ PS_SPHERE_MAP,
    /* 8 */ PS_LUMINANCE_CUBED,
    /* 9 */ PS_FOUR_TAPS,
    /* 10 */ nullptr,
    /* 11 */ PS_CONSTANT,
    /* 12 */ PS_SHADOW_PROJECTION,
    /* 13 */ PS_HEAT_HAZE,
    /* 14 */ PS_WATER_ADDED,
    /* 15 */ PS_WATER_CROSS_FADED,
    /* 16 */ PS_WATER_BASIC,
    /* 17 */ PS_LIT_TEXTURE,
    /* 18 */ PS_LIT_TWO_TEXTURES,
    /* 19 */ Tevra_Direct3D_VegetationShaderTexts::PS_GROUND_COVER,
    /* 20 */ Tevra_Direct3D_VegetationShaderTexts::PS_TREE,
    /* 21 */ PS_QUADRATIC_CURVE,
    /* 22 */ PS_CUBIC_CURVE,
    /* 23 */ PS_SCALE_BIAS_DOUBLE,
    /* 24 */ PS_DESATURATE,
    /* 25 */ Tevra_Direct3D_MeshShaderTexts::PS_SPECULAR,
    /* 26 */ PS_HE_ONE,
    /* 27 */ PS_HE_TWO,
    /* 28 */ PS_HE_SPECULAR_ONE,
    /* 29 */ PS_HE_SPECULAR_TWO,
    /* 30 */ PS_HE_SPECULAR_TWO_MAPS,
    /* 31 */ PS_HE_DYNAMIC_ONE,
    /* 32 */ PS_HE_DYNAMIC_TWO,
    /* 33 */ PS_HE_ADDITIVE,
    /* 34 */ PS_HE_TEXTURE,
    /* 35..37 */ PS_PHOTONS_AMBIENT[0], PS_PHOTONS_AMBIENT[1], PS_PHOTONS_AMBIENT[2],
    /* 38..40 */ PS_PHOTONS_TEXTURE[0], PS_PHOTONS_TEXTURE[1], PS_PHOTONS_TEXTURE[2],
    /* 41..43 */ PS_PHOTONS_TWO_TEXTURES[0], PS_PHOTONS_TWO_TEXTURES[1], PS_PHOTONS_TWO_TEXTURES[2],
    /* 44..46 */ PS_LEVEL_PHOTONS_AMBIENT[0], PS_LEVEL_PHOTONS_AMBIENT[1], PS_LEVEL_PHOTONS_AMBIENT[2],
    /* 47..49 */ PS_LEVEL_PHOTONS_TEXTURE[0], PS_LEVEL_PHOTONS_TEXTURE[1], PS_LEVEL_PHOTONS_TEXTURE[2],
    /* 50..52 */ PS_LEVEL_PHOTONS_TWO_TEXTURES[0], PS_LEVEL_PHOTONS_TWO_TEXTURES[1], PS_LEVEL_PHOTONS_TWO_TEXTURES[2],
};

const f32 Tevra_Direct3D_ShaderTable::PIXEL_SHADER_VERSIONS[Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS] = {
    V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, 1.4f, 1.4f, V11, V11,
    V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11,
    V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11, V11,
};
