#pragma once
// Test support for pictures drawn on the real OpenGL device (SDL's offscreen driver on llvmpipe): the main window
// and the device at the picture's size, and the systems shapes are drawn through. Call them from a fixture's
// SetUp and TearDown (in SetUp under ASSERT_NO_FATAL_FAILURE), in this order: Open, StartShapes ... StopShapes,
// Close; systems of the test's own go between.

#include "Independent/Core/Tevra_Types.h"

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
} // namespace PictureDevice
