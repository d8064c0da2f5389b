#pragma once
// The table of views: one camera record per local player view, of which one is current. Game cameras and
// cutscenes fill the current record; the renderer selects each active camera in turn, draws with it, and asks
// it to project points, to scale distances for levels of detail and to cull against its frustum
// (Tevra_Frustum_Planes). Every operation acts on the current record unless it says otherwise.
//
// Every projection value (each tangent, secant, inverse and the LOD scale) is worked out once when the
// projection is set, so culling, projection and level-of-detail tests cost only multiplications.
//
// Every setter of the current record sets the camera-changed flag, which the render device reads and clears
// when it rebuilds its view, and marks the global frustum dirty. Main thread only.

#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Guid.h"

constexpr u32 TEVRA_MAX_NO_OF_CAMERAS = 4;

class Tevra_Camera
{
public:
    // Width, height, left and top in normalised screen units; the whole screen is (1, 1, 0, 0).
    struct Viewport
    {
        f32 fWidth;
        f32 fHeight;
        f32 fLeft;
        f32 fTop;
    };

    // One view. The orientation's columns are the right, up and forward (view) axes in world coordinates; the
    // angles are the same orientation, kept in step with the matrix.
    struct Record
    {
        Tevra_Vector_3 m_xPosition;
        Tevra_Matrix m_xOrientation;
        Tevra_Euler_3 m_xAngles;
        Viewport m_xViewport;
        f32 m_fAspect;        // screen aspect ratio x zoom
        f32 m_fInverseAspect; // 1 / aspect
        f32 m_fHalfHorizontalAngle;
        f32 m_fSecHalfHorizontal;
        f32 m_fTanHalfHorizontal;
        f32 m_fCotHalfHorizontal; // the horizontal projection scale
        f32 m_fHalfVerticalAngle;
        f32 m_fSecHalfVertical;
        f32 m_fTanHalfVertical;
        f32 m_fCotHalfVertical;
        f32 m_fLODScale;          // distances seen through this camera are multiplied by it to choose detail
        Tevra_Guid m_uEntityToIgnore; // the entity whose shapes this view does not draw (first-person body); 0 none
        bool m_bActive;
    };

    static constexpr f32 SIXTEEN_BY_NINE = 1.7777778f;
    static constexpr f32 DEFAULT_VERTICAL_FOV = 1.1780972f; // 67.5 degrees
    static constexpr f32 DEFAULT_LOD_REFERENCE_FOV = 1.3089969f; // 75 degrees
    static constexpr u32 NO_CURRENT_CAMERA = 65535;

    // Back to the state at program start: every record at the origin with the identity orientation, zero
    // viewport and projection, no entity to ignore, active; record 0 current but not yet selected; one camera in
    // use; aspect 4:3; the LOD reference at 75 degrees; the changed flag set; not mirrored.
    static void ResetTable();

    // Makes the record current when it is not already. An index outside the table is reported and refused.
    static void SetCurrentCamera(u32 uIndex);
    // 1..4 views; any other count is reported and not stored.
    static void SetNumberOfCameras(u32 uNumber);
    // Stores the screen's aspect ratio and whether it is exactly 16:9. Projections already set keep their values.
    static void SetAspectRatio(f32 fRatio);

    static void SetPosition(const Tevra_Vector_3& xPosition);
    static void SetOrientation(const Tevra_Matrix& xOrientation);
    static void SetEulerAngles(const Tevra_Euler_3& xAngles);
    static void SetViewport(f32 fWidth, f32 fHeight, f32 fLeft, f32 fTop);
    static void SetViewport(const Viewport& xViewport);
    static void SetProjectionHorizontal(f32 fHorizontalFOV, f32 fZoom);
    static void SetProjectionVertical(f32 fVerticalFOV, f32 fZoom);
    // The field of view at which the LOD scale is 1; used by projections set afterwards.
    static void SetLODReferenceFOV(f32 fFOV);
    // Full-screen viewport, the default vertical field of view at zoom 1, no entity to ignore.
    static void ResetCurrentCamera();
    static void SetEntityToIgnore(Tevra_Guid uGuid);
    static void SetActive(bool bActive);

    static const Record& GetCurrent() { return *s_pxCurrent; }
    static const Record& GetCamera(u32 uIndex);
    static u32 GetCurrentCameraIndex() { return s_uCurrentIndex; }
    static u32 GetCurrentCameraBit() { return s_uCurrentCameraBit; }
    static u32 GetNumberOfCameras() { return s_uNumCameras; }
    static f32 GetAspectRatio() { return s_fAspectRatio; }
    static bool IsSixteenByNine() { return s_bSixteenByNine; }

    static bool HasCameraChanged() { return s_bCameraChanged; }
    static void ClearCameraChanged() { s_bCameraChanged = false; }

    static f32 GetFOV() { return 2.0f * s_pxCurrent->m_fHalfVerticalAngle; }
    static f32 GetHorizontalFOV() { return 2.0f * s_pxCurrent->m_fHalfHorizontalAngle; }
    // The forward or right axis; with bFlat, laid flat (y = 0) and made unit over x and z. A flat vector with
    // nothing left (the camera looks straight up or down) is reported and comes back zero.
    static Tevra_Vector_3 GetForwardVector(bool bFlat);
    static Tevra_Vector_3 GetRightVector(bool bFlat);
    static Tevra_Vector_3 GetUpVector();
    static bool IsCameraActive() { return s_pxCurrent->m_bActive; }

    // The point becomes (screen x, screen y, view depth); screen coordinates run 0..1 over the viewport, or are
    // pixels of the screen (Tevra_VirtualScreen, moved by its offset) with bToPixels. True when the point lies on
    // screen. Points behind the camera are not rejected: callers check the depth.
    static bool ProjectToScreen(Tevra_Vector_3& xPoint, bool bToPixels);
    // The smallest squared distance from the point to a camera in use whose bit is in the mask, times that
    // camera's LOD scale squared; 1e30 when no camera qualifies.
    static f32 GetNearestCameraDistance(const Tevra_Vector_3& xPoint, u32 uCameraMask);
    // True when the sphere may be seen by the current camera: tested against the four side planes of its view
    // only, with no near or far limit. A sphere wholly behind the eye is never seen.
    static bool IsSphereInFrustum(const Tevra_Vector_3& xCentre, f32 fRadius);

    // The picture is mirrored left to right: projections negate x and the renderer swaps its culling.
    static void SetMirrored(bool bMirrored) { s_bMirrored = bMirrored; }
    static bool IsMirrored() { return s_bMirrored; }

private:
    static void MarkChanged();
    static void SetProjection(f32 fHalfHorizontal, f32 fHalfVertical);

    static Record s_axCameras[TEVRA_MAX_NO_OF_CAMERAS];
    static Record* s_pxCurrent;
    static u32 s_uCurrentIndex;
    static u32 s_uCurrentCameraBit;
    static u32 s_uNumCameras;
    static f32 s_fAspectRatio;
    static bool s_bSixteenByNine;
    static bool s_bCameraChanged;
    static f32 s_fLODReference; // 1 / tan(reference angle / 2)
    static bool s_bMirrored;
};
