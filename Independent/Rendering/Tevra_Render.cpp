/*
 * Stands between the engine and the platform renderer: it passes frames, the screen size and the
 * mirror flag on to the classes that hold them, and keeps the frame statistics, view flags and
 * sphere map name itself. Initialise installs the hooks that the sorted renderer and the loading
 * bar call back through. BeginFrame clears the statistics, drawing code adds to them, and they
 * stay readable after EndFrame until the next BeginFrame. The view flags are not tied to a frame
 * and keep their value until set again.
 */
#include "Independent/Rendering/Tevra_Render.h"

#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Rendering/Tevra_SortedRender.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Shapes/Tevra_Shapes.h"

namespace
{
u32 s_auPolygonCounters[Tevra_Render::NUM_POLYGON_COUNTERS] = {};
// Weighted by the size given to AddPolygons, so it need not equal the sum of the counters above.
u32 s_uFramePolygonTotal = 0;
u32 s_uAnimationsDrawn = 0;
u32 s_uHierarchiesDrawn = 0;
bool s_bInFrame = false;
bool s_bWidescreen = false;
bool s_bCutsceneView = false;
bool s_bHighEndEnvironment = false;
bool s_bSingleView = false;
// A chunk string's text fits: no level name is ever cut.
char s_acSphereMapName[TEVRA_STREAM_MAX_STRING_BYTES] = {};
} // namespace

bool Tevra_Render::Initialise()
{
    s_bCutsceneView = false;
    // The loading bar gets the ordinary frame functions, so a frame it draws clears the statistics
    // and shows debug text like any other.
    Tevra_Chunk_Loaders::SetLoadingBarFrameHooks(&Tevra_Render::BeginFrame, &Tevra_Render::EndFrame);
    Tevra_Chunk_RenderSettings::RegisterChunkReader();
    Tevra_SortedRender::InstallHierarchyHooks();
    InstallRendererHooks();
    // Comes last, and its result is the return value; the hooks are in place even when it is
    // false.
    return Tevra_Platform_Render::Initialise();
}

void Tevra_Render::Shutdown()
{
    Tevra_Platform_Render::Reset();
    // An empty name makes GetSphereMapName fall back to the default, so the last level's map is
    // not carried over.
    s_acSphereMapName[0] = '\0';
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::InstallRendererHooks
//   A shape instance sorts as opaque when its opacity is exactly 1 and its object's material is not marked as
//   using alpha; it is keyed by that material's first texture.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::InstallRendererHooks()
{
    // Starts from the hooks now installed and replaces three of them, so the others survive. A
    // fresh Hooks object here would drop them.
    Tevra_SortedRender::Hooks xHooks = Tevra_SortedRender::GetHooks();
    xHooks.pfnDescribeShape = [](const Tevra_ShapeInstance& rxInstance, Tevra_SortedRender::ShapeSort& rxSort) {
        rxSort.fOpacity = rxInstance.m_fOpacity;
        rxSort.xPosition = rxInstance.GetPosition();
        const Tevra_Shape* pxShape = rxInstance.GetShape();
        // An instance without a shape, or a shape without a material, gets -1: it then counts as
        // having no material alpha and is keyed by texture -1.
        const s32 iMaterial = pxShape ? Tevra_PlatformRenderObject::GetFirstMaterial(*pxShape) : -1;
        rxSort.bMaterialAlpha = iMaterial >= 0 && Tevra_Material_System::IsFlagBit1Set(iMaterial);
        rxSort.iTexture = iMaterial >= 0 ? Tevra_Material_System::GetTextureIndex(iMaterial, 0) : -1;
    };
    xHooks.pfnDrawShape = [](Tevra_ShapeInstance& rxInstance, u32 uCameraMask) { rxInstance.Render(uCameraMask); };
    xHooks.pfnIsSkinOpaque = [](const Tevra_Animation& rxAnimation) {
        // An animation without a skin counts as opaque, which also keeps the null skin from being
        // dereferenced.
        return !rxAnimation.GetSkin() || IsSkinOpaque(*rxAnimation.GetSkin());
    };
    Tevra_SortedRender::SetHooks(xHooks);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render::BeginFrame, EndFrame
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::BeginFrame()
{
    for (u32& ruCounter : s_auPolygonCounters)
        ruCounter = 0;
    s_uFramePolygonTotal = 0;
    s_uAnimationsDrawn = 0;
    s_uHierarchiesDrawn = 0;
    Tevra_Hierarchy_System::ClearRenderStatistics();
    // Set before the platform begins its frame and cleared after the platform ends it, so
    // IsInFrame is true during both of those calls.
    s_bInFrame = true;
    Tevra_Platform_Render::BeginFrame();
}

void Tevra_Render::RenderShadowsOntoEnvironment()
{
    Tevra_Platform_Render::RenderShadowsOntoEnvironment();
}

u32 Tevra_Render::SetTextureQuality(u32 uQuality)
{
    return Tevra_Platform_Render::SetTextureQuality(uQuality);
}

// The frame's debug text goes over everything, and a requested screenshot takes the whole picture.
void Tevra_Render::EndFrame()
{
    Tevra_DebugText::RenderAll();
    // Has to stay between the debug text and the platform's end of frame, so that the text is in
    // the picture and the frame is still open.
    Tevra_ScreenShot_System::TakeScreenShot();
    Tevra_Platform_Render::EndFrame();
    s_bInFrame = false;
}

bool Tevra_Render::IsInFrame()
{
    return s_bInFrame;
}

// ---------------------------------------------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::SetScreenSize(s32 iWidth, s32 iHeight)
{
    // The size lives in Tevra_VirtualScreen, and the getters below read it from there, so a change
    // made directly in that class is seen here too.
    Tevra_VirtualScreen::Set(iWidth, iHeight);
}

s32 Tevra_Render::GetScreenWidth()
{
    return Tevra_VirtualScreen::GetWidth();
}

s32 Tevra_Render::GetScreenHeight()
{
    return Tevra_VirtualScreen::GetHeight();
}

f32 Tevra_Render::GetScreenCentreX()
{
    return Tevra_VirtualScreen::GetCentreX();
}

f32 Tevra_Render::GetScreenCentreY()
{
    return Tevra_VirtualScreen::GetCentreY();
}

// Tevra_Quad2D::Draw adds this offset to each quad as it is queued. Quads already in a batch keep
// the offset they were queued with.
void Tevra_Render::SetScreenOffset(f32 fX, f32 fY)
{
    Tevra_VirtualScreen::SetOffset(fX, fY);
}

// ---------------------------------------------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::AddPolygons(u32 uCount, u32 uSize, u32 uCategory)
{
    if (!TEVRA_VERIFY(uCategory < NUM_POLYGON_COUNTERS, "Unknown polygon counter"))
        return;
    // The category counts pieces, while the total multiplies them by their size: 10 pieces of size
    // 3 add 10 to the category and 30 to the total. An unknown category is reported and adds to
    // neither.
    s_auPolygonCounters[uCategory] += uCount;
    s_uFramePolygonTotal += uCount * uSize;
}

u32 Tevra_Render::GetPolygonCount(u32 uCategory)
{
    // Unlike AddPolygons, an unknown category is not reported here and simply gives 0.
    return uCategory < NUM_POLYGON_COUNTERS ? s_auPolygonCounters[uCategory] : 0;
}

u32 Tevra_Render::GetFramePolygonTotal()
{
    return s_uFramePolygonTotal;
}

void Tevra_Render::AddAnimationDrawn()
{
    ++s_uAnimationsDrawn;
}

void Tevra_Render::AddHierarchyDrawn()
{
    ++s_uHierarchiesDrawn;
}

u32 Tevra_Render::GetAnimationsDrawn()
{
    return s_uAnimationsDrawn;
}

u32 Tevra_Render::GetHierarchiesDrawn()
{
    return s_uHierarchiesDrawn;
}

// ---------------------------------------------------------------------------------------------------------------
// View flags
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::SetMirror(bool bMirror)
{
    // The camera holds the flag, so there is no second copy here that could disagree with it.
    Tevra_Camera::SetMirrored(bMirror);
}

bool Tevra_Render::IsMirror()
{
    return Tevra_Camera::IsMirrored();
}

void Tevra_Render::SetWidescreen(bool bWidescreen)
{
    s_bWidescreen = bWidescreen;
}

bool Tevra_Render::ShouldRenderForWidescreen()
{
    return s_bWidescreen;
}

void Tevra_Render::SetCutsceneView(bool bOn)
{
    // Initialise sets this flag back to false; it leaves the widescreen, high-end and single view
    // flags as they are.
    s_bCutsceneView = bOn;
}

bool Tevra_Render::IsCutsceneView()
{
    return s_bCutsceneView;
}

// ---------------------------------------------------------------------------------------------------------------
// The sphere map
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render::SetSphereMap(const char* pcName)
{
    u32 uLength = 0;
    // The pointer is tested before the character, so a null name copies nothing and selects the
    // default map. The length test keeps one byte free for the terminator: a buffer of n bytes
    // takes at most n - 1 characters.
    for (; pcName && pcName[uLength] && uLength + 1 < sizeof(s_acSphereMapName); ++uLength)
        s_acSphereMapName[uLength] = pcName[uLength];
    s_acSphereMapName[uLength] = '\0';
}

const char* Tevra_Render::GetSphereMapName()
{
    // Points into the shared buffer when a name is set, so the text changes under the caller at
    // the next SetSphereMap or Shutdown.
    return s_acSphereMapName[0] ? s_acSphereMapName : DEFAULT_SPHERE_MAP;
}

bool Tevra_Render::SetHighEndEnvironment(bool bOn)
{
    // The shader versions are checked just when switching on from off, and both must be at least
    // 1.1: vertex 1.1 with pixel 1.0 leaves it off. A refused request is checked again at the next
    // try, and switching off always succeeds. Callers should use the returned state, not the one
    // they asked for.
    if (bOn != s_bHighEndEnvironment)
        s_bHighEndEnvironment =
            bOn && Tevra_Direct3D_Caps::GetVertexShaderVersion() >= 1.1f && Tevra_Direct3D_Caps::GetPixelShaderVersion() >= 1.1f;
    return s_bHighEndEnvironment;
}

bool Tevra_Render::IsHighEndEnvironment()
{
    return s_bHighEndEnvironment;
}

void Tevra_Render::SetSingleView(bool bOn)
{
    // Neither Initialise nor the frame functions touch this flag, so whoever switches it on has to
    // switch it off again.
    s_bSingleView = bOn;
}

bool Tevra_Render::IsSingleView()
{
    return s_bSingleView;
}
