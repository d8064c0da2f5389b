#pragma once
// Small drawing helpers: a screen line, queued as a one-pixel-wide untextured quad in the 2D quad batches, so it
// is drawn in order with the quads around it at the next flush; and a world line, drawn at once with the current
// camera's view.

#include "Independent/Core/Tevra_Types.h"

class Tevra_BoundingBox;
class Tevra_Matrix;
class Tevra_Vector_3;
struct Tevra_Light;

// One textured triangle of an effect: the three corners (x, y, z each, corner by corner), then their three u and
// their three v coordinates.
struct Tevra_TexturedTriangle
{
    f32 afPositions[9];
    f32 afU[3];
    f32 afV[3];
};

class Tevra_Direct3D_MiscRenderers
{
public:
    // A line between two world points in the ARGB colour (alpha blended, untextured), through the view the
    // device holds (the current camera's, Tevra_Direct3D::SetCameraViewport). Nothing without a device.
    static void DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour);
    // A line between two points in back-buffer pixels, both end pixels included, in the ARGB colour (alpha
    // blended). A line of no length draws the one pixel.
    static void DrawLine2D(f32 fStartX, f32 fStartY, f32 fEndX, f32 fEndY, u32 uColour);
    // A triangle or quad (3 or 4 points; any other count asserts and draws nothing), filled (no culling; cull
    // preset 2 is left set) or outlined (a closed strip), in one colour, or one per point.
    static void DrawPolygon(const Tevra_Vector_3* pxPoints, s32 iNumPoints, u32 uColour, bool bOutline);
    static void DrawPolygonColoured(const Tevra_Vector_3* pxPoints, s32 iNumPoints, const u32* puColours,
                                    bool bOutline);
    // A rectangle in the world: the centre +/- half the width along the orientation's first row and +/- half the
    // height along its second; texture coordinates (0, 0), (1, 0), (1, 1), (0, 1), or the arrays' when a texture
    // is given. Alpha blended, no depth writes; both windings when double-sided. Nothing is drawn or counted when
    // a side is not positive. True when it drew.
    // A box (nothing when a minimum is not below its maximum) placed by the matrix and position: its 12 edges, or
    // its 12 triangles filled; with iFace 0..5 (2k the minimum side of axis k, 2k + 1 the maximum) that face is
    // drawn again in its own colour. Alpha blended, untextured, no culling, no depth writes. True when it drew.
    static bool DrawDebugBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xMatrix,
                             u32 uColour, bool bOutline, s32 iFace, u32 uFaceColour);
    static bool DrawWorldQuad(f32 fWidth, f32 fHeight, const Tevra_Matrix& xOrientation, const Tevra_Vector_3& xCentre,
                              u32 uColour, s32 iTexture, const f32* pfUs, const f32* pfVs, bool bDoubleSided);

    // ---- Debug shapes of lights and objects (Tevra_GL_MiscRenderers_Debug.cpp). ----
    static constexpr const char* LIGHT_VOLUME_TEXTURE = "\\tools\\fog.bmp";
    static constexpr const char* BLOB_SHADOW_TEXTURE = "\\graphicnovel\\shadow2.bmp";
    static constexpr const char* CORONA_TEXTURE = "\\specialfx\\corona.bmp";
    static constexpr u32 LIGHT_CONE_COLOUR = 0x1FFFFFFF;
    static constexpr u32 LIGHT_CONE_OUTSIDE_COLOUR = 0x1FFF0000;
    static constexpr u32 BLOB_SHADOW_COLOUR = 0xFF606060;
    // The unit sphere scaled by the radius at the position, additive and seen through (no depth writes). With a
    // direction and a cone angle (degrees) other than 360 it shows the cone: the vertices inside it white, fading
    // in over the cone's edge, every other one faint red; otherwise every vertex has the colour.
    static void DrawLightVolume(const Tevra_Vector_3& xPosition, f32 fRadius, const Tevra_Vector_3* pxDirection,
                                f32 fConeAngle, u32 uColour);
    static void DrawLightCone(const Tevra_Vector_3& xPosition, f32 fRadius, const Tevra_Vector_3& xDirection,
                              f32 fConeAngle);
    static void DrawLightSphere(const Tevra_Vector_3& xPosition, f32 fRadius, u32 uColour);
    // The sphere at the first point stretched to the second: the half facing the second point moves by (second -
    // first) / radius. Untextured, additive, no depth writes.
    static void DrawSweptSphere(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, f32 fRadius, u32 uColour);
    // A square facing the current camera, fSize to each side of the position, grown by distance / 20 beyond 20.
    static void DrawSprite(const Tevra_Vector_3& xPosition, s32 iTexture, f32 fSize, u32 uColour = 0xFFFFFFFF);
    // A soft dark patch on the ground under an object's box at the position: 1.4 times its footprint and 0.4 more
    // on each side, just above its base.
    static void DrawBlobShadow(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition);
    // The light markers: a corona facing the camera at every level light flagged for the marker pass (its colour,
    // a fifth of its range across, growing beyond 10 units), then one at every live dynamic photon.
    static void RenderCoronas();
    static void RenderCorona(const Tevra_Light& rxLight);
    // One textured triangle seen from both sides, in the colour; a texture of -2 leaves the bound one.
    static void DrawTexturedTriangle(const Tevra_TexturedTriangle& rxTriangle, s32 iTexture, u32 uColour);
};
