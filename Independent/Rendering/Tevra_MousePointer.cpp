/*
 * Keeps one pointer position as a fraction of the screen, 0 to 1 on each axis, and converts it to
 * pixels, text cells or a camera-space direction when asked, so the stored place does not depend
 * on the screen size. Mouse steps arrive through Move and add up; Update, called once a frame,
 * turns that sum into the last frame's movement and either restarts or extends the idle time. Draw
 * picks image, hot spot and texture by the same pointer number. Init has to run before Draw for
 * the images to be there.
 */
#include "Independent/Rendering/Tevra_MousePointer.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>

namespace
{
struct PointerImage
{
    const char* pcTexture;
    f32 fHotSpotX;
    f32 fHotSpotY;
};
// Indexed by ePointer, so the rows must stay in the order of that enum. The hot spot is the point
// within the image that Draw lays on the pointer position.
constexpr PointerImage POINTER_IMAGES[Tevra_MousePointer::NUM_POINTERS] = {
    {"\\tools\\cursor.dds", 15.5f, 15.5f},
    {"\\tools\\arrow.dds", 4.5f, 3.5f},
    {"\\tools\\eyedropper.dds", 16.5f, 15.5f},
};
constexpr u32 FIRST_MOUSE_BUTTON = 425;
constexpr u32 LAST_CHECKED_MOUSE_BUTTON = 428;
constexpr u32 WHEEL_UP = 430;
constexpr u32 WHEEL_DOWN = 431;

struct PointerState
{
    f32 m_fX = 0.5f;
    f32 m_fY = 0.5f;
    bool m_bEnabled = true;
    f32 m_fSpeed = 1.0f;
    u32 m_uPointer = Tevra_MousePointer::POINTER_CROSS;
    f32 m_fMoveX = 0.0f;
    f32 m_fMoveY = 0.0f;
    f32 m_fLastMoveX = 0.0f;
    f32 m_fLastMoveY = 0.0f;
    f32 m_fIdleTime = 0.0f;
    // Until Init runs, -1 equals Tevra_Quad2D::TEXTURE_NONE, so Draw gives a white square and not
    // some other texture. A new pointer kind needs its own -1 here, as an omitted entry would
    // start as 0.
    s32 m_aiTextures[Tevra_MousePointer::NUM_POINTERS] = {-1, -1, -1};
};
PointerState s_xPointer;

f32 ScreenWidth()
{
    const s32 iWidth = Tevra_Render::GetScreenWidth();
    // A size of 0 or less becomes 1, because Move and SetPosition divide by it.
    return iWidth > 0 ? static_cast<f32>(iWidth) : 1.0f;
}

f32 ScreenHeight()
{
    const s32 iHeight = Tevra_Render::GetScreenHeight();
    return iHeight > 0 ? static_cast<f32>(iHeight) : 1.0f;
}

f32 Clamp01(f32 fValue)
{
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}
} // namespace

void Tevra_MousePointer::Init()
{
    // The enabled state, speed and chosen pointer are left as they are, so settings made before
    // Init survive it.
    for (u32 u = 0; u < NUM_POINTERS; ++u)
        s_xPointer.m_aiTextures[u] =
            Tevra_TextureManagement::RequestTexture(POINTER_IMAGES[u].pcTexture, Tevra_TextureManagement::LOAD_GROUP_PERMANENT);
    s_xPointer.m_fX = 0.5f;
    s_xPointer.m_fY = 0.5f;
    s_xPointer.m_fMoveX = s_xPointer.m_fMoveY = 0.0f;
    s_xPointer.m_fLastMoveX = s_xPointer.m_fLastMoveY = 0.0f;
    s_xPointer.m_fIdleTime = 0.0f;
}

void Tevra_MousePointer::Move(s32 iDx, s32 iDy)
{
    if (!s_xPointer.m_bEnabled)
        return;
    const f32 fOldX = s_xPointer.m_fX;
    const f32 fOldY = s_xPointer.m_fY;
    // With a width of 800 and speed 1, a step of 8 adds 0.01, taking 0.5 to 0.51.
    s_xPointer.m_fX = Clamp01(fOldX + static_cast<f32>(iDx) / ScreenWidth() * s_xPointer.m_fSpeed);
    s_xPointer.m_fY = Clamp01(fOldY + static_cast<f32>(iDy) / ScreenHeight() * s_xPointer.m_fSpeed);
    // Sums the distance really travelled, after clamping. A step of 0.01 from 0.995 counts as
    // 0.005, and pushing on against the edge counts as nothing, so the pointer can go idle there.
    // Several Move calls in one frame add up.
    s_xPointer.m_fMoveX += s_xPointer.m_fX - fOldX;
    s_xPointer.m_fMoveY += s_xPointer.m_fY - fOldY;
}

u32 Tevra_MousePointer::Update()
{
    return Update(Tevra_Timers::GetFrameTime(), IsButtonDown());
}

u32 Tevra_MousePointer::Update(f32 fFrameTime, bool bButtonDown)
{
    // The sum must be saved before it is cleared. A second Update in the same frame would replace
    // the saved movement with zero.
    s_xPointer.m_fLastMoveX = s_xPointer.m_fMoveX;
    s_xPointer.m_fLastMoveY = s_xPointer.m_fMoveY;
    s_xPointer.m_fMoveX = s_xPointer.m_fMoveY = 0.0f;
    // STILL is a fraction of the screen, not pixels: 0.001 is 0.8 pixels at a width of 800. Both
    // axes have to be below it for the frame to count as idle.
    if (std::fabs(s_xPointer.m_fLastMoveX) < STILL && std::fabs(s_xPointer.m_fLastMoveY) < STILL && !bButtonDown)
    {
        s_xPointer.m_fIdleTime += fFrameTime;
        return 0;
    }
    s_xPointer.m_fIdleTime = 0.0f;
    return 1;
}

void Tevra_MousePointer::Draw()
{
    const PointerImage& rxImage = POINTER_IMAGES[s_xPointer.m_uPointer];
    Tevra_Quad2D xQuad = {};
    // Rounding comes before the hot spot is taken off, so the image meets the pixel grid in the
    // same way wherever the pointer stands. At the centre of an 800 wide screen the cross starts
    // at 400 - 15.5 = 384.5.
    xQuad.SetRectangle(std::round(ScreenWidth() * s_xPointer.m_fX) - rxImage.fHotSpotX,
                       std::round(ScreenHeight() * s_xPointer.m_fY) - rxImage.fHotSpotY, IMAGE_SIZE, IMAGE_SIZE);
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    xQuad.m_iTexture = s_xPointer.m_aiTextures[s_xPointer.m_uPointer];
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}

void Tevra_MousePointer::SetPointer(u32 uPointer)
{
    // A number out of range keeps the previous pointer; Draw relies on this, as it indexes two
    // arrays without checking.
    if (TEVRA_VERIFY(uPointer < NUM_POINTERS, "no such pointer"))
        s_xPointer.m_uPointer = uPointer;
}

u32 Tevra_MousePointer::GetPointer()
{
    return s_xPointer.m_uPointer;
}

void Tevra_MousePointer::SetEnabled(bool bEnabled)
{
    s_xPointer.m_bEnabled = bEnabled;
}

void Tevra_MousePointer::SetSpeed(f32 fSpeed)
{
    s_xPointer.m_fSpeed = fSpeed;
}

void Tevra_MousePointer::GetPosition(s32& riX, s32& riY)
{
    // The range includes the screen size itself: a fraction of 1.0 on an 800 wide screen gives
    // 800, one past the last pixel column.
    riX = static_cast<s32>(std::lround(ScreenWidth() * s_xPointer.m_fX));
    riY = static_cast<s32>(std::lround(ScreenHeight() * s_xPointer.m_fY));
}

// Works while the pointer is disabled too, and leaves the movement sum alone, so a jump made here
// does not end the idle time.
void Tevra_MousePointer::SetPosition(s32 iX, s32 iY)
{
    s_xPointer.m_fX = Clamp01(static_cast<f32>(iX) / ScreenWidth());
    s_xPointer.m_fY = Clamp01(static_cast<f32>(iY) / ScreenHeight());
}

void Tevra_MousePointer::GetNormalisedPosition(f32& rfX, f32& rfY)
{
    rfX = s_xPointer.m_fX;
    rfY = s_xPointer.m_fY;
}

void Tevra_MousePointer::GetTextCell(f32& rfX, f32& rfY)
{
    // Not rounded: pixel 300 down the screen is row 21.43, and the caller takes the whole part if
    // it wants a cell.
    rfX = s_xPointer.m_fX * ScreenWidth() * CELL_COLUMNS_PER_PIXEL;
    rfY = s_xPointer.m_fY * ScreenHeight() * CELL_ROWS_PER_PIXEL;
}

void Tevra_MousePointer::GetTextCellMovement(f32& rfX, f32& rfY)
{
    rfX = s_xPointer.m_fLastMoveX * ScreenWidth() * CELL_COLUMNS_PER_PIXEL;
    rfY = s_xPointer.m_fLastMoveY * ScreenHeight() * CELL_ROWS_PER_PIXEL;
}

bool Tevra_MousePointer::IsInside(s32 iX, s32 iY, s32 iWidth, s32 iHeight)
{
    s32 iPointerX = 0;
    s32 iPointerY = 0;
    GetPosition(iPointerX, iPointerY);
    return iPointerX >= iX && iPointerX <= iX + iWidth && iPointerY >= iY && iPointerY <= iY + iHeight;
}

bool Tevra_MousePointer::IsInsideTextCells(f32 fX, f32 fY, f32 fWidth, f32 fHeight)
{
    f32 fCellX = 0.0f;
    f32 fCellY = 0.0f;
    GetTextCell(fCellX, fCellY);
    return fCellX >= fX && fCellX <= fX + fWidth && fCellY >= fY && fCellY <= fY + fHeight;
}

f32 Tevra_MousePointer::GetIdleTime()
{
    return s_xPointer.m_fIdleTime;
}

// Finds the pointer's offset from the viewport centre, -0.5 to 0.5 inside it, and pairs it with
// the depth at which a width of 1 fills the horizontal view angle. For 90 degrees the cotangent of
// the half angle is 1, so the depth is 0.5, and the right edge at 0.5 lies 45 degrees off the
// axis. The vertical offset is divided by the viewport's aspect to bring it to the same unit. If
// the height check fails, rxDirection is left untouched.
void Tevra_MousePointer::GetViewDirection(Tevra_Vector_3& rxDirection)
{
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Camera::Viewport& rxViewport = rxCamera.m_xViewport;
    if (!TEVRA_VERIFY(rxViewport.fHeight > 0.0001f, "Height of a viewport is 0.0f"))
        return;
    const f32 fA = (s_xPointer.m_fX - rxViewport.fLeft) / rxViewport.fWidth - 0.5f;
    const f32 fB = ((s_xPointer.m_fY - rxViewport.fTop) / rxViewport.fHeight - 0.5f) /
                   (rxViewport.fWidth / rxViewport.fHeight * Tevra_Camera::GetAspectRatio());
    const f32 fC = 0.5f * rxCamera.m_fCotHalfHorizontal;
    const f32 fLength = std::sqrt(fA * fA + fB * fB + fC * fC);
    rxDirection = fLength > 0.0f ? Tevra_Vector_3(fA / fLength, fB / fLength, fC / fLength) : Tevra_Vector_3(0, 0, 1);
}

bool Tevra_MousePointer::IsButtonDown()
{
    if (Tevra_Input::GetKeyState(WHEEL_UP) || Tevra_Input::GetKeyState(WHEEL_DOWN))
        return true;
    // Buttons count in the frame they go down, so holding one still does not keep the idle time at
    // 0.
    for (u32 uKey = FIRST_MOUSE_BUTTON; uKey <= LAST_CHECKED_MOUSE_BUTTON; ++uKey)
    {
        if (Tevra_Input::IsKeyNewlyPressed(uKey))
            return true;
    }
    return false;
}
