#pragma once
// Test support for pictures drawn on the real OpenGL device (SDL's offscreen driver on llvmpipe): the main window
// and the device at the picture's size, and the systems shapes are drawn through. Call them from a fixture's
// SetUp and TearDown (in SetUp under ASSERT_NO_FATAL_FAILURE), in this order: Open, StartShapes ... StopShapes,
// Close; systems of the test's own go between.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_LOS_Query;
class Tevra_LOS_Result;

namespace PictureDevice
{
// The virtual screen at the size, the main window and the real device on it.
void Open(s32 iWidth, s32 iHeight);
// Releases the device and the window, and leaves the screen at its default size and the camera table reset.
void Close();
// Photons, the GI solution, the shapes and the renderer's hooks.
void StartShapes();
// Takes the entity shapes' and the render pass's hooks away, resets the platform renderer and stops the systems
// StartShapes started.
void StopShapes();

// A 64 x 64 particle atlas of 2 x 2 cells whose first holds a soft white disc (alpha falling off to its rim), on
// the device; the caller releases it.
u32 MakeDiscAtlas();
// An untextured, opaque bar of the colour across the screen's height from x to x + width.
void DrawBar(f32 fX, f32 fWidth, u32 uColour);

// A scene over a floor at y = 0 (y points down).
// Camera 0 at the place, looking along the direction; by default 2.5 above the floor, along +z and down a little.
void PlaceCamera(const Tevra_Vector_3& rxPosition = {0.0f, -2.5f, -4.0f},
                 const Tevra_Vector_3& rxDirection = {0.0f, 0.3f, 1.0f});
// The floor: a grey plane from x -30 to 30 and z fNearZ to 60, darker far away, drawn without culling.
void DrawFloor(f32 fNearZ = -5.0f);
// The level's line test: the floor plane alone (it lies below everything above it).
bool FloorLineTest(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult);
} // namespace PictureDevice
