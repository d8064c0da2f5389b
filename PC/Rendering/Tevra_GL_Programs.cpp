#include "PC/Rendering/Tevra_GL_Programs.h"

#include "PC/Rendering/Tevra_RenderDevice.h"

#include <cstdio>

// ---------------------------------------------------------------------------------------------------------------
// The openings
//   Vertex programs see every attribute location (unused ones cost nothing), the 256 constant registers and the
//   viewport (x, y, width, height in pixels), and convert positions as Tevra_GL_Conventions says. The alpha test
//   compares the 8-bit alpha with the reference; its function is a compare code plus one (0: no test).
// ---------------------------------------------------------------------------------------------------------------
const char* const Tevra_GL_Programs::VERTEX_PROLOGUE =
    "#version 330 core\n"
    "layout(location = 0) in vec4 aPosition;\n"
    "layout(location = 1) in vec4 aBlendWeight;\n"
    "layout(location = 2) in vec4 aBlendIndices;\n"
    "layout(location = 3) in vec4 aNormal;\n"
    "layout(location = 4) in vec4 aColour0;\n"
    "layout(location = 5) in vec4 aColour1;\n"
    "layout(location = 6) in vec4 aTexCoord0;\n"
    "layout(location = 7) in vec4 aTexCoord1;\n"
    "layout(location = 8) in vec4 aTexCoord2;\n"
    "layout(location = 9) in vec4 aTexCoord3;\n"
    "layout(location = 10) in vec4 aTexCoord4;\n"
    "layout(location = 11) in vec4 aTexCoord5;\n"
    "layout(location = 12) in vec4 aTexCoord6;\n"
    "layout(location = 13) in vec4 aTexCoord7;\n"
    "layout(location = 14) in vec4 aTangent;\n"
    "layout(location = 15) in vec4 aBinormal;\n"
    "uniform vec4 c[256];\n"
    "uniform vec4 uViewport;\n"
    "uniform mat4 uWorldViewProjection;\n"
    "out vec4 vD0;\n"
    "out vec4 vD1;\n"
    "out vec4 vT0;\n"
    "out vec4 vT1;\n"
    "out vec4 vT2;\n"
    "out vec4 vT3;\n"
    "out vec4 vT4;\n"
    "out vec4 vT5;\n"
    "out vec4 vT6;\n"
    "out vec4 vT7;\n"
    "out float vFog;\n"
    "vec4 TevraClipFromD3D(vec4 p)\n"
    "{\n"
    "    return vec4(p.x + p.w / uViewport.z, -p.y + p.w / uViewport.w, 2.0 * p.z - p.w, p.w);\n"
    "}\n"
    "vec2 TevraNDCFromPixel(vec2 p, vec4 viewport) { return (p + 0.5 - viewport.xy) / viewport.zw * 2.0 - 1.0; }\n";

const char* const Tevra_GL_Programs::FRAGMENT_PROLOGUE =
    "in vec4 vD0;\n"
    "in vec4 vD1;\n"
    "in vec4 vT0;\n"
    "in vec4 vT1;\n"
    "in vec4 vT2;\n"
    "in vec4 vT3;\n"
    "in vec4 vT4;\n"
    "in vec4 vT5;\n"
    "in vec4 vT6;\n"
    "in vec4 vT7;\n"
    "in float vFog;\n"
    "uniform sampler2D s0;\n"
    "uniform sampler2D s1;\n"
    "uniform sampler2D s2;\n"
    "uniform sampler2D s3;\n"
    "uniform vec4 pc[8];\n"
    "uniform ivec2 uAlphaTest;\n"
    "uniform vec4 uTextureFactor;\n"
    "uniform int uSpecularAdd;\n"
    "uniform vec4 uFog;\n"
    "layout(location = 0) out vec4 oColour;\n"
    "bool TevraCompare(int f, int a, int r)\n"
    "{\n"
    "    switch (f)\n"
    "    {\n"
    "    case 1: return false;\n"
    "    case 2: return a < r;\n"
    "    case 3: return a == r;\n"
    "    case 4: return a <= r;\n"
    "    case 5: return a > r;\n"
    "    case 6: return a != r;\n"
    "    case 7: return a >= r;\n"
    "    default: return true;\n"
    "    }\n"
    "}\n"
    "void TevraOutput(vec4 colour)\n"
    "{\n"
    "    colour = clamp(colour, 0.0, 1.0);\n"
    "#if TEVRA_ALPHA_FUNC != 0\n"
    "    if (!TevraCompare(TEVRA_ALPHA_FUNC, int(colour.a * 255.0 + 0.5), uAlphaTest.y))\n"
    "        discard;\n"
    "#endif\n"
    "#if TEVRA_FOG\n"
    "    colour.rgb = mix(uFog.rgb, colour.rgb, clamp(vFog, 0.0, 1.0));\n"
    "#endif\n"
    "    oColour = colour;\n"
    "}\n";

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Programs::FragmentVariant
//   The alpha test's compare code plus one (0: no test; "always" needs none, as it passes everything), fog and
//   the specular sum, each compiled in only where a draw uses it: a program that may discard keeps the rasteriser
//   from writing depth before it shades, and a branch on a uniform is paid by every fragment.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_GL_Programs::FragmentVariant(bool bAlphaTest, u32 uCompareCode, bool bFog, bool bSpecular)
{
    constexpr u32 ALWAYS = 7;
    const u32 uAlpha = bAlphaTest && uCompareCode < ALWAYS ? uCompareCode + 1 : 0;
    return uAlpha | (bFog ? VARIANT_FOG : 0u) | (bSpecular ? VARIANT_SPECULAR : 0u);
}

bool Tevra_GL_Programs::WriteFragmentOpening(u32 uVariant, char* pcOut, u32 uOutBytes)
{
    const int iWritten = std::snprintf(pcOut, uOutBytes,
                                       "#version 330 core\n#define TEVRA_ALPHA_FUNC %u\n#define TEVRA_FOG %u\n"
                                       "#define TEVRA_SPECULAR %u\n#define TEVRA_WHITE0 %u\n#define TEVRA_WHITE1 %u\n",
                                       uVariant & VARIANT_ALPHA_MASK, (uVariant & VARIANT_FOG) ? 1u : 0u,
                                       (uVariant & VARIANT_SPECULAR) ? 1u : 0u,
                                       (uVariant & VARIANT_WHITE_TEXTURE0) ? 1u : 0u,
                                       (uVariant & VARIANT_WHITE_TEXTURE1) ? 1u : 0u);
    return iWritten > 0 && static_cast<u32>(iWritten) < uOutBytes;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GL_Programs::BuildFixedFunctionVertex
//   A pre-transformed position is in pixels of the render target with depth in z and 1/w in rhw; w is restored so
//   that texture coordinates are interpolated with the perspective the vertex was made with. Other positions go
//   through world x view x projection. Without lighting the colours are the vertex's (white and black when it
//   has none); missing texture coordinate sets read (0, 0, 0, 1).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GL_Programs::BuildFixedFunctionVertex(u32 uFVF, char* pcOut, u32 uOutBytes)
{
    const bool bPreTransformed = (uFVF & Tevra_D3DFVF::XYZRHW) != 0;
    const bool bPosition = (uFVF & Tevra_D3DFVF::XYZ) != 0;
    const u32 uTexCount = (uFVF & Tevra_D3DFVF::TEXCOUNT_MASK) >> Tevra_D3DFVF::TEXCOUNT_SHIFT;
    const u32 uKnown = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::XYZRHW | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::SPECULAR |
                       Tevra_D3DFVF::TEXCOUNT_MASK;
    if (bPreTransformed == bPosition || (uFVF & ~uKnown) != 0 || uTexCount > 8)
        return false;

    const char* pcPosition =
        bPreTransformed
            ? "    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
              "    gl_Position = vec4(TevraNDCFromPixel(aPosition.xy, uViewport) * w, (2.0 * aPosition.z - 1.0) * w, "
              "w);\n"
            : "    gl_Position = TevraClipFromD3D(uWorldViewProjection * vec4(aPosition.xyz, 1.0));\n";
    const char* pcDiffuse = (uFVF & Tevra_D3DFVF::DIFFUSE) ? "    vD0 = aColour0;\n" : "    vD0 = vec4(1.0);\n";
    const char* pcSpecular =
        (uFVF & Tevra_D3DFVF::SPECULAR) ? "    vD1 = aColour1;\n" : "    vD1 = vec4(0.0, 0.0, 0.0, 1.0);\n";
    const char* apcTex[8];
    static const char* const s_apcFrom[8] = {
        "    vT0 = vec4(aTexCoord0.xy, 0.0, 1.0);\n", "    vT1 = vec4(aTexCoord1.xy, 0.0, 1.0);\n",
        "    vT2 = vec4(aTexCoord2.xy, 0.0, 1.0);\n", "    vT3 = vec4(aTexCoord3.xy, 0.0, 1.0);\n",
        "    vT4 = vec4(aTexCoord4.xy, 0.0, 1.0);\n", "    vT5 = vec4(aTexCoord5.xy, 0.0, 1.0);\n",
        "    vT6 = vec4(aTexCoord6.xy, 0.0, 1.0);\n", "    vT7 = vec4(aTexCoord7.xy, 0.0, 1.0);\n"};
    static const char* const s_apcDefault[8] = {
        "    vT0 = vec4(0.0, 0.0, 0.0, 1.0);\n", "    vT1 = vec4(0.0, 0.0, 0.0, 1.0);\n",
        "    vT2 = vec4(0.0, 0.0, 0.0, 1.0);\n", "    vT3 = vec4(0.0, 0.0, 0.0, 1.0);\n",
        "    vT4 = vec4(0.0, 0.0, 0.0, 1.0);\n", "    vT5 = vec4(0.0, 0.0, 0.0, 1.0);\n",
        "    vT6 = vec4(0.0, 0.0, 0.0, 1.0);\n", "    vT7 = vec4(0.0, 0.0, 0.0, 1.0);\n"};
    for (u32 u = 0; u < 8; ++u)
        apcTex[u] = u < uTexCount ? s_apcFrom[u] : s_apcDefault[u];

    const int iWritten = std::snprintf(pcOut, uOutBytes, "%svoid main()\n{\n%s%s%s%s%s%s%s%s%s%s%s    vFog = 1.0;\n}\n",
                                       VERTEX_PROLOGUE, pcPosition, pcDiffuse, pcSpecular, apcTex[0], apcTex[1],
                                       apcTex[2], apcTex[3], apcTex[4], apcTex[5], apcTex[6], apcTex[7]);
    return iWritten > 0 && static_cast<u32>(iWritten) < uOutBytes;
}

// ---------------------------------------------------------------------------------------------------------------
// The texture-stage combiners
//   Stage n samples texture n with coordinate set n. A stage's result is saturated, as the fixed-function stages
//   do; "cur" is the previous stage's result (the diffuse colour before stage 0). A stage whose colour
//   operation is off ends the chain. The specular colour is added at the end when it is switched on.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
#define TEVRA_COMBINER_READING(textures, body)                                                                    \
    "vec4 Sat(vec4 v) { return clamp(v, 0.0, 1.0); }\n"                                                          \
    "float Dot3(vec4 a, vec4 b) { return clamp(4.0 * dot(a.rgb - 0.5, b.rgb - 0.5), 0.0, 1.0); }\n"            \
    "void main()\n"                                                                                                \
    "{\n"                                                                                                          \
    "    vec4 diff = vD0;\n"                                                                                       \
    "    vec4 tf = uTextureFactor;\n" textures "    vec4 cur = diff;\n" body "#if TEVRA_SPECULAR\n"            \
    "    cur.rgb += vD1.rgb;\n"                                                                                    \
    "#endif\n"                                                                                                     \
    "    TevraOutput(cur);\n"                                                                                      \
    "}\n"
// Most presets read both stages' textures; those that read one or none say so. A white texture is read as the
// constant it holds everywhere (a texel of 255 reads as exactly 1.0): the same result, and no texel fetched.
#define TEVRA_READ_STAGE(n)                                                                                       \
    "#if TEVRA_WHITE" #n "\n"                                                                                     \
    "    const vec4 t" #n " = vec4(1.0);\n"                                                                        \
    "#else\n"                                                                                                     \
    "    vec4 t" #n " = texture(s" #n ", vT" #n ".xy);\n"                                                           \
    "#endif\n"
#define TEVRA_COMBINER(body) TEVRA_COMBINER_READING(TEVRA_READ_STAGE(0) TEVRA_READ_STAGE(1), body)
#define TEVRA_COMBINER_ONE_TEXTURE(body) TEVRA_COMBINER_READING(TEVRA_READ_STAGE(0), body)
#define TEVRA_COMBINER_NO_TEXTURE(body) TEVRA_COMBINER_READING("", body)

const char* const s_apcCombiners[Tevra_GL_Programs::NUM_COMBINERS] = {
    // 0: texture x diffuse.
    TEVRA_COMBINER_ONE_TEXTURE("    cur = Sat(t0 * diff);\n"),
    // 1: twice texture x diffuse; alpha texture x diffuse.
    TEVRA_COMBINER_ONE_TEXTURE("    cur = Sat(vec4(2.0 * t0.rgb * diff.rgb, t0.a * diff.a));\n"),
    // 2: the texture dotted with itself into every channel, then its complement plus the diffuse, signed;
    //    alpha from the second texture x diffuse.
    TEVRA_COMBINER("    cur = vec4(Dot3(t0, t0));\n"
                   "    cur = Sat(vec4((1.0 - cur.rgb) + diff.rgb - 0.5, t1.a * diff.a));\n"),
    // 3: texture x diffuse, x the second texture; alpha kept.
    TEVRA_COMBINER("    cur = Sat(t0 * diff);\n"
                   "    cur = Sat(vec4(cur.rgb * t1.rgb, cur.a));\n"),
    // 4: texture x diffuse, x the second texture; alpha x diffuse.
    TEVRA_COMBINER("    cur = Sat(t0 * diff);\n"
                   "    cur = Sat(vec4(cur.rgb * t1.rgb, cur.a * diff.a));\n"),
    // 5: twice texture x diffuse with the texture's alpha, plus the second texture weighted by that alpha; alpha
    //    of the second texture.
    TEVRA_COMBINER("    cur = Sat(vec4(2.0 * t0.rgb * diff.rgb, t0.a));\n"
                   "    cur = Sat(vec4(cur.rgb + cur.a * t1.rgb, t1.a));\n"),
    // 6: as 3.
    TEVRA_COMBINER("    cur = Sat(t0 * diff);\n"
                   "    cur = Sat(vec4(cur.rgb * t1.rgb, cur.a));\n"),
    // 7: the texture, then the second texture x diffuse in colour; alpha of the first texture.
    TEVRA_COMBINER("    cur = t0;\n"
                   "    cur = Sat(vec4(t1.rgb * diff.rgb, cur.a));\n"),
    // 8: the texture.
    TEVRA_COMBINER_ONE_TEXTURE("    cur = t0;\n"),
    // 9: texture x diffuse with the texture's alpha, x the second texture.
    TEVRA_COMBINER("    cur = Sat(vec4(t0.rgb * diff.rgb, t0.a));\n"
                   "    cur = Sat(vec4(cur.rgb * t1.rgb, cur.a));\n"),
    // 10: the texture, then twice it x the second texture.
    TEVRA_COMBINER("    cur = t0;\n"
                   "    cur = Sat(vec4(2.0 * cur.rgb * t1.rgb, cur.a));\n"),
    // 11: the texture factor's colour with the diffuse alpha.
    TEVRA_COMBINER_NO_TEXTURE("    cur = vec4(tf.rgb, diff.a);\n"),
    // 12: the factor's colour with the texture's alpha, then the second texture blended in by that alpha.
    TEVRA_COMBINER("    cur = vec4(tf.rgb, t0.a);\n"
                   "    cur = Sat(vec4(t1.rgb * cur.a + cur.rgb * (1.0 - cur.a), cur.a));\n"),
    // 13: the diffuse colour with the texture's alpha.
    TEVRA_COMBINER_ONE_TEXTURE("    cur = vec4(diff.rgb, t0.a);\n"),
    // 14: the factor's colour with the diffuse alpha.
    TEVRA_COMBINER_NO_TEXTURE("    cur = vec4(tf.rgb, diff.a);\n"),
    // 15: the texture, blended with the second texture by the diffuse alpha.
    TEVRA_COMBINER("    cur = t0;\n"
                   "    cur = Sat(cur * diff.a + t1 * (1.0 - diff.a));\n"),
    // 16: the texture, blended with the second texture by the factor, then x diffuse.
    TEVRA_COMBINER("    cur = t0;\n"
                   "    cur = Sat(tf * cur + (1.0 - tf) * t1);\n"
                   "    cur = Sat(cur * diff);\n"),
    // 17: the diffuse colour.
    TEVRA_COMBINER_NO_TEXTURE("    cur = diff;\n"),
};
#undef TEVRA_COMBINER_NO_TEXTURE
#undef TEVRA_COMBINER_ONE_TEXTURE
#undef TEVRA_COMBINER
#undef TEVRA_READ_STAGE
#undef TEVRA_COMBINER_READING
} // namespace

const char* Tevra_GL_Programs::CombinerSource(u32 uPreset)
{
    return s_apcCombiners[uPreset < NUM_COMBINERS ? uPreset : 0];
}
