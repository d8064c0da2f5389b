#pragma once
// The shader table: every vertex and pixel shader of the engine, as GLSL text held in the program
// (Tevra_GL_ShaderTable.cpp), made into device shaders when the device is created. Renderers select a row
// by its index; the module remembers the current vertex shader, pixel shader and vertex declaration, so a
// repeated request costs nothing.
//
// Rows: vertex shaders 0..61 (62 stands for none), pixel shaders 0..34 (35 for none; -1 asks for none). A row's
// text is written with the renderer that uses it; a row without text gets no shader, and selecting it reports.
// Each text keeps the constant-register layout of its row (vertex c0..c255, pixel pc0..pc7) and the shared
// conventions: c0..c3 the transform to clip space, c94 = (2, -1, 0, 1) for normals stored as colours, c95 for
// texture coordinates stored as 16-bit pairs, bone matrices three rows each from c12.
//
// Vertex declarations are registered once and shared: two equal element lists get the same index. The
// registry keeps its own copy of each list.

#include "PC/Rendering/Tevra_RenderDevice.h"

constexpr u32 TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS = 124;

class Tevra_Direct3D_Shaders
{
public:
    static constexpr u32 NUM_VERTEX_SHADERS = 64;
    static constexpr u32 NUM_PIXEL_SHADERS = 53;
    static constexpr u32 VERTEX_SHADER_NONE = NUM_VERTEX_SHADERS;
    static constexpr u32 PIXEL_SHADER_CURRENT_NONE = NUM_PIXEL_SHADERS;
    static constexpr s32 PIXEL_SHADER_NONE = -1;
    static constexpr u32 DECLARATION_NONE = TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS;
    static constexpr u32 MAX_DECLARATION_ELEMENTS = 16; // before the end marker

    // One row of the vertex-shader table.
    struct VertexShaderDef
    {
        const char* m_szCode;
        const Tevra_D3DVertexElement* m_pxElements; // the declaration the row reads
        f32 m_fVersion;
        s32 m_iCodeKind; // 0 written as a plain vertex program, 1 from a high-level entry point
        const char* m_pcEntryPoint;
    };

    // The index of the element list, registering it when no equal list is known; -1 (reported) for a null list,
    // a list without its end marker within MAX_DECLARATION_ELEMENTS, or a full registry.
    static s32 RegisterVertexDeclaration(const Tevra_D3DVertexElement* pxElements);
    static u32 GetVertexDeclarationCount();

    static void Initialise();
    static void Shutdown();
    static bool IsInitialised();

    static void SetVertexShader(u32 uRow, bool bWithDeclaration);
    static void SetPixelShader(s32 iRow);
    static void SetVertexDeclaration(u32 uIndex);
    // Fixed-function vertex processing with the vertex format; the current shaders and declaration become none
    // (the pixel shader without a device call).
    static void SetFixedFunction(u32 uFVF);
    static void ForgetCurrent();
    static bool UsesHardwareVertexProcessing();

    static void SetVertexShaderDefinition(u32 uRow, const char* pcCode, const Tevra_D3DVertexElement* pxElements,
                                          f32 fVersion, s32 iCodeKind, const char* pcEntryPoint);
    static void SetPixelShaderDefinition(u32 uRow, const char* pcCode, f32 fVersion);

    // Rows with text, and rows made into device shaders.
    static bool IsVertexShaderWritten(u32 uRow);
    static bool IsPixelShaderWritten(u32 uRow);
    static Tevra_D3DHandle GetVertexShaderHandle(u32 uRow);
    static Tevra_D3DHandle GetPixelShaderHandle(u32 uRow);
    static u32 GetCurrentVertexShader();
    static u32 GetCurrentPixelShader();
    static u32 GetCurrentVertexDeclaration();
};
