#pragma once
// The render core: it starts and stops the rendering side of the engine, brackets every drawn picture
// (BeginFrame ... EndFrame: the game's frame, the loading bar's redraws and every other screen each draw one
// picture between one pair), and keeps the frame's statistics and a few view flags. Its platform half
// (Tevra_Platform_Render) carries these to the device.
//
// The screen's size and offset are the virtual screen's (Tevra_VirtualScreen); the mirror flag is the camera
// table's (Tevra_Camera), which the projections and the culling read.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Animation;
class Tevra_BoundingBox;
class Tevra_Vector_2;
class Tevra_Hierarchy_Skin;
class Tevra_Matrix;
class Tevra_Vector_3;

class Tevra_Render
{
public:
    static constexpr u32 NUM_POLYGON_COUNTERS = 11;
    // The counter the platform mesh renderers add to.
    static constexpr u32 POLYGON_COUNTER_MESHES = 10;

    // Clears the cutscene view and makes the device (the game hears of a failure through its hook); installs
    // the frame pair around the loading bar's redraws and the reader of the render settings. Once, in the
    // engine's first start-up phase.
    static bool Initialise();
    // The per-level reset: the level's render data (the platform renderers' and the sphere map) goes, the device
    // stays.
    static void Shutdown();

    static void BeginFrame();
    static void EndFrame();
    static bool IsInFrame();
    // The shadows that objects cast into shadow buffers this frame, darkening the level drawn under them.
    static void RenderShadowsOntoEnvironment();
    // The player's texture detail (0..3, 3 full): level textures loaded and still to load keep only their smallest
    // levels below 3. Returns the detail now in force (a value it cannot take leaves the old one).
    static u32 SetTextureQuality(u32 uQuality);

    static void SetScreenSize(s32 iWidth, s32 iHeight);
    static s32 GetScreenWidth();
    static s32 GetScreenHeight();
    static f32 GetScreenCentreX();
    static f32 GetScreenCentreY();
    static void SetScreenOffset(f32 fX, f32 fY);

    // Statistics of the frame, cleared at its start. A draw of uCount polygons of uSize adds uCount to its
    // category's counter and uCount x uSize to the frame's total; another category is reported and not counted.
    static void AddPolygons(u32 uCount, u32 uSize, u32 uCategory);
    static u32 GetPolygonCount(u32 uCategory);
    static u32 GetFramePolygonTotal();
    static void AddAnimationDrawn();
    static void AddHierarchyDrawn();
    static u32 GetAnimationsDrawn();
    static u32 GetHierarchiesDrawn();

    static void SetMirror(bool bMirror);
    static bool IsMirror();
    static void SetWidescreen(bool bWidescreen);
    static bool ShouldRenderForWidescreen();
    // Set by the cutscene system while a cutscene with cameras plays.
    static void SetCutsceneView(bool bOn);
    static bool IsCutsceneView();

    // The level's sphere map: the texture named by its render settings (REND), or the default when it names none.
    // The name lives until the level's reset.
    static constexpr const char* DEFAULT_SPHERE_MAP = "\\specialfx\\spheremap1.bmp";
    static void SetSphereMap(const char* pcName);
    static const char* GetSphereMapName();

    // The high-end environment renderer: asked for, it is used when the device has vertex and pixel shaders.
    static bool SetHighEndEnvironment(bool bOn);
    static bool IsHighEndEnvironment();

    // Set by the game while it draws an extra view for the current camera only: queued animated items are then
    // kept for that camera alone.
    static void SetSingleView(bool bOn);
    static bool IsSingleView();

    // How the sorted queue sees and draws shape instances and skins; installed by Initialise. What other systems
    // ask of the renderer (the hierarchy system's drawing, glass panes, the entity render pass, entity shapes) the
    // start-up installs with it (Tevra_EngineLinks).
    static void InstallRendererHooks();

    // ---- Animated objects, drawn per camera (the hierarchy system has made the object current and built its
    // pose). The render flags' bit 30 suppresses the shadow; the reference point and size decide whether the
    // object casts one and where its shadow buffer's light stands. A skin with character data goes to the
    // character renderer (with a texture override, -1 none), any other to the object-hierarchy renderer. ----
    static constexpr u32 RENDER_NO_SHADOW = 0x40000000;
    static constexpr s32 TEXTURE_NONE = -1;
    // Scaled squared distance from the nearest camera within which an object casts a shadow.
    static constexpr f32 SHADOW_DISTANCE_SQUARED = 625.0f;
    static void RenderAnimatedSkin(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                   const Tevra_Vector_3& xShadowPoint, f32 fShadowSize, s32 iTextureOverride);
    static void RenderObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                      const Tevra_Vector_3& xShadowPoint, f32 fShadowSize);
    static bool IsSkinOpaque(const Tevra_Hierarchy_Skin& rxSkin);
    static bool SkinUsesAlpha(const Tevra_Hierarchy_Skin& rxSkin);
    static bool HierarchyUsesAlpha(const Tevra_Hierarchy_Skin& rxSkin);
    // The animation's lighting into the shared record: the flat colour of its render flags when they carry one,
    // else its own lighting solution sampled in the level's light (a child's is its parent's; the entity ambient
    // colour where the level has no GI samples or before the first pose).
    static void UpdateAnimationLighting(Tevra_Animation& rxAnimation, u32 uRenderFlags);
    // Whether the animation, placed so, stands in a level module the current camera sees. The modules its box
    // overlaps (at most 8) are remembered and looked up again only after it has moved and the list has aged; a
    // level without modules sees everything.
    static bool IsAnimationInVisibleModule(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                           const Tevra_Matrix& rxOrientation);
    // Whether a planar shadow is due and the plane's height, for an object whose shadow is not suppressed and
    // that no buffer takes: the ground below it, when the ground probe found any.
    static bool FindShadowPlane(Tevra_Animation& rxAnimation, f32& rfPlaneY);
    static bool IsWidescreenAspect();

    // The texture-none value that animated items are keyed with.
    static s32 GetInvalidIndex() { return -1; }

    // ---- Debug drawing (Tevra_Render_Debug.cpp): drawn at once, with the current camera; colours are ARGB. ----
    // A world line.
    static void DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour);
    // A screen line in pixels (the screen offset does not move it).
    static void DrawLine2D(const Tevra_Vector_2& xFrom, const Tevra_Vector_2& xTo, u32 uColour);
    static void DrawLine2D(f32 fFromX, f32 fFromY, f32 fToX, f32 fToY, u32 uColour);
    // A filled or outlined triangle or quad (3 or 4 points), in one colour.
    static void DrawPolygon(const Tevra_Vector_3* pxPoints, s32 iNumPoints, u32 uColour, bool bOutline);
    // A rectangle in the world, centred, across the orientation's first row and up its second.
    static void DrawWorldQuad(f32 fWidth, f32 fHeight, const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xCentre,
                              u32 uColour);
    // The matrix's three columns as red, green and blue lines through the position, fLength to either side.
    static void DrawAxes(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xMatrix, f32 fLength);
    static constexpr u32 SPHERE_RINGS = 9;
    static constexpr u32 SPHERE_RING_POINTS = 16;
    // A wire sphere: the 7 rings between the poles and 16 lines of longitude from pole to pole.
    static void DrawSphere(const Tevra_Vector_3& xCentre, f32 fRadius, u32 uColour);
    // The 12 edges of the box turned by the matrix and moved to the position, with the first active camera that
    // sees it (made current); nothing for a box that is empty on some axis or that no camera sees.
    static void DrawBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xMatrix,
                        u32 uColour);

    // The debug shapes of lights and objects, through the platform's (colours ARGB; cone angles in degrees, 360
    // for none).
    static void DrawLightVolume(const Tevra_Vector_3& xPosition, f32 fRadius, const Tevra_Vector_3* pxDirection,
                                f32 fConeAngle, u32 uColour);
    static void DrawSweptSphere(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, f32 fRadius, u32 uColour);
    static void DrawSprite(const Tevra_Vector_3& xPosition, s32 iTexture, f32 fSize, u32 uColour);
    static void DrawBlobShadow(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition);

    // ---- The debug display: what the switches ask for, drawn by RenderDebugDisplay at the end of each view's
    // world. Off unless a developer switches it on. ----
    static constexpr u32 DEBUG_LIGHT_MARKERS = 1u << 0; // a corona at each marked level light and live dynamic photon
    static constexpr u32 DEBUG_LIGHT_VOLUMES = 1u << 1; // the reach of each marked light (its cone) and each photon
    static constexpr u32 DEBUG_BLOB_SHADOWS = 1u << 2;  // a blob shadow on the ground under each animated object
    static constexpr u32 DEBUG_OBJECT_MOTION = 1u << 3; // each animated object's bounding sphere swept over its last move
    static constexpr u32 DEBUG_ALL = 0xF;
    static constexpr u32 MAX_DEBUG_OBJECTS = 256;
    static void SetDebugDisplay(u32 uSwitches);
    static u32 GetDebugDisplay();
    // Called as each animated object is drawn: notes where it stands for the display (the first 256 in a frame).
    static void NoteDebugObject(Tevra_Animation& rxAnimation, u32 uRenderFlags, const Tevra_Vector_3& xCentre,
                                f32 fRadius);
    static void RenderDebugDisplay();

    // ---- The tools font, for tools and debug displays (the game's own text does not use it). ----
    static constexpr const char* TOOLS_FONT_TEXTURE = "\\tools\\font.dds";
    static constexpr const char* TOOLS_TEXT_FONT_FILE = "Fonts\\Tools\\ToolsFont.tvx";
    static constexpr const char* TOOLS_TEXT_FONT = "\\fonts\\Arial_9";
    static constexpr s32 TOOLS_TEXT_FONT_LOAD_GROUP = 1;
    // Requests the tools font's texture in the current load group and keeps its index.
    static void LoadToolsFont();
    static bool IsToolsFontLoaded();
    static s32 GetToolsFontTexture();
    // Loads the tools text font's file in load group 1 unless the font is known already, and keeps the font's
    // handle (-1 when it is not there).
    static void LoadToolsTextFont();
    static s32 GetToolsTextFont();
    // The length, terminator included, of the text formatted into 256 characters (at most 255 of them kept).
    static constexpr u32 FORMATTED_LENGTH_CHARS = 256;
    template <class... Args>
    static u32 GetFormattedLength(const char* pcFormat, Args... xArgs)
    {
        char acText[FORMATTED_LENGTH_CHARS];
        return Tevra_String::Printf(acText, pcFormat, FORMATTED_LENGTH_CHARS, true, xArgs...) + 1;
    }
};
