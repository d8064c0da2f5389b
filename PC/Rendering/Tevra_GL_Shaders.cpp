/*
 * Turns a table of shader texts into device shaders and vertex declarations, and filters
 * selections so that one already current is not sent to the device again. The built-in texts are
 * copied once into a working table, whose element lists pass through a registry that gives equal
 * lists one index. Initialise compiles the rows if a device exists; otherwise the first selection
 * made with a device does. The Set methods then look up handles by row and record the choice in
 * three current indexes. Shutdown releases the device objects, while the working table and the
 * registry stay for the next Initialise.
 */
#include "PC/Rendering/Tevra_GL_Shaders.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_ShaderTable.h"

namespace
{
using Shaders = Tevra_Direct3D_Shaders;

// The registry: copies of the element lists, end marker included.
struct Declaration
{
    u32 uCount;
    // One entry more than the maximum, so a full list of 16 still has room for its end marker at
    // index 16.
    Tevra_D3DVertexElement axElements[Shaders::MAX_DECLARATION_ELEMENTS + 1];
};
Declaration s_axDeclarations[TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS];
// Also the next free index. Entries are not removed or moved, so an index once handed out keeps
// its meaning, even across Shutdown.
u32 s_uVertexDeclCount = 0;
bool s_bTableDeclarationsRegistered = false;

// The working table, from the program's texts; run-time definitions change it.
Shaders::VertexShaderDef s_axVertexShaderDefs[Shaders::NUM_VERTEX_SHADERS];
// Index into s_axDeclarations for each row; -1 when the row has no element list or its
// registration failed.
s32 s_aiVertexShaderDeclarations[Shaders::NUM_VERTEX_SHADERS];
const char* s_aszPixelShaderCode[Shaders::NUM_PIXEL_SHADERS];
f32 s_afPixelShaderVersions[Shaders::NUM_PIXEL_SHADERS];
bool s_bTableCopied = false;

// Device objects.
struct VertexShaderHandle
{
    Tevra_D3DHandle uShader;
    u32 uDeclaration; // DECLARATION_NONE when the row failed
};
VertexShaderHandle s_axVertexShaders[Shaders::NUM_VERTEX_SHADERS];
Tevra_D3DHandle s_auPixelShaders[Shaders::NUM_PIXEL_SHADERS + 1];
Tevra_D3DHandle s_auDeclarationObjects[TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS];

// The three current values use one past the last valid index for none (64, 53 and 124), so none
// cannot be mistaken for a real row.
u32 s_uCurrentVertexShader = Shaders::VERTEX_SHADER_NONE;
u32 s_uCurrentPixelShader = Shaders::PIXEL_SHADER_CURRENT_NONE;
u32 s_uCurrentDeclaration = Shaders::DECLARATION_NONE;
bool s_bBeenInitialised = false;
// Kept apart from s_bBeenInitialised because Initialise may run before there is a device;
// EnsureCreated then makes the objects later.
bool s_bShadersCreated = false;

using Tevra_Direct3D_Current::Device;

// Looks at no more than MAX_DECLARATION_ELEMENTS + 1 entries. With the marker at index 16 the
// result is 16, a full list; with no marker in entries 0 to 16 the result is 17, which the caller
// rejects as too long.
u32 CountElements(const Tevra_D3DVertexElement* pxElements)
{
    u32 uCount = 0;
    while (uCount <= Shaders::MAX_DECLARATION_ELEMENTS && !(pxElements[uCount] == TEVRA_D3DDECL_END))
        ++uCount;
    return uCount;
}

void CopyTable()
{
    // A second copy would overwrite run-time definitions with the built-in texts, so the flag is
    // not cleared again, not even by Shutdown.
    if (s_bTableCopied)
        return;
    s_bTableCopied = true;
    for (u32 uRow = 0; uRow < Shaders::NUM_VERTEX_SHADERS; ++uRow)
    {
        s_axVertexShaderDefs[uRow] = Tevra_Direct3D_ShaderTable::VERTEX_SHADERS[uRow];
        s_aiVertexShaderDeclarations[uRow] = -1;
    }
    for (u32 uRow = 0; uRow < Shaders::NUM_PIXEL_SHADERS; ++uRow)
    {
        s_aszPixelShaderCode[uRow] = Tevra_Direct3D_ShaderTable::PIXEL_SHADERS[uRow];
        s_afPixelShaderVersions[uRow] = Tevra_Direct3D_ShaderTable::PIXEL_SHADER_VERSIONS[uRow];
    }
}

// The table's declarations come first, whatever registers next.
void RegisterTableDeclarations()
{
    if (s_bTableDeclarationsRegistered)
        return;
    // Set before the loop because RegisterVertexDeclaration calls back into this function; the
    // nested call must return at once or the two would recurse without end.
    s_bTableDeclarationsRegistered = true;
    CopyTable();
    // Row order decides the indexes: if rows 0 and 1 have equal lists and row 2 a different one,
    // they get 0, 0 and 1.
    for (u32 uRow = 0; uRow < Shaders::NUM_VERTEX_SHADERS; ++uRow)
        if (s_axVertexShaderDefs[uRow].m_pxElements)
            s_aiVertexShaderDeclarations[uRow] =
                Shaders::RegisterVertexDeclaration(s_axVertexShaderDefs[uRow].m_pxElements);
}

// An empty error text means the device gave no reason, so a general message without the row number
// is used. Callers empty the buffer before each compile; otherwise the text of an earlier failure
// could be reported for this row.
void ReportCompileFailure(bool bVertex, u32 uRow, const char* pcErrors)
{
    if (pcErrors[0])
    {
        if (bVertex)
            TEVRA_ASSERT_FORMATTED(false, ("Errors in vertex shader %u:\n%s", uRow, pcErrors));
        else
            TEVRA_ASSERT_FORMATTED(false, ("Errors in pixel shader %u:\n%s", uRow, pcErrors));
    }
    else
    {
        if (bVertex)
            TEVRA_FAIL("Bad vertex shader code.");
        else
            TEVRA_FAIL("Bad pixel shader code.");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CreateDeviceObjects
//   A row without text belongs to a renderer that is not part of the program yet: it is left without a shader,
//   quietly, as is a row that needs more than the device offers.
// ---------------------------------------------------------------------------------------------------------------
void CreateDeviceObjects()
{
    if (!TEVRA_VERIFY(s_bBeenInitialised, "Not Initialised!") || !Device())
        return;
    // Must come before s_bShadersCreated is set. With the flag up, RegisterVertexDeclaration makes
    // device objects itself, and the declaration loop below would then make them a second time and
    // lose the first handles.
    RegisterTableDeclarations();
    s_uCurrentVertexShader = Shaders::VERTEX_SHADER_NONE;
    s_uCurrentPixelShader = Shaders::PIXEL_SHADER_CURRENT_NONE;
    s_uCurrentDeclaration = Shaders::DECLARATION_NONE;
    s_bShadersCreated = true;

    char acErrors[4096];
    for (u32 uRow = 0; uRow < Shaders::NUM_PIXEL_SHADERS; ++uRow)
    {
        s_auPixelShaders[uRow] = 0;
        // The handle stays 0 for a skipped row. SetPixelShader compares the versions again to tell
        // a row the hardware cannot run from one that failed to compile.
        if (!s_aszPixelShaderCode[uRow] || s_afPixelShaderVersions[uRow] > Tevra_Direct3D_Caps::GetPixelShaderVersion())
            continue;
        acErrors[0] = '\0';
        s_auPixelShaders[uRow] = Device()->CreatePixelShader(s_aszPixelShaderCode[uRow], acErrors, sizeof(acErrors));
        if (!s_auPixelShaders[uRow])
            ReportCompileFailure(false, uRow, acErrors);
    }

    for (u32 uIndex = 0; uIndex < s_uVertexDeclCount; ++uIndex)
    {
        s_auDeclarationObjects[uIndex] = Device()->CreateVertexDeclaration(s_axDeclarations[uIndex].axElements);
        TEVRA_ASSERT(s_auDeclarationObjects[uIndex] != 0, "Error Creating Vertex Declaration");
    }

    for (u32 uRow = 0; uRow < Shaders::NUM_VERTEX_SHADERS; ++uRow)
    {
        VertexShaderHandle& rxHandle = s_axVertexShaders[uRow];
        // Reset first, so that each early continue below leaves the row with no shader and no
        // declaration.
        rxHandle = VertexShaderHandle{0, Shaders::DECLARATION_NONE};
        const Shaders::VertexShaderDef& rxDef = s_axVertexShaderDefs[uRow];
        if (!rxDef.m_szCode)
            continue;
        // Both kinds take the same path to the device; the kind decides here only whether the row
        // is accepted.
        if (rxDef.m_iCodeKind != 0 && rxDef.m_iCodeKind != 1)
        {
            TEVRA_FAIL("Unknown Vertex Shader Code Type");
            continue;
        }
        // Exact comparison works because a row given as 1.1f holds the same float value as the
        // literal here. The device's own version is not checked: SetVertexShader turns to software
        // processing for rows above it.
        if (rxDef.m_fVersion != 1.0f && rxDef.m_fVersion != 1.1f && rxDef.m_fVersion != 2.0f &&
            rxDef.m_fVersion != 3.0f)
        {
            TEVRA_ASSERT_FORMATTED(false, ("Shader Version %f is not know for HLSL", static_cast<f64>(rxDef.m_fVersion)));
            continue;
        }
        acErrors[0] = '\0';
        rxHandle.uShader = Device()->CreateVertexShader(rxDef.m_szCode, acErrors, sizeof(acErrors));
        if (!rxHandle.uShader)
        {
            ReportCompileFailure(true, uRow, acErrors);
            continue;
        }
        const s32 iDeclaration = s_aiVertexShaderDeclarations[uRow];
        // Translates the table's -1 into DECLARATION_NONE (124), the value SetVertexDeclaration
        // turns into a null handle.
        rxHandle.uDeclaration = iDeclaration >= 0 ? static_cast<u32>(iDeclaration) : Shaders::DECLARATION_NONE;
    }
}

void ReleaseDeviceObjects()
{
    if (!TEVRA_VERIFY(s_bBeenInitialised, "Not Initialised!") || !s_bShadersCreated)
        return;
    for (u32 uRow = 0; uRow <= Shaders::NUM_PIXEL_SHADERS; ++uRow)
    {
        // The device may already be gone; the handles are then just zeroed, so none is carried
        // over to a later device.
        if (Device() && s_auPixelShaders[uRow])
            Device()->ReleasePixelShader(s_auPixelShaders[uRow]);
        s_auPixelShaders[uRow] = 0;
    }
    for (VertexShaderHandle& rxHandle : s_axVertexShaders)
    {
        if (Device() && rxHandle.uShader)
            Device()->ReleaseVertexShader(rxHandle.uShader);
        rxHandle = VertexShaderHandle{0, Shaders::DECLARATION_NONE};
    }
    for (Tevra_D3DHandle& ruDeclaration : s_auDeclarationObjects)
    {
        if (Device() && ruDeclaration)
            Device()->ReleaseVertexDeclaration(ruDeclaration);
        ruDeclaration = 0;
    }
    // The current indexes would otherwise still name released objects, and selecting the same row
    // after a new creation would be skipped as no change.
    Shaders::ForgetCurrent();
    s_bShadersCreated = false;
}

void EnsureCreated()
{
    if (!s_bShadersCreated)
        CreateDeviceObjects();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_Shaders::RegisterVertexDeclaration
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Direct3D_Shaders::RegisterVertexDeclaration(const Tevra_D3DVertexElement* pxElements)
{
    // Lets the table's lists take the lowest indexes even when an outside caller registers before
    // Initialise. During the table's own registration this returns at once.
    RegisterTableDeclarations();
    if (!TEVRA_VERIFY(pxElements, "Null pointer passed in!"))
        return -1;
    const u32 uCount = CountElements(pxElements);
    if (!TEVRA_VERIFY(uCount <= MAX_DECLARATION_ELEMENTS, "A vertex declaration has too many elements"))
        return -1;
    for (u32 uIndex = 0; uIndex < s_uVertexDeclCount; ++uIndex)
    {
        const Declaration& rxKnown = s_axDeclarations[uIndex];
        // The marker is not part of the count, so lists of different length are told apart here
        // and the loop below compares elements only.
        if (rxKnown.uCount != uCount)
            continue;
        bool bEqual = true;
        for (u32 u = 0; u < uCount && bEqual; ++u)
            bEqual = rxKnown.axElements[u] == pxElements[u];
        if (bEqual)
            return static_cast<s32>(uIndex);
    }
    if (!TEVRA_VERIFY(s_uVertexDeclCount < TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS, "Maximum number of vertex formats reached!"))
        return -1;
    Declaration& rxNew = s_axDeclarations[s_uVertexDeclCount];
    rxNew.uCount = uCount;
    for (u32 u = 0; u < uCount; ++u)
        rxNew.axElements[u] = pxElements[u];
    // The loop above copies the elements without their marker, so it is added here; at the maximum
    // of 16 elements it lands in the last entry.
    rxNew.axElements[uCount] = TEVRA_D3DDECL_END;
    // A device already running gets the new declaration at once.
    if (s_bShadersCreated && Device())
        s_auDeclarationObjects[s_uVertexDeclCount] = Device()->CreateVertexDeclaration(rxNew.axElements);
    return static_cast<s32>(s_uVertexDeclCount++);
}

u32 Tevra_Direct3D_Shaders::GetVertexDeclarationCount()
{
    // Registers the table's lists first, so the count includes them even before Initialise.
    RegisterTableDeclarations();
    return s_uVertexDeclCount;
}

void Tevra_Direct3D_Shaders::Initialise()
{
    if (!TEVRA_VERIFY(!s_bBeenInitialised, "Already initialised!"))
        return;
    CopyTable();
    // Must be set before the call below, which refuses to run while it is false. Without a device
    // that call returns quietly and creation waits for the first selection.
    s_bBeenInitialised = true;
    CreateDeviceObjects();
}

void Tevra_Direct3D_Shaders::Shutdown()
{
    if (!TEVRA_VERIFY(s_bBeenInitialised, "Shutdown called without Initialise"))
        return;
    // Has to run while s_bBeenInitialised is still true, because it checks the flag before
    // releasing.
    ReleaseDeviceObjects();
    s_bBeenInitialised = false;
}

bool Tevra_Direct3D_Shaders::IsInitialised()
{
    return s_bBeenInitialised;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_Shaders::SetVertexShader
//   Software vertex processing is chosen on every request; the rest only on a change.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Shaders::SetVertexShader(u32 uRow, bool bWithDeclaration)
{
    if (!TEVRA_VERIFY(uRow < NUM_VERTEX_SHADERS, "Invalid vertex shader requested") || !Device())
        return;
    EnsureCreated();
    // A row above the device's version runs in software: a 2.0 row on hardware offering 1.1
    // switches it on, and a following 1.1 row switches it off again.
    if (UsesHardwareVertexProcessing())
        Device()->SetSoftwareVertexProcessing(s_axVertexShaderDefs[uRow].m_fVersion >
                                              Tevra_Direct3D_Caps::GetVertexShaderVersion());
    const VertexShaderHandle& rxHandle = s_axVertexShaders[uRow];
    if (uRow != s_uCurrentVertexShader)
    {
        TEVRA_ASSERT(rxHandle.uShader != 0, "Requesting a vertex shader that did not assemble");
        Device()->SetVertexShader(rxHandle.uShader);
        s_uCurrentVertexShader = uRow;
    }
    // Without bWithDeclaration the current declaration stays in force, for callers that choose
    // their own.
    if (bWithDeclaration && rxHandle.uDeclaration != s_uCurrentDeclaration)
        SetVertexDeclaration(rxHandle.uDeclaration);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_Shaders::SetPixelShader
//   A request for none always reaches the device.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Shaders::SetPixelShader(s32 iRow)
{
    if (!Device())
        return;
    if (!TEVRA_VERIFY(iRow >= PIXEL_SHADER_NONE && iRow < static_cast<s32>(NUM_PIXEL_SHADERS),
                      "Invalid pixel shader requested"))
        return;
    EnsureCreated();
    // PIXEL_SHADER_NONE is -1 while the remembered none is 53, so the two never match here and a
    // request for none goes on to the device. That matters after ForgetCurrent, when the device
    // may still hold a pixel shader.
    if (iRow == static_cast<s32>(s_uCurrentPixelShader))
        return;
    if (iRow == PIXEL_SHADER_NONE)
    {
        Device()->SetPixelShader(0);
        s_uCurrentPixelShader = PIXEL_SHADER_CURRENT_NONE;
        return;
    }
    const u32 uRow = static_cast<u32>(iRow);
    if (!s_auPixelShaders[uRow])
    {
        if (s_afPixelShaderVersions[uRow] > Tevra_Direct3D_Caps::GetPixelShaderVersion())
            TEVRA_ASSERT_FORMATTED(false, ("Trying to use a pixel shader, but your hardware doesn't support it. You "
                                           "need hardware that supports pixel shader version %f.",
                                           static_cast<f64>(s_afPixelShaderVersions[uRow])));
        else
            TEVRA_FAIL("Requesting a pixel shader that did not assemble");
    }
    Device()->SetPixelShader(s_auPixelShaders[uRow]);
    s_uCurrentPixelShader = uRow;
}

void Tevra_Direct3D_Shaders::SetVertexDeclaration(u32 uIndex)
{
    if (!Device() || uIndex == s_uCurrentDeclaration)
        return;
    EnsureCreated();
    // An index past the registry, DECLARATION_NONE among them, unbinds the declaration with handle
    // 0.
    Device()->SetVertexDeclaration(uIndex < TEVRA_D3D_NUMBER_OF_VERTEX_FORMATS ? s_auDeclarationObjects[uIndex] : 0);
    s_uCurrentDeclaration = uIndex;
}

void Tevra_Direct3D_Shaders::SetFixedFunction(u32 uFVF)
{
    if (!Device())
        return;
    if (UsesHardwareVertexProcessing())
        Device()->SetSoftwareVertexProcessing(false);
    Device()->SetVertexShader(0);
    Device()->SetFVF(uFVF);
    // The device now holds no vertex shader, and the vertex format has taken the declaration's
    // place. Forgetting both makes the next SetVertexShader send them again even for the row used
    // before.
    ForgetCurrent();
}

void Tevra_Direct3D_Shaders::ForgetCurrent()
{
    s_uCurrentVertexShader = VERTEX_SHADER_NONE;
    s_uCurrentPixelShader = PIXEL_SHADER_CURRENT_NONE;
    s_uCurrentDeclaration = DECLARATION_NONE;
}

bool Tevra_Direct3D_Shaders::UsesHardwareVertexProcessing()
{
    return Tevra_Direct3D_Caps::HasHardwareTransformAndLighting();
}

// Changes the table alone: a shader already made from the row stays in use until the device
// objects are created again. The text pointer is stored, not the text, so it must remain valid
// until then.
void Tevra_Direct3D_Shaders::SetVertexShaderDefinition(u32 uRow, const char* pcCode,
                                                       const Tevra_D3DVertexElement* pxElements, f32 fVersion,
                                                       s32 iCodeKind, const char* pcEntryPoint)
{
    if (!TEVRA_VERIFY(uRow < NUM_VERTEX_SHADERS, "Invalid vertex shader row"))
        return;
    RegisterTableDeclarations();
    s_axVertexShaderDefs[uRow] = VertexShaderDef{pcCode, pxElements, fVersion, iCodeKind, pcEntryPoint};
    s_aiVertexShaderDeclarations[uRow] = pxElements ? RegisterVertexDeclaration(pxElements) : -1;
}

void Tevra_Direct3D_Shaders::SetPixelShaderDefinition(u32 uRow, const char* pcCode, f32 fVersion)
{
    if (!TEVRA_VERIFY(uRow < NUM_PIXEL_SHADERS, "Invalid pixel shader row"))
        return;
    // Copies the built-in table first; a later first copy would overwrite this definition.
    CopyTable();
    s_aszPixelShaderCode[uRow] = pcCode;
    s_afPixelShaderVersions[uRow] = fVersion;
}

// Tells whether the row has text, not whether it compiled; GetVertexShaderHandle answers that.
// Works before Initialise, and a row out of range gives false.
bool Tevra_Direct3D_Shaders::IsVertexShaderWritten(u32 uRow)
{
    CopyTable();
    return uRow < NUM_VERTEX_SHADERS && s_axVertexShaderDefs[uRow].m_szCode != nullptr;
}

bool Tevra_Direct3D_Shaders::IsPixelShaderWritten(u32 uRow)
{
    CopyTable();
    return uRow < NUM_PIXEL_SHADERS && s_aszPixelShaderCode[uRow] != nullptr;
}

// Does not trigger creation: the result is 0 before the device objects exist, as for a failed row
// or one out of range.
Tevra_D3DHandle Tevra_Direct3D_Shaders::GetVertexShaderHandle(u32 uRow)
{
    return uRow < NUM_VERTEX_SHADERS ? s_axVertexShaders[uRow].uShader : 0;
}

Tevra_D3DHandle Tevra_Direct3D_Shaders::GetPixelShaderHandle(u32 uRow)
{
    return uRow < NUM_PIXEL_SHADERS ? s_auPixelShaders[uRow] : 0;
}

u32 Tevra_Direct3D_Shaders::GetCurrentVertexShader()
{
    return s_uCurrentVertexShader;
}

// With no pixel shader current this gives PIXEL_SHADER_CURRENT_NONE (53), not the -1 that
// SetPixelShader takes.
u32 Tevra_Direct3D_Shaders::GetCurrentPixelShader()
{
    return s_uCurrentPixelShader;
}

u32 Tevra_Direct3D_Shaders::GetCurrentVertexDeclaration()
{
    return s_uCurrentDeclaration;
}
