#include "PC/Rendering/Tevra_GL_MeshShaderTexts.h"

// Shared register layout of the mesh rows:
//   c0..c3   the columns of view x projection: clip = (w.c0, w.c1, w.c2, w.c3) for a world point w
//   c94      (2, -1, 0, 1): a normal stored as a colour c stands for 2c - 1
//   c95      (scale, bias, 0, 1): a texture coordinate stored as a 16-bit value s stands for s x scale + bias
// Lighting rows are per channel {x, y, z, constant}: a surface of normal n gets (n, 1) . row.

// Row 0. c4, c5: rotation rows 0 and 2 with the plane point's x and z; c6 = (0, plane height, 0, 1); c7 = colour.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_PLANAR_SHADOW =
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    vec4 w = vec4(dot(p, c[4]), c[6].y, dot(p, c[5]), 1.0);\n"
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"
    "    vD0 = c[7];\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vFog = 1.0; // the colour has the fog in it\n"
    "}\n";

// The rigid rows (1-4, 7, 8) share their opening: the world point w and the world normal nWorld of the vertex,
// the clip position, the lit colour with the given alpha, the offset texture coordinate and the fog factor.
//   c7..c9 world rows; c11..c13 lighting rows; c19.xy texture offset; c20 = (fog factor, 0, 0, alpha)
#define TEVRA_RIGID_OPEN(alpha)                                                                                   \
    "vec3 SafeNormalize(vec3 v) { return dot(v, v) > 0.0 ? normalize(v) : v; }\n"                                 \
    "void main()\n"                                                                                               \
    "{\n"                                                                                                         \
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"                                                                    \
    "    vec4 w = vec4(dot(p, c[7]), dot(p, c[8]), dot(p, c[9]), 1.0);\n"                                          \
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"         \
    "    vec3 n = aNormal.xyz * c[94].x + c[94].y;\n"                                                             \
    "    vec3 nWorld = SafeNormalize(vec3(dot(n, c[7].xyz), dot(n, c[8].xyz), dot(n, c[9].xyz)));\n"              \
    "    vec4 nw = vec4(nWorld, 1.0);\n"                                                                          \
    "    vD0 = vec4(clamp(vec3(dot(nw, c[11]), dot(nw, c[12]), dot(nw, c[13])), 0.0, 1.0), " alpha ");\n"          \
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"                                                                       \
    "    vT0 = vec4(aTexCoord0.xy * c[95].x + c[95].y + c[19].xy, 0.0, 1.0);\n"                                   \
    "    vFog = c[20].x;\n"
#define TEVRA_ALPHA_OWN "c[20].w"
// The vertex's own alpha scale (texture coordinate 1) multiplies the alpha.
#define TEVRA_ALPHA_SCALED "clamp(c[20].w * aTexCoord1.x, 0.0, 1.0)"
// Sphere map: the eye's ray reflected on the normal in view space (c21..c23 the view's columns), turned into
// sphere-map coordinates through the rows c24, c25, in coordinate set 1.
#define TEVRA_RIGID_SPHERE                                                                                        \
    "    vec3 eye = SafeNormalize(vec3(dot(w, c[21]), dot(w, c[22]), dot(w, c[23])));\n"                          \
    "    vec3 nView = SafeNormalize(vec3(dot(nWorld, c[21].xyz), dot(nWorld, c[22].xyz), dot(nWorld, c[23].xyz)));\n" \
    "    vec3 rf = reflect(eye, nView);\n"                                                                        \
    "    vec3 m = SafeNormalize(vec3(rf.xy, rf.z - 1.0));\n"                                                      \
    "    vec4 s = vec4(m.xy, 0.0, 1.0);\n"                                                                       \
    "    vT1 = vec4(dot(s, c[24]), dot(s, c[25]), 0.0, 1.0);\n"
// Per-pixel specular: the vector from the vertex to the camera (c21) in set 2 and the world normal in set 3.
#define TEVRA_RIGID_SPECULAR                                                                                      \
    "    vT2 = vec4(c[21].xyz - w.xyz, 0.0);\n"                                                                   \
    "    vT3 = vec4(nWorld, 0.0);\n"

// Row 1: a rigid object, lit.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_OBJECT = TEVRA_RIGID_OPEN(TEVRA_ALPHA_OWN) "}\n";
// Row 2: one node of a hierarchy.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_HIERARCHY = TEVRA_RIGID_OPEN(TEVRA_ALPHA_SCALED) "}\n";
// Rows 3 and 4: as 1 and 2 with the sphere map.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_OBJECT_SPHERE =
    TEVRA_RIGID_OPEN(TEVRA_ALPHA_OWN) TEVRA_RIGID_SPHERE "}\n";
const char* const Tevra_Direct3D_MeshShaderTexts::VS_HIERARCHY_SPHERE =
    TEVRA_RIGID_OPEN(TEVRA_ALPHA_SCALED) TEVRA_RIGID_SPHERE "}\n";
// Rows 7 and 8: as 1 and 2 with the per-pixel specular vectors.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_OBJECT_SPECULAR =
    TEVRA_RIGID_OPEN(TEVRA_ALPHA_OWN) TEVRA_RIGID_SPECULAR "}\n";
const char* const Tevra_Direct3D_MeshShaderTexts::VS_HIERARCHY_SPECULAR =
    TEVRA_RIGID_OPEN(TEVRA_ALPHA_SCALED) TEVRA_RIGID_SPECULAR "}\n";
#undef TEVRA_RIGID_SPECULAR
#undef TEVRA_RIGID_SPHERE
#undef TEVRA_ALPHA_SCALED
#undef TEVRA_ALPHA_OWN
#undef TEVRA_RIGID_OPEN

// Rows 9 and 10, and the skinned rows built on them. A bone's three rows start at c[12 + index], the index stored
// in the vertex being 3 x the render bone; c4..c6: lighting rows; c7.y: fog factor; c7.w: alpha; c8.xyz: the
// camera (the view's first column in the reflection draw); c11.xy: texture offset.
#define TEVRA_SKINNED_OPEN                                                                                        \
    "vec3 SafeNormalize(vec3 v) { return dot(v, v) > 0.0 ? normalize(v) : v; }\n"                                 \
    "void main()\n"                                                                                               \
    "{\n"                                                                                                         \
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"                                                                    \
    "    vec3 w = vec3(0.0);\n"                                                                                   \
    "    vec3 n = vec3(0.0);\n"                                                                                   \
    "    for (int k = 0; k < 4; ++k)\n"                                                                           \
    "    {\n"                                                                                                     \
    "        int b = clamp(12 + int(aBlendIndices[k] + 0.5), 12, 253);\n"                                         \
    "        float f = aBlendWeight[k];\n"                                                                        \
    "        w += f * vec3(dot(p, c[b]), dot(p, c[b + 1]), dot(p, c[b + 2]));\n"                                  \
    "        n += f * vec3(dot(aNormal.xyz, c[b].xyz), dot(aNormal.xyz, c[b + 1].xyz), dot(aNormal.xyz, c[b + 2].xyz));\n" \
    "    }\n"                                                                                                     \
    "    vec4 wp = vec4(w, 1.0);\n"                                                                               \
    "    gl_Position = TevraClipFromD3D(vec4(dot(wp, c[0]), dot(wp, c[1]), dot(wp, c[2]), dot(wp, c[3])));\n"     \
    "    vec3 nWorld = SafeNormalize(n);\n"                                                                       \
    "    vec4 nw = vec4(nWorld, 1.0);\n"                                                                          \
    "    vD0 = vec4(clamp(vec3(dot(nw, c[4]), dot(nw, c[5]), dot(nw, c[6])), 0.0, 1.0), c[7].w);\n"               \
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"                                                                       \
    "    vFog = c[7].y;\n"
#define TEVRA_SKINNED_TEXTURE "    vT0 = vec4(aTexCoord0.xy + c[11].xy, 0.0, 1.0);\n"

const char* const Tevra_Direct3D_MeshShaderTexts::VS_SKINNED = TEVRA_SKINNED_OPEN TEVRA_SKINNED_TEXTURE "}\n";

// Rows 12 and 13: the reflection alone, its sphere-map coordinates in sets 0 and 1. c8..c10: the view's columns;
// the sphere-map rows sit in c204, c205, past the last bone's registers.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SPHERE =
    TEVRA_SKINNED_OPEN
    "    vec3 eye = SafeNormalize(vec3(dot(wp, c[8]), dot(wp, c[9]), dot(wp, c[10])));\n"
    "    vec3 nView = SafeNormalize(vec3(dot(nWorld, c[8].xyz), dot(nWorld, c[9].xyz), dot(nWorld, c[10].xyz)));\n"
    "    vec3 rf = reflect(eye, nView);\n"
    "    vec3 m = SafeNormalize(vec3(rf.xy, rf.z - 1.0));\n"
    "    vec4 s = vec4(m.xy, 0.0, 1.0);\n"
    "    vT0 = vec4(dot(s, c[204]), dot(s, c[205]), 0.0, 1.0);\n"
    "    vT1 = vT0;\n"
    "}\n";

// Rows 14 and 15: the direction to the camera (c8) in set 1 and the normal in set 2, both packed into 0..1.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_GLOSS =
    TEVRA_SKINNED_OPEN TEVRA_SKINNED_TEXTURE
    "    vT1 = vec4(SafeNormalize(c[8].xyz - w) * 0.5 + 0.5, 1.0);\n"
    "    vT2 = vec4(nWorld * 0.5 + 0.5, 1.0);\n"
    "}\n";

// Row 16: per-pixel specular: the vector from the vertex to the camera (c8) in set 2, the normal in set 3.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SPECULAR =
    TEVRA_SKINNED_OPEN TEVRA_SKINNED_TEXTURE
    "    vT2 = vec4(c[8].xyz - w, 0.0);\n"
    "    vT3 = vec4(nWorld, 0.0);\n"
    "}\n";
#undef TEVRA_SKINNED_TEXTURE
#undef TEVRA_SKINNED_OPEN

// Pixel rows of the mesh renderers. Base lighting as the texture stages give it: twice texture x vertex colour.
// Rows 1 and 2: the reflection (texture 1) added, weighted by its own alpha and the base texture's (the base's
// alpha marks how reflective each texel is); alpha the vertex's (1) or the texture's x the vertex's (2).
const char* const Tevra_Direct3D_MeshShaderTexts::PS_REFLECTIVE =
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy);\n"
    "    vec4 r = texture(s1, vT1.xy);\n"
    "    TevraOutput(vec4(2.0 * t.rgb * vD0.rgb + r.rgb * r.a * t.a, vD0.a));\n"
    "}\n";
const char* const Tevra_Direct3D_MeshShaderTexts::PS_REFLECTIVE_ALPHA =
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy);\n"
    "    vec4 r = texture(s1, vT1.xy);\n"
    "    TevraOutput(vec4(2.0 * t.rgb * vD0.rgb + r.rgb * r.a * t.a, t.a * vD0.a));\n"
    "}\n";
// Row 3: a gloss where the surface faces the camera (power 16), in the light pc0, masked by the texture's alpha.
const char* const Tevra_Direct3D_MeshShaderTexts::PS_GLOSS =
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy);\n"
    "    vec3 e = vT1.xyz * 2.0 - 1.0;\n"
    "    vec3 n = vT2.xyz * 2.0 - 1.0;\n"
    "    float sp = pow(clamp(dot(n, e), 0.0, 1.0), 16.0);\n"
    "    TevraOutput(vec4(2.0 * t.rgb * vD0.rgb + pc[0].rgb * sp * t.a, vD0.a));\n"
    "}\n";
// Row 25: the highlight of the dominant light (pc4.xyz, towards the light) seen from the camera: the half vector
// against the normal to the power pc4.w, scaled by the gloss map (texture 1).
const char* const Tevra_Direct3D_MeshShaderTexts::PS_SPECULAR =
    "vec3 SafeNormalize(vec3 v) { return dot(v, v) > 0.0 ? normalize(v) : v; }\n"
    "void main()\n"
    "{\n"
    "    vec4 t = texture(s0, vT0.xy);\n"
    "    vec3 g = texture(s1, vT0.xy).rgb;\n"
    "    vec3 h = SafeNormalize(pc[4].xyz + SafeNormalize(vT2.xyz));\n"
    "    float sp = pow(max(0.0, dot(SafeNormalize(vT3.xyz), h)), pc[4].w);\n"
    "    TevraOutput(vec4(2.0 * t.rgb * vD0.rgb + g * sp, t.a * vD0.a));\n"
    "}\n";

// Row 19: the first bone only, flattened. c4: colour; c5 = (0, plane height, 0, 1).
const char* const Tevra_Direct3D_MeshShaderTexts::VS_SKINNED_SHADOW =
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    int b = clamp(12 + int(aBlendIndices.x + 0.5), 12, 253);\n"
    "    vec4 w = vec4(dot(p, c[b]), c[5].y, dot(p, c[b + 2]), 1.0);\n"
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"
    "    vD0 = c[4];\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vFog = 1.0; // the colour has the fog in it\n"
    "}\n";
