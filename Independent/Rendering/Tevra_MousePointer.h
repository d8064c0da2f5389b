#pragma once
// Tevra_MousePointer: the screen pointer of the development front end and of tool-like screens. It follows the
// mouse's relative movement, is drawn as one of three small images (32 x 32 pixels, placed by each image's hot
// spot), reports where it is in pixels, in normalised screen units (0..1) and in text cells (10 x 14 pixels),
// and how long it has been idle.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_MousePointer
{
public:
    enum ePointer : u32
    {
        POINTER_CROSS = 0,      // "\tools\cursor.dds", hot spot 15.5, 15.5
        POINTER_ARROW = 1,      // "\tools\arrow.dds", hot spot 4.5, 3.5
        POINTER_EYEDROPPER = 2, // "\tools\eyedropper.dds", hot spot 16.5, 15.5
        NUM_POINTERS = 3,
    };
    static constexpr f32 IMAGE_SIZE = 32.0f;
    static constexpr f32 STILL = 0.001f; // movement below this in both directions is none
    static constexpr f32 CELL_COLUMNS_PER_PIXEL = 0.1f;
    static constexpr f32 CELL_ROWS_PER_PIXEL = 0.071428575f; // 1 / 14

    // Requests the images, puts the pointer in the centre and clears its movement and idle time.
    static void Init();
    // The mouse's raw movement (called by the platform's input update): moves the pointer by dx / screen width
    // and dy / screen height, times the speed, held inside the screen. Nothing while disabled.
    static void Move(s32 iDx, s32 iDy);
    // Once a frame: this frame's movement becomes the last frame's. Nonzero when the pointer moved or a mouse
    // button went down; otherwise the idle time grows by the frame time.
    static u32 Update();
    // The same with the frame time and the buttons given.
    static u32 Update(f32 fFrameTime, bool bButtonDown);
    static void Draw();

    static void SetPointer(u32 uPointer);
    static u32 GetPointer();
    static void SetEnabled(bool bEnabled);
    static void SetSpeed(f32 fSpeed);

    // Pixels, rounded to the nearest; a position given in pixels is held inside the screen.
    static void GetPosition(s32& riX, s32& riY);
    static void SetPosition(s32 iX, s32 iY);
    static void GetNormalisedPosition(f32& rfX, f32& rfY);
    // Text cells, and the last frame's movement in text cells.
    static void GetTextCell(f32& rfX, f32& rfY);
    static void GetTextCellMovement(f32& rfX, f32& rfY);
    // Inclusive on every edge: in pixels, and in text cells.
    static bool IsInside(s32 iX, s32 iY, s32 iWidth, s32 iHeight);
    static bool IsInsideTextCells(f32 fX, f32 fY, f32 fWidth, f32 fHeight);
    static f32 GetIdleTime();
    // The unit direction from the current camera through the pointer, in camera space.
    static void GetViewDirection(Tevra_Vector_3& rxDirection);
    // The wheel moved or one of mouse buttons 0 to 3 went down this frame.
    static bool IsButtonDown();
};
