#include "PC/Rendering/Tevra_Direct3D_MeshShaderTexts.h"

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

// Row 1. c7..c9: world rows; c11..c13: lighting rows; c19.xy: texture offset; c20 = (fog factor, 0, 0, alpha).
const char* const Tevra_Direct3D_MeshShaderTexts::VS_OBJECT =
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    vec4 w = vec4(dot(p, c[7]), dot(p, c[8]), dot(p, c[9]), 1.0);\n"
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"
    "    vec3 n = aNormal.xyz * c[94].x + c[94].y;\n"
    "    vec3 r = vec3(dot(n, c[7].xyz), dot(n, c[8].xyz), dot(n, c[9].xyz));\n"
    "    vec4 nw = vec4(dot(r, r) > 0.0 ? normalize(r) : r, 1.0);\n"
    "    vD0 = vec4(clamp(vec3(dot(nw, c[11]), dot(nw, c[12]), dot(nw, c[13])), 0.0, 1.0), c[20].w);\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(aTexCoord0.xy * c[95].x + c[95].y + c[19].xy, 0.0, 1.0);\n"
    "    vFog = c[20].x;\n"
    "}\n";

// Row 2: as row 1, the vertex's own alpha scale (texture coordinate 1) multiplying the alpha.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_HIERARCHY =
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    vec4 w = vec4(dot(p, c[7]), dot(p, c[8]), dot(p, c[9]), 1.0);\n"
    "    gl_Position = TevraClipFromD3D(vec4(dot(w, c[0]), dot(w, c[1]), dot(w, c[2]), dot(w, c[3])));\n"
    "    vec3 n = aNormal.xyz * c[94].x + c[94].y;\n"
    "    vec3 r = vec3(dot(n, c[7].xyz), dot(n, c[8].xyz), dot(n, c[9].xyz));\n"
    "    vec4 nw = vec4(dot(r, r) > 0.0 ? normalize(r) : r, 1.0);\n"
    "    vD0 = vec4(clamp(vec3(dot(nw, c[11]), dot(nw, c[12]), dot(nw, c[13])), 0.0, 1.0),\n"
    "               clamp(c[20].w * aTexCoord1.x, 0.0, 1.0));\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(aTexCoord0.xy * c[95].x + c[95].y + c[19].xy, 0.0, 1.0);\n"
    "    vFog = c[20].x;\n"
    "}\n";

// Rows 9 and 10. A bone's three rows start at c[12 + index], the index stored in the vertex being 3 x the render
// bone; c4..c6: lighting rows; c7.y: fog factor; c7.w: alpha; c11.xy: texture offset.
const char* const Tevra_Direct3D_MeshShaderTexts::VS_SKINNED =
    "void main()\n"
    "{\n"
    "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
    "    vec3 w = vec3(0.0);\n"
    "    vec3 n = vec3(0.0);\n"
    "    for (int k = 0; k < 4; ++k)\n"
    "    {\n"
    "        int b = clamp(12 + int(aBlendIndices[k] + 0.5), 12, 253);\n"
    "        float f = aBlendWeight[k];\n"
    "        w += f * vec3(dot(p, c[b]), dot(p, c[b + 1]), dot(p, c[b + 2]));\n"
    "        n += f * vec3(dot(aNormal.xyz, c[b].xyz), dot(aNormal.xyz, c[b + 1].xyz), dot(aNormal.xyz, c[b + 2].xyz));\n"
    "    }\n"
    "    vec4 wp = vec4(w, 1.0);\n"
    "    gl_Position = TevraClipFromD3D(vec4(dot(wp, c[0]), dot(wp, c[1]), dot(wp, c[2]), dot(wp, c[3])));\n"
    "    vec4 nw = vec4(dot(n, n) > 0.0 ? normalize(n) : n, 1.0);\n"
    "    vD0 = vec4(clamp(vec3(dot(nw, c[4]), dot(nw, c[5]), dot(nw, c[6])), 0.0, 1.0), c[7].w);\n"
    "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    vT0 = vec4(aTexCoord0.xy + c[11].xy, 0.0, 1.0);\n"
    "    vFog = c[7].y;\n"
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
