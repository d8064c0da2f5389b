/*
 * Holds the table of views and does the view mathematics on it: setters write through a pointer to
 * the current record, and the queries read what was stored there. An angle given to either
 * projection setter becomes two half angles with their tangents, cotangents and secants, which
 * point projection, sphere culling and the distance search then use without further trigonometry.
 * The order of calls matters: select a camera, store the aspect ratio and LOD reference, then set
 * the projection, because the projection works both into the record. Changes reach the renderer
 * and the global frustum through two separate flags.
 */
#include "Independent/Camera/Tevra_Camera.h"

#include "Independent/Camera/Tevra_Frustum_Planes.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
// The values follow the field order of Record: after the viewport come eleven floats, m_fAspect to
// m_fLODScale, then the entity GUID and the active flag. The projection is zero, so a real one
// must be set before the record is used for drawing: with a zero cotangent, ProjectToScreen puts
// every point at (0.5, 0.5).
constexpr Tevra_Camera::Record LOAD_RECORD = {
    Tevra_Vector_3(), Tevra_Matrix(), Tevra_Euler_3(), {0.0f, 0.0f, 0.0f, 0.0f},
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0u, true};

constexpr f32 START_ASPECT_RATIO = 1.3333334f;

// The cotangent of half the angle, the same form as m_fCotHalfHorizontal, so that SetProjection
// can divide one by the other. The angle is in radians and must lie between 0 and pi, both
// excluded: 0 would divide by zero.
f32 LODReferenceOf(f32 fFOV)
{
    return 1.0f / std::tan(fFOV * 0.5f);
}

// A flat (y = 0) copy of the axis, unit over x and z; zero when nothing is left of it.
Tevra_Vector_3 Flatten(Tevra_Vector_3 xAxis, bool& rbDegenerate)
{
    xAxis.y = 0.0f;
    // The limit is on the squared length, so an axis counts as vertical when less than 0.001 of
    // its unit length lies in the x-z plane, about 0.06 degrees from straight up or down. The test
    // comes before Normalise, which needs a vector with some length left.
    rbDegenerate = xAxis.MagnitudeSquared() < 0.000001f;
    if (rbDegenerate)
        return Tevra_Vector_3();
    xAxis.Normalise();
    return xAxis;
}
} // namespace

Tevra_Camera::Record Tevra_Camera::s_axCameras[TEVRA_MAX_NO_OF_CAMERAS] = {LOAD_RECORD, LOAD_RECORD, LOAD_RECORD,
                                                                           LOAD_RECORD};
Tevra_Camera::Record* Tevra_Camera::s_pxCurrent = &Tevra_Camera::s_axCameras[0];
// Starts outside the table so that a first SetCurrentCamera(0) does not match it and return early.
// s_pxCurrent already points at record 0, so setters called before any selection still have a
// record to write to.
u32 Tevra_Camera::s_uCurrentIndex = Tevra_Camera::NO_CURRENT_CAMERA;
u32 Tevra_Camera::s_uCurrentCameraBit = 1;
u32 Tevra_Camera::s_uNumCameras = 1;
f32 Tevra_Camera::s_fAspectRatio = START_ASPECT_RATIO;
bool Tevra_Camera::s_bSixteenByNine = false;
bool Tevra_Camera::s_bCameraChanged = true;
// Must agree with what LODReferenceOf gives for DEFAULT_LOD_REFERENCE_FOV, which ResetTable
// stores; change the two together.
f32 Tevra_Camera::s_fLODReference = 1.3032254f; // 1 / tan(37.5 degrees)
bool Tevra_Camera::s_bMirrored = false;

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::ResetTable
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::ResetTable()
{
    // The records are overwritten in place, so references from GetCamera or GetCurrent stay valid
    // but now read the load values.
    for (Record& rxRecord : s_axCameras)
        rxRecord = LOAD_RECORD;
    s_pxCurrent = &s_axCameras[0];
    s_uCurrentIndex = NO_CURRENT_CAMERA;
    s_uCurrentCameraBit = 1;
    s_uNumCameras = 1;
    s_fAspectRatio = START_ASPECT_RATIO;
    s_bSixteenByNine = false;
    s_bCameraChanged = true;
    s_fLODReference = LODReferenceOf(DEFAULT_LOD_REFERENCE_FOV);
    s_bMirrored = false;
    Tevra_Frustum_Planes::GetGlobal().SetDirty();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::MarkChanged
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::MarkChanged()
{
    // The two flags are cleared separately: ClearCameraChanged lowers this one, BuildFromCamera
    // the frustum's. A new setter of the current record has to end here too, or the view and the
    // culling planes would keep their old values.
    s_bCameraChanged = true;
    Tevra_Frustum_Planes::GetGlobal().SetDirty();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetCurrentCamera
//   The index comes from the callers' own player counts; one outside the table would write past it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetCurrentCamera(u32 uIndex)
{
    if (!TEVRA_VERIFY(uIndex < TEVRA_MAX_NO_OF_CAMERAS, "camera index out of range"))
        return;
    // Selecting the camera that is already current raises no flag, so repeated calls do not force
    // the view and the frustum to be rebuilt.
    if (uIndex == s_uCurrentIndex)
        return;
    s_uCurrentIndex = uIndex;
    s_pxCurrent = &s_axCameras[uIndex];
    // The same bit layout as the mask of GetNearestCameraDistance: index 2 gives 1 << 2 = 4.
    s_uCurrentCameraBit = 1u << uIndex;
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetNumberOfCameras
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetNumberOfCameras(u32 uNumber)
{
    if (!TEVRA_VERIFY(uNumber > 0 && uNumber <= TEVRA_MAX_NO_OF_CAMERAS, "camera count out of range"))
        return;
    // Bounds the search in GetNearestCameraDistance. The current selection and the records beyond
    // the count are left as they are.
    s_uNumCameras = uNumber;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetAspectRatio
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetAspectRatio(f32 fRatio)
{
    s_fAspectRatio = fRatio;
    // An exact float comparison: 1920 / 1080 worked out in f32 matches the constant, while 1366 /
    // 768 = 1.7786 does not.
    s_bSixteenByNine = fRatio == SIXTEEN_BY_NINE;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetPosition, SetOrientation, SetEulerAngles
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetPosition(const Tevra_Vector_3& xPosition)
{
    s_pxCurrent->m_xPosition = xPosition;
    MarkChanged();
}

void Tevra_Camera::SetOrientation(const Tevra_Matrix& xOrientation)
{
    s_pxCurrent->m_xOrientation = xOrientation;
    // The angles are derived from the matrix here, and the matrix from the angles in
    // SetEulerAngles. Writing one without the other would leave the record holding two different
    // orientations.
    s_pxCurrent->m_xAngles.SetFromMatrix(xOrientation);
    MarkChanged();
}

void Tevra_Camera::SetEulerAngles(const Tevra_Euler_3& xAngles)
{
    s_pxCurrent->m_xAngles = xAngles;
    xAngles.ToMatrix(s_pxCurrent->m_xOrientation);
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetViewport
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetViewport(f32 fWidth, f32 fHeight, f32 fLeft, f32 fTop)
{
    SetViewport(Viewport{fWidth, fHeight, fLeft, fTop});
}

void Tevra_Camera::SetViewport(const Viewport& xViewport)
{
    // The viewport's shape does not alter the projection. A view with the full width and half the
    // height of a 4:3 screen is 2.667 times as wide as it is high, which needs a zoom of 2 in the
    // projection setters.
    s_pxCurrent->m_xViewport = xViewport;
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetProjection
//   Both half angles are known here; the aspect has been stored by the caller.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetProjection(f32 fHalfHorizontal, f32 fHalfVertical)
{
    Record& rxCamera = *s_pxCurrent;
    // Both half angles are in radians and must lie above 0 and below a quarter turn: at 0 the
    // cotangents divide by zero, and at a quarter turn the secants grow without limit.
    rxCamera.m_fHalfHorizontalAngle = fHalfHorizontal;
    rxCamera.m_fTanHalfHorizontal = std::tan(fHalfHorizontal);
    rxCamera.m_fCotHalfHorizontal = 1.0f / rxCamera.m_fTanHalfHorizontal;
    rxCamera.m_fSecHalfHorizontal = 1.0f / std::cos(fHalfHorizontal);
    rxCamera.m_fHalfVerticalAngle = fHalfVertical;
    rxCamera.m_fTanHalfVertical = std::tan(fHalfVertical);
    rxCamera.m_fCotHalfVertical = 1.0f / rxCamera.m_fTanHalfVertical;
    rxCamera.m_fSecHalfVertical = 1.0f / std::cos(fHalfVertical);
    // Equal to the reference cotangent times the tangent of the horizontal half angle, so a wide
    // view counts things as further away and a narrow one as nearer. The default vertical angle at
    // 4:3 gives a tangent of 0.891 and a scale of 1.3032 x 0.891 = 1.161.
    rxCamera.m_fLODScale = s_fLODReference / rxCamera.m_fCotHalfHorizontal;
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetProjectionHorizontal
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetProjectionHorizontal(f32 fHorizontalFOV, f32 fZoom)
{
    Record& rxCamera = *s_pxCurrent;
    rxCamera.m_fAspect = s_fAspectRatio * fZoom;
    rxCamera.m_fInverseAspect = 1.0f / rxCamera.m_fAspect;
    const f32 fHalfHorizontal = fHorizontalFOV * 0.5f;
    // The vertical tangent is the horizontal one divided by the aspect. With 90 degrees across at
    // 4:3 and zoom 1, 1 / 1.3333 = 0.75, a half angle of 36.9 degrees. The horizontal angle stays
    // as given, so a larger zoom narrows the vertical one.
    SetProjection(fHalfHorizontal, std::atan2(std::tan(fHalfHorizontal), rxCamera.m_fAspect));
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetProjectionVertical
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetProjectionVertical(f32 fVerticalFOV, f32 fZoom)
{
    Record& rxCamera = *s_pxCurrent;
    rxCamera.m_fAspect = s_fAspectRatio * fZoom;
    rxCamera.m_fInverseAspect = 1.0f / rxCamera.m_fAspect;
    const f32 fHalfVertical = fVerticalFOV * 0.5f;
    // Dividing by the inverse aspect multiplies the tangent by the aspect: 67.5 degrees at 4:3
    // gives 0.668 x 1.3333 = 0.891, about 83.4 degrees across. Here the vertical angle is the
    // fixed one, and a larger zoom widens the horizontal.
    SetProjection(std::atan2(std::tan(fHalfVertical), rxCamera.m_fInverseAspect), fHalfVertical);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetLODReferenceFOV
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetLODReferenceFOV(f32 fFOV)
{
    // Shared by the whole table, but copied into a record's LOD scale by SetProjection, so a
    // camera takes it up when its projection is next set.
    s_fLODReference = LODReferenceOf(fFOV);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::ResetCurrentCamera
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::ResetCurrentCamera()
{
    SetViewport(1.0f, 1.0f, 0.0f, 0.0f);
    // Uses the screen aspect ratio stored at this moment, so SetAspectRatio has to come first.
    // Position, orientation and the active flag are not reset.
    SetProjectionVertical(DEFAULT_VERTICAL_FOV, 1.0f);
    // Written directly because the two calls above have already raised the changed flags.
    s_pxCurrent->m_uEntityToIgnore = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetEntityToIgnore
//   The "none or all" GUID would hide every shape without a GUID of its own (cutscene actors among them); it is
//   reported and kept, in case that is what the caller wants.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetEntityToIgnore(Tevra_Guid uGuid)
{
    TEVRA_ASSERT(uGuid != TEVRA_GUID_UNREGISTERED,
                 "By setting the entity to ignore to TEVRA_GUID_UNREGISTERED, you will be preventing lots of "
                 "guid-free things from drawing, e.g. Cutscene actors. Was this your intention?");
    s_pxCurrent->m_uEntityToIgnore = uGuid;
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::SetActive
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Camera::SetActive(bool bActive)
{
    // Does not change the number of cameras in use. GetNearestCameraDistance expects each camera
    // it measures to be active, so the count or the mask must leave out one switched off here.
    s_pxCurrent->m_bActive = bActive;
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::GetCamera
// ---------------------------------------------------------------------------------------------------------------
const Tevra_Camera::Record& Tevra_Camera::GetCamera(u32 uIndex)
{
    // A bad index yields the current record, so the caller still gets a valid reference. It refers
    // to the table itself and shows later changes to that record.
    if (!TEVRA_VERIFY(uIndex < TEVRA_MAX_NO_OF_CAMERAS, "camera index out of range"))
        return *s_pxCurrent;
    return s_axCameras[uIndex];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::GetForwardVector, GetRightVector, GetUpVector
//   The orientation's columns.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Vector_3 Tevra_Camera::GetForwardVector(bool bFlat)
{
    const f32* const m = s_pxCurrent->m_xOrientation.m;
    // The matrix is stored row by row, nine floats, so a column is read in steps of three: right
    // from 0, up from 1, forward from 2.
    const Tevra_Vector_3 xForward(m[2], m[5], m[8]);
    if (!bFlat)
        return xForward;
    bool bDegenerate = false;
    const Tevra_Vector_3 xFlat = Flatten(xForward, bDegenerate);
    // The caller gets a zero vector in this case, so the result cannot be assumed to have unit
    // length.
    TEVRA_ASSERT(!bDegenerate, "Error - Camera was looking straight up!");
    return xFlat;
}

Tevra_Vector_3 Tevra_Camera::GetRightVector(bool bFlat)
{
    const f32* const m = s_pxCurrent->m_xOrientation.m;
    const Tevra_Vector_3 xRight(m[0], m[3], m[6]);
    if (!bFlat)
        return xRight;
    bool bDegenerate = false;
    // Each axis is flattened on its own. When the camera is both pitched and rolled, the flat
    // right axis is no longer at a right angle to the flat forward one.
    const Tevra_Vector_3 xFlat = Flatten(xRight, bDegenerate);
    TEVRA_ASSERT(!bDegenerate, "Error - Camera right vector was straight up!");
    return xFlat;
}

Tevra_Vector_3 Tevra_Camera::GetUpVector()
{
    const f32* const m = s_pxCurrent->m_xOrientation.m;
    return {m[1], m[4], m[7]};
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::ProjectToScreen
//   View space: x along the right axis, y along the up axis, z the depth along the forward axis. Screen x grows
//   to the right and y with the up axis (the world's y points down, so "up" here is the screen's down).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Camera::ProjectToScreen(Tevra_Vector_3& xPoint, bool bToPixels)
{
    const Record& rxCamera = *s_pxCurrent;
    // The offset is a separate copy because xPoint is overwritten one component at a time below,
    // while each component needs all three of the original ones.
    const Tevra_Vector_3 xOffset = xPoint - rxCamera.m_xPosition;
    const f32* const m = rxCamera.m_xOrientation.m;
    xPoint.x = xOffset.x * m[0] + xOffset.y * m[3] + xOffset.z * m[6];
    xPoint.y = xOffset.x * m[1] + xOffset.y * m[4] + xOffset.z * m[7];
    xPoint.z = xOffset.x * m[2] + xOffset.y * m[5] + xOffset.z * m[8];

    bool bOnScreen = true;
    // A point level with the eye has no finite projection; it is placed at the centre to avoid
    // dividing by zero and is reported as on screen, which is one more reason for callers to check
    // the depth.
    if (xPoint.z == 0.0f)
    {
        xPoint.x = 0.5f;
        xPoint.y = 0.5f;
    }
    else
    {
        // The 0.5 maps the range -1..1 across the view to a width of 1, and the 0.5 added below
        // moves it to 0..1. With 90 degrees across, a view x of 1 at depth 2 gives 1 x 1 x 0.25 +
        // 0.5 = 0.75, or 0.25 when mirrored. A negative depth flips both coordinates about the
        // centre.
        const f32 fK = 0.5f / xPoint.z;
        const f32 fViewX = s_bMirrored ? -xPoint.x : xPoint.x;
        xPoint.x = rxCamera.m_fCotHalfHorizontal * fViewX * fK + 0.5f;
        // The horizontal cotangent times the aspect is the vertical cotangent, since the
        // projection setters make the tangents differ by exactly that factor.
        xPoint.y = rxCamera.m_fCotHalfHorizontal * rxCamera.m_fAspect * xPoint.y * fK + 0.5f;
        // Decided in viewport coordinates, edges included, before the conversion to pixels, so the
        // answer is the same for either output.
        bOnScreen = xPoint.x >= 0.0f && xPoint.x <= 1.0f && xPoint.y >= 0.0f && xPoint.y <= 1.0f;
    }

    if (bToPixels)
    {
        const Viewport& rxViewport = rxCamera.m_xViewport;
        // The viewport maps 0..1 to its part of the screen before scaling. For a right-hand half
        // (width 0.5, left 0.5) on a screen 640 wide, 0.75 becomes (0.375 + 0.5) x 640 = 560, plus
        // the offset.
        xPoint.x = (rxViewport.fWidth * xPoint.x + rxViewport.fLeft) * static_cast<f32>(Tevra_VirtualScreen::GetWidth()) +
                   Tevra_VirtualScreen::GetOffsetX();
        xPoint.y = (rxViewport.fHeight * xPoint.y + rxViewport.fTop) * static_cast<f32>(Tevra_VirtualScreen::GetHeight()) +
                   Tevra_VirtualScreen::GetOffsetY();
    }
    return bOnScreen;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::GetNearestCameraDistance
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Camera::GetNearestCameraDistance(const Tevra_Vector_3& xPoint, u32 uCameraMask)
{
    f32 fNearest = Tevra_Maths::LargeFloat;
    for (u32 uCamera = 0; uCamera < s_uNumCameras; ++uCamera)
    {
        // Mask bits at or above the number of cameras in use have no effect, since the loop ends
        // before them.
        if (!(uCameraMask & (1u << uCamera)))
            continue;
        const Record& xCamData = s_axCameras[uCamera];
        TEVRA_ASSERT(xCamData.m_bActive, "an inactive camera is in the distance search");
        const f32 fScale = xCamData.m_fLODScale;
        // The scale is squared to match the squared distance, which saves a square root;
        // thresholds compared with the result must be squared too. A camera 15 away with scale 0.5
        // gives 225 x 0.25 = 56.25 and beats one 10 away with scale 1, which gives 100.
        const f32 fValue = (xPoint - xCamData.m_xPosition).MagnitudeSquared() * fScale * fScale;
        if (fValue < fNearest)
            fNearest = fValue;
    }
    return fNearest;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Camera::IsSphereInFrustum
//   The centre in view coordinates (right, up, forward); the sphere is inside a side plane when its distance
//   across the view axis is within the plane's spread at that depth plus the radius measured along the plane's
//   normal (the radius times the secant of the half angle).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Camera::IsSphereInFrustum(const Tevra_Vector_3& xCentre, f32 fRadius)
{
    const Record& xCamera = *s_pxCurrent;
    const Tevra_Matrix& xAxes = xCamera.m_xOrientation;
    const Tevra_Vector_3 xOffset = xCentre - xCamera.m_xPosition;
    const f32 fX = xOffset.x * xAxes.Get(0, 0) + xOffset.y * xAxes.Get(1, 0) + xOffset.z * xAxes.Get(2, 0);
    const f32 fY = xOffset.x * xAxes.Get(0, 1) + xOffset.y * xAxes.Get(1, 1) + xOffset.z * xAxes.Get(2, 1);
    const f32 fZ = xOffset.x * xAxes.Get(0, 2) + xOffset.y * xAxes.Get(1, 2) + xOffset.z * xAxes.Get(2, 2);
    // Needed besides the side tests: the secant is greater than 1, so just behind the eye their
    // limit could still be positive for a sphere that lies wholly behind.
    if (fZ + fRadius < 0.0f)
        return false;
    // The view is symmetrical about its axis, so one comparison of the absolute value covers two
    // opposite planes, and mirroring needs no special case.
    const f32 fAbsX = fX < 0.0f ? -fX : fX;
    const f32 fAbsY = fY < 0.0f ? -fY : fY;
    // With 90 degrees across (tangent 1, secant 1.414), a sphere of radius 1 at depth 10 passes up
    // to 10 + 1.414 = 11.414 from the axis. The tangent times the inverse aspect is the vertical
    // tangent. Near an edge where two planes meet, a sphere just outside the view can still pass,
    // so the test errs towards drawing.
    return fAbsX <= fZ * xCamera.m_fTanHalfHorizontal + fRadius * xCamera.m_fSecHalfHorizontal &&
           fAbsY <= fZ * xCamera.m_fTanHalfHorizontal * xCamera.m_fInverseAspect +
                        fRadius * xCamera.m_fSecHalfVertical;
}
