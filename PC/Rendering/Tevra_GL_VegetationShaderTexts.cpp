#include "PC/Rendering/Tevra_GL_VegetationShaderTexts.h"

// ---------------------------------------------------------------------------------------------------------------
// Ground cover (row 38). A blade is four vertices at one point: colour 1 carries (style, variation, corner,
// density) as bytes over 255.
//   c0-c3 view x projection, transposed        c4 camera right, w 0.5        c5 world up (0, -1, 0)
//   c6 depth plane (forward, -(eye . forward))  c7 (256, 512, 30, 0)         c8-c11 the corners (x, height, u, v)
//   c12-c27 the sixteen sway values in x        c28 fog plane                 c29 (-fog maximum, 1, 0.75, 0.5)
//   c30 + 2s style s: (width, height, fade distance / fade range, -1 / fade range)
//   c31 + 2s style s: (u min, v min, u size, v size)
// The fade (fade distance - depth) / fade range collapses a blade past its fade distance and, as half the vertex
// alpha (held to 0..1 like every vertex colour), dissolves it on its way there.
// ---------------------------------------------------------------------------------------------------------------
const char* const Tevra_Direct3D_VegetationShaderTexts::VS_GROUND_COVER =
    "void main()\n"
    "{\n"
    "    int style = min(int(aColour1.x * 255.0 + 0.5), 112);\n"
    "    int variation = int(aColour1.y * 255.0 + 0.5) & 15;\n"
    "    int corner = int(aColour1.z * 255.0 + 0.5) & 3;\n"
    "    vec4 size = c[30 + 2 * style];\n"
    "    vec4 uvs = c[31 + 2 * style];\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    float fade = dot(p, c[6]) * size.w + size.z;\n"
    "    vec4 k = c[8 + corner];\n"
    "    vec2 offset = fade < 0.0 ? vec2(0.0) : k.xy * aColour1.w * size.xy;\n"
    "    vec4 w = vec4(p.xyz + c[4].xyz * offset.x + c[5].xyz * offset.y + vec3(offset.y * c[12 + variation].x, 0.0, "
    "0.0), 1.0);\n"
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"
    "    vD0 = clamp(vec4(aColour0.rgb, 0.5 * fade), 0.0, 1.0);\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(uvs.xy + uvs.zw * k.zw, 0.0, 1.0);\n"
    "    vFog = min(dot(w, c[28]), 1.0) * c[29].x + c[29].y;\n"
    "}\n";

// ---------------------------------------------------------------------------------------------------------------
// Trees (rows 39 to 41). Like every vertex colour, the lit colour and the alpha cut are held to 0..1. Frame
// constants:
//   c0-c3 view x projection, transposed   c4 camera right   c5 camera up   c6 the camera's forward, negated
//   c7 (-fog maximum, 1, 0.75, 0.5)        c8 fog plane
// Trunks and leaves: from c12, seven registers an instance, picked by the copy number in the colour's alpha:
//   0-2 the rows of the 3 x 3 rotation and scale, position in w    3 w the alpha cut
//   4-6 the red, green and blue lighting, dotted with (normal, 1)
// Imposters: c12 the camera position; c13 the fade with distance (scale, offset); c14-c17 the corner offsets
// (across, along the tree's up axis); c18-c21 the corners' texture coordinates.
// ---------------------------------------------------------------------------------------------------------------
#define TEVRA_TREE_INSTANCE                                                                                          \
    "    int i = 12 + 7 * min(int(255.9 * aColour0.a), 33);\n"                                                       \
    "    vec3 v = aPosition.xyz;\n"                                                                                  \
    "    vec4 w = vec4(dot(c[i].xyz, v) + c[i].w, dot(c[i + 1].xyz, v) + c[i + 1].w, dot(c[i + 2].xyz, v) + c[i + "  \
    "2].w, 1.0);\n"
#define TEVRA_TREE_OUTPUT                                                                                            \
    "    vec4 n1 = vec4(n, 1.0);\n"                                                                                  \
    "    vD0 = clamp(vec4(dot(n1, c[i + 4]), dot(n1, c[i + 5]), dot(n1, c[i + 6]), c[i + 3].w), 0.0, 1.0);\n"                         \
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"                                                                          \
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"           \
    "    vT0 = vec4(aTexCoord0.xy, 0.0, 1.0);\n"                                                                     \
    "    vFog = min(1.0, dot(w, c[8])) * c[7].x + c[7].y;\n"

const char* const Tevra_Direct3D_VegetationShaderTexts::VS_TREE_GEOMETRY =
    "void main()\n"
    "{\n" TEVRA_TREE_INSTANCE
    "    vec3 r = vec3(dot(c[i].xyz, aNormal.xyz), dot(c[i + 1].xyz, aNormal.xyz), dot(c[i + 2].xyz, aNormal.xyz));\n"
    "    vec3 n = dot(r, r) > 0.0 ? normalize(r) : vec3(0.0, -1.0, 0.0);\n" TEVRA_TREE_OUTPUT "}\n";

const char* const Tevra_Direct3D_VegetationShaderTexts::VS_TREE_LEAF =
    "void main()\n"
    "{\n" TEVRA_TREE_INSTANCE "    w.xyz += c[4].xyz * aTexCoord1.x + c[5].xyz * aTexCoord1.y;\n"
    "    vec3 n = c[6].xyz;\n" TEVRA_TREE_OUTPUT "}\n";

const char* const Tevra_Direct3D_VegetationShaderTexts::VS_TREE_IMPOSTER =
    "void main()\n"
    "{\n"
    "    int corner = int(255.4 * aColour0.a) & 3;\n"
    "    vec3 d = c[12].xyz - aPosition.xyz;\n"
    "    float len = length(d);\n"
    "    vec4 nd = vec4(len > 0.0 ? d / len : vec3(0.0, -1.0, 0.0), 1.0);\n"
    "    vD0 = clamp(vec4(dot(nd, aColour1 * 8.0 - 4.0), dot(nd, aTangent * 8.0 - 4.0), dot(nd, aBinormal * 8.0 - "
    "4.0), max(0.5, len * c[13].x + c[13].y)), 0.0, 1.0);\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vec4 off = c[14 + corner];\n"
    "    vec4 w = vec4(aPosition.xyz + c[4].xyz * off.x + aTexCoord0.xyz * off.y, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"
    "    vT0 = vec4(c[18 + corner].xy, 0.0, 1.0);\n"
    "    vFog = min(1.0, dot(w, c[8])) * c[7].x + c[7].y;\n"
    "}\n";

// The alpha test (reference 0, greater) keeps a texel while its alpha passes what the vertex asks: the blade's
// 1 - half its fade, the tree's alpha cut.
const char* const Tevra_Direct3D_VegetationShaderTexts::PS_GROUND_COVER =
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy);\n"
    "    TevraOutput(vec4(clamp(2.0 * t.rgb * vD0.rgb, 0.0, 1.0), clamp(t.a - (1.0 - vD0.a), 0.0, 1.0)));\n"
    "}\n";

const char* const Tevra_Direct3D_VegetationShaderTexts::PS_TREE =
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy);\n"
    "    TevraOutput(vec4(clamp(2.0 * t.rgb * vD0.rgb, 0.0, 1.0), clamp(t.a - vD0.a, 0.0, 1.0)));\n"
    "}\n";
